// Calls of target functions from `evaluate`, on a "compiled C" program
// with a call stub (calls_program.h).  The results are checked against
// values computed here, and the device is dumped before and after: only
// what the called code may change by the C conventions differs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calls_program.h"
#include "cdb/cdb_call.h"
#include "cdb/cdb_eval.h"
#include "kernel/run_cmd.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/mem_methods.h"
#include "platform/headless.h"
#include "sym_fixture.h"

namespace {

// What a call may change: the scratch registers of the C conventions (the
// accumulators, the data registers, r1, the struct pointer r7, the stub's
// n6, the status register's condition codes).
const char *const kept_registers[] = {"r0", "r2", "r3", "r4", "r5", "r6", "n0", "n1", "n2", "n3", "n4",
                                      "n5", "n7", "m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "pc",
                                      "omr", "sp", "la", "lc", "ictr", "cyc"};

struct dump {
    std::map<std::string, uint32_t> regs;
    std::vector<uint32_t> x, p;
};

struct CdbCallsTest : CdbSymTest {
    ccalls::program prog;
    uint32_t d = 0; // dummy_call

    void SetUp() override {
        CdbSymTest::SetUp();
        prog = ccalls::make();
        d = prog.at["dummy_call"];
        ASSERT_TRUE(load_bytes(ccalls::build(prog), "calls.cld"));
        cmd_run_line(0, "display off");
        // The start-up code: r6 set, main called, its loop reached.
        run("step 3");
        ASSERT_EQ(reg("pc"), prog.at["main_l"]);
        headless_clear();
    }

