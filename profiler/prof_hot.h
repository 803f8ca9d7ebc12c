// Lookup caches of the collection, so that an instruction executed again
// costs no decode, no disassembly and no tree search.  They hold only what
// the full steps would find again:
//
// - an instruction entry keeps, for an address, the decoder's record of
//   the words last decoded there (valid while the words and omr are the
//   same: the decode depends on nothing else but sr, which only decides
//   the taken flag), what the loop tracking reads of its disassembly, and
//   the profile's record for it while it is the only record at the address
//   (any new record at the address drops it);
// - the counters that the core's counting rules add to for the decoded
//   instruction are kept as a list of increments, recorded with the one
//   counter the rules read (whether the kind allows parallel moves);
// - a location entry keeps the address record of a (space class, address);
//   address records are never removed while the profile lives.
#pragma once

#include <cstdint>

#include "kernel/insn_stats.h"

struct prof_insn_rec;
struct prof_loc;

// One counter and what the counting rules add to it.
struct prof_bump {
    uint16_t counter;
    uint16_t delta;
};
constexpr int prof_hot_bumps = 16;

struct prof_hot_insn {
    uint32_t address;
    uint32_t word1, word2; // word2 is part of the key of a two-word instruction
    uint32_t omr;
    int32_t valid;
    int8_t sets_repeat;   // the decode armed the repeat record (a rep)
    int8_t p_operand;     // an operand or a parallel move in P memory
    int8_t loop_start;    // the disassembly begins with "do"
    int8_t length;        // words by the disassembler (0: does not decode)
    int8_t conditional;   // insn_stats_ops is_conditional
    int32_t kind;         // insn_stats_ops stats_kind
    int8_t bump_count;    // increments kept, -1 none
    int8_t bump_gate;     // the moves counter (allowed or not) they were recorded with
    prof_bump bump[prof_hot_bumps];
    prof_insn dec;        // moves point to `moves`
    prof_move_list moves;
    prof_insn_rec *rec;   // the only record at the address, or null
};

struct prof_hot_loc {
    int32_t space_class; // 0: empty
    uint32_t address;
    prof_loc *loc;
};

constexpr int prof_hot_insn_bits = 9;
constexpr int prof_hot_loc_bits = 12;

struct prof_hot {
    prof_hot_insn insn[1 << prof_hot_insn_bits];
    prof_hot_loc loc[1 << prof_hot_loc_bits];
};

inline prof_hot_insn &prof_hot_insn_at(prof_hot *h, uint32_t address)
{
    return h->insn[address & ((1u << prof_hot_insn_bits) - 1)];
}

// Neighbouring addresses of one class, and one address of the classes X,
// Y, P and L, have entries of their own.
inline prof_hot_loc &prof_hot_loc_at(prof_hot *h, int32_t space_class, uint32_t address)
{
    uint32_t i = address << 2 | (uint32_t(space_class) & 3);
    return h->loc[i & ((1u << prof_hot_loc_bits) - 1)];
}
