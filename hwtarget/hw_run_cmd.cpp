// The run commands of the hardware debuggers: go, step, next, trace,
// until, finish and the b form of wait.  A command only prepares the
// device record, plants what the run needs on the chip and starts it; the
// stop service (hw_stop.cpp) notices each stop, counts steps and starts
// the chip again until the command's goal is reached.
//
//   go [location | r | s] [#bn] [:count]     r: reset start, s: armed start
//   step/next/trace [count] [li | in] [h]    no cycle unit on a chip
//   until line/addr [h]
//   finish
//   wait [dev_list] b                        serve the listed devices until
//                                            they stop (or a user break)
#include <cstdio>
#include <cstring>
#include <ctime>

#include "commands/cmd_exec.h"
#include "commands/cmd_rows_util.h"
#include "commands/run_cmd.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_stop.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

// When set, the b form of wait calls this hook and returns at once; the polling loop in wait_b_run
// is then not entered.
void (*hw_wait_b_post)();

namespace {

// unit_default leaves the choice to the view: source lines when a source view is open,
// instructions otherwise.
enum unit { unit_default, unit_insn, unit_lines };

// Tokens count from 1 with the command word first, so a count can only be token 2. `step 20` gives
// 20; `step` and `step li` give 1.
int32_t count_arg() {
    if (cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_count)
        return int32_t(cmd_tok->values[2].first);
    return 1;
}

bool source_view(const dev_debug *db) {
    return db->view_mode == 2 || db->source_window_open;
}

// Preparation step 1: the backtraces of every device are stale once one
// runs.
void free_frames(int device) {
    // Freeing takes in all devices, so the command's own device is made current again for the
    // steps that follow.
    run_free_all_frames();
    dev_make_current(device);
}

// Preparation step 2.
void mark_running(int device) {
    // dev_clear_run_state takes no device, so the right one must be current first. The running
    // flag is set after it, so that the clearing cannot undo it.
    dev_make_current(device);
    dev_clear_run_state();
    dev_debugs[device]->running = 1;
}

// Preparation step 3.
void show_view(int device) {
    // View mode 0 has no source line to show. The device is selected again after the redraw
    // because the chip is started next.
    if (dev_debugs[device]->view_mode != 0) {
        src_show_current_line(0x7fff);
        dev_make_current(device);
    }
}

// Takes back the flag set by mark_running. Left set, it would make wait b go on serving a device
// that was never started.
void failed(int device, const char *message) {
    gui_report_error(message);
    if (dev_debugs[device]) dev_debugs[device]->running = 0;
}

// Succeeds only when the working device has both a debug record and the hardware extension. On
// false db is not set, so callers must leave at once.
bool current(int *device, dev_debug **db) {
    *device = dev_working();
    if (*device < 0 || !dev_debugs[*device] || !hw_debug_of(*device)) return false;
    *db = dev_debugs[*device];
    return true;
}

// ---- go

int go_run(const char *) {
    int dev;
    dev_debug *db;
    if (!current(&dev, &db)) return -1;
    hw_debug_ext *e = hw_debug_of(dev);
    int32_t count = 1, number = 0;
    // Provisional values: the tokens below may replace the count and the breakpoint number, and
    // both are stored again after the loop.
    db->run_count = 1;
    db->run_break_number = 0;
    db->run_stop_mode = stop_go;
    free_frames(dev);
    bool reset = false, armed = false;
    // hw_go_parse has already fixed the order and the kinds of the tokens, so they are simply
    // sorted by kind here.
    for (int p = 2; p <= cmd_tok->count; p++) {
        const tok_value &v = cmd_tok->values[p];
        switch (cmd_tok->kinds[p]) {
        case tk_brk_number:
            number = int32_t(v.first);
            break;
        case tk_colon_count:
            count = int32_t(v.first);
            break;
        case tk_keyword:
            if (strcmp(tok_work(p), "r") == 0) reset = true;
            if (strcmp(tok_work(p), "s") == 0) armed = true;
            break;
        case tk_int:
        case tk_addr:
            // The written pc stays pending in the device record, and hw_go then starts with a jump
            // to it. On failure the device is not yet marked as running, so there is nothing to
            // take back.
            if (!hw_reg_set(dev, "pc", nullptr, v.first)) {
                gui_report_error("Error writing register");
                return -1;
            }
            break;
        default:
            break;
        }
    }
    // Set after the start location: writing the pc clears the run count.
    db->run_count = count;
    db->run_break_number = number;
    // The goto pair is active only with a breakpoint number. `go #5 :3` stores 5 and 3; `go :3`
    // stores 0 and 0, and its count is kept in run_count alone.
    e->goto_number = number;
    e->goto_count = number ? count : 0;
    mark_running(dev);
    show_view(dev);
    // The reset itself sets the program going, so this form ends here without planting breakpoints
    // or calling hw_go.
    if (reset) {
        if (!hw_reset_run(dev)) failed(dev, "Unable to reset device");
        return 0;
    }
    // Breakpoints have to be on the chip before it starts, or the program could run past one. A
    // failure here clears the running flag without a message of its own.
    if (hw_brk_install_all(dev) < 0) {
        db->running = 0;
        return -1;
    }
    // The armed form uses hw_resume in place of hw_go. A failed start is reported through failed()
    // and the command still returns 0; -1 is kept for errors before the start.
    if (armed) {
        if (!hw_resume(dev)) failed(dev, "Error arming target for delayed go");
    } else if (!hw_go(dev)) {
        failed(dev, "Error executing go");
    }
    return 0;
}

// ---- step and trace

int step_like(bool trace, unit u, int halt) {
    // Common body of step and trace. It settles the stop mode first, then prepares the record and
    // starts the chip; the mode tells the stop service how to go on after each stop.
    int dev;
    dev_debug *db;
    if (!current(&dev, &db)) return -1;
    db->halt_at_breaks = halt;
    const int fallback = trace ? stop_trace_insn : stop_step_insn;
    int32_t mode = fallback;
    // Explicit li asks for line stepping whatever the view; without a unit an open source view
    // decides. The fallback is passed along as the instruction mode of this command.
    if (u == unit_lines || (u == unit_default && source_view(db))) {
        mode = hw_src_line_step_mode(fallback);
        // The instruction at the pc cannot be read: nothing is started.
        if (mode < 0) return -1;
    }
    const int32_t count = count_arg();
    db->run_stop_mode = mode;
    db->run_count = count;
    db->run_break_number = 0;
    free_frames(dev);
    mark_running(dev);
    // Only plain instruction stepping gives the chip the whole count: `step 20 in` is one request
    // for 20 instructions. Trace and line modes start a single instruction, and the stop service
    // repeats it while run_count keeps the full count.
    const uint32_t instructions = mode == stop_step_insn ? uint32_t(count) : 1;
    show_view(dev);
    if (!hw_step(dev, instructions)) failed(dev, trace ? "Error tracing" : "Error stepping");
    return 0;
}

// ---- next

int next_run_unit(int32_t next_unit, int halt) {
    // next_unit is 0 for the default, 1 for instructions and 2 for lines, the same numbers as enum
    // unit.
    int dev;
    dev_debug *db;
    if (!current(&dev, &db)) return -1;
    db->halt_at_breaks = halt;
    db->run_count = count_arg();
    db->run_break_number = 0;
    db->next_unit = next_unit;
    // The setup takes its input from the fields stored above, so it must come after them. It
    // chooses run_stop_mode and, for a call, step_target. A negative result leaves the chip
    // untouched and the device not marked as running.
    if (hw_src_next_setup() < 0) return -1;
    free_frames(dev);
    mark_running(dev);
    // Nothing in this function sets the mode; it is the one left by the setup.
    const int32_t m = db->run_stop_mode;
    show_view(dev);
    // In these four modes code has to run at full speed to a known address: a temporary breakpoint
    // goes to step_target and the chip is let go. If it cannot be planted, hw_go is not called, as
    // the run would have nowhere to stop. Other modes need one instruction step.
    if (m == stop_next_insn_call || m == stop_next_line_call || m == stop_finish_call ||
        m == stop_cdb_finish_call) {
        if (hw_brk_set_temp(dev, db->step_target) < 0 || !hw_go(dev)) failed(dev, "Error nexting");
    } else if (!hw_step(dev, 1)) {
        failed(dev, "Error nexting");
    }
    return 0;
}

// ---- until and finish

int until_run_halt(int halt) {
    int dev;
    dev_debug *db;
    if (!current(&dev, &db)) return -1;
    db->halt_at_breaks = halt;
    // There is no count to work off: the goal is the address, so run_count is zero.
    db->run_count = 0;
    db->run_break_number = 0;
    db->run_stop_mode = stop_until;
    // Token 2 was checked as a memory address by hw_until_parse, so it is used here without
    // another test.
    const tok_value &v = cmd_tok->values[2];
    free_frames(dev);
    db->step_target = v.first;
    db->step_target_space = v.space;
    mark_running(dev);
    show_view(dev);
    // The breakpoint comes before the start; when it fails, the chip stays stopped and the running
    // flag is cleared again.
    if (hw_brk_set_temp(dev, db->step_target) < 0 || !hw_go(dev)) failed(dev, "Error untilling");
    return 0;
}

// Starts with one instruction only. The stop service carries the run on to the return, guided by
// the mode picked from the current pc.
int finish_run(const char *) {
    int dev;
    dev_debug *db;
    if (!current(&dev, &db)) return -1;
    db->run_count = 1;
    db->run_break_number = 0;
    db->run_stop_mode = stop_go;
    uint32_t pc = 0;
    if (!hw_reg_get(dev, "pc", nullptr, &pc)) {
        gui_report_error("Error reading registers");
        return -1;
    }
    // The mode depends on the instruction at the pc. A negative answer ends the command before the
    // device is marked as running.
    const int mode = hw_src_finish_mode(pc);
    if (mode < 0) return -1;
    db->run_stop_mode = mode;
    free_frames(dev);
    mark_running(dev);
    show_view(dev);
    if (!hw_step(dev, 1)) failed(dev, "Error finishing");
    return 0;
}

// clang-format off
int step_run(const char *)            { return step_like(false, unit_default, 0); }
// An action holds a plain function with no room for parameters, so each combination of unit and h
// option has its own wrapper. The last argument is 1 for the h forms.
int step_run_halt(const char *)       { return step_like(false, unit_default, 1); }
int step_run_inst(const char *)       { return step_like(false, unit_insn, 0); }
int step_run_inst_halt(const char *)  { return step_like(false, unit_insn, 1); }
int step_run_lines(const char *)      { return step_like(false, unit_lines, 0); }
int step_run_lines_halt(const char *) { return step_like(false, unit_lines, 1); }
int trace_run(const char *)            { return step_like(true, unit_default, 0); }
int trace_run_halt(const char *)       { return step_like(true, unit_default, 1); }
int trace_run_inst(const char *)       { return step_like(true, unit_insn, 0); }
int trace_run_inst_halt(const char *)  { return step_like(true, unit_insn, 1); }
int trace_run_lines(const char *)      { return step_like(true, unit_lines, 0); }
int trace_run_lines_halt(const char *) { return step_like(true, unit_lines, 1); }
// The first argument is the next_unit code described at next_run_unit.
int next_run(const char *)            { return next_run_unit(0, 0); }
int next_run_halt(const char *)       { return next_run_unit(0, 1); }
int next_run_inst(const char *)       { return next_run_unit(1, 0); }
int next_run_inst_halt(const char *)  { return next_run_unit(1, 1); }
int next_run_lines(const char *)      { return next_run_unit(2, 0); }
int next_run_lines_halt(const char *) { return next_run_unit(2, 1); }
int until_run(const char *)      { return until_run_halt(0); }
int until_run_h(const char *)    { return until_run_halt(1); }
// clang-format on

// ---- wait b

// Serves the listed devices until none runs or a user break; the device
// that was current comes back.
int wait_b_run(const char *) {
    if (hw_wait_b_post) {
        hw_wait_b_post();
        return 0;
    }
    int list[cmd_dev_list_max];
    // The list is copied before the loop, capped at the array size, so that serving a stop cannot
    // change it through the token record.
    int n = cmd_tok->dev_count;
    if (n > cmd_dev_list_max) n = cmd_dev_list_max;
    memcpy(list, cmd_tok->devs, sizeof(int) * size_t(n));
    const int before = cur_dev_num;
    // Without a list the current device is served. If there is none, the range test in the loop
    // skips the entry and the wait ends on its first pass.
    if (n == 0) {
        list[0] = before;
        n = 1;
    }
    // A Ctrl-C meanwhile is the wait's break, as during the simulator's runs.
    const sig_atomic_t was_active = fe_run_active;
    fe_run_active = 1;
    for (;;) {
        int found = -1;
        // Each pass starts again at the head of the list and takes the first device still running.
        // With devices 0 and 1 listed, 0 is served until it stops, then 1. The records are tested
        // each time, since a device may go away during the wait.
        for (int i = 0; i < n && found < 0; i++) {
            const int d = list[i];
            if (d < 0 || d >= dev_max || !dev_states[d] || !dev_debugs[d]) continue;
            const hw_target_ext *hw = dev_states[d]->hw;
            if (dev_debugs[d]->running && hw && !hw->poll_error) found = d;
        }
        if (found >= 0) {
            hw_select_device(found);
            // A device that cannot be polled is marked and passed over by later scans; otherwise
            // the wait would never end. Its record is looked up afresh because the service may
            // have removed it.
            if (hw_service_stop(found) < 0 && dev_states[found] && dev_states[found]->hw)
                dev_states[found]->hw->poll_error = 1;
            cmd_hint_show("{Wait command: Type <CTRL-C> to continue. }\t");
            gui_screen_repaint();
        }
        // A break ends the wait only: the chips go on running and keep their running flags.
        // Clearing user_break uses up the break, so it does not reach a later command.
        if (fe_poll_user_break()) {
            if (cur_dev_state) cur_dev_state->user_break = 0;
            break;
        }
        // No listed device is both running and reachable any more.
        if (found < 0) break;
        // The chip runs meanwhile; a short pause keeps the loop off the CPU.
        struct timespec ts = {0, 1000000};
        nanosleep(&ts, nullptr);
    }
    // The earlier value comes back rather than 0, so a wait inside another run leaves that run's
    // flag set.
    fe_run_active = was_active;
    cmd_hint_show("");
    // The device current before may have been removed meanwhile, so it is selected only if its
    // record still exists.
    if (before >= 0 && before < dev_max && dev_states[before]) hw_select_device(before);
    return 0;
}

// ---- parse functions

int pick_form(const char *const (&forms)[6][2]) {
    // A count in token 2 moves the option words to token 3. For `step 20 li h` the words start at
    // 3 and match form 5, lines with h; for `step in` they start at 2 and match form 2.
    int first = 2;
    if (cmd_tok->count >= 2 && cmd_arg_count(2)) first = 3;
    for (int i = 0; i < 6; i++) {
        // A form without a unit has its first slot empty, so the second word moves up: {nullptr,
        // "h"} is tested as "h" alone.
        const char *a = forms[i][0] ? forms[i][0] : forms[i][1];
        const char *b = forms[i][0] ? forms[i][1] : nullptr;
        if (cmd_words_end(first, a, b)) return i;
    }
    return -1;
}

// The index is twice the unit number plus 1 for h. The three action tables below follow the same
// order, so a change here must be made in each of them.
constexpr const char *unit_forms[6][2] = {
    {nullptr, nullptr}, {nullptr, "h"}, {"in", nullptr}, {"in", "h"}, {"li", nullptr}, {"li", "h"},
};

const cmd_action step_actions[6] = {
    {.run = step_run, .flags = 0},      {.run = step_run_halt, .flags = 0},
    {.run = step_run_inst, .flags = 0}, {.run = step_run_inst_halt, .flags = 0},
    {.run = step_run_lines, .flags = 0}, {.run = step_run_lines_halt, .flags = 0},
};
const cmd_action trace_actions[6] = {
    {.run = trace_run, .flags = 0},      {.run = trace_run_halt, .flags = 0},
    {.run = trace_run_inst, .flags = 0}, {.run = trace_run_inst_halt, .flags = 0},
    {.run = trace_run_lines, .flags = 0}, {.run = trace_run_lines_halt, .flags = 0},
};
const cmd_action next_actions[6] = {
    {.run = next_run, .flags = 0},      {.run = next_run_halt, .flags = 0},
    {.run = next_run_inst, .flags = 0}, {.run = next_run_inst_halt, .flags = 0},
    {.run = next_run_lines, .flags = 0}, {.run = next_run_lines_halt, .flags = 0},
};
const cmd_action go_action = {.run = go_run, .flags = 0};
const cmd_action until_actions[2] = {{.run = until_run, .flags = 0}, {.run = until_run_h, .flags = 0}};
const cmd_action finish_action = {.run = finish_run, .flags = 0};
const cmd_action wait_b_action = {.run = wait_b_run, .flags = 0};

// The bound is tested first, so no text is asked for beyond the last token.
bool word_at(int p, const char *w) {
    return p <= cmd_tok->count && strcmp(tok_work(p), w) == 0;
}

} // namespace

