// The smaller records that a device owns: pin groups, the simulation
// control record, the region stores of the memory map, the display state
// of each region, the register flag pairs, the host-I/O state and the
// profiler block.  `dev_state` and `dev_debug` (kernel/device.h) hold them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kernel/display_state.h"

struct mem_block;

// The state of up to 32 device pins, kept for the current and the
// previous cycle.
struct pin_group {
    uint32_t levels;
    uint32_t known;
    uint32_t mode_a;
    uint32_t mode_b;
    uint32_t word;
    float analog[32];
};

struct pin_group_pair {
    pin_group cur;
    pin_group prev;
};

// Simulation-control record (32 words in every type).
struct sim_control {
    uint32_t mode_pins;   // 0: the core's reset argument
    uint32_t toggle;      // 1: cleared by the core's reset, toggled by count
    uint32_t reset_held;  // 2: 1 while the reset pin is asserted
    uint32_t stop;        // 3: the stop flag
    uint32_t phase;       // 4: the cycle model's current phase code
    uint32_t model[24];   // 5-28: peripheral models and cycle model
    uint32_t unified;     // 29: unified external memory mode 0-3
    uint32_t fast_mode;   // 30: 0 cycle-accurate, 1 and 2 instruction-level
    uint32_t dma_request; // 31: DMA request bits of bbp and sap
};
static_assert(sizeof(sim_control) == 32 * sizeof(uint32_t));

// Per-device state of one memory-map row.  The row's end and the disabled
// word may be changed by the type's remap method: they belong to this
// device only, the static row is never written.
//
// A row may show the words of another row of the same addresses (a program
// quadrant mapped to one of its pages): `shown` then names that row's
// store, and every access of the row reaches those words through
// region_words().  A row owns, frees, clears and saves only its own words.
struct region_store {
    mem_block *recent;   // paged store: most recently used block
    mem_block *previous; // the block used before it
    uint32_t *words;     // own word storage, capacity words, or null
    int32_t disabled;    // 1: switched off by a remap
    uint32_t end;        // current end address (inclusive)
    uint32_t capacity;   // words allocated at `words`
    region_store *shown; // null: its own words; else the store it shows (not owned)
};

// The store whose words an access of the row reaches.
inline region_store &region_words(region_store &rs) {
    return rs.shown ? *rs.shown : rs;
}
inline const region_store &region_words(const region_store &rs) {
    return rs.shown ? *rs.shown : rs;
}

// Position of a page-file slot whose block was read back.
struct page_slot {
    long pos;
    page_slot *next;
};

// Register flags of one group.
struct reg_flag_pair {
    uint32_t io_flags; // the group's io word
    uint32_t *flags;   // one word per register
};

// Register flag bits that the kernel itself touches.
enum reg_flag_bits : uint32_t {
    reg_flag_read = 0x10000,
    reg_flag_written = 0x20000,
    reg_flag_seen_read = 0x40000,
    reg_flag_seen_written = 0x80000,
    reg_flag_run_marks = 0xf0000, // cleared before every run
};

// Host-I/O state of a device.
struct hio_buffer {
    int32_t ready;
    int32_t count;    // valid words
    int32_t capacity; // words at data
    uint32_t *data;
};

struct hio_desc {
    int32_t handle; // host file descriptor
    char *name;     // null: free entry
    int32_t flags;  // host open flags
    int32_t mode;
};

constexpr int hio_buffer_words = 128;
constexpr int hio_text_flags = 20;

struct hio_state {
    int32_t enabled;
    hio_buffer recv;
    hio_buffer send;
    uint32_t send_entry;
    uint32_t recv_entry;
    hio_desc *descs;
    int32_t first_free;
    int32_t desc_count;
    int32_t redir_on[3];
    FILE *redir[3];
    char redir_path[3][256];
    int32_t text_mode[hio_text_flags];
    int32_t state;
    uint32_t arg1;
    uint32_t arg2;
    char *name1;            // rename: the old name until the new one comes
    char session_line[256]; // standard output not yet printed (no newline yet)
    int32_t session_len;
};

// One data access as the profiler keeps it; free while `space_class` is 0.
struct prof_access {
    int32_t space_class; // 1 X, 2 Y, 3 P, 4 L
    int32_t kind;        // 0 internal, 1 external, 2 internal ROM
    uint32_t address;
    uint32_t value;
    int32_t write; // 0 read, 1 write
};

// The repeat record: what a `rep` repeats, counted over its repetitions.
struct prof_loop {
    uint32_t address; // of the rep instruction
    int32_t state;    // 0 idle, 1 armed by the decoder, 2 counting, 3 finished
    uint64_t cycles;
    uint32_t count;
};

constexpr int prof_access_slots = 10;

struct prof_data; // the profile proper, the profiler's own (profiler/prof_data.h)

// The profiler block of a device, zeroed by "log p" before a profile
// starts.  The kernel samples pc, sr and omr into it on the first cycle of
// an instruction when sample_needed asks (after "log p" and at the start
// of every run; within a run the profiler's reading at an instruction
// boundary is the next instruction's sample) and counts pipeline stalls;
// everything else is the profiler's.
struct prof_block {
    int32_t enabled;           // a profile is open on this device
    char output_path[256];     // the report path built by "log p"
    uint32_t last_cycles;      // device cycle counter at the previous boundary
    uint32_t last_pc;          // pc at the previous boundary
    uint64_t total_cycles;     // cycles counted since the profile started
    prof_access access[2 * prof_access_slots]; // reported since the boundary, and before it
    int32_t access_count[2];   // slots taken of each half
    prof_loop repeat;
    uint32_t sr;               // read at the previous boundary
    uint32_t lc, prev_lc;
    uint32_t la, prev_la;
    int32_t prev_repeat_state; // the repeat state at the previous boundary
    int32_t loop_flag;         // sr bit 15 at the previous boundary
    int32_t nesting;           // do-loop nesting as tracked at run time
    int32_t max_nesting;       // deepest nesting seen when a loop ended
    uint32_t stalls;           // pipeline stall events since the previous boundary
    uint32_t start_pc;         // sampled on the first cycle of the instruction
    uint32_t start_sr;
    uint32_t start_omr;
    int32_t sample_needed;     // the driver samples pc, sr and omr on the next cycle
    int32_t sample_valid;      // set by the first sample
    prof_data *data;           // null while no profile is kept
};

// One entry of the instruction history ring: the pc and up to ten words.
constexpr int dev_history_size = 32;
constexpr int dev_history_words = 11;
