// The command rows of the one-per-device windows without arguments but
// OFF: `wasm` (Assembly), `wbreakpoint` (Breakpoints), `wcalls` (Calls),
// `wsource` (Source) and `wstack` (Stack).  Each opens or raises its window for the current device, or
// closes it.  Without windows (a headless run) they do nothing.
//
//   wasm [off]    wbreakpoint [off]    wcalls [off]    wsource [off]    wstack [off]
#include "commands/cmd_rows_util.h"
#include "fe/fe_output.h"
#include "gui/gui_asm_window.h"
#include "gui/gui_breakpoints_window.h"
#include "gui/gui_calls_window.h"
#include "gui/gui_source_window.h"
#include "gui/gui_stack_window.h"
#include "kernel/cmd_table.h"

namespace {

// One window command: its open and OFF actions.
template <void (*open)(), void (*off)()> struct window_command {
    // Each use of the template gets its own pair of run functions, with the open and OFF calls
    // fixed at compile time. An action's run receives nothing but a string, ignored here, so the
    // window has to be part of the function itself. The result is 0 whether or not there were
    // windows to act on.
    static int run_open(const char *)
    {
        if (gui_active)
            open();
        return 0;
    }
    static int run_off(const char *)
    {
        if (gui_active)
            off();
        return 0;
    }
    // Static storage keeps the pointer that parse() returns valid after the call. parse() picks by
    // index: 0 opens, 1 closes.
    static constexpr cmd_action actions[] = {
        {.run = run_open, .flags = 0},
        {.run = run_off, .flags = 0},
    };
    // Nothing after the command word opens, "off" alone closes; anything
    // else leaves the argument checker's message.
    static const cmd_action *parse()
    {
        // The command itself is word 1, so the check starts at 2: `wasm` has nothing there, and
        // `wasm off` has its single argument there.
        if (cmd_words_end(2))
            return &actions[0];
        if (cmd_words_end(2, "off"))
            return &actions[1];
        return nullptr;
    }
};

using wasm_command = window_command<gui_asm_open, gui_asm_off>;
using wbreakpoint_command = window_command<gui_breakpoints_open, gui_breakpoints_off>;
using wcalls_command = window_command<gui_calls_open, gui_calls_off>;
using wsource_command = window_command<gui_source_open, gui_source_off>;
using wstack_command = window_command<gui_stack_open, gui_stack_off>;

// The syntax and help arrays end with nullptr because the help page writer walks them until it
// meets a null entry; without it the walk would run past the array. Braces make text bold there,
// and in the command word they enclose the abbreviation: {WA} goes with "wa".
constexpr const char *wasm_syntax[] = {"{WA}SM [{OFF}]", nullptr};
constexpr const char *wasm_help[] = {
    "  {----------- WASM: Assembly Window -----------}",
    "",
    "  {WA}SM [{OFF}]",
    "",
    "  {wasm}",
    "  Open an assembly window for the current device.",
    "",
    "  {wasm off}",
    "  Close the assembly window for the current device.",
    "",
    nullptr,
};

constexpr const char *wbreakpoint_syntax[] = {"{WB}REAKPOINT [{OFF}]", nullptr};
constexpr const char *wbreakpoint_help[] = {
    "  {----------- WBREAKPOINT: Breakpoint Window -----------}",
    "",
    "  {WB}REAKPOINT [{OFF}]",
    "",
    "  {wbreakpoint}",
    "  Open a breakpoint window for the current device.",
    "",
    "  {wbreakpoint off}",
    "  Close the breakpoint window for the current device.",
    "",
    nullptr,
};

constexpr const char *wcalls_syntax[] = {"{WC}ALLS [{OFF}]", nullptr};
constexpr const char *wcalls_help[] = {
    "  {----------- WCALLS: Calls Window -----------}",
    "",
    "  {WC}ALLS [{OFF}]",
    "",
    "  {wcalls}",
    "  Open a C call stack window for the current device.",
    "",
    "  {wcalls off}",
    "  Close the C call stack  window for the current device.",
    "",
    nullptr,
};

constexpr const char *wsource_syntax[] = {"{WS}OURCE [{OFF}]", nullptr};
constexpr const char *wsource_help[] = {
    "  {----------- WSOURCE: Source Window -----------}",
    "",
    "  {WS}OURCE [{OFF}]",
    "",
    "  {wsource}",
    "  Open a source window for the current device.",
    "",
    "  {wsource off}",
    "  Close the source window for the current device.",
    "",
    nullptr,
};

// Three letters are marked here because "ws" already belongs to `wsource`.
constexpr const char *wstack_syntax[] = {"{WST}ACK [{OFF}]", nullptr};
constexpr const char *wstack_help[] = {
    "  {----------- WSTACK: Stack Window -----------}",
    "",
    "  {WST}ACK [{OFF}]",
    "",
    "  {wstack}",
    "  Open a stack window for the current device.",
    "",
    "  {wstack off}",
    "  Close the stack window for the current device.",
    "",
    nullptr,
};

} // namespace

// A row joins the command word, its text arrays and the parse function of its own window_command;
// with the parse of another command the word would open that command's window. The topic also
// becomes the id of the command's heading in the help page, so each row needs a different one.
const cmd_row cmd_row_wasm = {.name = "wasm", .abbrev = "wa", .topic = "wasm", .syntax = wasm_syntax, .help = wasm_help, .parse = wasm_command::parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_wbreakpoint = {.name = "wbreakpoint", .abbrev = "wb", .topic = "wbreakpoint", .syntax = wbreakpoint_syntax, .help = wbreakpoint_help, .parse = wbreakpoint_command::parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_wcalls = {.name = "wcalls", .abbrev = "wc", .topic = "wcalls", .syntax = wcalls_syntax, .help = wcalls_help, .parse = wcalls_command::parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_wsource = {.name = "wsource", .abbrev = "ws", .topic = "wsource", .syntax = wsource_syntax, .help = wsource_help, .parse = wsource_command::parse, .dev_list_mode = 2, .while_running = 1};
// The abbreviation repeats the letters in braces in wstack_syntax and wstack_help, so a change to
// one has to be made in all three places.
const cmd_row cmd_row_wstack = {.name = "wstack", .abbrev = "wst", .topic = "wstack", .syntax = wstack_syntax, .help = wstack_help, .parse = wstack_command::parse, .dev_list_mode = 2, .while_running = 1};
