// The cycle model's bit-test jumps as far as they are designed: jclr,
// jset, jsclr and jsset on X and Y memory at a 6-bit absolute address,
// compared with fast mode on the four device types in full, with the
// timing rows (each takes four cycles, taken or not).
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "tests/fuzz_mutate.h"
#include "tests/pipeline/diff_family.h"

namespace {

constexpr int drain = diff_drain_nops;

diff_reg reg(int r, uint32_t v) { return diff_reg{r, {v, 0, 0}}; }

constexpr uint32_t move_x0_x11 = 0x441100, move_y1_y2a = 0x4f2a00;
constexpr uint32_t inc_a = 0x000008, inc_b = 0x000009, dec_a = 0x00000a, rts = 0x00000c, nop = 0;
constexpr uint32_t x0_word = 0x5a5a5a, y1_word = 0xa5a5a5;

uint32_t jmp_to(uint32_t at) { return 0x0c0000 | at; }

// An address as the assembler takes it.
std::string hex(uint32_t v) {
    char b[12];
    snprintf(b, sizeof b, "$%x", v);
    return b;
}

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

// The instruction after a conditional jump that falls through enters
// decode from ibuf and brings its own bit number to the bus port's bit
// unit (the unit kept the number of the word after it: bset #1 set bit 9
// of the word when inc b followed); a bit-test jump at a jump's target
// and at a return address falling through; in full on the four types.
TEST(BitJump, FallingThroughInFull) {
    constexpr uint32_t bset_1_x11 = 0x0a1121, bchg_14_x11 = 0x0b110e, btst_3_x11 = 0x0b1123;
    constexpr uint32_t andi_fe_ccr = 0x00feb9, jcs_long = 0x0af0a8, adc_x_a = 0x200021;
    const std::vector<diff_family_case> cases = {
        {.what = "jclr, then bset", .words = {move_x0_x11, 0x0a1181, 0x000043, bset_1_x11, inc_b, jmp_to(0x45)},
         .regs = {reg(reg_x0, 0x5a5a58)}, .path = 4 + drain},
        {.what = "jset, then bchg", .words = {move_x0_x11, 0x0a11a0, 0x000043, bchg_14_x11, inc_b, jmp_to(0x45)},
         .regs = {reg(reg_x0, 0x5a5a5a)}, .path = 4 + drain},
        {.what = "jsclr, then btst", .words = {move_x0_x11, 0x0b1181, 0x000043, btst_3_x11, inc_b, adc_x_a, jmp_to(0x46)},
         .regs = {reg(reg_x0, 0x5a5a5a)}, .path = 5 + drain},
        {.what = "jcc, then bset",
         .words = {move_x0_x11, andi_fe_ccr, jcs_long, 0x000044, bset_1_x11, inc_b, jmp_to(0x46)},
         .regs = {reg(reg_x0, 0x5a5a58)}, .path = 5 + drain},
        {.what = "at a jump's target",
         .words = {move_x0_x11, jmp_to(0x43), inc_a, 0x0a11a0, 0x000047, inc_a, inc_b, jmp_to(0x47)},
         .regs = {reg(reg_x0, x0_word)}, .path = 5 + drain},
        // jsr $47 (inc b, rts) returns to jset #0, which falls through.
        {.what = "at a return address",
         .words = {move_x0_x11, 0x0d0047, 0x0a11a0, 0x000046, inc_a, jmp_to(0x45), nop, inc_b, rts},
         .regs = {reg(reg_x0, x0_word)}, .path = 6 + drain},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Random programs: the flag words stored first, then bit operations on
// them, increments, bit-test jumps forward over one or two of the items
// and bit-test calls to a subroutine behind the end that returns; the
// path each takes is worked out from the flag words as the program goes.
// In full on the four types.
TEST(BitJump, RandomProgramsInFull) {
    constexpr int programs = 48, items = 10;
    fuzz_rng rng(61);
    std::vector<diff_family_case> cases;
    for (int p = 0; p < programs; p++) {
        const uint32_t init[2] = {uint32_t(rng.next()) & 0xffffff, uint32_t(rng.next()) & 0xffffff};
        uint32_t flag[2] = {init[0], init[1]};
        struct item {
            std::vector<uint32_t> words;
            int kind; // 0 plain, 1 bit operation, 2 jump, 3 call
            bool y;
            int n, op, skip;
        };
        std::vector<item> list;
        for (int k = 0; k < items; k++) {
            item it{};
            it.kind = int(rng.next() % 4);
            it.y = rng.next() & 1;
            it.n = int(rng.next() % 24);
            it.op = int(rng.next() % 4);
            it.skip = 1 + int(rng.next() % 2);
            list.push_back(it);
        }
        // The layout: two stores, the items, the closing jump to itself,
        // the subroutine (inc b, rts).
        std::vector<uint32_t> at(items + 1);
        uint32_t pc = 0x42;
        for (int k = 0; k < items; k++) {
            at[size_t(k)] = pc;
            pc += list[size_t(k)].kind >= 2 ? 2 : 1;
        }
        at[items] = pc;
        const uint32_t end = pc, sub = pc + 1;
        diff_family_case c{.what = "random program " + std::to_string(p),
                           .regs = {reg(reg_x0, init[0]), reg(reg_y1, init[1])}};
        c.words = {move_x0_x11, move_y1_y2a};
        for (int k = 0; k < items; k++) {
            const item &it = list[size_t(k)];
            const uint32_t field = it.y ? 0x2a40 : 0x1100;
            if (it.kind == 0) {
                c.words.push_back(it.op & 1 ? inc_b : inc_a);
            } else if (it.kind == 1) {
                // bclr, bset, bchg (and bset again)
                const uint32_t base[4] = {0x0a0000, 0x0a0020, 0x0b0000, 0x0a0020};
                c.words.push_back(base[it.op] | field | uint32_t(it.n));
            } else {
                const bit_jump &j = bit_jumps[(it.kind == 3 ? 2 : 0) + (it.op & 1)];
                const uint32_t target = it.kind == 3 ? sub : at[size_t(std::min(k + it.skip, items))];
                c.words.push_back((j.base & ~0x3f7fu) | 0x80 | (j.want_set ? 0x20 : 0) | field | uint32_t(it.n));
                c.words.push_back(target);
            }
        }
        c.words.push_back(jmp_to(end));
        c.words.push_back(inc_b);
        c.words.push_back(rts);
        // The path.
        int count = 2;
        for (int k = 0; k < items;) {
            const item &it = list[size_t(k)];
            uint32_t &w = flag[it.y ? 1 : 0];
            const uint32_t bit = 1u << it.n;
            count++;
            if (it.kind == 1) {
                if (it.op == 0) w &= ~bit;
                else if (it.op == 2) w ^= bit;
                else w |= bit;
            }
            const bool taken = it.kind >= 2 && ((w & bit) != 0) == bool(it.op & 1);
            if (it.kind == 2 && taken) {
                k = std::min(k + it.skip, items);
                continue;
            }
            if (it.kind == 3 && taken) count += 2;
            k++;
        }
        c.path = count + drain;
        cases.push_back(c);
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// jclr, jset, jsclr and jsset on X and Y peripheral registers at
// $ffc0-$ffff and at $ff80-$ffbf: the register written by movep right
// before, bits 0, 5 and 23, taken and not (a call returning by rts); at
// $ff80-$ffbf bits 24 and 31 too, which the encoding allows and which
// name no bit of the word (always clear); in full on the types with
// peripherals.
TEST(BitJump, PeripheralRegistersInFull) {
    struct reg_at {
        const char *space;
        const char *addr;
        const char *from;
        uint32_t word;
        bool low; // at $ff80-$ffbf
    };
    const reg_at regs_at[] = {{"x", "$ffe0", "x0", x0_word, false},
                              {"y", "$ffe1", "y1", y1_word, false},
                              {"x", "$ff85", "x0", x0_word, true},
                              {"y", "$ffa3", "y1", y1_word, true}};
    std::vector<diff_family_case> cases;
    for (const bit_jump &j : bit_jumps)
        for (const reg_at &r : regs_at)
            for (int n : {0, 5, 23, 24, 31}) {
                if (n > 23 && !r.low) continue;
                const bool taken = ((n < 24 && ((r.word >> n) & 1) != 0)) == j.want_set;
                const std::string op = std::string(r.space) + ":<<" + r.addr;
                const std::string head = std::string(j.name) + " #`" + std::to_string(n) + "," + op + ",";
                diff_family_case c{.what = head + (taken ? " taken" : " not taken"),
                                   .regs = {reg(reg_x0, x0_word), reg(reg_y1, y1_word)},
                                   .needs_models = true};
                if (!j.call) {
                    c.lines = {std::string("movep ") + r.from + "," + op, head + "$45", "inc a", "inc b",
                               "dec a", "jmp $46"};
                    c.path = (taken ? 3 : 5) + drain;
                } else {
                    c.lines = {std::string("movep ") + r.from + "," + op, head + "$46", "inc a", "jmp $44",
                               "nop", "inc b", "rts"};
                    c.path = (taken ? 5 : 3) + drain;
                }
                if (n > 23) {
                    // The assembler takes bit numbers up to 23: the word's field set here.
                    c.lines[1].replace(c.lines[1].find("#`"), 2 + std::to_string(n).size(), "#0");
                    c.words = diff_family_words_with_bits(c.lines, {{1, uint32_t(n)}});
                    c.lines.clear();
                }
                cases.push_back(c);
            }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// jclr, jset, jsclr and jsset through an address register in every mode
// but the extension word's ((Rn+Nn) and -(Rn) with their address step),
// r1 (unit 1) and r5 (unit 2), on X and Y: the word stored at the
// operand's address right before, the register read back after the jump
// (its update made once), bits 0 and 19 taken and not; then the register
// loaded by the instruction right before the jump, and the jump's target
// and operand in the same unit's word.  In full on the four types.
TEST(BitJump, ThroughAnAddressRegisterInFull) {
    // R the register, N its offset register; the address the operand is
    // read at (r 0x20, n 3) is stored to first.
    struct mode {
        const char *ea;
        const char *at;
    };
    const mode modes[] = {{"(R)-N", "(R)"}, {"(R)+N", "(R)"}, {"(R)-", "(R)"}, {"(R)+", "(R)"},
                          {"(R)", "(R)"},   {"(R+N)", "$23"}, {"-(R)", "$1f"}};
    std::vector<diff_family_case> cases;
    for (const bit_jump &j : bit_jumps)
        for (int rn : {1, 5})
            for (const mode &m : modes)
                for (bool y : {false, true})
                    for (int n : {0, 19}) {
                        const uint32_t word = y ? y1_word : x0_word;
                        const bool taken = (((word >> n) & 1) != 0) == j.want_set;
                        const std::string r = "r" + std::to_string(rn);
                        auto named = [&](std::string t) {
                            for (size_t k; (k = t.find_first_of("RN")) != std::string::npos;)
                                t.replace(k, 1, (t[k] == 'R' ? "r" : "n") + std::to_string(rn));
                            return t;
                        };
                        const std::string op = std::string(y ? "y:" : "x:") + named(m.ea);
                        const std::string store = std::string("move ") + (y ? "y1,y:" : "x0,x:") + named(m.at);
                        const std::string head = std::string(j.name) + " #`" + std::to_string(n) + "," + op + ",";
                        diff_family_case c{.what = head + (taken ? " taken" : " not taken"),
                                           .regs = {reg(reg_x0, x0_word), reg(reg_y1, y1_word),
                                                    reg(reg_r0 + rn, 0x20), reg(reg_n0 + rn, 3)}};
                        if (!j.call) {
                            c.lines = {store, head + "$45", "inc a", "inc b", "move " + r + ",b", "jmp $46"};
                            c.path = (taken ? 3 : 5) + drain;
                        } else {
                            c.lines = {store, head + "$46", "move " + r + ",b", "jmp $44", "nop", "inc b", "rts"};
                            c.path = (taken ? 5 : 3) + drain;
                        }
                        cases.push_back(c);
                    }
    const std::vector<std::vector<std::string>> programs = {
        {"move x0,x:$31", "move #>$31,r2", "jclr #1,x:(r2)+,$47", "inc a", "inc b", "move r2,b", "jmp $48"},
        {"move y1,y:$32", "move #>$32,r6", "jset #0,y:(r6)-,$47", "inc a", "inc b", "move r6,b", "jmp $48"},
        {"move x0,x:$33", "move #>$33,r0", "jsset #1,x:(r0)+,$48", "move r0,a", "jmp $46", "nop", "inc b", "rts"},
        {"move x0,x:(r3)", "jset #1,x:(r3),$43", "jset #3,x:(r3)+,$46", "inc a", "move r3,b", "jmp $47"},
        {"move x0,x:$34", "move #>$35,r2", "jset #1,x:-(r2),$47", "inc a", "inc b", "move r2,b", "jmp $48"},
        {"move y1,y:$35", "move #>$30,r6", "move #5,n6", "jclr #0,y:(r6+n6),$48", "inc a", "inc b", "move r6,b",
         "jmp $49"},
        {"move x0,x:$23", "jsset #3,x:-(r3),$46", "move r3,a", "jmp $44", "nop", "inc b", "rts"},
    };
    const int paths[] = {6, 4, 6, 4, 4, 7, 5};
    for (size_t k = 0; k < programs.size(); k++)
        cases.push_back({.what = programs[k][2], .lines = programs[k],
                         .regs = {reg(reg_x0, x0_word), reg(reg_y1, y1_word), reg(reg_r3, 0x24)},
                         .path = paths[k] + drain});
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Random programs over every memory form of the bit operations and the
// bit-test jumps (a 6-bit absolute address and an address register in
// every mode but the extension word's, which bset, bclr and bchg take
// too) and their register forms, on the seeded data and registers: bit
// operations, adc (the carry they leave), a register loaded right before
// its use, a data-ALU result right before a bit-test jump on it, bit-test
// jumps forward over one or two items and bit-test calls to a subroutine
// behind the end.  The seeded words are not known
// here, so the path is the longest one (every call taken); the closing
// jump to itself makes up the rest.  In full on the four types.
TEST(BitJump, RandomProgramsOverEveryMemoryFormInFull) {
    constexpr int programs = 40, items = 12;
    const char *const modes[] = {"(R)", "(R)+", "(R)-", "(R)+N", "(R)-N", "(R+N)", "-(R)"};
    const char *const ops[] = {"btst", "bset", "bclr", "bchg"};
    const char *const jumps[] = {"jclr", "jset", "jsclr", "jsset"};
    const int regs[] = {1, 2, 5, 6};
    const char *const op_regs[] = {"x0", "x1", "y0", "y1", "a0", "a1", "a2", "b0", "b1", "b2", "a", "b",
                                   "r3", "r7", "n3", "n7", "m3", "m7", "ep", "sz", "vba", "la", "lc"};
    const char *const jump_regs_r[] = {"r3", "r7", "n3", "n7", "m3", "m7", "ep", "sz", "vba", "la", "lc"};
    fuzz_rng rng(6161);
    std::vector<diff_family_case> cases;
    for (int p = 0; p < programs; p++) {
        struct item {
            // 0 adc or inc, 1 bit operation, 2 register load, 3 jump, 4 call,
            // 5 bset, bclr or bchg at a long absolute address, 6 a data-ALU
            // operation and a jump on its result
            int kind;
            std::string text; // the line, a jump's without its target
            int skip;
        };
        std::vector<item> list;
        for (int k = 0; k < items; k++) {
            item it{.kind = int(rng.next() % 7), .text = {}, .skip = 1 + int(rng.next() % 2)};
            const int rn = regs[rng.next() % 4];
            const std::string r = std::to_string(rn);
            std::string operand = rng.next() % 4 == 0 ? hex(uint32_t(rng.next() % 0x40)) : "";
            if (operand.empty()) {
                operand = modes[rng.next() % 7];
                for (size_t at; (at = operand.find_first_of("RN")) != std::string::npos;)
                    operand.replace(at, 1, (operand[at] == 'R' ? "r" : "n") + r);
            }
            operand = std::string(rng.next() & 1 ? "y:" : "x:") + operand;
            // A register now and then: any for a bit operation, an address
            // or control register for a jump (none the program's addressing
            // or stack depends on).
            if (rng.next() % 4 == 0) {
                operand = it.kind == 1 ? op_regs[rng.next() % std::size(op_regs)]
                                       : jump_regs_r[rng.next() % std::size(jump_regs_r)];
            }
            const std::string bit = "#`" + std::to_string(rng.next() % 24) + ",";
            if (it.kind == 0) it.text = rng.next() & 1 ? "adc x,a" : "inc b";
            else if (it.kind == 1) it.text = std::string(ops[rng.next() % 4]) + " " + bit + operand;
            else if (it.kind == 2) it.text = "move #>" + hex(uint32_t(0x20 + rng.next() % 0x60)) + ",r" + r;
            else if (it.kind == 5)
                it.text = std::string(ops[1 + rng.next() % 3]) + " " + bit + (rng.next() & 1 ? "y:" : "x:") +
                          hex(uint32_t(0x1230 + rng.next() % 8));
            else if (it.kind == 6)
                it.text = std::string(rng.next() & 1 ? "inc a" : "add x0,a x1,b1") + "|" +
                          jumps[rng.next() % 4] + " " + bit + (rng.next() & 1 ? "a1," : "b1,");
            else it.text = std::string(jumps[(it.kind == 4 ? 2 : 0) + rng.next() % 2]) + " " + bit + operand + ",";
            list.push_back(it);
        }
        // The layout: the items from the origin, the closing jump to
        // itself, the subroutine (inc a, rts).
        std::vector<uint32_t> at(items + 1);
        uint32_t pc = 0x40;
        for (int k = 0; k < items; k++) {
            at[size_t(k)] = pc;
            pc += list[size_t(k)].kind == 6 ? 3 : list[size_t(k)].kind >= 2 ? 2 : 1;
        }
        at[items] = pc;
        const uint32_t end = pc, sub = pc + 1;
        diff_family_case c{.what = "random program " + std::to_string(p),
                           .regs = {reg(reg_r2, 0x38), reg(reg_r6, 0x58), reg(reg_n1, 1), reg(reg_n2, 2),
                                    reg(reg_n5, 3), reg(reg_n6, 1), reg(reg_r3, 0x5a5a), reg(reg_r7, 0xa5a5),
                                    reg(reg_n3, 0x3c3c), reg(reg_n7, 0xc3c3), reg(reg_m3, 0x5a5a), reg(reg_m7, 0xa5a5),
                                    reg(reg_ep, 0x1234), reg(reg_sz, 0x4321), reg(reg_la, 0x5a5a),
                                    reg(reg_lc, 0xa5a5)}};
        int longest = items + 1;
        for (int k = 0; k < items; k++) {
            const item &it = list[size_t(k)];
            if (it.kind == 6) {
                // The operation, then the jump (a call for jsclr, jsset).
                const size_t bar = it.text.find('|');
                const std::string jump = it.text.substr(bar + 1);
                c.lines.push_back(it.text.substr(0, bar));
                const bool call = jump[1] == 's';
                c.lines.push_back(jump + hex(call ? sub : at[size_t(std::min(k + it.skip, items))]));
                if (call) longest += 2;
                longest++;
                continue;
            }
            if (it.kind == 3) c.lines.push_back(it.text + hex(at[size_t(std::min(k + it.skip, items))]));
            else if (it.kind == 4) c.lines.push_back(it.text + hex(sub));
            else c.lines.push_back(it.text);
            if (it.kind == 4) longest += 2;
        }
        c.lines.push_back("jmp " + hex(end));
        c.lines.push_back("inc a");
        c.lines.push_back("rts");
        c.path = longest + drain;
        cases.push_back(c);
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A word of internal X or Y RAM filled whole (the harness seeds words with
// bits 16-23 set) comes over the 16-bit data bus: a bit-test jump tests
// bits 16-23 as clear, as the bit operations do (fast mode tested the top
// byte and jumped, or called, where the cycle model went on).  jset never
// jumps over its inc a, jclr always does, jsset never calls; in full on
// the four types.
TEST(BitJump, WholeRamWordsTakeTheLow16BitsInFull) {
    struct form {
        const char *head, *operand;
        bool taken;
    };
    const form forms[] = {{"jset", "x:$3", false}, {"jclr", "y:(r4)", true}, {"jsset", "x:(r0+n0)", false}};
    std::vector<diff_family_case> cases;
    for (const form &f : forms) {
        diff_family_case c{.what = std::string(f.head) + " on " + f.operand};
        // Each item: the jump (two words) over an inc a to the next item;
        // a call goes to the subroutine behind the end.
        const uint32_t end = 0x40 + 8 * 3, sub = end + 1;
        for (int n = 16; n < 24; n++) {
            const uint32_t next = 0x40 + uint32_t(n - 15) * 3;
            const bool call = f.head[1] == 's';
            c.lines.push_back(std::string(f.head) + " #`" + std::to_string(n) + "," + f.operand + "," +
                              hex(call ? sub : next));
            c.lines.push_back("inc a");
        }
        c.lines.push_back("jmp " + hex(end));
        c.lines.push_back("inc b");
        c.lines.push_back("rts");
        c.path = (f.taken ? 8 : 16) + 1 + drain;
        cases.push_back(c);
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// A conditional jump that fails, whose target is a bit-test jump, and a
// conditional jump (or a bit-test jump) in the word kept after it: the
// kept jump tests its own condition, not the target's bit.  (The target's
// read step never runs before the failure is known, so no bit-test
// condition is left armed here; a flow change or restart would drop one.)
// In full on the four types.
TEST(BitJump, BitTestJumpAtAFailingJumpsTargetInFull) {
    constexpr uint32_t andi_fe_ccr = 0x00feb9, ori_1_ccr = 0x0001f9;
    std::vector<diff_family_case> cases;
    for (uint32_t x0 : {0x5a5a5bu, 0x5a5a5au})
        for (bool carry : {false, true}) {
            // The failing jump's target is a bit-test jump; the kept word
            // after the failing jump is a conditional jump of its own.
            const uint32_t first = carry ? ori_1_ccr : andi_fe_ccr;
            const uint32_t fail = carry ? 0x0af0a0 : 0x0af0a8; // jcc / jcs: fails
            const uint32_t then = carry ? 0x0af0a8 : 0x0af0a0; // jcs / jcc: taken
            diff_family_case c{.what = "x0 " + hex(x0) + (carry ? " carry" : " no carry"),
                               .words = {move_x0_x11, first, fail, 0x000051, then, 0x000047, inc_a, inc_b,
                                         jmp_to(0x48), nop, nop, nop, nop, nop, nop, nop, nop, 0x0a1180, 0x000048},
                               .regs = {reg(reg_x0, x0)},
                               .path = 5 + drain};
            cases.push_back(c);
            // A bit-test jump there as the kept word.
            diff_family_case d = c;
            d.what += ", jset kept";
            d.words[4] = 0x0a11a0;
            d.path = (x0 & 1) ? 5 + drain : 6 + drain;
            cases.push_back(d);
        }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

namespace {

// Every register a bit-test jump may name, loaded with a pattern of both
// bit values (a narrower register keeps what it can).
struct named_reg {
    const char *name;
    int reg;
    uint32_t value[3];
};
const named_reg jump_regs[] = {
    {"x0", reg_x0, {0x5a5a5a}}, {"x1", reg_x1, {0xa5a5a5}}, {"y0", reg_y0, {0x3c3c3c}}, {"y1", reg_y1, {0xc3c3c3}},
    {"a0", reg_a0, {0x96a5c3}}, {"b0", reg_b0, {0x69a53c}}, {"a2", reg_a2, {0xa5}},      {"b2", reg_b2, {0x5a}},
    {"a1", reg_a1, {0x5a3c96}}, {"b1", reg_b1, {0xa5c369}}, {"r0", reg_r0, {0x5a5a}},     {"r3", reg_r3, {0xa5a5}},
    {"r7", reg_r7, {0x3c3c}},   {"n0", reg_n0, {0x5a5a}},   {"n5", reg_n5, {0xa5a5}},     {"m0", reg_m0, {0x5a5a}},
    {"m6", reg_m6, {0xa5a5}},
};
// The accumulators (read as a move reads them, limited) and the control
// registers.
const named_reg jump_regs_more[] = {
    {"a", reg_a, {0x00, 0x5a3c96, 0x123456}}, {"b", reg_b, {0xff, 0xa5c369, 0x000001}},
    {"a", reg_a, {0x12, 0x345678, 0x9abcde}}, {"b", reg_b, {0x80, 0x000000, 0x000000}},
    {"ep", reg_ep, {0x5a5a}}, {"vba", reg_vba, {0xa500}}, {"sc", reg_sc, {0x15}}, {"sz", reg_sz, {0x5a5a}},
    {"sr", 0, {}}, {"omr", 0, {}}, {"sp", 0, {}}, {"ssh", 0, {}}, {"ssl", 0, {}},
    {"la", reg_la, {0xa5a5}}, {"lc", reg_lc, {0x5a5a}},
};

} // namespace

// jclr, jset, jsclr and jsset on a register: bit numbers of both halves on
// every kind of register, a jump over one word or a call to a subroutine
// that returns; the path is the longest (a shorter one ends in the jump to
// itself), so the boundaries show where each model went.  In full on the
// four types.
TEST(BitJump, RegistersEveryBitInFull) {
    const char *const jumps[] = {"jclr", "jset", "jsclr", "jsset"};
    std::vector<diff_family_case> cases;
    std::vector<named_reg> regs(std::begin(jump_regs), std::end(jump_regs));
    regs.insert(regs.end(), std::begin(jump_regs_more), std::end(jump_regs_more));
    for (const named_reg &r : regs)
        for (int j = 0; j < 4; j++)
            for (int n : {0, 5, 15, 16, 23}) {
                diff_family_case c{.what = std::string(jumps[j]) + " " + r.name + " bit " + std::to_string(n)};
                if (r.reg) c.regs = {diff_reg{r.reg, {r.value[0], r.value[1], r.value[2]}}};
                const std::string head = std::string(jumps[j]) + " #`" + std::to_string(n) + "," + r.name + ",";
                if (j < 2) {
                    // $40 the jump to $43; $42 inc a, $43 inc b, $44 the end.
                    c.lines = {head + "$43", "inc a", "inc b", "jmp $44"};
                    c.path = 4 + drain;
                } else {
                    // $40 the call to $45; $42 inc a, $43 the end; $45 inc b, rts.
                    c.lines = {head + "$45", "inc a", "jmp $43", "nop", "inc b", "rts"};
                    c.path = 5 + drain;
                }
                cases.push_back(c);
            }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

namespace {

// A call that tests a bit of ssh: `depth` entries pushed by movec (the top
// one from r5, the others from x1), `gap` nops between the last push and
// the call; the routine reads sp and ssl (the status word pushed) and
// returns; after it sp and ssl are read again.  The read of ssh pops the
// top entry and the call then pushes its own in its place.
diff_family_case ssh_call(const char *name, int n, uint32_t top, int depth, int gap, int pops = 0) {
    diff_family_case c{.what = std::string(name) + " #" + std::to_string(n) + ",ssh, ssh " + hex(top) + ", " +
                               std::to_string(depth) + " deep, " + std::to_string(gap) + " between"};
    for (int i = 0; i < depth; i++)
        c.lines.push_back(i + 1 == depth ? "movec r5,ssh" : "movec x1,ssh");
    // Pops by movec before the call (the pushes by r5 and x1 alternate
    // then, so both bit values meet the call).
    if (pops) c.what += ", " + std::to_string(pops) + " popped";
    for (int i = 0; i < depth; i++)
        if (pops && i % 2) c.lines[size_t(i)] = "movec r5,ssh";
    for (int i = 0; i < pops; i++)
        c.lines.push_back("movec ssh,n1");
    for (int i = 0; i < gap; i++)
        c.lines.push_back("nop");
    const uint32_t call = 0x40 + uint32_t(depth + pops + gap), end = call + 4;
    c.lines.push_back(std::string(name) + " #`" + std::to_string(n) + ",ssh," + hex(end + 1));
    c.lines.insert(c.lines.end(), {"movec sp,r4", "movec ssl,r6", "jmp " + hex(end), // the end
                                   "movec sp,r1", "movec ssl,r7", "rts"});           // the routine
    c.regs = {reg(reg_r5, top)};
    c.path = depth + pops + gap + 7 + drain;
    return c;
}

// ssh patterns that hold each tested bit of its sixteen once set and once
// clear; bits 16-23 read as 0.
constexpr uint32_t ssh_tops[] = {0x8081, 0x7f7e};
constexpr int ssh_bits[] = {0, 1, 7, 8, 15, 16, 23};

} // namespace

// jsclr and jsset on ssh, taken and not taken, on every bit that matters,
// one to fifteen entries deep, the push of the tested entry right before
// the call or a word or two ahead; in full on the four types.
TEST(BitJump, CallsTestingSshInFull) {
    std::vector<diff_family_case> cases;
    for (const char *name : {"jsclr", "jsset"})
        for (int n : ssh_bits)
            for (uint32_t top : ssh_tops)
                cases.push_back(ssh_call(name, n, top, 2, n % 3));
    for (const char *name : {"jsclr", "jsset"})
        for (int depth : {0, 1, 2, 15})
            for (int gap : {0, 1, 2})
                for (uint32_t top : ssh_tops)
                    cases.push_back(ssh_call(name, 0, top, depth, gap));
    // The same with jclr and jset: the read pops, the jump pushes nothing.
    for (const char *name : {"jclr", "jset"})
        for (int depth : {1, 2, 15})
            for (uint32_t top : ssh_tops) {
                diff_family_case c = ssh_call(name, 7, top, depth, depth % 3);
                c.path -= 3; // no routine to return from
                c.lines.resize(c.lines.size() - 3);
                c.lines.insert(c.lines.end(), {"movec sp,r1", "movec ssl,r7", "jmp " + hex(0x40 + uint32_t(depth + depth % 3) + 4)});
                cases.push_back(c);
            }
    // A move out of ssh right before a call, or a word ahead of it: its pop
    // and the call's push may fall in one cycle, the pop first.
    for (const char *call : {"jsr", "jscc", "jscs"})
        for (int gap : {0, 1}) {
            diff_family_case c{.what = std::string("movec ssh,r3, ") + std::to_string(gap) + " between, " + call};
            c.lines = {"movec x1,ssh", "movec r5,ssh", "movec ssh,r3"};
            for (int i = 0; i < gap; i++)
                c.lines.push_back("nop");
            const uint32_t end = 0x40 + 3 + uint32_t(gap) + 4;
            c.lines.insert(c.lines.end(), {std::string(call) + " >" + hex(end + 1), "movec sp,r4", "movec ssl,r6",
                                           "jmp " + hex(end), "movec sp,r1", "movec ssl,r7", "rts"});
            c.regs = {reg(reg_r5, 0x1234)};
            c.path = 3 + gap + 7 + drain;
            cases.push_back(c);
        }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// Inside a do loop: each turn pushes two entries and calls on ssh (a pop
// and a push), then pops the one left, so the loop's own entries lie just
// under them; the call as the word right after the push, the routine
// outside the loop.  With the stack extension on, the loop and the calls
// take entries out to memory and back.
TEST(BitJump, CallsTestingSshInALoopInFull) {
    std::vector<diff_family_case> cases;
    for (const char *name : {"jsclr", "jsset"})
        for (uint32_t top : ssh_tops)
            for (int pushed : {0, 13})
                for (bool extension : {false, true}) {
                    if (!extension && pushed) continue; // 13 + 2 + 2 would pass the on-chip 15
                    diff_family_case c{.what = std::string(name) + " in a loop, ssh " + hex(top) + ", " +
                                               std::to_string(pushed) + " below" +
                                               (extension ? ", extension on" : "")};
                    for (int i = 0; i < pushed; i++)
                        c.lines.push_back("movec x1,ssh");
                    const uint32_t at = 0x40 + uint32_t(pushed);
                    // at: do (2 words); at+2 the body; at+7 its last word;
                    // at+9 the end; at+10 the routine.
                    c.lines.push_back("do #2," + hex(at + 8));
                    c.lines.insert(c.lines.end(), {"movec r5,ssh", "movec r5,ssh",
                                                   std::string(name) + " #0,ssh," + hex(at + 10), "movec ssh,r3",
                                                   "inc a", "movec sp,r4", "jmp " + hex(at + 9)});
                    c.lines.insert(c.lines.end(), {"movec sp,r1", "movec ssl,r7", "rts"});
                    c.regs = {reg(reg_r5, top)};
                    if (extension)
                        c.regs.insert(c.regs.end(), {diff_reg{reg_omr, {0x1000, 0, 0}}, reg(reg_sz, 0x30),
                                                     reg(reg_ep, 0x80)});
                    c.path = pushed + 1 + 2 * 8 + 2 + drain;
                    cases.push_back(c);
                }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// With the extension on and fifteen or sixteen entries (one out), the
// call's pop and push move entries across the on-chip bottom.
TEST(BitJump, CallsTestingSshWithTheExtensionInFull) {
    std::vector<diff_family_case> cases;
    for (const char *name : {"jsclr", "jsset"})
        for (int depth : {0, 14, 15, 16})
            for (int gap : {0, 2})
                for (uint32_t top : ssh_tops) {
                    diff_family_case c = ssh_call(name, 0, top, depth, gap);
                    c.what += ", extension on";
                    c.lines.insert(c.lines.end() - 3, "movec ep,r2"); // the routine's first word
                    c.regs.insert(c.regs.end(), {diff_reg{reg_omr, {0x1000, 0, 0}}, reg(reg_sz, 0x30), reg(reg_ep, 0x80)});
                    c.path += 1;
                    cases.push_back(c);
                }
    // Entries out and few left on chip: the pop of the call's read would
    // bring entries back.
    for (const char *name : {"jsclr", "jsset"})
        for (int pops : {12, 13, 14, 15})
            for (int gap : {0, 2}) {
                diff_family_case c = ssh_call(name, 0, 0x8081, 18, gap, pops);
                c.what += ", extension on";
                c.regs.insert(c.regs.end(), {diff_reg{reg_omr, {0x1000, 0, 0}}, reg(reg_sz, 0x30), reg(reg_ep, 0x80)});
                cases.push_back(c);
            }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}

// jclr, jset, jsclr and jsset on ssh with the stack empty (from the start,
// or emptied by a pop right before): the read pops from the empty stack.
// With the extension off sp wraps with SE and UF set (jsclr's and jsset's
// push then lands in the entry the pop left); with it on omr's EUN is set
// and stays set.  Both ways and the routine (or the target) read sp, ssl
// and omr; in full on the four types.
TEST(BitJump, TestsOfSshOnTheEmptyStackInFull) {
    std::vector<diff_family_case> cases;
    for (bool ext : {false, true})
        for (const char *name : {"jsclr", "jsset", "jclr", "jset"})
            for (int depth : {0, 1})
                for (uint32_t top : ssh_tops) {
                    const bool call = name[1] == 's';
                    diff_family_case c{.what = std::string(name) + " #0,ssh, " + std::to_string(depth) +
                                               " pushed and popped, ssh " + hex(top) +
                                               (ext ? ", extension on" : "")};
                    for (int i = 0; i < depth; i++)
                        c.lines.push_back("movec r5,ssh");
                    for (int i = 0; i < depth; i++)
                        c.lines.push_back("movec ssh,n1");
                    const uint32_t at = 0x40 + 2 * uint32_t(depth), end = at + 5;
                    c.lines.push_back(std::string(name) + " #0,ssh," + hex(end + 1));
                    c.lines.insert(c.lines.end(), {"movec sp,r4", "movec ssl,r6", "movec omr,r0", "jmp " + hex(end),
                                                   "movec sp,r1", "movec ssl,r7", "movec omr,r2",
                                                   call ? "rts" : "jmp " + hex(end)});
                    c.regs = {reg(reg_r5, top)};
                    if (ext)
                        c.regs.insert(c.regs.end(), {diff_reg{reg_omr, {0x1000, 0, 0}}, reg(reg_sz, 0x30),
                                                     reg(reg_ep, 0x80)});
                    c.path = 2 * depth + 9 + drain;
                    cases.push_back(c);
                }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << diff_family_failures(bad);
}
