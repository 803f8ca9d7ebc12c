// Where the Viterbi accelerator model keeps its signals: one word of block
// B per signal (vectors of up to 32 bits right-aligned), and the scratch
// words of block A.  The `viac` peripheral's state block holds B and A and
// is written to `.sim` state files word by word, so these positions are a
// file format: a signal keeps its word for good, new signals take free
// words, and viac_signal_rows names every used word once.
//
//   B   0        model time (0xFFFFFFFF: no slot evaluated yet)
//       1..31    clocks, power-on reset, command register, stop/run
//      32..127   bus interface: decode, write and read pipelines,
//                strobes, status, mode latches, interrupt, counter
//     128..191   signals of the datapath units that the logic above reads
//                (their units own them; until those exist they keep the
//                reset values that a reset gives them)
//     192..889   free
//   A   0..3     the quiet-cycle record's control words
//       4..479   the quiet-cycle record: per edge the inputs it saw, the
//                shared words, and the words it changed
//     480..839   free
//
// Flip-flops carry their reset value: a reset of the accelerator (rst_n
// low) loads it into every row of kind viac_ff.
#pragma once

#include <cstdint>

enum viac_sig : int {
    vs_time = 0,
    // clocks, power-on reset, commands, stop/run
    vs_t0_clk = 1,
    vs_t1_clk = 2,
    vs_clk_phase = 3,
    vs_t0_hold = 4,
    vs_t1_hold = 5,
    vs_bus_t0 = 6,
    vs_bus_t1 = 7,
    vs_halt_ff = 8,
    vs_stopped = 9,
    vs_t0_en = 10,
    vs_t1_en = 11,
    vs_por_count = 12,
    vs_por = 13,
    vs_cmd = 14,
    vs_cmd_reset = 15,
    vs_cmd_stop = 16,
    vs_cmd_run = 17,
    vs_cmd_start = 18,
    vs_cmd_c5 = 19,
    vs_cmd_c6 = 20,
    vs_cmd_c7 = 21,
    vs_cmd_c8 = 22,
    vs_rst_n = 23,
    vs_cfg_block = 24,  // address bits 6-4 of the register block
    vs_cfg_vector = 25, // processing-complete vector / 2
    // bus interface
    vs_pa = 32,
    vs_psel_n = 33,
    vs_sel_lo = 34,
    vs_sel_hi = 35,
    vs_wsel1_lo = 36, // write address pipeline, end of the address t0 half
    vs_wsel1_hi = 37,
    vs_wa1_n = 38,
    vs_wsel2_lo = 39, // ... passed through its t1 half
    vs_wsel2_hi = 40,
    vs_wa2_n = 41,
    vs_wsel_lo = 42,
    vs_wsel_hi = 43,
    vs_wa = 44,
    vs_wr_lo = 45,
    vs_wr_hi = 46,
    vs_wdata_n = 47,
    vs_rsel_lo = 48,
    vs_rsel_hi = 49,
    vs_ra = 50,
    vs_rdata_n = 51,
    vs_rdata = 52,
    vs_rd_drive = 53,
    vs_wr_vidr = 54,
    vs_wr_vbmr = 55,
    vs_wr_vcsr = 56,
    vs_wr_vtcr = 57,
    vs_wr_vwadrr = 58,
    vs_wr_vpmara = 59,
    vs_wr_vpmarb = 60,
    vs_vpmarb_wr_q = 61,
    vs_rd_vodr = 62,
    vs_rd_vpmara = 63,
    vs_rd_vpmarb = 64,
    vs_rd_vcsr = 65,
    vs_rsel_lo_q = 66,
    vs_rsel_hi_q = 67,
    vs_wsel_lo_q = 68,
    vs_wsel_hi_q = 69,
    vs_st_dinf = 70,
    vs_st_dor = 71,
    vs_st_pcf = 72,
    vs_st_wede = 73,
    vs_st_wedv = 74,
    vs_st_stat = 75,
    vs_st_ierr = 76,
    vs_st_oerr = 77,
    vs_vdica_copy_upd = 78,
    vs_vdica_copy = 79,
    vs_pcf_hold = 80,
    vs_pcf_next = 81,
    vs_ierr_ff = 82,
    vs_oerr_ff = 83,
    vs_eq_mode = 84,
    vs_k5_mode = 85,
    vs_rate_half = 86,
    vs_pmi_off = 87,
    vs_nodma = 88,
    vs_pcie_off = 89,
    vs_errie_off = 90,
    vs_upe_off = 91,
    vs_up4_off = 92,
    vs_errie_off_t1 = 93,
    vs_pcie_off_t1 = 94,
    vs_err_irq = 95,
    vs_done_irq = 96,
    vs_irq_req_n = 97,
    vs_vec_err = 98,
    vs_vtcr_cap = 99,
    vs_vtcr_load = 100,
    vs_vtcr_is1 = 101,
    vs_vtcr_zero = 102,
    vs_cmd_start_t1 = 103,
    // datapath signals read by the logic above
    vs_step_done = 128,
    vs_busy = 129,
    vs_start_cycle = 130,
    vs_run_end = 131,
    vs_in_request = 132,
    vs_wede = 133,
    vs_wedv = 134,
    vs_vodr_read = 135,
    vs_vdoca_copy = 136,
    vs_dma_out_addr = 137,
    vs_dma_out_go = 138,
    vs_dma_out_go_t1 = 139,
    vs_dma_in_req_n = 140,
    vs_dma_in_req_d_n = 141,
    vs_dma_in_addr = 142,
    vs_dma_vidr_load = 143,
    vs_ierr_event = 144,
    vs_addr_inc_in = 145,
};

