// The decode cache of the fast run: for each device, one entry per
// program address below $10000 with the instruction decoded from the words
// there, how the tight loop runs it, and whether the halt check looks at
// the address.
//
//   fsim_cache.pages[pc >> 8] --> 256 entries, made when an address of the
//                                  page is first run or marked
//   an entry is valid while its stamp is the cache's stamp
//
// What a decode depends on is the key of the whole cache: the device, the
// memory map (dev_region_gen), omr PCD and the unified external memory
// mode; a change of any of them starts
// every entry again.  The words themselves are the key of each entry: every
// write of a program word (dev_code_written, kernel/mem_methods.h) drops
// the entries of its address and of the address before it (whose
// extension word it may be), so a program that writes its own code runs
// exactly; and an entry runs only while the words it was decoded from are
// still in memory, so that no writer can leave a stale decode behind.
// Words held by a row's own storage are kept (internal RAM and ROM, whose
// every writer says so), and words of external program memory (the paged
// store, whose every write drops the entries of its address; the fetch's
// wait states are the step's); an instruction elsewhere, or one
// whose decode raised an illegal-program flag or that ends the run of
// instructions (illegal, trap, stop, wait, debug), is left to the driver.
//
// The decodes are kept apart from the entries, one for each pair of words
// decoded since the key last changed, and an entry points at its words'
// decode: a program of many words and few kinds of instruction keeps few
// decodes, and a step reads the 64 bytes of its entry and a decode that
// the other entries of the same words keep in the host's caches.  The
// decodes go only when the key changes (no entry can point at one then)
// or, once more than fsim_pool_keep have gathered (a program that writes
// ever new code), when the next loop starts and asks for the cache.
//
// A breakpoint on a program address is a mark on the entry of that address
// (kept when the entry is decoded again): the tight loop runs the full halt
// check only after a cycle whose next pc is marked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fast_sim.h"
#include "kernel/dev_run.h"
#include "pipeline/cycle_ctx.h"

// How the tight loop runs an entry.
enum fsim_tier : uint8_t {
    fsim_tier_driver, // the per-cycle driver runs it
    fsim_tier_kept,   // the step on the kept decode (fsim_run_kept)
    fsim_tier_shape,  // a shape handler, or the kept step when it declines
};

struct fsim_entry;
struct fsim_run_state;

// The shape of an entry of the shape tier: which handler of the tight loop
// (core/fast_shape_bodies.h) runs it.  A handler runs the instruction of
// its entry at pc as the kept step would, less the register marks that
// every run of the instruction makes alike (the kept step made them
// already in this marks generation), and returns true; or returns false
// having changed nothing.  It leaves the next pc in c->next_pc.
enum fsim_shape : uint8_t {
    fsim_shape_none,
    fsim_shape_bare,        // loop control alone (nop, moves without transfers)
    fsim_shape_inc,         // inc on one accumulator
    fsim_shape_dec,         // dec on one accumulator
    fsim_shape_accumulator, // another data ALU operation on one accumulator
    fsim_shape_pair_a,      // multiply-accumulate on a with two (Rn)+ reads of x and y
    fsim_shape_pair_b,      // the same on b
};

// Bits of fsim_entry::traits.
enum fsim_entry_trait : uint8_t {
    fsim_trait_flow = 0x1,  // the shape may change the next pc itself
    fsim_trait_block = 0x2, // a run of shapes takes it (fsim_shape_block_run)
};

// An entry is laid out for the host's caches: a long program's steps
// touch one entry after another, so what every step of an entry reads
// (the kept step on the shared decode) lies in its first 64 bytes, the
// shapes' operands and the run's memo in the next 64, a pair's reads
// after them.  Entries start on a 64-byte boundary.
struct alignas(64) fsim_entry {
    uint32_t stamp;  // valid while it is the cache's stamp
    uint32_t seen;   // marks generation of its last kept step
    uint8_t tier;    // fsim_tier
    uint8_t mark;    // the halt check looks when the next pc is here
    uint8_t length;  // words: 1 or 2
    uint8_t traits;  // fsim_entry_trait bits
    uint8_t shape;   // fsim_shape
    uint32_t w1, w2; // the words at the address and after it
    // Where the words are held, and the row's word masks: the loop runs the
    // entry only while the words there are still w1 (and w2 for a two-word
    // instruction), whatever wrote them.
    const uint32_t *p1, *p2;
    uint32_t m1, m2;
    uint32_t own[2]; // external words: what p1 and p2 point at (the store drops the entry)
    // The decode of w1 and w2 (not of the driver's tier), shared with every
    // other entry of the same two words: a long program of a few kinds of
    // instructions keeps a few decodes hot, not one per word.
    const fsim_insn *insn;

