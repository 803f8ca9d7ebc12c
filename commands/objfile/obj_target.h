// What a load-file reader needs of the machine it loads into, and what a
// writer needs of the machine it saves from: a record of callbacks that the
// simulator's loader fills in from its device access layer (and a test or
// utility from anything else).  The readers here never touch devices.
#pragma once

#include <cstdint>

struct obj_target {
    void *ctx;
    // Core id of the device type and its further accepted COFF magics
    // (zero-terminated list; null when none).
    uint32_t core_id;
    const uint32_t *more_magics;
    // Writes one value (two words in a two-word space, in the order the
    // memory methods take them) at space:address.  Returns the number of
    // addresses the write covered (0 counts as 1), negative when it failed.
    int (*write_word)(void *ctx, uint32_t space, uint32_t address, const uint32_t *value);
    // Packed write; null when the device type has none.  Same result.
    int (*write_packed)(void *ctx, uint32_t space, uint32_t address, const uint32_t *value);
    // Stores one value at `count` consecutive values' addresses as the
    // memory methods' fill does (quickly in the large paged spaces):
    // the addresses one value covers, or -1.  Null: value by value.
    int (*fill)(void *ctx, uint32_t space, uint32_t address, uint32_t count,
                const uint32_t *value);
    // Checks, without writing, that `count` values written one after the
    // other from space:address (through the packed write when `packed`)
    // all land where the machine has memory: 1 and the address after the
    // last value in *next; 0 when one lands where it has none (or only
    // read-only memory), its address in *next; -1 when the values would
    // cover more than their whole space.  Null: no check.
    int (*check_write)(void *ctx, uint32_t space, uint32_t address, uint32_t count, int packed,
                       uint32_t *next);
    // Reports a value that check_write found landing nowhere, at
    // space:address (may be null: "Error writing memory" is reported).
    void (*report_refused)(void *ctx, uint32_t space, uint32_t address);
    // Finds a memory region by name (case-insensitive): its space code and
    // words per value (1, or 2 for two-word spaces).  1 found, 0 not.
    int (*space_find)(void *ctx, const char *name, uint32_t *space, int *words_per_value);
    // Writes the pc: 1 written, 0 the device has no register "pc",
    // -1 the write failed.
    int (*set_pc)(void *ctx, uint32_t pc);
    // Reads the value at space:address into value[0] (and value[1] in a
    // two-word space); the number of addresses the read covered (0 counts
    // as 1).  Used by the writers.
    int (*read_word)(void *ctx, uint32_t space, uint32_t address, uint32_t *value);
    // Nonzero when the user asked to stop (may be null).  The readers
    // poll it while they read a file; the writing of a checked plan polls
    // it only with apply_stops_on_break.
    int (*poll_break)(void *ctx);
    // The writing of a plan stops at a user break, leaving what was
    // written (a machine whose writes are slow, the hardware's); 0: a
    // begun writing always completes.
    int apply_stops_on_break;
    // Reports an error message (may be null).
    void (*report_error)(void *ctx, const char *text);
    // Optional block slots, for a machine where one transfer of many
    // values costs little more than one value (null: value by value).
    // `count` values (each covering one address) from space:address, two
    // words a value as write_word takes them (the second 0 outside the
    // two-word spaces).  0 done, -1 failed.
    int (*write_block)(void *ctx, uint32_t space, uint32_t address, uint32_t count,
                       const uint32_t *values);
    int (*read_block)(void *ctx, uint32_t space, uint32_t address, uint32_t count,
                      uint32_t *values);
    // The most values one block call, and one fill call, is given (0: the
    // callers' own pieces).
    uint32_t block_max;
};

// One address block to save: a memory region of the device type and the
// addresses start..end (end below start wraps past the top of the space).
struct obj_save_block {
    const char *region;     // region name, as the text file names the space
    uint32_t space;         // memory space code
    uint32_t region_flags;  // 0x1000: program region
    uint32_t mask;          // region address mask
    int words_per_value;    // 2 for two-word spaces such as l, else 1
    uint32_t start, end;
};
constexpr uint32_t obj_region_program = 0x1000;

// Reads one block value by value through the target's read_word, masking
// each address with `mask`: calls emit(ctx, address, value, covered) for
// every value until a covered address is the block's end or emit returns 0.
// Never makes more reads than the block has addresses.  With the target's
// read_block slot the values are read in blocks of at most block_max (256
// without one) and a user break between two blocks ends the block early;
// a failed block read reports "Error reading memory" and sets *failed.
// Returns the number of values.
uint64_t obj_read_block(const obj_target *t, const obj_save_block *b, uint32_t mask,
                        int (*emit)(void *ctx, uint32_t address, const uint32_t *value,
                                    uint32_t covered),
                        void *emit_ctx, bool *failed = nullptr);
// The number of addresses of a block under the mask (1 to 2^32).
uint64_t obj_block_addresses(const obj_save_block *b, uint32_t mask);

// Whether a COFF magic is accepted by the target.
bool obj_target_accepts(const obj_target *t, uint32_t magic);
void obj_target_error(const obj_target *t, const char *text);
int obj_target_break(const obj_target *t);
