// External-memory variants of the differential harness: a program of a
// corpus moved into external program memory, its data into external X and
// Y memory, or both, with a bus control register and a unified external
// memory mode.  A variant applies to the device types that have the
// external memory it asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/pipeline/diff_family.h"
#include "tests/pipeline/diff_harness.h"

enum diff_ext_place : int {
    ext_program = 1, // the program (and its drain nops) in external P memory
    ext_data = 2,    // the seeded data in external X and Y memory
    ext_both = 3,
};

struct diff_ext_variant {
    int place;
    uint32_t bcr;         // the bus control register loaded before the run
    uint32_t unified = 0; // unified external memory mode (0-3)
    std::string text() const;
};

// The device types the variants run on: the harness's four and one with
// external X and Y memory.
extern const char *const diff_ext_types[5];

// True when the type has the external memory the variant places code or
// data in.
bool diff_ext_fits(const char *type, int place);

// The program moved as the variant asks: the origin into external P
// memory, the seeded data and every address register that points into it
// up by the external data base; bcr loaded before the other registers.
diff_program diff_ext_apply(const char *type, diff_program p, const diff_ext_variant &v);

// The bcr values the corpora run with, and the cycles one static access
// waits with each (the static-RAM count of bits 0-4).
extern const uint32_t diff_ext_bcrs[5];

// The stall reports of a run with the given word.
int diff_count_reports(const diff_timing &t, const char *word);

// The external runs of a family's cases (diff_family_case), made beside
// diff_family_run: each case without jumps (their targets are absolute
// addresses: diff_ext_jump_runs takes those) runs with its program in external P memory on each type that
// has it, with program and data external on the type with external X and
// Y memory; the bcr value goes round diff_ext_bcrs case by case.  The runs
// are compared at the lockstep level, with the instruction count and the
// timing rules, and must report "ws" cycles.  A program that sets omr bit
// 4 halts its own external fetches (the port halt), which fast mode does
// not model: such cases do not belong here.  A place other than 0 puts the
// program, the data or both where it says, on the types that have that
// memory.  The failures are added to `out`, one a line.
void diff_ext_family_runs(const std::vector<diff_family_case> &cases, std::vector<std::string> &out,
                          int place = 0);

// Where a type's program goes when it is external (0: it has no external
// program memory).
uint32_t diff_ext_program_origin(const char *type);

// The external runs of programs with jumps, whose targets are absolute
// addresses: `build` makes the cases for the program's origin in external
// P memory, and each runs there with every bcr of diff_ext_bcrs on each
// type that has external program memory, checked as diff_ext_family_runs
// checks (the instructions on the case's path).
void diff_ext_jump_runs(std::vector<diff_family_case> (*build)(uint32_t origin), std::vector<std::string> &out);

// The runs of programs built for their origin, in every place: on each
// type, for each of program, data, and both external that the type has,
// `build` makes the cases for the origin there (internal $40 when the
// program stays internal) and each runs with a bcr of diff_ext_bcrs, the
// value going round the cases and moving on by one with each place,
// checked as diff_ext_family_runs checks (the instructions on the case's
// path).  Every case must make an external access in every place: in
// data alone, a read or write of the data through an address register.
void diff_ext_placed_runs(std::vector<diff_family_case> (*build)(uint32_t origin), std::vector<std::string> &out);
