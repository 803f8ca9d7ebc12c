// The undefined opcodes in the cycle model: the atlas over every word of
// their classes, and whole runs of a sample of each class on the device
// types of the harness.  In mode 0 such a word walks the decoder's invalid
// sequence and raises the illegal-instruction request; fast mode runs it
// as nop.  The harness gives fast mode the same request at the instruction
// where mode 0 took it, so both then run the two words at the vector and
// the runs compare as usual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_reg.h"
#include "core/insn_check.h"
#include "core/insn_class.h"
#include "pipeline/pipe_atlas_family.h"
#include "tests/pipeline/diff_family.h"

namespace {

constexpr uint32_t pend_illegal = 0x4; // the core's illegal-instruction request

// Every word of the undefined classes decodes to the illegal-instruction
// request after nine steps, moves the pc past the word and does nothing
// else (the first step's memory read of the classes that have one aside),
// vsl's undefined neighbours included (the merge drops vsl's reads and
// stores for them).  Every word is compared, and every one is undefined.
TEST(UndefFamilyAtlas, EveryWordWalksToTheIllegalRequest) {
    const diff_family_atlas_result r = diff_family_atlas(diff_family_named("undef"));
    EXPECT_EQ(r.check.differing, 0u) << diff_family_atlas_text(r.check);
    EXPECT_EQ(r.check.unended, 0u);
    EXPECT_EQ(r.check.undefined, r.check.checked);
    EXPECT_EQ(r.check.reserved_reg, 0u);
    EXPECT_EQ(r.check.checked, r.words);
    // 128,415 of class 108 with bits 23-20 clear, 16 x 4096, 4 x 2048 + 8192,
    // 4 x 4096 and $000202.
    EXPECT_EQ(r.words, 128415u + 16u * 4096u + 3u * 2048u + 8192u + 4u * 4096u + 1u);
}

// A word of each kind of first step, against what the atlas must show:
// the illegal-instruction request, nine steps, one word, the pc moving
// past it; the bit-branch forms of $0c8000-$0dbfff on memory read their
// operand's space in the first step.  Before the invalid walk's rows were
// in the leaves of opcode digits $a-$d, those words never ended.
TEST(UndefFamilyAtlas, RequestStepsAndReadsByForm) {
    struct row {
        uint32_t word;
        uint8_t read_space; // 0: no access
    };
    const row rows[] = {
        {0x000202, 0}, {0x000007, 0}, {0x0c8000, 1}, {0x0c8040, 2}, {0x0d8020, 1}, {0x0ca05f, 2},
        {0x0c8080, 0}, {0x0dc0a0, 0}, {0x0c80b0, 0}, {0x0cc000, 0}, {0x0dffff, 0}, {0x060010, 0},
        {0x06ffdf, 0}, {0x048000, 0}, {0x04bfff, 0}, {0x0af7c5, 0}, {0x0d7fff, 0},
        // vsl's undefined neighbours: vsl's rows take them, the merge
        // drops their reads and stores.
        {0x0ac0c1, 0}, {0x0ac0df, 0}, {0x0aefcf, 0}, {0x0af3c2, 0},
    };
    for (const row &w : rows) {
        ASSERT_EQ(core_insn_check(w.word, 0, 0, 0), insn_check_undefined) << std::hex << w.word;
        atlas_start s;
        s.word = w.word;
        const atlas_run run = pipe_atlas_decode(s);
        EXPECT_TRUE(run.ended) << std::hex << w.word;
        EXPECT_EQ(run.summary.request, 0x4) << std::hex << w.word;
        EXPECT_EQ(int(run.summary.steps), 9) << std::hex << w.word;
        EXPECT_EQ(run.summary.sequential, 1) << std::hex << w.word;
        EXPECT_EQ(run.summary.two_word, 0) << std::hex << w.word;
        if (w.read_space) {
            ASSERT_EQ(run.summary.access.size(), 1u) << std::hex << w.word;
            EXPECT_EQ(run.summary.access[0].space, w.read_space) << std::hex << w.word;
            EXPECT_EQ(run.summary.access[0].write, 0) << std::hex << w.word;
        } else {
            EXPECT_TRUE(run.summary.access.empty()) << std::hex << w.word;
        }
        EXPECT_TRUE(run.summary == pipe_atlas_insn(w.word)) << std::hex << w.word;
        EXPECT_TRUE(pipe_cycle_model_carries(w.word)) << std::hex << w.word;
    }
}

// The words the runs take: the first, a middle and the last word of each
// class (those of class 108 spread over its ranges).
std::vector<uint32_t> sample_words() {
    std::vector<uint32_t> first(insn_class_count, 0), last(insn_class_count, 0);
    std::vector<std::vector<uint32_t>> spread(insn_class_count);
    const atlas_family &f = diff_family_named("undef");
    uint32_t seen = 0;
    for (uint32_t w = 0; w < 0x100000; w++) {
        if (pipe_atlas_family_of(w) != &f || !pipe_cycle_model_carries(w)) continue;
        const insn_class c = core_insn_class(w);
        if (!first[c]) first[c] = w ? w : 1;
        last[c] = w;
        if (c == 108 && (seen++ % 9000) == 0) spread[c].push_back(w);
    }
    std::vector<uint32_t> out;
    for (int c = 0; c < insn_class_count; c++) {
        if (!last[c]) continue;
        out.push_back(first[c]);
        out.push_back(last[c]);
        for (uint32_t w : spread[c])
            out.push_back(w);
    }
    return out;
}

// Each sampled word runs between two increments on the four device types
// of the harness: mode 0 enters the illegal-instruction vector ($04,
// whose two words count the entries in r5) right behind the word, fast
// mode gets the request there, and the runs agree at every boundary.  The
// word takes the walk's nine cycles and the vector's first word completes
// two cycles later, as after a trap.  A second undefined word in the
// vector's handler of a long interrupt is taken again inside it.
TEST(UndefFamily, SampledWordsTakeTheIllegalVectorInFull) {
    const std::vector<uint32_t> words = sample_words();
    ASSERT_GE(words.size(), 60u);
    for (const char *type : diff_types) {
        for (uint32_t w : words) {
            diff_program p;
            p.words = {0x000008, w, 0x00000a, 0x000008};           // inc a, the word, inc b, inc a
            p.code = {{0x04, {"move (r5)+", "inc b"}}};            // the vector: a fast interrupt
            p.path = 4 + 2 + diff_drain_nops;
            p.regs = {diff_reg{reg_r5, {0, 0, 0}}, diff_reg{reg_a, {0, 0, 0}}};
            p.irqs = {diff_irq{.pend_a = pend_illegal, .vector = 0x04, .model_raises = true}};
            const diff_result d = diff_run(type, p);
            const std::string where = std::string(type) + ", word $" + [&] {
                char b[8];
                snprintf(b, sizeof b, "%06x", w);
                return std::string(b);
            }();
            ASSERT_TRUE(d.ok()) << where << ":\n" << d.text();
            ASSERT_EQ(d.irq_entries.size(), 1u);
            EXPECT_EQ(d.irq_entries[0], 1) << where; // behind the word itself
            EXPECT_EQ(d.irq_cycles_model[0], -1) << where; // no raising cycle to count from
            const diff_timing &t = d.timing;
            ASSERT_GE(t.done_cycles.size(), 4u) << where;
            EXPECT_EQ(t.retired[1], 0x41u) << where;
            EXPECT_EQ(t.retired[2], 0x04u) << where;
            EXPECT_EQ(t.done_cycles[2] - t.done_cycles[1], 9 + 2) << where;
            EXPECT_TRUE(t.report_words.empty()) << where;
        }
    }
}

} // namespace