// Parsing only selects an entry of a static table, so the caller has nothing to free. Null means
// that no form matched.
const cmd_action *hw_step_parse() {
    int f = pick_form(unit_forms);
    return f < 0 ? nullptr : &step_actions[f];
}

const cmd_action *hw_trace_parse() {
    int f = pick_form(unit_forms);
    return f < 0 ? nullptr : &trace_actions[f];
}

const cmd_action *hw_next_parse() {
    int f = pick_form(unit_forms);
    return f < 0 ? nullptr : &next_actions[f];
}

const cmd_action *hw_go_parse() {
    int p = 2;
    // A token that starts with # or : belongs to a later part, so the location was left out and p
    // stays at 2.
    if (p <= cmd_tok->count && !cmd_tok_starts(p, '#') && !cmd_tok_starts(p, ':')) {
        // The keywords are tried before addresses, so a label called r or s cannot be given as a
        // start location.
        if (word_at(p, "r") || word_at(p, "s")) {
            cmd_arg_keyword(p, tok_work(p));
        } else if (!cmd_arg_address(p)) {
            return nullptr;
        }
        p++;
    }
    // Each optional part moves p on only when it is present, which fixes the order: `go #5 :3`
    // takes tokens 2 and 3 and expects the end at 4, while `go :3 #5` fails there.
    if (cmd_tok_starts(p, '#')) {
        if (!cmd_arg_brk_number(p)) return nullptr;
        p++;
    }
    if (cmd_tok_starts(p, ':')) {
        if (!cmd_arg_colon_count(p)) return nullptr;
        p++;
    }
    return cmd_expect_end(p) ? &go_action : nullptr;
}

