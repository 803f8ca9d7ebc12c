// The cycle model against fast mode on the parallel-move family: directed
// programs of the forms the cycle model runs, on every device type of the
// corpus, and the harness's own check that a fault in a decoder vector
// shows as a difference.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <tuple>

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/fast_sim.h"
#include "core/insn_class.h"
#include "core/insn_class_table.h"
#include "core/insn_cond.h"
#include "core/insn_decode.h"
#include "pipeline/pipe_atlas.h"
#include "tests/fuzz_mutate.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_decode.h"
#include "tests/pipeline/diff_harness.h"
#include "fe/fe_output.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "platform/headless.h"

namespace {

// Address registers pointing into the seeded data, and a few data
// registers with values of both signs.
diff_program with_regs(std::vector<std::string> lines) {
    diff_program p;
    p.lines = std::move(lines);
    p.regs = {
        {reg_r0, {0x10, 0, 0}},
        {reg_r1, {0x30, 0, 0}},
        {reg_r4, {0x20, 0, 0}},
        {reg_r5, {0x50, 0, 0}},
        {reg_n0, {2, 0, 0}},
        {reg_n4, {3, 0, 0}},
        {reg_x0, {0x400000, 0, 0}},
        {reg_y0, {0xc00000, 0, 0}},
        {reg_x1, {0x123456, 0, 0}},
        {reg_y1, {0x0fedcb, 0, 0}},
        {reg_a, {0x12, 0x345678, 0x9abcde}},
    };
    return p;
}

struct directed_case {
    const char *what;
    std::vector<std::string> lines;
};

// Every comparison, and the timing rules.
void run_cases(const std::vector<directed_case> &cases) {
    for (const char *type : diff_types) {
        for (const directed_case &c : cases) {
            diff_result r = diff_run(type, with_regs(c.lines));
            EXPECT_TRUE(r.ok()) << type << ", " << c.what << ":\n" << r.text();
            EXPECT_EQ(r.instructions, int(c.lines.size()) + diff_drain_nops)
                << type << ", " << c.what;
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ", " << c.what << ": " << broken;
        }
    }
}

// The instruction-level model that follows the cycle model: the same
// registers at every boundary, the same writes and memory, and one
// completion per cycle.  The pipeline's own register file is not compared.
void run_lockstep_cases(const std::vector<directed_case> &cases) {
    for (const char *type : diff_types) {
        for (const directed_case &c : cases) {
            diff_result r = diff_run(type, with_regs(c.lines));
            EXPECT_TRUE(r.lockstep_ok()) << type << ", " << c.what << ":\n" << r.text();
            EXPECT_EQ(r.instructions, int(c.lines.size()) + diff_drain_nops)
                << type << ", " << c.what;
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ", " << c.what << ": " << broken;
        }
    }
}

TEST(DiffMoves, Nop) {
    run_cases({
        {"one nop", {"nop"}},
        {"a run of nops", {"nop", "nop", "nop", "nop", "nop", "nop"}},
    });
}

// Register to register, on data-ALU and address registers, alone and
// behind a data-ALU transfer; back to back, so that each move's source is
// the one before's destination.
TEST(DiffMoves, RegisterToRegisterAgreesInFull) {
    run_cases({
        {"data to accumulator", {"move x0,a"}},
        {"accumulator to data", {"move a,y1"}},
        {"data to address", {"move x0,r2"}},
        {"address to data", {"move r1,y0"}},
        {"with a transfer", {"tfr x0,b y1,a"}},
        {"a chain", {"move x1,b", "move b,y0", "move y0,r3", "move r3,x0", "tfr x0,a"}},
    });
}

// Moves into the address registers reach the pipeline's own register
// file: the word on the data bus goes through the address unit's data
// latch into the register, and the drained registers agree with fast mode.
TEST(DiffMoves, MovesIntoAddressRegistersAgreeInFull) {
    run_cases({
        {"data to address", {"move x1,r3"}},
        {"data to a unit-2 register", {"move y1,n5"}},
        {"immediate", {"move #$1234,r2"}},
        {"short immediate", {"move #$12,n1"}},
        {"from memory", {"move x:(r0),r2"}},
        {"written then used", {"move x1,r3", "move r3,b"}},
        {"with a data-ALU operation", {"add x0,a y1,r6"}},
    });
}

// An address register written by a move and addressed through at once or
// a few instructions on: the address unit takes the moved word, and its
// own update of the register stands.  (Registers and memory only: the
// held cycles of the interlock are checked by the test above.)
TEST(DiffMoves, AddressRegisterMovedThenAddressedAgreesInFull) {
    for (const char *type : diff_types) {
        for (int k = 0; k <= 3; k++) {
            std::vector<std::string> lines = {"move x1,r4"};
            for (int i = 0; i < k; i++)
                lines.push_back("tfr x0,b");
            lines.push_back("move x:(r4)+,x0");
            diff_result r = diff_run(type, with_regs(lines));
            EXPECT_TRUE(r.ok()) << type << ", " << k << " between:\n" << r.text();
        }
    }
}

// Address registers moved into, then read, addressed through or copied a
// few instructions on, and the data registers around them: the word a
// move leaves in a register is the one the next reader takes, wherever
// the two meet in the pipeline; an interlocked user reports each cycle it
// waits.
TEST(DiffMoves, AddressRegisterHandOversAgreeInFull) {
    run_cases({
        {"moved, then addressed through", {"move x1,r4", "move x:(r4)+,x0"}},
        {"moved, two between, then read", {"move x1,r3", "nop", "nop", "move r3,x0"}},
        {"read into x0, then x0 moved on", {"move r1,x0", "move x0,n6"}},
        {"short immediate, then addressed through", {"move #$12,r4", "move x:(r4)+,x0"}},
        {"short immediate, one between, then addressed through",
         {"move #$12,r4", "nop", "move y:(r4)-,y1"}},
        {"short immediate, two between, then addressed through",
         {"move #$12,r4", "nop", "nop", "move x:(r4)+,x0"}},
    });
}

// An accumulator stored by the move right after the data-ALU operation
// that computes it: the data ALU holds the move a cycle ("dalu") and the
// write waits for the word it then drives, whatever an earlier read left
// on the data words.
TEST(DiffMoves, AccumulatorComputedThenStoredAgreesInFull) {
    run_cases({
        {"read, computed, stored", {"move y:(r4)+,y0", "sub x0,b", "move b,y:(r5)+"}},
        {"computed, stored in x", {"add x1,b", "move b,x:(r1)+"}},
        {"a product, stored", {"mac x1,y1,b", "move b,x:(r1)+"}},
        {"computed, stored in x and y", {"nop", "add x1,b", "move b,x:(r1)+ a,y:(r5)+"}},
        {"computed, stored twice", {"add x1,b", "move b,x:(r1)+", "move b,y:(r5)+"}},
        {"computed, stored, then another store",
         {"add x1,b", "move b,x:(r1)+", "move y1,x:(r0)+", "move x1,y:(r5)+"}},
        {"computed with a read, stored", {"add x1,b x:(r0)+,x0", "move b,y:(r5)+"}},
    });
}

// Moves out of the address registers: the register's word goes on the
// data bus, where the data ALU, the address units or a memory write take it.
TEST(DiffMoves, MovesOutOfAddressRegistersAgreeInFull) {
    run_cases({
        {"address to data", {"move r1,y0"}},
        {"offset to accumulator", {"move n0,a"}},
        {"unit 2 to unit 1", {"move r4,r2"}},
        {"unit 1 to unit 2", {"move n0,r5"}},
        {"out to memory", {"move r5,y:(r1)"}},
        {"with a data-ALU operation", {"add x0,a r4,x1"}},
        {"into and out again", {"move x1,r3", "move r3,b"}},
        {"back to back, unit 1 then unit 2", {"move n1,y0", "move n4,x1"}},
        {"back to back into data registers and accumulators",
         {"move r1,y0", "move r4,x1", "move n0,a", "move r5,b", "move n4,y1"}},
    });
}

// The data-ALU operation alone, compared in full: the pipeline's own sr
// takes each operation's condition codes and carry.
TEST(DiffMoves, AluAloneAgreesInFull) {
    run_cases({
        {"clr", {"clr a"}},
        {"add", {"add x0,a"}},
        {"mac", {"mac x0,y0,a"}},
        {"sub, neg, add", {"sub y1,b", "neg b", "add b,a"}},
        {"shifts and rounding", {"asl a", "asr b", "rnd a"}},
        {"tests", {"tst a", "cmp x0,b"}},
        {"carry set and cleared", {"clr b", "sub x0,b", "add y1,b", "asl b", "asr a"}},
    });
}

// The data-ALU operation under a condition (ifcc, ifcc.u) after operations
// that set the flags it tests: a false condition leaves the destination
// and sr alone, a true one runs the operation, and only the .u form
// writes its condition codes.  Back to back, each tests the flags the one
// before left.
TEST(DiffMoves, ConditionalAluFormsAgreeInFull) {
    run_cases({
        {"eq after tst, both ways", {"tst a", "add x0,a ifeq", "clr b", "add x0,b ifeq"}},
        {"ne.u after cmp", {"cmp x0,a", "sub y1,a ifne.u", "cmp x0,b", "sub y1,b ifne.u"}},
        {"carry tests after shifts", {"asl a", "add x1,b ifcs", "asr b", "add y1,a ifcc.u"}},
        {"a chain on its own flags", {"clr a", "sub x0,a ifge.u", "sub x0,a ifge.u", "sub x0,a iflt.u", "add y1,a iflt.u"}},
        {"products", {"tst b", "mac x0,y0,a ifeq", "mpy x1,y1,b ifne.u", "macr x0,x1,a ifpl"}},
        {"the result used next", {"tst a", "add x0,a ifne", "move a,x1", "tfr x0,b ifeq.u", "add b,a"}},
        {"after a move into sr's flags", {"move #$4,b", "tst b", "add x0,b ifgt", "rnd a ifle.u"}},
        {"after a read of its source", {"move x:(r0)+,x0", "add x0,a ifne", "move y:(r4)+,y0", "mac y0,x0,b ifeq.u"}},
        {"its source computed just before", {"add x1,a", "add a,b ifpl", "tst b", "asl b ifne.u", "add b,a ifmi"}},
        {"between reads and stores", {"add x0,a ifgt.u", "move a,x:(r1)+", "sub x1,b iflt", "move b,y:(r5)+"}},
    });
}

// Every condition, taken and not taken, in both forms: the condition codes
// loaded into sr before decide.
TEST(DiffMoves, ConditionalAluEveryConditionAgreesInFull) {
    const uint32_t ccrs[] = {0x00, 0x01, 0x04, 0x08, 0x02, 0x0a, 0x05, 0x10, 0x20, 0x2f, 0x40};
    std::set<std::pair<int, bool>> seen;
    for (const char *type : diff_types) {
        for (uint32_t ccr : ccrs) {
            diff_program p = with_regs({});
            for (int cc = 0; cc < 16; cc++) {
                // add x0,a under the condition, the .u form on odd codes,
                // then the loaded flags back for the next condition.
                static const char *const names[16] = {"cc", "ge", "ne", "pl", "nn", "ec", "lc", "gt",
                                                      "cs", "lt", "eq", "mi", "nr", "es", "ls", "le"};
                char line[40], back[24];
                snprintf(line, sizeof line, "add x0,a if%s%s", names[cc], (cc & 1) ? ".u" : "");
                snprintf(back, sizeof back, "ori #$%02x,ccr", ccr);
                p.lines.insert(p.lines.end(), {line, "andi #$00,ccr", back});
                seen.insert({cc, core_cc_true(0x300 | ccr, cc) != 0});
            }
            p.regs.push_back({reg_sr, {0x300 | ccr, 0, 0}});
            diff_result r = diff_run(type, p);
            EXPECT_TRUE(r.ok()) << type << ", ccr $" << std::hex << ccr << ":\n" << r.text();
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ", ccr $" << std::hex << ccr << ": " << broken;
        }
    }
    EXPECT_EQ(seen.size(), 32u) << "every condition both ways";
}

// An address register written by a move and used by the next address
// update: the interlock holds the user, and reports "agu"; k independent
// instructions between them shorten the hold by k, down to 0.
TEST(DiffMoves, AddressInterlockShortensWithDistance) {
    for (const char *type : diff_types) {
        int first = -1;
        for (int k = 0; k <= 4; k++) {
            std::vector<std::string> lines = {"move x1,r3"};
            for (int i = 0; i < k; i++)
                lines.push_back("tfr x0,b");
            lines.push_back("move (r3)+");
            diff_result r = diff_run(type, with_regs(lines));
            EXPECT_TRUE(r.lockstep_ok()) << type << ", " << k << ":\n" << r.text();
            const int held = diff_hazard_cycles(r.timing);
            int agu = 0;
            for (const std::string &w : r.timing.report_words)
                agu += w == "agu";
            EXPECT_EQ(agu, held) << type << ", " << k << " between: each held cycle reports";
            if (k == 0) {
                first = held;
                EXPECT_GT(first, 0) << type << ": the user waits";
            } else {
                EXPECT_EQ(held, first > k ? first - k : 0) << type << ", " << k << " between";
            }
        }
    }
}

// Two-word forms: the extension word is the operand, never an instruction
// of its own; the instruction takes two cycles, the second one fetching
// past the extension.
TEST(DiffMoves, TwoWordImmediatesInLockstep) {
    run_lockstep_cases({
        {"into a data register", {"move #$123456,x0"}},
        {"into an accumulator", {"move #$123456,a"}},
        {"into an address register", {"move #$1234,r2"}},
        {"behind a data-ALU operation", {"add x0,a #$123456,y1"}},
        {"back to back", {"move #$123456,x0", "move #$654321,y0"}},
        {"then used", {"move #$400000,x1", "mpy x1,y0,b"}},
    });
}

// Long immediates into the data-ALU registers reach the pipeline's own
// register file too: the extension word goes through the bus switch into
// the move's destination.
TEST(DiffMoves, LongImmediatesIntoDataRegistersAgreeInFull) {
    run_cases({
        {"data registers", {"move #$123456,x0", "move #$fedcba,y1"}},
        {"accumulators", {"move #$123456,a", "move #$800000,b"}},
        {"behind a data-ALU operation", {"add x0,a #$123456,y1", "mac x1,y0,b #$7fffff,x0"}},
        {"then used", {"move #$400000,x1", "mpy x1,y0,b", "move #$100000,a", "add a,b"}},
        {"then moved on", {"move #$400000,x1", "move x1,b", "move #$100000,y0", "move y0,a"}},
        {"then stored", {"move #$654321,y0", "move y0,y:(r4)+", "move #$13,x1", "move x1,x:(r0)"}},
    });
}

// Memory reads of the X, Y, L and dual X:Y moves, with the post-modified
// register forms on both address units: the pipeline reads each operand
// at the address its step uses, and the next instruction's address unit
// sees the updated register.
TEST(DiffMoves, MemoryReadsInLockstep) {
    run_lockstep_cases({
        {"x, (Rn)", {"move x:(r0),x0"}},
        {"x, (Rn)+ twice", {"move x:(r0)+,x0", "move x:(r0)+,x1"}},
        {"x, (Rn)-", {"move x:(r1)-,a", "move x:(r1)-,b"}},
        {"x, (Rn)+Nn and (Rn)-Nn", {"move x:(r0)+n0,y0", "move x:(r0)-n0,y1", "move x:(r0),a"}},
        {"y, unit 2", {"move y:(r4)+,y0", "move y:(r4)+n4,y1", "move y:(r5)-,b"}},
        {"y, unit 1", {"move y:(r1)+,x0"}},
        {"x, unit 2", {"move x:(r5)+,b"}},
        {"long", {"move l:(r0)+,a", "move l:(r4)-,x", "move l:(r0),b10"}},
        {"dual x:y", {"move x:(r0)+,x0 y:(r4)+,y0", "move x:(r0)+n0,x1 y:(r4)-,y1"}},
        {"dual x:y the other way", {"move x:(r5)+,x0 y:(r1)+,y0", "move x:(r5),a y:(r1),b"}},
        {"with a data-ALU operation", {"add x0,a x:(r0)+,x1", "mac x0,y0,b y:(r4)+,y1"}},
        {"address updates",
         {"move (r0)+", "move (r0)+n0", "move (r4)-n4", "move x:(r0),x0 y:(r4),y0"}},
        {"short absolute", {"move x:$12,a", "move y:$21,y1", "move l:$13,b"}},
    });
}

// The indexed (Rn+Nn) and pre-decremented -(Rn) addresses: the address
// is formed in a second decode step before the access, so the move takes
// two cycles; (Rn+Nn) leaves Rn as it was, -(Rn) decrements it once.
TEST(DiffMoves, IndexedAndPredecrementInLockstep) {
    run_lockstep_cases({
        {"x, (Rn+Nn) read", {"move x:(r0+n0),x0", "move x:(r0),x1"}},
        {"x, -(Rn) read", {"move x:-(r0),x0", "move x:(r0),x1"}},
        {"y, unit 2", {"move y:(r4+n4),y0", "move y:-(r5),b"}},
        {"writes", {"move x1,x:(r0+n0)", "move y1,y:-(r4)", "move x:(r0)+,a"}},
        {"long", {"move l:(r1+n1),a", "move b10,l:-(r5)"}},
        {"with a data-ALU operation", {"add x0,a x:(r0+n0),x1", "mac x0,y0,b x:-(r1),y1"}},
        {"back to back on one register", {"move x:-(r0),x0", "move x:-(r0),x1", "move x0,y:-(r0)"}},
    });
}

// A move whose source register the instruction just before it wrote: by a
// register move, a memory read or a data-ALU operation.  The new value goes
// on; a store of a register loaded just before takes the word from the
// data bus, cut to the internal RAM's 16 bits.
TEST(DiffMoves, SourceWrittenJustBeforeAgreesInFull) {
    run_cases({
        {"moved, then stored", {"move y1,x1", "move x1,x:(r0)"}},
        {"moved, then stored through unit 2", {"move x0,y1", "move y1,y:(r4)+"}},
        {"loaded, then moved", {"move y:(r4)+,y1", "move y1,b"}},
        {"loaded, then moved on", {"move x:(r0)+,x0", "move x0,a", "move a,y0"}},
        {"loaded, then stored", {"move x:(r0)+,x0", "move x0,x:(r1)"}},
        {"loaded, then stored in y", {"move y:(r4)+,y1", "move y1,y:(r5)"}},
        {"loaded from y, stored in x", {"move y:(r4)+,x0", "move x0,x:(r1)+"}},
        {"loaded from x, stored in y", {"move x:(r0)+,y0", "move y0,y:(r5)-"}},
        {"computed, then stored", {"clr b", "add x0,b", "move b,x:(r1)"}},
        {"set by a long immediate, then stored", {"move #$123456,x0", "move x0,x:(r1)"}},
        {"dual, loaded then stored", {"move x:(r0)+,x0 y:(r4)+,y0", "move x0,x:(r1) y0,y:(r5)"}},
        // The accumulator loaded just before holds the store's first half
        // (the data ALU's hold request); the write waits for the word.
        {"accumulator loaded, then a1 stored", {"move x:(r0),a", "move a1,x:(r1)+"}},
        {"accumulator loaded from y, then a1 stored in x", {"move y:(r4),a", "move a1,x:(r1)"}},
        {"accumulator loaded, then stored limited", {"move x:(r0),b", "move b,y:(r4)"}},
        {"accumulator loaded, then a dual store", {"move x:(r0),a", "move a,x:(r1) b,y:(r4)"}},
        {"long loaded, then stored", {"move l:(r0),a", "move a,l:(r1)"}},
    });
}

// Memory writes of the X, Y, L and dual X:Y moves with every register
// addressing form and the short absolute form, and writes beside reads:
// the same ordered writes and memory, and the pipeline's own register file
// agrees after the drain; a limited accumulator sets sr's limit bit in
// both.
TEST(DiffMoves, MemoryWritesAgreeInFull) {
    run_cases({
        {"x, every register form",
         {"move x0,x:(r0)+", "move x1,x:(r0)-", "move y0,x:(r0)+n0", "move y1,x:(r0)-n0",
          "move b,x:(r0)"}},
        {"y, unit 2", {"move y1,y:(r4)-", "move x0,y:(r5)+", "move b1,y:(r4)+n4"}},
        {"y, unit 1; x, unit 2", {"move x1,y:(r1)+", "move y0,x:(r5)-"}},
        {"long", {"move x,l:(r4)+", "move b10,l:(r0)-", "move y,l:(r1)"}},
        {"dual x:y", {"move x0,x:(r0)+ y1,y:(r4)+", "move x1,x:(r5)+n5 y0,y:(r1)-"}},
        {"dual, a read and a write", {"move x:(r0)+,x0 y1,y:(r4)+", "move x1,x:(r0)+ y:(r4)+,y0"}},
        {"short absolute", {"move x0,x:$12", "move y1,y:$13", "move x,l:$14"}},
        {"reads",
         {"move x:(r0)+,x0", "move y:(r4)-,y1", "move l:(r1)+,b", "move x:(r0),a y:(r4),b"}},
        {"register moves between",
         {"move x:(r0)+,x0", "move x1,y0", "nop", "nop", "move y0,x:(r0)+", "move x0,y:(r4)"}},
        {"a limited accumulator", {"move a,x:(r0)+", "move a,y:(r4)", "move a,l:(r1)"}},
    });
}

// Long absolute addresses: the second word is the address, taken in the
// instruction's second step (inside the seeded data).
TEST(DiffMoves, LongAbsoluteInLockstep) {
    run_lockstep_cases({
        {"x read", {"move x:$00a4,x0", "move x0,y1"}},
        {"y read", {"move y:$00b5,a", "move a,x1"}},
        {"long read", {"move l:$00c0,b", "move l:$00c1,x"}},
        {"after an indexed move", {"move l:(r4+n4),b", "move x:$00a4,x0"}},
        {"writes", {"move y1,y:$00b5", "move x,l:$00c0", "move y:$00b5,a"}},
    });
}

// A register move whose destination takes its word in the same second
// half as the next instruction's X or Y read: the read waits in its latch
// until the next cycle, so the moved register keeps the moved word (it
// took the word read), beside data-ALU operations and before dual reads.
TEST(DiffMoves, RegisterMoveBeforeAReadAgreesInFull) {
    run_cases({
        {"data register, then an X read", {"move x1,y0", "move x:(r0)+,a"}},
        {"data register, then a Y read", {"move x1,x0", "move y:(r4)+,a"}},
        {"address register, then an X read", {"move r1,y0", "move x:(r0)+,a"}},
        {"address register into an accumulator", {"move r1,a", "move x:(r0)+,b"}},
        {"short absolute read", {"move r1,y0", "move x:$5,a"}},
        {"beside data-ALU operations", {"add x0,a x1,y0", "mac x0,y0,b x:(r0)+,x1"}},
        {"then a dual read", {"move y1,x0", "move x:(r0)+,a y:(r4)+,b"}},
        {"then reads back to back", {"move x1,y0", "move x:(r0)+,a", "move x:(r0)+,b"}},
    });
}

// Programs that random draws found differing in the pipeline's own
// registers, shrunk to the instructions that show it, each under the
// status it ran with.
TEST(DiffMoves, ShrunkRandomFindingsAgreeInFull) {
    struct finding {
        const char *what;
        uint32_t sr;
        std::vector<std::string> lines;
    };
    const finding findings[] = {
        // An offset register moved into and used by the address update of
        // the next instruction or the one after: the update waits for the
        // move and takes the moved offset.
        {"an accumulator word into n3, then (r3)-n3", 0xb00,
         {"add a,b #>$65e43b,x0", "subr b,a b0,n3", "or x1,b (r3)-n3"}},
        {"n3 moved, then (r3)-n3", 0x300, {"move x1,n3", "move (r3)-n3"}},
        {"n3 moved, one between, then (r3)-n3", 0x300,
         {"move #>$65e43b,x0", "move x1,n3", "nop", "move (r3)-n3"}},
        {"n0 moved after a long immediate, then (r0)-n0", 0x300,
         {"move #>$65e43b,x0", "move x1,n0", "move (r0)-n0"}},
        // A move out of an address register puts its word on the data bus
        // cycles before its write code names the destination; a move into
        // an address register in between drives the bus with its own word.
        {"an accumulator word into n1, then n0 into r1", 0xb00,
         {"mpy y0,x0,a b0,n1", "mpy x0,x0,a ifec.u", "cmp x0,b n0,r1"}},
        {"x0 into n1, one between, then n0 into r1", 0x300, {"move x0,n1", "nop", "move n0,r1"}},
        {"b0 into n1, one between, then n0 into r1", 0x300, {"move b0,n1", "nop", "move n0,r1"}},
        // A conditional data-ALU form held in decode by the data-ALU
        // interlock keeps the condition it was decoded with.
        {"long reads, then an add under a condition", 0x700,
         {"eor x0,a y:<$26,a0", "sbc y,a l:<$25,b", "add a,b ifge.u", "subl b,a x:(r4),b y:(r2),y0"}},
        {"the same without .u", 0x700,
         {"eor x0,a y:<$26,a0", "sbc y,a l:<$25,b", "add a,b ifge", "subl b,a x:(r4),b y:(r2),y0"}},
        {"16-bit mode: a product, then a round under a condition", 0x2300,
         {"mpy y1,x1,b a2,y0", "addr a,b (r7)+n7", "macr -y1,y0,b b0,a", "subr b,a ifne"}},
        {"16-bit mode: an accumulator moved, then rounded under a condition", 0x2300,
         {"mpy y1,x1,b a2,y0", "addr a,b (r7)+n7", "move b0,a", "subr b,a ifne"}},
        {"the same in the plain mode", 0x300,
         {"mpy y1,x1,b a2,y0", "addr a,b (r7)+n7", "macr -y1,y0,b b0,a", "subr b,a ifne"}},
        // A false condition suppresses only the move into r0-r7 of the
        // instruction under it (tcc's), never a neighbour's.
        {"a move into r0 between two false conditional forms", 0x2300,
         {"and x0,a ifle.u", "sub y1,a y0,r0", "mpyr x1,x0,a ifmi.u", "mpyr x1,x0,a a2,b"}},
        {"a move into r4 after a false conditional form", 0x300,
         {"add x0,a iflt", "move x1,r4", "move r4,y0"}},
        {"a true tcc into r1, then r1 read", 0x300, {"tge x1,a r0,r1", "move r1,x0"}},
        {"a false tcc into r5, then addressed through", 0x300, {"tlt x1,b r4,r5", "move x:(r5)+,y0"}},
        {"a false tcc, then a move into r1", 0x300, {"tlt x1,a r0,r1", "move x0,r1", "move r1,y0"}},
        // The second tcc reads r3 while the first one's move into it is
        // still on its way down, and takes r3's own word (seed 31337).
        {"a false tcc into r3, then a true tcc out of r3", 0x7ea, {"teq y1,b r0,r3", "tcc r3,r0"}},
        {"the same with both true", 0x7ee, {"teq y1,b r0,r3", "tcc r3,r0"}},
        // A move out of an address register that the instruction before
        // (or the one before that) moved into: the word read at decode is
        // replaced when the earlier move goes in.
        {"n3 into n4, then n4 into n6", 0xb00, {"mpy -x0,y1,a n3,n4", "mpyr y1,y0,b n4,n6"}},
        {"x0 into n4, then n4 into n6", 0x300, {"move x0,n4", "move n4,n6"}},
        {"n3 into r4, one between, then r4 into n6", 0x300, {"move n3,r4", "nop", "move r4,n6"}},
        {"r1 into r4, r4 into r6, r6 into r1", 0x300, {"move r1,r4", "move r4,r6", "move r6,r1"}},
        // A move into an address register whose second half the data-ALU
        // interlock holds keeps its word while the bus latch takes the
        // next move's.
        {"a1 into n1, then a held cycle", 0x300,
         {"mac -x1,x0,a a1,n1", "mpyr y0,y0,a r6,n4", "lsr b n3,n5", "rnd b b,x1"}},
        {"a0 into n6 across two holds", 0x300,
         {"macr x1,y0,b a0,n6", "mpy -y0,y0,a b1,n7", "or y0,a x1,a0"}},
        // A move out of an address register into a data register after an
        // accumulator move: the data ALU's word reaches the bus after the
        // address register's, and the destination takes the one its read
        // left.
        {"a into r5, then n5 into a1", 0xb00, {"maxm a,b a,r5", "mac -y1,x1,a a,b2", "cmp y1,a n5,a1"}},
        {"a into r5, one between, then n5 into x0", 0x300, {"move a,r5", "nop", "move n5,x0"}},
        {"16-bit mode: n5 into b2 behind a conditional form", 0x2300,
         {"mpyr y0,y0,b x1,n0", "macr x0,y1,a ifeq", "mac -y0,x0,a n5,b2"}},
        // A conditional form merged before a cycle whose two halves are
        // held: the first half after the holds latches its condition.
        {"a read into b2, then a negation under cs", 0x2300,
         {"eor y1,b y:<$2b,b2", "mac -y0,y0,a b0,b1", "mac -y1,x1,b x:(r2),a y:(r6)+,y0", "neg b ifcs.u"}},
        {"the same with moves", 0x300, {"move y:<$2b,b2", "move b0,b1", "mac -y1,x1,b", "neg b ifcs.u"}},
        // A move into an address register whose two halves are held next
        // (a move of the accumulator just loaded): the data latches take
        // the word when the first half runs again.
        {"a0 into n6, then both halves held", 0x300,
         {"macr x1,y0,b a0,n6", "or y0,a x1,a0", "cmpm a,b a,a"}},
        {"the same with moves", 0x300, {"move a0,n6", "move x1,a0", "move a,a"}},
        // A move out of an address register that a move from another
        // address register, one instruction before, is still writing.
        {"r4 into n7, one between, then n7 into a0", 0x700,
         {"macr -x1,x0,a r4,n7", "asl a n2,b0", "cmpm y0,a n7,a0"}},
        {"the same with moves", 0x300, {"move r4,n7", "nop", "move n7,a0"}},
        {"a0 into n6 goes in, b1 into n7 across the holds", 0x300,
         {"macr x1,y0,b a0,n6", "mpy -y0,y0,a b1,n7", "or y0,a x1,a0", "cmpm a,b a,a"}},
    };
    for (const char *type : diff_types) {
        for (const finding &f : findings) {
            diff_program p = with_regs(f.lines);
            p.regs.push_back({reg_sr, {f.sr, 0, 0}});
            diff_result r = diff_run(type, p);
            EXPECT_TRUE(r.ok()) << type << ", " << f.what << ":\n" << r.text();
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ", " << f.what << ": " << broken;
        }
    }
}

// A tcc into r0-r7 whose destination the next instruction (or the one
// after) reads: the read is forwarded the tcc's word only when the
// condition holds, which is tested after the forward is set up; a false
// condition leaves the read the register's own word (x0 = r1's word, not
// r0's).  Taken and not taken, into data and address registers, in the
// plain and the 16-bit mode.
TEST(DiffMoves, TccIntoAnAddressRegisterReadAtOnceAgreesInFull) {
    struct tcc_case {
        const char *what;
        uint32_t sr;
        std::vector<std::string> lines;
    };
    const tcc_case cases[] = {
        {"false, r1 into x0", 0x300, {"tlt x1,a r0,r1", "move r1,x0"}},
        {"true, r1 into x0", 0x300, {"tge x1,a r0,r1", "move r1,x0"}},
        {"false, r1 into a1", 0x300, {"tlt x1,a r0,r1", "move r1,a1"}},
        {"false, r5 into y1", 0x300, {"tlt x0,b r4,r5", "move r5,y1"}},
        {"false, r1 into r2", 0x300, {"tlt x1,a r0,r1", "move r1,r2", "move r2,x0"}},
        {"true, r1 into r2", 0x300, {"tge x1,a r0,r1", "move r1,r2", "move r2,x0"}},
        {"false, one between", 0x300, {"tlt x1,a r0,r1", "nop", "move r1,x0"}},
        {"false, two between", 0x300, {"tlt x1,a r0,r1", "nop", "nop", "move r1,x0"}},
        {"true, two between", 0x300, {"tge x1,a r0,r1", "nop", "nop", "move r1,x0"}},
        {"false, three between, into y1", 0x300, {"tlt x1,a r0,r1", "nop", "nop", "nop", "move r1,y1"}},
        {"false, two between, into r2", 0x300, {"tlt x1,a r0,r1", "nop", "nop", "move r1,r2", "move r2,x0"}},
        {"false, then addressed through", 0x300, {"tlt x1,a r0,r1", "move x:(r1)+,y0", "move r1,x0"}},
        {"false, under a data-ALU operation", 0x300, {"tlt x1,a r0,r1", "add x0,b r1,x1"}},
        {"false, 16-bit mode", 0x2300, {"tlt x1,a r0,r1", "move r1,x0"}},
        {"true, 16-bit mode", 0x2300, {"tge x1,a r0,r1", "move r1,x0"}},
        {"false, two tcc in a row", 0x300, {"tlt x1,a r0,r1", "tlt y0,b r1,r2", "move r2,x0", "move r1,y1"}},
    };
    for (const char *type : diff_types) {
        for (const tcc_case &c : cases) {
            diff_program p = with_regs(c.lines);
            p.regs.push_back({reg_sr, {c.sr, 0, 0}});
            const diff_result r = diff_run(type, p);
            EXPECT_TRUE(r.ok()) << type << ", " << c.what << ":\n" << r.text();
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ", " << c.what << ": " << broken;
        }
    }
}

// Moves to and from the peripheral space at the top of X and Y: the long
// absolute and register forms, long and dual X:Y moves, beside a data-ALU
// operation, and a peripheral word written and read back.  r2 and r6 point
// into the space.
TEST(DiffMoves, PeripheralAddressesAgreeInFull) {
    struct peripheral_case {
        const char *what;
        std::vector<std::string> lines;
        bool needs_models = false; // a read of a word no peripheral model holds
    };
    const std::vector<peripheral_case> cases = {
        {"x, long absolute", {"move x1,x:$ffe0", "move x:$ffe0,x0"}},
        {"y, long absolute", {"move y1,y:$ffe1", "move y:$ffe1,b"}},
        {"long, long absolute", {"move y,l:$ffe2", "move l:$ffe2,a"}},
        {"x, through a register", {"move x1,x:(r2)+", "move x:(r2)+,x0"}},
        {"y, through a register", {"move y1,y:(r6)-", "move y:(r6),b"}},
        {"long, through a register", {"move x,l:(r2)+", "move l:(r2),b"}},
        {"dual x:y", {"move x1,x:(r2)+ y1,y:(r6)+", "move x:(r2),a y:(r6),b"}},
        {"dual x:y read", {"move x:(r2)+,x0 y:(r6)-,y0"}},
        {"indexed read", {"move x:(r2+n2),a"}},
        {"indexed write alone", {"move x1,x:(r2+n2)"}},
        {"written, then read indexed", {"move x1,x:$ffe4", "move x:(r2+n2),a"}},
        {"with a data-ALU operation", {"add x0,a x1,x:$ffe0", "mac x0,y0,b x:$ffe0,x1"}},
        {"written, read back, stored", {"move x1,x:$ffe4", "move x:$ffe4,y0", "move y0,x:(r0)"}},
        // The bare core has no peripheral models: the cycle model reads
        // the word left on the global data bus, fast mode reads 0, and the
        // two differ there once an earlier move has left a word on the bus.
        {"written indexed, then read", {"move x1,x:(r2+n2)", "move x:$ffe4,a"}, true},
        {"written through a register, then read", {"move x1,x:(r2)", "move x:$ffe0,a"}, true},
        {"read after an internal read", {"move x1,x:(r2+n2)", "move x:(r0),b", "move x:$ffe4,a"}, true},
    };
    for (const char *type : diff_types) {
        for (const peripheral_case &c : cases) {
            if (c.needs_models && std::string(type) == "dogwood") continue;
            diff_program p = with_regs(c.lines);
            p.regs.push_back({reg_r2, {0xffe0, 0, 0}});
            p.regs.push_back({reg_r6, {0xffe8, 0, 0}});
            p.regs.push_back({reg_n2, {4, 0, 0}});
            diff_result r = diff_run(type, p);
            EXPECT_TRUE(r.ok()) << type << ", " << c.what << ":\n" << r.text();
            EXPECT_EQ(r.instructions, int(c.lines.size()) + diff_drain_nops)
                << type << ", " << c.what;
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ", " << c.what << ": " << broken;
        }
    }
}

// On the bare core a read of the peripheral space takes the global data
// bus pins as a device outside the core drives them, and 0 where nothing
// does, in both models: the word the core itself last put on the bus (the
// stored word here, or lra's result) is not read back.  (The cycle model
// read the bus's last word, fast mode 0.)
TEST(DiffMoves, BareCorePeripheralReadWithNothingDrivingTheBusIsZero) {
    const std::vector<std::vector<std::string>> programs = {
        {"move x1,x:(r2+n2)", "move x:$ffe4,a"},
        {"move x1,y:(r2+n2)", "move y:$ffe4,b"},
        {"lra >$10a,y0", "move x:-(r6),m2", "move x1,x:$ffc0", "move x:$ffc0,n1"},
    };
    for (const std::vector<std::string> &lines : programs) {
        diff_program p = with_regs(lines);
        p.regs.push_back({reg_r2, {0xffe0, 0, 0}});
        p.regs.push_back({reg_n2, {4, 0, 0}});
        p.regs.push_back({reg_r6, {0, 0, 0}});
        const diff_result r = diff_run("dogwood", p);
        EXPECT_TRUE(r.ok()) << lines[0] << ":\n" << r.text();
        EXPECT_EQ(r.instructions, int(lines.size()) + diff_drain_nops) << lines[0];
    }
}

// A parallel move whose effective-address field is 110 with a register
// field other than 000 and 100.  The instruction decoder takes the
// extension word and leaves the move without an operand: nothing moves
// (the data-ALU operation beside it runs).  The cycle model's decoders
// test bit 2 of the field alone (an immediate when set, an absolute
// address when clear); the merge drops such a move.  The legality check
// accepts the word and the disassembler shows it as "dc".
bool legal_word(uint32_t w, uint32_t ext) {
    decoded_insn d{};
    d.opcode = int32_t(w);
    d.ext_word = int32_t(ext);
    uint32_t illegal = 0;
    return core_decode_insn_on(d, 0x300, 0, 0x1, &illegal) != 0;
}

// The words of the classes with such a field, reading and writing, with
// register fields 1, 3, 5 and 7, each followed by one of class 7 (as
// `move #$83a47d,y1`, register field 7); every run compared in full.
void run_reserved_fields(const std::set<int> &classes) {
    fuzz_rng rng(fuzz_seed(5604));
    std::set<int> classes_seen;
    for (const char *type : diff_types) {
        for (const insn_class_row &row : insn_class_rows) {
            const int cls = row.cls;
            if (!classes.count(cls)) continue;
            for (uint32_t field : {0x31u, 0x33u, 0x35u, 0x37u}) {
                for (uint32_t write : {0u, 1u}) {
                    uint32_t w = 0;
                    for (int tries = 0; tries < 1000; tries++) {
                        w = row.match | (uint32_t(rng.next()) & ~row.mask & 0xffffff);
                        w = (w & ~0x3f00u) | field << 8;
                        w = write ? (w & ~0x8000u) : (w | 0x8000u);
                        if ((w & row.mask) == row.match && core_insn_class(w) == cls && legal_word(w, 0x20))
                            break;
                        w = 0;
                    }
                    if (!w) continue;
                    classes_seen.insert(cls);
                    diff_program p = with_regs({});
                    p.lines.clear();
                    p.words = {w, 0x000020, 0x4ff71e, 0x83a47d};
                    const diff_result r = diff_run(type, p);
                    char what[32];
                    snprintf(what, sizeof what, "$%06x", w);
                    EXPECT_TRUE(r.ok()) << type << ", " << what << ":\n" << r.text();
                    for (const std::string &broken : diff_check_timing(r.timing))
                        ADD_FAILURE() << type << ", " << what << ": " << broken;
                }
            }
        }
    }
    EXPECT_EQ(classes_seen, classes);
}

// The X, Y and L moves of one register: nothing moves.
TEST(DiffMoves, ReservedAddressFieldMovesNothingInFull) {
    run_reserved_fields({1, 3, 5, 7, 9});
}

// The classes whose memory move goes beside a register-to-register move
// (20: a Y move beside a move into x0/x1; 21: an X move beside a move into
// y0/y1): the memory move goes and the register move stays, the writing
// word of an immediate-like field (which the decoders take as a write to
// an immediate, one word without moves) included.  (Class 18, the address
// update, has a field of five bits, without mode 6.)
TEST(DiffMoves, ReservedAddressFieldBesideARegisterMoveMovesNothingInFull) {
    run_reserved_fields({20, 21});
}

// A move into an address register from a data register or memory, then,
// with one instruction between, a move out of it: the read of the
// register comes a cycle before the moved word reaches the bus, and the
// destination (a data register, an accumulator, memory) takes the moved
// word.  The last three were found by the random programs below.
TEST(DiffMoves, AddressRegisterMovedInThenOutWithOneBetweenAgreesInFull) {
    run_cases({
        {"y1 into r4, then into y0", {"move y1,r4", "nop", "move r4,y0"}},
        {"into an accumulator", {"move y1,r4", "nop", "move r4,a"}},
        {"into memory", {"move y1,r4", "nop", "move r4,x:(r0)"}},
        {"from memory", {"move x:(r0),r4", "nop", "move r4,y0"}},
        {"unit 1", {"move y1,r1", "nop", "move r1,y0"}},
        {"an offset register", {"move y1,n4", "nop", "move n4,y0"}},
        {"beside data-ALU operations", {"add y,b y1,n6", "tfr x1,a ifne", "or y0,a n6,y0"}},
        {"another move between", {"mpy -y0,x0,a y1,r4", "macr y1,x1,a n6,n2", "neg a r4,y0"}},
        {"from an extension", {"sbc y,b b2,r5", "mpy -x0,x0,a ifpl", "and x1,a r5,b1"}},
    });
}

// A move into an address register out of another, then the register
// updated by the address unit and read by a move: the read takes the
// updated word, not the moved one that stays beside the last stage of
// the port-1 chain; and a move that went in early for the unit's update
// does not go in again after a second half that the data ALU held.  The
// first and the fourth were found by the random programs below.
TEST(DiffMoves, AddressRegisterMovedInUpdatedThenReadAgreesInFull) {
    run_cases({
        {"update at once, then read", {"mpyr y1,y0,a n5,r4", "cmpm b,a (r4)+n4", "macr y0,y0,b r4,a2"}},
        {"moves alone", {"move n5,r4", "move (r4)+n4", "move r4,y0"}},
        {"update later", {"move n5,r4", "nop", "nop", "move (r4)+n4", "move r4,y0"}},
        {"update beside a data-ALU stall",
         {"macr -y0,x0,a n1,r5", "subl a,b a2,n1", "macr -y1,x1,a r7,r3", "and y1,b a,y0", "cmp x1,b (r5)+"}},
        {"its source rewritten", {"move n1,r5", "move a2,n1", "macr -y1,x1,a r7,r3", "and y1,b a,y0", "cmp x1,b (r5)+"}},
    });
}

// A move into r4, then a logical operation on b with a move into another
// part of b (a data-ALU stall of one cycle), then r4 used by the next
// instruction or the one after (an address-register interlock).  The
// interlock ends in the cycle the data ALU holds the second half: the
// instruction held in decode still completes, and the timing keeps both
// stalls.
TEST(DiffMoves, AddressRegisterUsedAfterALogicalOperationWithAMoveIntoItsExtensionAgreesInFull) {
    const std::vector<std::vector<std::string>> programs = {
        {"move a,r4", "eor x1,b x0,b2", "move (r4)+n4"},
        {"move x1,r4", "eor x1,b x0,b2", "move x:(r4),y0"},
        {"move a,r4", "eor x1,b x0,b2", "nop", "move (r4)+n4"},
        {"cmp x0,b a,r4", "eor x1,b n6,b2", "mpyr x1,x0,a (r4)+n4"},
        {"move a,r4", "and x1,b x0,b0", "move (r4)+n4"},
    };
    for (const char *type : diff_types) {
        for (const auto &lines : programs) {
            const diff_result r = diff_run(type, with_regs(lines));
            EXPECT_TRUE(r.ok()) << type << ", " << lines[1] << ":\n" << r.text();
            EXPECT_EQ(r.instructions, int(lines.size()) + diff_drain_nops) << type << ", " << lines[1];
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ", " << lines[1] << ": " << broken;
        }
    }
}

// -- random programs --

// The registers of a random program: every address register points into
// the seeded data, so that no drawn update or address reaches the
// peripheral space ((r2)- from 0 would read $ffff).
diff_program random_program() {
    diff_program p = with_regs({});
    p.lines.clear();
    p.regs.push_back({reg_r2, {0x40, 0, 0}});
    p.regs.push_back({reg_r3, {0x60, 0, 0}});
    p.regs.push_back({reg_r6, {0x70, 0, 0}});
    p.regs.push_back({reg_r7, {0x90, 0, 0}});
    return p;
}

// A random program agrees in full; when it does not, the failure shows
// the program shrunk to the fewest instructions that still differ.
void expect_agrees_in_full(const char *type, const diff_program &p, const diff_result &r) {
    if (r.ok()) return;
    const diff_program small = diff_shrink(type, p, [](const diff_result &x) { return !x.ok(); });
    ADD_FAILURE() << type << ":\n"
                  << diff_program_text(p) << r.text() << "shrunk to:\n"
                  << diff_program_text(small) << diff_run(type, small).text();
}

// The classes of the family drawn at random: the register forms the
// cycle model runs (register to register, immediate short, address
// update, the data-ALU operation alone, the operation under a condition)
// and the classes with an effective address in their forms without a
// memory access (the long immediate and the reserved fields, two words):
// the X and Y moves of data, address, offset and accumulator registers,
// the L move (reserved fields only: its immediate field is illegal) and
// the memory moves beside a register move; each program under one of the
// status modes (plain, scaling down or up, 16-bit mode).
constexpr int random_classes[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 7, 157, 1, 3, 5, 9, 20, 21};
constexpr int random_class_count = int(std::size(random_classes));

// A mode-6 effective-address field of a parallel move with a register
// field other than 0 (absolute) and 4 (immediate).
bool reserved_ea(uint32_t w) {
    return !(w & 0x800000) && (w & 0xf00000) && ((w >> 11) & 7) == 6 && ((w >> 8) & 3) != 0;
}

// The row of a class in the class table.
const insn_class_row &class_row(int cls) {
    const insn_class_row *row = &insn_class_rows[0];
    for (const insn_class_row &r : insn_class_rows)
        if (r.cls == cls) row = &r;
    return *row;
}

// A word of the row at random within its mask.
uint32_t random_word(const insn_class_row &row, fuzz_rng &rng) {
    return row.match | (uint32_t(rng.next()) & ~row.mask & 0xffffff);
}

// The instruction decoder takes the word as a one-word instruction.
bool legal_one_word(uint32_t w) {
    decoded_insn d{};
    d.opcode = int32_t(w);
    uint32_t illegal = 0;
    return core_decode_insn_on(d, 0x300, 0, 0x1, &illegal) && !(d.flags & insn_flag_two_word);
}

// A word of the class at random within its mask that the instruction
// decoder takes and that reaches no memory, with its extension word when
// it has one.
void random_insn(int cls, fuzz_rng &rng, std::vector<uint32_t> &words) {
    const insn_class_row &row = class_row(cls);
    for (;;) {
        const uint32_t w = random_word(row, rng);
        const uint32_t ext = uint32_t(rng.next()) & 0xffffff;
        decoded_insn d{};
        d.opcode = int32_t(w);
        d.ext_word = int32_t(ext);
        uint32_t illegal = 0;
        if (!core_decode_insn_on(d, 0x300, 0, 0x1, &illegal)) continue;
        bool memory = false;
        for (const atlas_access &a : pipe_atlas_insn(w).access)
            memory = memory || a.space != 0;
        // A long absolute address (mode-6 field, register 0) is memory; a
        // reserved field (register 1-3 or 5-7) moves nothing and stays.
        memory = memory || (!(w & 0x800000) && ((w >> 11) & 7) == 6 && !(w & 0x400) && !reserved_ea(w));
        if (memory) continue;
        words.push_back(w);
        if (d.flags & insn_flag_two_word) words.push_back(ext);
        return;
    }
}

TEST(DiffMoves, RandomRegisterAndImmediateFormsAgreeInFull) {
    fuzz_rng rng(fuzz_seed(56));
    const int iterations = fuzz_iterations(12);
    std::set<int> classes_seen;
    int reserved = 0;
    for (const char *type : diff_types) {
        for (int i = 0; i < iterations; i++) {
            diff_program p = random_program();
            for (int k = 0; k < 6; k++) {
                const int cls = random_classes[rng.next() % random_class_count];
                const size_t at = p.words.size();
                random_insn(cls, rng, p.words);
                reserved += reserved_ea(p.words[at]);
                classes_seen.insert(cls);
            }
            p.data_seed = uint32_t(rng.next());
            // Plain, scaling down or up, 16-bit mode.
            const uint32_t modes[] = {0x300, 0x700, 0xb00, 0x2300};
            const uint32_t sr = modes[rng.next() % 4];
            p.regs.push_back({reg_sr, {sr, 0, 0}});
            diff_result r = diff_run(type, p);
            std::string words;
            for (uint32_t w : p.words) {
                char b[10];
                snprintf(b, sizeof b, " $%06x", w);
                words += b;
            }
            expect_agrees_in_full(type, p, r);
            EXPECT_EQ(r.instructions, 6 + diff_drain_nops) << type << ":" << words;
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ":" << words << ": " << broken;
        }
    }
    EXPECT_EQ(int(classes_seen.size()), random_class_count) << "every class drawn";
    EXPECT_GT(reserved, 0) << "reserved address fields drawn";
}

// The memory classes in their reading forms: dual X:Y, X and Y moves of
// data-ALU registers, L moves and the memory moves beside a register
// move, with (Rn), (Rn)+, (Rn)-, (Rn)+Nn, (Rn)-Nn, (Rn+Nn), -(Rn) or a
// short absolute address below the peripheral space, between register
// forms that leave the address registers alone.
constexpr int read_classes[] = {0, 5, 6, 7, 8, 10, 16, 18, 19, 20, 21};
constexpr int read_class_count = int(std::size(read_classes));

bool address_register(uint32_t reg) {
    return reg >= reg_m0 && reg <= reg_r7;
}

// The addressing modes of the memory operands of a word, into `seen`.
void note_modes(uint32_t w, std::set<int> &seen) {
    decoded_insn d{};
    d.opcode = int32_t(w);
    uint32_t illegal = 0;
    core_decode_insn_on(d, 0x300, 0, 0x1, &illegal);
    for (const insn_operand &o : d.move_operand)
        if (o.space != ops_none && o.mode != opm_none) seen.insert(o.mode);
}

// Every addressing mode of the one-word memory moves.
const std::set<int> memory_modes = {opm_post_dec_n, opm_post_inc_n, opm_post_dec, opm_post_inc,
                                    opm_indirect,   opm_indexed_n,  opm_pre_dec,  opm_absolute};

// A word of the class that the instruction decoder takes, in one word,
// whose memory accesses are such reads and which writes no address
// register.
void random_read_insn(int cls, fuzz_rng &rng, std::vector<uint32_t> &words) {
    const insn_class_row &row = class_row(cls);
    for (;;) {
        const uint32_t w = random_word(row, rng);
        if (!legal_one_word(w)) continue;
        const atlas_summary sum = pipe_atlas_insn(w);
        if (address_register(sum.port[0]) || address_register(sum.port[2])) continue;
        const bool ea_mode = !(w & 0x800000) && ((w >> 11) & 7) == 6;
        bool ok = true;
        for (const atlas_access &a : sum.access) {
            if (a.space == 0) continue;
            const bool read = a.space <= 2 && !a.write;
            const bool abs = a.kind == atlas_addr_abs && a.value < 0xff80;
            ok = ok && read && (abs || (a.kind == atlas_addr_reg && !ea_mode));
        }
        if (!ok) continue;
        words.push_back(w);
        return;
    }
}

TEST(DiffMoves, RandomReadFormsAgreeInFull) {
    fuzz_rng rng(fuzz_seed(5601));
    const int iterations = fuzz_iterations(12);
    std::set<int> classes_seen, modes_seen;
    for (const char *type : diff_types) {
        for (int i = 0; i < iterations; i++) {
            diff_program p = random_program();
            for (int k = 0; k < 6; k++) {
                const int cls = read_classes[rng.next() % read_class_count];
                random_read_insn(cls, rng, p.words);
                classes_seen.insert(cls);
            }
            for (uint32_t w : p.words)
                note_modes(w, modes_seen);
            p.data_seed = uint32_t(rng.next());
            const uint32_t modes[] = {0x300, 0x700, 0xb00, 0x2300};
            const uint32_t sr = modes[rng.next() % 4];
            p.regs.push_back({reg_sr, {sr, 0, 0}});
            diff_result r = diff_run(type, p);
            std::string words;
            for (uint32_t w : p.words) {
                char b[10];
                snprintf(b, sizeof b, " $%06x", w);
                words += b;
            }
            expect_agrees_in_full(type, p, r);
            EXPECT_EQ(r.instructions, 6 + diff_drain_nops) << type << ":" << words;
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ":" << words << ": " << broken;
        }
    }
    EXPECT_EQ(modes_seen, memory_modes) << "every addressing mode drawn";
    EXPECT_EQ(int(classes_seen.size()), read_class_count) << "every class drawn";
}

// The memory classes with their writes (the memory moves beside a
// register move among them, and the accumulator stored beside the move
// of x0 or y0 into it): moves alone (no data-ALU
// operation), reading or writing through the register forms ((Rn+Nn) and
// -(Rn) included) and the short absolute form, where no move reads a data
// register that one of the two instructions before it writes.
constexpr int write_classes[] = {0, 5, 6, 7, 8, 10, 20, 21, 62, 63, 64, 68};
constexpr int write_class_count = int(std::size(write_classes));

// The data registers a port register overlaps: x0, x1, y0, y1, A, B as
// bits 0-5; an unknown register overlaps all.
uint32_t data_family(uint32_t reg) {
    switch (reg) {
    case 0:
        return 0;
    case reg_x0:
        return 1;
    case reg_x1:
        return 2;
    case reg_x:
        return 3;
    case reg_y0:
        return 4;
    case reg_y1:
        return 8;
    case reg_y:
        return 12;
    case reg_a:
    case reg_a0:
    case reg_a1:
    case reg_a2:
    case 78:
        return 16;
    case reg_b:
    case reg_b0:
    case reg_b1:
    case reg_b2:
    case 79:
        return 32;
    default:
        return 0x3f;
    }
}

struct drawn_move {
    uint32_t word;
    uint32_t writes, reads; // data_family bits
};

drawn_move random_write_insn(int cls, fuzz_rng &rng) {
    const insn_class_row &row = class_row(cls);
    for (;;) {
        const uint32_t w = random_word(row, rng) & ~0xffu;
        if ((w & row.mask) != row.match) continue;
        if (!legal_one_word(w)) continue;
        const atlas_summary sum = pipe_atlas_insn(w);
        if (address_register(sum.port[0]) || address_register(sum.port[2])) continue;
        if (address_register(sum.port[1]) || address_register(sum.port[3])) continue;
        const bool ea_mode = !(w & 0x800000) && ((w >> 11) & 7) == 6;
        bool ok = true;
        for (const atlas_access &a : sum.access) {
            if (a.space == 0) continue;
            const bool abs = a.kind == atlas_addr_abs && a.value < 0xff80;
            ok = ok && a.space <= 2 && (abs || (a.kind == atlas_addr_reg && !ea_mode));
        }
        if (!ok) continue;
        return {w, data_family(sum.port[0]) | data_family(sum.port[2]),
                data_family(sum.port[1]) | data_family(sum.port[3])};
    }
}

TEST(DiffMoves, RandomWriteFormsAgreeInFull) {
    fuzz_rng rng(fuzz_seed(5602));
    const int iterations = fuzz_iterations(12);
    std::set<int> classes_seen;
    int writes = 0;
    for (const char *type : diff_types) {
        for (int i = 0; i < iterations; i++) {
            diff_program p = random_program();
            std::vector<drawn_move> moves;
            while (moves.size() < 6) {
                const int cls = write_classes[rng.next() % write_class_count];
                const drawn_move m = random_write_insn(cls, rng);
                uint32_t recent = 0;
                for (size_t k = moves.size() >= 2 ? moves.size() - 2 : 0; k < moves.size(); k++)
                    recent |= moves[k].writes;
                if (m.reads & recent) continue;
                moves.push_back(m);
                p.words.push_back(m.word);
                classes_seen.insert(cls);
                for (const atlas_access &a : pipe_atlas_insn(m.word).access)
                    writes += a.write;
            }
            p.data_seed = uint32_t(rng.next());
            const uint32_t modes[] = {0x300, 0x700, 0xb00, 0x2300};
            const uint32_t sr = modes[rng.next() % 4];
            p.regs.push_back({reg_sr, {sr, 0, 0}});
            diff_result r = diff_run(type, p);
            std::string words;
            for (uint32_t w : p.words) {
                char b[10];
                snprintf(b, sizeof b, " $%06x", w);
                words += b;
            }
            EXPECT_TRUE(r.ok()) << type << ", sr $" << std::hex << sr << ":" << words << "\n"
                                << r.text();
            EXPECT_EQ(r.instructions, 6 + diff_drain_nops) << type << ":" << words;
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ":" << words << ": " << broken;
        }
    }
    EXPECT_EQ(int(classes_seen.size()), write_class_count) << "every class drawn";
    EXPECT_GT(writes, 0) << "writes drawn";
}

// The short-absolute moves of an address or offset register (classes 2
// and 4), reading and writing, at random: each loads r or n from the
// seeded data or stores it, and the registers loaded are only stored
// again (no address is formed from a random word), so the drained
// pipeline compares every register they reach.
TEST(DiffMoves, RandomAddressRegisterShortAbsoluteFormsAgreeInFull) {
    fuzz_rng rng(fuzz_seed(5603));
    const int iterations = fuzz_iterations(8);
    std::set<int> classes_seen;
    for (const char *type : diff_types) {
        for (int i = 0; i < iterations; i++) {
            diff_program p = random_program();
            for (int k = 0; k < 6; k++) {
                const int cls = rng.next() % 2 ? 2 : 4;
                uint32_t w;
                do
                    w = random_word(class_row(cls), rng);
                while (!legal_one_word(w));
                p.words.push_back(w);
                classes_seen.insert(cls);
            }
            p.data_seed = uint32_t(rng.next());
            const diff_result r = diff_run(type, p);
            expect_agrees_in_full(type, p, r);
            EXPECT_EQ(r.instructions, 6 + diff_drain_nops) << type;
            for (const std::string &broken : diff_check_timing(r.timing))
                ADD_FAILURE() << type << ": " << broken;
        }
    }
    EXPECT_EQ(classes_seen, (std::set<int>{2, 4})) << "both classes drawn";
}

// -- the harness finds faults --

// The decoders with one bit of one vector flipped: decoder 'a' or 'b',
// vector 1-3.
char flipped_decoder = 'a';
int flipped_word = 1, flipped_bit = 0;
void flip(char decoder, uint32_t *w1, uint32_t *w2, uint32_t *w3) {
    if (decoder != flipped_decoder) return;
    uint32_t *w = flipped_word == 1 ? w1 : flipped_word == 2 ? w2 : w3;
    w[flipped_bit / 32] ^= 1u << (flipped_bit % 32);
}
void flipped_decode_a(cycle_ctx *ctx) {
    pipe_generated_decoders().a(ctx);
    flip('a', ctx->ctl_a1, ctx->ctl_a2, ctx->ctl_a3);
}
void flipped_decode_b(cycle_ctx *ctx) {
    pipe_generated_decoders().b(ctx);
    flip('b', ctx->ctl_b1, ctx->ctl_b2, ctx->ctl_b3);
}
constexpr pipe_decoders flipped = {.a = flipped_decode_a, .b = flipped_decode_b};

// The lockstep comparisons and the timing rules hold.
bool clean(const diff_result &r) {
    return r.lockstep_ok() && diff_check_timing(r.timing).empty();
}

// A fault in a first-stage vector of a parallel move, or in a designed
// term of nop, shows: the instruction goes on past its end, or a memory
// access goes to no space.
TEST(DiffHarness, AFlippedDecoderBitIsReported) {
    struct restore {
        ~restore() { pipe_set_decoders(nullptr); }
    } restore_decoders;
    const diff_program moves = with_regs({"move x0,a", "tfr x0,b y1,a", "move a,y1", "add x0,a"});
    const diff_program memory =
        with_regs({"move x:(r0)+,x0 y:(r4)+,y0", "move x1,x:(r0)+", "move y1,y:(r4)+"});
    ASSERT_TRUE(clean(diff_run("dogwood-a", moves)));
    ASSERT_TRUE(clean(diff_run("dogwood-a", memory)));
    struct flip_case {
        const char *what;
        const diff_program &program;
        char decoder;
        int word, bit;
    };
    const flip_case flips[] = {
        {"A3 end of a parallel move", moves, 'a', 3, cw3("end").bit},
        {"B3 end of nop", moves, 'b', 3, cw3("end").bit},
        {"A2 unit 1 to X memory", memory, 'a', 2, cw2("unit1_x").bit},
        {"A2 unit 2 to Y memory", memory, 'a', 2, cw2("unit2_y").bit},
    };
    for (const flip_case &f : flips) {
        flipped_decoder = f.decoder;
        flipped_word = f.word;
        flipped_bit = f.bit;
        pipe_set_decoders(&flipped);
        EXPECT_FALSE(clean(diff_run("dogwood-a", f.program))) << f.what;
    }
    // The condition-force term of ifcc comes from A3's condition-code
    // select: without it a false condition no longer skips the operation,
    // which only the pipeline's own registers show.
    pipe_set_decoders(nullptr);
    const diff_program conditional = with_regs({"tst a", "add x0,a ifeq", "sub y1,b ifeq.u"});
    ASSERT_TRUE(diff_run("dogwood-a", conditional).ok());
    flipped_decoder = 'a';
    flipped_word = 3;
    flipped_bit = cw3("cc_a_low").bit;
    pipe_set_decoders(&flipped);
    EXPECT_FALSE(diff_run("dogwood-a", conditional).ok()) << "A3 condition from bits 8-11 of ifcc";
}

// A read that the step makes and the pipeline never made is reported as
// such, also where memory holds 0 and the words read compare equal: with
// A2's unit-1-to-X term flipped off, the X read of a dual move is made by
// no one, and x:$1234 holds 0 (the Y read still takes its word).
TEST(DiffHarness, AReadThePipelineHadNotMadeIsReported) {
    struct restore {
        ~restore() { pipe_set_decoders(nullptr); }
    } restore_decoders;
    diff_program p = with_regs({"move x:(r0)+,x1 y:(r4)+,y0"});
    p.regs.push_back({reg_r0, {0x1234, 0, 0}});
    const diff_result plain = diff_run("dogwood-a", p);
    ASSERT_TRUE(plain.ok()) << plain.text();
    flipped_decoder = 'a';
    flipped_word = 2;
    flipped_bit = cw2("unit1_x").bit;
    pipe_set_decoders(&flipped);
    const diff_result r = diff_run("dogwood-a", p);
    bool named = false;
    for (const std::string &d : r.differences)
        named = named || d.find("reads the pipeline had not made (answered 0) x:$001234=$000000") != std::string::npos;
    EXPECT_TRUE(named) << r.text();
}

// The read observer sees every read of fast mode, the plain memory
// lane's included, in order and with the values read: the two reads of a
// dual X:Y move.
std::vector<std::tuple<int32_t, uint32_t, uint32_t>> observed;
void observe(int32_t space, uint32_t addr, uint32_t value) {
    observed.emplace_back(space, addr, value);
}

TEST(DiffHarness, TheReadObserverSeesFastModeReads) {
    dev_delete_all();
    headless_install(false);
    gui_active = 0;
    quit_on_error = 0;
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    dev_make_current(0);
    dev_states[0]->sim->fast_mode = 1;
    asm_assemble_line("move x:(r0)+,x0 y:(r4)+,y0", 0x40);
    ASSERT_EQ(asm_result.status, 1);
    const uint32_t words[2] = {asm_result.word0, 0};
    core_mem_write_words(space_p, 0x40, 2, words);
    const uint32_t xv = 0x3456, yv = 0x4321;
    core_mem_write(space_x, 0x10, &xv);
    core_mem_write(space_y, 0x20, &yv);
    const uint32_t r0[3] = {0x10, 0, 0}, r4[3] = {0x20, 0, 0}, pc[3] = {0x40, 0, 0};
    dev_reg_write(0, 0, reg_r0, r0);
    dev_reg_write(0, 0, reg_r4, r4);
    dev_reg_write(0, 0, reg_pc, pc);
    observed.clear();
    fsim_read_watch = observe;
    const auto before = dev_debugs[0]->hist_count;
    for (int k = 0; k < 8 && dev_debugs[0]->hist_count == before; k++)
        dev_step_cycle(0);
    fsim_read_watch = nullptr;
    dev_delete_all();
    using read = std::tuple<int32_t, uint32_t, uint32_t>;
    const std::vector<read> want = {{space_x, 0x10, xv}, {space_y, 0x20, yv}};
    EXPECT_EQ(observed, want);
}

} // namespace