    uint32_t cycles; // cycles a step adds without wait states, the driver's one included
    uint32_t fall;   // the next pc past it (pc + length, 24 bits)
    uint32_t last;   // the address of its last word, which a loop's end is compared with
    uint32_t arg[6]; // the shape's operands, as its handler reads them
    // The run of shapes (fsim_cache::runs) in which a step of this entry
    // led to next pc memo_pc, whose entry memo_next that run takes with no
    // halt check and no wait states (see run_shapes in fast_run.cpp).
    uint32_t memo_pc;
    uint64_t memo_run;
    fsim_entry *memo_next;
    // A pair shape's reads as a run of shapes found them, valid while the
    // run's tag is pair_tag (see block_pair in fast_shape_bodies.h): for
    // each of the two reads the first address of its block (which holds
    // class_block_bits of addresses), the block's words and first word's
    // address, and the address register's modifier with its block.
    uint64_t pair_tag;
    uint32_t pair_base[2];
    const uint32_t *pair_words[2];
    uint32_t pair_start[2];
    uint32_t pair_m[2], pair_o[2];
};
static_assert(offsetof(fsim_entry, insn) + sizeof(fsim_entry::insn) <= 64,
              "what every step reads lies in the entry's first 64 bytes");

constexpr int fsim_page_bits = 8;
// Decodes a cache keeps before it starts again; and the most it makes
// within one loop, beyond which an address's entry is left to the driver.
constexpr uint32_t fsim_pool_keep = 1u << 16;
constexpr uint32_t fsim_pool_most = 1u << 18;
constexpr int fsim_page_entries = 1 << fsim_page_bits;

struct fsim_cache {
    const dev_state *st; // the device the entries belong to
    uint32_t gen;        // dev_region_gen of the entries
    uint32_t pcd;        // omr PCD of the entries
    uint32_t unified;    // the unified external memory mode of the entries
    uint32_t stamp;      // of the valid entries; never 0
    uint32_t marks_gen;  // advanced whenever the registers' marks may have been cleared
    // The core registers' run marks as the last loop left them (before its
    // full halt check): a later loop keeps marks_gen while every one of them
    // is still set (marks_known: there was such a loop on this device).
    bool marks_known;
    uint32_t marks_left[core_table_rows];
    uint64_t runs;       // runs of shapes so far (fsim_entry::memo_run)
    int mark_count;      // the marked addresses
    uint32_t marks[dev_fast_marks_max];
    // The decodes the entries point at, one for each pair of words
    // (fsim_insn_pool, core/fast_cache.cpp); null until the first.
    struct fsim_insn_pool *pool;
    fsim_entry *pages[0x10000 >> fsim_page_bits];
};

// The times a cache let its decodes go for having gathered more than
// fsim_pool_keep, for tests.
extern uint64_t fsim_cache_pool_restarts;

// The cache of the current device (st, with context c), made on first use
// and started again when the device, the memory map or omr PCD changed
// since its entries were made; null when it cannot be allocated.
fsim_cache *fsim_cache_for(dev_state *st, const cycle_ctx *c);
// Starts a new marks generation when the registers' run marks that the
// last loop left (fsim_cache_marks_note) may have been cleared since: the
// kept step of every shape then marks again once.  `flags`: the core
// group's register flags (core_table_rows words), or null.
void fsim_cache_marks_check(fsim_cache &cc, const uint32_t *flags);
// Notes the run marks as the loop leaves them, before anything that may
// clear them (the full halt check) runs.
void fsim_cache_marks_note(fsim_cache &cc, const uint32_t *flags);
// Marks exactly the plan's addresses.
void fsim_cache_mark(fsim_cache &cc, const dev_fast_plan &plan);
// The entry of pc (below $10000) as it is now, decoded when it is not
// valid; an entry of the driver's tier when a page cannot be allocated.
fsim_entry &fsim_entry_fill(fsim_cache &cc, cycle_ctx *c, uint32_t pc);
// Whether the words an entry (not of the driver's tier) was decoded from
// are still there.
inline __attribute__((always_inline)) bool fsim_entry_current(const fsim_entry &e) {
    return (*e.p1 & e.m1) == e.w1 && (e.length == 1 || (*e.p2 & e.m2) == e.w2);
}
inline __attribute__((always_inline)) fsim_entry &fsim_cache_entry(fsim_cache &cc, cycle_ctx *c,
                                                                  uint32_t pc) {
    if (fsim_entry *page = cc.pages[pc >> fsim_page_bits]) {
        fsim_entry &e = page[pc & (fsim_page_entries - 1)];
        if (e.stamp == cc.stamp && (e.tier == fsim_tier_driver || fsim_entry_current(e))) return e;
    }
    return fsim_entry_fill(cc, c, pc);
}
// Whether the halt check looks when the next pc is pc.
inline bool fsim_cache_marked(const fsim_cache &cc, uint32_t pc) {
    const fsim_entry *page = cc.pages[(pc >> fsim_page_bits) & 0xff];
    return page && page[pc & (fsim_page_entries - 1)].mark;
}
