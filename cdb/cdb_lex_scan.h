// The scanner rules of C expressions, without the symbols: the token kind
// and length of the longest text that a rule matches at a position (the
// first rule listed wins a tie).  Patterns, in rule order:
//
//    1  0x H+ IS?                           integer constant, base 16
//    2  0 [0-7]* IS?                        integer constant, base 8
//    3  [1-9] D* IS?                        integer constant, base 10
//    4  D+ E FS? | D* . D+ E? FS? | D+ . D* E? FS?     floating constant
//    5  ' ( [^\\'\n]+ | \\ ( ['"?\\abfnrtv0-7] | x H+ )+ ) '   character
//    6  $ L ( L | D | . )*                   register name
//    7  ( L | _ ) ( L | D | _ )*             identifier or keyword
//    8-29  -> ++ -- << >> <= >= == != && || *= /= %= += -= <<= >>= &= ^= |= ...
//   30  [ \t\n]+                             skipped
//   31  any character but newline          the character's own code
//
//   D [0-9]   H [0-9a-fA-F]   L [a-zA-Z]   E [eE][+-]?D+   FS [fFlL]
//   IS  at most one of l, L and at most one of u, U, in either order
#pragma once

#include <cstddef>
#include <cstdint>

// What rule 30 (blanks) and rule 7 (before its resolution) give.
constexpr int32_t cdb_scan_blank = -1;
constexpr int32_t cdb_scan_word = 274; // the identifier token

// The kind of the token at the start of `text` (a non-empty, terminated
// text) and its length in *len: a token code of cdb_token, cdb_scan_word
// for an identifier or keyword, cdb_scan_blank for blanks.
int32_t cdb_scan(const char *text, size_t *len);
