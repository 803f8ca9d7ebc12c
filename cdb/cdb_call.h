// Calls of target functions from C expressions typed at the command line.
//
// The debugger does not interpret the called function: it lays out the
// stack and registers as the program's C compiler does at a call, points
// the pc at the start-up code's call stub `dummy_call`, patches the stub,
// and lets the device run until the stub has come back.  The stub's words:
//
//   d+0  the call instruction (two words)
//   d+1  the function to call                       written every call
//   d+2  where execution goes on after the return   the run is watched here
//   d+3  -(stack argument words + 1)                written on 711..715
//   d+6  -(size of a struct result) on 712, 714, 715;
//   d+7  the same on 711, 713                       written on 711..715
//
// The stub drops the arguments and the saved pc and returns to that pc
// with a return instruction; the step monitor completes the call after it.
#pragma once

#include <cstdint>

#include "cdb/cdb_value.h"

// Keeps the output radix of `evaluate` and the counters "ictr" and "cyc"
// (those the device has) for the calls of the coming evaluation.  1 done,
// 0 after "unable to read register".
int cdb_save_call_state(int radix);

// Prepares and starts a call: `callee`'s value is the function (its args
// the argument list), `call`'s value takes the result.  1 started, 0 after
// the message; a failed preparation leaves the device as it was.
int cdb_target_call(cdb_node *callee, cdb_node *call);

// The preparers of the core families, and the argument placers (the
// stack pointer in and out, as the new top of the stack).
int cdb_dummy_call_r6(cdb_node *callee, cdb_node *call);
int cdb_dummy_call_r2(cdb_node *callee, cdb_node *call);
int cdb_dummy_call_r2_alt(cdb_node *callee, cdb_node *call);
int cdb_dummy_call_r0(cdb_node *callee, cdb_node *call);
int cdb_dummy_call_r0r6(cdb_node *callee, cdb_node *call);
int cdb_push_args_stack(cdb_arg_link *args, uint32_t *sp);
int cdb_push_args_reg(cdb_arg_link *args, uint32_t *sp);
int cdb_push_args_reg3(cdb_arg_link *args, uint32_t *sp);

// Puts the prepared current device into the run (stop mode 16 at the
// stub's continuation, breakpoints passed over, frames freed).
void cdb_start_target_call();

// The call has come back: the kept radix into *radix, the counters put
// back, the result read into the call node on top of the node stack.
// 1 done, 0 after a message (the evaluation cannot go on).
int cdb_finish_target_call(int *radix);

// What differs where the device is a hardware target.  The simulator
// leaves every field empty.
struct cdb_call_target_ops {
    // Steps the current device by one instruction and lets it run on; 0
    // when the target refuses ("Error nexting" is reported, the device is
    // marked not running).  Null: the run polling starts the device.
    int (*step_and_run)();
    // Core ids whose results are not read back (none when 0).
    int32_t no_result_ids[2];
    // A core id that takes the r0/r6 preparer whatever its family (0: none).
    int32_t r0r6_id;
};
extern cdb_call_target_ops cdb_call_target;
