// The cipher model's frame: the reset step with its constant nets and the
// scheduler that moves the model time on and runs the evaluators of each
// slot of the 50-unit period.
//
//   time before  step  slot  evaluators
//       49         1     0   00a 00b 00c
//        0         1     1   01
//        1        22    23   23a 23b 23c
//       23         1    24   24
//       24         1    25   25
//       25         1    26   26
//       26        22    48   48
//       48         1    49   49
//
// From 0xFFFFFFFF (not started) the first step reaches time 0.  The time
// is a 32-bit count that grows by 100 per DSP cycle; so that it never
// meets the top of its range (where 2^32 is no multiple of 50) it is moved
// down by a multiple of 100 once it passes 2^31, which keeps its slot and
// its place in the DSP cycle.
//
// An edge that starts where an earlier edge of its kind started is
// replayed from that one's record (cipher/ciph_replay.h).
#include <cstdio>

#include "cipher/ciph_model.h"
#include "cipher/ciph_replay.h"
#include "cipher/ciph_signals.h"
#include "kernel/device.h"
#include "verilog/vrt_services.h"

namespace {

constexpr int period = 50;

// For each time modulo 50, the step to the next slot; 0 off the grid.
struct step_table {
    uint8_t step[period];
};
constexpr step_table make_steps() {
    step_table t{};
    t.step[49] = 1;
    t.step[0] = 1;
    t.step[1] = 22;
    t.step[23] = 1;
    t.step[24] = 1;
    t.step[25] = 1;
    t.step[26] = 22;
    t.step[48] = 1;
    return t;
}
constexpr step_table slot_steps = make_steps();

constexpr bool steps_close_the_period() {
    int t = 49, total = 0;
    for (int i = 0; i < 8; i++) {
        if (!slot_steps.step[t]) return false;
        total += slot_steps.step[t];
        t = (t + slot_steps.step[t]) % period;
    }
    return t == 49 && total == period;
}
static_assert(steps_close_the_period());

void run_slot(uint32_t slot, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    switch (slot) {
    case 0:
        ciph_eval_00a(A, B, C, D);
        ciph_eval_00b(A, B, C, D);
        ciph_eval_00c(A, B, C, D);
        break;
    case 1:
        ciph_eval_01(A, B, C, D);
        break;
    case 23:
        ciph_eval_23a(A, B, C, D);
        ciph_eval_23b(A, B, C, D);
        ciph_eval_23c(A, B, C, D);
        break;
    case 24:
        ciph_eval_24(A, B, C, D);
        break;
    case 25:
        ciph_eval_25(A, B, C, D);
        break;
    case 26:
        ciph_eval_26(A, B, C, D);
        break;
    case 48:
        ciph_eval_48(A, B, C, D);
        break;
    case 49:
        ciph_eval_49(A, B, C, D);
        break;
    }
}

bool frozen() {
    const dev_state *st = cur_dev_state;
    return st && st->sim && st->sim->fast_mode != 0;
}

} // namespace

void ciph_warn_init(uint32_t *, uint32_t *, uint32_t *, uint32_t *) {
    if (vrt_init_given) {
        fputs("Warning: Unsupported initialization attempt ignored.\n", stdout);
        fflush(stdout);
    }
}

void ciph_init_signals(uint32_t *, uint32_t *B, uint32_t *, uint32_t *) {
    B[cb_aux_clk_en] = 0;
    B[cb_sel_force] = 0;
    B[22] = 0;
    B[101] = 0;
    B[74] = 0xFFFFFFFF;
    B[76] = 0xFFFFFFFF;
    B[104] = 0xFFFFFFFF;
    B[185] = 0xFFFFFFFF;
}

void ciph_reset(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    ciph_warn_init(A, B, C, D);
    ciph_init_signals(A, B, C, D);
    vrt_channels[0] = stdout;
    B[ciph_b_time] = ciph_time_unstarted;
}

namespace {

// The time after an edge of `step` units from t, as ciph_advance leaves it.
uint32_t time_after_edge(uint32_t t, uint32_t step) {
    uint32_t target = t + step;
    while (int32_t(target - t) > 0) {
        if (t >= ciph_rebase_at) {
            uint32_t shift = (t / 100 - 1) * 100;
            t -= shift;
            target -= shift;
        }
        t += slot_steps.step[t % period];
    }
    return t;
}

} // namespace

void ciph_skip_cycles(uint32_t *B, uint32_t cycles) {
    uint32_t t = B[ciph_b_time];
    if (t == ciph_time_unstarted || !slot_steps.step[t % period]) return;
    constexpr uint32_t top = ciph_rebase_at;
    while (cycles) {
        // Cycles whose every slot starts below the top only add 100.
        if (uint64_t(t) + 100 * uint64_t(cycles) + 100 < top) {
            t += 100 * cycles;
            break;
        }
        const uint32_t clear = t + 200u < top ? (top - t - 200) / 100 : 0;
        if (clear) {
            t += 100 * clear;
            cycles -= clear;
            continue;
        }
        for (uint32_t step : {3u, 47u, 3u, 47u})
            t = time_after_edge(t, step);
        cycles--;
    }
    B[ciph_b_time] = t;
}

void ciph_advance(uint32_t target, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    if (frozen()) return;
    uint32_t t = B[ciph_b_time];
    if (t != ciph_time_unstarted && !slot_steps.step[t % period]) {
        // Only a damaged state holds such a time.
        int32_t ahead = int32_t(target - t);
        ciph_reset(A, B, C, D);
        t = ciph_time_unstarted;
        target = t + uint32_t(ahead > 0 ? ahead : 0);
    }
    // A plain edge may be replayed, or recorded for later ones.
    ciph_replay_record *record = nullptr;
    if (t != ciph_time_unstarted && t < ciph_rebase_at - 100 &&
        target - t - 1 < ciph_replay_max_step && ciph_replay_edge(target, A, B, C, D, &record))
        return;
    if (t == ciph_time_unstarted) {
        t = 0;
        B[ciph_b_time] = t;
        run_slot(0, A, B, C, D);
    }
    while (int32_t(target - t) > 0) {
        if (t >= ciph_rebase_at) {
            uint32_t shift = (t / 100 - 1) * 100;
            t -= shift;
            target -= shift;
        }
        uint32_t r = t % period;
        t += slot_steps.step[r];
        B[ciph_b_time] = t;
        run_slot(t % period, A, B, C, D);
    }
    if (record) ciph_replay_end(record, A, B, C, D);
}
