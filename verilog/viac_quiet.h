// The quiet-cycle shortcut of the Viterbi accelerator model.  Each clock
// edge that the model runs in full is recorded in block A: the bus words
// it saw at its start, block D at its start, and every word it changed
// (where, old value, new value).  When all four edges of a cycle were run
// in full and together left every changed word of blocks B and D as the
// cycle found it, the model is in a steady cycle: an edge that then finds
// the same bus words and block D as its record must do again exactly what
// it did, so its recorded writes are applied instead of its slots.  Any
// difference, a task call or a full record ends the steady state until a
// whole cycle has been run in full again.
//
// The record lives in the instance's own words, so a state file restores
// it together with the state it describes.  A record read back from a file
// is checked before it is applied: a write outside the model's words ends
// the steady state instead.
#pragma once

#include <cstring>

#include "verilog/viac_units.h"

// The model time is moved down by a multiple of 100 once an edge starts
// at or past viac_rebase_at: to the first period, its slot kept.
constexpr uint32_t viac_rebase_at = 0x80000000u;
inline uint32_t viac_rebased(uint32_t t) {
    return t >= viac_rebase_at ? 100 + t % 100 : t;
}

enum viac_edge_kind : int {
    viac_no_edge = -1,
    viac_edge_t0_rise = 0,
    viac_edge_t0_fall = 1,
    viac_edge_t1_rise = 2,
    viac_edge_t1_fall = 3,
};

// The edge that an advance of `d` time units from a time whose remainder
// modulo 100 is `r` (99 for the unstarted time) is, if it is one.
constexpr viac_edge_kind viac_edge_at(uint32_t r, uint32_t d) {
    if (d == 3) return r == 99 ? viac_edge_t0_rise : r == 49 ? viac_edge_t1_rise : viac_no_edge;
    if (d == 47) return r == 2 ? viac_edge_t0_fall : r == 52 ? viac_edge_t1_fall : viac_no_edge;
    return viac_no_edge;
}
// The edge that an advance from `time` to `target` is, if it is one.
viac_edge_kind viac_edge_of(uint32_t time, uint32_t target);
// Applies the record of `edge` when the model is steady and the edge sees
// what its record saw; false when the slots must run.  The test of the
// steady state is inline, the rest out of line on the words (so that an
// edge's own record stays in registers).
bool viac_quiet_replay_words(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D,
                             viac_edge_kind edge);
inline bool viac_quiet_replay(const viac_m &m, viac_edge_kind edge) {
    if (m.A[va_quiet_state] != 1 || !viac_quiet_enabled) return false;
    return viac_quiet_replay_words(m.A, m.B, m.C, m.D, edge);
}
// Around every advance: block D written from outside since the last
// advance, or lazy-evaluation words the model did not leave (a state file
// from elsewhere, a record dropped), mark every unit; the end notes D.
void viac_comb_begin(const viac_m &m);
void viac_comb_end(const viac_m &m);
// Block D as an advance leaves it, and the key that makes the lazy words
// trusted.
inline void viac_comb_note_d(const viac_m &m) {
    memcpy(m.A + va_d_seen, m.D, viac_d_words * sizeof(uint32_t));
    m.A[va_d_moved] = 0;
    m.A[va_comb_key] = viac_comb_key;
}
// viac_comb_end after slots that ran from viac_comb_begin: a key that was
// not this build's raised va_d_moved there, a replay that dropped it raised
// it too, and the slots never drop the key.
inline void viac_comb_end_after_slots(const viac_m &m) {
    if (m.A[va_d_moved]) viac_comb_note_d(m);
}
// The call sites of the tasks: what a task reads is outside the record.
inline void viac_quiet_mark(uint32_t *A) {
    A[va_quiet_mark] = 1;
}

// Cycles run without a record after a recorded cycle that was not steady:
// 3 at first, then 7, then 15 after each further one; 3 again once a
// cycle was steady or the record was dropped.  While the accelerator is
// busy (a run's steps rarely leave a cycle steady) the rest grows on to
// 63; a cycle that starts with it no longer busy waits 3 at most.
constexpr uint32_t viac_quiet_rest_cycles = 3;
constexpr uint32_t viac_quiet_rest_cap = 15;
constexpr uint32_t viac_quiet_rest_busy_cap = 63;

