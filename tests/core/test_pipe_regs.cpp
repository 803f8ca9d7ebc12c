// The instruction-level register file: deferred writes, immediate program
// controller registers, move-source scaling and limiting, destination
// alignment and the system stack with its extension.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "core/pipe_regs.h"

namespace {

// Keyed by space and then address, the reverse of the callbacks' argument order. Looking up a
// missing key inserts 0, so memory that was never written reads as 0. These containers are global
// because the bound callbacks are plain functions with no pointer to the fixture, and SetUp clears
// them for each test.
std::map<std::pair<int, uint32_t>, uint32_t> fake_mem;
std::vector<uint32_t> remapped;
std::vector<int> notified;

uint32_t mem_read(uint32_t addr, int space) {
    return fake_mem[{space, addr}];
}
void mem_write(uint32_t addr, int space, uint32_t value) {
    fake_mem[{space, addr}] = value;
}
void remap(uint32_t omr) {
    remapped.push_back(omr);
}
void notify(int, int reg) {
    notified.push_back(reg);
}

struct PipeRegs : ::testing::Test {
    // Allocated with the fixture rather than in SetUp, so a test that calls SetUp again keeps the
    // same context and leaks nothing.
    cycle_ctx *ctx = new cycle_ctx{};
    uint32_t flags[core_table_rows] = {};
    uint32_t masks[core_table_rows];

    void SetUp() override {
        // Each mask holds the writable bits of one register: 24 by default, narrowed below to 16
        // for the address and program controller registers, to 8 for the accumulator extensions
        // and to 0x9f77 for omr.
        for (uint32_t &m : masks)
            m = 0xffffff;
        for (int r :
             {reg_ep, reg_la, reg_lc, reg_pc, reg_sc, reg_sp, reg_sr, reg_ssh, reg_ssl, reg_sz})
            masks[r] = 0xffff;
        for (int r = reg_r0; r <= reg_r7; r++)
            masks[r] = 0xffff;
        masks[reg_a2] = masks[reg_b2] = 0xff;
        masks[reg_omr] = 0x9f77;
        fake_mem.clear();
        remapped.clear();
        notified.clear();
        // Binding also empties the write queue, which lets a test call SetUp again to get rid of
        // pending writes.
        pipe_bind_parts({.ctx = ctx,
                         .flags = flags,
                         .flag_count = core_table_rows,
                         .masks = masks,
                         .remap = remap,
                         .memory = {mem_read, mem_write},
                         .notify = notify});
    }
    void TearDown() override { delete ctx; }

