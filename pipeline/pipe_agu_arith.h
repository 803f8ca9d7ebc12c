// The modulo step of the address arithmetic, written once for any word
// type: plain 32-bit words in the simulator, and symbolic bit vectors in
// the proof that it keeps an address inside its buffer.  `Ops` supplies
// the word type, its conditions and constants:
//
//     Ops::word, Ops::cond   word and condition types
//     o.k(v)                 the constant v
//     o.gt(x, y)             unsigned x > y
//     o.sel(c, x, y)         c ? x : y
//     o.shr(x, n)            logical shift right
//     o.nz(x)                x != 0
//     o.either(c, d)         c || d
//
// With offset n' (already inverted for a subtraction, carry in d), the
// 16-bit modifier m (1-0x7fff modulo; bit 15 set: linear) and sign bit
// `sign_bit` of n', the step gives the linear sum l, the wrapped sum u
// (l moved back by m + 1 for a positive offset, forward for a negative
// one) and the one the carries choose.
#pragma once

#include <cstdint>

template <class W>
struct agu_modulo_sums {
    W linear, wrapped, pick;
};

template <class Ops>
agu_modulo_sums<typename Ops::word> agu_modulo_step(const Ops &o, typename Ops::word a,
                                                    typename Ops::word np,
                                                    typename Ops::word d,
                                                    typename Ops::word m, uint32_t sign_bit) {
    using W = typename Ops::word;
    const W mask24 = o.k(0xffffff);
    // Window mask 2^(k+1) - 1 for k the highest set bit of m (m < 0x10000).
    W w = m;
    w = w | o.shr(w, 1);
    w = w | o.shr(w, 2);
    w = w | o.shr(w, 4);
    w = w | o.shr(w, 8);
    W l = (a + np + d) & mask24;
    auto neg = o.nz(np & o.k(sign_bit));
    W s = o.sel(neg, o.k(1), o.k(0));
    auto c1 = o.gt(d + (np & w) + (a & w), w);
    W mp = o.sel(neg, m, m ^ mask24);
    W u = o.sel(o.nz(m & o.k(0x8000)), l, (l + mp + s) & mask24);
    auto c2 = o.gt(s + (mp & w) + (l & w), w);
    W pick = o.sel(neg, o.sel(c1, l, u), o.sel(o.either(c1, c2), u, l));
    return {l, u, pick};
}

// Ops for plain words.
struct agu_ops_u32 {
    using word = uint32_t;
    using cond = bool;
    static word k(uint32_t v) { return v; }
    static cond gt(word x, word y) { return x > y; }
    static word sel(cond c, word x, word y) { return c ? x : y; }
    static word shr(word x, int n) { return x >> n; }
    static cond nz(word x) { return x != 0; }
    static cond either(cond c, cond d) { return c || d; }
};
