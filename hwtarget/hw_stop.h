// The stop service of the hardware debuggers and the run commands that
// hand their work to it.  A chip runs on its own: the debugger learns of a
// stop only by polling, and every poll of a running device goes through
// hw_service_stop, which serves host I/O, input and output files,
// breakpoints and the stepping modes, and then leaves the device stopped
// or starts it again.
#pragma once

#include <cstdint>

struct hw_brk_point;

// Serves device `device` (made current first): 0 when it still runs or its
// stop was served, -1 after a reported error.
int hw_service_stop(int device);

// One service pass over every device that exists, is not switched off,
// runs and has no poll error: each is served once (a failure sets its
// poll-error flag).  The working device is kept.  Returns the number of
// devices still running and polled afterwards.  The front ends call it between key
// polls while devices run.
int hw_service_pass();
// The same pass with another per-device service (-1 marks the device's
// poll as failed); each device is the selected one while it is served.
int hw_service_pass_with(int (*serve)(int device));

// Before the command-file reader reads a line for device n: serves n when
// it runs and has no poll error (a failure sets the flag).
void hw_serve_before_line(int n);

// The common end of a reported stop: the change display (display_flag 0),
// the repaint, the source or disassembly view at the current line.
void hw_stop_report(int device, int display_flag);

// Starts the device again by its run mode: 1 started, 0 not; the running
// flag becomes the result.
int hw_restart(int device);

// A breakpoint hit: counts, performs the action and prints the hit line.
void hw_brk_hit(int device, hw_brk_point *bp, int *stop, int *show, int *display);

// A breakpoint's condition (C tree or assembler expression) at the stop
// address: true when it holds or has none.
bool hw_brk_condition_holds(int device, const hw_brk_point *bp, uint32_t stop_addr);

// The windowed build's wait b: posts its own polling and returns at once
// (the console build waits inside the command); null in the console build.
extern void (*hw_wait_b_post)();

// The run commands' parse functions, syntax and help texts.
const struct cmd_action *hw_go_parse();
const struct cmd_action *hw_step_parse();
const struct cmd_action *hw_next_parse();
const struct cmd_action *hw_trace_parse();
const struct cmd_action *hw_until_parse();
const struct cmd_action *hw_finish_parse();
const struct cmd_action *hw_wait_parse();
extern const char *const hw_go_syntax[], *const hw_go_help[];
extern const char *const hw_step_syntax[], *const hw_step_help[];
extern const char *const hw_next_syntax[], *const hw_next_help[];
extern const char *const hw_trace_syntax[], *const hw_trace_help[];
extern const char *const hw_until_syntax[], *const hw_until_help[];
extern const char *const hw_finish_syntax[], *const hw_finish_help[];
extern const char *const hw_wait_syntax[], *const hw_wait_help[];

// Starts a target function call that the C evaluator has prepared
// (registers loaded, pc at the call stub).
void hw_start_target_call();

// The source-level run set-ups on the target: the instruction at the pc
// is read from the chip; -1 after "Error reading memory".
int hw_src_line_step_mode(int fallback);
int hw_src_finish_mode(uint32_t address);
int hw_src_next_setup();

// Installs what the hardware programs change in the C debugger and the
// command-file reader (target-call start, frame words from the pending
// memory blocks, the service before each command-file line).  Idempotent.
void hw_run_install();
