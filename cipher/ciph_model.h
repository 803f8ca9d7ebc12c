// The entry points of the generated cipher model that the `enc` peripheral
// drives, on an instance laid out as ciph_instance.h draws it (blocks A,
// B, C, D; B[0] the model time).
#pragma once

#include <cstdint>

#include "cipher/ciph_instance.h"

// The model time becomes 0xFFFFFFFF.
void ciph_reset(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
// Runs the model's evaluators until its time reaches `target`; returns at
// once unless the current device simulates cycle by cycle (fast_mode 0).
void ciph_advance(uint32_t target, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