const cmd_action *hw_until_parse() {
    // The address is required. Only h may follow it, which selects the second action.
    if (!cmd_arg_mem_addr(2)) return nullptr;
    if (cmd_expect_end(3)) return &until_actions[0];
    return cmd_words_end(3, "h") ? &until_actions[1] : nullptr;
}

const cmd_action *hw_finish_parse() {
    return cmd_expect_end(2) ? &finish_action : nullptr;
}

const cmd_action *hw_wait_parse() {
    int p = 2;
    // Clears a list left by an earlier command; wait_b_run takes a count of 0 to mean the current
    // device.
    cmd_tok->dev_count = 0;
    if (p <= cmd_tok->count && strncmp(tok_work(p), "dv", 2) == 0) {
        if (!hw_parse_device_list(p)) return nullptr;
        p++;
        // After a device list only b is accepted, so `wait dv0 5` is refused here and never
        // reaches the ordinary wait.
        if (!word_at(p, "b")) {
            cmd_arg_keyword(p, "b");
            return nullptr;
        }
    }
    if (word_at(p, "b")) {
        cmd_arg_keyword(p, "b");
        return cmd_expect_end(p + 1) ? &wait_b_action : nullptr;
    }
    // Neither a list nor b: the simulator's own wait row parses the line, with no device list left
    // behind.
    cmd_tok->dev_count = 0;
    return cmd_row_wait.parse();
}

