// The backtrace and the default core's frame analysis, on a "compiled C"
// program (frames_program.h).  The expected call chains come from the
// running program: it is single-stepped and every call and return is
// recorded, independently of the C debugger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/asm.h"
#include "asm/dis.h"
#include "cdb/cdb_calls.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_util.h"
#include "commands/run_cmd.h"
#include "kernel/core_support.h"
#include "core/core_support_impl.h"
#include "frames_program.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "platform/headless.h"
#include "sym_fixture.h"

namespace {

// The words the frame analysis recognises, as the assembler gives them.
TEST(CdbFrameWords, AssemblerGivesTheRecognisedWords) {
    headless_install(false);
    dev_delete_all();
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_GE(dev_select(0), 0);
    struct row {
        const char *text;
        uint32_t mask, value;
    };
    const row rows[] = {
        {"move (r6)+", 0xffffff, 0x205e00},
        {"move (r6)-", 0xffffff, 0x205600},
        {"move (r6)+n6", 0xffffff, 0x204e00},
        {"move (r6)-n6", 0xffffff, 0x204600},
        {"movec ssh,x:(r6)+", 0xffffff, 0x055e3c},
        {"movec ssh,y:(r6)+", 0xffffbf, 0x055e3c},
        {"movec x:(r6)-,ssh", 0xffffff, 0x05d63c},
        {"jsr >$123", 0xffffff, 0x0bf080},
        {"jmp >$123", 0xffffff, 0x0af080},
        {"move #3,n6", 0xffffff, 0x3e0300},
        {"move #>$1234,n6", 0xffffff, 0x76f400},
        {"move a1,x:(r6)+", 0xc0ff00, 0x405e00},
        {"move x0,y:(r6)+", 0xc0ff00, 0x405e00},
        {"move a1,x:(r6)", 0xc0ff00, 0x406600},
        {"move x:(r6)-,b1", 0x407f00, 0x405600},
        {"lua (r6-8),r6", 0x0fc70f, 0x040606},
        {"rts", 0xffffff, 0x00000c},
        {"rti", 0xffffff, 0x000004},
    };
    for (const row &r : rows) {
        asm_assemble_line(r.text, 0x100);
        ASSERT_GT(asm_result.status, 0) << r.text;
        EXPECT_EQ(asm_result.word0 & r.mask, r.value) << r.text;
    }
    dev_delete_all();
}

// One call in progress, as the running program made it.
struct call_record {
    uint32_t target, ret;
    uint32_t a1, b1, stack_top; // the argument registers and x:(r6-1) at the call
};

struct CdbFramesTest : CdbSymTest {
    cframes::program prog;

    void SetUp() override {
        CdbSymTest::SetUp();
        prog = cframes::make();
        ASSERT_TRUE(load_bytes(cframes::build(prog), "frames.cld"));
        cmd_run_line(0, "display off");
        headless_clear();
    }

    // Registers back to their reset values (sp 0: the calls each case
    // leaves on the stack would otherwise fill it over the cases, and the
    // stack error's vector would run among the recorded calls), the
    // program loaded afresh.
    void restart() {
        cmd_run_line(0, "reset d");
        ASSERT_TRUE(load_bytes(cframes::build(prog), "frames.cld"));
        headless_clear();
    }

    static void step() {
        cmd_run_line(0, "step");
        run_poll_until_stopped();
        dev_make_current(0);
    }

    // Single-steps from the entry until the pc reaches `stop` for the
    // `hit`-th time, recording each call and return.
    std::vector<call_record> run_to(uint32_t stop, int hit = 1) {
        std::vector<call_record> calls;
        at(cframes::origin);
        for (int n = 0; n < 2000; n++) {
            const uint32_t pc = cur_dev_state->pc;
            if (pc == stop && --hit == 0) return calls;
            const uint32_t w[2] = {word(0, pc), word(0, pc + 1)};
            char text[128] = "";
            const int len = dis_disassemble(w, text, 0, 0, nullptr);
            const call_record c{.target = 0, .ret = pc + uint32_t(len), .a1 = reg("a1"), .b1 = reg("b1"),
                                .stack_top = word(1, reg("r6") - 1)};
            step();
            if (strncmp(text, "jsr", 3) == 0) {
                calls.push_back(c);
                calls.back().target = cur_dev_state->pc;
            } else if (strncmp(text, "rts", 3) == 0) {
                EXPECT_FALSE(calls.empty());
                if (calls.empty()) break;
                EXPECT_EQ(cur_dev_state->pc, calls.back().ret);
                calls.pop_back();
            }
        }
        ADD_FAILURE() << "the program never reached $" << std::hex << stop;
        return calls;
    }

