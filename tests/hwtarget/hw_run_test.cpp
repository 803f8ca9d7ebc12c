// The run commands and the stop service of the hardware debuggers against
// relaysim in lock-step mode: what each command sends the chip, where the
// chip stops, what the service prints and leaves planted, and the
// failures (a read that fails, a Relay gone silent).  Programs are written
// into the chip with the asm command, as a user would.
#include "hw_session_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "cdb/cdb_util.h"
#include "commands/run_cmd.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_stop.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"
#include "platform/tcp_link.h"

namespace {

class HwRunTest : public HwSessionTest {
protected:
    void SetUp() override { open_session({"--lockstep", "3"}, "hw_run_test"); }

    void run(const char *line, int dev = 0) {
        ASSERT_TRUE(hw_dispatch_command(dev, line)) << line;
    }
    // Runs the commands, one a line.
    void lines(std::initializer_list<const char *> ls) {
        for (const char *l : ls)
            run(l);
    }
    // Serves the device until it stops (at most 5 s), as wait b does.
    void wait_b() {
        const int64_t end = tcp_now_ms() + 5000;
        while (running() && tcp_now_ms() < end)
            hw_service_pass();
        if (running()) {
            std::string t;
            for (const std::string &l : headless_transcript())
                t += l + "\n";
            ADD_FAILURE() << "still running; session:\n" << t;
            hw_halt(0);
            dev_debugs[0]->running = 0;
        }
    }
    bool printed(const std::string &text) {
        for (const std::string &l : headless_transcript())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int count_printed(const std::string &text) {
        int n = 0;
        for (const std::string &l : headless_transcript())
            if (l.find(text) != std::string::npos) n++;
        return n;
    }
    std::vector<std::string> requests(const char *prefix) {
        std::vector<std::string> out;
        for (const std::string &l : served())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    uint32_t reg(const char *name) {
        uint32_t v = 0;
        EXPECT_EQ(hw_reg_get(0, name, nullptr, &v), 1) << name;
        return v;
    }
    bool running(int dev = 0) {
        return dev_debugs[dev]->running != 0;
    }
    // A loop counting r0 up: p:$100 (r0)+ ; $101 nop ; $102 nop ; $103 jmp $100.
    void counting_loop() {
        lines({"asm p:$100 move (r0)+", "asm p:$101 nop", "asm p:$102 nop", "asm p:$103 jmp $100",
               "change r0 0"});
        served();
        headless_clear();
    }
    std::string write_file(const char *name, const char *text) {
        std::string path = std::string(dir) + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(HwRunTest, GoThenWaitStopsAtASoftwareBreakpointAndTakesItOff) {
    counting_loop();
    lines({"break al p:$102", "go $100"});
    EXPECT_TRUE(running());
    EXPECT_EQ(chip_mem('p', 0x102, 1)[0], insn_debug); // planted while it runs
    wait_b();
    EXPECT_FALSE(running());
    EXPECT_TRUE(printed("Break #1"));
    EXPECT_EQ(reg("pc"), 0x102u);
    EXPECT_EQ(chip_reg("r0"), 1u);
    EXPECT_EQ(chip_mem('p', 0x102, 1)[0], insn_nop); // taken off at the stop
}

// Counts, counters and actions: where the run ends and what r0 and the
// counters say then.
TEST_F(HwRunTest, BreakpointCountsAndActions) {
    struct row {
        std::vector<const char *> setup;
        const char *go;
        uint32_t r0;      // r0 at the stop
        int32_t cnt2;     // CNT2 at the stop
        const char *text; // printed
    };
    const row rows[] = {
        // Count 3: two hits step over the word and restart, the third halts.
        {{"break al p:$101 3"}, "go $100", 3, 0, "Break #1"},
        // i2 counts and never stops; the halting one at $102 (count 4) ends the run.
        {{"break al p:$101 i2", "break al p:$102 4"}, "go $100", 4, 4, "Break #2"},
        // go #2 :3 stops at the third hit of #2, passing #1 by.
        {{"break al p:$101", "break al p:$102"}, "go $100 #2 :3", 3, 0, "Break #2"},
        // A hardware breakpoint on the program bus.
        {{"break p:$101"}, "go $100", 1, 0, "Break #1"},
        // A condition in assembler syntax.
        {{"break al p:$101 t(r0==2)"}, "go $100", 2, 0, "Break #1"},
    };
    counting_loop();
    const std::vector<uint32_t> program = chip_mem('p', 0x100, 4);
    for (const row &r : rows) {
        counting_loop();
        run("break off");
        dev_debugs[0]->cnt[1] = 0;
        for (const char *l : r.setup)
            run(l);
        run(r.go);
        wait_b();
        EXPECT_FALSE(running()) << r.go;
        EXPECT_EQ(chip_reg("r0"), r.r0) << r.setup[0];
        EXPECT_EQ(dev_debugs[0]->cnt[1], r.cnt2) << r.setup[0];
        EXPECT_TRUE(printed(r.text)) << r.setup[0];
        EXPECT_EQ(chip_mem('p', 0x100, 4), program) << r.setup[0] << ": words left planted";
    }
}

TEST_F(HwRunTest, ExecuteActionRunsItsCommandAndStops) {
    counting_loop();
    lines({"break al p:$101 x change r1 $55", "go $100", "wait b"});
    EXPECT_FALSE(running());
    EXPECT_EQ(chip_reg("r1"), 0x55u);
    EXPECT_TRUE(printed("Break #1  x change r1 $55;dev:0"));
}

TEST_F(HwRunTest, GoStartForms) {
    counting_loop();
    run("break al p:$102");
    // r: a reset start plants nothing.
    run("go r");
    EXPECT_EQ(chip_mem('p', 0x102, 1)[0], insn_nop);
    bool reset = false;
    for (const std::string &l : served())
        if (l.rfind("reset", 0) == 0) reset = true;
    EXPECT_TRUE(reset);
    ASSERT_EQ(hw_halt(0), 1);
    ASSERT_TRUE(wait_stop());
    dev_debugs[0]->running = 0;
    // s: armed, not started, until the start of armed cores.
    counting_loop();
    run("change pc $100");
    run("go s");
    {
        std::string t;
        for (const std::string &l : headless_transcript())
            t += l + "\n";
        for (const std::string &l : served())
            t += l + "\n";
        EXPECT_NE(ctl("state").find("armed=1"), std::string::npos) << ctl("state") << t;
    }
    EXPECT_EQ(chip_reg("r0"), 0u);
    ctl("start");
    wait_b();
    EXPECT_FALSE(running());
    EXPECT_EQ(reg("pc"), 0x102u);
    EXPECT_EQ(chip_reg("r0"), 1u);
}

TEST_F(HwRunTest, StepByInstructionsIsOneRequestForTheWholeCount) {
    counting_loop();
    run("change pc $100");
    served();
    run("step 5 in");
    std::vector<std::string> steps = requests("step");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NE(steps[0].find("w9=5"), std::string::npos) << steps[0];
    wait_b();
    EXPECT_EQ(chip_reg("r0"), 2u); // $100 $101 $102 $103 $100
    EXPECT_EQ(reg("pc"), 0x101u);
}

// A step from a written pc leaves from there once: the go after it starts
// at the pc the step reached, not at the written one again.
TEST_F(HwRunTest, AGoAfterAStepFromAWrittenPcRunsNothingTwice) {
    counting_loop();
    run("change pc $100");
    run("step");
    wait_b();
    EXPECT_EQ(reg("pc"), 0x101u);
    EXPECT_EQ(chip_reg("r0"), 1u);
    lines({"break al p:$102", "go"});
    wait_b();
    EXPECT_EQ(reg("pc"), 0x102u);
    EXPECT_EQ(chip_reg("r0"), 1u); // move (r0)+ ran once
}

TEST_F(HwRunTest, TraceCountsDownOneStepAtATime) {
    counting_loop();
    run("change pc $100");
    served();
    run("trace 5");
    wait_b();
    EXPECT_FALSE(running());
    for (int n = 4; n >= 0; n--)
        EXPECT_TRUE(printed("Trace Count = " + std::to_string(n) + "; dev:0")) << n;
    EXPECT_EQ(count_printed("Trace Count = "), 5);
    EXPECT_EQ(requests("step").size(), 5u);
    EXPECT_EQ(reg("pc"), 0x101u);
}

TEST_F(HwRunTest, NextOverACallGoesToATemporaryBreakpointOtherwiseSteps) {
    lines({"asm p:$100 jsr $140", "asm p:$101 nop", "asm p:$102 nop", "asm p:$140 move (r0)+", "asm p:$141 rts",
           "change r0 0", "change pc $100"});
    served();
    run("next");
    std::vector<std::string> s = served();
    bool planted = false, went = false, stepped = false;
    for (const std::string &l : s) {
        if (l.rfind("write_memory", 0) == 0) planted = true;
        if (l.rfind("go", 0) == 0) went = true;
        if (l.rfind("step", 0) == 0) stepped = true;
    }
    EXPECT_TRUE(planted && went && !stepped);
    wait_b();
    EXPECT_FALSE(running());
    EXPECT_EQ(reg("pc"), 0x101u);
    EXPECT_EQ(chip_reg("r0"), 1u);
    EXPECT_EQ(chip_mem('p', 0x101, 1)[0], insn_nop);
    run("next");
    EXPECT_EQ(requests("step").size(), 1u);
    wait_b();
    EXPECT_EQ(reg("pc"), 0x102u);
}

TEST_F(HwRunTest, UntilAndFinishStopWhereTheSimulatorStops) {
    lines({"asm p:$100 jsr $140", "asm p:$102 nop", "asm p:$103 nop", "asm p:$140 move (r0)+",
           "asm p:$141 nop", "asm p:$142 rts", "change r0 0", "change pc $100"});
    run("until p:$141");
    wait_b();
    EXPECT_FALSE(running());
    EXPECT_EQ(reg("pc"), 0x141u);
    EXPECT_EQ(chip_mem('p', 0x141, 1)[0], insn_nop);
    run("finish");
    wait_b();
    EXPECT_FALSE(running());
    EXPECT_EQ(reg("pc"), 0x101u);
    EXPECT_EQ(chip_reg("r0"), 1u);
}

TEST_F(HwRunTest, ADebugInstructionOfTheProgramStopsIt) {
    lines({"asm p:$100 nop", "asm p:$101 debug", "asm p:$102 nop", "change pc $100"});
    run("go");
    wait_b();
    EXPECT_FALSE(running());
    EXPECT_TRUE(printed("Stopped at debug instruction in user program"));
}

TEST_F(HwRunTest, AHostIoRequestIsServedAndTheProgramRunsOn) {
    // __send at $140: the pair is planted there while the program runs; the
    // request is served at the stop and the routine's own word runs.
    lines({"asm p:$100 jsr $140", "asm p:$101 move (r0)+", "asm p:$102 jmp $100",
           "asm p:$140 move (r1)+", "asm p:$141 rts", "change r0 0", "change r1 0",
           "break al p:$101", "change pc $100"});
    dev_debugs[0]->hio.send_entry = 0x140;
    const uint32_t entry_word = chip_mem('p', 0x140, 1)[0];
    served();
    run("go");
    EXPECT_EQ(chip_mem('p', 0x140, 1)[0], insn_debug);
    wait_b();
    EXPECT_FALSE(running());
    EXPECT_TRUE(printed("Break #1"));
    EXPECT_FALSE(printed("Stopped at debug instruction"));
    EXPECT_EQ(reg("pc"), 0x101u);
    EXPECT_EQ(chip_reg("r1"), 1u); // the replaced word ran once
    EXPECT_EQ(chip_reg("r0"), 0u);
    EXPECT_EQ(chip_mem('p', 0x140, 1)[0], entry_word); // taken off at the stop
}

TEST_F(HwRunTest, AnInputFileThatEndsFiresTheEofBreakpoint) {
    write_file("vals.io", "1\n2\n");
    // The program asks for one word at $101 each round: x0 = file 1, count 1.
    lines({"asm p:$100 move #$000101,x0", "asm p:$102 debug", "asm p:$103 jmp $100",
           "change r0 $10", "change r1 1", "input p:$102 vals", "break eof", "go $100"});
    wait_b();
    EXPECT_FALSE(running());
    EXPECT_TRUE(printed("End of input file #1"));
    EXPECT_TRUE(printed("Break #1"));
    EXPECT_EQ(chip_mem('x', 0x10, 1)[0], 2u);
}

TEST_F(HwRunTest, WaitEndsOnAUserBreakAndWithNothingRunning) {
    counting_loop();
    run("wait b"); // nothing runs: ends at once
    run("go $100");
    ASSERT_TRUE(running());
    user_break_flag = 1;
    dev_break_target = 0;
    run("wait b");
    EXPECT_TRUE(running()); // go mode keeps running after a break of the wait
    EXPECT_EQ(cur_dev_state->user_break, 0);
}

// Ctrl-C reaches the device the user addressed: selecting device 1 makes
// it the target of the break, so its wait ends.
TEST_F(HwRunTest, CtrlCEndsTheWaitOfTheDeviceAddressed) {
    counting_loop();
    ASSERT_TRUE(hw_select_device(1));
    EXPECT_EQ(dev_break_target, 1);
    run("change pc $100", 1);
    run("go", 1);
    ASSERT_TRUE(running(1));
    user_break_flag = 1; // what the interrupt handler sets
    run("wait b", 1);
    EXPECT_TRUE(running(1)); // go mode runs on
    EXPECT_EQ(dev_states[1]->user_break, 0);
    EXPECT_EQ(fe_run_active, 0); // the wait's own run state ends with it
    hw_halt(1);
    dev_debugs[1]->running = 0;
    hw_select_device(0);
}

TEST_F(HwRunTest, WaitServesTheListedDevicesInTurnUntilABreak) {
    counting_loop();
    ASSERT_TRUE(hw_select_device(1));
    ASSERT_TRUE(hw_select_device(2));
    hw_dispatch_command(1, "break al p:$102");
    hw_dispatch_command(1, "change pc $100");
    hw_dispatch_command(1, "go");
    // Device 2 stands for a second chip that runs on.
    dev_debugs[2]->running = 1;
    hw_select_device(0);
    std::thread breaker([] {
        usleep(800000);
        user_break_flag = 1;
    });
    dev_break_target = 2;
    run("wait dv1,2 b");
    breaker.join();
    EXPECT_TRUE(printed("Break #1  h ;dev:1"));
    EXPECT_FALSE(running(1));
    EXPECT_TRUE(running(2)); // still waited on when the break came
    EXPECT_EQ(cur_dev_num, 0);
    EXPECT_EQ(dev_states[2]->user_break, 0);
    dev_debugs[2]->running = 0;
}

TEST_F(HwRunTest, ASilentRelayLeavesTheDeviceOutOfThePolling) {
    counting_loop();
    run("go $100");
    ASSERT_TRUE(running());
    ASSERT_EQ(relay_set_timeout(slot, 1), relay_ok);
    ctl("silent on");
    int64_t t0 = tcp_now_ms();
    EXPECT_EQ(hw_service_pass(), 0); // none left in the polling
    EXPECT_LT(tcp_now_ms() - t0, 5000);
    EXPECT_TRUE(printed("Error checking for service request"));
    EXPECT_EQ(cur_dev_state->hw->poll_error, 1);
    // Left out of the polling: a second pass asks nothing.
    served();
    EXPECT_EQ(hw_service_pass(), 0);
    ctl("silent off");
}

TEST_F(HwRunTest, AnUnreadablePcStartsNothing) {
    counting_loop();
    run("change pc $100");
    dev_debugs[0]->view_mode = 2; // lines by default
    ctl("silent on");
    ASSERT_EQ(relay_set_timeout(slot, 1), relay_ok);
    hw_memblock_clear();
    EXPECT_EQ(hw_src_next_setup(), -1);
    EXPECT_TRUE(printed("Error reading memory"));
    EXPECT_FALSE(running());
    ctl("silent off");
}

// The hardware debugger's evaluator tables: 709 to 714, 715 as a one-word
// core, 716 unknown.
TEST_F(HwRunTest, TheEvaluatorTakesTheHardwareCoreTable) {
    const cdb_target *r715 = cdb_target_of(715);
    ASSERT_NE(r715, nullptr);
    EXPECT_EQ(r715->group, cdb_group_one_word);
    EXPECT_EQ(r715->word_bits, 16u);
    EXPECT_EQ(cdb_target_of(716), nullptr);
    ASSERT_NE(cdb_target_of(714), nullptr);
    EXPECT_EQ(cdb_target_of(714)->group, cdb_group_joined);
}

} // namespace
