// The Fire-code user tasks of the cipher coprocessor model, reached through
// the run-time's task table (verilog/vrt_task.h):
//
//   $vFire_encode  arguments 1-184 data bits in; 185-408 the 224 code bits
//   $vFire_decode  arguments 1-224 received bits in; 225-448 the result,
//                  449 the fire_status
//   $vshift_reg    arguments 1 and 2 the low and high part of a Fire
//                  register (16-bit halves in the value's low and high
//                  word), stepped once; 3 the bit shifted out
//
// Each routine is the task's calltf and misctf alike and returns 0.  The
// encoder and decoder act on reason 3 (call) only; the shift acts on every
// reason.
#pragma once

#include <cstdint>

int fire_encode_task(int32_t data, int32_t reason);
int fire_decode_task(int32_t data, int32_t reason);
int fire_shift_task(int32_t data, int32_t reason);
