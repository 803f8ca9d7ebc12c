// The Viterbi accelerator model's schedule: the evaluators, named after
// the time slot they run in, the table of the twelve slots with their
// evaluators in order, the model reset and the advance that runs slots
// until the model time reaches its target.
//
// The model time only takes values whose remainder modulo 100 is a slot of
// the table.  It is kept below 2^31 + 100 by moving it down a multiple of
// 100 (the slot stays), so it never meets the top of its 32-bit range,
// where 2^32 is no multiple of 100; 0xFFFFFFFF stays "not started".
#include <array>
#include <utility>

#include "verilog/viac_quiet.h"
#include "verilog/viac_units.h"
#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

namespace {

using evaluator = void (*)(const viac_m &m);

// The t1 latches of the memories and the datapath behind them: each is a
// latch stage, or a unit and a stage, skipped while unmarked, so with none
// of them marked the group is passed over at once.
constexpr uint64_t vu_datapath_t1 = vu_mem_t1 | vu_acs | vu_acs_t1 | vu_rel | vu_rel_t1 | vu_out_t1 |
                                    vu_dsp_t1 | vu_dmain_t1;
void datapath_t1_latch(const viac_m &m) {
    if (!(m.dirty & vu_datapath_t1) && viac_quiet_enabled) return;
    mem_t1_latch(m);
    acs_t1_latch(m);
    rel_t1_latch(m);
    out_t1_latch(m);
    dsp_t1_latch(m);
    dmain_t1_latch(m);
}

// -- the evaluators ---------------------------------------------------------
//
// Each is inlined into the edges that run it: evaluators with the same
// body would otherwise be folded into one copy that the edges call, and an
// edge's own record (viac_m, with the lazy marks) would have to leave its
// registers for memory.

[[gnu::always_inline]] inline void eval_00a(const viac_m &m) {
    ctl_inputs(m);
    ctl_reset(m, true);
}
[[gnu::always_inline]] inline void eval_00b(const viac_m &m) {
    bus_write_strobes(m);
    bus_read_strobes(m);
}
[[gnu::always_inline]] inline void eval_00c(const viac_m &m) {
    ctl_t0_rise(m);
}
[[gnu::always_inline]] inline void eval_00d(const viac_m &m) {
    // Every flip-flop samples the values from before the edge, then all
    // take their new values together.
    datapath_comb(m);
    viac_t0_next n{};
    viac_ff_queue q;
    ctl_t0_sample(m, n);
    bus_t0_sample(m, n);
    seq_t0_sample(m, n, q);
    sample_stage(m, vu_seq_ff, n, q, seq_t0_sample_slow);
    sample_stage(m, vu_out_ff, n, q, out_t0_sample);
    sample_stage(m, vu_dsp_ff, n, q, dsp_t0_sample);
    sample_stage(m, vu_dmain_ff, n, q, dmain_t0_sample);
    // last: no sample reads what these set, so they set it at once
    fifo_t0_sample(m, n);
    acs_t0_sample(m, n);
    trellis_t0_sample(m, n);
    ctl_t0_commit(m, n);
    bus_t0_commit(m, n);
    ff_commit(m, q);
    datapath_comb_after_commit(m);
}
[[gnu::always_inline]] inline void eval_00e(const viac_m &m) {
    ctl_decode(m);
    ctl_reset(m, true);
}
[[gnu::always_inline]] inline void eval_00f(const viac_m &m) {
    bus_write_strobes(m);
}
[[gnu::always_inline]] inline void eval_01(const viac_m &m) {
    ctl_inputs(m);
    ctl_reset(m, false);
    bus_t0_eval(m);
    bus_status(m);
    bus_t0_pulses(m);
    dmain_t0_latch(m);
    out_t0_latch(m);
    bus_vpmarb_copy(m);
}
[[gnu::always_inline]] inline void eval_02(const viac_m &m) {
    ctl_inputs(m);
    bus_vector(m);
}
[[gnu::always_inline]] inline void eval_47(const viac_m &m) {
    ctl_inputs(m);
    bus_vpmarb_copy(m);
}
[[gnu::always_inline]] inline void eval_48a(const viac_m &m) {
    ctl_inputs(m);
    ctl_reset(m, true);
    bus_decode(m);
}
[[gnu::always_inline]] inline void eval_48b(const viac_m &m) {
    bus_t0_eval(m);
    bus_addr_latch(m);
    mem_access_rel_odd(m);
}
[[gnu::always_inline]] inline void eval_48c(const viac_m &m) {
    // The metrics read, then the t0 latches that take them.
    mem_access_pm(m);
    acs_t0_latch(m);
    rel_t0_latch(m);
    bus_read_latch(m);
    bus_read_strobes(m);
}
[[gnu::always_inline]] inline void eval_48d(const viac_m &m) {
    bus_status(m);
    bus_t0_pulses(m);
    dmain_t0_latch(m);
    out_t0_latch(m);
    fifo_t0_write_stage(m);
    datapath_comb(m);
}
[[gnu::always_inline]] inline void eval_48e(const viac_m &m) {
    // The output channel's transfer, while the accelerator runs.
    if (m.B[vs_t0_en] && m.B[vs_dma_out_go_t1]) {
        viac_dirty_put(m);
        viac_call_wmem(vrt_reason_call, m.A, m.B, m.C, m.D);
        viac_dirty_take(m);
    }
    ctl_t0_fall(m);
}
[[gnu::always_inline]] inline void eval_48f(const viac_m &) {}
[[gnu::always_inline]] inline void eval_48g(const viac_m &) {}
[[gnu::always_inline]] inline void eval_48h(const viac_m &) {}
[[gnu::always_inline]] inline void eval_49(const viac_m &m) {
    ctl_inputs(m);
    bus_vpmarb_copy(m);
    bus_vector(m);
}
[[gnu::always_inline]] inline void eval_50a(const viac_m &m) {
    ctl_inputs(m);
    ctl_reset(m, false);
}
[[gnu::always_inline]] inline void eval_50b(const viac_m &m) {
    bus_read_strobes(m);
}
[[gnu::always_inline]] inline void eval_50c(const viac_m &m) {
    ctl_t1_rise(m);
    ctl_reset(m, false);
}
[[gnu::always_inline]] inline void eval_50d(const viac_m &m) {
    bus_t1_edge(m);
    out_t1_edge(m);
    ctl_stopped(m);
}
[[gnu::always_inline]] inline void eval_50e(const viac_m &m) {
    bus_write_strobes(m);
}
[[gnu::always_inline]] inline void eval_51(const viac_m &m) {
    ctl_inputs(m);
    ctl_reset(m, false);
    ctl_stopped(m);
    bus_t1_eval(m);
    trellis_t1_latch(m);
    fifo_t1_latch(m);
    datapath_t1_latch(m);
    bus_status(m);
    bus_vpmarb_copy(m);
}
[[gnu::always_inline]] inline void eval_52(const viac_m &m) {
    ctl_inputs(m);
    ctl_stopped(m);
    bus_vector(m);
}
[[gnu::always_inline]] inline void eval_97(const viac_m &m) {
    ctl_inputs(m);
    ctl_stopped(m);
    bus_vpmarb_copy(m);
}
[[gnu::always_inline]] inline void eval_98a(const viac_m &m) {
    ctl_inputs(m);
    ctl_reset(m, true);
    bus_decode(m);
}
[[gnu::always_inline]] inline void eval_98b(const viac_m &m) {
    ctl_stopped(m);
    bus_t1_eval(m);
    trellis_t1_latch(m);
    fifo_t1_latch(m);
    datapath_t1_latch(m);
    bus_status(m);
}
[[gnu::always_inline]] inline void eval_98c(const viac_m &m) {
    bus_t1_latch(m);
    bus_read_strobes(m);
    datapath_comb(m);
}
[[gnu::always_inline]] inline void eval_98d(const viac_m &m) {
    // The input channel's reads, in a running cycle.
    if (!m.B[vs_stopped]) {
        const bool a = !m.B[vs_eq_mode] && !(m.B[vs_dma_in_req_d_n] & 1);
        if (a || m.B[vs_dma_vidr_load]) {
            viac_dirty_put(m);
            if (a) viac_call_rmem_a(vrt_reason_call, m.A, m.B, m.C, m.D);
            if (m.B[vs_dma_vidr_load]) viac_call_rmem_b(vrt_reason_call, m.A, m.B, m.C, m.D);
            viac_dirty_take(m);
        }
    }
    ctl_t1_fall(m);
}
[[gnu::always_inline]] inline void eval_98e(const viac_m &m) {
    bus_write_strobes(m);
}
[[gnu::always_inline]] inline void eval_98f(const viac_m &) {}
[[gnu::always_inline]] inline void eval_98g(const viac_m &) {}
[[gnu::always_inline]] inline void eval_99(const viac_m &m) {
    bus_vpmarb_copy(m);
    bus_vector(m);
}

// -- the schedule -----------------------------------------------------------

constexpr int slot_max_evals = 8;

struct slot_row {
    uint8_t slot;      // the new time modulo 100
    uint8_t step;      // the time step that reaches it
    uint8_t count;     // evaluators
    evaluator evals[slot_max_evals];
};

// clang-format off
constexpr slot_row slot_rows[] = {
    //  slot      step      count      evaluators, in order
    {.slot = 0,  .step = 1,  .count = 6, .evals = {eval_00a, eval_00b, eval_00c, eval_00d, eval_00e, eval_00f}},
    {.slot = 1,  .step = 1,  .count = 1, .evals = {eval_01}},
    {.slot = 2,  .step = 1,  .count = 1, .evals = {eval_02}},
    {.slot = 47, .step = 45, .count = 1, .evals = {eval_47}},
    {.slot = 48, .step = 1,  .count = 8, .evals = {eval_48a, eval_48b, eval_48c, eval_48d, eval_48e, eval_48f, eval_48g, eval_48h}},
    {.slot = 49, .step = 1,  .count = 1, .evals = {eval_49}},
    {.slot = 50, .step = 1,  .count = 5, .evals = {eval_50a, eval_50b, eval_50c, eval_50d, eval_50e}},
    {.slot = 51, .step = 1,  .count = 1, .evals = {eval_51}},
    {.slot = 52, .step = 1,  .count = 1, .evals = {eval_52}},
    {.slot = 97, .step = 45, .count = 1, .evals = {eval_97}},
    {.slot = 98, .step = 1,  .count = 7, .evals = {eval_98a, eval_98b, eval_98c, eval_98d, eval_98e, eval_98f, eval_98g}},
    {.slot = 99, .step = 1,  .count = 1, .evals = {eval_99}},
};
// clang-format on
constexpr int slot_count = sizeof slot_rows / sizeof slot_rows[0];
static_assert(slot_count == 12);

constexpr bool slots_chain() {
    for (int i = 0; i < slot_count; i++) {
        const slot_row &prev = slot_rows[(i + slot_count - 1) % slot_count];
        if ((prev.slot + slot_rows[i].step) % 100 != slot_rows[i].slot) return false;
        if (slot_rows[i].count < 1 || slot_rows[i].count > slot_max_evals) return false;
        for (int e = 0; e < slot_rows[i].count; e++)
            if (!slot_rows[i].evals[e]) return false;
    }
    return true;
}
static_assert(slots_chain(), "each slot must follow the one before it by its step");

// For each remainder of the time modulo 100, the row of the slot that
// follows it; -1 off the slot grid.
struct next_table {
    int8_t row[100];
};
constexpr next_table make_next() {
    next_table t{};
    for (int r = 0; r < 100; r++)
        t.row[r] = -1;
    for (int i = 0; i < slot_count; i++)
        t.row[slot_rows[(i + slot_count - 1) % slot_count].slot] = int8_t(i);
    return t;
}
constexpr next_table next_slot = make_next();


// A slot's evaluators called in order, each inlined into the slot's own
// function: one indirect call a slot.
template <int R, int... E> void run_row(const viac_m &m, std::integer_sequence<int, E...>) {
    constexpr const slot_row &row = slot_rows[R];
    ((E < row.count ? row.evals[E](m) : void()), ...);
}
template <int R> void run_row(const viac_m &m) {
    run_row<R>(m, std::make_integer_sequence<int, slot_max_evals>{});
}
template <int... R> constexpr auto make_row_table(std::integer_sequence<int, R...>) {
    return std::array<evaluator, sizeof...(R)>{run_row<R>...};
}
constexpr auto row_runs = make_row_table(std::make_integer_sequence<int, slot_count>{});

// A clock edge is three rows in a row: edge k runs rows 3k to 3k + 2, from
// the slot before them, with direct calls.
constexpr bool edges_are_rows() {
    constexpr int from[4] = {99, 2, 49, 52};
    for (int k = 0; k < 4; k++) {
        if (slot_rows[(3 * k + slot_count - 1) % slot_count].slot != from[k]) return false;
        int d = slot_rows[3 * k].step + slot_rows[3 * k + 1].step + slot_rows[3 * k + 2].step;
        if (d != (k % 2 ? 47 : 3)) return false;
    }
    return viac_edge_t0_rise == 0 && viac_edge_t0_fall == 1 && viac_edge_t1_rise == 2 &&
           viac_edge_t1_fall == 3;
}
static_assert(edges_are_rows(), "the edges must match viac_edge_of");

// Each edge has two copies: one noting its writes for the quiet-cycle
// record and one without notes (a busy model runs most edges unrecorded).
// The copy's own instance record is const and holds the choice as a
// constant, so the writes of the copy without notes carry no test for it.
// The three rows of an edge from slot row R, the time moved on before each.
// Only the task call sites read the model time (eval_48e and eval_98d,
// for the tasks' $time), so it is stored before their rows and before the
// last row, where the next edge finds it.
constexpr bool row_reads_time(int r) {
    return slot_rows[r].slot == 48 || slot_rows[r].slot == 98;
}
template <int R> [[gnu::always_inline]] inline void run_three_rows(const viac_m &m, uint32_t t) {
    viac_dirty_take(m);
    t += slot_rows[R].step;
    if constexpr (row_reads_time(R)) m.B[vs_time] = t;
    run_row<R>(m);
    t += slot_rows[R + 1].step;
    if constexpr (row_reads_time(R + 1)) m.B[vs_time] = t;
    run_row<R + 1>(m);
    t += slot_rows[R + 2].step;
    m.B[vs_time] = t;
    run_row<R + 2>(m);
    viac_dirty_put(m);
}

template <int R, bool notes>
[[gnu::flatten, gnu::noinline]] void run_edge_rows(uint32_t *A, uint32_t *B, uint32_t *C,
                                                   uint32_t *D, uint32_t t) {
    const viac_m m{A, B, C, D, false, notes};
    run_three_rows<R>(m, t);
}
using edge_run = void (*)(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D, uint32_t t);
constexpr edge_run edge_runs[2][4] = {
    {run_edge_rows<0, false>, run_edge_rows<3, false>, run_edge_rows<6, false>,
     run_edge_rows<9, false>},
    {run_edge_rows<0, true>, run_edge_rows<3, true>, run_edge_rows<6, true>,
     run_edge_rows<9, true>},
};

} // namespace

