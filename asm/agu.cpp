// Address-register arithmetic under a modifier: linear, modulo, multiple
// wrap and reverse carry.  Subtraction adds the inverted offset plus one, so
// every form is one addition with a carry in.
#include "asm/agu.h"

uint32_t dis_bit_reverse24(uint32_t v) {
    uint32_t out = 0;
    for (int i = 0; i < 24; i++)
        if (v & (1u << i)) out |= 1u << (23 - i);
    return out;
}

namespace {

constexpr uint32_t mask24 = 0xffffff;

// Modulo M + 1 (M 1-$7fff); M from $c000 and $ffffff degenerate to linear.
uint32_t modulo_add(uint32_t r, uint32_t n, uint32_t c, uint32_t M, int sixteen) {
    // k: the highest set bit of M's low 16 bits
    int k = (M & 0xffff) ? 31 - __builtin_clz(M & 0xffff) : 0;
    if (M > 0xffff) k = 15; // the linear modifier $ffffff
    uint32_t o = (1u << (k + 1)) - 1;
    uint32_t l = (r + n + c) & mask24;
    bool negative = n & (sixteen ? 0x8000u : 0x800000u);
    bool carry1 = (r & o) + (n & o) + c > o;
    uint32_t m2 = negative ? M : (M ^ mask24);
    uint32_t t = negative ? 1 : 0;
    uint32_t u = k == 15 ? l : (l + m2 + t) & mask24;
    bool carry2 = (l & o) + (m2 & o) + t > o;
    if (negative) return carry1 ? l : u;
    return (carry1 || carry2) ? u : l;
}

} // namespace

void dis_agu_add(uint32_t r, uint32_t n, uint32_t m, int subtract, uint32_t *result, int sixteen) {
    uint32_t c = subtract ? 1 : 0;
    uint32_t n1 = subtract ? (n ^ mask24) & mask24 : n & mask24;
    r &= mask24;
    uint32_t M = (m & mask24) == mask24 ? mask24 : (m & 0xffff);

    if (M == 0) {
        uint32_t sum = dis_bit_reverse24(r) + dis_bit_reverse24(n1) + c;
        *result = dis_bit_reverse24(sum);
        return;
    }
    uint32_t v;
    if (M == mask24 || M >= 0xc000) { // linear (the modulo form with k 15 gives the same)
        v = (r + n1 + c) & mask24;
    } else if ((M & 0xc000) == 0x8000) {
        uint32_t mask = M & 0x7fff;
        v = (((r + n1 + c) & mask) | (r & ~mask)) & mask24;
    } else {
        v = modulo_add(r, n1, c, M, sixteen);
    }
    *result = sixteen ? v & 0xffff : v;
}
