// Bit reversal for the reverse-carry address arithmetic.
#include "core/agu.h"

uint32_t dis_bit_reverse24(uint32_t v) {
    uint32_t out = 0;
    for (int i = 0; i < 24; i++)
        if (v & (1u << i)) out |= 1u << (23 - i);
    return out;
}
