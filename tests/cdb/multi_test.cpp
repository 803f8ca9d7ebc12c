// The C debugger on a program of two source files whose files end with
// functions that call others (multi_program.h): the frame analysis walks
// every function, the last of each file and of the table included, so the
// backtrace reaches main from every instruction of every function; and the
// line starts that C conditions are tested at are exactly the line records.
// The expected call chains come from the running program, single-stepped
// with every call and return recorded.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "asm/dis.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_symbols.h"
#include "commands/run_cmd.h"
#include "kernel/dev_access.h"
#include "multi_program.h"
#include "saved_program.h"
#include "sym_fixture.h"

namespace {

struct CdbMultiTest : CdbSymTest {
    cframes::program prog;

    void SetUp() override {
        CdbSymTest::SetUp();
        prog = cmulti::make();
        ASSERT_TRUE(load_bytes(cframes::build(prog), "multi.cld"));
        cmd_run_line(0, "display off");
        headless_clear();
    }

    static void step() {
        cmd_run_line(0, "step");
        run_poll_until_stopped();
        dev_make_current(0);
    }

    std::string function_at(uint32_t target) {
        for (const char *fn : {"main", "twice", "scale", "total"})
            if (prog.at[fn] == target) return fn;
        return "?";
    }

    static std::vector<std::string> frame_lines() {
        std::vector<std::string> lines;
        for (const cdb_frame *f = cdb_innermost_frame(); f; f = f->outer)
            lines.push_back(f->text);
        return lines;
    }
};

// One call in progress, as the running program made it.
struct call_record {
    uint32_t target, ret, a1;
};

// At every instruction of the run that lies in a C function, the backtrace
// is the chain of calls in progress: functions, return addresses and the
// argument each activation was called with.
TEST_F(CdbMultiTest, BacktraceFromEveryInstructionReachesMain) {
    at(cframes::origin);
    std::vector<call_record> calls;
    std::set<std::string> seen;
    std::set<uint32_t> full_check;
    for (const char *l : {"main_r", "twice_r", "twice_s", "scale", "total_r", "total_t"})
        full_check.insert(prog.at[l]);
    int checked = 0;
    while (cur_dev_state->pc != prog.at["main_l"] && checked < 2000) {
        const uint32_t pc = cur_dev_state->pc;
        const bool in_c = pc >= prog.at["main"] && pc < prog.at["end"];
        if (in_c && !calls.empty()) {
            std::vector<std::string> expected;
            uint32_t frame_pc = pc;
            for (size_t k = calls.size(); k-- > 0;) {
                const std::string fn = function_at(calls[k].target);
                char head[64];
                snprintf(head, sizeof head, "#%-2d p:0x%x in ", int(calls.size() - 1 - k), frame_pc);
                std::string args = fn == "main" ? "" : "v=" + std::to_string(int32_t(calls[k].a1 << 8) >> 8);
                if (fn == "total") args[0] = 'n';
                expected.push_back(head + fn + " (" + args + ")");
                frame_pc = calls[k].ret;
            }
            cdb_free_frames();
            cdb_build_backtrace();
            std::vector<std::string> got = frame_lines();
            // Parameters are in place once the prologue has stored them:
            // the whole lines are compared where the innermost activation
            // has just come back from a call (and at scale, whose v lives
            // in a1); elsewhere the functions and pcs.
            if (!full_check.count(pc)) {
                auto cut = [](std::vector<std::string> &lines) {
                    for (std::string &l : lines) l = l.substr(0, l.find(" ("));
                };
                cut(got);
                cut(expected);
            }
            ASSERT_EQ(got, expected) << "pc $" << std::hex << pc;
            seen.insert(function_at(calls.back().target));
            checked++;
        }
        const uint32_t w[2] = {word(0, pc), word(0, pc + 1)};
        char text[128] = "";
        const int len = dis_disassemble(w, text, 0, 0, nullptr);
        const call_record c{.target = 0, .ret = pc + uint32_t(len), .a1 = reg("a1")};
        step();
        // The run-time routines are not C functions: a call of prolog is
        // part of its caller, and epilog's rts returns from the caller.
        const bool runtime = cur_dev_state->pc == prog.at["prolog"];
        if (strncmp(text, "jsr", 3) == 0 && !runtime) {
            calls.push_back(c);
            calls.back().target = cur_dev_state->pc;
        } else if (strncmp(text, "rts", 3) == 0 && !(pc >= prog.at["prolog"] && pc < prog.at["epilog"])) {
            ASSERT_FALSE(calls.empty());
            ASSERT_EQ(cur_dev_state->pc, calls.back().ret);
            calls.pop_back();
        }
    }
    EXPECT_EQ(cur_dev_state->pc, prog.at["main_l"]);
    EXPECT_EQ(word(1, 0x10), 24u); // count = total(3)
    EXPECT_EQ(seen, (std::set<std::string>{"main", "twice", "scale", "total"}));
}

// The last function of a file and of the table are walked like any other:
// their prologues move the stack, and their frame bases are found.
TEST_F(CdbMultiTest, LastFunctionsOfEachFileHaveTheirTables) {
    struct offset_case {
        const char *label;
        int32_t offset;
    };
    const offset_case offsets[] = {
        {"main_b", 1}, {"twice", 0}, {"twice_b", 3}, {"twice_s", 3}, {"scale", 0}, {"total", 0},
        {"total_b", 11}, {"total_x", 11},
    };
    for (const offset_case &c : offsets)
        EXPECT_EQ(cdb_frm_stack_offset(prog.at[c.label]), c.offset) << c.label;
    EXPECT_EQ(cdb_frm_frame_base(prog.at["twice_r"], 0x50), 0x50u + 3);
    EXPECT_EQ(cdb_frm_frame_base(prog.at["total_r"], 0x50), 0x50u + 11);
}

// A function whose auxiliary word 4 leads to no function entry is walked
// up to its end entry when it has no size either.
TEST_F(CdbMultiTest, EndEntryLimitsAFunctionWithoutSize) {
    cframes::program p = cmulti::make();
    fx::bytes b = cframes::build(p);
    // Word 1 (the size) of the auxiliary entry of every function entry: 0.
    const uint32_t symptr = fx::get32(b, 12), nsyms = fx::get32(b, 16);
    for (uint32_t i = 0; i + 1 < nsyms; i++) {
        const size_t at = symptr + 32 * size_t(i);
        if ((fx::get32(b, at + 20) & 0x30) == 0x20 && fx::get32(b, at + 28) >= 1)
            fx::set32(b, at + 32 + 4, 0);
    }
    ASSERT_TRUE(load_bytes(b, "nosize.cld"));
    EXPECT_EQ(cdb_frm_stack_offset(prog.at["twice_b"]), 3);
    EXPECT_EQ(cdb_frm_stack_offset(prog.at["total_b"]), 11);
}

// The line starts are the addresses of the line records, line-0 records
// (which hold symbol indexes) left out, over each program's whole code.
TEST_F(CdbMultiTest, LineStartsAreTheRecordedLines) {
    for (const char *which : {"multi", "frames", "saved"}) {
        SCOPED_TRACE(which);
        if (which[0] != 'm') {
            cframes::program f = which[0] == 'f' ? cframes::make() : csaved::make();
            ASSERT_TRUE(load_bytes(cframes::build(f), std::string(which) + ".cld"));
        }
        const dbg_info *d = dbg_cur();
        std::set<uint32_t> starts;
        for (uint32_t i = 0; i < d->nlines; i++)
            if (d->lines[i].line) starts.insert(d->lines[i].address);
        EXPECT_GT(starts.size(), 5u);
        for (uint32_t a = 0; a < 0x200; a++)
            EXPECT_EQ(cdb_is_line_address(a), starts.count(a) ? 1 : 0) << std::hex << a;
    }
}

TEST(CdbMultiEndToEnd, WriteOrCheckLoadFile) {
    headless_install(false);
    dev_delete_all();
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_GE(dev_select(0), 0);
    auto prog = cmulti::make();
    const fx::bytes b = cframes::build(prog);
    cframes::write_or_check_e2e_file("cdb_multi.cld", std::string(b.begin(), b.end()));
    cframes::write_or_check_e2e_file("cdb_multi_main.c", cmulti::main_source);
    cframes::write_or_check_e2e_file("cdb_multi_util.c", cmulti::util_source);
    dev_delete_all();
}

} // namespace