// clang-format off
const char *const hw_go_syntax[] = {"{G}O [dev_list] [(from)location/{R}(reset)/{S}(synchronized)] [(to break number){#}bn] [(occurrence){:}count]", nullptr};
// The closing nullptr marks the end of the text, here and in the tables below, so it must stay
// last when lines are added.
const char *const hw_go_help[] = {
    "{----------- GO: Execute Program -----------}",
    "",
    "  {G}O [dev_list] [(from)location/{R}(reset)/{S}(synchronized)] [(to break number){#}bn] [(occurrence){:}count]",
    "",
    "  {go}",
    "     Run from the current pc until a breakpoint halts the device.",
    "",
    "  {go $100}",
    "     Run from address $100.",
    "",
    "  {go r}",
    "     Reset the device and run from the reset address.",
    "",
    "  {go dv0..2 s}",
    "     Arm devices 0 to 2 to start together when the synchronized start is given.",
    "",
    "  {go #5}",
    "     Run until breakpoint 5 is reached.",
    "",
    "  {go #5 :3}",
    "     Run until breakpoint 5 is reached the third time.",
    "",
    "  {go 100 #5 :3}",
    "     Run from address 100 until breakpoint 5 is reached the third time.",
    "",
    "  {go lab_1}",
    "     Run from the label lab_1.",
    "",
    nullptr,
};
const char *const hw_step_syntax[] = {"{ST}EP [dev_list] [count] [{LI}(lines)/{IN}(inst)]", nullptr};
const char *const hw_step_help[] = {
    "{----------- STEP: Step Through DSP Program -----------}",
    "",
    "  {ST}EP [dev_list] [count] [{LI}(lines)/{IN}(inst)]",
    "",
    "  {step }",
    "     Execute one instruction (or source line) and show the display.",
    "",
    "  {step $50}",
    "     Execute $50 instructions, then show the display.",
    "",
    "  {step 20 li}",
    "     Execute 20 source lines; with the h option it stops early at a breakpoint.",
    "",
    "  {step dv1,2 20 in}",
    "     Execute 20 instructions on devices 1 and 2.",
    "",
    nullptr,
};
const char *const hw_next_syntax[] = {"{N}EXT [dev_list] [count][{LI}(lines)/{IN}(inst)]", nullptr};
const char *const hw_next_help[] = {
    "{----------- NEXT: Step Over Subroutine Calls -----------}",
    "",
    "  {N}EXT [dev_list] [count][{LI}(lines)/{IN}(inst)]",
    "",
    "  {next }",
    "     Step one source line or instruction; a subroutine call is run",
    "     through to its return as one step.",
    "",
    nullptr,
};
const char *const hw_trace_syntax[] = {"{T}RACE [dev_list] [count] [{LI}(lines)/{IN}(inst)]", nullptr};
const char *const hw_trace_help[] = {
    "{----------- TRACE: Trace Through DSP Program -----------}",
    "",
    "  {T}RACE [dev_list] [count] [{LI}(lines)/{IN}(inst)]",
    "",
    "  {trace }",
    "     Execute one instruction and show the display.",
    "",
    "  {trace 20}",
    "     Execute 20 instructions, showing the display after each one;",
    "     with the h option it stops early at a breakpoint.",
    "",
    "  {trace 10 li}",
    "     Execute 10 source lines, showing the display after each one.",
    "",
    "  {trace 10 in}",
    "     Execute 10 instructions, showing the display after each one.",
    "",
    nullptr,
};
const char *const hw_until_syntax[] = {"{U}NTIL [dev_list] line/addr", nullptr};
const char *const hw_until_help[] = {
    "{----------- UNTIL: Go Until Address -----------}",
    "",
    "  {U}NTIL [dev_list] line/addr",
    "",
    "  {until 5}",
    "     Run until the code of line 5 of the current source file is reached.",
    "",
    "  {until myfile.asm@4}",
    "     Run until the code of line 4 of myfile.asm is reached.",
    "",
    "  {until lab_d}",
    "     Run until the label lab_d is reached.",
    "",
    nullptr,
};
const char *const hw_finish_syntax[] = {"{FI}NISH [dev_list]", nullptr};
const char *const hw_finish_help[] = {
    "{----------- FINISH: Step Until Return From Subroutine -----------}",
    "",
    "  {FI}NISH [dev_list]",
    "",
    "  {finish}",
    "     Run until the current subroutine returns to its caller.",
    "",
    nullptr,
};
const char *const hw_wait_syntax[] = {"{W}AIT [[dev_list] {B}]/[count(seconds)]", nullptr};
const char *const hw_wait_help[] = {
    "{----------- WAIT: Wait Specified Time -----------}",
    "",
    "  {W}AIT [[dev_list] {B}]/[count(seconds)]",
    "",
    "The wait command with the b option causes the debugger to pause until",
    "the specified device returns to debug mode or the user types <return>",
    "before continuing to the next command.",
    "",
    nullptr,
};
// clang-format on
