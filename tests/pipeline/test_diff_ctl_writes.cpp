// The cycle model against fast mode on writes of the program-control
// registers and what the instructions right behind them see: sr's scaling
// bits under the next accumulator move, sr's condition codes under the
// next data-ALU operation, an m register under the next address update,
// omr's memory-map switch under the next access, and sp, sc and sz read
// back at once (the wait shows as a stall report).
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

#include "core/core_reg.h"
#include "tests/fuzz_mutate.h"
#include "tests/pipeline/diff_family.h"

namespace {

std::string failures(const std::vector<std::string> &v) {
    return diff_family_failures(v);
}

// Each control register written from a register with a word wider than
// it keeps, then moved at once into an address register, a modifier, ep,
// a data register and memory.  The move behind reads the register before
// the write lands and takes the write's word by the forward (the
// pipeline's own destination took the stale word, or 0); sp keeps its six
// bits (the pipeline's write port kept all 24).
TEST(CtlWrites, WriteThenMovedOnAtOnceInFull) {
    std::vector<diff_family_case> cases;
    for (const char *r : {"m0", "ep", "vba", "sc", "sz", "sp", "sr", "omr", "la", "lc"}) {
        const std::string n = r;
        for (const char *d : {"m3", "n2", "r6", "ep", "x0", "x:(r0)+", "y:<$12"})
            cases.push_back(
                {.what = n + " then " + d, .lines = {"movec x1," + n, "movec " + n + "," + d}});
        cases.push_back({.what = n + " from memory, then into n2 and m3",
                         .lines = {"move x1,x:$30", "movec x:$30," + n, "movec " + n + ",n2",
                                   "movec " + n + ",m3"}});
    }
    // Two writes in a row, then the read: it takes the newer word (the
    // older lands in the very cycle of the read).
    for (const char *r : {"vba", "sz", "omr", "lc"})
        cases.push_back({.what = std::string("two writes of ") + r,
                         .lines = {std::string("movec x0,") + r, std::string("movec x1,") + r,
                                   std::string("movec ") + r + ",m3"}});
    // x1 and x:$30 carry bits above what sp, sc and sz keep; sr's loop flag
    // stays clear.
    for (diff_family_case &c : cases)
        c.regs = {{reg_x1, {0x003456, 0, 0}}};
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// sr's scaling bits, condition codes, rounding and saturation bits written
// by a move, and the instruction right behind uses them: an accumulator
// moved out is scaled as the new mode says, adc adds the new carry, rnd
// rounds and a moved accumulator saturates as the new bits say.
TEST(CtlWrites, StatusWriteThenDataAluInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "scale down, up, none by immediates",
         .lines = {"movec #>$0400,sr", "move a,x0", "move b,y:(r1)+", "movec #>$0800,sr",
                   "move a,x1", "move b,x:(r0)+", "movec #>$0300,sr", "move a,y1"}},
        {.what = "scale from registers",
         .lines = {"movec y1,sr", "move a,x0", "movec x0,sr", "move b,x1"},
         .regs = {{reg_y1, {0x000800, 0, 0}}, {reg_x0, {0x000400, 0, 0}}}},
        {.what = "scale from memory",
         .lines = {"move x1,y:(r5)", "move y1,x:(r4)", "movec y:(r5)+,sr", "move a,x:(r1)+",
                   "movec x:(r4)+,sr", "move b,y:(r1)+"},
         .regs = {{reg_x1, {0x000800, 0, 0}}, {reg_y1, {0x000400, 0, 0}}}},
        // Scaled up, b needs the limiter (and sets L); unscaled it fits.
        {.what = "scale up from an immediate, then a limited move",
         .lines = {"move x1,x:$1f", "move x:-(r4),b", "movec #>$0b00,sr", "move b,x:(r1)+",
                   "movec #>$0300,sr", "move b,y:(r1)+"},
         .regs = {{reg_x1, {0x500000, 0, 0}}}},
        // b loaded right before the write: the move of b comes out while
        // the write of sr is at the write port (it took the old mode).
        {.what = "scale up over a seeded word",
         .lines = {"move x:-(r4),b", "movec #>$0a8a,sr", "move b,x:(r1)+"}},
        {.what = "scale down over a seeded word",
         .lines = {"move x:-(r4),b", "movec #>$0700,sr", "move b,x:(r1)+"}},
        {.what = "scale down from a register, then a move",
         .lines = {"move x1,x:$1f", "move x:-(r4),a", "movec y1,sr", "move a,x:(r1)+", "move a,y0"},
         .regs = {{reg_x1, {0x500000, 0, 0}}, {reg_y1, {0x000700, 0, 0}}}},
        {.what = "scale up from a register, then a limited move",
         .lines = {"nop", "movec y1,sr", "move b,x0", "movec x1,sr", "move b,y0"},
         .regs = {{reg_b, {0, 0x500000, 0}},
                  {reg_y1, {0x000b00, 0, 0}},
                  {reg_x1, {0x000300, 0, 0}}}},
        {.what = "carry then adc",
         .lines = {"movec #>$0301,sr", "adc y,a", "movec #>$0300,sr", "adc y,b"}},
        {.what = "rounding mode then rnd",
         .lines = {"movec #>$4300,sr", "rnd a", "movec #>$0300,sr", "rnd b"}},
        {.what = "saturation then a moved",
         .lines = {"movec #>$2300,sr", "move a,x0", "add x0,b b,y0"}},
        {.what = "scale down then an operation with a move of its accumulator",
         .lines = {"movec #>$0700,sr", "add x0,a a,x1", "mac x0,y0,b b,y:(r4)+"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// sr (or omr) stored right behind a data-ALU operation: the store waits
// for the operation's condition codes over two held cycles and writes
// memory once, with the new word (it wrote 0 first, in the first held
// cycle, then the word).
TEST(CtlWrites, StatusStoredBehindADataAluOperationInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "x through r0", .lines = {"add x0,a", "movec sr,x:(r0)+", "move x:-(r0),b1"}},
        {.what = "y through r4", .lines = {"sub y1,b", "movec sr,y:(r4)-"}},
        {.what = "short absolute", .lines = {"tst a", "movec sr,x:<$10"}},
        {.what = "extension word", .lines = {"cmp x0,b", "movec sr,y:$1234"}},
        {.what = "two operations, then two stores",
         .lines = {"add x0,a", "asl b", "movec sr,x:(r0)+", "movec sr,y:(r0)+"}},
        {.what = "with a parallel store of its own",
         .lines = {"add x0,a x1,x:(r1)+", "movec sr,x:(r1)+"}},
        {.what = "omr", .lines = {"add x0,a", "movec omr,x:(r0)+"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A modifier written right before the address update it changes: modulo,
// bit-reversed (0) and linear, from an immediate, a register and memory,
// in every update mode.
TEST(CtlWrites, ModifierWriteThenAddressUpdateInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "modulo 4, post-increment",
         .lines = {"move #$23,r0", "movec #3,m0", "move x:(r0)+,x0", "move x:(r0)+,x1",
                   "move x:(r0)+,y0"}},
        {.what = "modulo from a register, +n",
         .lines = {"movec y1,m1", "move x:(r1)+n1,x0", "move x:(r1)+n1,x1"},
         .regs = {{reg_y1, {0x7, 0, 0}}, {reg_n1, {5, 0, 0}}}},
        {.what = "modulo from memory, -n",
         .lines = {"move x1,x:$30", "movec x:$30,m4", "move y:(r4)-n4,y0", "move y:(r4)-n4,y1"},
         .regs = {{reg_x1, {0x000f, 0, 0}}}},
        {.what = "bit-reversed",
         .lines = {"movec #0,m5", "move x:(r5)+n5,x0", "move x:(r5)+n5,x1"},
         .regs = {{reg_n5, {8, 0, 0}}}},
        {.what = "modulo, then -(Rn) and (Rn+Nn)",
         .lines = {"movec #7,m0", "move x:-(r0),x0", "movec #5,m0", "move x:(r0+n0),a1"}},
        {.what = "linear again, then lua",
         .lines = {"movec #3,m4", "movec #>$ffff,m4", "lua (r4)+n4,r2", "move x:(r2)+,b1"}},
        {.what = "store through the register at once",
         .lines = {"movec #3,m1", "move a1,x:(r1)+", "move b1,x:(r1)+"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// sp, sc and sz written and read by the very next instruction: the read
// gets the new word, and the cycles the wait costs show as stall reports
// (the harness's timing rule counts one cycle per report).
TEST(CtlWrites, StackRegistersReadAtOnceInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "sp",
         .lines = {"movec #3,sp", "movec sp,x0", "movec y1,sp", "movec sp,x:(r1)+"},
         .regs = {{reg_y1, {0x000025, 0, 0}}}},
        {.what = "sc", .lines = {"movec #3,sc", "movec sc,a1", "movec x1,sc", "movec sc,m2"}},
        {.what = "sz",
         .lines = {"movec #$12,sz", "movec sz,n3", "movec x1,sz", "movec sz,y:(r4)+"}},
        {.what = "sp, one between", .lines = {"movec #5,sp", "nop", "movec sp,b1"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    // The write of sp and its read right behind it wait: at least one
    // stall report.
    const diff_result r = diff_run("dogwood", diff_family_program(cases[0]));
    EXPECT_FALSE(r.timing.report_cycles.empty());
}

// The memory-map switch of dogwood-d and dogwood-e written from a register
// and from memory right before the access it moves.
TEST(CtlWrites, OmrFromARegisterOrMemoryThenRemappedAccessInFull) {
    const std::vector<std::pair<const char *, diff_family_case>> cases = {
        {"dogwood-d",
         {.what = "from x0 and from memory",
          .lines = {"move x1,x:$2400", "move y0,x:$31", "movec y0,omr", "move x:$2400,a1",
                    "move b1,x:$2400", "movec y1,omr", "move x:$2400,b0", "movec x:$31,omr",
                    "move x:$2400,x0", "movec y1,omr"},
          .regs = {{reg_y0, {0x4000, 0, 0}}, {reg_x1, {0x0, 0, 0}}, {reg_y1, {0, 0, 0}}}}},
        {"dogwood-e",
         {.what = "from registers",
          .lines = {"move x1,x:$1800", "movec y0,omr", "move x:$1800,a1", "movec y1,omr",
                    "move x:$1800,b1"},
          .regs = {{reg_y0, {0x2000, 0, 0}}, {reg_y1, {0x6000, 0, 0}}}}},
    };
    for (const auto &[type, c] : cases) {
        const diff_result r = diff_run(type, diff_family_program(c));
        EXPECT_TRUE(r.ok()) << type << ", " << c.what << ": " << r.text();
    }
}

// An address-unit register (r, n, m) or ep written, then moved at once
// into a control register: the control register takes the new word (the
// word that went down beside the move's code was the register's old one,
// and the write port took it while the move into the unit register went
// in in the same half).
TEST(CtlWrites, AddressRegisterWrittenThenMovedIntoAControlRegisterInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "ep into vba", .lines = {"movec x1,ep", "movec ep,vba"}},
        {.what = "m0 into vba", .lines = {"movec x1,m0", "movec m0,vba"}},
        {.what = "ep into sz", .lines = {"movec x1,ep", "movec ep,sz"}},
        {.what = "ep into omr", .lines = {"movec x1,ep", "movec ep,omr"}},
        {.what = "m1 into sc", .lines = {"movec x1,m1", "movec m1,sc"}},
        {.what = "m1 into sz", .lines = {"movec x1,m1", "movec m1,sz"}},
        {.what = "n1 into vba", .lines = {"move x1,n1", "movec n1,vba"}},
        {.what = "r1 into vba", .lines = {"move x1,r1", "movec r1,vba"}},
        {.what = "lua's r3 into sz", .lines = {"lua (r1)+,r3", "movec r3,sz"}},
        {.what = "n3 from memory into vba", .lines = {"move x:(r1)+,n3", "movec n3,vba"}},
        {.what = "a chain",
         .lines = {"movec x1,m0", "movec m0,sz", "movec sz,m1", "movec m1,omr", "movec omr,n2"}},
        {.what = "ep into sp", .lines = {"movec x1,ep", "movec ep,sp"}},
        {.what = "r2 into sr", .lines = {"move x1,r2", "movec r2,sr"}},
        // The access through r1 behind waits for the write of m1, and the
        // move into m1 goes in in the first half, after the write port has
        // taken its word.
        {.what = "m1 into sc, then an access through r1",
         .lines = {"movec x1,m1", "movec m1,sc", "movec x:(r1)+,sz"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

std::string hex(uint32_t v, int digits) {
    char b[16];
    snprintf(b, sizeof b, "$%0*x", digits, v);
    return b;
}

// A value a control register is written with in the random programs.
std::string ctl_value(const std::string &r, fuzz_rng &rng) {
    if (r[0] == 'm') {
        static const uint32_t mods[] = {0x0000, 0x0003, 0x0007, 0x001f,
                                        0x00ff, 0xffff, 0x8001, 0x4005};
        return hex(rng.below(3) ? mods[rng.below(8)] : uint32_t(rng.next() & 0xffff), 6);
    }
    if (r == "sr") return hex(uint32_t(rng.next() & 0x7fff), 6);
    if (r == "omr") {
        static const uint32_t omrs[] = {0x0000, 0x0300, 0x2000, 0x4000, 0x6000, 0x0040, 0x0303};
        return hex(omrs[rng.below(7)], 6);
    }
    if (r == "sp") return hex(uint32_t(rng.below(16)), 6);
    return hex(uint32_t(rng.next() & 0xffffff), 6);
}

// One write of an address-unit register or ep, moved at once into a
// control register that takes any word.
void draw_unit_write_then_move(std::vector<std::string> &lines, fuzz_rng &rng) {
    static const char *const units[] = {"r2", "n3", "m1", "m6", "ep"};
    static const char *const ctls[] = {"vba", "sz", "sc", "ep", "m2"};
    const std::string u = units[rng.below(std::size(units))];
    switch (rng.below(3)) {
    case 0:
        lines.push_back("movec #>" + hex(uint32_t(rng.next() & 0xffff), 6) + "," + u);
        break;
    case 1:
        lines.push_back("movec x1," + u);
        break;
    default:
        lines.push_back("movec y:(r5)+," + u);
        break;
    }
    lines.push_back("movec " + u + "," + ctls[rng.below(std::size(ctls))]);
}

// One write of a control register and what reads it.
void draw_write_then_read(std::vector<std::string> &lines, fuzz_rng &rng) {
    if (rng.below(4) == 0) return draw_unit_write_then_move(lines, rng);
    static const char *const regs[] = {"m0", "m1", "m4", "m5", "ep", "vba",
                                       "sc", "sz", "sp", "sr", "omr"};
    const std::string r = regs[rng.below(std::size(regs))];
    const std::string v = ctl_value(r, rng);
    // sr, omr and sp take only the values drawn for them (no seeded word).
    const bool plain = r != "sr" && r != "omr" && r != "sp";
    switch (rng.below(plain ? 6 : 3)) {
    case 0:
        lines.push_back("movec #>" + v + "," + r);
        break;
    case 1:
        lines.push_back("move #>" + v + ",x1");
        lines.push_back("movec x1," + r);
        break;
    case 2:
        lines.push_back("move #>" + v + ",y1");
        lines.push_back("move y1,y:$32");
        lines.push_back("movec y:$32," + r);
        break;
    case 3:
        lines.push_back("movec #" + hex(uint32_t(rng.below(256)), 2) + "," + r);
        break;
    case 4:
        lines.push_back("movec x:(r1)+," + r);
        break;
    default:
        lines.push_back("movec y:$31," + r);
        break;
    }
    static const char *const fillers[] = {"nop", "move x:(r4)+,y1", "add x0,a", "move y0,x:(r0)-"};
    if (rng.below(3) == 0) lines.push_back(fillers[rng.below(std::size(fillers))]);
    std::vector<std::string> readers = {"movec " + r + ",x0", "movec " + r + ",a1",
                                        "movec " + r + ",n2", "movec " + r + ",x:(r0)+",
                                        "movec " + r + ",m3"};
    if (r[0] == 'm') {
        const std::string n(1, r[1]);
        readers.insert(readers.end(), {"move x:(r" + n + ")+,x0", "move y:(r" + n + ")-,y1",
                                       "move x:(r" + n + ")+n" + n + ",a", "lua (r" + n + ")+,r2",
                                       "move a,y:(r" + n + ")+n" + n, "move x:-(r" + n + "),b"});
        // A dual move, its X side through r0-r3 and its Y side through r4-r7.
        const bool low = r[1] < '4';
        readers.push_back(low ? "move x:(r" + n + ")+,x0 y:(r4)+,y0"
                              : "move x:(r0)+,x1 y:(r" + n + ")+n" + n + ",y1");
    } else if (r == "sr") {
        readers.insert(readers.end(),
                       {"move a,x0", "move b,x:(r1)+", "add x0,a b,y1", "rnd a a,y:(r5)+",
                        "adc y,b", "asl a a,x1", "tfr a,b a,x0", "mac x0,y0,a b,y:(r4)+",
                        "btst #11,sr", "ori #$4,ccr", "andi #$fe,ccr", "move a,x:(r0)+ b,y0",
                        "sub y0,b", "movec sr,y:(r5)+"});
    } else if (r == "omr") {
        readers.insert(readers.end(), {"move x:$2400,a1", "move x1,x:$1800", "move y:$2400,b1",
                                       "move x:$30,x0", "btst #13,omr", "movem p:$30,x0"});
    }
    lines.push_back(readers[rng.below(readers.size())]);
}

// Writes of the control registers (sr, omr and sp among them) each
// followed, at once or behind one instruction, by an instruction that
// reads the register or depends on it, and address-unit registers moved
// into a control register right behind their write; three a program, in
// full.
TEST(CtlWrites, RandomWritesThenReadsInFull) {
    fuzz_rng rng(fuzz_seed(5803));
    const int iterations = fuzz_iterations(48);
    std::vector<diff_family_case> cases;
    for (int i = 0; i < iterations; i++) {
        diff_family_case c;
        for (int k = 0; k < 3; k++)
            draw_write_then_read(c.lines, rng);
        for (const std::string &l : c.lines)
            c.what += (c.what.empty() ? "" : "; ") + l;
        c.regs = {{reg_r5, {0x150, 0, 0}}, {reg_n1, {5, 0, 0}}, {reg_n5, {0x7ff3, 0, 0}}};
        cases.push_back(c);
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

} // namespace