inline uint32_t viac_quiet_rest_max(const uint32_t *B) {
    return B[vs_busy] & 1 ? viac_quiet_rest_busy_cap : viac_quiet_rest_cap;
}

inline uint32_t *viac_quiet_record(uint32_t *A, int edge) {
    return A + va_quiet_edges + edge * va_edge_record_words;
}

// After a cycle of four recorded edges: every word of B and D they
// changed holds again the value it had before its first change.
bool viac_cycle_is_steady(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);

// Around slots run in full (inline: an edge known to the caller folds).
inline void viac_quiet_begin(viac_m &m, viac_edge_kind edge) {
    uint32_t *A = m.A;
    A[va_quiet_state] = 0;
    if (edge == viac_no_edge) {
        // Run without notes, into a cycle that the next steady test refuses.
        A[va_quiet_learned] = 0;
        A[va_quiet_cur] = va_quiet_edges;
        A[va_quiet_edges + vr_count] = 0;
        A[va_quiet_mark] = 1;
        m.notes = false;
        return;
    }
    uint32_t *rec = viac_quiet_record(A, edge);
    if (edge == viac_edge_t0_rise) {
        A[va_quiet_learned] = 0;
        // A cycle after one that was not steady is run without a record
        // (see viac_quiet_rest_cycles): a busy model rarely turns
        // steady, and the record of a busy edge costs more than its slots.
        uint32_t rest = A[va_quiet_rest];
        if (rest > viac_quiet_rest_cycles && !(m.B[vs_busy] & 1)) rest = viac_quiet_rest_cycles;
        A[va_quiet_skip] = rest != 0;
        A[va_quiet_rest] = rest > viac_quiet_rest_busy_cap ? viac_quiet_rest_busy_cap : rest ? rest - 1 : 0;
    }
    if (A[va_quiet_skip]) {
        // no notes: the edge is marked as not replayable
        rec[vr_count] = vr_log_max;
        A[va_quiet_cur] = uint32_t(rec - A);
        A[va_quiet_mark] = 1;
        m.notes = false;
        return;
    }
#pragma GCC unroll 11
    for (int i = 0; i < 11; i++)
        rec[vr_inputs + i] = m.C[viac_bus_inputs[i]];
    memcpy(rec + vr_shared, m.D, viac_d_words * sizeof(uint32_t));
    rec[vr_count] = 0;
    A[va_quiet_cur] = uint32_t(rec - A);
    A[va_quiet_mark] = 0;
}

// The end of an edge that viac_quiet_begin left without notes (a cycle
// run without a record): its mark was set then, and the rows only ever
// raise it, so the cycle learns nothing and the last edge finds it not
// steady, leaving the rest alone -- what viac_quiet_end does there.
inline void viac_quiet_end_unrecorded(const viac_m &m, viac_edge_kind edge) {
    m.A[va_quiet_learned] = 0;
    if (edge == viac_edge_t1_fall) m.A[va_quiet_state] = 0;
}

inline void viac_quiet_end(const viac_m &m, viac_edge_kind edge) {
    uint32_t *A = m.A;
    if (edge == viac_no_edge) {
        A[va_quiet_learned] = 0;
        return;
    }
    if (A[va_quiet_mark])
        A[va_quiet_learned] = 0;
    else
        A[va_quiet_learned] |= 1u << edge;
    if (edge != viac_edge_t1_fall) return;
    A[va_quiet_state] = A[va_quiet_learned] == 0xF && viac_quiet_enabled &&
                        viac_cycle_is_steady(m.A, m.B, m.C, m.D);
    A[va_quiet_learned] = 0;
    if (A[va_quiet_state]) {
        A[va_quiet_backoff] = 0;
    } else if (!A[va_quiet_skip]) {
        uint32_t rest = A[va_quiet_backoff];
        const uint32_t max = viac_quiet_rest_max(m.B);
        if (rest < viac_quiet_rest_cycles)
            rest = viac_quiet_rest_cycles;
        else
            rest = rest >= max / 2 ? max : 2 * rest + 1;
        A[va_quiet_backoff] = rest;
        A[va_quiet_rest] = rest;
    }
}