    // The frame lines that the recorded calls give: the innermost frame at
    // the device pc, each outer one at the return address of the call it
    // made, with the arguments it was called with.
    std::vector<std::string> expected_lines(const std::vector<call_record> &calls) {
        std::vector<std::string> lines;
        auto name_of = [&](uint32_t target) -> std::string {
            for (const char *fn : {"main", "f", "rec", "g", "h"})
                if (prog.at[fn] == target) return fn;
            return "?";
        };
        auto args_of = [&](const std::string &fn, const call_record &c) -> std::string {
            auto num = [](uint32_t v) { return std::to_string(int32_t(v << 8) >> 8); };
            if (fn == "f") return "x=" + num(c.a1) + ", y=" + num(c.b1) + ", z=" + num(c.stack_top);
            if (fn == "g") return "n=" + num(c.a1) + ", m=" + num(c.b1);
            if (fn == "h") return "a=" + num(c.a1) + ", b=" + num(c.b1);
            if (fn == "rec") return "n=" + num(c.a1);
            return "";
        };
        uint32_t pc = cur_dev_state->pc;
        for (size_t k = calls.size(); k-- > 0;) {
            const std::string fn = name_of(calls[k].target);
            char head[64];
            snprintf(head, sizeof head, "#%-2d p:0x%x in ", int(calls.size() - 1 - k), pc);
            lines.push_back(head + fn + " (" + args_of(fn, calls[k]) + ")");
            pc = calls[k].ret;
            if (fn == "main") break;
        }
        return lines;
    }

    static std::vector<std::string> frame_lines() {
        std::vector<std::string> lines;
        for (const cdb_frame *f = cdb_innermost_frame(); f; f = f->outer)
            lines.push_back(f->text);
        return lines;
    }
};

TEST_F(CdbFramesTest, BacktraceFollowsTheRecordedCalls) {
    // h called from g's hardware loop, g from f (prolog and epilog), f
    // from main; then, later, h on the third round of the loop.
    struct stop_case {
        const char *label;
        int hit;
        size_t frames;
    };
    const stop_case cases[] = {
        {"h", 1, 4}, {"h", 3, 4}, {"g_r", 2, 3}, {"f_c", 1, 2}, {"rec_0", 1, 6}, {"rec_r", 2, 4},
        {"main_l", 1, 1},
    };
    for (const stop_case &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " #" + std::to_string(c.hit));
        restart();
        auto calls = run_to(prog.at[c.label], c.hit);
        auto expected = expected_lines(calls);
        cdb_build_backtrace();
        EXPECT_EQ(frame_lines(), expected);
        EXPECT_EQ(expected.size(), c.frames);
        EXPECT_EQ(cdb_selected_frame(), cdb_innermost_frame());
    }
}

TEST_F(CdbFramesTest, TablesOfTheProgram) {
    // Stack offsets and frame bases as the walk of each function finds them.
    struct offset_case {
        const char *label;
        int delta;
        int32_t offset;
    };
    const offset_case offsets[] = {
        {"main", 0, 0},  {"main_b", 0, 1}, {"main_b", 3, 2}, {"main_r1", 1, 1}, {"f", 0, 0},
        {"f_b", 0, 12},  {"f_r", 0, 12},   {"rec", 1, 1},    {"rec_b", 0, 2},   {"rec_x", 1, 1},
        {"g_b", 0, 3},   {"g_r", 0, 3},    {"h", 0, 0},      {"start", 0, 0},
    };
    for (const offset_case &c : offsets)
        EXPECT_EQ(cdb_frm_stack_offset(prog.at[c.label] + uint32_t(c.delta)), c.offset) << c.label;
    EXPECT_EQ(cdb_frm_frame_base(prog.at["f_r"], 0x50), 0x50u + 12);
    EXPECT_EQ(cdb_frm_frame_base(prog.at["g_r"], 0x50), 0x50u + 3);
    EXPECT_EQ(cdb_frm_frame_base(prog.at["h"], 0x50), 0x50u);
    EXPECT_EQ(cdb_frm_frame_base(prog.at["start"], 0x50), 0x50u);
    EXPECT_TRUE(cdb_frm_is_loop_start(prog.at["g_l"]));
    EXPECT_FALSE(cdb_frm_is_loop_start(prog.at["g_r"]));
    EXPECT_FALSE(cdb_frm_is_loop_start(prog.at["g_l"] - 1));
    EXPECT_FALSE(cdb_frm_is_loop_start(prog.at["start"]));
}

