// Core support records: display widths and space help per type, the help
// topics (the generated stack-extension listing and interrupt lists), and
// the instruction statistics of the profiler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/core_support_impl.h"
#include "core/core_support_stats.h"
#include "core/insn_cond.h"
#include "core/insn_kind.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "platform/headless.h"

namespace {

// Copies a null-terminated list, so the result no longer depends on the list's storage. A null
// list gives an empty vector.
std::vector<std::string> to_lines(const char *const *l)
{
    std::vector<std::string> v;
    for (; l && *l; l++)
        v.push_back(*l);
    return v;
}

// Finds a help topic by exact name, or returns null. The paging check relies on that null, while
// the interrupt test dereferences the result at once and so needs "int" to exist for its types.
const help_topic *topic(const core_support *cs, const char *name)
{
    for (int i = 0; i < cs->help_count; i++)
        if (!strcmp(cs->help_topics[i].name, name))
            return &cs->help_topics[i];
    return nullptr;
}

TEST(CoreSupport, EveryTypeHasItsRecord)
{
    for (int t = 0; t < dev_type_count; t++) {
        const core_support *cs = dev_core_support(t);
        ASSERT_NE(cs, nullptr) << dev_types[t]->name;
        EXPECT_NE(cs->disassemble, nullptr);
        EXPECT_NE(cs->assemble_line, nullptr);
        // Address comparison: all types must point to the one shared operations object.
        EXPECT_EQ(cs->prof_classes, &core_insn_stats_ops);
        EXPECT_EQ(cs->step_hook, nullptr);
        EXPECT_EQ(cs->space_width[3], 19);
        EXPECT_EQ(cs->space_width[10], 19);
        EXPECT_EQ(cs->space_width[1], 15);
        EXPECT_EQ(cs->space_width[11], 15);
        std::string name = dev_types[t]->name;
        // These five types carry mem_paging as a sixth topic; the others have five.
        bool paging = name == "dogwood-j" || name == "dogwood-f" || name == "dogwood-h" ||
                      name == "dogwood-i" || name == "dogwood-k";
        EXPECT_EQ(cs->help_count, paging ? 6 : 5) << name;
        EXPECT_EQ(topic(cs, "mem_paging") != nullptr, paging) << name;
    }
    // An index just outside either end of the type table must give null, not a neighbouring
    // record.
    EXPECT_EQ(dev_core_support(-1), nullptr);
    EXPECT_EQ(dev_core_support(dev_type_count), nullptr);
}

TEST(CoreSupport, SpaceHelpDiffersInSingleLines)
{
    // Turns a missing help string into "(none)", because building a std::string from a null
    // pointer is undefined.
    auto help = [](const char *type, int space) {
        const char *s = dev_core_support(dev_type_find(type))->space_help[space];
        return std::string(s ? s : "(none)");
    };
    EXPECT_EQ(help("dogwood-a", 30), "external 1X16Mb SRAM (8 bit data) 24 bit words");
    EXPECT_EQ(help("dogwood-d", 30), "external 1X16Mb SRAM (8 bit data)");
    EXPECT_EQ(help("dogwood-c", 18), "external data x ram");
    EXPECT_EQ(help("dogwood-a", 18), "(none)");
    EXPECT_EQ(help("dogwood-j", 11), "paged internal program rom");
    EXPECT_EQ(help("dogwood-f", 12), "Program ROM Page 2");
    EXPECT_EQ(help("dogwood-a", 0), "pe, pi or pr depending upon address and omr value.");
    EXPECT_EQ(help("dogwood-a", 29), "external 1X16Mb SRAM (8 bit data), 16 bit words");
}

TEST(CoreSupport, InterruptListsInTwoColumns)
{
    const char *const *a = topic(dev_core_support(dev_type_find("dogwood-a")), "int")->generate();
    std::vector<std::string> la = to_lines(a);
    ASSERT_EQ(la.size(), 31u);
    EXPECT_EQ(la[0], "     Interrupt Offsets from VBA and Interrupt Sources");
    // The right column starts at character 36: 18 characters of text plus 18 blanks here, 28 plus
    // 8 in row 29.
    EXPECT_EQ(la[1], std::string("$00 Hardware RESET") + std::string(18, ' ') + "$3C Reserved");
    EXPECT_EQ(la[29], std::string("$38 RSI0 Transmit With Excp.") + std::string(8, ' ') +
                          "$74 .. $FE Reserved");
    EXPECT_EQ(la[30], "$3A RSI0 Transmit Last Slot");
    std::vector<std::string> lb =
        to_lines(topic(dev_core_support(dev_type_find("dogwood-b")), "int")->generate());
    EXPECT_EQ(lb[12].substr(0, 8), "$16 IRQD");
    std::vector<std::string> le =
        to_lines(topic(dev_core_support(dev_type_find("dogwood-j")), "int")->generate());
    ASSERT_EQ(le.size(), 53u);
    EXPECT_EQ(le[1].substr(0, 12), "$00 Reserved");
    EXPECT_NE(le.back().find("$CE-$FF Reserved"), std::string::npos);
    std::vector<std::string> ld =
        to_lines(topic(dev_core_support(dev_type_find("dogwood-g")), "int")->generate());
    EXPECT_EQ(ld.size(), 31u);
    EXPECT_NE(ld[17].find("L1Timer CVR0"), std::string::npos) << ld[17];
}

// Gives each test a fresh dogwood-a as device 0. TearDown deletes it so that the next test can
// create a device in the same slot.
struct StackExt : ::testing::Test {
    void SetUp() override
    {
        headless_install(false);
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        ASSERT_GE(dev_select(0), 0);
    }
    void TearDown() override { dev_delete(0); }
    // Looks the register up by name and writes v as its first word, with the other two zero. A
    // failed ASSERT leaves only this helper, so the calling test still runs on.
    void set(const char *name, uint32_t v)
    {
        int g, r;
        ASSERT_TRUE(dev_reg_find(0, name, &g, &r)) << name;
        uint32_t w[3] = {v, 0, 0};
        ASSERT_TRUE(dev_reg_write(0, g, r, w));
    }
};

// With sp 5 and sc 2, the extension holds 5 - 2 = 3 entries, and sz 8 leaves 8 - 5 = 3 vacant. The
// eight lines are four of heading, three entries and an empty one at the end.
TEST_F(StackExt, ListsTheEntriesHeldInMemory)
{
    set("omr", 0x1000);
    set("sp", 5);
    set("sc", 2);
    set("sz", 8);
    set("ep", 0x100);
    // Entries take two words each and end below ep, so the lowest of three is at 0x100 - 6 = 0xfa.
    // Its first word appears under LOW.
    uint32_t v = 0x1234;
    ASSERT_TRUE(dev_mem_write(0, space_x, 0xfa, &v));
    std::vector<std::string> l = to_lines(core_show_stack_ext());
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], "Extension is located in x: memory.");
    EXPECT_EQ(l[1], "Occupancy: Hardware = 2 Extension = 3 Vacant ext. entries = 3");
    EXPECT_EQ(l[2], "S:ADDR          LOW        HIGH");
    EXPECT_EQ(l[3], "---------     -------     ------");
    EXPECT_EQ(l[4], "x:$0000fa =   $001234     $000000");
    EXPECT_EQ(l[5].substr(0, 9), "x:$0000fc");
    EXPECT_EQ(l[6].substr(0, 9), "x:$0000fe");
    EXPECT_EQ(l[7], "");
}

