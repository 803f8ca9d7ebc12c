// The cipher model's sixteen Fire task call sites.  The model's source
// `black_box` holds four $vFire_encode statements (lines 204, 232, 260, 288)
// and four $vFire_decode statements (lines 328, 359, 390, 421) that differ
// only in the bit order within the register-file words; each statement is
// compiled twice, a first copy (suffix a, evaluated at slot 0) and a second
// copy (suffix b, slot 23), which behave alike.
//
// A site binds register-file bits to one-bit read-write task arguments,
// fills the run-time's argument table with them, publishes B[0] as vrt_time,
// calls the task and copies bit 0 of every argument back into the bit it
// came from:
//
//   $vFire_encode, 408 arguments
//     1-184    operand words 0-11, 16 bits each, of word 11 (B[118]) the
//              half the input order reaches first: bits 0-7 or 15-8
//     185-408  result words 0-13: the 184 data bits, then 40 parity bits
//   $vFire_decode, 449 arguments
//     1-224    operand words 0-13 (the received word)
//     225-448  result words 0-13
//     449      width 2: B[108] bits 0-1 in, the whole word back (the status)
//
// Within a word an ascending order gives the word's first argument bit 0,
// a descending one bit 15.  The selector (`ciph_bit_order`, B[114]) picks a
// statement: bit 0 set means descending input, bit 1 descending output.
// Only block B is read or written; bits 16-31 of the bound words, the words
// not bound and blocks A, C and D stay as they are.
#pragma once

#include <cstdint>

#include "verilog/vrt_task.h"

using ciph_call_fn = void (*)(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);

void ciph_encode_call_1a(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_encode_call_2a(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_encode_call_3a(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_encode_call_4a(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_decode_call_1a(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_decode_call_2a(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_decode_call_3a(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_decode_call_4a(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_encode_call_1b(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_encode_call_2b(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_encode_call_3b(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_encode_call_4b(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_decode_call_1b(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_decode_call_2b(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_decode_call_3b(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
void ciph_decode_call_4b(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);

// Every site hands the reason it was given to its task: 3 from the
// evaluators, 16 (end of compile) or 9 (finish) from the stand-alone
// operations, for which the Fire tasks write nothing.
void ciph_call_all_tasks(int32_t reason, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);

// -- The binding table ----------------------------------------------------------

enum ciph_fire_task : uint8_t {
    ciph_task_encode, // $vFire_encode
    ciph_task_decode, // $vFire_decode
};

struct ciph_call_row {
    const char *name;    // the site's function name
    ciph_call_fn call;   // that function
    ciph_fire_task task;
    int16_t line;        // the statement's line in black_box
    uint8_t selector;    // ciph_bit_order under which an evaluator calls it
    uint8_t copy;        // 0 first copy (slot 0), 1 second copy (slot 23)
};

constexpr int ciph_call_count = 16;
constexpr int32_t ciph_encode_args = 408;
constexpr int32_t ciph_decode_args = 449;

// The sites in the order ciph_call_all_tasks calls them: the first copies
// of the encode, then the decode statements, then the second copies; row
// ciph_call_index(copy, task, selector).
extern const ciph_call_row ciph_call_sites[ciph_call_count];

constexpr int ciph_call_index(int copy, ciph_fire_task task, int selector) {
    return copy * 8 + int(task) * 4 + (selector & 3);
}

// The five steps of a site over another task table (the sites use
// vrt_task_table).
void ciph_call_through(const vrt_task_cell *table, const ciph_call_row &row, int32_t reason,
                       uint32_t *B);
