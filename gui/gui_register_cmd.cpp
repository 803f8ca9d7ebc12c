// The command row `wregister`: opens a Register window on a register
// group of the current device (the core when none is named), switches a
// numbered window to another group, or closes one or all of them.
//
//   wregister [winN] [group | off]
#include "commands/cmd_rows_util.h"
#include "fe/fe_output.h"
#include "gui/gui_register_window.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"

namespace {

int cmd_wregister_run(const char *)
{
    if (gui_active)
        gui_register_open();
    return 0;
}

int cmd_wregister_run_off(const char *)
{
    if (gui_active)
        gui_register_off();
    return 0;
}

const cmd_action wregister_actions[] = {
    {.run = cmd_wregister_run, .flags = 0},
    {.run = cmd_wregister_run_off, .flags = 0},
};

const cmd_action *cmd_wregister_parse()
{
    int p = cmd_arg_window(2) ? 3 : 2;
    if (cmd_words_end(p, "off"))
        return &wregister_actions[1];
    if (cmd_expect_end(p))
        return &wregister_actions[0];
    if (!cmd_arg_periph(p)) {
        cmd_refuse_invalid(p);
        return nullptr;
    }
    return cmd_expect_end(p + 1) ? &wregister_actions[0] : nullptr;
}

constexpr const char *wregister_syntax[] = {"{WR}EGISTER [win_num] [periph/{OFF}]", nullptr};

constexpr const char *wregister_help[] = {
    "  {----------- WREGISTER: Register Window -----------}",
    "",
    "  {WR}EGISTER [win_num] [periph/{OFF}]",
    "",
    "  {wregister}",
    "  Open a register window for the current device displaying the",
    "  core registers.",
    "",
    "  {wregister ssi}",
    "  Open a register window for the current device displaying the",
    "  ssi registers.",
    "",
    "  {wregister win3}",
    "  Open a register window with a window number of 3 for the current",
    "  device displaying the core registers.",
    "",
    "  {wregister off}",
    "  Close all register windows for the current device.",
    "",
    "  {wregister win3 off}",
    "  Close register window 3 for the current device.",
    "",
    nullptr,
};

} // namespace

const cmd_row cmd_row_wregister = {.name = "wregister", .abbrev = "wr", .topic = "wregister", .syntax = wregister_syntax, .help = wregister_help, .parse = cmd_wregister_parse, .dev_list_mode = 2, .while_running = 1};
