// Private to the memory methods: the current device's view of its memory
// map rows (row ends and disabled words may be remapped per device).
#pragma once

#include "kernel/device.h"

// Row index of (space, addr), or -1 when the row found is not of that space.
int mem_row_of(int32_t space, uint32_t addr);
// 1 when row r holds addr on the current device.
int mem_row_holds(int r, uint32_t addr);
int mem_row_disabled(int r);