namespace {

// Once illegal has entered its vector, a later irqa is taken as usual in
// both modes.  Before the cycle model entered the vector, its sequencer
// waited for that vector's fetch for good and took no later interrupt.
TEST(ExcFamilyAfter, IrqaAfterTheInstructionIllegal) {
    for (const char *type : {"dogwood-a", "dogwood-g"}) {
        for (int cycle : {3, 9, 15}) {
            diff_program p;
            p.lines = {"inc a", "illegal", "inc b"};
            for (int k = 0; k < 10; k++)
                p.lines.push_back("inc a");
            p.code = {{0x04, {"inc b", "inc b"}}, {0x10, {"inc b", "asl a"}}};
            p.path = int(p.lines.size()) + 2 + 2 + diff_drain_nops;
            p.regs = {diff_reg{reg_iprc, {0x5, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
            p.irqs = {diff_irq{0x100, cycle, 0x10}};
            const diff_result d = diff_run(type, p);
            const std::string where = std::string(type) + ", cycle " + std::to_string(cycle);
            EXPECT_TRUE(d.ok()) << where << ":\n" << d.text();
            ASSERT_EQ(d.irq_entries.size(), 1u);
            EXPECT_GE(d.irq_entries[0], 0) << where;
        }
    }
}

// The stack error enters its vector (vba + 2) in both modes, and irqa is
// taken after it.  The harness finds the cycle model's entry itself and
// gives fast mode its stack-error request at that instruction (holding
// back its own).  Before, the cycle model's sequencer waited for good at
// vector 2's fetch and took no later interrupt, and fast mode raised no
// stack error at all.
TEST(ExcFamilyAfter, IrqaAfterAStackError) {
    for (int cycle : {20, 25, 30}) {
        diff_program p;
        p.lines = std::vector<std::string>(16, "movec x1,ssh");
        for (int k = 0; k < 12; k++)
            p.lines.push_back("inc a");
        p.code = {{0x02, {"inc b", "inc b"}}, {0x10, {"inc b", "asl a"}}};
        p.path = int(p.lines.size()) + 2 + diff_drain_nops; // (and the stack error's two words)
        p.regs = {diff_reg{reg_iprc, {0x5, 0, 0}}, diff_reg{reg_sr, {0, 0, 0}}};
        p.irqs = {diff_irq{0x100, cycle, 0x10}};
        const diff_result d = diff_run("dogwood-a", p);
        EXPECT_TRUE(d.ok()) << "cycle " << cycle << ":\n" << d.text();
        ASSERT_EQ(d.irq_entries.size(), 1u);
        EXPECT_GE(d.irq_entries[0], 0) << "cycle " << cycle;
        ASSERT_EQ(d.stack_error_entries.size(), 1u) << "cycle " << cycle;
        EXPECT_GE(d.stack_error_entries[0], 15) << "cycle " << cycle;
    }
}

} // namespace
