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
inline viac_edge_kind viac_edge_at(uint32_t r, uint32_t d) {
    if (d == 3) return r == 99 ? viac_edge_t0_rise : r == 49 ? viac_edge_t1_rise : viac_no_edge;
    if (d == 47) return r == 2 ? viac_edge_t0_fall : r == 52 ? viac_edge_t1_fall : viac_no_edge;
    return viac_no_edge;
}
// The edge that an advance from `time` to `target` is, if it is one.
viac_edge_kind viac_edge_of(uint32_t time, uint32_t target);
// Applies the record of `edge` when the model is steady and the edge sees
// what its record saw; false when the slots must run.
bool viac_quiet_replay(const viac_m &m, viac_edge_kind edge);
// Around slots run in full.
void viac_quiet_begin(viac_m &m, viac_edge_kind edge);
void viac_quiet_end(const viac_m &m, viac_edge_kind edge);
// Around every advance: block D written from outside since the last
// advance, or lazy-evaluation words the model did not leave (a state file
// from elsewhere, a record dropped), mark every unit; the end notes D.
void viac_comb_begin(const viac_m &m);
void viac_comb_end(const viac_m &m);
// The call sites of the tasks: what a task reads is outside the record.
inline void viac_quiet_mark(uint32_t *A) {
    A[va_quiet_mark] = 1;
}
