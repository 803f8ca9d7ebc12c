// The command rows through cmd_dispatch: every row found by its name, its
// abbreviation and a prefix; the form each line picks, and the message of
// a refused line.
#include <gtest/gtest.h>

#include <string>

#include "commands/cmd_exec.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "platform/headless.h"

namespace {

// Checks how a typed line becomes an action, without carrying the action out. The first test goes
// through cmd_tokenize and cmd_lookup to see which row a word selects; the second hands whole
// lines to cmd_dispatch and compares the returned action's function pointer and flags, or the
// refusal message, with a table. Both need the fixture's selected device in slot 0, and both read
// results from globals, cmd_tok and cmd_error_msg, that belong to the latest line.
struct CmdRows : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        headless_clear();
        // A fatal failure here makes googletest skip the test body, so no test goes on without its
        // device; TearDown still runs.
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_select(0);
    }
    // Devices live in global slots and outlast the fixture object, so they are deleted here to let
    // the next SetUp create slot 0 afresh.
    void TearDown() override { dev_delete_all(); }
};

TEST_F(CmdRows, EveryRowResolvesByNameAbbreviationAndPrefix) {
    char msg[128];
    // msg has no initial value and is streamed only when the check fails, so cmd_table_check has
    // to fill it whenever it returns nonzero.
    EXPECT_EQ(cmd_table_check(msg, sizeof msg), 0) << msg;
    for (int i = 0; i < cmd_table_count; i++) {
        const cmd_row *row = cmd_table[i];
        // The prefix drops the last letter of the name if that still leaves it longer than the
        // abbreviation. With a four-letter name and a two-letter abbreviation, 4 > 3 holds and the
        // first three letters are tried. With three letters and two, nothing lies strictly
        // between, and the full name is simply tried again.
        std::string name = row->name, abbrev = row->abbrev;
        // a prefix between the abbreviation and the full name
        std::string prefix =
            name.size() > abbrev.size() + 1 ? name.substr(0, name.size() - 1) : name;
        for (const std::string &word : {name, abbrev, prefix}) {
            // cmd_lookup works on the tokens of the latest cmd_tokenize, so each word is tokenized
            // right before its lookup. A successful lookup leaves the row's index into cmd_table
            // in values[1].first.
            cmd_tokenize(word.c_str());
            ASSERT_TRUE(cmd_lookup(1)) << word;
            EXPECT_STREQ(cmd_table[cmd_tok->values[1].first]->name, row->name) << word;
        }
        // a prefix shorter than the abbreviation finds another row or none
        if (abbrev.size() > 1) {
            // Proves that the abbreviation is the shortest form that reaches its row. One-letter
            // abbreviations are skipped, since cutting them would leave an empty line. Failing to
            // find a row is fine here; finding this same row is not.
            cmd_tokenize(abbrev.substr(0, abbrev.size() - 1).c_str());
            if (cmd_lookup(1)) {
                EXPECT_NE(cmd_table[cmd_tok->values[1].first], row) << row->name;
            }
        }
        // A row that has help must have at least one line of it before the closing null. Rows
        // whose name begins with one of the listed letters are exempt: copy is checked, step is
        // not. A row without help passes.
        if (row->help != nullptr && std::string("bilosw").find(row->name[0]) == std::string::npos) {
            EXPECT_NE(row->help[0], nullptr) << row->name;
        }
    }
}

// One line and its expected outcome. A null run together with a null message means refused with a
// message that is not checked. The flags default to 0, so only lines whose action carries flags
// need to spell them out.
struct form_case {
    const char *line;
    int (*run)(const char *); // nullptr: refused
    const char *message;      // message of a refusal, or nullptr
    uint32_t flags = 0;
};

