// Executors of the debugger commands: one run function per form of each
// command row, called with the command line after `cmd_dispatch` chose the
// form.  Each returns 0 when done, -1 when it reported a failure.  The
// tokens of the line are still in `cmd_tok` while an executor runs.
#pragma once

#include <cstdint>

// asm, disassemble, evaluate, type, list
int cmd_asm_run(const char *line);
int cmd_asm_run_line(const char *line);
// Where the one-line `asm` form writes: the address and space of its
// checked line, and whether the "b" (byte-wide) word comes first.
void cmd_asm_line_target(uint32_t *addr, int32_t *space, int *byte_flag);
int cmd_disassemble_run(const char *line);
int cmd_evaluate_run(const char *line);
int cmd_type_run(const char *line);
int cmd_list_run(const char *line);
int cmd_list_run_back(const char *line);
int cmd_list_run_forward(const char *line);
int cmd_list_run_line(const char *line);
int cmd_list_run_addr(const char *line);
// Redraws the source or assembly view around an address.
void cmd_list_show_address(uint32_t addr, int32_t space);

// change, copy, display, radix
int cmd_change_run(const char *line);
int cmd_change_run_addr(const char *line);
int cmd_change_run_values(const char *line);
int cmd_copy_run(const char *line);
int cmd_display_run(const char *line);
int cmd_display_run_items(const char *line);
int cmd_display_run_mode_items(const char *line);
int cmd_display_run_mode(const char *line);
int cmd_display_run_version(const char *line);
int cmd_display_run_labels(const char *line);
int cmd_display_run_labels_off(const char *line);
int cmd_radix_run(const char *line);
int cmd_radix_run_set(const char *line);

// device
int cmd_device_run(const char *line);
int cmd_device_run_select(const char *line);
int cmd_device_run_off(const char *line);
int cmd_device_run_on(const char *line);
int cmd_device_run_remove(const char *line);
int cmd_device_run_type(const char *line);

// help
int cmd_help_run(const char *line);
int cmd_help_run_sym(const char *line);
int cmd_help_run_reg(const char *line);
int cmd_help_run_periph(const char *line);
int cmd_help_run_mem(const char *line);

// run control: go, step, next, trace, until, finish, history
int cmd_go_run(const char *line);
int cmd_step_run_cycles(const char *line);
int cmd_step_run(const char *line);
int cmd_step_run_inst(const char *line);
int cmd_step_run_lines(const char *line);
int cmd_step_run_cycles_halt(const char *line);
int cmd_step_run_halt(const char *line);
int cmd_step_run_inst_halt(const char *line);
int cmd_step_run_lines_halt(const char *line);
int cmd_next_run(const char *line);
int cmd_next_run_halt(const char *line);
int cmd_next_run_lines(const char *line);
int cmd_next_run_lines_halt(const char *line);
int cmd_next_run_inst(const char *line);
int cmd_next_run_inst_halt(const char *line);
int cmd_trace_run_cycles(const char *line);
int cmd_trace_run(const char *line);
int cmd_trace_run_cycles_halt(const char *line);
int cmd_trace_run_halt(const char *line);
int cmd_trace_run_lines(const char *line);
int cmd_trace_run_lines_halt(const char *line);
int cmd_trace_run_inst(const char *line);
int cmd_trace_run_inst_halt(const char *line);
int cmd_until_run(const char *line);
int cmd_until_run_halt(const char *line);
int cmd_finish_run(const char *line);
int cmd_history_run(const char *line);

// call stack and watches: down, up, frame, where, watch
int cmd_down_run(const char *line);
int cmd_up_run(const char *line);
int cmd_frame_run(const char *line);
int cmd_frame_run_number(const char *line);
int cmd_where_run(const char *line);
int cmd_where_run_count(const char *line);
int cmd_watch_run_set(const char *line);
int cmd_watch_run_off(const char *line);
int cmd_watch_run(const char *line);

// session: more, path, quit, redirect, reset, streams, system, view, wait
int cmd_more_run(const char *line);
int cmd_more_run_off(const char *line);
int cmd_path_run(const char *line);
int cmd_path_run_set(const char *line);
int cmd_path_run_clear(const char *line);
int cmd_path_run_add(const char *line);
int cmd_quit_run(const char *line);
int cmd_quit_run_enable(const char *line);
int cmd_quit_run_disable(const char *line);
int cmd_redirect_run_file(const char *line);
int cmd_redirect_run_off(const char *line);
int cmd_redirect_run(const char *line);
int cmd_reset_run(const char *line);
int cmd_streams_run_enable(const char *line);
int cmd_streams_run_disable(const char *line);
int cmd_streams_run(const char *line);
int cmd_system_run(const char *line);
int cmd_system_run_command(const char *line);
int cmd_system_run_c(const char *line);
int cmd_view_run(const char *line);
int cmd_wait_run(const char *line);
