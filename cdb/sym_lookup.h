// Symbol and line lookups on the current device's debug information: the
// section that holds an address (overlays chosen by comparing the load file
// with target memory), the symbol nearest to an address and its symbolic
// text, the symbol that a name in an expression refers to, and the source
// file and line of an address.  An address is always {address, space}.
#pragma once

#include <cstdint>
#include <cstdio>

struct dexp_value;

int32_t sym_classify(int32_t space, uint32_t addr);

// "No symbol": symbol indexes start at 0, and entry 0 is a symbol like any
// other (a table need not begin with a file entry).
constexpr int sym_none = -1;

int coff_section_at_address(uint32_t addr, int32_t space);
uint32_t coff_count_section_mismatches(int dev, int section, FILE *f);
// Symbol index, sym_none when none.
int coff_symbol_at_address(uint32_t addr, int32_t space, int *local);
const char *coff_format_symbolic_address(int32_t space, uint32_t addr);
// 1 when found (its value and space in v), 0 when not.
int coff_lookup_symbol(const char *name, dexp_value *v);
// Index of the global symbol of that name, sym_none when none.
int coff_find_global_symbol(const char *name);
int coff_file_symbol_at_address(uint32_t addr, int32_t space);
int coff_source_file_index_at(uint32_t addr, int32_t space);
const char *coff_source_file_name_at(uint32_t addr, int32_t space);
int coff_line_index_at_address(uint32_t addr, int32_t space);
uint32_t coff_line_at_address(uint32_t addr, int32_t space);
const char *src_file_path(int number);
int coff_section_block_symbol(int section);

// The searches behind coff_lookup_symbol: a symbol index, sym_none when
// none.  coff_name_index_first gives a position in the name index (from
// 1), 0 when none.
int coff_name_index_first(const char *name);
int coff_find_global_by_name(const char *name);
int coff_find_exported_by_name(const char *name);
int coff_scope_at_address(uint32_t addr, int32_t space);
int coff_find_in_scope(const char *name, int scope);
int coff_find_import(const char *name, int scope);
int coff_find_macro_label(uint32_t addr, int32_t space, const char *name);
int coff_find_local_label(uint32_t addr, int32_t space, const char *name);
int coff_find_nearest_label(uint32_t addr, const char *name);
int coff_find_nearest_by_name(uint32_t addr, const char *name);

// The pc that the views and the scopes start from: the selected C frame's
// pc, or the device's pc.
uint32_t sym_view_pc();

// A view refresh brackets its lookups with these: in between, the load file
// is opened at most once and each overlay section is compared with memory
// at most once.
void sym_refresh_begin();
void sym_refresh_end();