// Bit 12 of omr is clear here, though bits 9 to 11 are set. The disabled message must then stand
// alone, with no error lines.
TEST_F(StackExt, DisabledExtensionIsOneLine)
{
    set("omr", 0x0e00);
    std::vector<std::string> l = to_lines(core_show_stack_ext());
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "Stack extension is disabled.");
    EXPECT_EQ(l[1], "");
}

// 0x1f00 sets bits 8 to 11 on top of the 0x1000 used for the x: listing; the report now names y:
// memory and adds three error lines. sp and sc are equal, so 1 - 1 = 0 entries are in the
// extension.
TEST_F(StackExt, EmptyExtensionReportsTheOmrErrors)
{
    set("omr", 0x1f00);
    set("sp", 1);
    set("sc", 1);
    std::vector<std::string> l = to_lines(core_show_stack_ext());
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], "Extension is located in y: memory.");
    EXPECT_EQ(l[2], "{OMR indicates stack wrap}");
    EXPECT_EQ(l[3], "{OMR indicates stack underflow error}");
    EXPECT_EQ(l[4], "{OMR indicates stack overflow error}");
}

// Builds a record with every other field zero: no move list, no flags and mode 0 in the slots. The
// default condition makes it unconditional.
prof_insn record(int32_t kind, int32_t cond = cc_always)
{
    prof_insn p{};
    p.kind = kind;
    p.cond = cond;
    return p;
}

