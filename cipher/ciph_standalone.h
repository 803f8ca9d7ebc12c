// The operations with which a stand-alone run of the cipher model starts
// and ends.  Nothing in the tool set calls them: the `enc` peripheral keeps
// its instance inside its register state and never ends the model.  Where a
// stand-alone simulation would end the process, they return its exit status.
#pragma once

#include <cstdint>

// Stores argc/argv as the model arguments and parses them ("-init <n>",
// "-no_check", "+..."), allocates the four blocks zero-filled (time 0, not
// started as a reset would leave it) and tells every task call site that
// the model is compiled (reason 16).  0; or 1 with the four blocks null when
// the arguments are bad or memory ran out (reported by the allocator).
int ciph_create(int argc, const char *const *argv, uint32_t **A, uint32_t **B, uint32_t **C,
                uint32_t **D);
// $finish: closes the value change dump; for levels 0-2 takes a negative
// time as 0, prints "\"<file>\", <line>: $finish at simulation time <t>."
// on standard output and tells every call site (reason 9).  Returns 0.
int ciph_finish(const char *file, int line, int level, uint32_t *A, uint32_t *B, uint32_t *C,
                uint32_t *D);
// The finish of "command_line", line 0, level 0, then frees the blocks of
// ciph_create.  Returns 0.
int ciph_destroy(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
