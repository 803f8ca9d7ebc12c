// The hazard generator of the differential harness: programs in which
// every register a later instruction uses is written just before the use.
//
// The other corpora preset the counts, addresses and loop registers before
// the program starts; a user's program writes them itself, right before
// it needs them.  Each generated program is a sequence of items:
//
//   a pair          an instruction writes a register (address, offset and
//                   modifier registers, a count, la, lc, sp, ssh, sr's
//                   flags, the register pair of tcc), zero, one or two
//                   fillers, then an instruction uses it (as an address,
//                   a count of rep or do, a stored word, the loop's own
//                   registers read at its end)
//   a loop          do with a count from an immediate or from a register
//                   written right before, over items of its own, its last
//                   word a use, a trap, a nested loop ending on the same
//                   word, or reached by a jump over an enddo
//   a repeat        rep over a one-word instruction, its count written
//                   right before
//   a trap          alone or as a loop's last word (vector 8: two words)
//
// and ends in a jump to itself.  The fast-mode run tells the program's
// path (diff_fast_path).  Requests (a fast interrupt of two words at its
// vector, a long one that calls a routine ending in rti) come at random
// cycles, sometimes a second fast one a few cycles after the first, while
// the first one's words may still run; a fast request's or the trap's
// vector may hold a bit-test call (jsset, not taken), which leaves the
// interrupt a fast one.  The program may run from external P memory and
// read and write external data with wait states (diff_ext_apply).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/pipeline/diff_harness.h"

// What a generated program may hold.
struct diff_hazard_options {
    bool loops = true;      // do loops, nested, their ends used
    bool repeats = true;    // rep with its count written right before
    bool traps = true;      // trap, also as a loop's last word
    bool requests = true;   // fast and long interrupts at random cycles
    bool external = true;   // program or data in external memory (the types that have it)
    int items = 8;          // items at the top level
};

// One generated program with what the harness needs to run it.
struct diff_hazard_program {
    diff_program program;      // path and requests set
    std::string text;          // its lines, for a failure message
    bool ok = false;           // false: the fast-mode run did not reach the end
    uint32_t end = 0;          // the closing jump's address
};

// Runs the program on both models and compares them (diff_run).  The
// path was found without the requests, whose handlers change a, x1 and
// the flags: with them the program may take a longer way (a conditional
// jump that now goes back for another turn), and a run that stops short
// of the closing jump's turns finds the pipeline still at work when its
// own registers are compared.  Such a run is made again, longer.
diff_result diff_hazard_check(const char *type, const diff_hazard_program &h);

// The program `seed` makes on the type.
diff_hazard_program diff_hazard_make(const char *type, uint64_t seed, const diff_hazard_options &o = {});

// The program of the seed made smaller while it still fails on the type
// (its request, its external place and then its lines taken out one at a
// time), as text with its differences.
std::string diff_hazard_shrink(const char *type, uint64_t seed, const diff_hazard_options &o = {});

// Runs `count` programs from `first_seed` on the type, each compared in
// full (every boundary with the pc it shows, the writes, memory and the
// drained registers); returns the failures, one an entry, each with its
// seed and program.
std::vector<std::string> diff_hazard_run(const char *type, uint64_t first_seed, int count,
                                         const diff_hazard_options &o = {});

// A program the generator once made, written out (the shrunk listing of a
// failing seed): one instruction or "label:" a line, "@label" for a
// label's address, with its request and where it runs.  The program's
// end (a jump to itself) is added.  A place the type lacks runs internal.
struct diff_hazard_case {
    enum request_kind { no_request, fast_request, long_request };
    const char *name;
    const char *text;
    request_kind request = no_request;
    int request_cycle = 0; // the cycle model's cycle of the request
    int second_cycle = 0;  // a second fast request (irqb) at this cycle (0: none)
    int place = 0;         // ext_program, ext_data or ext_both (diff_external.h)
    uint32_t bcr = 0;
    int vector_call = 0;   // a bit-test call at a vector: 1 the fast request's, 2 the trap's
    int call_bit = 0;      // the bit it tests, less 8
    bool shown_pc = false; // compare the pc each device shows after every boundary too
};
diff_hazard_program diff_hazard_case_program(const char *type, const diff_hazard_case &c);
