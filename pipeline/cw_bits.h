// Names of the control-word bits.
//
// The decode stage leaves three control words per decoder in one common
// layout -- word 1 (64 bits: A1, B1, merged M1), word 2 (64 bits: A2, B2,
// M2) and word 3 (96 bits: A3, B3, M3) -- and bit n of a word lies in bit
// n % 32 of its 32-bit word n / 32.  The decoders give the bits no names;
// their meaning is how the stages use them.  This table names every bit
// position that some stage reads, says what it asks for and who reads it,
// and lists every other position as free.  Stage code reads control bits
// only through these names:
//
//     cw_m(ctx, cw1("x_read"))        M1 bit of that name
//     cw_on(ctx->ctl_a3, cw3("end"))  the same position of another word
//
// cw1/cw2/cw3 look the name up at compile time, so a name that is not in
// the table does not compile.  A free position is given a name here before
// any decoder row or stage uses it.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "pipeline/cycle_ctx.h"

// Turns a control-bit name into a position while the program compiles, and into a shift and a mask
// on 32-bit words when it runs. The table is searched by cw_row_index, cw_named makes a missing
// name a compile error, and the cw_bit it returns carries the control word's number in its type.
// The accessors cw_m, cw_a and cw_b use that number to choose an array of the cycle context, while
// cw_on and cw_put work on an array the caller passes. Nothing here keeps state: a read sees what
// the context holds at that moment, so its result depends on whether the word has been filled or
// rewritten yet.
struct cw_name_row {
    // Together with the name this is the search key, so the same name may stand in several words.
    // It is compared with the W of cw_bit, and a row with a number outside 1 to 3 could not be
    // reached through cw1, cw2 or cw3.
    uint8_t word;        // 1, 2 or 3
    // Counted over the whole control word, not within a 32-bit part, so it stays below
    // cw_word_bits[word]. Word 3 position 81, for example, is bit 17 of the third 32-bit part,
    // since 81 = 2 * 32 + 17. This is the value that cw_named hands out.
    uint8_t bit;         // first position
    // The lookup does not read it: a named row covering two positions would still give just the
    // first. In the table the rows of a word follow one another without gap or overlap, as in word
    // 2, where 39 + 5 = 44, 44 + 5 = 49, 49 + 6 = 55, 55 + 6 = 61 and 61 + 3 = 64. To name a
    // position inside a free range, split the range: naming bit 47 of the range 46 to 49 leaves
    // bit 46 with count 1 and bit 48 with count 2.
    uint8_t count;       // positions covered (free ranges); 1 for a named bit
    // Must be unique within its word, because the search stops at the first match and a second row
    // of the same name would never be found. The match is exact, including case. It must not be
    // null, since the search compares it as a string. The one name that repeats within a word is
    // "free", which the lookup refuses.
    const char *name;    // "free" for positions no stage reads
    // Text for the reader; no code in this header uses it. A prefix such as (decode words), (A3)
    // or (B2) says in which of the words A, B and M the position has this meaning, and so whether
    // cw_a, cw_b or cw_m is the accessor to use. A free row can have text too: bits 62 and 76 of
    // word 3 are set by fixed rows of decode A, so a stage that began to read them would react to
    // those rows as well.
    const char *what;    // what the bit asks for
    // Kept by hand: nothing here ties the text to the code that reads the bit, so it has to be
    // changed along with a stage that starts or stops reading it. It is the place to look before
    // changing what a position means, since such a change reaches all the readers at once. Free
    // rows leave it empty.
    const char *readers; // the stages and signals that read it
};

