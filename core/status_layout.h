// The two bit layouts of sr and omr.  The instruction-level model and the
// register display keep a 16-bit image; the cycle model's register file
// keeps the 24-bit layout, in which a few fields sit higher:
//
//     omr  image 0xe05f | 0x1f00 (8-12)    | 0x20 (5)    | -
//          24-bit 0xe05f | 0x1f0000 (16-20) | 0x100 (8)   | -
//     sr   image 0x8fff | 0x6000 (13-14)   | 0x1000 (12) | -
//          24-bit 0x8fff | 0x300000 (20-21) | 0x10000 (16)| 0x22000 always set
//
// omr bits 13 and 14 (the memory-map switch of the types that have it) keep
// their place; only image bit 7, which no type keeps, has none.
//
// One function per direction, shared by the copy between the two register
// files, the pipeline's write port and its read-port view, and the data
// ALU's status word.
#pragma once

#include <cstdint>

constexpr uint32_t core_omr_to_csim(uint32_t v) {
    return ((v & 0x1f00) << 8) | (v & 0xe05f) | ((v & 0x20) << 3);
}
constexpr uint32_t core_omr_from_csim(uint32_t v) {
    return ((v & 0x1f0000) >> 8) | (v & 0xe05f) | ((v & 0x100) >> 3);
}
constexpr uint32_t core_sr_to_csim(uint32_t v) {
    return ((v & 0x6000) << 7) | ((v & 0x1000) << 4) | (v & 0x8fff) | 0x22000;
}
constexpr uint32_t core_sr_from_csim(uint32_t v) {
    return ((v & 0x300000) >> 7) | ((v & 0x10000) >> 4) | (v & 0x8fff);
}
