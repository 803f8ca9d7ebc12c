// The accelerator's timing frame: the two phase clocks of the schedule,
// the clock enables made from them and the core's holds, the power-on
// reset counter, the command register that a `vcsr` write loads, and the
// stop/run flip-flop that freezes the accelerator's own flip-flops.
//
//   slot      0 ........ 48 | 50 ........ 98
//   t0_clk    1 (from 00c)  0 (from 48e)
//   t1_clk    0             1 (from 50c)   0 (from 98d)
//   t0_en  = t0_clk and not stopped      bus_t0 = t0_clk and not t0_hold
//   t1_en  = t1_clk or stopped           bus_t1 = t1_clk and not t1_hold
//
// `cmd` holds the complement of the command code, so 15 is no command.
// The power-on pulse covers the 5th to 8th t1 rising edges after a model
// reset; the counter then stops at 9, so the pulse never comes back.
#include "verilog/viac_units.h"

namespace {

constexpr uint32_t cmd_none = 15;
constexpr uint32_t por_start = 4, por_end = 8;

void enables(const viac_m &m) {
    ctl_enables(m);
}

} // namespace

void ctl_enables_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    set_b(m, vs_bus_t0, B[vs_t0_clk] & (B[vs_t0_hold] ^ 1));
    set_b(m, vs_bus_t1, B[vs_t1_clk] & (B[vs_t1_hold] ^ 1));
    set_b(m, vs_t0_en, B[vs_t0_clk] & (B[vs_stopped] ^ 1));
    set_b(m, vs_t1_en, B[vs_t1_clk] | B[vs_stopped]);
}

void ctl_inputs(const viac_m &m) {
    if (m.inputs_taken && viac_quiet_enabled) return;
    m.inputs_taken = true;
    set_b(m, vs_t0_hold, m.C[vc_t0_hold] & 1);
    set_b(m, vs_t1_hold, m.C[vc_t1_hold] & 1);
    set_b(m, vs_clk_phase, m.C[vc_clk_phase] & 1);
    enables(m);
}

void ctl_decode_comb(const viac_m &m) {
    uint32_t c = m.B[vs_cmd] & 15;
    set_b(m, vs_cmd_reset, c == 14);
    set_b(m, vs_cmd_stop, c == 13);
    set_b(m, vs_cmd_run, c == 12);
    set_b(m, vs_cmd_start, c == 11);
    set_b(m, vs_cmd_c5, c == 10);
    set_b(m, vs_cmd_c6, c == 9);
    set_b(m, vs_cmd_c7, c == 8);
    set_b(m, vs_cmd_c8, c == 7);
}

uint64_t ctl_reset_held(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D, bool notes,
                        uint64_t dirty, bool with_halt) {
    const viac_m m{A, B, C, D, false, notes, dirty};
    set_b(m, vs_rst_n, 0);
    for (const viac_reset_pair &p : viac_ff_resets.pairs)
        set_b(m, p.word, p.value);
    if (with_halt) set_b(m, vs_halt_ff, 1);
    bus_reset(m);
    datapath_comb(m);
    return m.dirty;
}

namespace {

// A clock edge moves one of the enables' inputs.  With the enables
// evaluated since their other inputs last moved (their unit unmarked
// before the clock's write), the words of the other clock hold what an
// evaluation would give them, so only the clock's own two are set; else
// (or in full evaluation) the unit runs as usual.  `t1`: the t1 clock,
// whose enable stays high while stopped, where t0's is held low.
template <bool t1> void enables_on_clock(const viac_m &m, uint32_t clk) {
    const bool settled = !(m.dirty & vu_enables) && viac_quiet_enabled;
    set_b(m, t1 ? vs_t1_clk : vs_t0_clk, clk);
    if (!settled) {
        enables(m);
        return;
    }
    const uint32_t *B = m.B;
    m.dirty &= ~uint64_t(vu_enables);
    set_b(m, t1 ? vs_bus_t1 : vs_bus_t0, clk & (B[t1 ? vs_t1_hold : vs_t0_hold] ^ 1));
    set_b(m, t1 ? vs_t1_en : vs_t0_en, t1 ? clk | B[vs_stopped] : clk & (B[vs_stopped] ^ 1));
}

} // namespace

void ctl_t0_rise(const viac_m &m) {
    enables_on_clock<false>(m, 1);
}

void ctl_t0_fall(const viac_m &m) {
    enables_on_clock<false>(m, 0);
}

void ctl_t1_rise(const viac_m &m) {
    enables_on_clock<true>(m, 1);
    // The power-on counter runs on every t1 rising edge, stopped or not.
    uint32_t count = m.B[vs_por_count];
    uint32_t por = m.B[vs_por];
    if (count == por_start) por = 1;
    if (count == por_end) por = 0;
    if (count <= por_end) set_b(m, vs_por_count, count + 1);
    if (por && !m.B[vs_por]) {
        set_b(m, vs_cmd, cmd_none);
        ctl_decode(m);
    }
    set_b(m, vs_por, por);
}

void ctl_t1_fall(const viac_m &m) {
    enables_on_clock<true>(m, 0);
}

void ctl_stopped_stage(const viac_m &m) {
    if (m.B[vs_bus_t1]) set_b(m, vs_stopped, m.B[vs_halt_ff]);
}

void ctl_stopped(const viac_m &m) {
    latch_stage(m, vu_stopped, ctl_stopped_stage, true);
    enables(m);
}

void ctl_t0_sample(const viac_m &m, viac_t0_next &n) {
    const uint32_t *B = m.B;
    // bus_t0 rises with t0_clk unless the core holds the t0 half; the
    // accelerator's own flip-flops clock on t0_en.
    n.bus_edge = B[vs_bus_t0] != 0;
    n.en_edge = B[vs_t0_en] != 0;
    n.in_reset = B[vs_rst_n] == 0;
    n.cmd = B[vs_cmd];
    n.halt_ff = B[vs_halt_ff];
    if (!n.bus_edge) return;
    if (B[vs_por])
        n.cmd = cmd_none;
    else if (B[vs_wr_vcsr])
        n.cmd = (B[vs_wdata_n] >> 12) & 15;
    else
        n.cmd = cmd_none;
    if (n.in_reset)
        n.halt_ff = 1;
    else if (B[vs_cmd_stop] && !B[vs_busy])
        n.halt_ff = 1;
    else if (B[vs_cmd_run])
        n.halt_ff = 0;
}

void ctl_t0_commit(const viac_m &m, const viac_t0_next &n) {
    if (!n.bus_edge) return;
    set_b(m, vs_cmd, n.cmd);
    set_b(m, vs_halt_ff, n.halt_ff);
}