void viac_reset(uint32_t *A, uint32_t *B, uint32_t *, uint32_t *) {
    vrt_model_reset();
    // The initial values of time 0; the power-on counter restarts.
    B[vs_time] = 0;
    B[vs_por] = 0;
    B[vs_por_count] = 0;
    B[vs_t0_clk] = 0;
    B[vs_vpmarb_wr_q] = 0;
    B[vs_t1_clk] = 1;
    B[vs_time] = viac_time_unstarted;
    viac_quiet_forget(A);
}

[[gnu::noinline]] void viac_advance(uint32_t target, uint32_t *A, uint32_t *B, uint32_t *C,
                                   uint32_t *D) {
    viac_m m{A, B, C, D};
    uint32_t t = B[vs_time];
    uint32_t r = 99; // the slot before the first
    if (t != viac_time_unstarted) {
        r = t % 100; // moving the time down keeps it
        if (next_slot.row[r] < 0) {
            // Only a damaged state holds such a time: start afresh, keeping
            // the distance asked for.
            int32_t ahead = int32_t(target - t);
            viac_reset(A, B, C, D);
            t = viac_time_unstarted;
            r = 99;
            target = t + uint32_t(ahead > 0 ? ahead : 0);
        } else if (t >= viac_rebase_at) {
            uint32_t shift = t - viac_rebased(t);
            t -= shift;
            target -= shift;
            B[vs_time] = t;
        }
    }
    if (t != viac_time_unstarted && int32_t(target - t) <= 0) return;
    viac_comb_begin(m);
    viac_edge_kind edge = viac_edge_at(r, target - t);
    if (edge != viac_no_edge && viac_quiet_replay(m, edge)) {
        B[vs_time] = target;
        viac_comb_end(m);
        return;
    }
    viac_quiet_begin(m, edge);
    if (edge != viac_no_edge) {
        // t + 1 is 0 from the unstarted time, as the chain below has it
        edge_runs[m.notes][edge](A, B, C, D, t);
        viac_quiet_end(m, edge);
        viac_comb_end(m);
        return;
    }
    // the slots chain: each row is followed by the next one
    int row = next_slot.row[r];
    viac_dirty_take(m);
    do {
        const slot_row &s = slot_rows[row];
        t = t == viac_time_unstarted ? 0 : t + s.step;
        B[vs_time] = t;
        row_runs[size_t(row)](m);
        row = row + 1 == slot_count ? 0 : row + 1;
    } while (int32_t(target - t) > 0);
    viac_dirty_put(m);
    viac_quiet_end(m, edge);
    viac_comb_end(m);
}

