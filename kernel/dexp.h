// Assembler-syntax expressions: the evaluator that turns the text at the
// scan pointer `sv_optr` into a `dexp_value` (memory references, registers,
// symbols, "*", numbers in four radices, floating constants, unary and
// binary operators on ten precedence levels), the conversions between the
// target's integer words and floating values (fixed-point fractions), and
// `dexp_error`, the error report shared with the one-line assembler.
//
// An integer is two's complement spread over three words:
//
//     ext (8 or 4 bits) : mid (W bits) : low (W bits)
//
// with W = 16 under mode 0x10000000, 24 under 0x4000000 alone, else 32.
#pragma once

#include <cstdint>

struct dexp_value {
    double fval;    // floating value (flags 0x200; also set by the conversions)
    uint32_t low;   // low word of an integer
    uint32_t mid;   // middle word
    uint32_t ext;   // extension word
    uint32_t addr;  // address of a memory reference or address symbol
    int32_t space;  // memory-space code (4: a symbol that is a plain constant)
    uint32_t flags; // dexp_flag bits
    int16_t region; // memory region of a memory reference or address symbol
};

enum dexp_flag : uint32_t {
    dexp_one_word = 0x1,
    dexp_two_words = 0x2,
    dexp_three_words = 0x4,
    dexp_force_long = 0x10,
    dexp_force_short = 0x20,
    dexp_force_io_short = 0x40,
    dexp_integer = 0x100,
    dexp_floating = 0x200,
    dexp_truth = 0x2000,
    dexp_mem_ref = 0x4000,
    dexp_width_mask = 0xfe000000u, // fraction width of the source
};

// Mode bits read by the evaluator (the device type's flag word).
enum dexp_mode_bit : uint32_t {
    dmode_addr16 = 0x8,
    dmode_float_target = 0x80,
    dmode_addr24 = 0x200,
    dmode_addr19 = 0x400,
    dmode_ref16 = 0x800,
    dmode_packed = 0x1000,
    dmode_no_regs = 0x10000,
    dmode_ext4 = 0x1000000,
    dmode_split64 = 0x2000000,
    dmode_words24 = 0x4000000,
    dmode_words16 = 0x10000000,
};

// Scan pointer: set before an evaluation, read after it.
extern char *sv_optr;
// Mode of the evaluation under way.
extern uint32_t dexp_mode;
// Set when an expression read the register "tb_line_count"; the
// breakpoint check reads and clears it.
extern int dexp_tb_line_count;
// Value of "*": the address most recently given for assembling a line.
extern uint32_t dexp_location;
// Text of the last error reported through dexp_error (bounded, 255 chars).
extern char dexp_last_error[256];

dexp_value *dexp_eval(uint32_t mode);

// An expression kept as the steps of its evaluation, for an expression
// that is evaluated over and over with the same text (a breakpoint's
// condition, tested in every cycle): numbers, registers, memory
// references, the unary and binary operators.  dexp_eval records into the
// form dexp_recording points at (state 0); after a successful evaluation
// the form is ready, and dexp_code_run gives what dexp_eval of the same
// text would give, without parsing it.  An expression that names a symbol
// or "*" (values a load or an assembly changes), or that needs more than
// dexp_code_max steps, is marked to be parsed every time (state -1).
constexpr int dexp_code_max = 64;
struct dexp_code_step {
    int32_t kind;     // what the step does (numbers, registers, operators)
    int32_t arg;      // operator, register group or memory region
    int32_t reg;      // register of the group
    int32_t tb_line;  // the register is "tb_line_count"
    dexp_value value; // a number's value
};
struct dexp_code {
    int32_t state;     // 0 record at the next dexp_eval, 1 ready, -1 parse every time
    int32_t count;     // steps
    uint32_t mode;     // of the recording
    int32_t radix;     // default radix the numbers were read in
    const void *owner; // for the caller: what the registers' numbers belong to
    dexp_code_step steps[dexp_code_max];
};
extern dexp_code *dexp_recording;
// Whether a form is ready for a run in `mode` (the default radix unchanged).
bool dexp_code_ready(const dexp_code *code, uint32_t mode);
dexp_value *dexp_code_run(const dexp_code *code);
// A ready form that compares one register with a number and does nothing
// else ("cyc>=$100000", "$40==cyc"): the register as the recording reads
// it (group and number).  False for any other form.
bool dexp_code_relation(const dexp_code *code, int32_t *group, int32_t *reg);
// The first value in [from, 0xffffffff] of the register of such a form at
// which the form is true (2^32: at none).  `put` gives the register a
// value (the caller restores it).  The comparison of the register with
// the number rises with the value, so two searches find where it passes
// the number; the form itself is run at the ends found.  False for another
// form or when an evaluation fails.
bool dexp_code_first_true(const dexp_code *code, void (*put)(uint32_t), uint32_t from, uint64_t *first);
dexp_value *dexp_eval_masked(uint32_t mode, uint32_t mask);
dexp_value *dexp_eval_address(uint32_t mode);
dexp_value *dexp_eval_immediate(uint32_t mode);
uint32_t dexp_value_word(const dexp_value *v);
dexp_value *dexp_new();
void dexp_free(dexp_value *v);

// Error report of the evaluator and the assembler: the message becomes the
// pending command error text.  Nothing is printed.
void dexp_error(const char *msg);
// "%s: %s" composed in one static buffer, cut to 255 characters.
void dexp_error_fmt(const char *first, const char *second);
// Called by dexp_error after the command error text is set; the one-line
// assembler installs its result update here.
extern void (*dexp_error_hook)(const char *msg);

// Word geometry of a mode.
int dexp_word_bits(uint32_t mode);
uint32_t dexp_word_mask(uint32_t mode);
uint32_t dexp_ext_mask(uint32_t mode);
// Cuts low and mid to the word width, carrying into mid and ext.
void dexp_normalise(uint32_t mode, dexp_value *v);

// Conversions between target words and floating values.
double dexp_frac_to_double(uint32_t mode, const dexp_value *v);
uint32_t dexp_double_to_frac(uint32_t mode, dexp_value *v);
double dexp_long_frac_to_double(uint32_t mode, const dexp_value *v);
double dexp_int_to_double(uint32_t mode, dexp_value *v);
double dexp_as_double(uint32_t mode, dexp_value *v);
void dexp_to_target(uint32_t mode, dexp_value *v);
// Both readings of an expression result, as the commands that take, show
// and write values use it: a floating value gets the target words of its
// word count (dexp_to_target), an integer its floating reading (fval).
void dexp_fill_value(uint32_t mode, dexp_value *v);
void dexp_split_decimal(uint32_t mode, const uint32_t words[3], uint32_t out[2]);
void dexp_split_decimal_packed(uint32_t mode, const uint32_t words[2], uint32_t out[2]);