enum viac_sig_kind : uint8_t {
    viac_input,   // copied from the bus record where it is sampled
    viac_clock,   // the phase clocks and the model time
    viac_comb,    // combinational: recomputed where it is used
    viac_ff,      // flip-flop: a reset of the accelerator loads `reset`
    viac_bus_ff,  // flip-flop of the bus side: no reset
    viac_latch,   // t0, t1 or bus latch
    viac_counter, // the power-on counter and pulse: only a model reset clears them
    viac_strap,   // set by the peripheral for its device type
};

struct viac_signal_row {
    const char *name;
    int16_t word; // in block B
    uint8_t width;
    viac_sig_kind kind;
    uint32_t reset; // viac_ff: the value a reset loads
};

// clang-format off
inline constexpr viac_signal_row viac_signal_rows[] = {
    // name                 word  width  kind           reset
    {.name = "time",                .word =   0, .width = 32, .kind = viac_clock,   .reset = 0},
    {.name = "t0_clk",              .word =   1, .width =  1, .kind = viac_clock,   .reset = 0},
    {.name = "t1_clk",              .word =   2, .width =  1, .kind = viac_clock,   .reset = 0},
    {.name = "clk_phase",           .word =   3, .width =  1, .kind = viac_input,   .reset = 0},
    {.name = "t0_hold",             .word =   4, .width =  1, .kind = viac_input,   .reset = 0},
    {.name = "t1_hold",             .word =   5, .width =  1, .kind = viac_input,   .reset = 0},
    {.name = "bus_t0",              .word =   6, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "bus_t1",              .word =   7, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "halt_ff",             .word =   8, .width =  1, .kind = viac_bus_ff,  .reset = 1},
    {.name = "stopped",             .word =   9, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "t0_en",               .word =  10, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "t1_en",               .word =  11, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "por_count",           .word =  12, .width = 31, .kind = viac_counter, .reset = 0},
    {.name = "por",                 .word =  13, .width =  1, .kind = viac_counter, .reset = 0},
    {.name = "cmd",                 .word =  14, .width =  4, .kind = viac_bus_ff,  .reset = 0},
    {.name = "cmd_reset",           .word =  15, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "cmd_stop",            .word =  16, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "cmd_run",             .word =  17, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "cmd_start",           .word =  18, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "cmd_c5",              .word =  19, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "cmd_c6",              .word =  20, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "cmd_c7",              .word =  21, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "cmd_c8",              .word =  22, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "rst_n",               .word =  23, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "cfg_block",           .word =  24, .width =  3, .kind = viac_strap,   .reset = 0},
    {.name = "cfg_vector",          .word =  25, .width =  7, .kind = viac_strap,   .reset = 0},
    {.name = "pa",                  .word =  32, .width =  7, .kind = viac_input,   .reset = 0},
    {.name = "psel_n",              .word =  33, .width =  1, .kind = viac_input,   .reset = 0},
    {.name = "sel_lo",              .word =  34, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "sel_hi",              .word =  35, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "wsel1_lo",            .word =  36, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "wsel1_hi",            .word =  37, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "wa1_n",               .word =  38, .width =  3, .kind = viac_latch,   .reset = 0},
    {.name = "wsel2_lo",            .word =  39, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "wsel2_hi",            .word =  40, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "wa2_n",               .word =  41, .width =  3, .kind = viac_latch,   .reset = 0},
    {.name = "wsel_lo",             .word =  42, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "wsel_hi",             .word =  43, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "wa",                  .word =  44, .width =  3, .kind = viac_latch,   .reset = 0},
    {.name = "wr_lo",               .word =  45, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "wr_hi",               .word =  46, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "wdata_n",             .word =  47, .width = 16, .kind = viac_latch,   .reset = 0},
    {.name = "rsel_lo",             .word =  48, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "rsel_hi",             .word =  49, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "ra",                  .word =  50, .width =  3, .kind = viac_latch,   .reset = 0},
    {.name = "rdata_n",             .word =  51, .width = 16, .kind = viac_latch,   .reset = 0},
    {.name = "rdata",               .word =  52, .width = 16, .kind = viac_latch,   .reset = 0},
    {.name = "rd_drive",            .word =  53, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "wr_vidr",             .word =  54, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "wr_vbmr",             .word =  55, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "wr_vcsr",             .word =  56, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "wr_vtcr",             .word =  57, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "wr_vwadrr",           .word =  58, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "wr_vpmara",           .word =  59, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "wr_vpmarb",           .word =  60, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "vpmarb_wr_q",         .word =  61, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "rd_vodr",             .word =  62, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "rd_vpmara",           .word =  63, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "rd_vpmarb",           .word =  64, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "rd_vcsr",             .word =  65, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "rsel_lo_q",           .word =  66, .width =  1, .kind = viac_bus_ff,  .reset = 0},
    {.name = "rsel_hi_q",           .word =  67, .width =  1, .kind = viac_bus_ff,  .reset = 0},
    {.name = "wsel_lo_q",           .word =  68, .width =  1, .kind = viac_bus_ff,  .reset = 0},
    {.name = "wsel_hi_q",           .word =  69, .width =  1, .kind = viac_bus_ff,  .reset = 0},
    {.name = "st_dinf",             .word =  70, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "st_dor",              .word =  71, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "st_pcf",              .word =  72, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "st_wede",             .word =  73, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "st_wedv",             .word =  74, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "st_stat",             .word =  75, .width =  2, .kind = viac_latch,   .reset = 0},
    {.name = "st_ierr",             .word =  76, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "st_oerr",             .word =  77, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "vdica_copy_upd",      .word =  78, .width =  1, .kind = viac_ff,      .reset = 0},
    {.name = "vdica_copy",          .word =  79, .width = 16, .kind = viac_latch,   .reset = 0},
    {.name = "pcf_hold",            .word =  80, .width =  1, .kind = viac_ff,      .reset = 0},
    {.name = "pcf_next",            .word =  81, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "ierr_ff",             .word =  82, .width =  1, .kind = viac_ff,      .reset = 0},
    {.name = "oerr_ff",             .word =  83, .width =  1, .kind = viac_ff,      .reset = 0},
    {.name = "eq_mode",             .word =  84, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "k5_mode",             .word =  85, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "rate_half",           .word =  86, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "pmi_off",             .word =  87, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "nodma",               .word =  88, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "pcie_off",            .word =  89, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "errie_off",           .word =  90, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "upe_off",             .word =  91, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "up4_off",             .word =  92, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "errie_off_t1",        .word =  93, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "pcie_off_t1",         .word =  94, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "err_irq",             .word =  95, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "done_irq",            .word =  96, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "irq_req_n",           .word =  97, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "vec_err",             .word =  98, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "vtcr_cap",            .word =  99, .width = 11, .kind = viac_latch,   .reset = 0},
    {.name = "vtcr_load",           .word = 100, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "vtcr_is1",            .word = 101, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "vtcr_zero",           .word = 102, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "cmd_start_t1",        .word = 103, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "step_done",           .word = 128, .width =  1, .kind = viac_ff,      .reset = 0},
    {.name = "busy",                .word = 129, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "start_cycle",         .word = 130, .width =  1, .kind = viac_ff,      .reset = 0},
    {.name = "run_end",             .word = 131, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "in_request",          .word = 132, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "wede",                .word = 133, .width =  1, .kind = viac_ff,      .reset = 0},
    {.name = "wedv",                .word = 134, .width =  1, .kind = viac_ff,      .reset = 0},
    {.name = "vodr_read",           .word = 135, .width =  1, .kind = viac_ff,      .reset = 1},
    {.name = "vdoca_copy",          .word = 136, .width = 16, .kind = viac_latch,   .reset = 0},
    {.name = "dma_out_addr",        .word = 137, .width = 13, .kind = viac_ff,      .reset = 0},
    {.name = "dma_out_go",          .word = 138, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "dma_out_go_t1",       .word = 139, .width =  1, .kind = viac_latch,   .reset = 0},
    {.name = "dma_in_req_n",        .word = 140, .width =  1, .kind = viac_ff,      .reset = 1},
    {.name = "dma_in_req_d_n",      .word = 141, .width =  1, .kind = viac_ff,      .reset = 1},
    {.name = "dma_in_addr",         .word = 142, .width = 13, .kind = viac_comb,    .reset = 0},
    {.name = "dma_vidr_load",       .word = 143, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "ierr_event",          .word = 144, .width =  1, .kind = viac_comb,    .reset = 0},
    {.name = "addr_inc_in",         .word = 145, .width = 16, .kind = viac_comb,    .reset = 0},
};
// clang-format on
constexpr int viac_signal_count = sizeof viac_signal_rows / sizeof viac_signal_rows[0];

