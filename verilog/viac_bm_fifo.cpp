// The accelerator's branch-metric FIFO: eight 16-bit entries in two banks
// of four (A and B), filled by DSP writes of `vbmr` and by the DMA input
// channel, read by the two adders of the add-compare-select.
//
// Writing.  A push (a `vbmr` write strobe or a DMA load) writes entry
// `bm_wptr` of bank `bm_wbank` (1 = A): the write selects are latched in
// the t1 half of the push's cycle and the entry is written at slot 48 of
// the next one, from `vbmr` as the unpacking mode cuts it:
//
//   mode                  F = pointer at the push, H = unpack half
//   whole word            bits 15-0
//   8-bit (UPE)           F even: bits 7-0, F odd: bits 15-8, sign-extended
//   4-bit (UPE, UP4)      rate 1/3: nibble F; rate 1/2: nibble F (H 1) or
//                         F + 2 (H 0), sign-extended
//
// Unpacking needs decoder mode and DMA mode.  In decoder mode at rate 1/2 a
// bank takes two entries per trellis step, otherwise four; the bank changes
// with the push that fills its group.
//
// Reading.  In decoder mode both adders take bank `bm_rbank`, entry
// `code_pat`, and the banks swap at the end of each step; in equaliser mode
// each adder takes one bank, the entries walking by butterfly.
#include "verilog/viac_units.h"

namespace {

// Equaliser mode: the entries of banks A and B for butterflies 0-7.
constexpr uint8_t eq_entry_a[8] = {0, 1, 2, 3, 3, 2, 1, 0};
constexpr uint8_t eq_entry_b[8] = {3, 2, 1, 0, 0, 1, 2, 3};

uint32_t sign_extend(uint32_t v, int bits) {
    uint32_t top = 1u << (bits - 1);
    return ((v & ((top << 1) - 1)) ^ top) - top;
}

// The entry of a bank that a one-hot select picks; the lowest set bit wins,
// and with none the output keeps `previous`.
uint32_t selected(const uint32_t *B, int bank, uint32_t sel, uint32_t previous) {
    sel &= 15;
    if (!sel) return previous;
    return B[bank + __builtin_ctz(sel)] & 0xffff;
}

// The value pushed, from the vbmr word, the pointer F and the half H.
uint32_t push_value(uint32_t word, uint32_t f, uint32_t h, bool unpack, bool unpack4, bool rate_half) {
    word &= 0xffff;
    if (!unpack) return word;
    if (!unpack4) return sign_extend(f & 1 ? word >> 8 : word, 8) & 0xffff;
    uint32_t nibble = rate_half && !h ? (f & 1) + 2 : f & 3;
    return sign_extend(word >> (4 * nibble), 4) & 0xffff;
}

// UPE (and UP4) with EDM and DMA set: their latches, the inverses, are 0.
bool unpacks(const uint32_t *B) {
    return !((B[vs_eq_mode] | B[vs_nodma] | B[vs_upe_off]) & 1);
}
bool unpacks4(const uint32_t *B) {
    return !((B[vs_eq_mode] | B[vs_nodma] | B[vs_up4_off]) & 1);
}
uint32_t pushes(const uint32_t *B) {
    return (B[vs_wr_vbmr] | B[vs_dma_bm_load]) & 1;
}

} // namespace

void fifo_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    set_b(m, vs_bm_push, pushes(B));
    set_b(m, vs_unpack, unpacks(B));
    set_b(m, vs_unpack4, unpacks4(B));
    uint32_t a = selected(B, vs_bm_fifo_a, B[vs_bm_rsel_a], B[vs_bm_out_a]);
    uint32_t b = selected(B, vs_bm_fifo_b, B[vs_bm_rsel_b], B[vs_bm_out_b]);
    set_b(m, vs_bm_out_a, a);
    set_b(m, vs_bm_out_b, b);
    set_b(m, vs_bm_0, B[vs_bm_src_0] & 1 ? a : b);
    set_b(m, vs_bm_1, B[vs_bm_src_1] & 1 ? a : b);
}

void fifo_t0_sample(const viac_m &m, const viac_t0_next &n) {
    if (!n.en_edge || n.in_reset) return;
    const uint32_t *B = m.B;
    uint32_t eq = B[vs_eq_mode] & 1;
    uint32_t ptr = B[vs_bm_wptr] & 3, bank = B[vs_bm_wbank] & 1, half = B[vs_unpack_half] & 1;
    if (B[vs_bm_push] & 1) {
        bool last = B[vs_bm_set_last] & 1;
        bool rate_half = B[vs_rate_half] & 1;
        ptr = !eq && rate_half && ptr == 1 ? 0 : (ptr + 1) & 3;
        if (last) bank ^= 1;
        if (last && rate_half && (B[vs_dma_bm_load] & B[vs_unpack] & B[vs_unpack4] & 1)) half ^= 1;
    }
    set_b(m, vs_bm_wptr, ptr);
    set_b(m, vs_bm_wbank, bank);
    set_b(m, vs_unpack_half, half);

    uint32_t rbank = B[vs_bm_rbank] & 1;
    uint32_t sel_a, sel_b, src0, src1;
    if (!eq) {
        uint32_t pat = 1u << (B[vs_code_pat] & 3);
        sel_a = rbank ? pat : 1;
        sel_b = rbank ? 1 : pat;
        src0 = src1 = rbank;
    } else {
        uint32_t bfly = B[vs_bfly], par = B[vs_idx_parity] & 1;
        sel_a = 1u << eq_entry_a[bfly & 7];
        sel_b = 1u << eq_entry_b[bfly & 7];
        src0 = bfly & 4 ? par : par ^ 1;
        src1 = src0 ^ 1;
    }
    set_b(m, vs_bm_rsel_a, sel_a);
    set_b(m, vs_bm_rsel_b, sel_b);
    set_b(m, vs_bm_src_0, src0);
    set_b(m, vs_bm_src_1, src1);
    set_b(m, vs_bm_rbank, rbank ^ (B[vs_step_done] & 1));
}

void fifo_t1_latch_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t1_en]) return;
    uint32_t ptr = B[vs_bm_wptr] & 3;
    uint32_t sel = pushes(B) ? 1u << ptr : 0;
    uint32_t bank_a = B[vs_bm_wbank] & 1;
    set_b(m, vs_bm_wsel_a, bank_a ? sel : 0);
    set_b(m, vs_bm_wsel_b, bank_a ? 0 : sel);
    set_b(m, vs_bm_wptr_t1, ptr);
    set_b(m, vs_unpack_half_t1, B[vs_unpack_half] & 1);
}

void fifo_t0_write(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t0_en] || B[vs_clk_phase]) return;
    uint32_t sel_a = B[vs_bm_wsel_a] & 15, sel_b = B[vs_bm_wsel_b] & 15;
    uint32_t v = push_value(m.D[1], B[vs_bm_wptr_t1], B[vs_unpack_half_t1], unpacks(B), unpacks4(B),
                            B[vs_rate_half] & 1);
    set_b(m, vs_bm_wdata, v);
    for (int k = 0; k < 4; k++) {
        if (sel_a >> k & 1) set_b(m, vs_bm_fifo_a + k, v);
        if (sel_b >> k & 1) set_b(m, vs_bm_fifo_b + k, v);
    }
}