// Without symbols for the run-time routines their calls are ordinary
// calls: f's prologue then moves nothing, and the other rules still hold.
TEST_F(CdbFramesTest, TablesWithoutRunTimeRoutines) {
    auto plain = cframes::make("frames.c", false);
    ASSERT_TRUE(load_bytes(cframes::build(plain), "plain.cld"));
    EXPECT_EQ(cdb_frm_stack_offset(prog.at["f_b"]), 0);
    EXPECT_EQ(cdb_frm_frame_base(prog.at["f_b"], 0x50), 0x50u);
    EXPECT_EQ(cdb_frm_stack_offset(prog.at["g_b"]), 3);
    EXPECT_EQ(cdb_frm_stack_offset(prog.at["rec_b"]), 2);
}

// The hardware debuggers' pending memory blocks are read before the
// target: here they hold an rts at f's start, which ends f's walk there.
uint32_t pending_at = 0;
TEST_F(CdbFramesTest, TableBuildTakesPendingWordsFirst) {
    pending_at = prog.at["f"];
    cdb_frm_target.pending_word = [](int32_t, uint32_t address, uint32_t *out) {
        if (address != pending_at) return 0;
        *out = 0x00000c;
        return 1;
    };
    cdb_frm_init();
    cdb_frm_target.pending_word = nullptr;
    EXPECT_EQ(cdb_frm_stack_offset(prog.at["f_b"]), 0);
    EXPECT_EQ(cdb_frm_stack_offset(prog.at["g_b"]), 3);
}

TEST_F(CdbFramesTest, ReturnAddressBeforeAndAfterTheSsshPush) {
    // On rec's pushing instruction the return address is still on the
    // hardware stack; one word later it is read from the software stack.
    run_to(prog.at["rec"], 2); // rec(3), called from rec(4)
    int32_t level = int32_t(reg("sp"));
    const uint32_t sp = reg("r6");
    EXPECT_EQ(cdb_frm_ops.caller_pc(prog.at["rec"], 0, sp, &level), prog.at["rec_r"]);
    EXPECT_EQ(level, int32_t(reg("sp")) - 1);
    step();
    level = int32_t(reg("sp"));
    EXPECT_EQ(cdb_frm_ops.caller_pc(prog.at["rec"] + 1, 0, reg("r6"), &level), prog.at["rec_r"]);
    EXPECT_EQ(level, int32_t(reg("sp")));
    EXPECT_EQ(cdb_frm_ops.caller_sp(prog.at["rec"] + 1, reg("r6"), 0), sp);
}

TEST_F(CdbFramesTest, SelectedFrameGivesViewPcAndFramePointer) {
    run_to(prog.at["h"]);
    EXPECT_EQ(cdb_view_pc(), prog.at["h"]);
    cmd_run_line(0, "up");
    cmd_run_line(0, "up");
    dev_make_current(0);
    ASSERT_NE(cdb_selected_frame(), nullptr);
    EXPECT_EQ(cdb_view_pc(), prog.at["f_r"]);
    EXPECT_EQ(cdb_frame_pointer(), cdb_selected_frame()->frame_ptr);
    EXPECT_EQ(cdb_stack_pointer(), cdb_selected_frame()->stack_ptr);
    headless_clear();
    cmd_run_line(0, "evaluate {t}");
    cmd_run_line(0, "evaluate {x}");
    EXPECT_EQ(headless_transcript(),
              (std::vector<std::string>{"evaluate {t}", "int: 3", "evaluate {x}", "int: 1"}));
    // An assignment shows in the selected frame's line at once.
    cmd_run_line(0, "evaluate {x = 7}");
    EXPECT_NE(std::string(cdb_selected_frame()->text).find("(x=7, y=2, z=3)"), std::string::npos);
    // A run drops the list; the live values come back.
    step();
    EXPECT_EQ(cdb_selected_frame(), nullptr);
    EXPECT_EQ(cdb_view_pc(), cur_dev_state->pc);
}

TEST_F(CdbFramesTest, CallsInterfaceNumbersTheFrames) {
    run_to(prog.at["h"]);
    ASSERT_EQ(cdb_frame_count(), 4);
    EXPECT_STREQ(cdb_frame_function(0), "h");
    EXPECT_STREQ(cdb_frame_function(3), "main");
    EXPECT_EQ(cdb_frame_pc(2), prog.at["f_r"]);
    EXPECT_STREQ(cdb_frame_text(1), frame_lines()[1].c_str());
    EXPECT_STREQ(cdb_frame_text(4), "");
    EXPECT_EQ(cdb_selected_frame_number(), 0);
    EXPECT_EQ(cdb_select_frame_number(2), 1);
    EXPECT_EQ(cdb_selected_frame_number(), 2);
    EXPECT_EQ(cdb_view_pc(), prog.at["f_r"]);
    EXPECT_EQ(cdb_select_frame_number(4), 0);
    EXPECT_EQ(cdb_selected_frame_number(), 2);
}

