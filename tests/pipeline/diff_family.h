// The family checker: how an instruction family of the cycle model is
// brought up and accepted, as pieces every family reuses.
//
//   directed programs   diff_family_run: each program on the four device
//                       types of the harness, lockstep or in full, with the
//                       timing rules
//   word programs       diff_family_words: opcode words (with extension
//                       words) packed into programs of a few instructions
//   random programs     diff_family_random: words drawn at random from the
//                       family's classes, reporting the classes reached
//   atlas               diff_family_atlas: every opcode word of the
//                       family's classes (bits 23-20 clear) through the
//                       atlas check, with the decode states its
//                       microprograms reach
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_atlas_family.h"
#include "tests/fuzz_mutate.h"
#include "tests/pipeline/diff_harness.h"

// How much of the harness's comparison a family's programs must pass.
enum diff_family_level {
    diff_lockstep, // boundaries, writes, memory and the timing rules
    diff_full,     // and the pipeline's own register file after the drain
    diff_full_but_sr, // as diff_full, sr left out of the drained registers
    diff_full_untimed, // as diff_full, without the timing rules (a run with register edits)
};

struct diff_family_case {
    std::string what;
    std::vector<std::string> lines; // or
    std::vector<uint32_t> words;    // with extension words in place
    int instructions = 0;           // with words: how many instructions they hold
    std::vector<diff_reg> regs;     // loaded after the family's standard registers
    int path = 0;                   // with jumps: the instructions completed, drain included
    // It reads peripheral words: not run on the bare core, which has no
    // peripheral models (a read there takes the bus pins, 0 with nothing
    // outside driving them).
    bool needs_models = false;
    std::vector<diff_edit> edits; // register edits during the run
};

// The standard registers of a family program: address registers into the
// seeded data, data registers and accumulators of both signs.
std::vector<diff_reg> diff_family_regs();

// The harness program of a case: its lines or words, its path, the
// family's standard registers and then the case's own.
diff_program diff_family_program(const diff_family_case &c);

// Runs each case on every device type; the failures are returned, one a
// line, naming type and case (empty: all pass).
std::vector<std::string> diff_family_run(const std::vector<diff_family_case> &cases,
                                         diff_family_level level);

// Runs the case on every device type in full and measures its mode-0
// completions: completion k (the k-th instruction of its path) takes
// cycles[k] cycles, the distance to the next completion (-1: not
// measured), with no stall report; the failures, one a line.
std::vector<std::string> diff_family_measured(const diff_family_case &c, const std::vector<int> &cycles);

// One instruction: its words and a text for messages.
struct diff_family_insn {
    std::vector<uint32_t> words;
    std::string text;
};
// Packs instructions into cases of up to `per_program` instructions each.
std::vector<diff_family_case> diff_family_words(const std::vector<diff_family_insn> &insns,
                                                int per_program, const std::string &what);

// Every word of the class, in order (words that another class claims are
// left out).  `fixed_mask`/`fixed_value` pin further bits.
std::vector<uint32_t> diff_family_class_words(int cls, uint32_t fixed_mask = 0,
                                              uint32_t fixed_value = 0);

// Draws a word of a class of `pool` at random into `c` as one more
// instruction, followed by the extension word `ext(rng)` where its form
// takes one; returns the class.
int diff_family_draw(diff_family_case &c, const std::map<int, std::vector<uint32_t>> &pool,
                     fuzz_rng &rng, uint32_t (*ext)(fuzz_rng &));

// Whether the instruction-level decoder takes the word as a legal
// instruction of its class in the standard status (sr $300).
bool diff_family_legal(uint32_t word, uint32_t ext = 0);

// The atlas check over every word of the family's classes.  The decode
// states reached (b3 state words of every step) are counted into `states`.
struct diff_family_atlas_result {
    atlas_check_result check;
    std::set<uint32_t> states;
    uint64_t words = 0;
};
diff_family_atlas_result diff_family_atlas(const atlas_family &f);
// The differences as text, one a line.
std::string diff_family_atlas_text(const atlas_check_result &r);
// The atlas family of that name (a test failure when there is none).
const atlas_family &diff_family_named(const char *name);
// The first eight of a run's failures, one a line, and how many more.
std::string diff_family_failures(const std::vector<std::string> &v);

// `words` (ending in a nop) run on dogwood-a and dogwood-g with irqa at
// level 1 raised at each cycle of [first, last), a fast interrupt into
// the two words of `handler` at $10, sr cleared: each run compared in
// full.  Returns the failures (a run that did not agree, or took other
// than one request) and counts in *entered the requests entered.
std::vector<std::string> diff_family_irqa_at_every_cycle(const std::vector<uint32_t> &words, int instructions,
                                                         const std::vector<std::string> &handler, int first,
                                                         int last, const std::vector<diff_reg> &more_regs,
                                                         int *entered);
// The words of assembler lines at the harness's origin, the bit number
// (bits 0-4 of the first word) of each line the list names set as given:
// the assembler refuses bit numbers above 23, which some forms encode.
std::vector<uint32_t> diff_family_words_with_bits(const std::vector<std::string> &lines,
                                                  const std::vector<std::pair<size_t, uint32_t>> &bits);
