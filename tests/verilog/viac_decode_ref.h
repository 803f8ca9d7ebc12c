// A reference Viterbi step for the accelerator's tests, written from the
// closed form of one trellis step rather than from the hardware's units:
// states numbered by the last K-1 decoded bits (the newest in bit 0), the
// branch from s with input u leading to (2s + u) mod 2^(K-1) with code
// bits parity(G_i & (2s + u)), metrics that grow (larger is better), the
// predecessor of even parity winning a tie, and each state's decision the
// top bit of its winning predecessor, sixteen states to a word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct viac_code {
    const char *name;
    int k;         // constraint length, 5 or 7
    int rate;      // code bits per step, 2 or 3
    uint32_t g[3]; // whole polynomials: bit i the coefficient of D^i
};

inline int ref_parity(uint32_t v) {
    return __builtin_parity(v);
}

// A generator written in octal with the coefficient of D^0 in the top
// bit (as codes are usually given, IT++ included) as a whole polynomial.
inline uint32_t ref_whole_polynomial(int octal, int k) {
    uint32_t g = 0;
    for (int i = 0; i < k; i++)
        g |= uint32_t(octal >> (k - 1 - i) & 1) << i;
    return g;
}

// vptr for a code: at K = 5 each group holds its whole polynomial, at
// K = 7 the inner coefficients D^1 to D^5.
inline uint32_t ref_vptr(const viac_code &c) {
    uint32_t v = 0;
    for (int i = 0; i < 3; i++) {
        uint32_t g = i < c.rate ? c.g[i] : 0;
        v |= (c.k == 5 ? g & 31 : (g >> 1) & 31) << (5 * i);
    }
    return v;
}

// The FIFO values of one step from its soft values, in code-pattern order.
inline std::vector<uint32_t> ref_fifo_values(int rate, const std::array<int, 3> &y) {
    if (rate == 2) return {uint32_t(y[0] + y[1]) & 0xffff, uint32_t(y[0] - y[1]) & 0xffff};
    return {uint32_t(y[0] + y[1] + y[2]) & 0xffff, uint32_t(y[0] + y[1] - y[2]) & 0xffff,
            uint32_t(y[0] - y[1] + y[2]) & 0xffff, uint32_t(y[0] - y[1] - y[2]) & 0xffff};
}

// Besides the decisions it keeps, per state, the reliability
//
//   REL'(n) = min(REL(winning predecessor), |m_0 - m_1|)   (16 bits)
//
// from 65535 on, the first step of a run with window error detection
// being the fill (every value 65535 after it); and, with `normalise`, the
// metrics as the accelerator keeps them in 22 bits: when every new metric
// of a step lies in [2^20, 2^21), those of the step after it are 2^21
// lower (never two steps running).
struct ref_decoder {
    viac_code code;
    std::vector<int64_t> pm; // from zero metrics unless set
    std::vector<uint32_t> rel;
    bool normalise = false;
    bool norm_next = false;
    int steps = 0;

    explicit ref_decoder(const viac_code &c)
        : code(c), pm(std::size_t(1) << (c.k - 1), 0), rel(pm.size(), 0xffff) {}

    int states() const { return 1 << (code.k - 1); }

    // A state's metric as the accelerator's 22-bit word holds it.
    uint32_t pm22(int s) const { return uint32_t(pm[std::size_t(s)]) & 0x3fffff; }

    // One decoder step; returns its decision words (one per 16 states).
    std::vector<uint32_t> step(const std::array<int, 3> &y) {
        const int n_states = states(), top = n_states / 2;
        std::vector<int64_t> next(std::size_t(n_states), 0);
        std::vector<uint32_t> next_rel(std::size_t(n_states), 0xffff);
        std::vector<uint32_t> words(std::size_t(n_states / 16), 0);
        bool all_high = true;
        for (int n = 0; n < n_states; n++) {
            int64_t cand[2];
            for (int b = 0; b < 2; b++) {
                int p = (n >> 1) + b * top;
                uint32_t path = uint32_t(2 * p + (n & 1));
                int64_t m = pm[std::size_t(p)];
                for (int i = 0; i < code.rate; i++)
                    m += ref_parity(code.g[i] & path) ? -y[std::size_t(i)] : y[std::size_t(i)];
                cand[b] = m;
            }
            // On a tie the predecessor of even parity wins.
            int p0 = n >> 1;
            int best_b = cand[1] > cand[0] || (cand[1] == cand[0] && ref_parity(uint32_t(p0 + top)) == 0);
            int64_t best = cand[best_b];
            next[std::size_t(n)] = best;
            words[std::size_t(n / 16)] |= uint32_t(best_b) << (n % 16);
            int64_t margin = cand[0] > cand[1] ? cand[0] - cand[1] : cand[1] - cand[0];
            uint32_t from = rel[std::size_t(p0 + best_b * top)];
            if (steps > 0) next_rel[std::size_t(n)] = margin < from ? uint32_t(margin) : from;
            uint32_t bits = (uint32_t(best) >> 20) & 3;
            all_high &= bits == 1;
        }
        if (normalise && norm_next)
            for (int64_t &v : next)
                v -= int64_t(1) << 21;
        norm_next = normalise && !norm_next && all_high;
        pm = next;
        rel = next_rel;
        steps++;
        return words;
    }
};

// The equaliser's step over 16 states: bank A entries a[0..3] and bank B
// entries b[0..3] as the FIFO holds them, the sample y.
struct ref_equaliser {
    std::array<int64_t, 16> pm{};

    std::vector<uint32_t> step(const std::array<int, 4> &a, const std::array<int, 4> &b, int y) {
        static constexpr int ea[8] = {0, 1, 2, 3, 3, 2, 1, 0};
        static constexpr int eb[8] = {3, 2, 1, 0, 0, 1, 2, 3};
        std::array<int64_t, 16> next{};
        uint32_t word = 0;
        for (int j = 0; j < 8; j++) {
            int par = ref_parity(uint32_t(j));
            int e = 8 * par + j, o = 8 * (1 - par) + j;
            int va = a[std::size_t(ea[j])], vb = b[std::size_t(eb[j])];
            bool straight = ((j >> 2) & 1) == par;
            int x0 = straight ? va : vb, x1 = straight ? vb : va;
            for (int u = 0; u < 2; u++) {
                int sg = (par ^ u) ? 1 : -1;
                int64_t ce = pm[std::size_t(e)] + sg * x0, co = pm[std::size_t(o)] - sg * x1;
                bool from_e = ce >= co;
                int n = 2 * j + u;
                next[std::size_t(n)] = (from_e ? ce : co) + (u ? y : -y);
                word |= uint32_t((from_e ? e : o) >> 3) << n;
            }
        }
        pm = next;
        return {word};
    }
};

// The bits of a block decided with a zero tail, traced back from its
// decision words: from state 0 at the end, the predecessor of s is
// (s >> 1) + decision * 2^(K-2), and the bit decided at a step is bit 0
// of the state it leads to.  The tail's K-1 bits are dropped.
inline std::vector<int> ref_trace_back(int k, const std::vector<uint32_t> &words, size_t steps) {
    const int wps = (1 << (k - 1)) / 16;
    std::vector<int> bits(steps);
    uint32_t s = 0;
    for (size_t t = steps; t-- > 0;) {
        bits[t] = int(s & 1);
        uint32_t w = words[t * size_t(wps) + s / 16];
        s = (s >> 1) + ((w >> (s % 16)) & 1) * (1u << (k - 2));
    }
    bits.resize(steps - size_t(k - 1));
    return bits;
}
