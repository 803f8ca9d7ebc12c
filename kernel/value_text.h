// Value text: the text of a register, a memory word or an address in each
// display format, and the text of one disassembled instruction line.  The
// printf formats are part of the texts the displays show and the output
// files hold; they print exactly what the 32-bit tools printed (every word
// is a 32-bit quantity).
//
// Display formats (radix letters b d f h u):
//   0 none (memory: hexadecimal on screen, binary in files), 1 decimal,
//   2 fractional, 3 hexadecimal, 4 unsigned decimal
#pragma once

#include <cstddef>
#include <cstdint>

struct dexp_value;

enum dbg_format : int { fmt_none = 0, fmt_decimal = 1, fmt_fraction = 2, fmt_hex = 3, fmt_unsigned = 4 };

constexpr size_t dbg_value_text_max = 80;  // longest value text (binary pairs) and NUL
constexpr size_t dbg_line_text_max = 300;  // an instruction line and NUL

// Type flag bits that choose the texts.
enum value_text_flag : uint32_t {
    vt_addr_short = 0x8,        // four-digit addresses
    vt_eight_digit_pc = 0x10,   // eight-digit addresses in the instruction line
    vt_float = 0x80,            // floating-point data
    vt_addr24 = 0x200,
    vt_addr19 = 0x400,
    vt_addr16 = 0x800,          // addresses cut to 16 bits
    vt_packed = 0x1000,         // packed two-word values
    vt_other_layout = 0x1000000,
    vt_words32 = 0x2000000,
    vt_words24 = 0x4000000,
    vt_data16 = 0x10000000,
};

// Pure formatters: F the type flags, A a register's attribute word, V a
// region's value-width word, w the words (low first, then the next, then
// the extension).  Each writes at most `size` characters with the NUL.
void vt_format_reg(uint32_t F, uint32_t A, const uint32_t w[3], int format, char *out, size_t size);
// One- or two-word memory value as the screen shows it; fw is the float
// width format ("%14.14s") or null for the default.
void vt_format_mem(uint32_t F, uint32_t V, const uint32_t w[2], int format, const char *fw,
                   char *out, size_t size);
// Memory value as the output files and the memory save write it.
void vt_format_mem_word(uint32_t F, uint32_t V, const uint32_t w[2], int format, char *out,
                        size_t size);
void vt_format_addr(uint32_t F, uint32_t addr, char *out, size_t size);
// The value of an expression as `evaluate` (labels: " Hex:%s Dec:%s ...")
// and the watch list (no labels, parts apart by a blank, "$" before the
// hexadecimal part) show it.  The record holds both readings, as
// dexp_fill_value leaves them.  radix -1 all parts, else 0 b, 1 d, 2 f,
// 3 h, 4 u.
void vt_format_value(uint32_t F, const dexp_value *v, int radix, bool labels, char *out,
                     size_t size);

// A floating value in a fixed width: the number after the last "." of
// width_fmt ("%14.14s") is the width.  Static buffer, overwritten by the
// next call.
const char *dbg_fmt_double(const char *width_fmt, double value);

// Device-bound forms on the current device (cur_dev_num, cur_dev_type).
// dbg_fmt_reg returns 1, or 0 after reporting "Error reading register".
int dbg_fmt_reg(int group, int reg, int format, char *out, size_t size);
// Reads the value at the address and formats it; returns the words it
// spans, or 0 with an empty text when the read failed.
int dbg_fmt_mem(int32_t space, uint32_t addr, int format, char *out, size_t size,
                const char *fw = nullptr);
int dbg_fmt_mem_value(int32_t space, uint32_t addr, const uint32_t *value, int format, char *out,
                      size_t size, const char *fw = nullptr);
// The output-file text: one-word values from `value`, two-word values read
// from the region's space.  Returns the length of the text.
int dbg_fmt_mem_word(int region, uint32_t addr, int format, char *out, size_t size,
                     uint32_t value);
void dbg_fmt_addr(uint32_t addr, char *out, size_t size);

// One instruction line ("p:$0100 0af080 001234 = jmp >$1234 ;...").
// Returns the instruction's words, or -1 when a register cannot be read.
int dbg_disasm_line(int32_t space, uint32_t addr, char *out, size_t size, int byte_flag);

// The symbolic form of an address (" p:label" or " p:(label+3)"), empty
// when no symbol is known; installed by the object-file module.
extern const char *(*dbg_symbolic_address)(int32_t space, uint32_t addr);
