// Debug information of a loaded program: the tables that the reader builds
// from a COFF (or ELF) load file into the device's `dev_debug` -- sections,
// symbols with their string table, line-number records, the tree of
// assembler scopes, the source files with the start offset of every line,
// the line index and the two symbol indexes -- and the source view's state.
//
// Symbol entries are kept as `coff_syment` records; an auxiliary entry uses
// the same 32 bytes as eight words (`dbg_aux_word`).  After the scope
// numbering the type word of every entry holds the index of the block
// marker of its scope; the copy of the symbols keeps the type words.
#pragma once

#include <cstdint>
#include <cstdio>

#include "commands/objfile/coff_format.h"

// Storage classes that the tables and lookups give a meaning to.
enum dbg_sclass : uint32_t {
    sc_external = 2,
    sc_typedef = 13,
    sc_function_marker = 101,
    sc_file_old = 103,
    sc_absolute = 106,
    sc_file = 200,
    sc_block = 201,
    sc_section_marker = 202,
    sc_macro_marker = 203,
    sc_global = 210,
    sc_exported = 211,
    sc_import = 212,
    sc_scope_local = 213,
    sc_local_label = 214,
    sc_macro_label = 215,
};

struct coff_section_entry {
    uint32_t start;
    uint32_t space;
    uint32_t size;       // repeat count of a block section, else raw words
    uint32_t raw_offset; // file offset of the raw data
    uint32_t flags;
    uint32_t nlines;     // line records of the section
    uint32_t first_line; // index of its first line record
    uint32_t scope;      // block marker whose scope holds the section
};

struct src_file_entry {
    int32_t nlines;   // line breaks + 1; 0 when the file was not found
    long *offsets;    // offsets[k]: start of line k (1 <= k < nlines)
    char *name;       // the name as the symbol table gives it
};

struct line_index_entry {
    int32_t record; // line record number
    int32_t file;   // source file number
};

struct dbg_info {
    int32_t section_count; // COFF sections + 1 (entry 0 zero)
    uint32_t symptr;
    int32_t nsyms;
    coff_syment *syms;
    coff_syment *syms_copy;
    uint8_t *elf_shdrs; // raw ELF section headers, 40 bytes each
    int32_t elf_strsec;
    char *strings;
    uint32_t strings_len;
    uint32_t nlines;
    coff_lineno *lines;
    coff_section_entry *sections;
    char *load_file;
    int32_t nfiles;
    int32_t nfiles_copy;
    src_file_entry *files;
    int32_t *addr_index;
    int32_t *name_index;
    line_index_entry *line_index;
    // The addresses where source lines start, ascending and without
    // repeats (the line-0 records, which hold symbol indexes, left out).
    uint32_t nline_starts;
    uint32_t *line_starts;
    int32_t is_elf;
    // Source view state.
    int32_t cur_file; // -1 none
    uint32_t first_line, last_line;
    uint32_t first_addr;
    int32_t first_space;
    uint32_t last_addr;
    uint32_t view_top, view_extent;
};

// Auxiliary word i (0..7) of an entry.
uint32_t dbg_aux_word(const coff_syment *e, int i);
void dbg_set_word(coff_syment *e, int i, uint32_t v);
// Index of the entry after e's own auxiliary entries, bounded by the count.
int32_t dbg_next_entry(const dbg_info *d, int32_t i);
bool dbg_is_file_symbol(const coff_syment *e);

// The current device's tables (null when it has none).
dbg_info *dbg_cur();
// The current device's tables, allocated empty when absent (null when
// there is no current device or no memory).
dbg_info *dbg_cur_alloc();

// Reads the debug information of a load file into the device, replacing
// its tables: 0, or -1 (pending error) leaving its tables as they were.
int coff_read_debug_info(int dev, const char *path);
// The same in two steps, so that a load can check a file's debug
// information before it writes memory: the new tables are read aside
// (0 and *out, or -1 with the device untouched), then installed (freeing
// the old ones) or discarded.
int coff_stage_debug_info(int dev, const char *path, int is_elf, dbg_info **out);
void coff_install_debug_info(int dev, dbg_info *d, const char *path);
void coff_discard_debug_info(int dev, dbg_info *d);
void coff_free_debug_info();

// Building steps on the current device (0 or -1).
int coff_read_headers(FILE *f);
int coff_read_string_table(FILE *f);
int coff_read_section_table(FILE *f);
int coff_read_symbols(FILE *f);
int coff_read_line_numbers(FILE *f);
void coff_fix_line_numbers(uint32_t table_offset);
void coff_mark_absolute_symbols();
void coff_overlay_run_addresses();
void coff_move_empty_section_lines();
void coff_number_scopes();
int src_build_file_table();
int src_index_file_lines(int number, const char *name);
int coff_build_line_index();
int coff_build_line_starts();
int coff_build_symbol_indexes();

const char *coff_symbol_name(const coff_syment *e);
const char *coff_aux_name(const coff_syment *aux);
// The string at a string-table offset; "" (and the pending error "invalid
// string table offset") when the offset lies outside the table.
const char *dbg_string_at(uint32_t off);
