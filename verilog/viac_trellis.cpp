// The accelerator's trellis addressing: which butterfly is worked on, where
// the path metrics of its two predecessor states lie in the even and odd
// banks, and the code bits of its branches.
//
// A trellis of 16 states (`narrow`: equaliser mode, or constraint length 5)
// has 8 butterflies of 4-bit states, one of 64 states 32 of 6-bit states.
// Butterfly j reads the predecessors j and j + half; the one of even parity
// is in the even bank.  Its placement key is the parity above the index:
//
//   narrow   key = p . j2 j1 j0              (4 bits)
//   wide     key = p . j4 j3 j2 j1 j0        (6 bits)
//
// rotated left by `rot` within its width; the word address is the rotated
// key without its bit 0 (the bank stands for it).  `rot` steps down by one
// per trellis step (0, 3, 2, 1 or 0, 5, 4, 3, 2, 1), which lets every new
// metric be written into the word its predecessor of the same parity was
// read from.
//
//   taps from vptr (held inverted in D2)   K = 5: group bits 3-1
//                                          K = 7: group bits 4-0
//   G0 bits 4-0, G1 bits 9-5, G2 bits 14-10; tap bit 0 meets bfly bit 0
#include "verilog/viac_units.h"

namespace {

uint32_t parity(uint32_t v) {
    return uint32_t(__builtin_parity(v));
}

// Rotates a `bits`-wide key left by `r` places.
uint32_t rotl(uint32_t key, uint32_t r, uint32_t bits) {
    uint32_t mask = (1u << bits) - 1;
    key &= mask;
    return r == 0 ? key : ((key << r) | (key >> (bits - r))) & mask;
}

} // namespace

void trellis_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    uint32_t narrow = (B[vs_eq_mode] | B[vs_k5_mode]) & 1;
    uint32_t bfly = B[vs_bfly] & 31;
    uint32_t rot = B[vs_rot] & 7;
    // The DSP's read of a reliability value by state number addresses the
    // banks with vwadrr (D8, inverted) instead of the butterfly counter.
    uint32_t idx = B[vs_dsp_index_mode] & 1 ? ~m.D[8] & 31 : bfly;
    uint32_t key_even, key_odd, rkey_even, rkey_odd, par;
    if (narrow) {
        par = parity(idx & 7);
        key_even = par << 3 | (idx & 7);
        key_odd = (par ^ 1) << 3 | (idx & 7);
        rkey_even = rotl(key_even, rot & 3, 4);
        rkey_odd = rotl(key_odd, rot & 3, 4);
    } else {
        par = parity(idx);
        key_even = par << 5 | idx;
        key_odd = (par ^ 1) << 5 | idx;
        uint32_t r = rot < 6 ? rot : 0;
        rkey_even = rotl(key_even, r, 6);
        rkey_odd = rotl(key_odd, r, 6);
    }
    set_b(m, vs_narrow, narrow);
    set_b(m, vs_state_idx, idx);
    set_b(m, vs_idx_parity, par);
    set_b(m, vs_key_even, key_even);
    set_b(m, vs_key_odd, key_odd);
    set_b(m, vs_rkey_even, rkey_even);
    set_b(m, vs_rkey_odd, rkey_odd);
    set_b(m, vs_kaddr_even, rkey_even >> 1);
    set_b(m, vs_kaddr_odd, rkey_odd >> 1);

    uint32_t vptr = ~m.D[2] & 0x7fff;
    uint32_t taps0, taps1, taps2;
    if (B[vs_k5_mode] & 1) {
        // whole polynomials: the inner coefficients D^1-D^3
        taps0 = vptr >> 1 & 7;
        taps1 = vptr >> 6 & 7;
        taps2 = vptr >> 11 & 7;
    } else {
        // D^1-D^5 only
        taps0 = vptr & 31;
        taps1 = vptr >> 5 & 31;
        taps2 = vptr >> 10 & 31;
    }
    uint32_t c0 = parity(taps0 & bfly), c1 = parity(taps1 & bfly), c2 = parity(taps2 & bfly);
    set_b(m, vs_taps0, taps0);
    set_b(m, vs_taps1, taps1);
    set_b(m, vs_taps2, taps2);
    set_b(m, vs_cbit0, c0);
    set_b(m, vs_cbit1, c1);
    set_b(m, vs_cbit2, c2);
    set_b(m, vs_code_pat, B[vs_rate_half] & 1 ? c0 ^ c1 : (c0 ^ c1) << 1 | (c0 ^ c2));
    const uint32_t narrow_last = narrow && (bfly & 7) == 7, wide_last = bfly == 31;
    set_b(m, vs_narrow_last, narrow_last);
    set_b(m, vs_wide_last, wide_last);
    // the sequencer's step end, formed here with its sources
    set_b(m, vs_step_last, narrow ? narrow_last : wide_last);
}

