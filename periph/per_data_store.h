// Stores and loads that a model makes into the device's memory on the
// chip's own behalf (a coprocessor's or a DMA engine's data moves), on the
// current device: the memory methods of its type do the access, and a
// store is recorded as the chip's data moves are -- the memory output
// files on the address and the memory display's change marks see it.
#pragma once

#include <cstdint>

// 1 when the address held a word (then in *out), else 0 with *out 0.
int per_data_load(int32_t space, uint32_t addr, uint32_t *out);
// The memory method's status.
int per_data_store(int32_t space, uint32_t addr, uint32_t value);
