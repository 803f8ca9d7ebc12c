// Source line references ("50", "@50", "test.asm@9") of the current
// device: the source file by name and the first address of a line.
#pragma once

#include <cstdint>

struct dexp_value;

// Number of the source file of exactly that name (last match), -1 none.
int src_find_file_index(const char *name);
// The line found (the requested one or the nearest higher line with code),
// 0 when none; a negative file means the file of the view pc.
uint32_t src_find_line_address(int file, uint32_t line, uint32_t *addr, int32_t *space);
// Token `pos` as a line reference: 1 and an address token ('p'), or 0 with
// "Invalid line number" pending (a file name not in the table: 0 quietly).
int src_parse_line_token(int pos);
// A line reference in an expression: 1 with v->addr, v->space and the
// found line in *word; 0 when the text is not one.
int src_line_to_address(const char *text, dexp_value *v, uint32_t *word);
// Token `pos` as the source file reference of list ("f.asm", "f.asm@9",
// "@9", "9"): 1 with the line in `first` and the file number in `group`,
// or 0 with "Invalid line number" pending.
int src_parse_file_line_token(int pos);
