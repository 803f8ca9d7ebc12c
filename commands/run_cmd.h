// Run control: the common start of the run commands (go, step, next,
// trace, until, finish), the step monitor that the halt check calls at
// every instruction boundary of the source-level stop modes, and the run
// polling that clocks running devices in the headless program.
#pragma once

#include <cstdint>

// Stop modes of dev_debug::run_stop_mode.
enum run_stop_mode_code : int32_t {
    stop_go = 0,
    stop_trace_insn = 1,
    stop_trace_cycles = 2,
    stop_step_insn = 3,
    stop_step_cycles = 4,
    stop_next_insn = 5,
    stop_next_insn_call = 6,
    stop_next_line = 7,
    stop_next_line_call = 8,
    stop_until = 9,
    stop_finish = 10,
    stop_finish_call = 11,
    stop_finish_return = 12,
    stop_step_line = 13,
    stop_trace_line = 14,
    stop_cdb_finish = 15,
    stop_cdb_finish_call = 16,
    stop_cdb_finish_return = 17,
    stop_step_line_call = 18,
    stop_trace_line_call = 19,
    stop_step_line_body = 20,
    stop_trace_line_body = 21,
};

// Starts the current device running with the given count and stop mode
// (the common start of every run command).
void run_start(int32_t count, int32_t stop_mode, int halt_at_breaks);
// Frees the C frame list of every device that is not switched off.
void run_free_all_frames();

// The step monitor (called by the halt check): sets *show and *stop.
void src_step_check(int *show, int *stop);
int src_insn_is_call(uint32_t address, int *length);
int src_step_line_mode(int fallback);
int src_finish_mode(uint32_t address);
void src_next_setup();
// Records the stack level of the call whose return address step_target
// holds: an arrival there counts only at this level or above it.
void src_mark_call_level();

// The instruction text at a program-space address and its length in words
// (an undecodable word counts as 1).
int src_insn_text(uint32_t address, char *text, int size);

// The evaluation of `evaluate` that waits for a call of a target function
// on the current device: the call has returned (the step monitor's stop
// mode 17).  1 when the evaluation has started its next call and the run
// goes on, 0 when the run ends (the result has been printed).
int cmd_evaluate_call_returned();
// Abandons that evaluation when it waits on the current device (its run
// ended another way, or the device is reset, loaded or deleted).
void cmd_evaluate_drop_call();

// Run polling: clocks every running device until the current one stops
// (batches of up to 1000 cycles, user break honoured).  Returns at once
// when the current device is not running.
void run_poll_until_stopped();
// One batch of the run polling; 1 while the run goes on.  `cycles` counts
// the cycles this run has stepped so far.
int run_poll_batch(long *cycles);
