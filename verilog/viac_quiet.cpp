// The quiet-cycle record of the Viterbi accelerator model: recording the
// edges run in full, the steady-cycle test and the replay.
#include "verilog/viac_quiet.h"

#include <cstring>

bool viac_quiet_enabled = true;
uint64_t viac_quiet_replays;

namespace {

// The word a noted write went to, or null when a damaged record names a
// word outside the model's.
[[gnu::always_inline]] inline uint32_t *target_of(const viac_m &m, uint32_t where) {
    uint32_t i = where & 0xffff;
    switch (where & ~0xffffu) {
    case viac_in_b:
        return i >= 1 && i < uint32_t(viac_b_words) ? m.B + i : nullptr;
    case viac_in_d:
        return i < uint32_t(viac_d_words) ? m.D + i : nullptr;
    case viac_in_c:
        return i == vc_data || i == vc_vec_out || i == vc_irq_n ? m.C + i : nullptr;
    default:
        return nullptr;
    }
}

bool sees_what_it_saw(const viac_m &m, const uint32_t *rec) {
    for (int i = 0; i < 11; i++)
        if (m.C[viac_bus_inputs[i]] != rec[vr_inputs + i]) return false;
    return memcmp(m.D, rec + vr_shared, viac_d_words * sizeof(uint32_t)) == 0;
}

// After a cycle of four recorded edges: every word of B and D they
// changed holds again the value it had before its first change.
} // namespace

bool viac_cycle_is_steady(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    const viac_m m{A, B, C, D};
    constexpr int words = viac_b_words + viac_d_words;
    uint32_t seen[(words + 31) / 32] = {};
    for (int e = 0; e < 4; e++) {
        const uint32_t *rec = viac_quiet_record(m.A, e);
        for (uint32_t i = 0; i < rec[vr_count]; i++) {
            uint32_t where = rec[vr_log + 3 * i];
            if ((where & ~0xffffu) == viac_in_c) continue;
            const uint32_t *w = target_of(m, where);
            if (!w) return false;
            uint32_t bit = (where & ~0xffffu) == viac_in_b ? (where & 0xffff) : viac_b_words + (where & 0xffff);
            if (seen[bit / 32] >> (bit % 32) & 1) continue;
            seen[bit / 32] |= 1u << (bit % 32);
            // the first change of the word in the cycle: its old value
            if (*w != rec[vr_log + 3 * i + 1]) return false;
        }
    }
    return true;
}

void viac_quiet_forget(uint32_t *A) {
    A[va_quiet_state] = 0;
    A[va_quiet_learned] = 0;
    A[va_quiet_rest] = 0;
    A[va_quiet_backoff] = 0;
    A[va_comb_key] = 0; // and every unit is evaluated again
    A[va_bus_idle] = 0;
}

void viac_comb_begin(const viac_m &m) {
    uint32_t *A = m.A;
    if (A[va_comb_key] != viac_comb_key ||
        memcmp(A + va_d_seen, m.D, viac_d_words * sizeof(uint32_t)) != 0) {
        A[va_comb_dirty] = vu_all;
        A[va_d_moved] = 1;
        A[va_bus_idle] = 0;
    }
}

void viac_comb_end(const viac_m &m) {
    // Block D as the advance leaves it, unless nothing in it moved: the
    // model's writes, the tasks and a replay flag theirs.
    if (m.A[va_d_moved] || m.A[va_comb_key] != viac_comb_key) viac_comb_note_d(m);
}

viac_edge_kind viac_edge_of(uint32_t time, uint32_t target) {
    return viac_edge_at(time == 0xFFFFFFFFu ? 99 : time % 100, target - time);
}

bool viac_quiet_replay_words(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D,
                             viac_edge_kind edge) {
    const viac_m m{A, B, C, D};
    const uint32_t *rec = viac_quiet_record(A, edge);
    uint32_t n = rec[vr_count];
    // A record not applied is dropped, the lazy key with it; the slots
    // that run instead end by taking block D and the key again
    // (viac_comb_end_after_slots).
    const auto refuse = [A] {
        viac_quiet_forget(A);
        A[va_d_moved] = 1;
        return false;
    };
    if (n > uint32_t(vr_log_max) || !sees_what_it_saw(m, rec)) return refuse();
    for (uint32_t i = 0; i < n; i++)
        if (!target_of(m, rec[vr_log + 3 * i])) return refuse();
    for (uint32_t i = 0; i < n; i++)
        *target_of(m, rec[vr_log + 3 * i]) = rec[vr_log + 3 * i + 2];
    // written past set_b and set_d
    viac_comb_mark(A, vu_all);
    A[va_d_moved] = 1;
    A[va_bus_idle] = 0;
    viac_quiet_replays++;
    return true;
}

bool viac_quiet_steady(const uint32_t *A, const uint32_t *B) {
    uint32_t t = B[vs_time];
    return viac_quiet_enabled && (A[va_quiet_state] | 2) == 3 && t != viac_time_unstarted &&
           t % 100 == 99;
}

int viac_held_cycle(uint32_t *A, uint32_t *B, const uint32_t *C) {
    const uint32_t hold = C[vc_t1_hold] & 1;
    if (B[vs_t1_hold] == hold) return 0;
    B[vs_t1_hold] = hold;
    viac_comb_mark(A, vu_all);
    if ((A[va_quiet_state] | 2) == 3) A[va_quiet_state] ^= 2;
    return 1;
}

void viac_skip_cycles(uint32_t *B, uint32_t cycles) {
    // Each edge starts by moving a time at or past the top of its range
    // down to the first period (verilog/viac_schedule.cpp); cycles whose
    // every edge starts below it only add 100.
    constexpr uint32_t top = viac_rebase_at;
    constexpr uint32_t steps[4] = {3, 47, 3, 47};
    uint32_t t = B[vs_time];
    if (t + 100 * uint64_t(cycles) + 53 < top) {
        B[vs_time] = t + 100 * cycles;
        return;
    }
    while (cycles) {
        // the last edge of a cycle starts 53 after the cycle
        uint64_t clear = t + uint64_t(53) < top ? (uint64_t(top) - t - 53 + 99) / 100 : 0;
        if (clear >= cycles) {
            t += 100 * cycles;
            break;
        }
        if (clear) {
            t += uint32_t(100 * clear);
            cycles -= uint32_t(clear);
            continue;
        }
        for (uint32_t step : steps)
            t = viac_rebased(t) + step;
        cycles--;
    }
    B[vs_time] = t;
}