// The cases pin down word order and limits as well as names. A count comes before its unit, so
// "step 20 li h" is accepted and "step li 5" refused; "go #5 :3" is accepted but "go :3 #5" is
// not. Numbers just outside a range are refused with the range in the message: break 100 against
// 1-99, watch 0 against 1-255. The test compares the run pointers and never calls them, so "quit
// e" or "device dv3 x" does not act on the session. A new form needs a line here with its own run
// function.
const form_case form_cases[] = {
    {"step", cmd_step_run, nullptr},
    {"st 20 cy", cmd_step_run_cycles, nullptr},
    {"step 20 li h", cmd_step_run_lines_halt, nullptr},
    {"step in h", cmd_step_run_inst_halt, nullptr},
    {"step h", cmd_step_run_halt, nullptr},
    {"step li 5", nullptr, "Invalid parameter"},
    {"trace 10 cy", cmd_trace_run_cycles, nullptr},
    {"t 10 in h", cmd_trace_run_inst_halt, nullptr},
    {"next 3 h", cmd_next_run_halt, nullptr},
    {"n in", cmd_next_run_inst, nullptr},
    {"go", cmd_go_run, nullptr},
    {"go $100", cmd_go_run, nullptr},
    {"go r", cmd_go_run, nullptr},
    {"go 100 #5 :3", cmd_go_run, nullptr},
    {"go #5 :3", cmd_go_run, nullptr},
    {"go :3 #5", nullptr, nullptr},
    {"go #100", nullptr, "Range of Break Number is 1-99"},
    {"until p:50 h", cmd_until_run_halt, nullptr},
    {"until p:50", cmd_until_run, nullptr},
    {"finish", cmd_finish_run, nullptr},
    {"finish 1", nullptr, "Too many parameters"},
    {"load s", nullptr, nullptr}, // load's own row: form 0, checked by its tests
    {"path + a b", cmd_path_run_add, nullptr},
    {"path -", cmd_path_run_clear, nullptr},
    {"path /tmp", cmd_path_run_set, nullptr},
    {"path", cmd_path_run, nullptr},
    {"quit e", cmd_quit_run_enable, nullptr},
    {"quit x", nullptr, "Invalid parameter"},
    {"redirect stdout out.txt -a", cmd_redirect_run_file, nullptr},
    {"redirect stdin in.txt -a", nullptr, nullptr},
    {"redirect stderr off", cmd_redirect_run_off, nullptr},
    {"redirect off", cmd_redirect_run_off, nullptr},
    {"redirect stdin", cmd_redirect_run, nullptr},
    {"reset d m2", cmd_reset_run, nullptr},
    {"reset", nullptr, "Need more parameters"},
    {"streams enable", cmd_streams_run_enable, nullptr},
    {"str d", cmd_streams_run_disable, nullptr},
    {"system -c dir *.io", cmd_system_run_c, nullptr},
    {"system dir *.io", cmd_system_run_command, nullptr},
    {"view s", cmd_view_run, nullptr},
    {"wait 2", cmd_wait_run, nullptr},
    {"more off", cmd_more_run_off, nullptr},
    {"down 2", cmd_down_run, nullptr},
    {"up", cmd_up_run, nullptr},
    {"frame #2", cmd_frame_run_number, nullptr},
    {"where", cmd_where_run, nullptr},
    {"watch", cmd_watch_run, nullptr},
    {"watch off", cmd_watch_run_off, nullptr},
    {"watch #3 off", cmd_watch_run_off, nullptr},
    {"watch #3", cmd_watch_run, nullptr},
    {"watch r0", cmd_watch_run_set, nullptr},
    {"watch h {*$r0/2}", cmd_watch_run_set, nullptr},
    {"watch {f(1)}", nullptr, "Undeclared identifier f"}, // calls: tests/cdb
    {"watch #0 r0", nullptr, "Range of Watch Number is 1-255"},
    {"evaluate r0+p:$50", cmd_evaluate_run, nullptr},
    {"evaluate b $345", cmd_evaluate_run, nullptr},
    {"evaluate {$r0+1}", cmd_evaluate_run, nullptr},
    {"type {$r0}", cmd_type_run, nullptr},
    {"type {f(x)}", nullptr, "Undeclared identifier f"},
    {"list", cmd_list_run, nullptr},
    {"list .", cmd_list_run, nullptr},
    {"list -", cmd_list_run_back, nullptr},
    {"list myfile.asm", nullptr, "Invalid line number"}, // no source files loaded
    {"list p:50", cmd_list_run_addr, nullptr},
    {"asm", cmd_asm_run, nullptr, cmd_action_interactive},
    {"asm p:$50", cmd_asm_run, nullptr, cmd_action_interactive},
    {"asm b p:$c000", cmd_asm_run, nullptr, cmd_action_interactive},
    {"disassemble", cmd_disassemble_run, nullptr},
    {"di p:0..20", cmd_disassemble_run, nullptr},
    {"disassemble b p:$c000", cmd_disassemble_run, nullptr},
    {"change", cmd_change_run, nullptr, cmd_action_interactive},
    {"change pc", cmd_change_run, nullptr, cmd_action_interactive},
    {"change x:$55", cmd_change_run_addr, nullptr, cmd_action_interactive},
    {"c p:$20 $1234", cmd_change_run_values, nullptr},
    {"change r0..r3 0 p:$30..$300 0 x:$fffe $55 pc 100", cmd_change_run_values, nullptr},
    {"change r0 1 r1", nullptr, "Need more parameters"},
    {"copy p:$100..$500 x:$500", cmd_copy_run, nullptr},
    {"co x:0#100 p:0", cmd_copy_run, nullptr},
    {"copy p:0..20", nullptr, "Need more parameters"},
    {"copy p:0 p:1 p:2", nullptr, "Too many parameters"},
    {"device", cmd_device_run, nullptr},
    {"de dv1", cmd_device_run_select, nullptr},
    {"device dv1 on", cmd_device_run_on, nullptr},
    {"device dv2 off", cmd_device_run_off, nullptr},
    {"device dv3 x", cmd_device_run_remove, nullptr},
    {"device dv0 dogwood-d", cmd_device_run_type, nullptr},
    {"device dv0 alder", nullptr, "Invalid parameter"},
    {"device dv32", nullptr, "Invalid parameter"},
    {"display", cmd_display_run, nullptr},
    {"d v", cmd_display_run_version, nullptr},
    {"display l", cmd_display_run_labels, nullptr},
    {"display l off", cmd_display_run_labels_off, nullptr},
    {"display on", cmd_display_run_mode, nullptr},
    {"display on p:0..20 x:30..40 x:$100", cmd_display_run_mode_items, nullptr},
    {"display w r0..r3 io x:0..100", cmd_display_run_mode_items, nullptr},
    {"display all", cmd_display_run_items, nullptr},
    {"display p:0..300", cmd_display_run_items, nullptr},
    {"radix", cmd_radix_run, nullptr},
    {"r h", cmd_radix_run_set, nullptr},
    {"radix d x:0..10 p:0..10", cmd_radix_run_set, nullptr},
    {"radix f x0  x1", cmd_radix_run_set, nullptr},
    {"radix q", nullptr, "Invalid parameter"},
    {"help", cmd_help_run, nullptr},
    {"help asm", cmd_help_run, nullptr},
    {"help sym", cmd_help_run_sym, nullptr},
    {"help reg", cmd_help_run_reg, nullptr},
    {"help periph", cmd_help_run_periph, nullptr},
    {"h mem", cmd_help_run_mem, nullptr},
    {"help a b", nullptr, "Too many parameters"},
};

