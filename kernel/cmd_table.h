// The command table: one `cmd_row` per command, defined in the command's
// own module, and `cmd_table`, the array of pointers to them in the order
// that decides ties in the lookup.  A parse function checks the tokens of
// `cmd_tok` and returns the `cmd_action` of the form that fits, or nullptr.
#pragma once

#include <cstdint>

// What a parse function returns: the run function of the chosen form.
struct cmd_action {
    int (*run)(const char *line); // called with the line as dispatched
    uint32_t flags;               // cmd_action_interactive: skipped in macro files
};
constexpr uint32_t cmd_action_interactive = 0x1;

struct cmd_row {
    const char *name;             // full name, lower case
    const char *abbrev;           // shortest accepted abbreviation
    const char *topic;            // help topic
    const char *const *syntax;    // nullptr-ended; braces mark highlighted text
    const char *const *help;      // nullptr-ended; "" is a blank line
    const cmd_action *(*parse)(); // called after the lookup, device of the line current
    int dev_list_mode;            // 0 none, 1 one device, 2 a device list
    int while_running;            // 1: may be given while the device runs
};

// The built-in actions: comment lines and macro calls.
extern const cmd_action cmd_action_nop;
extern const cmd_action cmd_action_macro;
int cmd_nop(const char *line);

// The installed table that the lookup, the completion and help read: the
// simulator's rows unless a program installed its own at start-up.
extern const cmd_row *const *cmd_table;
extern int cmd_table_count;
// The simulator's table.
extern const cmd_row *const cmd_table_sim[];
extern const int cmd_table_sim_count;
void cmd_table_install(const cmd_row *const *rows, int count);

// The rows, each defined by its command's module.
extern const cmd_row cmd_row_asm, cmd_row_break, cmd_row_change, cmd_row_copy, cmd_row_device,
    cmd_row_disassemble, cmd_row_display, cmd_row_down, cmd_row_evaluate, cmd_row_finish,
    cmd_row_frame, cmd_row_go, cmd_row_help, cmd_row_history, cmd_row_input, cmd_row_list,
    cmd_row_load, cmd_row_log, cmd_row_more, cmd_row_next, cmd_row_output, cmd_row_path,
    cmd_row_quit, cmd_row_radix, cmd_row_redirect, cmd_row_reset, cmd_row_save, cmd_row_step,
    cmd_row_streams, cmd_row_system, cmd_row_trace, cmd_row_type, cmd_row_until, cmd_row_up,
    cmd_row_view, cmd_row_wait, cmd_row_watch, cmd_row_where, cmd_row_wasm, cmd_row_wbreakpoint,
    cmd_row_wcalls, cmd_row_wcommand, cmd_row_winput, cmd_row_wlist, cmd_row_wmemory,
    cmd_row_woutput, cmd_row_wregister, cmd_row_wsession, cmd_row_wsource, cmd_row_wstack,
    cmd_row_wwatch;

// 1 when token `pos` names a command: its kind becomes 'c', its first
// value the row's index.  0 otherwise, nothing changed.
int cmd_lookup(int pos);
// Tokenises the line, finds the command and returns the chosen action;
// nullptr with the reason in cmd_error_msg.
//
// With `check` 1 (the hardware debuggers' check pass) the line is checked
// for every device it names: by the row's device-list mode, token 2 is
// taken as one device (mode 1) or a device list (mode 2) and cut out of
// the line (cmd_tok->checked, cmd_tok->run_line), otherwise the list is
// the current device alone; the parse function then runs with each listed
// device made current, and the first refusal refuses the line (its error
// column moved back into the line as typed).  The device that was current
// before is current again afterwards.  The list is left in cmd_tok for the
// caller, which runs cmd_tok->run_line for each listed device.
const cmd_action *cmd_dispatch(const char *line, int check = 0);

// What the check pass needs of a hardware build, installed at start-up
// (null in the simulator: lists are never taken off the line).
struct cmd_device_ops {
    // Token p as a device list ("dv1,2,5", "dv0..3", "dv2"): 1 with the
    // list in cmd_tok (possibly empty), 0 when it is no "dv" token.
    int (*parse_device_list)(int p);
    // Makes device n the prompt's and the kernel's current device,
    // creating it first when it does not exist; 0 when that fails.
    int (*select_device)(int n);
    // The memory-address checker for device n (cmd_arg_mem_addr_dev).
    int (*parse_device_address)(int p, int n);
    // Optional: serves device n when it runs on its own (a chip), before
    // the command-file reader reads a line for it.
    void (*serve_running)(int n);
    // Optional: called at the start of every check pass, before the line
    // is looked at (the hardware debuggers look at their connection).
    void (*line_begin)();
};
void cmd_device_ops_install(const cmd_device_ops *ops);
extern const cmd_device_ops *cmd_device_ops_in_use;
// Checks the rows of the table (names, abbreviations, order); returns the
// number of faults and leaves a description of the first in `msg`.
int cmd_table_check(char *msg, int msgsize);