// Stack contents that keep looking like loop starts: the hardware-stack
// walk stops at level 0 instead of going below it.  Both ways of reading a
// level: the core's stack reader, and sp pointed at the level (put back
// afterwards) for a core without one.
TEST_F(CdbFramesTest, HardwareStackWalkStopsAtTheBottom) {
    for (bool reader : {true, false}) {
        SCOPED_TRACE(reader ? "stack reader" : "sp moved");
        core_support without_reader = *cur_core_support;
        without_reader.read_stack_level = nullptr;
        // The register helpers make the device current again, which
        // installs its own record: swap it right around each walk.
        auto walk = [&](int32_t *level) {
            const core_support *saved = cur_core_support;
            if (!reader) cur_core_support = &without_reader;
            uint32_t r = cdb_frm_hw_return(level);
            cur_core_support = saved;
            return r;
        };
        const uint32_t loop = prog.at["g_l"];
        for (uint32_t level = 1; level <= 3; level++) {
            set_reg("sp", level);
            set_reg("ssh", loop);
        }
        set_reg("sp", 3);
        int32_t level = 3;
        EXPECT_EQ(walk(&level), 0u);
        EXPECT_EQ(level, 0);
        EXPECT_EQ(reg("sp"), 3u);
        // A return address under one loop: two levels skipped, one taken.
        set_reg("sp", 1);
        set_reg("ssh", prog.at["f_r"]);
        set_reg("sp", 3);
        level = 3;
        EXPECT_EQ(walk(&level), prog.at["f_r"]);
        EXPECT_EQ(level, 0);
        EXPECT_EQ(reg("sp"), 3u);
        level = 0;
        EXPECT_EQ(walk(&level), 0u);
        EXPECT_EQ(level, 0);
    }
}

TEST_F(CdbFramesTest, FramesOutsideKnownCode) {
    // The start-up code has no C function: one unknown frame.
    at(prog.at["start"]);
    cdb_build_backtrace();
    EXPECT_EQ(frame_lines(), (std::vector<std::string>{"#0  p:0x100 in ??? ()"}));
    // A smashed return address in f's frame ends the list there.
    run_to(prog.at["f_c"]);
    const uint32_t fp = reg("r6");
    uint32_t junk[2] = {0x7777, 0};
    dev_mem_write(0, 1, fp - 9, junk);
    dev_make_current(0);
    cdb_build_backtrace();
    auto lines = frame_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "#1  p:0x7777 in ??? ()");
}

TEST_F(CdbFramesTest, UnreadableParameterKeepsItsPlace) {
    run_to(prog.at["h"]);
    // b of h names a register the core does not have.
    dbg_info *d = dbg_cur();
    for (int32_t i = 0; i < d->nsyms; i++)
        if (d->syms_copy[i].sclass == 17 && d->syms_copy[i].value == 1) d->syms_copy[i].value = 99;
    headless_clear();
    cdb_build_backtrace();
    ASSERT_NE(cdb_innermost_frame(), nullptr);
    EXPECT_EQ(std::string(cdb_innermost_frame()->text).substr(std::string(cdb_innermost_frame()->text).find('(')),
              "(a=0, b=)");
    EXPECT_FALSE(headless_transcript().empty());
}

// A type without registers: no r6 gives the stack pointer 0, no "sp" the
// first hardware-stack level 0 (so the leaf's caller is unknown).
TEST_F(CdbFramesTest, TypeWithoutStackRegisters) {
    use_core(714);
    type_copy.group_count = 0;
    at(prog.at["h"]);
    EXPECT_EQ(cdb_frm_ops.read_sp(), 0u);
    cdb_build_backtrace();
    auto lines = frame_lines();
    ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[1], "#1  p:0x0 in ??? ()");
}