TEST(InsnStats, KindsAndNames)
{
    EXPECT_STREQ(core_stats_kind_name(0), "move");
    EXPECT_STREQ(core_stats_kind_name(95), "jcc");
    EXPECT_STREQ(core_stats_kind_name(101), "movep");
    EXPECT_STREQ(core_stats_kind_name(51), "add");
    // Valid kinds run from 0 to 101; the number past either end gives null.
    EXPECT_EQ(core_stats_kind_name(102), nullptr);
    EXPECT_EQ(core_stats_kind_name(-1), nullptr);
    // A jmp is counted as jcc once it has a condition, and as a plain jmp with cc_always. Likewise
    // maci folds into mac.
    prof_insn jmp = record(insn_jmp, 3);
    EXPECT_EQ(core_stats_kind(&jmp), stats_jcc);
    jmp.cond = cc_always;
    EXPECT_EQ(core_stats_kind(&jmp), insn_jmp);
    prof_insn maci = record(insn_maci);
    EXPECT_EQ(core_stats_kind(&maci), insn_mac);
}

TEST(InsnStats, CountingByGroupAndMode)
{
    static prof_stats s;
    // The object is static and would keep its counts if the test were repeated in one process, so
    // it is cleared first.
    s = prof_stats{};
    // Each group has 16 consecutive counters. Form 0 is the group's total and the others are
    // indexed by mode, so mode 9 of group g is at pc_forms + 16 * g + 9.
    auto forms = [](int g, int f) { return s.counter[pc_forms + 16 * g + f]; };
    prof_insn jcc = record(insn_jmp, 2);
    jcc.slot[0].mode = 9;
    core_stats_count_insn(&s, &jcc);
    EXPECT_EQ(forms(stats_control, 0), 1u);
    EXPECT_EQ(forms(stats_control, 9), 1u);
    prof_insn maci = record(insn_maci);
    maci.slot[1].mode = 3;  // (Rn)- folds into 5
    core_stats_count_insn(&s, &maci);
    EXPECT_EQ(forms(stats_mul, 5), 1u);
    // Mode 0 shares the group's total word.
    prof_insn mv0 = record(0);
    // One instruction adds 2 here: once as the group's total and once as mode 0.
    core_stats_count_insn(&s, &mv0);
    EXPECT_EQ(forms(stats_move_src, 0), 2u);

    // Both pairs use the same source mode and register but spaces 1 and 2, the shape that the
    // L-space counter below looks for. Each pair is counted separately, so forms 5 and 12 both
    // reach 2.
    prof_move_list moves{};
    moves.count = 2;
    moves.pair[0].src = {.mode = 5, .reg = 33, .value = 0, .space = 1};
    moves.pair[0].dst = {.mode = 12, .reg = 49};
    moves.pair[1].src = {.mode = 5, .reg = 33, .value = 0, .space = 2};
    moves.pair[1].dst = {.mode = 12, .reg = 52};
    prof_insn mv = record(insn_add);
    // The record only points at the list, so moves must outlive its use.
    mv.moves = &moves;
    core_stats_count_insn(&s, &mv);
    EXPECT_EQ(forms(stats_move_src, 5), 2u);
    EXPECT_EQ(forms(stats_move_dst, 12), 2u);
    // The moves are counted only for a kind that allows them.
    core_stats_count_moves(&s, &mv);
    EXPECT_EQ(s.counter[int(pc_dyn_moves) + 400 + int(insn_add)], 0u);
    // Sets the permission word for add by hand. The same record is then counted again, and totals
    // of 1 show that the earlier call added nothing.
    s.counter[int(pc_moves_allowed) + int(insn_add)] = 1;
    core_stats_count_moves(&s, &mv);
    EXPECT_EQ(s.counter[int(pc_dyn_moves) + 400 + int(insn_add)], 1u);
    EXPECT_EQ(s.counter[3034], 1u); // two moves with an operation
    EXPECT_EQ(s.counter[3036], 1u); // forming an L-space move
}

