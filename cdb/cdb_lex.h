// The C expression lexer: the brace check of a braced expression text and
// the scanner that hands the parser one token at a time.  Identifiers are
// resolved against the symbols (keyword, then enumeration constant, then
// typedef, then plain identifier) and constants become leaf nodes whose
// values are already in the target's word format.
//
// Token value with each token:
//   INT, CHAR, FLOAT, ENUM constants, TYPEDEF_NAME   node: a leaf of the parse
//   IDENTIFIER, REGISTER_NAME                        name: a copy from
//                                                     cdb_alloc, freed by the
//                                                     parser
//   anything else                                    nothing
// A constant that cannot be read (a floating constant beyond the host's
// range) or a failed allocation comes without its value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cdb/cdb_value.h"

// Token codes: 1-127 are single characters with their own code.
enum cdb_token : int32_t {
    cdb_tok_end = 0,
    cdb_tok_auto = 257,
    cdb_tok_register = 258,
    cdb_tok_static = 259,
    cdb_tok_extern = 260,
    cdb_tok_typedef = 261,
    cdb_tok_void = 262,
    cdb_tok_char = 263,
    cdb_tok_short = 264,
    cdb_tok_int = 265,
    cdb_tok_long = 266,
    cdb_tok_float = 267,
    cdb_tok_double = 268,
    cdb_tok_signed = 269,
    cdb_tok_unsigned = 270,
    cdb_tok_typedef_name = 271,
    cdb_tok_const = 272,
    cdb_tok_volatile = 273,
    cdb_tok_identifier = 274,
    cdb_tok_struct = 275,
    cdb_tok_union = 276,
    cdb_tok_enum = 277,
    cdb_tok_ellipsis = 278,
    cdb_tok_case = 279,
    cdb_tok_default = 280,
    cdb_tok_if = 281,
    cdb_tok_else = 282,
    cdb_tok_switch = 283,
    cdb_tok_while = 284,
    cdb_tok_do = 285,
    cdb_tok_for = 286,
    cdb_tok_goto = 287,
    cdb_tok_continue = 288,
    cdb_tok_break = 289,
    cdb_tok_return = 290,
    cdb_tok_mul_assign = 292,
    cdb_tok_div_assign = 293,
    cdb_tok_mod_assign = 294,
    cdb_tok_add_assign = 295,
    cdb_tok_sub_assign = 296,
    cdb_tok_shl_assign = 297,
    cdb_tok_shr_assign = 298,
    cdb_tok_and_assign = 299,
    cdb_tok_xor_assign = 300,
    cdb_tok_or_assign = 301,
    cdb_tok_or_or = 302,
    cdb_tok_and_and = 303,
    cdb_tok_eq = 304,
    cdb_tok_ne = 305,
    cdb_tok_le = 306,
    cdb_tok_ge = 307,
    cdb_tok_shl = 308,
    cdb_tok_shr = 309,
    cdb_tok_inc = 310,
    cdb_tok_dec = 311,
    cdb_tok_sizeof = 312,
    cdb_tok_arrow = 313,
    cdb_tok_int_constant = 315,
    cdb_tok_char_constant = 316,
    cdb_tok_float_constant = 317,
    cdb_tok_enum_constant = 318,
    cdb_tok_register_name = 327,
    cdb_tok_frac = 332,
    cdb_tok_accum = 333,
};

// Room for the text between the braces, with its terminator.
constexpr size_t cdb_expr_text_size = 256;

struct cdb_token_value {
    cdb_node *node;
    char *name;
};
extern cdb_token_value cdb_lex_value;

// Prepares a scan of a braced text: 1 when it is a braced, non-empty
// expression that fits; otherwise 0, after "empty C expression",
// "incomplete C expression" or "C expression too long" (nothing when the
// text does not start with "{").
int cdb_lex_begin(const char *text);
// The next token, cdb_tok_end at the end of the text; sets cdb_lex_value.
int cdb_lex();
// The text of the last token ("" at the end of the text).
const char *cdb_token_text();
// Index, within the whole braced text, of the first character of the
// last token returned.
int cdb_error_column();

// The keyword of a name, 0 when it is none.
int32_t cdb_keyword_token(const char *name);
