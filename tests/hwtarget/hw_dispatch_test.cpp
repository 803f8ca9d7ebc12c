// The hardware command path against relaysim: device lists and the other
// hardware checkers, the check pass (devices created while checking, the
// line cut, the error column in the line as typed), Relay addresses and
// the chain at connection, and the line runner's reaction to a core reset
// from outside.
#include "hw_session_fixture.h"

#include <cstring>

#include "console/con_main.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace {

// Takes typed lines through the hardware command layer against the relaysim session that SetUp
// opens for each test. Tokenising, the checkers and the check pass leave their results in the
// shared cmd_tok, so a test has to read them before it handles its next line. Tests that execute a
// command call cmd_dispatch first and then con_run_checked with the same text, and judge the
// outcome by the headless transcript, the chip's registers or the device records. Relay addresses,
// program arguments, the line editor and the command table are tested by direct calls.
class HwDispatchTest : public HwSessionTest {
protected:
    void SetUp() override { open_session(); }
    // Tokenises a line and runs a checker on token 2.
    int check(const char *line, int (*checker)(int)) {
        // Tokens count from 1, the command word, so token 2 is the first argument.
        cmd_tokenize(line);
        return checker(2);
    }
    // Copies the list in its stored order, so comparisons also catch lost duplicates and
    // reordering.
    std::vector<int> devices() {
        return std::vector<int>(cmd_tok->devs, cmd_tok->devs + cmd_tok->dev_count);
    }
    // Matches part of a line anywhere in the transcript, so a test that expects a message to be
    // absent must clear the transcript first if it appeared earlier.
    bool printed(const std::string &text) {
        for (const std::string &l : headless_transcript())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(HwDispatchTest, DeviceLists) {
    struct row {
        const char *token;
        int accepted;
        std::vector<int> devs;
    };
    std::string many = "dv0";
    // Appends 1 to 31 and then 0 again. The remainder keeps each number a valid device, and
    // repeats are allowed, so the length of 33 is the only ground for refusal.
    for (int i = 1; i <= 32; i++)
        many += "," + std::to_string(i % 32);
    // Result 0 means the token is not a device list at all, while 1 with an empty list means it
    // was recognised but names no device. A descending range comes out ascending, and a repeated
    // number stays where it was typed.
    const row rows[] = {
        {"dv2", 1, {2}},
        {"dv1,2,5", 1, {1, 2, 5}},
        {"dv1,2,1", 1, {1, 2, 1}},
        {"dv3..1", 1, {1, 2, 3}},
        {"dv0..3", 1, {0, 1, 2, 3}},
        {"dv40", 1, {}},          // no device: an empty list refuses the line
        {"dvx", 1, {}},
        {"dv1,dv2", 0, {}},
        {"dv1..dv3", 0, {}},
        {"dv1,32", 0, {}},
        {"dv0..32", 0, {}},
        {"x0", 0, {}},
        {"dv", 0, {}},
        {many.c_str(), 0, {}},    // 33 numbers: more than a list holds
    };
    for (const row &r : rows) {
        std::string line = std::string("go ") + r.token;
        ASSERT_EQ(check(line.c_str(), hw_parse_device_list), r.accepted) << r.token;
        if (r.accepted) {
            EXPECT_EQ(devices(), r.devs) << r.token;
        }
    }
}

TEST_F(HwDispatchTest, ChainCoordinatesAndConverterLocations) {
    struct row {
        const char *line;
        int (*checker)(int);
        int accepted;
        uint32_t first, second;
        char kind;
    };
    // The second value of a block is its last address, not its length: y:0#$10 is 16 words from 0,
    // hence 15, and the single address p:$20 gives $20 twice. cc32, tms2 and pos24 lie just
    // outside their ranges.
    const row rows[] = {
        {"device cc2", cmd_arg_converter, 1, 2, 0, 'J'},
        {"device cc32", cmd_arg_converter, 0, 0, 0, 0},
        {"device tms1", cmd_arg_tms_line, 1, 1, 0, 'L'},
        {"device tms2", cmd_arg_tms_line, 0, 0, 0, 0},
        {"device tms01x", cmd_arg_tms_line, 0, 0, 0, 0},
        {"device pos23", cmd_arg_chain_pos, 1, 23, 0, 'Q'},
        {"device pos24", cmd_arg_chain_pos, 0, 0, 0, 0},
        {"cdisplay yptr", cmd_arg_cc_name, 1, 2, 0, 'Z'},
        {"cdisplay x:$10..$1f", cmd_arg_cc_block, 1, 0x10, 0x1f, 'P'},
        {"cdisplay y:0#$10", cmd_arg_cc_block, 1, 0, 15, 'X'},
        {"cdisplay p:$20", cmd_arg_cc_block, 1, 0x20, 0x20, 'p'},
        {"cdisplay x:$10000", cmd_arg_cc_block, 0, 0, 0, 0},
        {"cdisplay q:0", cmd_arg_cc_block, 0, 0, 0, 0},
    };
    for (const row &r : rows) {
        ASSERT_EQ(check(r.line, r.checker), r.accepted) << r.line;
        if (!r.accepted) continue;
        EXPECT_EQ(cmd_tok->kinds[2], r.kind) << r.line;
        EXPECT_EQ(cmd_tok->values[2].first, r.first) << r.line;
        // Only the block kinds are compared on their second value; the 0 in the other accepted
        // rows is a filler.
        if (r.kind == 'P' || r.kind == 'X' || r.kind == 'p') {
            EXPECT_EQ(cmd_tok->values[2].second, r.second) << r.line;
        }
    }
    // Here one call checks the whole argument list from token 2 on, with a flag, a block and a
    // name mixed.
    cmd_tokenize("cdisplay flag x:0#4 yptr");
    EXPECT_EQ(cmd_args_cc_display(2), 1);
    cmd_tokenize("cdisplay flag q:0");
    EXPECT_EQ(cmd_args_cc_display(2), 0);
}

TEST_F(HwDispatchTest, RegionAddressesCountBackFromTheEnd) {
    cmd_tokenize("display x:-1");
    ASSERT_EQ(cmd_arg_mem_addr(2), 1);
    const dev_type *t = dev_types[0];
    uint32_t x_end = 0;
    // The expected end comes from the region table, so the test follows the table if the region's
    // size changes.
    for (int r = 0; r < t->region_count; r++)
        if (!strcasecmp(t->regions[r].name, "x")) {
            x_end = t->regions[r].end & 0xffff;
            break;
        }
    EXPECT_EQ(cmd_tok->values[2].first, x_end);
    EXPECT_EQ(cmd_tok->values[2].space, space_x);
    // Region names match in either case.
    cmd_tokenize("display X:$10");
    ASSERT_EQ(cmd_arg_mem_addr(2), 1);
    EXPECT_EQ(cmd_tok->values[2].first, 0x10u);
    // Beyond the region's end, and an address without a region name.
    cmd_tokenize("display x:$10000");
    EXPECT_EQ(cmd_arg_mem_addr(2), 0);
    cmd_tokenize("display $10");
    EXPECT_EQ(cmd_arg_mem_addr(2), 0);
}

TEST_F(HwDispatchTest, CheckPassCreatesListedDevicesAndCutsTheList) {
    ASSERT_NE(cmd_dispatch("change dv1,2 r0 $12", 1), nullptr);
    EXPECT_TRUE(dev_states[1] && dev_states[2]) << "created while checking";
    EXPECT_EQ(cur_dev_num, 0);
    EXPECT_EQ(devices(), (std::vector<int>{1, 2}));
    // The command runs from the line without the list, while the text as typed is kept beside it.
    EXPECT_STREQ(cmd_tok->run_line, "change r0 $12");
    EXPECT_STREQ(cmd_tok->saved_line, "change dv1,2 r0 $12");

    con_run_checked("change dv1,2 r0 $12");
    EXPECT_EQ(cur_dev_num, 0);
    int echoes = 0;
    // Compares whole lines, so the shortened run line would not count; an echo for each listed
    // device would give 2.
    for (const std::string &l : headless_transcript())
        echoes += l == "change dv1,2 r0 $12";
    EXPECT_EQ(echoes, 1) << "one echo for the whole list";
    // relaysim serves one chip to every device.
    EXPECT_EQ(chip_reg("r0"), 0x12u);

    // A "dv" token that names no device: nothing runs, no device made.
    EXPECT_EQ(cmd_dispatch("display dv40", 1), nullptr);
    // Starts at 3 because devices 1 and 2 already exist from the first check pass.
    for (int d = 3; d < dev_max; d++)
        EXPECT_FALSE(dev_states[d]) << d;
}

TEST_F(HwDispatchTest, ErrorColumnPointsIntoTheLineAsTyped) {
    // The device list is no list: step's count is refused where it stands.
    EXPECT_EQ(cmd_dispatch("step dv1,dv2", 1), nullptr);
    // Columns count from 0: "step " takes 0 to 4, so the refused token starts at 5.
    EXPECT_EQ(cmd_tok->error_col, 5);
    // A list cut out of the line: the column moves back past it.
    EXPECT_EQ(cmd_dispatch("display dv1   x:zz", 1), nullptr);
    // The column is 16: 8 for the command and its blank, 3 for dv1, 3 for the blanks after it and
    // 2 for "x:". It points at the bad value, not at the start of the argument.
    EXPECT_EQ(cmd_tok->error_col, int(strlen("display dv1   x:")));
    // The refused line was meant for device 1, yet device 0 must still be current afterwards.
    EXPECT_EQ(cur_dev_num, 0);
}

TEST_F(HwDispatchTest, RelayAddresses) {
    struct row {
        const char *address;
        int accepted;
        const char *host;
        uint16_t port;
    };
    // The scheme matches in either case, and text after LOCAL: is ignored. Port 70000 must be
    // refused before it is narrowed to 16 bits, where it would turn into 4464.
    const row rows[] = {
        {"LOCAL:", 1, "127.0.0.1", 41475},
        {"local:anything", 1, "127.0.0.1", 41475},
        {"SERVER:10.0.0.2:5000", 1, "10.0.0.2", 5000},
        {"server:relayhost", 1, "relayhost", 41475},
        {"SERVER:", 0, "", 0},
        {"SERVER:h:0", 0, "", 0},
        {"SERVER:h:70000", 0, "", 0},
        {"SERVER:h:12x", 0, "", 0},
        {"CLIENT:h", 0, "", 0},
    };
    for (const row &r : rows) {
        // Cleared for each row, so that a result left from the row before cannot satisfy the
        // comparison.
        char host[256] = {};
        uint16_t port = 0;
        ASSERT_EQ(hw_relay_address(r.address, host, sizeof host, &port), r.accepted) << r.address;
        if (!r.accepted) continue;
        EXPECT_STREQ(host, r.host);
        EXPECT_EQ(port, r.port);
    }
    // An address that cannot be parsed gives 2, where a successful opening gives 0.
    EXPECT_EQ(hw_open_relay("CLIENT:127.0.0.1"), 2);
    EXPECT_EQ(hw_open_relay(""), 2);
}

TEST_F(HwDispatchTest, ChainOfOneDogwoodCoreIsLeftAlone) {
    std::string address = "SERVER:127.0.0.1:" + std::to_string(sim.port);
    // Discards the requests traced so far, so the counts below cover only the opening of the
    // Relay.
    served();
    ASSERT_EQ(hw_open_relay(address.c_str()), 0);
    int set_chain = 0, get_chain = 0;
    for (const std::string &l : served()) {
        // rfind with position 0 tests only the start of the line, where the request's name stands.
        set_chain += l.rfind("set_chain", 0) == 0;
        get_chain += l.rfind("get_chain", 0) == 0;
    }
    EXPECT_EQ(get_chain, 2);
    EXPECT_EQ(set_chain, 0);
    hw_adapter_attach(slot);
}

TEST_F(HwDispatchTest, OutsideResetIntoUserModeDropsOneCommand) {
    ctl("reset user");
    // The check pass still accepts the line; the reset is noticed only when the command is run.
    ASSERT_NE(cmd_dispatch("display r0", 1), nullptr);
    con_run_checked("display r0");
    EXPECT_TRUE(printed("DSP has been reset into user mode"));
    EXPECT_TRUE(dev_debugs[0]->running);
    // Without this the reset message from the first command would still be found by the last
    // expectation, which shows that the reset is reported once.
    headless_clear();
    // A command not allowed while running is refused; one allowed runs.
    ASSERT_NE(cmd_dispatch("change r0 1", 1), nullptr);
    con_run_checked("change r0 1");
    EXPECT_TRUE(printed("Device is not in debug mode"));
    ASSERT_NE(cmd_dispatch("radix h", 1), nullptr);
    con_run_checked("radix h");
    EXPECT_FALSE(printed("DSP has been reset"));
}

TEST_F(HwDispatchTest, CommandLineArguments) {
    struct row {
        std::vector<const char *> args;
        const char *relay;
        const char *file;
        con_ask ask = con_ask_run;
        const char *bad = nullptr;
    };
    // A command file is taken only when exactly one plain argument remains; with two, neither is
    // used, but a relay given by -d still holds.
    const row rows[] = {
        {{}, "LOCAL:", nullptr},
        {{"f.cmd"}, "LOCAL:", "f.cmd"},
        {{"a", "b"}, "LOCAL:", nullptr},
        {{"-d", "SERVER:h"}, "SERVER:h", nullptr},
        {{"-d", "SERVER:h:5000", "f.cmd"}, "SERVER:h:5000", "f.cmd"},
        {{"-d", "SERVER:h", "f.cmd", "g"}, "SERVER:h", nullptr},
        {{"--help"}, "LOCAL:", nullptr, con_ask_help},
        {{"-h", "x"}, "LOCAL:", nullptr, con_ask_help},
        {{"--version"}, "LOCAL:", nullptr, con_ask_version},
        // Anything else that looks like an option is refused as one.
        {{"-D", "SERVER:h", "f.cmd"}, "LOCAL:", nullptr, con_ask_unknown, "-D"},
        {{"--bogus"}, "LOCAL:", nullptr, con_ask_unknown, "--bogus"},
        {{"-d"}, "LOCAL:", nullptr, con_ask_unknown, "-d"},
    };
    for (const row &r : rows) {
        // Unlike main's argv, this vector has no null pointer at its end, so the parser must go by
        // the count. For a lone -d the count is 2, and index 2 must not be read.
        std::vector<char *> argv = {const_cast<char *>("tbdebugcon")};
        for (const char *a : r.args)
            argv.push_back(const_cast<char *>(a));
        con_args a = con_parse_args(int(argv.size()), argv.data());
        EXPECT_STREQ(a.relay, r.relay);
        if (r.file)
            EXPECT_STREQ(a.file, r.file);
        else
            EXPECT_EQ(a.file, nullptr);
        EXPECT_EQ(a.ask, r.ask) << (r.args.empty() ? "" : r.args[0]);
        if (r.bad) {
            EXPECT_STREQ(a.bad, r.bad);
        }
    }
}

TEST_F(HwDispatchTest, LineEditorCutsWithCtrlA) {
    constexpr int ctrl_a = 1, ctrl_l = 12, ctrl_z = 26, enter = 13;
    auto edit = [](int cut_key) {
        headless_push_keys("display r0 r1");
        // The line has 13 characters; two moves left from its end put the cursor at 11, on the r
        // of r1. The cut removes everything from there and leaves the blank before it.
        for (int key : {ctrl_l, ctrl_l, cut_key, enter})
            headless_push_key(key);
        char out[256] = "";
        return cmd_line_editor(0, out, sizeof out) ? std::string(out) : std::string("<none>");
    };
    EXPECT_EQ(edit(ctrl_a), "display r0 ");
    EXPECT_EQ(edit(ctrl_z), "display r0 r1") << "^Z cuts nothing here";
}

TEST_F(HwDispatchTest, TableRowsAndWords) {
    char msg[128];
    EXPECT_EQ(cmd_table_check(msg, sizeof msg), 0) << msg;
    EXPECT_EQ(cmd_table_count, 59);
    struct row {
        const char *typed;
        const char *name;
        int mode, running;
    };
    // Short forms do not simply need to be unique: c finds change although cchange and csave also
    // begin with it, and cs finds csave while cst finds cstep. A new command with a shared
    // beginning must not disturb these choices.
    const row rows[] = {
        {"fi", "finish", 2, 0}, {"f", "force", 0, 1},   {"cc", "cchange", 2, 1},
        {"c", "change", 2, 0},  {"cs", "csave", 1, 1},  {"cst", "cstep", 2, 1},
        {"ho", "host", 0, 1},   {"h", "help", 1, 1},    {"wait", "wait", 0, 1},
        {"asm", "asm", 1, 0},   {"d", "display", 2, 1}, {"wse", "wsession", 0, 1},
    };
    for (const row &r : rows) {
        cmd_tokenize(r.typed);
        // Must stop the test on failure, because the lookup leaves the table index in the token's
        // value and the next line uses it as a subscript.
        ASSERT_EQ(cmd_lookup(1), 1) << r.typed;
        const cmd_row *found = cmd_table[cmd_tok->values[1].first];
        EXPECT_STREQ(found->name, r.name) << r.typed;
        EXPECT_EQ(found->dev_list_mode, r.mode) << r.name;
        EXPECT_EQ(found->while_running, r.running) << r.name;
    }
    // Although h alone means help, a longer word that matches no command is refused, not cut down
    // to a match.
    cmd_tokenize("history");
    EXPECT_EQ(cmd_lookup(1), 0);
    cmd_tokenize("reset");
    EXPECT_EQ(cmd_lookup(1), 0) << "reset is no command of the hardware debuggers";
}

} // namespace
