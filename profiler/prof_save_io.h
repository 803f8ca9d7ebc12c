// The side file of a saved profile (written by prof_save_write.cpp, read
// by prof_save_read.cpp): big-endian words, records referred to by their
// index in their table, texts by their index in the text table.
//
//   "dspprof\n"  u32 version  u32 entries
//   per entry:   u32 length   i32 device   block   u32 has_profile   [profile]
//   profile:     texts, the record counts, instruction records, address
//                records, symbols, subroutines, edges, then the profile's
//                own fields with its trees and call stack
//
// A reference is 0 for none, else the index + 1.  A text reference is 0
// for none, 1 for the text of instructions made during the run, else the
// text's index + 2.  A tree is its order, its element count and the
// indices of its elements in its order.  The entry length lets a reader
// pass over an entry it refuses.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

constexpr char prof_side_magic[] = "dspprof\n";
constexpr size_t prof_side_magic_size = 8;
constexpr uint32_t prof_side_version = 1;
constexpr uint32_t prof_text_new_file = 1;
constexpr uint32_t prof_text_first = 2;
constexpr uint32_t prof_text_max = 1u << 16;

struct prof_be_out {
    std::string bytes;
    void u32(uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            bytes += char((v >> s) & 0xff);
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void u64(uint64_t v)
    {
        u32(uint32_t(v >> 32));
        u32(uint32_t(v));
    }
    void i64(int64_t v) { u64(uint64_t(v)); }
    void raw(const char *p, size_t n) { bytes.append(p, n); }
};

// Reads with bounds checks: a read past the end fails every later read.
struct prof_be_in {
    const uint8_t *p = nullptr, *end = nullptr;
    bool ok = true;

    size_t left() const { return ok ? size_t(end - p) : 0; }
    uint32_t u32()
    {
        if (left() < 4) {
            ok = false;
            return 0;
        }
        uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        p += 4;
        return v;
    }
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64()
    {
        uint64_t hi = u32();
        return hi << 32 | u32();
    }
    int64_t i64() { return int64_t(u64()); }
    // A count of items of at least `item` bytes each that the rest can hold.
    uint32_t count(size_t item)
    {
        uint32_t n = u32();
        if (ok && item && n > left() / item)
            ok = false;
        return ok ? n : 0;
    }
    // A number in [low, high].
    int32_t ranged(int32_t low, int32_t high)
    {
        int32_t v = i32();
        if (v < low || v > high)
            ok = false;
        return ok ? v : low;
    }
    bool fail() { return ok = false; }
};
