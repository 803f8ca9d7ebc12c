// The cycle model's bit-test jumps as far as they are designed: jclr,
// jset, jsclr and jsset on X and Y memory at a 6-bit absolute address,
// compared with fast mode on the four device types in full, with the
// timing rows (each takes four cycles, taken or not).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_reg.h"
#include "tests/pipeline/diff_family.h"

namespace {

constexpr int drain = diff_drain_nops;

diff_reg reg(int r, uint32_t v) { return diff_reg{r, {v, 0, 0}}; }

constexpr uint32_t move_x0_x11 = 0x441100, move_y1_y2a = 0x4f2a00;
constexpr uint32_t inc_a = 0x000008, inc_b = 0x000009, dec_a = 0x00000a, rts = 0x00000c, nop = 0;
constexpr uint32_t x0_word = 0x5a5a5a, y1_word = 0xa5a5a5;

uint32_t jmp_to(uint32_t at) { return 0x0c0000 | at; }

struct bit_jump {
    const char *name;
    uint32_t base; // the word on X:$11 testing bit 0 (bit 6 set: Y:$2a)
    bool call;
    bool want_set;
};
constexpr bit_jump bit_jumps[] = {
    {"jclr", 0x0a1180, false, false},
    {"jset", 0x0a11a0, false, true},
    {"jsclr", 0x0b1180, true, false},
    {"jsset", 0x0b11a0, true, true},
};

uint32_t on_space(const bit_jump &j, bool y, int n) {
    return (y ? (j.base & ~0x3f00u) | 0x2a40 : j.base) | uint32_t(n);
}

} // namespace

// Every bit number 0-23 on X and Y, the word stored by the instruction
// right before, the jump taken and not taken: a jump goes to the target
// two words on, a call to a subroutine that returns to the word after
// the call; in full on the four types.
TEST(BitJump, ShortAbsoluteEveryBitInFull) {
    std::vector<diff_family_case> cases;
    for (const bit_jump &j : bit_jumps)
        for (bool y : {false, true})
            for (int n = 0; n < 24; n++) {
                const uint32_t word = y ? y1_word : x0_word;
                const bool taken = (((word >> n) & 1) != 0) == j.want_set;
                diff_family_case c{.what = std::string(j.name) + (y ? " y" : " x") + " bit " + std::to_string(n) +
                                           (taken ? " taken" : " not taken"),
                                   .regs = {reg(reg_x0, x0_word), reg(reg_y1, y1_word)}};
                const uint32_t store = y ? move_y1_y2a : move_x0_x11;
                if (!j.call) {
                    // $41: the jump to $45; $43 inc a, $44 inc b, $45 dec a.
                    c.words = {store, on_space(j, y, n), 0x000045, inc_a, inc_b, dec_a, jmp_to(0x46)};
                    c.path = (taken ? 3 : 5) + drain;
                } else {
                    // $41: the call to $46; $43 inc a, $44 the end; $46
                    // inc b, $47 rts.
                    c.words = {store, on_space(j, y, n), 0x000046, inc_a, jmp_to(0x44), nop, inc_b, rts};
                    c.path = (taken ? 5 : 3) + drain;
                }
                cases.push_back(c);
            }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// The target in the word right after the instruction and the instruction
// itself (a wait on the bit); two bit-test jumps back to back; a poll loop that
// tests a flag until the instruction before sets it; the carry left as
// it was (read by adc right after); in full on the four types.
TEST(BitJump, ShortAbsoluteTargetsThatMatterInFull) {
    constexpr uint32_t adc_x_a = 0x200021, ori_1_ccr = 0x0001f9, bset_0_x11 = 0x0a1120;
    const std::vector<diff_family_case> cases = {
        // jclr #0 (bit 0 of $5a5a5a clear): to the word after it.
        {.what = "to the next word", .words = {move_x0_x11, 0x0a1180, 0x000043, inc_a, jmp_to(0x44)},
         .regs = {reg(reg_x0, x0_word)}, .path = 3 + drain},
        // A wait on the bit with the instruction as its own target: bit 1
        // set falls through, bit 0 clear jumps to itself until the end.
        {.what = "to itself, falling through", .words = {move_x0_x11, 0x0a1181, 0x000041, inc_a, jmp_to(0x44)},
         .regs = {reg(reg_x0, x0_word)}, .path = 3 + drain},
        {.what = "to itself, taken", .words = {move_x0_x11, 0x0a1180, 0x000041}, .regs = {reg(reg_x0, x0_word)},
         .path = 1 + drain},
        {.what = "back to back", .words = {move_x0_x11, 0x0a1181, 0x000045, 0x0a11a1, 0x000046, inc_a, inc_b, jmp_to(0x47)},
         .regs = {reg(reg_x0, x0_word)}, .path = 4 + drain},
        // bset #0 ends a loop that jclr #0 polls.
        {.what = "poll loop ended by bset",
         .words = {move_x0_x11, inc_a, 0x0a1180, 0x000045, jmp_to(0x47), bset_0_x11, jmp_to(0x41), dec_a, jmp_to(0x48)},
         .regs = {reg(reg_x0, x0_word)}, .path = 9 + drain},
        {.what = "the carry stays", .words = {ori_1_ccr, 0x0a1180, 0x000043, adc_x_a, jmp_to(0x44)},
         .regs = {reg(reg_x0, x0_word)}, .path = 3 + drain},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}