// clang-format off
inline constexpr cw_name_row cw_names[] = {
    // -- word 1: sequence state, register-code ports, immediates, memory requests --
    {.word = 1, .bit = 0,  .count = 1, .name = "b_seq0",    .what = "decode-B sequence continues (B1 state 0)",           .readers = "decode inputs: bseq1_0, predec_b1; decode-condition enable"},
    {.word = 1, .bit = 1,  .count = 1, .name = "a_seq",     .what = "decode-A sequence continues (A1 state 0)",           .readers = "decode inputs: aseq1_0, predec_a1"},
    {.word = 1, .bit = 2,  .count = 1, .name = "idle",      .what = "idle: set by a flush, cleared by decode A",          .readers = "decode inputs: aseq1_0, aseq1_1, bseq1_0, bseq1_4"},
    {.word = 1, .bit = 3,  .count = 1, .name = "b_seq1",    .what = "B1 sequence state 1",                                .readers = "decode inputs: bseq1_1"},
    {.word = 1, .bit = 4,  .count = 1, .name = "b_seq2",    .what = "B1 sequence state 2",                                .readers = "decode inputs: bseq1_2"},
    {.word = 1, .bit = 5,  .count = 1, .name = "b_seq3",    .what = "B1 sequence state 3",                                .readers = "decode inputs: bseq1_3"},
    {.word = 1, .bit = 6,  .count = 1, .name = "b_seq4",    .what = "B1 sequence state 4",                                .readers = "decode inputs: bseq1_4"},
    {.word = 1, .bit = 7,  .count = 1, .name = "p1_pat_1",  .what = "port 1 cuts x0/x1/a/b (bits 19:18), bits 16-20, bits 0-5; literal bit 0", .readers = "register-code ports"},
    {.word = 1, .bit = 8,  .count = 1, .name = "p1_pat_2",  .what = "port 1 cuts x0/x1 (bit 18), bits 8-12, r0-r7 (bits 0-2); literal bit 1", .readers = "register-code ports"},
    {.word = 1, .bit = 9,  .count = 1, .name = "p1_pat_3",  .what = "port 1 cuts bits 16-18+20-21, bits 8-13, bits 0-3+18-19; literal bit 2", .readers = "register-code ports"},
    {.word = 1, .bit = 10, .count = 1, .name = "p1_sel_a",  .what = "port 1 takes candidate a; literal bit 3",            .readers = "register-code ports and selection"},
    {.word = 1, .bit = 11, .count = 1, .name = "p1_sel_b",  .what = "port 1 takes candidate b; literal bit 4",            .readers = "register-code ports and selection"},
    {.word = 1, .bit = 12, .count = 1, .name = "p1_sel_c",  .what = "port 1 takes candidate c; literal bit 5",            .readers = "register-code ports and selection"},
    {.word = 1, .bit = 13, .count = 1, .name = "p2_pat_1",  .what = "port 2 cuts x0/x1/a/b (bits 19:18), bits 13-17, r0-r7 (bits 8-10); literal bit 0", .readers = "register-code ports"},
    {.word = 1, .bit = 14, .count = 1, .name = "p2_pat_2",  .what = "port 2 cuts a/b (bit 19), bits 8-13, bits 0-3+18-19; literal bit 1", .readers = "register-code ports"},
    {.word = 1, .bit = 15, .count = 1, .name = "p2_pat_3",  .what = "port 2 cuts bits 16-18+20-21, bits 0-5; literal bit 2", .readers = "register-code ports"},
    {.word = 1, .bit = 16, .count = 1, .name = "p2_sel_a",  .what = "port 2 takes candidate a; literal bit 3",            .readers = "register-code ports and selection"},
    {.word = 1, .bit = 17, .count = 1, .name = "p2_sel_b",  .what = "port 2 takes candidate b; literal bit 4",            .readers = "register-code ports and selection"},
    {.word = 1, .bit = 18, .count = 1, .name = "p2_sel_c",  .what = "port 2 takes candidate c; literal bit 5",            .readers = "register-code ports and selection"},
    {.word = 1, .bit = 19, .count = 1, .name = "p1_cut",    .what = "port 1 cuts its code from the word (else the literal bits 7-12)", .readers = "register-code ports"},
    {.word = 1, .bit = 20, .count = 1, .name = "p2_cut",    .what = "port 2 cuts its code from the word (else the literal bits 13-18)", .readers = "register-code ports"},
    {.word = 1, .bit = 21, .count = 1, .name = "p3_pat_3",  .what = "port 3 cuts y0/y1/a/b (bits 17:16), bits 0-3; literal bit 0", .readers = "register-code ports"},
    {.word = 1, .bit = 22, .count = 1, .name = "p3_pat_2",  .what = "port 3 cuts y0/y1 (bit 16), bits 8-11; literal bit 1", .readers = "register-code ports"},
    {.word = 1, .bit = 23, .count = 1, .name = "p3_pat_1",  .what = "port 3 cuts bits 16-18+20; literal bit 2",          .readers = "register-code ports"},
    {.word = 1, .bit = 24, .count = 1, .name = "p3_sel_a",  .what = "port 3 takes candidate a; literal bit 3",            .readers = "register-code ports and selection"},
    {.word = 1, .bit = 25, .count = 1, .name = "p3_sel_b",  .what = "port 3 takes candidate b",                           .readers = "register-code selection"},
    {.word = 1, .bit = 26, .count = 1, .name = "p4_pat_3",  .what = "port 4 cuts y0/y1/a/b (bits 17:16), bits 0-3; literal bit 0", .readers = "register-code ports"},
    {.word = 1, .bit = 27, .count = 1, .name = "p4_pat_2",  .what = "port 4 cuts a/b (bit 17), bits 8-11; literal bit 1", .readers = "register-code ports"},
    {.word = 1, .bit = 28, .count = 1, .name = "p4_pat_1",  .what = "port 4 cuts bits 16-18+20; literal bit 2",          .readers = "register-code ports"},
    {.word = 1, .bit = 29, .count = 1, .name = "p4_sel_a",  .what = "port 4 takes candidate a; literal bit 3",            .readers = "register-code ports and selection"},
    {.word = 1, .bit = 30, .count = 1, .name = "p4_sel_b",  .what = "port 4 takes candidate b",                           .readers = "register-code selection"},
    {.word = 1, .bit = 31, .count = 1, .name = "p3_cut",    .what = "port 3 cuts its code from the word (else the literal bits 21-24)", .readers = "register-code ports"},
    {.word = 1, .bit = 32, .count = 1, .name = "p4_cut",    .what = "port 4 cuts its code from the word (else the literal bits 26-29)", .readers = "register-code ports"},
    {.word = 1, .bit = 33, .count = 1, .name = "imm_12",    .what = "immediate: word bits 8-15 and 0-3 as a 12-bit value", .readers = "bus port: imm_word, alt_pend2_in"},
    {.word = 1, .bit = 34, .count = 1, .name = "imm_next",  .what = "the next fetched word is the immediate operand",     .readers = "bus port: imm_load_in"},
    {.word = 1, .bit = 35, .count = 1, .name = "imm_hi",    .what = "immediate: word bits 8-15 into bits 16-23 (16-bit mode: into 8-15, sign-filled)", .readers = "bus port: imm_word, neg term, alt_pend2_in"},
    {.word = 1, .bit = 36, .count = 1, .name = "imm_8",     .what = "immediate: word bits 8-15 as an 8-bit value",        .readers = "bus port: imm_word, alt_pend2_in"},
    {.word = 1, .bit = 37, .count = 1, .name = "p_xfer",    .what = "program-memory data transfer (no burst, P tag)",     .readers = "bus port: no_burst_req, p_tag_in; fetch-valid record"},
    {.word = 1, .bit = 38, .count = 1, .name = "b1_38",     .what = "(B1) with bit 37 clear: cw_b1_38x",                  .readers = "decode stage: cw_b1_38x; merge carried bit merged_b1_38x"},
    {.word = 1, .bit = 39, .count = 1, .name = "x_read",    .what = "X memory read request",                              .readers = "bus port: req_bit, x_sw_in; memory requests; peripheral read strobe"},
    {.word = 1, .bit = 40, .count = 1, .name = "req_x",     .what = "(decode words) bits 42, 43 request X (set) or Y (clear)", .readers = "decode stage fix-up"},
    {.word = 1, .bit = 41, .count = 1, .name = "x_write",   .what = "X memory write request",                             .readers = "bus port: x_wr_req, x_sw_win; memory requests; peripheral write strobe"},
    {.word = 1, .bit = 42, .count = 1, .name = "req_read",  .what = "(decode words) read request in the space of bit 40", .readers = "decode stage fix-up"},
    {.word = 1, .bit = 43, .count = 1, .name = "req_write", .what = "(decode words) write request in the space of bit 40", .readers = "decode stage fix-up"},
    {.word = 1, .bit = 44, .count = 1, .name = "y_read",    .what = "Y memory read request",                              .readers = "bus port: y_rd_req, y_sw_in; memory requests"},
    {.word = 1, .bit = 45, .count = 1, .name = "y_write",   .what = "Y memory write request",                             .readers = "bus port: y_wr_req, y_sw_win; memory requests"},
    {.word = 1, .bit = 46, .count = 4, .name = "free",     .what = "",                                                   .readers = ""},
    {.word = 1, .bit = 50, .count = 4, .name = "free",     .what = "",                                                   .readers = ""},
    {.word = 1, .bit = 54, .count = 10, .name = "free",     .what = "",                                                   .readers = ""},

    // -- word 2: sequence state, address units --
    {.word = 2, .bit = 0,  .count = 1, .name = "b_seq0",    .what = "decode-B sequence continues (B2 state 0)",           .readers = "decode inputs: bseq2_0, predec_b2, predec_b2x; decode-condition enable"},
    {.word = 2, .bit = 1,  .count = 1, .name = "a_seq",     .what = "decode-A sequence continues (A2 state 0)",           .readers = "decode inputs: aseq2_0, predec_a2, predec_a2x"},
    {.word = 2, .bit = 2,  .count = 1, .name = "idle",      .what = "idle: set by a flush, cleared by decode A",          .readers = "decode inputs: aseq2_0, bseq2_0, bseq2_5"},
    {.word = 2, .bit = 3,  .count = 1, .name = "b_seq1",    .what = "B2 sequence state 1",                                .readers = "decode inputs: bseq2_1"},
    {.word = 2, .bit = 4,  .count = 1, .name = "b_seq2",    .what = "B2 sequence state 2",                                .readers = "decode inputs: bseq2_2"},
    {.word = 2, .bit = 5,  .count = 1, .name = "b_seq3",    .what = "B2 sequence state 3",                                .readers = "decode inputs: bseq2_3"},
    {.word = 2, .bit = 6,  .count = 1, .name = "b_seq4",    .what = "B2 sequence state 4",                                .readers = "decode inputs: bseq2_4"},
    {.word = 2, .bit = 7,  .count = 1, .name = "b_seq5",    .what = "B2 sequence state 5",                                .readers = "decode inputs: bseq2_5"},
    {.word = 2, .bit = 8,  .count = 1, .name = "b_seq6",    .what = "B2 sequence state 6",                                .readers = "decode inputs: bseq2_6"},
    {.word = 2, .bit = 9,  .count = 1, .name = "b_seq7",    .what = "B2 sequence state 7",                                .readers = "decode inputs: bseq2_7"},
    {.word = 2, .bit = 10, .count = 1, .name = "abs_6",     .what = "unit 1 absolute address: word bits 8-13",            .readers = "address operands; agu_force1"},
    {.word = 2, .bit = 11, .count = 1, .name = "abs_12",    .what = "unit 1 absolute address: word bits 0-11",            .readers = "address operands; agu_force1"},
    {.word = 2, .bit = 12, .count = 1, .name = "io_high",   .what = "unit 1 I/O address: bits 8-13, bit 19 as bit 6, from 0xffff80", .readers = "address operands; agu_force1"},
    {.word = 2, .bit = 13, .count = 1, .name = "io_low",    .what = "I/O address: bits 0-5, bit 19 as bit 6, from 0xffff80; unit 1 with word bit 10", .readers = "address operands; agu_force1, agu_force2"},
    {.word = 2, .bit = 14, .count = 1, .name = "io_unit2",  .what = "unit 2 I/O address: bits 0-4, bit 6 as bit 5, from 0xffff80", .readers = "address operands; agu_force2"},
    {.word = 2, .bit = 15, .count = 1, .name = "rel_9",     .what = "unit 2 program-relative 9-bit displacement (bits 0-4, 6-9)", .readers = "address operands; agu_fixed, agu_force2"},
    {.word = 2, .bit = 16, .count = 1, .name = "pc_rel",    .what = "program-relative displacement; unit 2 with word bit 10", .readers = "address operands; operand mode flags"},
    {.word = 2, .bit = 17, .count = 1, .name = "agu_out",   .what = "the step's unit result goes into the unit's internal address register (68 unit 1, 67 unit 2) for a move to read, its address register left as it is: the updated address (lua), the address plus the displacement (disp_7), the address register or the unit-1 word plus the relative base (pc_rel, lra)", .readers = "address units: unit_result"},
    {.word = 2, .bit = 18, .count = 1, .name = "addr_keep", .what = "the step's access goes to the address its unit formed in the step before (the unit idle, its register not updated again): the write-back of a bit operation", .readers = "address space terms: t_x_bus_a, t_y_bus_a"},
    {.word = 2, .bit = 19, .count = 1, .name = "free",      .what = "",                                                   .readers = ""},
    {.word = 2, .bit = 20, .count = 1, .name = "unit2",     .what = "address unit 2 active (rewritten after the merge)",  .readers = "address units: activity; operand formation"},
    {.word = 2, .bit = 21, .count = 1, .name = "unit1",     .what = "address unit 1 active (rewritten after the merge)",  .readers = "address units: activity; operand formation"},
    {.word = 2, .bit = 22, .count = 1, .name = "disp_u2",   .what = "with unit2 and without disp_long, decode B: unit 2 adds the extension word its unit word took to its register ((Rn+xxxx)), the long-displacement term (also set by fixed rows of decode A and with disp_long)", .readers = "address operands: the long-displacement term"},
    {.word = 2, .bit = 23, .count = 1, .name = "disp_u1",   .what = "with unit1 and without disp_long, decode B: the same for unit 1 (also set by fixed rows of decode A, with disp_long and in walk states)", .readers = "address operands: the long-displacement term"},
    {.word = 2, .bit = 24, .count = 1, .name = "agu_ea",    .what = "(decode words) the instruction forms its address from its own register fields", .readers = "decode stage: cw_a2_24, cw_b2_24; interlock; agu_ea"},
    {.word = 2, .bit = 25, .count = 1, .name = "ret_sr",    .what = "(with M3 ret_pop) sr takes the popped ssl word (rti); fixed rows also set it in the 12-bit jumps' steps and in B2 state 7, which never pop", .readers = "stack terms: the status of a return"},
    {.word = 2, .bit = 26, .count = 1, .name = "b2_26",     .what = "(B2) the instruction forms an address from an address register", .readers = "decode stage: cw_b2_26; address-register interlock"},
    {.word = 2, .bit = 27, .count = 1, .name = "b2_27",     .what = "(B2) carried as merged_b2_27 into m2_b20_term",      .readers = "decode stage: cw_b2_27; merge carried bits"},
    {.word = 2, .bit = 28, .count = 1, .name = "word1_load", .what = "the unit-1 word takes the next fetched word; m2_b21_term", .readers = "address units: agu1_word_m; M2 rewrite"},
    {.word = 2, .bit = 29, .count = 1, .name = "unit2_p",   .what = "unit 2 addresses program memory",                    .readers = "program-space address"},
    {.word = 2, .bit = 30, .count = 1, .name = "unit1_p",   .what = "unit 1 addresses program memory",                    .readers = "program-space address"},
    {.word = 2, .bit = 31, .count = 1, .name = "disp_7",    .what = "displacement: bits 4-7 and 11-13, sign bit 13",      .readers = "address operands; agu_nint"},
    {.word = 2, .bit = 32, .count = 1, .name = "disp_long", .what = "displacement: bit 6 and bits 11-16, sign bit 16",    .readers = "address operands; agu_nint"},
    {.word = 2, .bit = 33, .count = 1, .name = "addr_next", .what = "the unit words take the next fetched word (address extension)", .readers = "address units: agu1_word_m, agu2_word_m; alt_pend2_in"},
    {.word = 2, .bit = 34, .count = 1, .name = "ep_addr",   .what = "unit 1 takes its address from ep",                   .readers = "address units: effective address, forwarding"},
    {.word = 2, .bit = 35, .count = 1, .name = "unit2_x",   .what = "unit 2 address goes to X memory",                    .readers = "classification; bus addresses; dab_sel; memory requests"},
    {.word = 2, .bit = 36, .count = 1, .name = "unit1_x",   .what = "unit 1 address goes to X memory",                    .readers = "classification; bus addresses; dab_sel; memory requests"},
    {.word = 2, .bit = 37, .count = 1, .name = "unit2_y",   .what = "unit 2 address goes to Y memory",                    .readers = "classification; bus addresses; dab_sel; memory requests"},
    {.word = 2, .bit = 38, .count = 1, .name = "unit1_y",   .what = "unit 1 address goes to Y memory",                    .readers = "classification; bus addresses; dab_sel; memory requests"},
    {.word = 2, .bit = 39, .count = 5, .name = "free",     .what = "",                                                   .readers = ""},
    {.word = 2, .bit = 44, .count = 5, .name = "free",      .what = "",                                                   .readers = ""},
    {.word = 2, .bit = 49, .count = 6, .name = "free",     .what = "",                                                   .readers = ""},
    {.word = 2, .bit = 55, .count = 6, .name = "free",     .what = "",                                                   .readers = ""},
    {.word = 2, .bit = 61, .count = 3, .name = "free",     .what = "",                                                   .readers = ""},

    // -- word 3: data ALU, flow, sequencing, immediates --
    {.word = 3, .bit = 0,  .count = 1, .name = "alu_byte",  .what = "data-ALU operation in word bits 0-7 (when nonzero)", .readers = "data ALU: alu_k0"},
    {.word = 3, .bit = 1,  .count = 1, .name = "alu_k1",    .what = "data-ALU operation, kind 1",                         .readers = "data ALU: alu_k1"},
    {.word = 3, .bit = 2,  .count = 1, .name = "alu_k2",    .what = "data-ALU operation, kind 2",                         .readers = "data ALU: alu_k2"},
    {.word = 3, .bit = 3,  .count = 1, .name = "no_vector", .what = "no vector fetch or acknowledge; pc_base loads",      .readers = "vector fetch start; acknowledge; pc_base"},
    {.word = 3, .bit = 4,  .count = 1, .name = "jump",      .what = "the step's unit puts the target on the fetch; the two words behind it are flushed", .readers = "flow: flow_jump, pend_jump"},
    {.word = 3, .bit = 5,  .count = 1, .name = "a_seq",     .what = "decode-A3 sequence state",                           .readers = "decode inputs: aseq3_1"},
    {.word = 3, .bit = 6,  .count = 1, .name = "squash_req", .what = "the instruction ends after the next step",          .readers = "flow: squash_cond"},
    {.word = 3, .bit = 7,  .count = 1, .name = "end",       .what = "(decode words) this step ends the instruction",      .readers = "decode stage: cw_a3_7, cw_b3_7; squash_cond; flow_change"},
    {.word = 3, .bit = 8,  .count = 1, .name = "b_seq0",    .what = "decode-B sequence continues (B3 state 0)",           .readers = "decode inputs: bseq3_0, predec_b3; decode-condition enable"},
    {.word = 3, .bit = 9,  .count = 1, .name = "a_predec",  .what = "decode-A3 pre-decode bit",                           .readers = "decode inputs: predec_a3"},
    {.word = 3, .bit = 10, .count = 1, .name = "idle",      .what = "idle: set by a flush, cleared by decode A",          .readers = "decode inputs: bseq3_0, dec_b_cont"},
    {.word = 3, .bit = 11, .count = 1, .name = "b_seq1",    .what = "B3 sequence state 1",                                .readers = "decode inputs: bseq3_1"},
    {.word = 3, .bit = 12, .count = 1, .name = "b_seq10",   .what = "B3 sequence state 10",                               .readers = "decode inputs: bseq3_10"},
    {.word = 3, .bit = 13, .count = 1, .name = "b_cont",    .what = "decode B continues",                                 .readers = "decode inputs: dec_b_cont"},
    {.word = 3, .bit = 14, .count = 1, .name = "b_seq2",    .what = "B3 sequence state 2",                                .readers = "decode inputs: bseq3_2"},
    {.word = 3, .bit = 15, .count = 1, .name = "b_seq3",    .what = "B3 sequence state 3",                                .readers = "decode inputs: bseq3_3"},
    {.word = 3, .bit = 16, .count = 1, .name = "b_seq4",    .what = "B3 sequence state 4",                                .readers = "decode inputs: bseq3_4"},
    {.word = 3, .bit = 17, .count = 1, .name = "b_seq5",    .what = "B3 sequence state 5",                                .readers = "decode inputs: bseq3_5"},
    {.word = 3, .bit = 18, .count = 1, .name = "b_seq6",    .what = "B3 sequence state 6",                                .readers = "decode inputs: bseq3_6"},
    {.word = 3, .bit = 19, .count = 1, .name = "b_seq7",    .what = "B3 sequence state 7",                                .readers = "decode inputs: bseq3_7"},
    {.word = 3, .bit = 20, .count = 1, .name = "b_seq8",    .what = "B3 sequence state 8",                                .readers = "decode inputs: bseq3_8"},
    {.word = 3, .bit = 21, .count = 1, .name = "b_seq9",    .what = "B3 sequence state 9",                                .readers = "decode inputs: bseq3_9"},
    {.word = 3, .bit = 22, .count = 1, .name = "ret_pop",   .what = "(with jump, without call_push) a return: the system stack pops, its ssh word goes on the fetch as the target (fixed rows also set the bit in every first step of the leaf of rts and rti, and in walk states of other leaves, where no step jumps)", .readers = "stack terms: the pop of a return; program-space address"},
    {.word = 3, .bit = 23, .count = 1, .name = "call_push", .what = "(with jump) a subroutine call: the system stack takes the return address (ssh) and sr (ssl); with cond_jump the push is taken back when the condition fails (fixed rows also set the bit in walk states, where no step jumps)", .readers = "stack terms: the push of a call, taken back by a failing condition; the return address"},
    {.word = 3, .bit = 24, .count = 1, .name = "stack_hold", .what = "stack-limit term; decode-condition enable; acknowledge", .readers = "decode inputs: L and F terms; acknowledge term"},
    {.word = 3, .bit = 25, .count = 1, .name = "cut_none",  .what = "ports 1 and 2 take a cut code that names no register of the instruction set (0-3, and 40, 41, 50, 51, the internal registers) as none: port 1 writes nothing, port 2 reads 0 (lua and lra's destination; the move at (Rn+xx))", .readers = "register-code ports"},
    {.word = 3, .bit = 26, .count = 1, .name = "imm_wide",  .what = "wide immediate operand (imm_wide_in)",               .readers = "bus port: imm_wide_in"},
    {.word = 3, .bit = 27, .count = 1, .name = "bit_test",  .what = "the condition is a tested bit; conditional flow",    .readers = "condition test; flow pending; cond_flow"},
    {.word = 3, .bit = 28, .count = 1, .name = "from_ibuf", .what = "the next instruction comes from ibuf",               .readers = "flow: ibuf_pending"},
    {.word = 3, .bit = 29, .count = 1, .name = "retry",     .what = "fetch retry",                                        .readers = "flow: refetch"},
    {.word = 3, .bit = 30, .count = 1, .name = "cond_flow", .what = "conditional flow change",                            .readers = "flow pending; cond_flow; sequencer flag 4"},
    {.word = 3, .bit = 31, .count = 1, .name = "cc_b_low",  .what = "condition code from decode-B word bits 0-3",         .readers = "condition code"},
    {.word = 3, .bit = 32, .count = 1, .name = "cc_a_high", .what = "condition code from decode-A word bits 12-15",       .readers = "condition code"},
    {.word = 3, .bit = 33, .count = 1, .name = "cc_a_low",  .what = "(A3) condition code from decode-A word bits 8-11",   .readers = "merge: merge_a3_33, M3 bit 34 under decode A"},
    {.word = 3, .bit = 34, .count = 1, .name = "alu_k3",    .what = "data-ALU operation, kind 3",                         .readers = "data ALU: alu_k3"},
    {.word = 3, .bit = 35, .count = 1, .name = "flow_seq",  .what = "flow change pending; clears the sequencer",          .readers = "flow pending; seq_clear"},
    {.word = 3, .bit = 36, .count = 1, .name = "cond_jump", .what = "conditional jump: the next word goes to ibuf_alt, the condition is tested two cycles on; failing, decode takes the kept words", .readers = "cond_pend, cond_due, cond_fail; fetch latches; program-space address"},
    {.word = 3, .bit = 37, .count = 1, .name = "rep_load",  .what = "rep: lc takes the count (the word's 12-bit immediate, or the register of bits 8-13) and its old value is saved; the next instruction repeats", .readers = "loop terms: rep_arm"},
    {.word = 3, .bit = 38, .count = 1, .name = "ibuf_next", .what = "ibuf loads in the next first half",                  .readers = "fetch latches"},
    {.word = 3, .bit = 39, .count = 1, .name = "reset_insn", .what = "the instruction resets the peripherals",            .readers = "reset_insn; pin pires; vector gate"},
    {.word = 3, .bit = 40, .count = 1, .name = "stat_and",  .what = "the word's 8-bit immediate is ANDed into the sr or omr byte its bits 0-1 name", .readers = "register write port: t_sr_and, t_omr_and"},
    {.word = 3, .bit = 41, .count = 1, .name = "stat_or",   .what = "the word's 8-bit immediate is ORed into the sr or omr byte its bits 0-1 name", .readers = "register write port: t_sr_or, t_omr_or"},
    {.word = 3, .bit = 42, .count = 1, .name = "wait",      .what = "wait: the core waits for an interrupt from this step on", .readers = "wait state"},
    {.word = 3, .bit = 43, .count = 1, .name = "own_req_end", .what = "(B3) the last step of an instruction whose first step raised its own exception request (illegal): the request is taken in this step", .readers = "arbitration point: pipe_irq_vector_due"},
    {.word = 3, .bit = 44, .count = 1, .name = "seq_pc",    .what = "pc advances sequentially (pc_base + 1)",             .readers = "pc_next"},
    {.word = 3, .bit = 45, .count = 1, .name = "seq_flag3", .what = "interrupt-sequencer flag 3",                         .readers = "seq_flags"},
    {.word = 3, .bit = 46, .count = 1, .name = "imm_load",  .what = "the next fetched word is the immediate operand",     .readers = "bus port: imm_load_in"},
    {.word = 3, .bit = 47, .count = 1, .name = "imm_shift", .what = "immediate from the shift fields",                    .readers = "bus port: imm_word, xsw_wide, alt_pend2_in"},
    {.word = 3, .bit = 48, .count = 1, .name = "loop_end",  .what = "loop-end term",                                      .readers = "acknowledge term"},
    {.word = 3, .bit = 49, .count = 1, .name = "do_load",   .what = "do, dor: the loop starts (la and lc pushed with the loop start and sr, la takes the loop address, lc the count, the loop flag set)", .readers = "loop terms: pipe_loop_tail"},
    {.word = 3, .bit = 50, .count = 1, .name = "loop_exit", .what = "enddo: the loop ends (sr's loop flags back from the stack, lc and la popped) without a flow change", .readers = "loop terms: pipe_loop_do_terms"},
    {.word = 3, .bit = 51, .count = 1, .name = "p_space",   .what = "the step's X request goes to program memory at the X address (movem)", .readers = "memory requests: x_rd_p, x_wr_p; peripheral strobes; atlas"},
    {.word = 3, .bit = 52, .count = 1, .name = "bit_carry", .what = "with ccr_late: the late condition-code term puts the tested bit (bit_test_in) into the carry (bit instructions)", .readers = "status settle: t_bit_carry"},
    {.word = 3, .bit = 53, .count = 1, .name = "addr_step", .what = "the step forms the address of the access in the next step (a bit-test jump's (Rn+Nn) or -(Rn), whose B1 word goes on in state 0): as B1 state 1, the completion of the instruction before waits a cycle and -(Rn) is decremented", .readers = "completion chain; address units: the address step"},
    {.word = 3, .bit = 54, .count = 1, .name = "core_irq",  .what = "core exception request; clears the sequencer",       .readers = "irq_pend_a bit 0x4; seq_clear"},
    {.word = 3, .bit = 55, .count = 1, .name = "insn_load", .what = "an instruction word is taken (insn_load_in)",        .readers = "flow: insn_load_in; pre-decode saves"},
    {.word = 3, .bit = 56, .count = 1, .name = "bit_probe", .what = "the bus port's bit unit tests the bit that word bits 0-4 name in the word read (bit_test_in), the carry left as it is; the next cond_jump of the instruction tests that bit, wanted set when word bit 5 is set (bit-test jumps)", .readers = "bus port: rd_ok_in; bit_jump_cond"},
    {.word = 3, .bit = 57, .count = 1, .name = "a_tail",    .what = "(A3) value of M3 bits 44, 63 and 70 under decode A", .readers = "merge: first tail group"},
    {.word = 3, .bit = 58, .count = 1, .name = "agu_const", .what = "address from the internal constant registers",       .readers = "address units: activity, next-stage selection"},
    {.word = 3, .bit = 59, .count = 1, .name = "imm_wide2", .what = "wide immediate operand (imm_wide_in)",               .readers = "bus port: imm_wide_in"},
    {.word = 3, .bit = 60, .count = 1, .name = "ibuf_load", .what = "ibuf loads from pdb",                                .readers = "fetch latches"},
    {.word = 3, .bit = 61, .count = 1, .name = "ibuf_alt",  .what = "ibuf_alt loads from pdb",                            .readers = "fetch latches"},
    {.word = 3, .bit = 62, .count = 1, .name = "free",      .what = "set by fixed rows of decode A; read by no stage",   .readers = ""},
    {.word = 3, .bit = 63, .count = 1, .name = "vector_go", .what = "vector fetch may start; acknowledge",                .readers = "vector fetch start; acknowledge term"},
    {.word = 3, .bit = 64, .count = 1, .name = "pc_save",   .what = "pc_saved takes pc_next",                             .readers = "program-address latches"},
    {.word = 3, .bit = 65, .count = 1, .name = "free",      .what = "",                                                   .readers = ""},
    {.word = 3, .bit = 66, .count = 1, .name = "valid",     .what = "the instruction is defined on this derivative",     .readers = "decode inputs: H and Q terms"},
    {.word = 3, .bit = 67, .count = 1, .name = "seq_q",     .what = "B3 sequence keeps its upper state (Q term)",         .readers = "decode inputs: Q term"},
    {.word = 3, .bit = 68, .count = 1, .name = "loop_break", .what = "brkcc: when the condition of bits 0-3 holds on sr, the loop ends (as at enddo) and the fetch goes on at the word after la as a jump's step sends it", .readers = "loop terms: pipe_loop_break_due; flow: jump step; program-space address"},
    {.word = 3, .bit = 69, .count = 1, .name = "free",      .what = "",                                                   .readers = ""},
    {.word = 3, .bit = 70, .count = 1, .name = "pc_base",   .what = "pc_base takes the program-space address",            .readers = "pc_base"},
    {.word = 3, .bit = 71, .count = 1, .name = "b3_71",     .what = "(B3) special-instruction flag 1",                    .readers = "decode stage: cw_b3_71; special flags"},
    {.word = 3, .bit = 72, .count = 1, .name = "b3_72",     .what = "(B3) special-instruction flag 2",                    .readers = "decode stage: cw_b3_72; special flags"},
    {.word = 3, .bit = 73, .count = 2, .name = "free",      .what = "",                                                   .readers = ""},
    {.word = 3, .bit = 75, .count = 1, .name = "seq_flag6", .what = "interrupt-sequencer flag 6 (with bit 83)",           .readers = "seq_flags"},
    {.word = 3, .bit = 76, .count = 1, .name = "free",      .what = "set by fixed rows of decode A; read by no stage",   .readers = ""},
    {.word = 3, .bit = 77, .count = 1, .name = "trap",      .what = "trap request; flow change pending; clears the sequencer", .readers = "trap request; flow pending; seq_clear"},
    {.word = 3, .bit = 78, .count = 1, .name = "free",      .what = "",                                                   .readers = ""},
    {.word = 3, .bit = 79, .count = 1, .name = "b3_79",     .what = "(B3) clears merge_tail_flag",                        .readers = "decode stage: cw_b3_79; merge_tail_flag"},
    {.word = 3, .bit = 80, .count = 1, .name = "seq_clear", .what = "clears the sequencer",                               .readers = "seq_clear"},
    {.word = 3, .bit = 81, .count = 1, .name = "stop",      .what = "the core executes a stop instruction",               .readers = "stop state; seq_clear"},
    {.word = 3, .bit = 82, .count = 1, .name = "ccr_late",  .what = "condition-code update (carried three cycles)",       .readers = "status update; rd_ok_in"},
    {.word = 3, .bit = 83, .count = 1, .name = "seq_flag4", .what = "interrupt-sequencer flags 4 and 6",                  .readers = "seq_flags"},
    {.word = 3, .bit = 84, .count = 1, .name = "alu_lsb",   .what = "data ALU: double-precision low bit",                 .readers = "data ALU: dbl_lsb"},
    {.word = 3, .bit = 85, .count = 11, .name = "free",     .what = "",                                                   .readers = ""},
};
// clang-format on

