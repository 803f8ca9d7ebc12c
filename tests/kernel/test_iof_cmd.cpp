// The input and output commands on a device: the grammar of both parse
// functions (one table), replacing and removing assignments, numbers per
// direction, the listing order, memory tags and register flags.
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/display_state.h"
#include "kernel/iof_cmd.h"
#include "test_iof_fixture.h"

namespace {

// The tests feed command lines to the parser or the running commands and check what is left
// behind. Grammar rows are only dispatched, while the other tests execute lines through run() and
// then read the assignment lists in cur_dev_debug, the memory tags, the register flags, the
// session text or the files written. Assignments sit in separate lists for each direction and for
// timed and untimed files, with the word t choosing the timed one. The tests call current() after
// commands, before they look at cur_dev_debug.
struct grammar_case {
    const char *line;
    // Compared by address with the action's run member, so a row pins which form matched: "x:$0
    // term" selects cmd_input_run_term under input but cmd_output_run_file under output.
    int (*run)(const char *); // nullptr: a syntax error
};

// clang-format off
const grammar_case grammar[] = {
    {"output",                         cmd_output_run},
    {"output off",                     cmd_output_run_off},
    {"output #3 off",                  cmd_output_run_off},
    {"output #`3 off",                 cmd_output_run_off},
    {"output #`3 t x:$0 f -rd",        cmd_output_run_file},
    {"output #` x:$0 f",               nullptr},
    {"output #`0 x:$0 f",              nullptr},
    {"output off x",                   nullptr},
    {"output x:$0 f",                  cmd_output_run_file},
    {"output x:$0 term",               cmd_output_run_file},
    {"output x:$0 off",                cmd_output_run_off},
    {"output t x:$0 f -rd",            cmd_output_run_file},
    {"output x:$0 f -rs -a",           cmd_output_run_file},
    {"output x:$0 f -o",               cmd_output_run_file},
    {"output x:$0 f -a -rd",           nullptr},
    {"output x:$0 f -rq",              nullptr},
    {"output x:$0 f -rd -a x",         nullptr},
    {"output #2 t x:$10..$1f f",       cmd_output_run_file},
    {"output x:$10#4 f",               cmd_output_run_file},
    {"output pd0..pd5 f",              cmd_output_run_file},
    {"output reset f -rf",             cmd_output_run_file},
    {"output history h",               cmd_output_run_file},
    {"output t ehistory h -c",         cmd_output_run_file},
    {"output dhistory term",           cmd_output_run_file},
    {"output dsp_trace_buffer off",    cmd_output_run_off},
    {"output history h -rd",           nullptr},
    {"output history term -a",         nullptr},
    {"output nosuchthing f",           nullptr},
    {"input",                          cmd_input_run},
    {"input off",                      cmd_input_run_off},
    {"input #4 off",                   cmd_input_run_off},
    {"input #`4 x:$0 Dv0:y:$1",        cmd_input_run_file},
    {"input x:$0 f",                   cmd_input_run_file},
    {"input x:$0 term",                cmd_input_run_term},
    {"input x:$0 off",                 cmd_input_run_off},
    {"input x:$0 f -rd",               cmd_input_run_file},
    {"input x:$0 f -rs",               nullptr},
    {"input t x:$0 f -rb",             cmd_input_run_file},
    {"input t x:$0 term",              cmd_input_run_term},
    {"input t x:$0 f pullup",          nullptr},
    {"input x:$0 y:$1",                cmd_input_run_file},
    {"input x:$0 y:$1 z",              nullptr},
    {"input irqa tio0",                cmd_input_run_file},
    {"input irqa tio0 pullup",           cmd_input_run_file},
    {"input irqa f pullup",            cmd_input_run_file},
    {"input pd0..pd3 f -rh",           cmd_input_run_file},
    {"input nosuchthing f",            nullptr},
};
// clang-format on

class IofCmd : public IofDevice {};

// The chosen action is never run here, so a row can name a file such as f without creating it and
// no row leaves an assignment for the next.
TEST_F(IofCmd, GrammarOfBothCommands) {
    for (const auto &c : grammar) {
        const cmd_action *a = cmd_dispatch(c.line);
        // A row with nullptr passes only if dispatch returns no action. The other branch tests the
        // pointer before reading run, so a line that is wrongly rejected is reported instead of
        // crashing the test.
        if (!c.run)
            EXPECT_TRUE(a == nullptr) << c.line;
        else
            EXPECT_TRUE(a && a->run == c.run) << c.line;
    }
}

// Follows next until null, so an empty list counts as 0.
int count(const iof_file *l) {
    int n = 0;
    for (; l; l = l->next)
        n++;
    return n;
}

TEST_F(IofCmd, SameTargetReplacesInItsListOnly) {
    run("output x:$0 f1");
    run("output x:$0 f2");
    current();
    ASSERT_EQ(count(cur_dev_debug->iof_out_untimed), 1);
    // The command gave no suffix: an untimed file gets .io and the timed one below gets .tio. A
    // substring search is used because the path may hold more than the bare name.
    EXPECT_NE(std::string(cur_dev_debug->iof_out_untimed->path).find("f2.io"), std::string::npos);
    run("output t x:$0 f3");
    current();
    EXPECT_EQ(count(cur_dev_debug->iof_out_untimed), 1);
    ASSERT_EQ(count(cur_dev_debug->iof_out_timed), 1);
    EXPECT_NE(std::string(cur_dev_debug->iof_out_timed->path).find("f3.tio"), std::string::npos);
    // Removal by name is case-sensitive.
    run("output X:$0 off");
    current();
    EXPECT_EQ(count(cur_dev_debug->iof_out_untimed), 1);
    // Without t this takes the entry from the untimed list, and the timed file on the same address
    // has to survive.
    run("output x:$0 off");
    current();
    EXPECT_EQ(count(cur_dev_debug->iof_out_untimed), 0);
    EXPECT_EQ(count(cur_dev_debug->iof_out_timed), 1);
}

TEST_F(IofCmd, NumbersArePerDirectionAndListedInOrder) {
    // The input file must exist before the command, because an input file that can't be opened
    // assigns nothing.
    write("in.io", "1\n");
    run("input #5 x:$1 in");
    run("output #5 history h");
    current();
    EXPECT_EQ(count(cur_dev_debug->iof_in_untimed), 1);
    EXPECT_EQ(count(cur_dev_debug->iof_out_untimed), 1);
    run("output #`5 x:$2 g"); // replaces output 5: the decimal mark names the same number
    current();
    EXPECT_EQ(count(cur_dev_debug->iof_out_untimed), 1);
    // The count alone would also be 1 if the new command had been refused; the kind proves that
    // the history entry is the one that went.
    EXPECT_EQ(cur_dev_debug->iof_out_untimed->kind, iof_mem);

    // Emptying the outputs first lets the next two commands take 1 and 3, leaving 2 as the gap
    // that the last command must fill.
    run("output off");
    run("output #1 t x:$3 a");
    run("output #3 x:$4 b");
    headless_clear();
    run("output");
    auto s = session();
    std::vector<std::string> lines;
    for (const auto &l : s)
        if (l.find("writes of") != std::string::npos) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 matches only at the start of the line, so this is a prefix test and
    // the path that follows is not compared.
    EXPECT_EQ(lines[0].rfind("1. Timed   writes of x:$3 to   ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("3. Untimed writes of x:$4 to   ", 0), 0u) << lines[1];
    run("output x:$5 c"); // the smallest free number
    current();
    // Number 1 is held by a timed file and 3 by an untimed one, so getting 2 shows that both lists
    // of a direction share one set of numbers.
    EXPECT_EQ(cur_dev_debug->iof_out_untimed->number, 2);
}

TEST_F(IofCmd, LargestNumberIsListedAndRemoved) {
    write("in.io", "1\n");
    // This is the largest 32-bit signed value, where computing number + 1 would overflow. It is
    // entered first but must be listed second, so the listing goes by number and not by order of
    // entry.
    run("input #2147483647 x:$1 in");
    run("input #1 x:$2 in");
    headless_clear();
    run("input");
    std::vector<std::string> lines;
    for (const auto &l : session())
        if (l.find("reads of") != std::string::npos) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("2147483647. Untimed reads of x:$1 from ", 0), 0u) << lines[1];
    run("input #2147483647 off");
    current();
    EXPECT_EQ(count(cur_dev_debug->iof_in_untimed), 1);
    EXPECT_EQ(cur_dev_debug->iof_in_untimed->number, 1);
}

TEST_F(IofCmd, RangeTagsAreClearedOnRemoval) {
    run("output x:$10..$1f r");
    current();
    // The region index and id are copied now because the entry is gone after the removal, while
    // the tags still have to be looked up.
    int region = cur_dev_debug->iof_out_untimed->a;
    int32_t id = cur_dev_debug->iof_out_untimed->id;
    auto tag = [&](uint32_t a) {
        return dbg_range_get(cur_dev_debug->region_display[region].out_tags, a);
    };
    EXPECT_EQ(tag(0x10), uint32_t(id));
    EXPECT_EQ(tag(0x1f), uint32_t(id));
    // The range includes both ends: $1f carries the id and $20 is the first address without it.
    EXPECT_EQ(tag(0x20), 0u);
    run("output x:$10..$1f off");
    current();
    for (uint32_t a = 0x10; a <= 0x1f; a++)
        EXPECT_EQ(tag(a), 0u) << a;
}

// The timed file on $18 takes over one tag inside the range $10 to $1f. Removing the range may
// clear only tags that still hold its own id, so $18 must keep the timed file's id.
TEST_F(IofCmd, DropKeepsOtherTags) {
    run("output x:$10..$1f r");
    run("output t x:$18 s");
    current();
    int region = cur_dev_debug->iof_out_untimed->a;
    int32_t t_id = cur_dev_debug->iof_out_timed->id;
    run("output x:$10..$1f off");
    current();
    EXPECT_EQ(dbg_range_get(cur_dev_debug->region_display[region].out_tags, 0x18), uint32_t(t_id));
}

TEST_F(IofCmd, RegisterFlagBitsSetAndCleared) {
    const char *name = nullptr;
    for (const char *n : {"x0", "y0", "r0", "sr", "omr", "la"}) {
        std::string line = std::string("output t ") + n + " rf";
        // The order matters: the token kinds belong to the line just dispatched, so they are read
        // only once dispatch has succeeded.
        if (cmd_dispatch(line.c_str()) && cmd_tok->kinds[3] == 'g') {
            name = n;
            break;
        }
    }
    if (!name) GTEST_SKIP() << "no register of dogwood-a takes output files";
    int g, r;
    ASSERT_TRUE(dev_reg_find(0, name, &g, &r));
    run(std::string("output t ") + name + " rf");
    run(std::string("output ") + name + " ru");
    current();
    EXPECT_EQ(cur_dev_debug->reg_flags[g].flags[r] & (iof_reg_out_timed | iof_reg_out_untimed),
              iof_reg_out_timed | iof_reg_out_untimed);
    // Both flags share one word per register, so removing the timed file must clear its bit alone
    // and leave the untimed bit set.
    run(std::string("output t ") + name + " off");
    current();
    EXPECT_EQ(cur_dev_debug->reg_flags[g].flags[r] & (iof_reg_out_timed | iof_reg_out_untimed),
              iof_reg_out_untimed);
}

TEST_F(IofCmd, LinksAndTheirKinds) {
    // Device 1 has to exist before the links below can name it as dv1.
    ASSERT_EQ(dev_create(1, "dogwood-a"), 1);
    current();
    run("input irqa dv1:tio0 pullup");
    current();
    ASSERT_TRUE(cur_dev_debug->iof_in_untimed);
    EXPECT_EQ(cur_dev_debug->iof_in_untimed->kind, iof_pin_pullup);
    EXPECT_EQ(cur_dev_debug->iof_in_untimed->src_dev, 1);
    EXPECT_STREQ(cur_dev_debug->iof_in_untimed->path, "dv1:tio0");
    // The same pin without pullup replaces the earlier link, so the kind changes while the count
    // stays 1.
    run("input irqa dv1:tio0");
    current();
    EXPECT_EQ(cur_dev_debug->iof_in_untimed->kind, iof_pin_link);
    EXPECT_EQ(count(cur_dev_debug->iof_in_untimed), 1);
    run("input x:$0 dv1:y:$7");
    current();
    // The irqa link has not been removed, so the newest assignment is expected at the head of the
    // list.
    const iof_file *f = cur_dev_debug->iof_in_untimed;
    EXPECT_EQ(f->kind, iof_mem_link);
    EXPECT_EQ(f->src_dev, 1);
    EXPECT_EQ(f->src_addr, 7u);
}

TEST_F(IofCmd, MissingInputFileAssignsNothing) {
    run("input x:$0 nofile");
    current();
    EXPECT_EQ(cur_dev_debug->iof_in_untimed, nullptr);
    EXPECT_NE(session_text().find("{Error opening:"), std::string::npos);
}

TEST_F(IofCmd, CancelledOverwriteAssignsNothing) {
    write("old.io", "x");
    // With old.io already present, -c gives up the command: no entry is made and the old content
    // stays.
    run("output x:$0 old -c");
    current();
    EXPECT_EQ(cur_dev_debug->iof_out_untimed, nullptr);
    EXPECT_EQ(read("old.io"), "x");
    run("output x:$0 old -a");
    current();
    ASSERT_TRUE(cur_dev_debug->iof_out_untimed);
    iof_put_mem_write(cur_dev_debug->iof_out_untimed->a, 0, 5);
    run("output off");
    // Appending starts right after the existing "x" with no line break added, so the value 5,
    // written as 0005, gives "x0005".
    EXPECT_EQ(read("old.io"), "x0005\n");
}

TEST_F(IofCmd, TraceBufferWithoutItsRegisterIsExtendedHistory) {
    run("output t dsp_trace_buffer tb");
    current();
    ASSERT_TRUE(cur_dev_debug->iof_out_timed);
    EXPECT_EQ(cur_dev_debug->iof_out_timed->kind, iof_trace);
    EXPECT_EQ(cur_dev_debug->iof_out_timed->c, 1u);
    run("output dsp_trace_buffer off"); // no register: nothing removed
    current();
    EXPECT_TRUE(cur_dev_debug->iof_out_timed);
}

} // namespace