// Test-only frame operations that never reach main.
uint32_t fake_pc = 0;
uint32_t fake_step = 0;
uint32_t same_pc(uint32_t, uint32_t, uint32_t, int32_t *) { return fake_pc; }
uint32_t next_sp(uint32_t, uint32_t sp, uint32_t) { return sp + fake_step; }
uint32_t zero_fp(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
uint32_t live_sp() { return 0x40; }
const cdb_frame_ops endless_ops = {
    .caller_pc = same_pc, .caller_sp = next_sp, .caller_fp = zero_fp, .read_sp = live_sp, .read_fp = live_sp};
const cdb_frame_ops no_read_sp = {.read_fp = live_sp};

struct FakeOps {
    const cdb_frame_ops *saved = core_cdb_frame_ops;
    explicit FakeOps(const cdb_frame_ops *ops) { core_cdb_frame_ops = ops; }
    ~FakeOps() { core_cdb_frame_ops = saved; }
};

TEST_F(CdbFramesTest, CorruptStackCannotMakeTheWalkEndless) {
    FakeOps fake(&endless_ops);
    fake_pc = prog.at["g_r"];
    at(fake_pc);
    // The same pc and stack pointer again: the walk has gone round.
    fake_step = 0;
    cdb_build_backtrace();
    auto lines = frame_lines();
    ASSERT_EQ(lines.size(), 2u);
    char expected[40];
    snprintf(expected, sizeof expected, "#1  p:0x%x in ??? ()", fake_pc);
    EXPECT_EQ(lines[1], expected);
    // A stack that climbs for ever: the 1000th frame is the last.
    fake_step = 1;
    cdb_build_backtrace();
    lines = frame_lines();
    ASSERT_EQ(lines.size(), size_t(cdb_frame_limit));
    EXPECT_NE(lines.back().find(" in ??? ()"), std::string::npos);
    EXPECT_NE(lines[998].find(" in g ("), std::string::npos);
}

// A type without frame operations: the frame pointer is the core's frame
// register (r6 on this core), and the backtrace starts from r0 and r6 and
// steps outward with the per-core methods.
TEST_F(CdbFramesTest, TypeWithoutFrameOperations) {
    FakeOps fake(nullptr);
    run_to(prog.at["g_r"]);
    set_reg("r0", 0x1234);
    EXPECT_EQ(cdb_frame_pointer(), reg("r6"));
    cdb_build_backtrace();
    ASSERT_NE(cdb_innermost_frame(), nullptr);
    EXPECT_EQ(cdb_innermost_frame()->frame_ptr, 0x1234u);
    EXPECT_EQ(cdb_innermost_frame()->stack_ptr, reg("r6"));
}

TEST_F(CdbFramesTest, StackPointerWithoutListNeedsReadSp) {
    FakeOps fake(&no_read_sp);
    headless_clear();
    EXPECT_EQ(cdb_stack_pointer(), 0u);
    ASSERT_FALSE(headless_transcript().empty());
    EXPECT_NE(headless_transcript().back().find("file cdbbt, line 1000"), std::string::npos);
}

// where n refuses a count beyond the frames, and so does where -n.
TEST_F(CdbFramesTest, WhereCountBeyondTheFrames) {
    run_to(prog.at["g_r"]);
    for (const char *line : {"where 4", "where -4"}) {
        headless_clear();
        cmd_run_line(0, line);
        EXPECT_EQ(headless_transcript().size(), 1u) << line;
        ASSERT_NE(cmd_error_msg, nullptr);
        EXPECT_STREQ(cmd_error_msg, "There aren't 4 frames");
    }
    headless_clear();
    cmd_run_line(0, "where -3");
    EXPECT_EQ(headless_transcript().size(), 4u);
}

// The frame list belongs to its device: a second device of another type
// has none, and building there leaves the first one's alone.
TEST_F(CdbFramesTest, FrameListsArePerDevice) {
    run_to(prog.at["h"]);
    cdb_build_backtrace();
    cdb_frame *first = cdb_innermost_frame();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(dev_create(1, "dogwood-c"), 1);
    cmd_run_line(1, "where");
    dev_make_current(1);
    EXPECT_EQ(cdb_innermost_frame(), nullptr);
    dev_make_current(0);
    EXPECT_EQ(cdb_innermost_frame(), first);
    dev_delete(1);
}

} // namespace

// The load file and source of the end-to-end case cdb_frames: checked
// against the generator, or written with DSP_WRITE_E2E_FILES=1.
TEST(CdbFramesEndToEnd, WriteOrCheckLoadFile) {
    headless_install(false);
    dev_delete_all();
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_GE(dev_select(0), 0);
    auto prog = cframes::make("cdb_frames.c");
    const fx::bytes b = cframes::build(prog);
    // The same code without any symbols.
    auto bare = cframes::make("cdb_frames.c");
    bare.syms = fx::c_symtab{};
    const fx::bytes nb = bare.syms.finish(bare.file);
    cframes::write_or_check_e2e_file("cdb_frames.cld", std::string(b.begin(), b.end()));
    cframes::write_or_check_e2e_file("cdb_frames_bare.cld", std::string(nb.begin(), nb.end()));
    cframes::write_or_check_e2e_file("cdb_frames.c", cframes::source);
    dev_delete_all();
}