inline constexpr int cw_word_bits[4] = {0, 64, 64, 96};

// A named position of word 1, 2 or 3.
template <int W>
struct cw_bit {
    // The position in the whole control word, 0 to 95 at most, which fits eight bits. The word
    // number is not stored; it is the template argument. That makes positions of different words
    // different types, so a position of word 3 cannot be passed where one of word 1 is expected,
    // and the accessors can choose their array from the type alone.
    uint8_t bit;
};
using cw1_bit = cw_bit<1>;
using cw2_bit = cw_bit<2>;
using cw3_bit = cw_bit<3>;

// The index of the row of (word, name) in cw_names; -1 when there is none.
constexpr int cw_row_index(int word, std::string_view name) {
    // Refused before the search, because several rows of a word carry this name and the first
    // would win: for word 1 the answer would be bit 46, a position with no meaning. With this test
    // cw1("free") fails to compile like an unknown name.
    if (name == "free") return -1;
    // Both the word and the name have to match, since names recur between words: "idle" is bit 2
    // in words 1 and 2 but bit 10 in word 3. The search is linear over the whole table, which
    // costs nothing at run time when it is reached through the consteval functions below. A direct
    // call with a name known only at run time is also allowed here, and would then compare strings
    // row by row.
    for (size_t i = 0; i < std::size(cw_names); i++)
        if (cw_names[i].word == word && name == cw_names[i].name) return int(i);
    // A value that cannot be a row index, so the caller must test for it before using the result
    // as a subscript. A name that exists only in another word ends here as well: "stop" is a name
    // of word 3, so the search for it in word 1 gives -1.
    return -1;
}

