// The token record of the command interpreter: the command line split into
// tokens, one kind letter and one value record per token slot.  There is
// exactly one; every dispatch overwrites it, and parse, checker and run
// functions read it through `cmd_tok`.
#pragma once

#include <cstdint>

struct dexp_value;

constexpr int cmd_text_max = 256;              // 255 characters and a NUL
constexpr int cmd_tok_slots = 128;             // slot 0 holds no token
constexpr int cmd_tok_max = cmd_tok_slots - 2; // the end marker needs a slot
constexpr int cmd_dev_list_max = 32;           // devices a device list names

// The value of one token; the fields of an evaluated expression first.
struct tok_value {
    double fval;
    uint32_t first;   // integer, index, number, start address, last register
    uint32_t second;  // end address or last number of a range
    uint32_t third;   // extension word; group of the last register of a range
    uint32_t addr;    // address of a memory reference
    int32_t space;    // memory-space code of a memory reference
    uint32_t flags;   // dexp_value flags
    int16_t reg;      // register index
    int16_t relation; // relation code of a comparison
    int16_t group;    // register group, peripheral or memory region
    int16_t dev;      // device number
};

struct cmd_tokens {
    char work[cmd_text_max];   // split, lower-cased
    char typed[cmd_text_max];  // split, as typed
    char kinds[cmd_tok_slots]; // tok_kind letter per slot
    int count;
    int offsets[cmd_tok_slots]; // offsets[n]: token n; offsets[count+1]: end
    tok_value values[cmd_tok_slots];
    const char *line; // the line as passed to cmd_dispatch
    int error_col;    // column of the last checker error
    // Device lists (the hardware builds' check pass, cmd_dispatch with
    // check 1): the line as given, the line left to run for each listed
    // device (device-list token cut out; null for a comment line or a
    // macro call) and the devices, in the order written.
    char saved_line[cmd_text_max];
    char checked[cmd_text_max];
    const char *run_line;
    int dev_count;
    int devs[cmd_dev_list_max];
};

extern cmd_tokens cmd_token_record;
extern cmd_tokens *const cmd_tok;

// The pending argument-error text, or nullptr.  Always points at a bounded
// buffer (at most 255 characters).
extern const char *cmd_error_msg;
// Makes a copy of the text (cut to 255 characters) the pending error.
void cmd_set_error(const char *text);

// Copies an evaluated expression into a token's value, and back.
void tok_value_from_dexp(tok_value *tv, const dexp_value *v);
void tok_value_to_dexp(const tok_value *tv, dexp_value *v);

// Fills the token record from a line (called by cmd_dispatch).  A line of
// more than 255 characters or 126 tokens is refused: 0, message set.
int cmd_tokenize_checked(const char *line);
void cmd_tokenize(const char *line);
// Text of token n: lower-cased work text, and as typed.
const char *tok_work(int n);
char *tok_typed(int n);
