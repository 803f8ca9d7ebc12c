// Runs one data ALU handler on operands given as numbers and compares the
// outcome with the reference model, reporting the first few mismatches of a
// table with the operands and the mode.
#pragma once

#include "core/alu.h"
#include "test_alu_ref.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace alu_test {

using alu_ref::i64;

inline void set_fields(uint64_t p, uint32_t &low, uint32_t &mid, uint32_t &ext) {
    low = uint32_t(p & 0xFFFF) << 8;
    mid = uint32_t((p >> 16) & 0xFFFF) << 8;
    ext = uint32_t(p >> 32) & 0xFF;
}

inline i64 result_value(const alu_ctx &c) {
    uint64_t p = (uint64_t(c.res_ext & 0xFF) << 32) | (uint64_t((c.res_mid >> 8) & 0xFFFF) << 16) |
                 ((c.res_low >> 8) & 0xFFFF);
    return alu_ref::wrap(i64(p));
}

// Context with D and S as whole accumulators (S in src_ext:src_mid:src_low).
inline alu_ctx ctx_of(i64 d, i64 s, uint32_t plus = 1) {
    alu_ctx c = {};
    set_fields(alu_ref::pattern(d), c.dst_low, c.dst_mid, c.dst_ext);
    set_fields(alu_ref::pattern(s), c.src_low, c.src_mid, c.src_ext);
    c.dest_code = alu_reg_a;
    c.plus = plus;
    return c;
}

inline std::string hex40(i64 v) {
    char buf[32];
    uint64_t p = alu_ref::pattern(v);
    snprintf(buf, sizeof buf, "%02x:%04x:%04x", unsigned(p >> 32), unsigned((p >> 16) & 0xFFFF),
             unsigned(p & 0xFFFF));
    return buf;
}

// Counts mismatches of one table and reports the first few.
struct checker {
    const char *what;
    int failures = 0;
    long cases = 0;

    // input: the condition-code byte before; keep: the flags the operation
    // leaves alone; check_result false for compares.
    void compare(const std::string &operands, const alu_ref::mode &m, uint32_t input,
                 uint32_t image_before, uint32_t image_after, i64 got, uint32_t keep,
                 const alu_ref::outcome &want, bool check_result = true) {
        ++cases;
        uint32_t want_ccr = (input & keep) | want.ccr;
        uint32_t got_ccr = image_after & 0xFF;
        bool ok = got_ccr == want_ccr && (image_after & ~0xFFu) == (image_before & ~0xFFu) &&
                  (!check_result || got == want.r);
        if (ok || ++failures > 8) return;
        ADD_FAILURE() << what << " " << operands << " [" << m.text() << ", ccr in 0x" << std::hex
                      << input << "]: result " << hex40(got) << " want " << hex40(want.r)
                      << ", ccr 0x" << got_ccr << " want 0x" << want_ccr;
    }
};

// The condition-code byte a case starts with: C from the mode, and on odd
// cases every other flag set as well (S and L included), so that flags an
// operation must leave alone are seen to stay.
inline uint32_t input_ccr(const alu_ref::mode &m, long n) {
    return (m.carry ? uint32_t(ccr_c) : 0u) | ((n & 1) ? 0xFEu : 0u);
}

} // namespace alu_test
