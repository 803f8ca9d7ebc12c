// The profiler's error trap and its allocator.  Each operation that may
// fail (starting a profile, counting an instruction, writing the report,
// reading the load file, saving and restoring) arms the trap; a failed
// allocation or a message of level 1 abandons the operation that armed it
// most recently and returns control there.  Running out of memory is
// sticky: the profile stops counting and writes no report.
#pragma once

#include <cstddef>

struct prof_data;
struct prof_block;

// The profile being worked on: the current device's, set by every entry
// of the profiler (null between entries of tests that build trees alone).
extern prof_data *prof_profile;
extern prof_block *prof_cur_block;

// What the trap catches.
struct prof_abandon {};

// Runs `op` with the trap armed: true when it ran to its end, false when
// it was abandoned.
template <typename Op> bool prof_trap_run(Op &&op)
{
    try {
        op();
        return true;
    } catch (const prof_abandon &) {
        return false;
    }
}

// Zeroed memory from dsp_alloc; on failure marks the profile out of memory
// and abandons the current operation.
void *prof_alloc(size_t size);
[[noreturn]] void prof_out_of_memory();
bool prof_is_out_of_memory();

// "Warning: " and the formatted text ("Error: " for level 0).  Level 1
// prints it as a session line and abandons the current operation; level 2
// prints it and goes on; level 3 writes it as a line of the report.
enum prof_message_level { prof_msg_error = 0, prof_msg_abandon = 1, prof_msg_warn = 2, prof_msg_report = 3 };
void prof_report_message(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
