// The cipher coprocessor's bus interface as the first evaluator of slot 0
// and of slot 23 computes it: every net of the bus side and of the
// register-file datapath in one fixed order, the previous values of the
// clocks and resets that the clocked logic compares, the latches again,
// the switch of the bus phase to ciph_phase, and a second pass of the
// clocks and the write path with the new phase.
//
// The two evaluators are the same logic with three differences: slot 23
// first writes the bus phase too, calls its own copy of the read
// multiplexer, and keeps its own previous-value words.
//
//   first pass      clocks, DSP side, register-file access   (old phase)
//   previous values 23 words of block A
//   update section  the latches, each chain from its last stage
//   phase           C[26] := ciph_phase
//   second pass     clocks, write path, encen strobe, reset  (new phase)
//
// Nothing else changes between the previous values and the second pass,
// so the edges the clocked logic finds are those of the phase switch.
#include "cipher/ciph_model.h"
#include "cipher/ciph_nets.h"

namespace {

void first_pass_clocks(const ciph_m &m) {
    cn_aux_en(m);
    cn_aux_en_lat(m);
    cn_aux_clk(m);
    cn_aux_sync1(m);
    cn_aux_sync2(m);
    cn_aux_sync(m);
    cn_aux_sync_n(m);
    cn_clk1_force(m);
    cn_clk1_ph(m);
    cn_clk1(m);
    cn_clk0_stop(m);
    cn_clk0_ph(m);
    cn_clk0(m);
    cn_enc_off(m);
    cn_gclk(m);
    cn_rst_pin(m);
    cn_rst_n(m);
    cn_rst(m);
}

void first_pass_dsp_side(const ciph_m &m) {
    cn_first_pass_reads(m);
    cn_drive(m);
    cn_iack(m);
    cn_waddr(m);
    cn_wa2(m);
    cn_wa1_n(m);
    cn_wa0(m);
    cn_wsel(m);
    cn_dis1_n(m);
    cn_wa1(m);
    cn_wa0_n(m);
    cn_wa2_n(m);
    cn_ra2(m);
}

// Up to the read multiplexer.
void first_pass_access(const ciph_m &m) {
    cn_st_write(m);
    cn_st_read(m);
    cn_rf_cs(m);
    cn_encadr(m);
    cn_vector(m);
    cn_request(m);
    cn_st_read_cp(m);
    cn_wr_last(m);
    cn_iack_s(m);
    cn_wr_encdtr(m);
    cn_rd_dtr(m);
    cn_addr_low(m);
    cn_wr_encadr(m);
    cn_wdata(m);
    cn_addr_inc(m);
    cn_addr_next(m);
    cn_addr_d(m);
    cn_read_ahead_d(m);
    cn_rf_rd(m);
    cn_rf_cs_l(m);
    cn_rf_cs_cp(m);
    cn_rf_sel_hi(m);
}

// After the read multiplexer.
void first_pass_next_dtr(const ciph_m &m) {
    cn_rf_word(m);
    cn_dtr_rf(m);
    cn_dtr_d(m);
    cn_wr_encwsr(m);
}

// The previous values of one evaluator, in the order it stores them.
enum prev_source : uint8_t { prev_clk1, prev_clk0, prev_reset_pin, prev_gclk, prev_rst };

struct prev_row {
    uint16_t word; // of block A
    prev_source source;
};

constexpr int prev_count = 23;

// clang-format off
constexpr prev_row prev_00a[prev_count] = {
    {.word = 339, .source = prev_clk1},      {.word = 340, .source = prev_clk0},
    {.word = 345, .source = prev_clk1},      {.word = 346, .source = prev_clk0},
    {.word = 351, .source = prev_reset_pin}, {.word = 352, .source = prev_gclk},
    {.word = 355, .source = prev_reset_pin}, {.word = 356, .source = prev_gclk},
    {.word = 359, .source = prev_reset_pin}, {.word = 360, .source = prev_gclk},
    {.word = 363, .source = prev_reset_pin}, {.word = 364, .source = prev_gclk},
    {.word = 367, .source = prev_reset_pin}, {.word = 368, .source = prev_gclk},
    {.word = 371, .source = prev_reset_pin}, {.word = 372, .source = prev_gclk},
    {.word = 375, .source = prev_reset_pin}, {.word = 377, .source = prev_rst},
    {.word = 378, .source = prev_gclk},      {.word = 381, .source = prev_gclk},
    {.word = 383, .source = prev_gclk},      {.word = 385, .source = prev_clk1},
    {.word = 387, .source = prev_clk0},
};
constexpr prev_row prev_23a[prev_count] = {
    {.word = 341, .source = prev_clk1},      {.word = 342, .source = prev_clk0},
    {.word = 347, .source = prev_clk1},      {.word = 348, .source = prev_clk0},
    {.word = 353, .source = prev_reset_pin}, {.word = 354, .source = prev_gclk},
    {.word = 357, .source = prev_reset_pin}, {.word = 358, .source = prev_gclk},
    {.word = 361, .source = prev_reset_pin}, {.word = 362, .source = prev_gclk},
    {.word = 365, .source = prev_reset_pin}, {.word = 366, .source = prev_gclk},
    {.word = 369, .source = prev_reset_pin}, {.word = 370, .source = prev_gclk},
    {.word = 373, .source = prev_reset_pin}, {.word = 374, .source = prev_gclk},
    {.word = 376, .source = prev_reset_pin}, {.word = 379, .source = prev_rst},
    {.word = 380, .source = prev_gclk},      {.word = 382, .source = prev_gclk},
    {.word = 384, .source = prev_gclk},      {.word = 386, .source = prev_clk1},
    {.word = 388, .source = prev_clk0},
};
// clang-format on

constexpr bool prev_rows_valid(const prev_row *rows) {
    for (int i = 0; i < prev_count; i++)
        if (rows[i].word < 339 || rows[i].word > 388 || (i && rows[i].word <= rows[i - 1].word))
            return false;
    return true;
}
static_assert(prev_rows_valid(prev_00a) && prev_rows_valid(prev_23a));

void store_previous(const ciph_m &m, const prev_row *rows) {
    // indexed by prev_source
    const uint32_t src[] = {cbit(m.B, cb_clk1), cbit(m.B, cb_clk0), cbit(m.C, cc_reset),
                            cbit(m.B, cb_gclk), cbit(m.B, cb_rst)};
    for (int i = 0; i < prev_count; i++)
        m.A[rows[i].word] = src[rows[i].source];
}

void update_section(const ciph_m &m) {
    cn_rsel_act(m);
    cn_rsel_n_s(m);
    cn_rsel_n(m);
    cn_waddr(m);
    cn_waddr_s1(m);
    cn_waddr_s0(m);
    cn_raddr(m);
    cn_drive(m);
    cn_wdata(m);
    cn_aux_sync(m);
    cn_aux_sync2(m);
    cn_aux_sync1(m);
    cn_vector(m);
    cn_iack_s(m);
    cn_iack(m);
    cn_request(m);
    cn_wr_encwsr(m);
    cn_rd_encwsr(m);
    cn_wr_encdtr(m);
    cn_rd_encdtr(m);
    cn_wr_encadr(m);
    cn_rd_encadr(m);
    cn_rd_encen(m);
    cn_wsel(m);
    cn_wsel_s1(m);
    cn_wsel_s0(m);
    cn_rd_dtr(m);
    cn_rf_cs_l(m);
}

void switch_phase(const ciph_m &m) {
    m.C[cc_phase] = cbit(m.B, cb_phase);
}

void second_pass(const ciph_m &m) {
    cn_clocks(m);
    cn_enc_off(m);
    cn_gclk(m);
    cn_waddr_s0(m);
    cn_waddr_s1(m);
    cn_waddr(m);
    cn_wa2(m);
    cn_wa1_n(m);
    cn_wa0_n(m);
    cn_aux_sync_cp(m);
    cn_bclk0_ph(m);
    cn_bclk0(m);
    cn_wsel_s0(m);
    cn_wsel_s1(m);
    cn_wsel(m);
    cn_aux_wr(m);
    cn_wr_encen(m);
    cn_rst_pin(m);
    cn_rst_n(m);
    cn_rst(m);
}

} // namespace

