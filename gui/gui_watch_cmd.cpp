// The command row `wwatch`: opens a Watch window of the current device,
// adds or replaces an item in it, removes an item, or closes windows.
//
//   wwatch [winN] [#n] [radix] reg/addr/expression/{c}
//   wwatch [winN] [#n] [off]
#include "commands/cmd_rows_util.h"
#include "commands/watch_cmd.h"
#include "fe/fe_output.h"
#include "gui/gui_watch_window.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"

namespace {

// Turns a `wwatch` line into one of two window calls. cmd_wwatch_parse checks the words in order
// (window, item number, then `off` or an item) and returns an entry of wwatch_actions, whose run
// function calls gui_watch_open or gui_watch_off. The parsed numbers are not passed on: the string
// argument is ignored and those two functions read the shared token record again, so parser and
// window code must agree on token positions. Without windows both run functions do nothing and
// return 0.
int cmd_wwatch_run(const char *)
{
    if (gui_active)
        gui_watch_open();
    return 0;
}

int cmd_wwatch_run_off(const char *)
{
    if (gui_active)
        gui_watch_off();
    return 0;
}

// The parser picks these by index: 0 opens a window or sets an item, 1 closes windows or removes
// an item.
const cmd_action wwatch_actions[] = {
    {.run = cmd_wwatch_run, .flags = 0},
    {.run = cmd_wwatch_run_off, .flags = 0},
};

const cmd_action *cmd_wwatch_parse()
{
    // Word 2 is either the window or already the next argument. In `wwatch win2 #3 off` p is 3, in
    // `wwatch #3 off` it is 2, and the later tests count from p.
    int p = cmd_arg_window(2) ? 3 : 2;
    if (cmd_expect_end(p))
        return &wwatch_actions[0];
    if (cmd_tok_starts(p, '#')) {
        if (!cmd_arg_watch_number(p))
            return nullptr;
        // `off` is tested before the item arguments, or it would be offered to them as the text of
        // an item to watch.
        if (cmd_words_end(p + 1, "off"))
            return &wwatch_actions[1];
        return cmd_watch_item_args(p + 1) ? &wwatch_actions[0] : nullptr;
    }
    if (cmd_words_end(p, "off"))
        return &wwatch_actions[1];
    return cmd_watch_item_args(p) ? &wwatch_actions[0] : nullptr;
}

constexpr const char *wwatch_syntax[] = {
    "{WW}ATCH [win_num] [{#}wn] [radix] reg/addr/expression",
    "{WW}ATCH [win_num] [{#}wn] [{OFF}]",
    nullptr,
};

constexpr const char *wwatch_help[] = {
    "  {----------- WWATCH: Open Watch Window -----------}",
    "",
    "  {WW}ATCH [win_num] [{#}wn] [radix] reg/addr/expression",
    "  {WW}ATCH [win_num] [{#}wn] [{OFF}]",
    "",
    "  {wwatch r0}",
    "  Open a watch window for the current device with the register r0",
    "  displayed.  If the window already exists, add r0 to the list of",
    "  watched items.",
    "",
    "  {wwatch x:$100}",
    "  Open a watch window for the current device with the memory location",
    "  x:$100 displayed.  If the window already exists, add x:$100 to the",
    "  list of watched items.",
    "",
    "  {wwatch r2+3}",
    "  Open a watch window for the current device with the expression",
    "  r2+3 displayed.  If the window already exists, add r2+3 to the",
    "  list of watched items.",
    "",
    "  {wwatch win2 r0}",
    "  Open a watch window for the current devide with a window number of 2",
    "  with the register r0 displayed.  If the window already exists, add r0",
    "  to the list of watched items.",
    "",
    "  {wwatch off}",
    "  Close all watch windows for the current device.",
    "",
    "  {wwatch win3 off}",
    "  Close watch window 3 for the current device.",
    "",
    "  {wwatch #2 off}",
    "  Remove watch element #2 from first watch window's list of watched",
    "  elements.",
    "",
    "  {wwatch win4 #2 off}",
    "  Remove watch element #2 from watch window 4's list of watched",
    "  elements.",
    "",
    "",
    nullptr,
};

} // namespace

const cmd_row cmd_row_wwatch = {.name = "wwatch", .abbrev = "ww", .topic = "wwatch", .syntax = wwatch_syntax, .help = wwatch_help, .parse = cmd_wwatch_parse, .dev_list_mode = 2, .while_running = 1};
