// The DSP-memory user tasks of the Viterbi accelerator model, served by the
// `viac` peripheral and reached through the run-time's task table:
// "$pli_dsp_rmem" reads a word of the current device's Y memory into its
// argument 2, "$pli_dsp_wmem" writes argument 2 there; argument 1 is the
// address.  Routines of the task table: (row data, reason) -> 0.
#pragma once

#include <cstdint>

int per_viac_pli_rmem(int32_t data, int32_t reason);
int per_viac_pli_wmem(int32_t data, int32_t reason);
