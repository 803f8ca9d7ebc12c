// Steady edges of the cipher model.  The model is a function of its
// instance and its bus record: an edge that starts from the words an
// earlier edge of the same kind started from (the same place in the DSP
// cycle, the same distance) leaves the words that one left.  An idle
// coprocessor, or one whose operation timer is counting, runs the same
// few edges again and again, so each instance keeps, for each kind of
// edge, the words it last started from and the words the edge changed,
// and replays those changes instead of running the slots while the words
// agree -- compared in full each time, so that a state written from
// outside (a register write, a loaded state, a test) is always noticed.
//
// The operation timer's count may differ from the recorded one by an
// offset while it runs with the reset pin low: the count and its pending
// value then take the recorded results plus the offset.  Counts at which
// the timer acts (555 to 557) and counts near the wrap are never replayed
// with an offset, and an edge that may run an operation is never recorded.
#pragma once

#include <cstdint>

// Edges longer than this are never recorded (one slot 0 and one slot 23
// at most).
constexpr uint32_t ciph_replay_max_step = 50;

struct ciph_replay_record;

// The edge from the instance's time to `target`, for a time on the slot
// grid, below ciph_rebase_at - 100, and a distance of 1 to
// ciph_replay_max_step.  True when replayed: the instance and the bus
// record are as the slots would have left them.  Otherwise `*record` is
// the record to complete with ciph_replay_end once the slots have run, or
// null.
bool ciph_replay_edge(uint32_t target, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D,
                      ciph_replay_record **record);
void ciph_replay_end(ciph_replay_record *record, const uint32_t *A, const uint32_t *B,
                     const uint32_t *C, const uint32_t *D);

// 0 runs every edge through the slots (for comparisons); 1 by default.
extern int ciph_replay_enabled;
// Edges replayed so far.
extern uint64_t ciph_replay_count;