    // Takes the accumulator as 16-bit values and stores the two main words left-aligned in their
    // 24 bits, so 0x1234 becomes 0x123400. The extension stays right-aligned.
    void set_acc(uint32_t e, uint32_t m, uint32_t w) {
        ctx->regs[reg_a2] = e;
        ctx->regs[reg_a1] = m << 8;
        ctx->regs[reg_a0] = w << 8;
    }
};

TEST_F(PipeRegs, DataWritesWaitForTheEndOfTheInstruction) {
    ctx->regs[reg_x0] = 0x111100;
    pipe_write_register(reg_x0, 0x222200);
    EXPECT_EQ(pipe_read_register(reg_x0), 0x111100u) << "reads see the old value";
    pipe_write_register(reg_x0, 0x333300);
    pipe_write_register(reg_r1, 0x1234);
    // Both writes to x0 keep an entry of their own. They are not merged; the later one wins only
    // because entries are applied in order.
    EXPECT_EQ(pipe_write_queue_count(), 3);
    pipe_apply_write_queue();
    EXPECT_EQ(ctx->regs[reg_x0], 0x333300u) << "the later of two writes stays";
    EXPECT_EQ(ctx->regs[reg_r1], 0x1234u);
    EXPECT_EQ(pipe_write_queue_count(), 0);
    EXPECT_EQ(flags[reg_x0] & reg_mark_written, reg_mark_written);
    EXPECT_EQ(flags[reg_x] & reg_mark_written, reg_mark_written) << "the whole register too";
}

TEST_F(PipeRegs, BindingTheSamePartsAgainRestoresTheDefaultNotify) {
    flags[reg_r1] = reg_has_output;
    pipe_write_register(reg_r1, 1);
    pipe_apply_write_queue();
    EXPECT_EQ(notified, std::vector<int>{reg_r1}) << "the notify bound with the parts";
    // Same context, flags and masks, but no notify given. A binding that skipped its work because
    // the parts are unchanged would keep the old callback and add a second entry to the list.
    pipe_bind_core(ctx, flags, core_table_rows, masks, remap);
    pipe_write_register(reg_r1, 2);
    pipe_apply_write_queue();
    EXPECT_EQ(notified.size(), 1u) << "the default notify once the same parts are bound";
}

TEST_F(PipeRegs, ProgramControllerRegistersChangeAtOnce) {
    pipe_write_register(reg_sr, 0x0301);
    pipe_write_register(reg_lc, 7);
    pipe_write_register(reg_ep, 0x40);
    pipe_write_register(reg_sc, 0x25);
    EXPECT_EQ(pipe_write_queue_count(), 0);
    EXPECT_EQ(ctx->regs[reg_sr], 0x0301u);
    EXPECT_EQ(ctx->regs[reg_lc], 7u);
    EXPECT_EQ(ctx->regs[reg_ep], 0x40u);
    EXPECT_EQ(pipe_read_register(reg_sc), 0x05u) << "sc keeps 5 bits";
    // pc has its storage in insn_pc, outside the register array, and next_pc likewise has its own
    // field.
    pipe_write_register(reg_pc, 0x123);
    EXPECT_EQ(ctx->insn_pc, 0x123u);
    EXPECT_EQ(pipe_read_register(reg_pc), 0x123u);
    pipe_write_register(reg_next_pc, 0x200);
    EXPECT_EQ(ctx->next_pc, 0x200u);
}

TEST_F(PipeRegs, OmrLosesReservedBitsAndRemaps) {
    pipe_write_register(reg_omr, 0xffff);
    EXPECT_EQ(ctx->regs[reg_omr], 0x9f77u);
    // The remap must run once for the write and must receive the value after masking, not the
    // 0xffff that was passed in.
    ASSERT_EQ(remapped.size(), 1u);
    EXPECT_EQ(remapped[0], 0x9f77u);
}

TEST_F(PipeRegs, ReadsAreMarkedAndMasked) {
    // The stored word is wider than the register on purpose: the mask applies on reading too, so
    // 0x1ff comes back as 0xff.
    ctx->regs[reg_a2] = 0x1ff;
    EXPECT_EQ(pipe_read_register(reg_a2), 0xffu);
    EXPECT_EQ(flags[reg_a2] & reg_mark_read, reg_mark_read);
    EXPECT_EQ(flags[reg_a] & reg_mark_read, reg_mark_read);
    EXPECT_EQ(pipe_read_register(200), 0u) << "codes without a word read as 0";
}

TEST_F(PipeRegs, OutputFilesOfTheWholeRegisterHearQueuedParts) {
    // The output file sits on the whole register only, so a write to the part a1 has to be
    // reported under reg_a, and not before the queue is applied.
    flags[reg_a] = 0x800000;
    pipe_write_register(reg_a1, 0x100);
    EXPECT_TRUE(notified.empty());
    pipe_apply_write_queue();
    EXPECT_EQ(notified, std::vector<int>{reg_a});
    notified.clear();
    // The two pokes bypass the queue and differ in who hears of them: the part poke tells nobody
    // here, while the ordinary poke of a2 reports the whole register at once.
    pipe_poke_register_part(reg_a0, 0x200);
    EXPECT_TRUE(notified.empty()) << "the part poke leaves the whole register alone";
    pipe_poke_register(reg_a2, 1);
    EXPECT_EQ(notified, std::vector<int>{reg_a});
}

TEST_F(PipeRegs, EntriesAfterOneWithOutputFilesAreAppliedAndNotifiedInOrder) {
    // One mark is on a whole register and the other on a single word, so x0 is reported as reg_x
    // but y0 under its own code. Entries without output files lie before, between and after them,
    // to show that a notify doesn't cut the rest of the queue short.
    flags[reg_x] = reg_has_output;
    flags[reg_y0] = reg_has_output;
    pipe_write_register(reg_r0, 0x10);
    pipe_write_register(reg_x0, 0x111100);
    pipe_write_accumulator(reg_a0, 0x123456, 0x789abc, 0x1ff);
    pipe_write_register(reg_y0, 0x222200);
    pipe_write_register(reg_r1, 0x11);
    pipe_apply_write_queue();
    EXPECT_EQ(notified, (std::vector<int>{reg_x, reg_y0}));
    EXPECT_EQ(ctx->regs[reg_r0], 0x10u);
    EXPECT_EQ(ctx->regs[reg_x0], 0x111100u);
    EXPECT_EQ(ctx->regs[reg_a0], 0x123456u);
    EXPECT_EQ(ctx->regs[reg_a1], 0x789abcu);
    EXPECT_EQ(ctx->regs[reg_a2], 0xffu) << "the extension keeps its writable bits";
    EXPECT_EQ(ctx->regs[reg_y0], 0x222200u);
    EXPECT_EQ(ctx->regs[reg_r1], 0x11u);
    for (int r : {reg_r0, reg_x0, reg_x, reg_a0, reg_a1, reg_a2, reg_a, reg_y0, reg_y, reg_r1})
        EXPECT_EQ(flags[r] & reg_mark_written, reg_mark_written) << "register " << r;
    EXPECT_EQ(pipe_write_queue_count(), 0);
}

// One accumulator value, the scaling mode and the code read through, with the expected result and
// the two sr bits that the read may set: 0x40 for limiting and 0x80 for S.
struct SourceCase {
    uint32_t e, m, w; // a2, a1 and a0 (16-bit values)
    uint32_t scale;   // sr S1:S0
    uint32_t code;
    uint32_t expect;
    bool limited;
    bool scaled_bit; // S
};

TEST_F(PipeRegs, AccumulatorMoveSourcesAreScaledAndLimited) {
    // Scale 1 halves and scale 2 doubles the value before the limit test. 0x4000:8000 doubled is
    // 0x8001, too big for a signed 16-bit word, so 0x7fff comes out; 0x01:0000 halved is 0x8000
    // and is limited as well. With extension 0xff, 0x8000 just fits and passes unlimited. The low
    // word is limited to 0xffff for a positive value and to 0 for a negative one, and halving
    // 0x1234:5678 gives the low word 0x2b3c.
    const SourceCase cases[] = {
        {0x00, 0x8000, 0x0000, 0, reg_a, 0x007fff, true, false},
        {0xff, 0x8000, 0x0000, 0, reg_a, 0xff8000, false, false},
        {0x00, 0x4000, 0x8000, 2, reg_a, 0x007fff, true, false},
        {0x01, 0x0000, 0x0000, 1, reg_a, 0x007fff, true, false},
        {0x00, 0x8000, 0x0000, 0, reg_a_lim_lo, 0xffff, true, false},
        {0xff, 0x0000, 0x0000, 0, reg_a_lim_hi, 0xff8000, true, false},
        {0xff, 0x0000, 0x0000, 0, reg_a_lim_lo, 0x0000, true, false},
        {0x00, 0x4000, 0x0000, 0, reg_a, 0x004000, false, true},
        {0x00, 0x6000, 0x0000, 0, reg_a, 0x006000, false, false},
        {0x00, 0x1234, 0x5678, 0, reg_a_lim_lo, 0x5678, false, false},
        {0x00, 0x1234, 0x5678, 1, reg_a_lim_lo, 0x2b3c, false, false},
        {0x00, 0x1234, 0x8000, 2, reg_a, 0x2469, false, true},
        {0x80, 0x0000, 0x0000, 0, reg_a, 0xff8000, true, false},
    };
    for (const SourceCase &c : cases) {
        set_acc(c.e, c.m, c.w);
        // Writing the whole of sr sets the scaling bits and also clears L and S, so a bit left by
        // the previous case can't satisfy this one.
        ctx->regs[reg_sr] = c.scale << 10;
        uint32_t v = pipe_read_source_register(c.code);
        SCOPED_TRACE(testing::Message() << std::hex << c.e << ":" << c.m << ":" << c.w << " scale "
                                        << c.scale << " code " << std::dec << c.code);
        EXPECT_EQ(v, c.expect);
        EXPECT_EQ((ctx->regs[reg_sr] & 0x40) != 0, c.limited);
        EXPECT_EQ((ctx->regs[reg_sr] & 0x80) != 0, c.scaled_bit);
    }
}

TEST_F(PipeRegs, DataRegisterSourcesAreRightAligned) {
    // Data words sit in the upper 16 of their 24 bits and are shifted down by 8 when moved. An
    // extension has no such shift but is sign-extended from bit 7, so 0x80 gives 0xffff80 and 0x7f
    // stays as it is.
    ctx->regs[reg_x1] = 0x123400;
    EXPECT_EQ(pipe_read_source_register(reg_x1), 0x1234u);
    ctx->regs[reg_b2] = 0x80;
    EXPECT_EQ(pipe_read_source_register(reg_b2), 0xffff80u);
    ctx->regs[reg_b2] = 0x7f;
    EXPECT_EQ(pipe_read_source_register(reg_b2), 0x7fu);
}

TEST_F(PipeRegs, DestinationWritesAlignAndSignExtend) {
    // A move into the whole accumulator fills all three words: the value goes left-aligned into
    // a1, a0 is cleared, and a2 repeats bit 15. So 0x1234 leaves a2 at 0, while 0x8000 sets it to
    // 0xff.
    pipe_write_dest_register(reg_a, 0x1234);
    pipe_apply_write_queue();
    EXPECT_EQ(ctx->regs[reg_a2], 0u);
    EXPECT_EQ(ctx->regs[reg_a1], 0x123400u);
    EXPECT_EQ(ctx->regs[reg_a0], 0u);
    pipe_write_dest_register(reg_a, 0x8000);
    pipe_apply_write_queue();
    EXPECT_EQ(ctx->regs[reg_a2], 0xffu);
    // A move to the low-word code touches b0 alone. Address registers such as r2 take the value
    // without the 8-bit shift that data registers get.
    pipe_write_dest_register(reg_b_lim_lo, 0xabcd);
    pipe_write_dest_register(reg_y0, 0x12345);
    pipe_write_dest_register(reg_r2, 0x5555);
    pipe_apply_write_queue();
    EXPECT_EQ(ctx->regs[reg_b0], 0xabcd00u);
    EXPECT_EQ(ctx->regs[reg_y0], 0x234500u) << "only 16 bits move";
    EXPECT_EQ(ctx->regs[reg_r2], 0x5555u);
}

TEST_F(PipeRegs, StackWithoutExtensionSetsSeAndKeepsIt) {
    // The push increments the pointer first: 15 becomes 16, whose low four bits select slot 0
    // while bit 4 remains as SE.
    ctx->regs[reg_sp] = 15;
    pipe_stack_push(0xabc);
    EXPECT_EQ(ctx->regs[reg_sp], 0x10u) << "SE set, pointer 0";
    EXPECT_EQ(ctx->ssh_stack[0], 0xabcu);
    EXPECT_EQ(pipe_stack_pop(), 0xabcu);
    EXPECT_EQ(ctx->regs[reg_sp] & 0x10, 0x10u) << "a pop leaves SE";
    pipe_write_dest_register(reg_sp, 3);
    EXPECT_EQ(ctx->regs[reg_sp], 3u) << "an explicit move clears it";
    pipe_write_register(reg_ssh, 0x77); // a push
    EXPECT_EQ(ctx->regs[reg_sp], 4u);
    // Writing ssh moves sp and writing ssl does not, so ssh must come first for both halves to
    // share slot 4. Reading goes the other way round: ssl first, because reading ssh pops the
    // entry.
    pipe_write_register(reg_ssl, 0x66);
    EXPECT_EQ(ctx->ssl_stack[4], 0x66u);
    EXPECT_EQ(pipe_read_register(reg_ssl), 0x66u);
    EXPECT_EQ(pipe_read_register(reg_ssh), 0x77u) << "reading ssh pops";
    EXPECT_EQ(ctx->regs[reg_sp], 3u);
}

// ssh and ssl are 16-bit registers: a 24-bit word moved into them (an
// accumulator limited to $ff8000, x1) keeps its low 16 bits, so a spill
// to memory and the stack view show the same word as the cycle model.
TEST_F(PipeRegs, StackWordsKeepSixteenBits) {
    ctx->regs[reg_sp] = 0;
    pipe_write_register(reg_ssh, 0xff8000);
    pipe_write_register(reg_ssl, 0x123456);
    EXPECT_EQ(ctx->ssh_stack[1], 0x8000u);
    EXPECT_EQ(ctx->ssl_stack[1], 0x3456u);
    EXPECT_EQ(pipe_read_register(reg_ssh), 0x8000u);
}

TEST_F(PipeRegs, StackExtensionSpillsAndFills) {
    ctx->regs[reg_omr] = 0x1000; // SEN, extension in X
    ctx->regs[reg_ep] = 0x100;
    // Far above the fifteen pushes made here, so the overflow flag plays no part in this test.
    ctx->regs[reg_sz] = 0x40;
    int count = 0, dir = 0;
    for (uint32_t i = 1; i <= 15; i++) {
        // Each pass plays one instruction: clear the requests, do the stack work, ask what has to
        // move, then transfer it. count and dir live outside the loop so that the values of the
        // fifteenth push can be checked after it.
        pipe_stack_request_clear();
        pipe_write_register(reg_ssh, 0x1000 + i);
        pipe_write_register(reg_ssl, 0x2000 + i);
        pipe_stack_request(&count, &dir);
        if (i < 15) {
            EXPECT_EQ(count, 0) << "push " << i;
        }
        pipe_stack_extension_transfer(count, dir);
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(dir, 1);
    EXPECT_EQ((fake_mem[{1, 0x100}]), 0x2001u) << "the oldest entry spills, ssl first";
    EXPECT_EQ((fake_mem[{1, 0x101}]), 0x1001u);
    // An entry takes two words, ssl and then ssh, so ep advances by 2. sp still counts all 15
    // entries while sc counts the 14 left on chip; their difference is the number of entries
    // spilled.
    EXPECT_EQ(ctx->regs[reg_ep], 0x102u);
    EXPECT_EQ(ctx->regs[reg_sc], 14u);
    EXPECT_EQ(ctx->regs[reg_sp], 15u);
    EXPECT_NE(ctx->regs[reg_omr] & 0x800, 0u) << "WRP";

    // Popping everything gives the entries back in order; the spilled one
    // is filled back from ep - 2 and ep - 1 before the chip runs short.
    int fills = 0;
    for (uint32_t i = 15; i >= 1; i--) {
        pipe_stack_request_clear();
        // The low half is taken straight from the array before the pop, because the pop returns
        // only ssh and moves sp off the entry.
        uint32_t low = ctx->ssl_stack[ctx->regs[reg_sp] & 0xf];
        EXPECT_EQ(pipe_stack_pop(), 0x1000 + i);
        EXPECT_EQ(low, 0x2000 + i);
        pipe_stack_request(&count, &dir);
        if (count) {
            fills++;
            EXPECT_EQ(dir, 0);
            EXPECT_LT(ctx->regs[reg_sc], 2u) << "fewer than two entries left on chip";
        }
        // This also runs with a count of 0 and must then move nothing, or ep would not end at its
        // base.
        pipe_stack_extension_transfer(count, dir);
    }
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(ctx->regs[reg_ep], 0x100u);
    EXPECT_EQ(ctx->regs[reg_sp], 0u);
}

// A loop's end pops two entries in one instruction; with one entry out
// and two on chip, both pops ask for a fill, but only the one entry out
// comes back: ep stays at its base and sc at sp.
TEST_F(PipeRegs, StackExtensionFillsOnlyTheEntriesOut) {
    ctx->regs[reg_omr] = 0x1000;
    ctx->regs[reg_sz] = 0x40;
    // Three entries in all with two on chip means one is out, and so ep stands one entry, two
    // words, above its base of 0x100.
    ctx->regs[reg_sp] = 3;
    ctx->regs[reg_sc] = 2;
    ctx->regs[reg_ep] = 0x102;
    fake_mem[{1, 0x100}] = 0x2001;
    fake_mem[{1, 0x101}] = 0x1001;
    fake_mem[{1, 0xfe}] = 0x7777; // below the extension's base
    fake_mem[{1, 0xff}] = 0x7777;
    pipe_stack_request_clear();
    pipe_stack_pop();
    pipe_stack_pop();
    // dir starts at 1 so that the 0 expected below must have been stored by the request.
    int count = 0, dir = 1;
    pipe_stack_request(&count, &dir);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(dir, 0);
    // Two fills were asked for, but sp less sc leaves only one entry to bring back. A second fill
    // would read 0xfe and 0xff and lower ep past its base, which the 0x7777 words there would
    // reveal in slot 0.
    pipe_stack_extension_transfer(count, dir);
    EXPECT_EQ(ctx->regs[reg_sp], 1u);
    EXPECT_EQ(ctx->regs[reg_sc], 1u);
    EXPECT_EQ(ctx->regs[reg_ep], 0x100u);
    EXPECT_EQ(ctx->ssh_stack[1], 0x1001u);
    EXPECT_EQ(ctx->ssl_stack[1], 0x2001u);
    EXPECT_NE(ctx->ssh_stack[0], 0x7777u);
}

TEST_F(PipeRegs, StackExtensionFlagsOverflowAndUnderflow) {
    ctx->regs[reg_omr] = 0x1000;
    ctx->regs[reg_sz] = 2;
    ctx->regs[reg_sp] = 2;
    pipe_stack_push(1);
    EXPECT_NE(ctx->regs[reg_omr] & 0x400, 0u) << "EOV when sp reaches sz";
    // Set by hand, so the underflow check doesn't depend on the entry pushed for the overflow
    // check.
    ctx->regs[reg_sp] = 0;
    pipe_stack_pop();
    EXPECT_NE(ctx->regs[reg_omr] & 0x200, 0u) << "EUN when popping at sp 0";
}

// An accumulator written as a whole (queued, or stored at once when nothing
// could tell) leaves what its three words written one by one leave:
// values, marks, the order of output notifies (with output files on a
// word, on the whole register, on neither), a later write of a word
// winning, and a queue too full for all three.
TEST_F(PipeRegs, AccumulatorQueuedWholeActsAsItsThreeWords) {
    struct scenario {
        uint32_t out_code; // register with output files, or 0
        int queued_before; // r0 writes queued first
        bool later_a1;     // a1 written again after the accumulator
    };
    // The sizes near the limit are chosen for the space they leave. With pipe_queue_size - 2
    // writes queued, only two of the first accumulator's three words would fit; with
    // pipe_queue_size - 3, the first fits exactly and the second finds the queue full.
    for (scenario sc :
         {scenario{0, 0, false}, scenario{reg_a1, 0, false}, scenario{reg_a, 1, true},
          scenario{0, 2, true}, scenario{reg_b, 3, false}, scenario{0, pipe_queue_size - 2, false},
          scenario{reg_a2, pipe_queue_size - 3, true}}) {
        // Plays the scenario from a cleared state, either with whole accumulators or word by word,
        // and returns everything observable. Registers and flags are zeroed on each run because
        // the two results are compared in full.
        auto run = [&](bool whole) {
            pipe_clear_write_queue();
            notified.clear();
            for (uint32_t &f : flags)
                f = 0;
            for (uint32_t &w : ctx->regs)
                w = 0;
            if (sc.out_code) flags[sc.out_code] = reg_has_output;
            for (int i = 0; i < sc.queued_before; i++)
                pipe_write_register(reg_r0, i);
            // Two accumulators in a row, so the second one is written with the first either stored
            // already or still waiting. The codes of the low word, middle word and extension are
            // consecutive, which low + 1 and low + 2 rely on.
            for (uint32_t low : {uint32_t(reg_b0), uint32_t(reg_a0)}) {
                if (whole) {
                    pipe_write_accumulator(low, 0x123456, 0xfedcba, 0x1ff);
                } else {
                    pipe_write_register(low, 0x123456);
                    pipe_write_register(low + 1, 0xfedcba);
                    pipe_write_register(low + 2, 0x1ff);
                }
            }
            if (sc.later_a1) pipe_write_register(reg_a1, 0x777700);
            pipe_apply_write_queue();
            std::vector<uint32_t> state(ctx->regs, ctx->regs + core_reg_words);
            state.insert(state.end(), flags, flags + core_table_rows);
            // The notifies follow in the order they happened, with bit 31 set to tell them from
            // register words. Comparing the vectors also compares their length, so a missing or
            // doubled notify fails too.
            for (int n : notified)
                state.push_back(uint32_t(n) | 0x80000000u);
            return state;
        };
        EXPECT_EQ(run(true), run(false))
            << "output on " << sc.out_code << ", " << sc.queued_before << " queued before";
    }
}

// The accumulator is stored at once only with no word of an accumulator
// waiting in the queue and no output files on its words, its whole
// register or sr; emptying the queue in any way lets the next one through.
TEST_F(PipeRegs, AnAccumulatorIsStoredAtOnceOnlyWhenNothingCouldTell) {
    struct scenario {
        const char *name;
        uint32_t queued;   // register written (queued) first, or 0
        int empty_how;     // then 1 apply, 2 clear, 3 bind again
        uint32_t out_code; // register with output files, or 0
        bool at_once;
    };
    for (scenario sc : {
             scenario{"nothing pending", 0, 0, 0, true},
             scenario{"a data word pending", reg_x0, 0, 0, true},
             scenario{"its middle word pending", reg_a1, 0, 0, false},
             scenario{"its extension pending", reg_a2, 0, 0, false},
             scenario{"pending, then applied", reg_a1, 1, 0, true},
             scenario{"pending, then cleared", reg_a1, 2, 0, true},
             scenario{"pending, then bound again", reg_a1, 3, 0, true},
             scenario{"output on its extension", 0, 0, reg_a2, false},
             scenario{"output on the whole register", 0, 0, reg_a, false},
             scenario{"output on sr", 0, 0, reg_sr, false},
         }) {
        // Rebinding empties the queue left from the previous scenario. It doesn't touch the
        // register words or flags, hence the two loops below.
        SetUp();
        for (uint32_t &w : ctx->regs)
            w = 0;
        for (uint32_t &f : flags)
            f = 0;
        if (sc.out_code) flags[sc.out_code] = reg_has_output;
        if (sc.queued) pipe_write_register(sc.queued, 0x111100);
        if (sc.empty_how == 1) pipe_apply_write_queue();
        if (sc.empty_how == 2) pipe_clear_write_queue();
        if (sc.empty_how == 3) SetUp();
        // A pending word of the same accumulator rules out storing at once: with 0x111100 waiting
        // for a1, the later apply would put that older value over 0x789abc.
        pipe_write_accumulator(reg_a0, 0x123456, 0x789abc, 0x1ff);
        // Checked before the apply, the only moment at which the two ways differ. Afterwards both
        // must have left the same values and marks.
        EXPECT_EQ(ctx->regs[reg_a1] == 0x789abcu, sc.at_once) << sc.name;
        EXPECT_EQ(flags[reg_a] & reg_mark_written, sc.at_once ? reg_mark_written : 0u) << sc.name;
        pipe_apply_write_queue();
        EXPECT_EQ(ctx->regs[reg_a0], 0x123456u) << sc.name;
        EXPECT_EQ(ctx->regs[reg_a1], 0x789abcu)
            << sc.name << ": the accumulator's write is the later";
        EXPECT_EQ(ctx->regs[reg_a2], 0xffu) << sc.name;
        for (int r : {reg_a0, reg_a1, reg_a2, reg_a})
            EXPECT_EQ(flags[r] & reg_mark_written, reg_mark_written)
                << sc.name << " register " << r;
        EXPECT_EQ(pipe_write_queue_count(), 0) << sc.name;
    }
}

// An accumulator stored at once still takes its three entries' room: the
// queue is full after the same writes as if it had been queued.
TEST_F(PipeRegs, AnAccumulatorStoredAtOnceKeepsItsRoomInTheQueue) {
    // Leaves room for exactly three entries. The accumulator is stored directly but still uses up
    // that room, so the write to r1 after it finds no space and is stored at once.
    for (int i = 0; i < pipe_queue_size - 3; i++)
        pipe_write_register(reg_r0, i);
    pipe_write_accumulator(reg_a0, 0x123456, 0x789abc, 0x1ff);
    EXPECT_EQ(ctx->regs[reg_a1], 0x789abcu) << "stored at once";
    pipe_write_register(reg_r1, 0x55);
    EXPECT_EQ(ctx->regs[reg_r1], 0x55u) << "the queue is full";
    pipe_apply_write_queue();
    // The first loop left r0 at pipe_queue_size - 4. Finding that value still there after a full
    // queue of new writes shows that all of them were queued and that the reserved room was given
    // back.
    for (int i = 0; i < pipe_queue_size; i++)
        pipe_write_register(reg_r0, i);
    EXPECT_EQ(ctx->regs[reg_r0], uint32_t(pipe_queue_size - 4)) << "the apply frees the room";
    pipe_apply_write_queue();
    EXPECT_EQ(ctx->regs[reg_r0], uint32_t(pipe_queue_size - 1));
}

TEST_F(PipeRegs, AFullQueueTakesFurtherWritesAtOnce) {
    // The queue takes exactly pipe_queue_size entries. One write more is neither dropped nor does
    // it push out an older entry: it goes straight to the register, ahead of those still waiting.
    for (int i = 0; i < pipe_queue_size; i++)
        pipe_write_register(reg_r0, i);
    pipe_write_register(reg_r1, 0x55);
    EXPECT_EQ(ctx->regs[reg_r1], 0x55u);
    pipe_apply_write_queue();
    EXPECT_EQ(ctx->regs[reg_r0], uint32_t(pipe_queue_size - 1));
}

} // namespace

namespace {

TEST_F(PipeRegs, ByteViewsOfSrAndOmrChangeTheirByteAtOnce) {
    // The starting value 0x0300 shows that a byte write leaves the other byte alone: 0x1fe to ccr
    // is cut to 0xfe and gives 0x03fe, then 0x80 to mr gives 0x80fe.
    ctx->regs[reg_sr] = 0x0300;
    pipe_write_register(reg_ccr, 0x1fe);
    EXPECT_EQ(ctx->regs[reg_sr], 0x03feu);
    pipe_write_register(reg_mr, 0x80);
    EXPECT_EQ(ctx->regs[reg_sr], 0x80feu);
    EXPECT_EQ(pipe_read_register(reg_mr), 0x80u);
    EXPECT_EQ(pipe_read_register(reg_ccr), 0xfeu);
    // eom is the upper byte of omr, so 0x12 gives 0x1200, and a write through this view must
    // trigger the memory remap just as a write to omr does.
    pipe_write_register(reg_eom, 0x12);
    EXPECT_EQ(ctx->regs[reg_omr], 0x1200u);
    EXPECT_EQ(remapped.back(), 0x1200u);
    EXPECT_EQ(pipe_write_queue_count(), 0);
    // The code reg_ccr also has a slot in the register array; it must stay 0, so that sr remains
    // the only place where the value is kept.
    EXPECT_EQ(ctx->regs[reg_ccr], 0u) << "no internal word is touched";
}

} // namespace