// Being consteval, a call has to be worked out by the compiler, so the name must be a constant
// such as a literal, and what remains in the program is the position. W cannot be deduced from the
// argument, which is why cw1, cw2 and cw3 exist to supply it. Traced for cw_named<2>("unit1"): the
// row found has bit 21, and the result is a cw_bit<2> holding 21.
template <int W>
consteval cw_bit<W> cw_named(std::string_view name) {
    // This is an index into the table, not a bit position. Word 1 takes 49 rows, 46 named ones and
    // 3 free ranges, so "b_seq0" of word 2 is at index 49 while its position is 0.
    const int i = cw_row_index(W, name);
    // Never thrown while the program runs. An evaluation that reaches a throw is not a constant
    // expression, and a consteval call must be one, so the compiler rejects the line that used the
    // wrong name. Returning some default position instead would let a misspelt name read an
    // unrelated bit.
    if (i < 0) throw "no control bit of that name in this word";
    // The row's first position alone is passed on, and its count is dropped. W goes into the type
    // of the result, so the position stays tied to the word it was looked up in.
    return {cw_names[i].bit};
}
// Looks the name up among the rows of word 1. It has to be consteval as well: in an ordinary
// function the parameter would not be a constant, and handing it on to cw_named would not compile.
// For example, cw1("x_read") gives position 39, which is bit 7 of the second 32-bit part.
consteval cw1_bit cw1(std::string_view name) {
    return cw_named<1>(name);
}
// The same for word 2, whose names are searched apart from those of word 1: cw2("unit1_x") gives
// position 36, bit 4 of the second 32-bit part, while cw1("unit1_x") does not compile because word
// 1 has no such row.
consteval cw2_bit cw2(std::string_view name) {
    return cw_named<2>(name);
}
// The same for word 3, the one control word with a third 32-bit part: cw3("trap") gives position
// 77, which is bit 13 of that part. A name shared with another word can move here: "a_seq" is
// position 1 in words 1 and 2 but 5 in word 3, so the number must not be carried over from one
// word to another.
consteval cw3_bit cw3(std::string_view name) {
    return cw_named<3>(name);
}