constexpr bool viac_signals_fit() {
    bool used[890] = {};
    for (const viac_signal_row &r : viac_signal_rows) {
        if (r.word < 0 || r.word >= 192 || used[r.word] || r.width < 1 || r.width > 32) return false;
        if (r.width < 32 && (r.reset >> r.width) != 0) return false;
        used[r.word] = true;
    }
    return true;
}
static_assert(viac_signals_fit(), "two signals on one word, a word outside B or a reset value too wide");

// The flip-flops with a reset value, as (word, value) pairs.
constexpr int viac_reset_count() {
    int n = 0;
    for (const viac_signal_row &r : viac_signal_rows)
        n += r.kind == viac_ff;
    return n;
}
struct viac_reset_pair {
    int16_t word;
    uint32_t value;
};
struct viac_reset_list {
    viac_reset_pair pairs[viac_reset_count()];
};
constexpr viac_reset_list viac_make_reset_list() {
    viac_reset_list l{};
    int n = 0;
    for (const viac_signal_row &r : viac_signal_rows)
        if (r.kind == viac_ff) l.pairs[n++] = {r.word, r.reset};
    return l;
}
inline constexpr viac_reset_list viac_ff_resets = viac_make_reset_list();

// The row of a signal by name; null when there is none.
const viac_signal_row *viac_signal_find(const char *name);

// Block A: the quiet-cycle record (verilog/viac_quiet.cpp).
enum viac_scratch : int {
    va_quiet_state = 0,  // 1 while the last cycle may be replayed
    va_quiet_learned = 1, // edges of the cycle in progress evaluated in full (bit per edge)
    va_quiet_mark = 2,    // nonzero: what ran since the edge began cannot be replayed
    va_quiet_cur = 3,     // the record of the edge in progress
    va_quiet_edges = 4,   // first edge record
    va_edge_record_words = 119,
    va_quiet_end = va_quiet_edges + 4 * va_edge_record_words,
};
static_assert(va_quiet_end <= 480);