void ciph_eval_comb_a(uint32_t *A, uint32_t *B, uint32_t *, uint32_t *) {
    cn_mux(A, B);
}

void ciph_eval_comb_b(uint32_t *A, uint32_t *B, uint32_t *, uint32_t *) {
    cn_mux(A, B);
}

void ciph_eval_00a(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    const ciph_m m{A, B, C, D};
    first_pass_clocks(m);
    first_pass_dsp_side(m);
    first_pass_access(m);
    ciph_eval_comb_a(A, B, C, D);
    first_pass_next_dtr(m);
    store_previous(m, prev_00a);
    update_section(m);
    switch_phase(m);
    second_pass(m);
}

void ciph_eval_23a(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    const ciph_m m{A, B, C, D};
    switch_phase(m);
    first_pass_clocks(m);
    first_pass_dsp_side(m);
    first_pass_access(m);
    ciph_eval_comb_b(A, B, C, D);
    first_pass_next_dtr(m);
    store_previous(m, prev_23a);
    update_section(m);
    switch_phase(m);
    second_pass(m);
}

bool ciph_held_ok(const uint32_t *B, const uint32_t *C) {
    return B[ciph_b_time] != ciph_time_unstarted && !cbit(B, cb_clk0_stop) && !cbit(B, cb_clk_hold) &&
           !cbit(C, cc_dis0);
}

int ciph_held_cycle(uint32_t *A, uint32_t *B, const uint32_t *C) {
    const uint32_t hold = cbit(C, cc_dis1);
    // Slot 0 of the last edge finds the second-phase clock's phase high
    // unless the aux clock's synchroniser stops it.
    const uint32_t clk1 = (cbit(B, cb_aux_sync) ^ 1) & (hold ^ 1);
    const uint32_t data = C[cc_data] & 0xffff;
    int changed = 0;
    auto put = [&](uint32_t &w, uint32_t v) {
        changed |= w != v;
        w = v;
    };
    put(B[cb_dis1_n], hold ^ 1);
    for (const prev_row &r : prev_00a)
        if (r.source == prev_clk1) put(A[r.word], clk1);
    put(B[cb_monitor + 9], data);
    return changed;
}
