// Target-word access shared by the readers and writers of C objects: one
// memory access of the current device (two words in space L, the Y word
// first) with the C debugger's failure messages, the core classes that
// decide how an object's words lie, and the objects' own readers and
// writers by storage class.
#pragma once

#include <cstdint>

#include "cdb/cdb_value.h"

constexpr int32_t cdb_space_x = 1;
constexpr int32_t cdb_space_y = 2;
constexpr int32_t cdb_space_l = 3;

// One access at (space, address & addr_mask).  Outside space L only
// words[0] moves.  A failure gives "unable to read memory" (or write)
// and false.
bool cdb_word_read(int32_t space, uint32_t address, uint32_t words[2]);
bool cdb_word_write(int32_t space, uint32_t address, const uint32_t words[2]);

// Core classes of object layout.
bool cdb_core_16bit(); // 711, 713, 714, 715, 716: IEEE singles in two halves
bool cdb_core_24bit(); // 709, 712
bool cdb_core_32bit(); // 710

// Readers and writers by storage class; 1 done, 0 after the message.
int cdb_read_memory_object(cdb_value *v);
int cdb_write_memory_object(cdb_value *v);
int cdb_read_bit_field(cdb_value *v);
int cdb_write_bit_field(cdb_value *v);
int cdb_read_register_variable(cdb_value *v);
int cdb_write_register_variable(cdb_value *v);
int cdb_read_named_register(cdb_value *v);
int cdb_write_named_register(cdb_value *v);

// The extended format of 710's floating registers: sign and 11-bit
// biased exponent in w[2] (bit 31, bits 0-10), an explicit integer bit in
// bit 31 of w[1], the 52-bit fraction in w[1] bits 0-30 and w[0] bits
// 11-31.  The integer bit is set for every double but zero.
double cdb_ext_to_double(const uint32_t w[3]);
void cdb_double_to_ext(double x, uint32_t w[3]);

// Attribute flags of a named register, from its row in the register
// table: the word-count and width bits as the row has them, and the
// access the program has at the register's address (a register the
// program only reads is read-only to the debugger's C expressions too).
enum cdb_register_flag : uint32_t {
    cdb_reg_read_only = 0x100,
    cdb_reg_write_only = 0x200,
    cdb_reg_memory_mapped = 0x400,
    cdb_reg_extended = 0x80000, // 710: a floating register in the extended format
    cdb_reg_two_words = 0x2000000, // 712: one 32-bit word holds two target words
    cdb_reg_kept = 0xfffc0007,     // the bits a named register's value keeps
};
uint32_t cdb_register_flags(int group, int reg);
