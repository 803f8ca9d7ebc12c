// C symbols and scopes: the C debugger's reading of the loaded program's
// symbol table (the copy that the debug-information reader keeps, whose
// type words the assembler scope numbering leaves intact), its string
// table and its line records.  It finds the function, block and file that
// cover an address, resolves names by C scope rules, records the scope an
// expression depends on, compares C types and fixes the memory space of C
// data.  Nothing here changes the tables.
//
// Order of a source file's entries, as a C compiler writes them:
//
//   .file (103)          value = index of the next .file
//   file-level entries   externals (2), statics (3), typedefs (13), tags
//   Fname (type level 1 = function, class 2 or 3), 1 aux: w1 size,
//                        w4 index of the entry after the function's entries
//     .bf  (101)         value = body start (after the prologue)
//     parameters         9 frame offset, 17 register, 19 fixed address
//     .bb  (100)         value = block start
//       locals           1 auto, 4 register, 3 static, 19 with section -1
//       nested blocks
//     .eb  (100)         value = block end (inclusive)
//     .ef  (101)         closes the body
//     end (-1)           value = the address where the function ends
//   tag (10, 12, 15), members (8: w0 tag, 18: value bit offset, w2 width;
//     16: enum constants), end of struct (102, w2 size in words)
//
// C identifiers carry a leading F in the table ("count" is "Fcount").
// Indexes taken from entries are checked against the symbol count and
// every walk moves forward, so a damaged table cannot crash or hang a
// lookup.
#pragma once

#include <cstdint>

#include "cdb/cdb_value.h"

// The scope that the last parsed expression depends on: the deepest block
// and its function scope; both -1 for file-level names only.  The parse
// entry resets them; each identifier lookup raises them.
extern int32_t cdb_scope_block;
extern int32_t cdb_scope_func;

// Entry names.  Inline names (up to eight characters) are returned from a
// small ring of buffers, valid for the next few calls; string-table names
// point into the table.  An invalid string-table offset records "invalid
// string table offset" and reads as "".
const char *cdb_symbol_string(int32_t index);
bool cdb_symbol_name_is(const char *text, int32_t index);
// The entry's name is F followed by exactly the C name.
bool cdb_is_c_name(const char *c_name, int32_t index);
// The name without a leading F ("" outside the table).
const char *cdb_symbol_name(int32_t index);
// Word `word` (0-7) of the entry's first auxiliary entry; 0 without one.
uint32_t cdb_aux_word(int32_t index, int word);

// Functions, blocks and lines by address (unsigned comparisons); -1 none.
int32_t cdb_function_at(uint32_t address);
// The address where the function ends (the first one past it); 0 unknown.
uint32_t cdb_function_end(int32_t function);
int32_t cdb_function_bf(int32_t function);
int32_t cdb_function_ef(int32_t function);
int32_t cdb_function_end_entry(int32_t function);
// The ".bf" entry of the function holding the address (the function entry
// when it has none); -1 none or past its end.
int32_t cdb_function_scope_at(uint32_t address);
// The body start of the C function holding the address; 0 none.
uint32_t cdb_function_body_address(uint32_t address);
// The ".bb" entry of the innermost block holding the address.  Blocks
// nested more than 255 deep give -1.
int32_t cdb_block_at(uint32_t address);
int32_t cdb_enclosing_block(int32_t block);
// 1 when a line record starts at the address; always 1 without symbols.
int cdb_is_line_address(uint32_t address);

// Lookups by C name from the view pc; -1 none.
int32_t cdb_lookup_identifier(const char *name); // records the scope used
int32_t cdb_lookup_symbol_class(const char *name, int32_t sclass);
int32_t cdb_find_typedef(const char *name);
int32_t cdb_find_enum_constant(const char *name);
// The file entry named by the text before "@" (prefix of its base name),
// or the view pc's file when the text has no "@" or starts with it.
int cdb_find_file_symbol(const char *text);
// The function scope of a function visible in the file's scope.
int cdb_find_function_in_file(const char *name, int file);

// Tags and members.
int32_t cdb_find_member(int32_t tag, const char *name);
int32_t cdb_first_member(int32_t tag);     // -1 none
int32_t cdb_next_member(int32_t member); // -1 at the end of the list
uint32_t cdb_tag_size(int32_t tag);      // words; 1 when unknown
int32_t cdb_enum_tag_of(int32_t index);
int32_t cdb_enum_member_by_value(int32_t tag, uint32_t value);

// A leaf for the identifier, or null after "undeclared identifier %s".
cdb_node *cdb_identifier_node(const char *name);
// Fills a value from any entry (members, bit fields, the type command);
// an index outside the table leaves it unchanged.
void cdb_value_from_symbol(cdb_value *v, int32_t index);

bool cdb_types_compatible(cdb_type t1, int32_t tag1, cdb_type t2, int32_t tag2);
// 1 when a recorded scope is live at the view pc.
int cdb_scope_active(int32_t function_scope, int32_t block);
// The scope recorded by the last parse.
void cdb_last_scope(int32_t *function_scope, int32_t *block);

// The memory space of C data: recomputed from the first ".file" entry's
// memory model and the core after symbols are read and at reset.
void cdb_set_data_space();
// Fixes the code directly (load files without a memory model).
void cdb_set_data_space_code(int32_t code);
int cdb_data_space();
