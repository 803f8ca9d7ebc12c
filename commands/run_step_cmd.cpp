// The stepping commands: step, trace and next by instructions, cycles or
// source lines (with or without halting at breakpoints), until an address
// or source line, and finish of the current routine.
#include "commands/cmd_exec.h"
#include "kernel/run_cmd.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

// unit_default is settled when the command runs: lines if the source is in view, otherwise
// instructions.
enum unit { unit_default, unit_insn, unit_lines, unit_cycles };

// Without a count token in position 2 the run takes one step; a given count is passed on
// unchecked, zero included.
int32_t count_arg() {
    if (cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_count)
        return int32_t(cmd_tok->values[2].first);
    return 1;
}

bool source_view() {
    return cur_dev_debug->view_mode == 2 || cur_dev_debug->source_window_open;
}

// step (fallback 3) and trace (fallback 1) share their modes.
int step_like(int fallback, int32_t cycles_mode, unit u, int halt) {
    if (!cur_dev_debug) return -1;
    int32_t mode = fallback;
    // Line mode is only a request: src_step_line_mode records the current line and picks the call
    // variant on a call, but returns the fallback where the pc has no source line, so the step is
    // then by instruction.
    if (u == unit_cycles)
        mode = cycles_mode;
    else if (u == unit_lines || (u == unit_default && source_view()))
        mode = src_step_line_mode(fallback);
    run_start(count_arg(), mode, halt);
    return 0;
}

int step(unit u, int halt) {
    return step_like(stop_step_insn, stop_step_cycles, u, halt);
}
int trace(unit u, int halt) {
    return step_like(stop_trace_insn, stop_trace_cycles, u, halt);
}

// next_unit has to be stored before src_next_setup, which reads it and leaves its choice in
// run_stop_mode. On a two-word call at 0x100, stepping by instructions, it sets step_target to
// 0x102 and mode 6 (5 plus 1 for the call).
int next(int32_t next_unit, int halt) {
    if (!cur_dev_debug) return -1;
    cur_dev_debug->next_unit = next_unit;
    src_next_setup();
    run_start(count_arg(), cur_dev_debug->run_stop_mode, halt);
    return 0;
}

// Needs an address already parsed into position 2. The count of 0 plays no part, as the step
// monitor ends this mode on the address match without counting down.
int until(int halt) {
    if (!cur_dev_debug) return -1;
    const tok_value &v = cmd_tok->values[2];
    cur_dev_debug->step_target = v.first;
    cur_dev_debug->step_target_space = v.space;
    run_start(0, stop_until, halt);
    return 0;
}

// Falls back to the pc kept in the device state when the register cannot be found or read.
uint32_t pc_now() {
    int g, r;
    uint32_t v[3] = {0, 0, 0};
    if (dev_reg_find(dev_working(), "pc", &g, &r) && dev_reg_read(dev_working(), g, r, v)) return v[0];
    return cur_dev_state ? cur_dev_state->pc : 0;
}

} // namespace

// In all the commands below the last argument replaces halt_at_breaks for the run.
int cmd_step_run(const char *) {
    return step(unit_default, 0);
}
int cmd_step_run_halt(const char *) {
    return step(unit_default, 1);
}
int cmd_step_run_cycles(const char *) {
    return step(unit_cycles, 0);
}
int cmd_step_run_cycles_halt(const char *) {
    return step(unit_cycles, 1);
}
int cmd_step_run_inst(const char *) {
    return step(unit_insn, 0);
}
int cmd_step_run_inst_halt(const char *) {
    return step(unit_insn, 1);
}
int cmd_step_run_lines(const char *) {
    return step(unit_lines, 0);
}
int cmd_step_run_lines_halt(const char *) {
    return step(unit_lines, 1);
}

int cmd_trace_run(const char *) {
    return trace(unit_default, 0);
}
int cmd_trace_run_halt(const char *) {
    return trace(unit_default, 1);
}
int cmd_trace_run_cycles(const char *) {
    return trace(unit_cycles, 0);
}
int cmd_trace_run_cycles_halt(const char *) {
    return trace(unit_cycles, 1);
}
int cmd_trace_run_inst(const char *) {
    return trace(unit_insn, 0);
}
int cmd_trace_run_inst_halt(const char *) {
    return trace(unit_insn, 1);
}
int cmd_trace_run_lines(const char *) {
    return trace(unit_lines, 0);
}
int cmd_trace_run_lines_halt(const char *) {
    return trace(unit_lines, 1);
}

// The first argument is next_unit: 0 follows the view, 1 is instructions, 2 is lines.
int cmd_next_run(const char *) {
    return next(0, 0);
}
int cmd_next_run_halt(const char *) {
    return next(0, 1);
}
int cmd_next_run_inst(const char *) {
    return next(1, 0);
}
int cmd_next_run_inst_halt(const char *) {
    return next(1, 1);
}
int cmd_next_run_lines(const char *) {
    return next(2, 0);
}
int cmd_next_run_lines_halt(const char *) {
    return next(2, 1);
}

int cmd_until_run(const char *) {
    return until(0);
}
int cmd_until_run_halt(const char *) {
    return until(1);
}

int cmd_finish_run(const char *) {
    if (!cur_dev_debug) return -1;
    // src_finish_mode looks at the old stop mode, and a leftover 15 to 17 would select the
    // evaluation variants: on an "rts" it would give 17 instead of 12.
    cur_dev_debug->run_stop_mode = stop_go;
    int32_t mode = src_finish_mode(pc_now());
    // Finish has no halting variant, so the present setting is handed back unchanged.
    int32_t keep = cur_dev_debug->halt_at_breaks;
    run_start(1, mode, keep);
    return 0;
}