    static void run(const char *line) {
        cmd_run_line(0, line);
        run_poll_until_stopped();
        dev_make_current(0);
    }
    static uint32_t reg(const char *name) {
        int g = 0, r = 0;
        uint32_t w[3] = {0, 0, 0};
        EXPECT_EQ(dev_reg_find(0, name, &g, &r), 1) << name;
        dev_reg_read(0, g, r, w);
        dev_make_current(0);
        return w[0];
    }
    static uint32_t word(int32_t space, uint32_t addr) {
        uint32_t w[2] = {0, 0};
        dev_mem_read(0, space, addr, w);
        dev_make_current(0);
        return w[0];
    }
    static dump take_dump() {
        dump out;
        for (const char *r : kept_registers)
            out.regs[r] = reg(r);
        for (uint32_t a = 0; a < 0x100; a++)
            out.x.push_back(word(1, a));
        for (uint32_t a = ccalls::origin; a < ccalls::origin + 0x80; a++)
            out.p.push_back(word(0, a));
        return out;
    }
    // The dumps agree but for the words a call may change: the globals the
    // called functions set, the stack above the stack pointer, and the
    // stub's patched words.
    void expect_unchanged(const dump &before, const dump &after) {
        for (const auto &[name, value] : before.regs)
            EXPECT_EQ(after.regs.at(name), value) << name;
        for (uint32_t a = 0; a < before.x.size(); a++) {
            if ((a >= ccalls::seen_at && a < ccalls::seen_at + 3) || a >= before.regs.at("r6")) continue;
            EXPECT_EQ(after.x[a], before.x[a]) << "x:$" << std::hex << a;
        }
        for (uint32_t k = 0; k < before.p.size(); k++) {
            const uint32_t a = ccalls::origin + k;
            if (a == d + 1 || a == d + 3 || a == d + 6) continue;
            EXPECT_EQ(after.p[k], before.p[k]) << "p:$" << std::hex << a;
        }
    }
    static bool transcript_has(const std::string &text) {
        for (const std::string &l : headless_transcript())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string transcript() {
        std::string all;
        for (const std::string &l : headless_transcript())
            all += l + "\n";
        return all;
    }
};

// The called functions, computed on the host.
int32_t host_f(int32_t x) { return x * 3 + 1; }
int32_t host_g(int32_t x, int32_t y, int32_t z) { return x + 2 * y + 4 * z; }

TEST_F(CdbCallsTest, ResultsOfCallsAndNoTraceLeft) {
    struct call_case {
        const char *line;
        std::string expected;
    };
    const call_case cases[] = {
        {.line = "evaluate {f(2)+g(3,4,5)}", .expected = "int: " + std::to_string(host_f(2) + host_g(3, 4, 5))},
        {.line = "evaluate {f(g(1,1,1))}", .expected = "int: " + std::to_string(host_f(host_g(1, 1, 1)))},
        {.line = "evaluate h {f(2)}", .expected = "int: 0x7"},
        {.line = "evaluate {fp(10)}", .expected = "int: " + std::to_string(host_f(10))},
        {.line = "evaluate {big(3)}", .expected = "long: " + std::to_string(3 * 65536 + 5)},
        // Only the part that the condition chooses is called (the g of
        // the second case set seen1 to 1).
        {.line = "evaluate {seen1 == 1 ? f(100) : f(1)}", .expected = "int: " + std::to_string(host_f(100))},
    };
    for (const call_case &c : cases) {
        SCOPED_TRACE(c.line);
        const dump before = take_dump();
        headless_clear();
        run(c.line);
        EXPECT_TRUE(transcript_has(c.expected)) << transcript();
        EXPECT_FALSE(cur_dev_debug->running);
        expect_unchanged(before, take_dump());
    }
}

TEST_F(CdbCallsTest, ArgumentsInRegistersAndOnTheStack) {
    const uint32_t r6 = reg("r6");
    run("evaluate {g(1,2,3)}");
    // The callee stored its arguments where it found them: the first in
    // a1, the second in b1, the third on the stack above the saved pc.
    EXPECT_EQ(word(1, ccalls::seen_at), 1u);
    EXPECT_EQ(word(1, ccalls::seen_at + 1), 2u);
    EXPECT_EQ(word(1, ccalls::seen_at + 2), 3u);
    EXPECT_EQ(word(1, r6), prog.at["main_l"]); // the saved pc
    EXPECT_EQ(word(1, r6 + 1), 3u);
    EXPECT_EQ(word(0, d + 1), prog.at["g"]);
    EXPECT_EQ(word(0, d + 3), 0xfffffeu); // -(1 stack word + 1)
    EXPECT_EQ(word(0, d + 6), 0u);
    EXPECT_EQ(reg("r6"), r6);
    EXPECT_TRUE(transcript_has("int: " + std::to_string(host_g(1, 2, 3))));
    // No arguments: only the saved pc.
    run("evaluate {f()}");
    EXPECT_EQ(word(0, d + 3), 0xffffffu);
    // A struct in first position goes to the stack, the second argument
    // still to b1; the struct that the inner call returned lay where the
    // outer layout goes.
    run("evaluate {g(four(1), 2, 3)}");
    const std::vector<uint32_t> stack = {prog.at["main_l"], 3, 1, 2, 3, 4};
    for (uint32_t k = 0; k < stack.size(); k++)
        EXPECT_EQ(word(1, r6 + k), stack[k]) << k;
    EXPECT_EQ(word(1, ccalls::seen_at + 1), 2u);
    EXPECT_EQ(word(0, d + 3), 0xfffffau);
    EXPECT_EQ(reg("r6"), r6);
}

TEST_F(CdbCallsTest, StructResultLiesInItsArea) {
    const uint32_t r6 = reg("r6");
    run("evaluate {four(5)}");
    // The area begins at the old stack pointer; the saved pc lies above it.
    for (uint32_t k = 0; k < 4; k++)
        EXPECT_EQ(word(1, r6 + k), 5 + k);
    EXPECT_EQ(word(1, r6 + 4), prog.at["main_l"]);
    EXPECT_EQ(word(0, d + 6), 0xfffffcu);
    EXPECT_EQ(reg("r6"), r6);
    EXPECT_TRUE(transcript_has("{a=5, b=6, c=7, d=8}")) << transcript();
    headless_clear();
    run("evaluate {four(1).c + f(1)}");
    EXPECT_TRUE(transcript_has("int: " + std::to_string(3 + host_f(1)))) << transcript();
}

TEST_F(CdbCallsTest, BreakpointsInsideTheCallAreHeldBack) {
    // A halting breakpoint on f's body and a C condition tested at every
    // line start (it evaluates while the call is suspended).
    char line[64];
    snprintf(line, sizeof line, "break p:$%x", prog.at["f"] + 2);
    run(line);
    run("break {seen1 >= 0}");
    const dump before = take_dump();
    headless_clear();
    run("evaluate {f(4) + f(5)}");
    EXPECT_TRUE(transcript_has("int: " + std::to_string(host_f(4) + host_f(5)))) << transcript();
    EXPECT_FALSE(transcript_has("Break #")) << transcript();
    expect_unchanged(before, take_dump());
}

TEST_F(CdbCallsTest, IllegalInstructionStopsTheCallForGood) {
    run("evaluate {bad(1) + 1}");
    EXPECT_TRUE(transcript_has("Illegal")) << transcript();
    EXPECT_FALSE(transcript_has("int:")) << transcript();
    EXPECT_FALSE(cur_dev_debug->running);
    // The abandoned evaluation holds nothing: a later one runs afresh.
    headless_clear();
    run("evaluate {f(6)}");
    EXPECT_TRUE(transcript_has("int: " + std::to_string(host_f(6)))) << transcript();
}

TEST_F(CdbCallsTest, CountersComeBackAfterEveryCall) {
    const uint32_t ictr = reg("ictr"), cyc = reg("cyc");
    run("evaluate {f(1) + f(2) + f(3)}");
    EXPECT_EQ(reg("ictr"), ictr);
    EXPECT_EQ(reg("cyc"), cyc);
    // An ordinary step still counts.
    run("step");
    EXPECT_EQ(reg("ictr"), ictr + 1);
}

// A device whose memory writes fail from a chosen word on.
int32_t failing_space = -1;
uint32_t failing_address = 0;
int (*real_write)(int32_t, uint32_t, const uint32_t *) = nullptr;
int failing_write(int32_t space, uint32_t addr, const uint32_t *in) {
    if (space == failing_space && addr == failing_address) return 0;
    return real_write(space, addr, in);
}

TEST_F(CdbCallsTest, FailedPreparationLeavesTheDeviceAsItWas) {
    mem_methods methods = *cur_dev_type->methods;
    real_write = methods.write_word;
    methods.write_word = failing_write;
    dev_type failing = *cur_dev_type;
    failing.methods = &methods;
    const uint32_t r6 = reg("r6");
    struct fail_case {
        const char *what;
        int32_t space;
        uint32_t address;
    };
    const fail_case cases[] = {
        {.what = "the saved pc", .space = 1, .address = r6},
        {.what = "a stack argument", .space = 1, .address = r6 + 1},
        {.what = "the stub's drop count", .space = 0, .address = d + 3},
        {.what = "the stub's struct size", .space = 0, .address = d + 6},
    };
    for (const fail_case &c : cases) {
        SCOPED_TRACE(c.what);
        failing_space = c.space;
        failing_address = c.address;
        const dump before = take_dump();
        const uint32_t a1 = reg("a1"), b1 = reg("b1"), r7 = reg("r7");
        const uint32_t stub1 = word(0, d + 1);
        cur_dev_state->type_override = &failing;
        cur_dev_type = &failing;
        headless_clear();
        run("evaluate {g(7,8,9)}");
        cur_dev_state->type_override = nullptr;
        dev_make_current(0);
        EXPECT_TRUE(transcript_has("C error: unable to write memory")) << transcript();
        EXPECT_FALSE(cur_dev_debug->running);
        EXPECT_EQ(reg("pc"), prog.at["main_l"]);
        EXPECT_EQ(reg("r6"), r6);
        EXPECT_EQ(reg("a1"), a1);
        EXPECT_EQ(reg("b1"), b1);
        EXPECT_EQ(reg("r7"), r7);
        EXPECT_EQ(word(0, d + 1), stub1);
        EXPECT_EQ(take_dump().x, before.x);
        EXPECT_EQ(take_dump().p, before.p);
    }
    failing_space = -1;
}

TEST_F(CdbCallsTest, NewEvaluationOrResetAbandonsTheWaitingOne) {
    // The call is started but the device is not polled: the evaluation
    // waits for it.
    cmd_run_line(0, "evaluate {f(2) + 1}");
    ASSERT_TRUE(cur_dev_debug->running);
    EXPECT_EQ(cur_dev_debug->run_stop_mode, stop_cdb_finish_call);
    // A type command evaluates beside it and leaves it waiting.
    cmd_run_line(0, "type {seen1}");
    run_poll_until_stopped();
    dev_make_current(0);
    EXPECT_TRUE(transcript_has("int: " + std::to_string(host_f(2) + 1))) << transcript();

    cmd_run_line(0, "evaluate {f(2) + 1}");
    ASSERT_TRUE(cur_dev_debug->running);
    // A reset forgets it: the run's end finds nothing to finish.
    cmd_run_line(0, "reset d");
    headless_clear();
    EXPECT_EQ(cmd_evaluate_call_returned(), 0);
    EXPECT_FALSE(transcript_has("int:")) << transcript();
    cur_dev_debug->running = 0;
}

// The stack layouts of the other core families, as the preparation leaves
// them (the call is started but not run).
TEST_F(CdbCallsTest, LayoutsOfTheCoreFamilies) {
    struct layout_case {
        uint32_t core_id;
        const char *stack_reg;
        std::vector<uint32_t> words; // from the old stack pointer; pc and r0 by name below
        uint32_t frame_offset;       // r0 = old sp + this (0: r0 untouched)
        int32_t drop, size_at;       // d+3 (0: not patched), the struct size's offset
    };
    const uint32_t pc = prog.at["main_l"];
    const uint32_t r0 = 0x33;
    const layout_case cases[] = {
        {.core_id = 709, .stack_reg = "r6", .words = {r0, pc, 3, 2, 1}, .frame_offset = 2, .drop = 0, .size_at = 0},
        {.core_id = 711, .stack_reg = "r2", .words = {pc, 3, 2, 1}, .frame_offset = 0, .drop = -4, .size_at = 7},
        {.core_id = 713, .stack_reg = "r2", .words = {pc, 3, 2, 1}, .frame_offset = 0, .drop = -4, .size_at = 7},
        {.core_id = 712, .stack_reg = "r6", .words = {pc, 3}, .frame_offset = 0, .drop = -2, .size_at = 6},
    };
    for (const layout_case &c : cases) {
        SCOPED_TRACE(c.core_id);
        ASSERT_TRUE(load_bytes(ccalls::build(prog), "calls.cld"));
        // The core id's run-state reset puts the registers back: set them.
        use_core(c.core_id);
        char line[40];
        snprintf(line, sizeof line, "change pc $%x", pc);
        for (const char *l : {"change r6 $40", "change r0 $33", "change r2 $60", (const char *)line})
            run(l);
        const uint32_t sp = reg(c.stack_reg);
        const uint32_t d3 = word(0, d + 3), d7 = word(0, d + 7);
        cmd_run_line(0, "evaluate {g(1,2,3)}");
        dev_make_current(0);
        ASSERT_TRUE(cur_dev_debug->running);
        EXPECT_EQ(cur_dev_debug->run_stop_mode, stop_cdb_finish_call);
        EXPECT_EQ(cur_dev_debug->step_target, d + 2);
        cur_dev_debug->running = 0;
        for (uint32_t k = 0; k < c.words.size(); k++)
            EXPECT_EQ(word(1, sp + k), c.words[k]) << k;
        EXPECT_EQ(reg(c.stack_reg), sp + uint32_t(c.words.size()));
        EXPECT_EQ(reg("r0"), c.frame_offset ? sp + c.frame_offset : r0);
        EXPECT_EQ(reg("pc"), d);
        EXPECT_EQ(word(0, d + 1), prog.at["g"]);
        if (c.drop) {
            EXPECT_EQ(word(0, d + 3) & 0xffff, uint32_t(c.drop) & 0xffff);
            EXPECT_EQ(word(0, d + uint32_t(c.size_at)), 0u);
        } else {
            EXPECT_EQ(word(0, d + 3), d3);
            EXPECT_EQ(word(0, d + 7), d7);
        }
        cur_dev_state->type_override = nullptr;
        cur_dev_type = saved_type;
        saved_type = nullptr;
    }
}

TEST_F(CdbCallsTest, HardwareTargetThatCannotStep) {
    cdb_call_target_ops saved = cdb_call_target;
    cdb_call_target.step_and_run = [] { return 0; };
    run("evaluate {f(2)}");
    cdb_call_target = saved;
    EXPECT_TRUE(transcript_has("Error nexting")) << transcript();
    EXPECT_FALSE(cur_dev_debug->running);
    EXPECT_FALSE(transcript_has("int:"));
}

} // namespace

// The load file and source of the end-to-end case cdb_calls: checked
// against the generator, or written with DSP_WRITE_E2E_FILES=1.
TEST(CdbCallsEndToEnd, WriteOrCheckLoadFile) {
    headless_install(false);
    dev_delete_all();
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    ASSERT_GE(dev_select(0), 0);
    auto prog = ccalls::make("cdb_calls.c");
    fx::bytes b = ccalls::build(prog);
    const std::string dir = std::string(DSP_SOURCE_DIR) + "/tests/e2e/";
    if (getenv("DSP_WRITE_E2E_FILES")) {
        std::ofstream(dir + "cdb_calls.cld", std::ios::binary)
            .write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
        std::ofstream(dir + "cdb_calls.c", std::ios::binary) << ccalls::source;
    }
    std::ifstream in(dir + "cdb_calls.cld", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              std::string(b.begin(), b.end()));
    std::ifstream src(dir + "cdb_calls.c", std::ios::binary);
    std::stringstream ss;
    ss << src.rdbuf();
    EXPECT_EQ(ss.str(), ccalls::source);
    dev_delete_all();
}
