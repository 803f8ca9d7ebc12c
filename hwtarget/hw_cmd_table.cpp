// The hardware debuggers' command table: 59 rows in lookup order, each
// with the device-list mode and the allowed-while-running flag that the
// check pass and the front ends read.  Beside the simulator's table it has
// no history and no reset row, it has the converter commands, force and
// host, and finish is abbreviated "fi" because force takes "f".  The rows
// are the commands' own with these words set here and their hardware
// forms installed.
#include <cstring>

#include "commands/cmd_exec.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_cc.h"
#include "hwtarget/hw_cmd_forms.h"
#include "hwtarget/hw_cmd_rows.h"
#include "hwtarget/hw_load.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_stop.h"
#include "kernel/cmd_table.h"

namespace {

// Assembles the hardware command table from rows defined elsewhere and installs it together with
// the device functions. hw_cmd_table_install() is the entry point; on its first call build() walks
// hw_cmd_specs, copies each row, sets its mode, running flag and perhaps abbreviation, and lets
// apply_form() look up the row's name in hw_cmd_forms for a hardware parse function and texts. The
// source rows are only read, so a hardware parse function can still reach the original parser
// through them. row_ptrs lists the finished copies, and its first entry also tells whether the
// table has been built.
struct hw_cmd_spec {
    const cmd_row *row;
    int dev_list_mode;    // 0 none, 1 one device, 2 a device list
    int while_running;    // 1: may be given for a running device
    // An initializer that leaves this out gets null; finish is the only entry that sets it.
    const char *abbrev;   // null: the row's own
};

// clang-format off
//   row                           mode  running  abbreviation
constexpr hw_cmd_spec hw_cmd_specs[] = {
    {.row = &cmd_row_asm,         .dev_list_mode = 1, .while_running = 0},
    {.row = &cmd_row_break,       .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_cchange,     .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_cdisplay,    .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_cforce,      .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_cgo,         .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_cload,       .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_csave,       .dev_list_mode = 1, .while_running = 1},
    {.row = &cmd_row_cstep,       .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_ctrace,      .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_change,      .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_copy,        .dev_list_mode = 1, .while_running = 0},
    {.row = &cmd_row_device,      .dev_list_mode = 0, .while_running = 1},
    {.row = &cmd_row_disassemble, .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_display,     .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_down,        .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_evaluate,    .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_finish,      .dev_list_mode = 2, .while_running = 0, .abbrev = "fi"},
    {.row = &cmd_row_force,       .dev_list_mode = 0, .while_running = 1},
    {.row = &cmd_row_frame,       .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_go,          .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_help,        .dev_list_mode = 1, .while_running = 1},
    {.row = &cmd_row_host,        .dev_list_mode = 0, .while_running = 1},
    {.row = &cmd_row_input,       .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_list,        .dev_list_mode = 0, .while_running = 0},
    {.row = &cmd_row_load,        .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_log,         .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_more,        .dev_list_mode = 0, .while_running = 1},
    {.row = &cmd_row_next,        .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_output,      .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_path,        .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_quit,        .dev_list_mode = 0, .while_running = 1},
    {.row = &cmd_row_radix,       .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_redirect,    .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_save,        .dev_list_mode = 1, .while_running = 0},
    {.row = &cmd_row_step,        .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_streams,     .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_system,      .dev_list_mode = 0, .while_running = 1},
    {.row = &cmd_row_trace,       .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_type,        .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_until,       .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_up,          .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_view,        .dev_list_mode = 0, .while_running = 0},
    {.row = &cmd_row_wait,        .dev_list_mode = 0, .while_running = 1},
    {.row = &cmd_row_watch,       .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_where,       .dev_list_mode = 2, .while_running = 0},
    {.row = &cmd_row_wasm,        .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_wbreakpoint, .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_wcalls,      .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_wcommand,    .dev_list_mode = 0, .while_running = 1},
    {.row = &cmd_row_winput,      .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_wlist,       .dev_list_mode = 0, .while_running = 1},
    {.row = &cmd_row_wmemory,     .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_woutput,     .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_wregister,   .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_wsession,    .dev_list_mode = 0, .while_running = 1},
    {.row = &cmd_row_wsource,     .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_wstack,      .dev_list_mode = 2, .while_running = 1},
    {.row = &cmd_row_wwatch,      .dev_list_mode = 2, .while_running = 1},
};
// clang-format on
constexpr int row_count = sizeof hw_cmd_specs / sizeof hw_cmd_specs[0];
// The sizes of rows and row_ptrs follow the list by themselves. This catches an entry added or
// lost by accident, so a deliberate change must alter the number too.
static_assert(row_count == 59, "the hardware command table has 59 rows");

// Writable copies with static storage. row_ptrs holds their addresses, and those go to
// cmd_table_install(), so the copies must stay in place while the installed table is in use.
cmd_row rows[row_count];
// All null before build() runs, because static storage starts out zeroed; hw_cmd_table_install()
// relies on that.
const cmd_row *row_ptrs[row_count];

const cmd_action hw_quit_action = {.run = hw_quit_run, .flags = 0};

// The hardware forms of shared commands built so far.
const cmd_action *quit_parse() {
    // The call goes to the shared row, whose parse function is untouched. Going through the copy
    // in rows would call this function again without end, since apply_form() has put quit_parse
    // there. Only an action that runs cmd_quit_run is exchanged; null and other actions are
    // returned as they came.
    const cmd_action *a = cmd_row_quit.parse();
    return a && a->run == cmd_quit_run ? &hw_quit_action : a;
}

// A hardware form: its parse function and, where they differ from the
// simulator's, its syntax and help lines (null: the row's own).
struct hw_cmd_form {
    // Has to equal the row's name exactly, in case and length. An abbreviation does not match, and
    // a name that fits no row has no effect.
    const char *name;
    const cmd_action *(*parse)();
    const char *const *syntax;
    const char *const *help;
};
// clang-format off
const hw_cmd_form hw_cmd_forms[] = {
    {.name = "asm",         .parse = hw_asm_parse,         .syntax = nullptr,               .help = nullptr},
    {.name = "break",       .parse = hw_break_parse,       .syntax = hw_break_syntax,       .help = hw_break_help},
    {.name = "copy",        .parse = hw_copy_parse,        .syntax = hw_copy_syntax,        .help = nullptr},
    {.name = "device",      .parse = hw_device_parse,      .syntax = hw_device_syntax,      .help = hw_device_help},
    {.name = "disassemble", .parse = hw_disassemble_parse, .syntax = hw_disassemble_syntax, .help = nullptr},
    {.name = "display",     .parse = hw_display_parse,     .syntax = hw_display_syntax,     .help = hw_display_help},
    {.name = "force",       .parse = hw_force_parse,       .syntax = nullptr,               .help = nullptr},
    {.name = "host",        .parse = hw_host_parse,        .syntax = nullptr,               .help = nullptr},
    {.name = "input",       .parse = hw_input_parse,       .syntax = hw_input_syntax,       .help = hw_input_help},
    {.name = "load",        .parse = hw_load_parse,        .syntax = hw_load_syntax,        .help = nullptr},
    {.name = "output",      .parse = hw_output_parse,      .syntax = hw_output_syntax,      .help = hw_output_help},
    {.name = "quit",        .parse = quit_parse,           .syntax = nullptr,               .help = nullptr},
    {.name = "save",        .parse = hw_save_parse,        .syntax = nullptr,               .help = nullptr},
    {.name = "go",          .parse = hw_go_parse,          .syntax = hw_go_syntax,          .help = hw_go_help},
    {.name = "step",        .parse = hw_step_parse,        .syntax = hw_step_syntax,        .help = hw_step_help},
    {.name = "next",        .parse = hw_next_parse,        .syntax = hw_next_syntax,        .help = hw_next_help},
    {.name = "trace",       .parse = hw_trace_parse,       .syntax = hw_trace_syntax,       .help = hw_trace_help},
    {.name = "until",       .parse = hw_until_parse,       .syntax = hw_until_syntax,       .help = hw_until_help},
    {.name = "finish",      .parse = hw_finish_parse,      .syntax = hw_finish_syntax,      .help = hw_finish_help},
    {.name = "wait",        .parse = hw_wait_parse,        .syntax = hw_wait_syntax,        .help = hw_wait_help},
    {.name = "cchange",     .parse = hw_cchange_parse,     .syntax = nullptr,               .help = nullptr},
    {.name = "cdisplay",    .parse = hw_cdisplay_parse,    .syntax = nullptr,               .help = nullptr},
    {.name = "cforce",      .parse = hw_cforce_parse,      .syntax = nullptr,               .help = nullptr},
    {.name = "cgo",         .parse = hw_cgo_parse,         .syntax = nullptr,               .help = nullptr},
    {.name = "cload",       .parse = hw_cload_parse,       .syntax = nullptr,               .help = nullptr},
    {.name = "csave",       .parse = hw_csave_parse,       .syntax = nullptr,               .help = nullptr},
    {.name = "cstep",       .parse = hw_cstep_parse,       .syntax = nullptr,               .help = nullptr},
    {.name = "ctrace",      .parse = hw_ctrace_parse,      .syntax = nullptr,               .help = nullptr},
};
// clang-format on

// Gives the row its hardware form.
void apply_form(cmd_row *r) {
    // Each name occurs once in hw_cmd_forms, so the order of its entries does not matter. A row
    // without an entry keeps its own parse function; for the converter commands, force and host
    // that would be the refusing one, so each of them needs an entry.
    for (const hw_cmd_form &f : hw_cmd_forms)
        if (strcmp(f.name, r->name) == 0) {
            r->parse = f.parse;
            // Null keeps what the copy already has: asm gets only a new parse function, copy also
            // a new syntax text, and break all three.
            if (f.syntax) r->syntax = f.syntax;
            if (f.help) r->help = f.help;
            // The help of load comes from a call, so its entry in hw_cmd_forms has null for help
            // and this line fills it in when the table is built.
            if (!strcmp(r->name, "load")) r->help = hw_load_help();
            return;
        }
}

// Fills both arrays in one pass. The position in hw_cmd_specs becomes the position in the table,
// so moving an entry there changes the lookup order.
void build() {
    for (int i = 0; i < row_count; i++) {
        const hw_cmd_spec &s = hw_cmd_specs[i];
        // A local copy, so the changes below do not touch the source row. For cmd_row_finish at i
        // = 17 the copy gets mode 2 and running flag 0, its abbreviation becomes fi, apply_form()
        // gives it the parse function, syntax and help of the finish entry, and the result lands
        // in rows[17].
        cmd_row r = *s.row;
        r.dev_list_mode = s.dev_list_mode;
        r.while_running = s.while_running;
        if (s.abbrev) r.abbrev = s.abbrev;
        apply_form(&r);
        rows[i] = r;
        row_ptrs[i] = &rows[i];
    }
}

// Handed over by address in hw_cmd_table_install(); static storage keeps that address valid after
// the install returns.
const cmd_device_ops hw_device_ops = {
    .parse_device_list = hw_parse_device_list,
    .select_device = hw_select_device,
    .parse_device_address = hw_parse_device_address,
    .serve_running = hw_serve_before_line,
    .line_begin = hw_line_begin,
};

} // namespace

// Can be called again: a later call skips build() and installs the same rows at the same
// addresses, while the other install functions run on each call. build() must come before
// cmd_table_install(), which would otherwise get null row pointers.
void hw_cmd_table_install() {
    hw_run_install();
    // build() fills entry 0 in its first step and nothing here sets it back to null, so this test
    // lets the table be built once.
    if (!row_ptrs[0]) build();
    hw_load_install();
    cmd_table_install(row_ptrs, row_count);
    cmd_device_ops_install(&hw_device_ops);
}