namespace {

// An edge that starts from the slot before it: the quiet record around
// its rows, and the rows themselves, inlined for the copy without notes
// (a busy model runs most edges so), with one frame for the whole edge.
// Flattened: the edge's record and lazy-evaluation steps fold with the edge
// a constant; the copy with notes stays a call.
template <int edge>
[[gnu::flatten, gnu::noinline]] void clock_edge_from_slot(uint32_t *A, uint32_t *B, uint32_t *C,
                                                         uint32_t *D, uint32_t t) {
    constexpr viac_edge_kind kind = viac_edge_kind(edge);
    constexpr uint32_t step = edge % 2 ? 47 : 3;
    constexpr int R = 3 * edge;
    viac_m m{A, B, C, D};
    viac_comb_begin(m);
    if (viac_quiet_replay(m, kind)) {
        B[vs_time] = t + step;
        viac_comb_end(m);
        return;
    }
    viac_quiet_begin(m, kind);
    if (m.notes) {
        run_edge_rows<R, true>(A, B, C, D, t);
        viac_quiet_end(m, kind);
    } else {
        const viac_m e{A, B, C, D, false, false};
        run_three_rows<R>(e, t);
        viac_quiet_end_unrecorded(m, kind);
    }
    viac_comb_end_after_slots(m);
}

} // namespace

// The edge the pin map asks for, from the slot before it; any other time
// (not started, near the top of its range, off the grid, or a state that
// left the model elsewhere) takes the general advance.  Both are calls in
// tail position, so this test keeps no frame of its own.
template <int edge> void viac_clock_edge(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    constexpr viac_edge_kind kind = viac_edge_kind(edge);
    constexpr uint32_t from[4] = {99, 2, 49, 52};
    constexpr uint32_t step = edge % 2 ? 47 : 3;
    static_assert(edge >= 0 && edge < 4 && viac_edge_at(from[edge], step) == kind);
    const uint32_t t = B[vs_time];
    if (t >= viac_rebase_at || t % 100 != from[edge]) {
        viac_advance(t + step, A, B, C, D);
        return;
    }
    clock_edge_from_slot<edge>(A, B, C, D, t);
}
template void viac_clock_edge<0>(uint32_t *, uint32_t *, uint32_t *, uint32_t *);
template void viac_clock_edge<1>(uint32_t *, uint32_t *, uint32_t *, uint32_t *);
template void viac_clock_edge<2>(uint32_t *, uint32_t *, uint32_t *, uint32_t *);
template void viac_clock_edge<3>(uint32_t *, uint32_t *, uint32_t *, uint32_t *);