// Bit n of a control word held as 32-bit words, least significant first.
inline bool cw_on(const uint32_t *w, unsigned bit) {
    // The upper bits of the position choose the 32-bit part and the lower five the bit in it: for
    // 39, 39 >> 5 is 1 and 39 & 31 is 7, so bit 7 of w[1] is tested. There is no range check, so
    // the position must lie below the length of the word, 64 for words 1 and 2 and 96 for word 3;
    // position 64 on a two-part word would read past its end. The final mask with 1 drops the
    // higher bits, which would otherwise make the result true.
    return (w[bit >> 5] >> (bit & 31)) & 1;
}
// For a word that the caller holds as an array. W is deduced from the position but cannot be
// checked against the pointer, which has the same type for all three words, so the caller must
// pair an array of word W with a position of word W. Where the array belongs to a context, cw_m,
// cw_a and cw_b make that pairing themselves.
template <int W>
inline bool cw_on(const uint32_t *w, cw_bit<W> b) {
    // The bare number selects the overload above that takes an unsigned position, so this does not
    // call itself.
    return cw_on(w, b.bit);
}
// Changes one position of a word in place and keeps its other bits. The position has the same
// limits as in cw_on, and here a position beyond the word would write outside it. The 32-bit part
// is read and written back as a whole.
inline void cw_put(uint32_t *w, unsigned bit, bool v) {
    // An unsigned 1, so that the mask for bit 31 of a part is 0x80000000 and not a negative
    // number. For position 81 the shift is 81 & 31 = 17 and the mask 0x20000.
    uint32_t m = 1u << (bit & 31);
    // Both values of v are handled, so the call can clear a bit as well as set it: true ORs the
    // mask in, and false ANDs with its complement. With position 81 the part changed is w[2].
    // Repeating a call with the same value changes nothing.
    w[bit >> 5] = v ? (w[bit >> 5] | m) : (w[bit >> 5] & ~m);
}
// There is no form that takes a context, so a stage names the array it changes, for example the
// merged word 2 together with cw2("unit1"). The accessors read the arrays directly, so a write
// shows in the next read of that word: it must come after the reads that need the old value and
// before those that need the new one. As with cw_on, the caller answers for array and position
// being of the same word.
template <int W>
inline void cw_put(uint32_t *w, cw_bit<W> b, bool v) {
    // Goes to the overload with a plain position, so the splitting into part and bit stands in one
    // place for both forms.
    cw_put(w, b.bit, v);
}
// `width` bits from `lo` (a field inside one 32-bit word).
inline uint32_t cw_field(const uint32_t *w, unsigned lo, unsigned width) {
    // The result is moved down to bit 0: with lo 71 and width 2, w[2] is shifted right by 7 and
    // masked with 3, which puts position 71 in bit 0 and position 72 in bit 1. The width must be
    // below 32, because 1u << 32 is undefined, and a width of 0 gives 0. A field running past bit
    // 31 of its part does not continue into the next one; its missing upper bits read as 0.
    return (w[lo >> 5] >> (lo & 31)) & ((1u << width) - 1);
}

