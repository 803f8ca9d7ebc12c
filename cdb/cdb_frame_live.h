// The live frame and stack pointers that the backtrace starts from.
#pragma once

#include <cstdint>

// The frame pointer and stack pointer of the device state at pc (frame #0
// of a backtrace); false after the message when either cannot be read.
bool cdb_live_pointers(uint32_t pc, uint32_t *fp, uint32_t *sp);