TEST_F(CmdRows, EachLinePicksItsFormOrIsRefusedWithItsMessage) {
    for (const form_case &c : form_cases) {
        const cmd_action *a = cmd_dispatch(c.line);
        // This entry has a null run although its line is accepted, so it must be handled before
        // the test of c.run below, which would take it for a refusal.
        if (std::string(c.line) == "load s") {
            EXPECT_NE(a, nullptr) << c.line;
            continue;
        }
        if (c.run) {
            // Fatal because the next lines dereference the action; the first accepted line that is
            // wrongly refused therefore ends the whole table.
            ASSERT_NE(a, nullptr) << c.line << ": " << (cmd_error_msg ? cmd_error_msg : "");
            EXPECT_EQ(a->run, c.run) << c.line;
            // Compared for equality, so an action with an unexpected flag fails even where the
            // table entry names no flags.
            EXPECT_EQ(a->flags, c.flags) << c.line;
        } else {
            EXPECT_EQ(a, nullptr) << c.line;
            if (c.message) {
                // Letter case is ignored. The message has to be read before the next cmd_dispatch
                // can replace it, and a missing one counts as an empty string, which matches none
                // of the expected texts.
                EXPECT_STRCASEEQ(cmd_error_msg ? cmd_error_msg : "", c.message) << c.line;
            }
        }
    }
}

} // namespace
