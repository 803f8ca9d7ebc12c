// COFF load files of the dogwood tool set: the records of a ".cld" file and
// the operations that move them between file bytes and memory.
//
// Every field of every record is a 32-bit big-endian word, except the
// 8 name characters of section headers and symbol entries and the 16
// file-name characters of a file symbol's auxiliary entry, which are plain
// characters in file order.  Records are converted field by field
// (`coff_get_*` / `coff_put_*`); nothing is read or written by dumping
// memory.
//
//   offset 0     coff_filehdr  (28 bytes)
//   offset 28    coff_opthdr   (60 bytes: the optional header size)
//   28 + 60      coff_scnhdr   (52 bytes each, section numbers from 1)
//   ...          raw data, line-number records (12 bytes each),
//                symbol table (32-byte entries), string table
//
// Readers follow the offsets in the headers and never assume this order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint32_t coff_filehdr_size = 28;
constexpr uint32_t coff_opthdr_size = 60;
constexpr uint32_t coff_scnhdr_size = 52;
constexpr uint32_t coff_syment_size = 32;
constexpr uint32_t coff_lineno_size = 12;

// Core ids (file-header magics) of the core families.
constexpr uint32_t coff_magic_first = 709;
constexpr uint32_t coff_magic_last = 716;
constexpr uint32_t coff_magic_dogwood = 714;

// File-header flags.
enum coff_file_flags : uint32_t {
    coff_f_relflg = 0x1,  // relocation information stripped: absolute file
    coff_f_exec = 0x2,
    coff_f_lnno = 0x4,  // line numbers stripped
    coff_f_lsyms = 0x8, // local symbols stripped
};

// Section-header flags.
enum coff_section_flags : uint32_t {
    coff_s_text = 0x20,
    coff_s_data = 0x40,
    coff_s_block = 0x400,   // one value repeated `repeat` times
    coff_s_overlay = 0x800,
    coff_s_macro = 0x1000,  // carries macro-expansion markers
    coff_s_packed = 0x4000, // stored through the packed write method
};

// Memory-space codes named by the file format.
constexpr uint32_t coff_space_p = 0;
constexpr uint32_t coff_space_x = 1;
constexpr uint32_t coff_space_l = 3;
constexpr uint32_t coff_space_e0 = 29;
constexpr uint32_t coff_space_e1 = 30;

struct coff_filehdr {
    uint32_t magic;
    uint32_t nsections;
    uint32_t timestamp;
    uint32_t symptr;  // file offset of the symbol table; 0 when none
    uint32_t nsyms;   // 32-byte entries, auxiliary entries included
    uint32_t opthdr_size;
    uint32_t flags;
};

// The optional header: an address is a pair {address, memory space}.
struct coff_opthdr {
    uint32_t magic;
    uint32_t vstamp;
    uint32_t text_size;  // words of the program sections
    uint32_t data_size;  // words of the data sections
    uint32_t bss_size;
    uint32_t entry, entry_space;
    uint32_t text_start, text_start_space;
    uint32_t data_start, data_start_space;
    uint32_t text_end, text_end_space;
    uint32_t data_end, data_end_space;
};

struct coff_scnhdr {
    char name[8];  // NUL-padded, file order
    uint32_t address;
    uint32_t space;
    uint32_t repeat;  // block sections: how many times the value is written
    uint32_t address2;
    uint32_t size;       // raw data words
    uint32_t raw_ptr;    // 0 when the section has no data in the file
    uint32_t reloc_ptr;
    uint32_t lineno_ptr; // 0 when none
    uint32_t nreloc;
    uint32_t nlineno;
    uint32_t flags;
};

struct coff_syment {
    char name[8];  // inline name when the first four bytes are not all 0
    uint32_t value;
    uint32_t space;
    int32_t section;  // 1-based; 0 undefined, -1 absolute
    uint32_t type;
    uint32_t sclass;
    uint32_t naux;
};

struct coff_lineno {
    uint32_t address;
    uint32_t space;
    uint32_t line;  // 0 opens the records of one function
};

// Big-endian words.
inline uint32_t coff_be32(const uint8_t *b)
{
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}
inline void coff_put_be32(uint8_t *b, uint32_t v)
{
    b[0] = static_cast<uint8_t>(v >> 24);
    b[1] = static_cast<uint8_t>(v >> 16);
    b[2] = static_cast<uint8_t>(v >> 8);
    b[3] = static_cast<uint8_t>(v);
}

void coff_get_filehdr(const uint8_t *b, coff_filehdr *h);
void coff_put_filehdr(const coff_filehdr *h, uint8_t *b);
void coff_get_opthdr(const uint8_t *b, coff_opthdr *h);
void coff_put_opthdr(const coff_opthdr *h, uint8_t *b);
void coff_get_scnhdr(const uint8_t *b, coff_scnhdr *h);
void coff_put_scnhdr(const coff_scnhdr *h, uint8_t *b);
void coff_get_syment(const uint8_t *b, coff_syment *s);
void coff_put_syment(const coff_syment *s, uint8_t *b);
void coff_get_lineno(const uint8_t *b, coff_lineno *l);
void coff_put_lineno(const coff_lineno *l, uint8_t *b);

// A symbol's string-table offset when its name is stored there (first name
// word 0), else -1.
int64_t coff_syment_string_offset(const coff_syment *s);

// The word order operations shared with the object-file utilities.
// coff_swap_words reverses in place the bytes of every whole 32-bit word in
// the first `length` bytes (length truncated to a multiple of 4).
void coff_swap_words(void *buf, size_t length);
// Reads `count` items of `size` bytes, then reverses every whole word of
// size * count bytes (also when fewer items were read); returns the number
// of whole items read.
size_t coff_read_words(void *buf, size_t size, size_t count, FILE *f);

// The name the debugger prints for a memory-space code (0 to 28); none above.
const char *coff_space_name(uint32_t code);
// Spaces in which one address holds two words (l, laa, lab, lba, lbb, le, li).
bool coff_space_is_pair(uint32_t code);
// The 8 name characters of a section compared with a name of up to 8.
bool coff_name_is(const char name[8], const char *want);
