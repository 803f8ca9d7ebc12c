// The address arithmetic of the address units: reverse carry, multiple
// wrap, modulo and linear updates of an address by an offset.
#include "core/agu.h"
#include "pipeline/pipe_agu.h"
#include "pipeline/pipe_agu_arith.h"

uint32_t pipe_bit_reverse(uint32_t word) {
    return dis_bit_reverse24(word);
}

uint32_t pipe_agu_add(uint32_t a, uint32_t n, uint32_t m, int subtract, int linear, int short_mode,
                      int take_linear, int take_wrapped) {
    a &= 0xffffff;
    const uint32_t d = subtract ? 1 : 0;
    const uint32_t np = (subtract ? n ^ 0xffffff : n) & 0xffffff;
    const uint32_t m16 = linear ? 0xffff : m & 0xffff;
    uint32_t r;
    if (m16 == 0) {
        // Reverse carry: the sum of the reversed words, reversed back.  Its
        // carries never leave the 24 bits, so short mode does not cut it.
        return pipe_bit_reverse(pipe_bit_reverse(a) + pipe_bit_reverse(np) + d);
    }
    if ((m16 & 0xc000) == 0x8000) {
        const uint32_t mask = m16 & 0x7fff;
        const uint32_t l = (a + np + d) & 0xffffff;
        r = (l & mask) | (a & ~mask);
    } else {
        agu_modulo_sums<uint32_t> s =
            agu_modulo_step(agu_ops_u32{}, a, np, d, m16, short_mode ? 0x8000 : 0x800000);
        r = take_linear ? s.linear : take_wrapped ? s.wrapped : s.pick;
    }
    return short_mode ? r & 0xffff : r;
}
