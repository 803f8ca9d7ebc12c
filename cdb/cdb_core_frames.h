// Caller discovery per core family: what the C compilers of the families
// without frame operations of their own leave in a function's prologue
// and epilogue, as data.  Each core id has one row (cdb_core_frame_rows):
// its push table for the saved-register scan, the patterns of its frame
// set-up and pops, and, for the families whose callers are found from the
// prologue-kind word, how.  The hardware debuggers install their own rows
// in place of the simulator's (cdb_core_frames_install).
//
// Patterns read the program words of one function only: a walk never
// leaves [function start, function end) and never reads more than
// cdb_walk_words words.
#pragma once

#include <cstdint>

#include "cdb/cdb_frame.h"

// One instruction that pushes a register onto the software stack.
struct cdb_push_row {
    uint32_t opcode;
    int32_t space; // memory-space code of the slot: 1 x, 2 y, 3 l
    char name[8];  // short register name
};

// A program word w matches when w AND mask equals value.
struct cdb_word_pattern {
    uint32_t mask;
    uint32_t value;
};

// A block of three (or four) words that sets up or removes a frame:
//   the immediate word: w AND mask = value (immediate in w), or w equal to
//                       long_form (immediate in the next word)
//   then `second` (or 0, when second_or_zero), then `third`
struct cdb_imm_pattern {
    uint32_t mask, value; // mask 0: no short form
    uint32_t shift, bits; // the immediate of the short form: (w >> shift) AND bits
    uint32_t long_form;   // 0: no long form
    bool signed16;        // the immediate is a signed 16-bit number
    uint32_t second;
    bool second_or_zero;
    uint32_t third;
};

// The saved-register scan and the push count of a family.
struct cdb_prologue_family {
    cdb_imm_pattern frame;           // the frame block: adds its immediate
    bool second_ends_walk;           // a wrong second word ends the walk
    cdb_word_pattern pushes[4];      // each adds 1
    int32_t push_count;
};

// How the callers of a family are found from the prologue-kind word.
struct cdb_caller_family {
    bool software_stack;       // the software-stack group has a method (else: prologue scan)
    bool fp_is_caller_sp;      // the caller's frame pointer is its stack pointer
    bool stack_l_as_y;         // stack words of space l are read from y
    cdb_word_pattern marker;   // prologue scan: counting starts after it
    cdb_word_pattern scan_pushes[3];
    int32_t scan_push_count;
    cdb_prologue_family count; // the push count of the caller's stack pointer
};

// The pops an epilogue makes.
struct cdb_adjust_family {
    uint32_t pop;          // one word down, repeated up to three times
    cdb_imm_pattern frame; // the frame removal: minus its immediate
    bool add_immediate;    // the immediate is added instead (a signed size)
};

// One core id's methods; a null pointer means the core has none.
struct cdb_core_frame_row {
    int32_t core_id;
    const cdb_push_row *push_rows; // ascending opcodes; null: no scan
    int32_t push_count;
    bool second_push_row;          // a row after the found one with the same opcode saves a second register
    const cdb_prologue_family *scan;
    const cdb_caller_family *callers;
    const cdb_adjust_family *adjust;
    uint32_t loop_flag;            // the loop flag of sr and ssl
};

// The rows in force (the simulator's unless a program installed others),
// and the row of a core id (the row of id 0, the default, when it has
// none of its own; null when there is no default either).
void cdb_core_frames_install(const cdb_core_frame_row *rows, int32_t count);
const cdb_core_frame_row *cdb_core_frames_of(int32_t core_id);
extern const cdb_core_frame_row cdb_core_frame_rows_sim[];
extern const int32_t cdb_core_frame_rows_sim_count;

// The push tables.
constexpr int32_t cdb_push_count_711 = 13;
constexpr int32_t cdb_push_count_713 = 13;
constexpr int32_t cdb_push_count_24 = 36;
constexpr int32_t cdb_push_count_710 = 348;
struct cdb_push_table_710 {
    cdb_push_row rows[cdb_push_count_710];
};
extern const cdb_push_row cdb_push_rows_711[cdb_push_count_711];
extern const cdb_push_row cdb_push_rows_713[cdb_push_count_713];
extern const cdb_push_row cdb_push_rows_24[cdb_push_count_24]; // 709, 712, 714
extern const cdb_push_table_710 cdb_push_rows_710;             // built by rule
// The first row with the opcode, by halving; -1 none.
int32_t cdb_push_find(const cdb_push_row *rows, int32_t count, uint32_t opcode);

constexpr uint32_t cdb_walk_words = 65534;

// The program words of one function.
struct cdb_code {
    int32_t function = -1; // its symbol entry
    uint32_t start = 0;    // its first word
    uint32_t body = 0;     // its body start (the prologue is [start, body))
    uint32_t limit = 0;    // the end of what may be read
    bool failed = false;   // a program read failed (reported once)

    // The word at a; false outside the function or after a failed read.
    bool word(uint32_t a, uint32_t *w);
    // Where the prologue of the activation at pc ends: at pc while pc is
    // still inside it (what follows has not run yet), else at the body.
    uint32_t prologue_end(uint32_t pc) const { return pc >= start && pc < body ? pc : body; }
};

// The function that contains pc; false when there is none (or, with
// need_body, when it has no body start).
bool cdb_code_at(uint32_t pc, bool need_body, cdb_code *code);

struct cdb_imm_match {
    enum { none, second_wrong, third_wrong, matched } result;
    int32_t immediate;
    uint32_t next; // the address after the last word examined
};
cdb_imm_match cdb_match_imm(cdb_code &code, const cdb_imm_pattern &p, uint32_t a, uint32_t w);
bool cdb_match_any(const cdb_word_pattern *patterns, int32_t count, uint32_t w);

// The number of words a prologue pushes, walking [code.start, end);
// code.failed tells of a failed read.
int32_t cdb_prologue_count(cdb_code &code, const cdb_prologue_family &f, uint32_t end);

// The return address from the hardware stack (the sr and ssl loop levels
// above it skipped); the level counter starts at the live "sp" and is
// lowered past the level taken.  0 after a report.
uint32_t cdb_hw_stack_return(const cdb_core_frame_row &row, int32_t *hw_level);