// One of the last t0 samples (viac_schedule.cpp): no other sample reads
// the flip-flops it sets, so it sets them at once instead of queueing them
// for the commit; every next value is formed from the words before the
// edge first.
void trellis_t0_sample(const viac_m &m, const viac_t0_next &n) {
    if (!n.en_edge || n.in_reset) return;
    const uint32_t *B = m.B;
    uint32_t half = B[vs_bfly_half] & 1;
    uint32_t bfly = B[vs_bfly] & 31;
    uint32_t narrow_last = B[vs_narrow_last] & 1, wide_last = B[vs_wide_last] & 1;
    uint32_t par = B[vs_idx_parity] & 1;

    uint32_t advances = B[vs_pm_load_mode] & 1 ? B[vs_pm_dsp_write_d] & 1 : half;
    if ((B[vs_rd_vpmara] & 1) || advances) bfly = (bfly + 1) & (narrow_last ? 0 : 31);

    uint32_t rot = B[vs_rot] & 7;
    if (half && (narrow_last || wide_last)) rot = rot == 0 ? (narrow_last ? 3 : 5) : rot - 1;

    const bool pipe1 = half || (B[vs_cmd_start] & 1);
    const uint32_t pipe1_even = B[vs_kaddr_even], pipe1_odd = B[vs_kaddr_odd];
    const uint32_t pipe2_even = B[vs_addr_pipe1_even] & 31, pipe2_odd = B[vs_addr_pipe1_odd] & 31;

    uint32_t sign = B[vs_acs_sign] & 1;
    if (half)
        sign ^= 1;
    else if (B[vs_eq_mode] & 1)
        sign = par;
    else if (!(B[vs_dsp_index_mode] & 1))
        sign = par ? B[vs_cbit0] & 1 : (B[vs_cbit0] & 1) ^ 1;

    uint32_t wsel = B[vs_wsel_even] & 1;
    if (half)
        wsel = par ^ 1;
    else if (!(B[vs_wsel_hold] & 1))
        wsel ^= 1;

    const uint32_t par_d2 = B[vs_par_d1] & 1;

    // The DSP's reliability read by state number, in the clock after the
    // vwadrr write: the state's bank from its parity, the index parity and
    // the top state bit (a state of even parity lives in the even bank).
    // Sampled here with the index it is formed from, so that the index
    // moving by the butterfly does not wake the DSP access's flip-flops.
    const bool wadr = B[vs_wadr_wr_d] & 1;
    uint32_t wadr_even = 0;
    if (wadr) {
        uint32_t vwadrr = ~m.D[8] & 0x3f;
        uint32_t top = B[vs_narrow] & 1 ? vwadrr >> 3 : vwadrr >> 5;
        wadr_even = (par ^ top ^ 1) & 1;
    }

    set_b(m, vs_bfly, bfly);
    set_b(m, vs_rot, rot);
    if (pipe1) {
        set_b(m, vs_addr_pipe1_even, pipe1_even);
        set_b(m, vs_addr_pipe1_odd, pipe1_odd);
    }
    if (!half) {
        set_b(m, vs_addr_pipe2_even, pipe2_even);
        set_b(m, vs_addr_pipe2_odd, pipe2_odd);
    }
    set_b(m, vs_acs_sign, sign);
    set_b(m, vs_wsel_even, wsel);
    set_b(m, vs_par_d1, par);
    set_b(m, vs_par_d2, par_d2);
    if (wadr) set_b(m, vs_wadr_even, wadr_even);
}

void trellis_t1_latch_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t1_en]) return;
    bool keys = B[vs_key_addr] & 1;
    set_b(m, vs_bank_addr_even, (keys ? B[vs_kaddr_even] : B[vs_addr_pipe2_even]) & 31);
    set_b(m, vs_bank_addr_odd, (keys ? B[vs_kaddr_odd] : B[vs_addr_pipe2_odd]) & 31);
}