TEST(InsnStats, Predicates)
{
    prof_insn jset = record(insn_jset);
    EXPECT_EQ(core_stats_is_conditional(&jset), 1);
    prof_insn nop = record(insn_nop);
    EXPECT_EQ(core_stats_is_conditional(&nop), 0);
    prof_insn bsr = record(insn_bsr);
    EXPECT_EQ(core_stats_is_call(&bsr), 1);
    prof_insn rep = record(insn_rep);
    // The sense is inverted: 0 means that rep is a loop or wait instruction.
    EXPECT_EQ(core_stats_not_loop_or_wait(&rep), 0);
    prof_insn rti = record(insn_rti);
    EXPECT_EQ(core_stats_is_return(&rti), 1);
    prof_insn dor = record(insn_dorforever);
    EXPECT_EQ(core_stats_loop_kind(&dor), 2);
    // Starts as all nulls, so a mode without a label, such as 13 of the control group, stays null
    // after the fill.
    const char *labels[stats_group_count][stats_mode_count] = {};
    core_stats_init_forms(labels);
    EXPECT_STREQ(labels[stats_control][14], "opcode relative_indirect");
    EXPECT_EQ(labels[stats_control][13], nullptr);
}

// The extension word supplies the jump target, and the expected text includes the leading blanks
// and the CR LF ending.
TEST(InsnStats, DisassembledLine)
{
    prof_insn p{};
    p.opcode = 0x0af080;
    p.ext_word = 0x1234;
    EXPECT_STREQ(core_stats_disassemble(&p), "        jmp >$1234\r\n");
}

// Reuses the device setup under a separate suite name.
struct StatsDecode : StackExt {};

TEST_F(StatsDecode, DecodesOnlyWhileProfiling)
{
    uint32_t w[2] = {0x0acf29, 0x40};  // jset #$9,b,$40
    ASSERT_TRUE(dev_mem_write(0, space_p, 0x20, &w[0]));
    ASSERT_TRUE(dev_mem_write(0, space_p, 0x21, &w[1]));
    prof_insn p{};
    // The last address is where execution went next. Profiling is still off, so the record must
    // stay untouched and its opcode zero.
    core_stats_decode_at(0, space_p, 0x20, 0x22, &p);
    EXPECT_EQ(p.opcode, 0u);
    dev_debugs[0]->prof.enabled = 1;
    core_stats_decode_at(0, space_p, 0x20, 0x22, &p);
    EXPECT_EQ(p.opcode, 0x0acf29u);
    EXPECT_EQ(p.kind, insn_jset);
    EXPECT_TRUE(p.flags & pi_two_words);
    EXPECT_EQ(p.taken, 0);  // fell through to the next instruction
    // The two words at 0x20 and 0x21 make 0x22 the fall-through address. Going on at 0x40 instead
    // means the branch was taken.
    core_stats_decode_at(0, space_p, 0x20, 0x40, &p);
    EXPECT_EQ(p.taken, 1);

    uint32_t movep = 0x084080;
    ASSERT_TRUE(dev_mem_write(0, space_p, 0x30, &movep));
    // The record still holds the jset, so this also shows that decoding replaces the old kind.
    core_stats_decode_at(0, space_p, 0x30, 0x31, &p);
    EXPECT_EQ(p.kind, stats_movep);
}

} // namespace
