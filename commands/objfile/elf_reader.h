// ELF executables (".eld"): 32-bit ELF files of the dogwood family
// (machine 58), little- or big-endian as the identification says.  A
// loadable segment fills program memory from its virtual address on, one
// memory word per file byte, each byte sign-extended.  ELF symbols are
// converted to COFF symbol entries so that the symbol lookups work on both.
#pragma once

#include <cstdint>
#include <cstdio>

#include "commands/objfile/coff_format.h"
#include "commands/objfile/obj_input.h"
#include "commands/objfile/obj_plan.h"
#include "commands/objfile/obj_target.h"

constexpr uint32_t elf_ehdr_size = 52;
constexpr uint32_t elf_phdr_size = 32;
constexpr uint32_t elf_shdr_size = 40;
constexpr uint32_t elf_sym_size = 16;
constexpr uint32_t elf_machine_dogwood = 58;

struct elf_header {
    uint8_t encoding;  // 1 little-endian, 2 big-endian
    uint32_t type, machine, entry, phoff, shoff, phnum, shnum;
};

struct elf_phdr {
    uint32_t type, offset, vaddr, filesz, memsz;
};

// Byte order of the file being read, set from its identification byte 5
// (1 little-endian, 2 big-endian) for the whole program.
void elf_set_byte_order(int code);
uint32_t elf_half(const uint8_t *b);
uint32_t elf_word(const uint8_t *b);
uint32_t elf_off(const uint8_t *b);
uint32_t elf_addr(const uint8_t *b);
// Reverses the bytes of a 2-byte value (length below 4) or of every 4-byte
// word (length 4 or more).
void elf_swap(void *buf, size_t length);

// >= 0 accepted, -1 not an ELF file (quiet), -2 refused with a message.
int elf_read_header(const obj_input *in, const obj_target *t, elf_header *h);
// The loadable segments and the entry point as a plan; 0 or -1.  Writes
// nothing.
int elf_plan_segments(const obj_target *t, const obj_input *in, obj_plan *p);
// 1 and the plan for an executable ELF file of this family, 0 otherwise.
int elf_plan_image(FILE *f, const obj_target *t, obj_plan *p);
// 1 loaded, 0 not an executable ELF file of this family or a failure.
int elf_load_image(FILE *f, const obj_target *t);

// Converts a 16-byte ELF symbol into a COFF symbol entry, taking its name
// from the string table (strtab_size bytes).
void elf_convert_symbol(const uint8_t *sym, const char *strtab, uint32_t strtab_size,
                        coff_syment *out);