// Merged words M1-M3 of a context, and the decode words A and B.
template <int W>
inline bool cw_m(const cycle_ctx *c, cw_bit<W> b) {
    // A cw_bit can be written by hand with another word number, since the template itself accepts
    // any. Here such a number stops the build, before it could select the null entry at index 0 or
    // run past the end of the array.
    static_assert(W >= 1 && W <= 3);
    // Index 0 is a filler, so that W can be the subscript without subtracting 1. The entries are
    // pointers into the context and not copies of the words, so the bit comes from the context as
    // it is at this call. The context pointer must not be null.
    const uint32_t *const words[4] = {nullptr, c->ctl_m1, c->ctl_m2, c->ctl_m3};
    // The type of b has chosen the array, so cw_m(c, cw2("unit1")) tests bit 21 of ctl_m2 and
    // cannot reach another control word by mistake.
    return cw_on(words[W], b);
}
// Reads the word as decode A left it, not the merged one. The difference matters for positions
// that the table marks as belonging to the decode words, such as "req_x" in word 1, and for those
// rewritten after the merge, such as "unit1" and "unit2" in word 2, where this and cw_m may give
// different answers for the same name.
template <int W>
inline bool cw_a(const cycle_ctx *c, cw_bit<W> b) {
    // Repeated in each accessor because each has its own array of pointers; cw_bit itself sets no
    // limits on W that this could rely on.
    static_assert(W >= 1 && W <= 3);
    // The order has to follow the word numbers: with two entries exchanged the code would still
    // compile, as the three have the same type here, but would test the right position in the
    // wrong word.
    const uint32_t *const words[4] = {nullptr, c->ctl_a1, c->ctl_a2, c->ctl_a3};
    // For example, cw_a(c, cw3("cc_a_low")) tests position 33 of ctl_a3: bit 1 of its second
    // 32-bit part, as 33 = 32 + 1.
    return cw_on(words[W], b);
}
// The counterpart of cw_a for decode B. Positions that the table marks (B1), (B2) or (B3), such as
// "b2_26" or "b3_79", have their meaning in these words, so they are asked for here. The type of a
// position records its control word but not its decoder, so the compiler does not notice when cw_a
// is called in place of cw_b.
template <int W>
inline bool cw_b(const cycle_ctx *c, cw_bit<W> b) {
    // Limits W to the three control words, so the subscript below is always one of the entries 1
    // to 3.
    static_assert(W >= 1 && W <= 3);
    // Filled at each call from the context that was passed, so the result follows the latest
    // decode-B words and nothing has to be refreshed when the context changes.
    const uint32_t *const words[4] = {nullptr, c->ctl_b1, c->ctl_b2, c->ctl_b3};
    // For example, cw_b(c, cw3("b3_79")) tests position 79 of ctl_b3: 79 >> 5 is 2 and 79 & 31 is
    // 15, so it is bit 15 of the third 32-bit part.
    return cw_on(words[W], b);
}

// Ties two descriptions of one bit together: the table gives a position in the whole 96-bit word,
// while cycle_stop_state_bit is a mask within a single 32-bit part. Position 81 lies in part 2 at
// bit 17, whose mask is 1u << 17 = 0x20000. If the row were moved or the constant changed alone,
// code using the mask and code using the name would mean different bits, so the build stops here
// instead.
static_assert(cw3("stop").bit == 64 + 17 && cycle_stop_state_bit == 1u << 17,
              "the stop state is word-3 bit 81");
