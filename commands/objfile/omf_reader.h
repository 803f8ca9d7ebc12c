// OMF text load files (".lod"): whitespace-separated tokens; a token that
// begins with "_" is a record keyword, numbers are hexadecimal without a
// prefix.
//
//   _DATA space address value...     values at consecutive addresses
//   _BLOCKDATA space address count value
//   _END [address]                   the start address: the pc
//   _START ... / _SYMBOL ... / _COMMENT ...   skipped
//
// In a two-word space (such as l) one address takes two value tokens: the
// first token is the value's second word, the second token its first word.
#pragma once

#include <cstdint>
#include <cstdio>

#include "commands/objfile/obj_plan.h"
#include "commands/objfile/obj_target.h"

constexpr int omf_token_max = 90;

// Record keywords, sorted; the reader switches on these indexes.
enum omf_keyword { omf_blockdata, omf_comment, omf_data, omf_end, omf_start, omf_symbol };
extern const char *const omf_keywords[6];

// The index of `word` in a sorted keyword table (case-insensitive), -1 when
// it is not there.
int lod_lookup_keyword(const char *word, const char *const *table, int count);
// Case-insensitive comparison of names: <0, 0, >0.
int obj_name_cmp(const char *a, const char *b);
// A hexadecimal number of at most 32 bits without prefix: 1 and the value,
// else 0.
int omf_parse_hex(const char *text, uint32_t *value);

// Token reader: runs of non-blank characters of at most omf_token_max
// characters (a longer run is read as several tokens).
struct omf_lexer {
    FILE *f;
    char tok[omf_token_max + 1];
    long tok_pos;  // file position of the token's first character
};
// 1 and the next token in tok, 0 at the end of the file.
int omf_next_token(omf_lexer *lx);

// Reads a whole OMF text file into a plan: 1, or 0 when it is no OMF file
// or holds a bad record.  Writes nothing: the records are applied only
// after the whole file has been read and checked.
int omf_plan_image(FILE *f, const obj_target *t, obj_plan *p);
// Reads an OMF text file into the target: 1 loaded, 0 failed (not an OMF
// file, a bad record, or a failed write; nothing is written then).
int omf_load_image(FILE *f, const obj_target *t);
