// The command row `wmemory`: opens a Memory window on a memory-map row of
// the current device, or closes one or all of them.
//
//   wmemory [winN] space [addr]
//   wmemory [winN] off
#include "commands/cmd_rows_util.h"
#include "fe/fe_output.h"
#include "gui/gui_memory_window.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"

namespace {

// Checks the words of a wmemory line and carries the line out. The parser picks one of two
// actions, open or off, and the action calls the Memory window code, which reads the window
// number, space and address again from the same tokens. Both actions do nothing when the graphical
// front end is not active, and still return 0.
int cmd_wmemory_run(const char *)
{
    if (gui_active)
        gui_memory_open();
    return 0;
}

int cmd_wmemory_run_off(const char *)
{
    if (gui_active)
        gui_memory_off();
    return 0;
}

// The parser returns these entries by position: 0 opens, 1 closes.
const cmd_action wmemory_actions[] = {
    {.run = cmd_wmemory_run, .flags = 0},
    {.run = cmd_wmemory_run_off, .flags = 0},
};

const cmd_action *cmd_wmemory_parse()
{
    int p = 2;
    // A window word moves the remaining words one place on: in "wmemory win3 x" the space is word
    // 3, in "wmemory x" it is word 2.
    if (cmd_arg_window(2))
        p = 3;
    if (cmd_words_end(p, "off"))
        return &wmemory_actions[1];
    // The address is optional, but nothing may follow it. For "wmemory xi 0" the space is word 2,
    // the address word 3, and the line must end at word 4.
    if (cmd_arg_region(p) && (cmd_expect_end(p + 1) || (cmd_arg_address(p + 1) && cmd_expect_end(p + 2))))
        return &wmemory_actions[0];
    return nullptr;
}

constexpr const char *wmemory_syntax[] = {
    "{WM}EMORY [win_num] space [addr]",
    "{WM}EMORY [win_num] {OFF}",
    nullptr,
};

constexpr const char *wmemory_help[] = {
    "  {----------- WMEMORY: Memory Window -----------}",
    "",
    "  {WM}EMORY [win_num] space [addr]",
    "  {WM}EMORY [win_num] {OFF}",
    "",
    "  {wmemory pi}",
    "  Open a memory window for memory space pi for the current device.",
    "",
    "  {wmemory xi 0}",
    "  Open a memory window for the xi memory space containing address 0",
    "  for the current device",
    "",
    "  Open a memory window for memory space xi for the current device.",
    "",
    "  {wmemory win3 x}",
    "  Open a memory window for memory space x with a window number of 3",
    "  for the current device.",
    "",
    "  {wmemory off}",
    "  Close all memory windows for the current device.",
    "",
    "  {wmemory win3 off}",
    "  Close memory window 3 for the current device.",
    "",
    nullptr,
};

} // namespace

const cmd_row cmd_row_wmemory = {.name = "wmemory", .abbrev = "wm", .topic = "wmemory", .syntax = wmemory_syntax, .help = wmemory_help, .parse = cmd_wmemory_parse, .dev_list_mode = 2, .while_running = 1};
