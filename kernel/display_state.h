// Display state of a device: the sorted, gap-free address-range lists that
// attach a value to every address of a memory region (display mode, display
// list, display format, I/O-file tags), the 16-entry rings in which the
// simulation logs memory reads and writes, the watch list operations and the
// kernel's case-insensitive name compares.
//
//   range list:  {v0, 0..e0} -> {v1, e0+1..e1} -> ... -> {vn, ..limit}
//                ascending, no gaps, neighbours differ; empty = 0 everywhere
#pragma once

#include <cstdint>

// One node of a range list.
struct dbg_range {
    uint32_t value;
    uint32_t start;
    uint32_t end; // inclusive
    dbg_range *next;
};

constexpr int dbg_ring_size = 16;
static_assert((dbg_ring_size & (dbg_ring_size - 1)) == 0, "ring indexes wrap by masking");

// The last 16 reads or writes of a region.
struct dbg_access_ring {
    uint32_t total; // accesses since the counts were last cleared (before a run)
    int32_t newest; // index of the newest entry, 0..15
    uint32_t count; // incremented with total in `epoch`; see dbg_ring_count
    uint32_t addr[dbg_ring_size];
    uint32_t tag[dbg_ring_size];
    uint64_t epoch; // the device's ring epoch (dev_debug) that count belongs to
};

// Display modes of a region's addresses.
enum dbg_display_mode : uint32_t {
    dbg_mode_off = 0,
    dbg_mode_on = 1,
    dbg_mode_read = 2,
    dbg_mode_rw = 3,
    dbg_mode_write = 4,
};

// Values of the display list.
enum dbg_shown : uint32_t { dbg_not_shown = 0, dbg_shown_plain = 1, dbg_shown_marked = 2 };

// Display state of one memory region of a device.
struct dbg_region_display {
    dbg_range *modes;    // dbg_display_mode per address
    dbg_range *shown;    // dbg_shown, rebuilt before each change display
    dbg_range *formats;  // display format 0-4 per address
    dbg_range *in_tags;  // tag of the input file bound to the address
    dbg_range *out_tags; // tag of the output file bound to the address
    dbg_access_ring writes;
    dbg_access_ring reads;
};

// Range lists.  Start and end must not lie beyond the list's limit (the
// limit given when the list was first filled); end below start wraps over
// the limit.  A failed node allocation ends the operation early and leaves
// a valid list.
void dbg_range_set(dbg_range **list, uint32_t start, uint32_t end, uint32_t limit, uint32_t value);
uint32_t dbg_range_get(const dbg_range *list, uint32_t address);
void dbg_range_free(dbg_range **list);
// Frees every list of a region's display state and clears its rings.
void dbg_region_display_free(dbg_region_display *rd);

// Records one access in a ring; `epoch` is the device's ring epoch.
// Forced inline for the fast run's tight loop.
inline __attribute__((always_inline)) void dbg_ring_record(dbg_access_ring *ring, uint32_t address, uint32_t tag, uint64_t epoch) {
    ring->total++;
    ring->count = (ring->epoch == epoch ? ring->count : 0) + 1;
    ring->epoch = epoch;
    uint32_t i = uint32_t(ring->newest + 1) & (dbg_ring_size - 1);
    ring->newest = int32_t(i);
    ring->addr[i] = address;
    ring->tag[i] = tag;
}
// Records an access for the memory display alone (its total and its
// entry) and not as one since the last boundary: the entries counted since
// the boundary stay the newest, so the walk of a memory breakpoint over
// them finds the same ones.
void dbg_ring_mark(dbg_access_ring *ring, uint32_t address, uint32_t tag, uint64_t epoch);
// The accesses recorded since the last instruction boundary (the clear
// steps the epoch, so a count of an older epoch is 0).
inline uint32_t dbg_ring_count(const dbg_access_ring &ring, uint64_t epoch) {
    return ring.epoch == epoch ? ring.count : 0;
}
// Address of the entry `age` accesses older than the newest (0 = newest).
uint32_t dbg_ring_address(const dbg_access_ring *ring, int age);

// Case-insensitive compares of register, region and device-type names:
// -1, 0 or 1 by the unsigned order of the lower-cased characters.
int dbg_strcasecmp(const char *a, const char *b);
int dbg_strncasecmp(const char *a, const char *b, int n);

// ------------------------------------------------ the current device's regions

// Tags over start..end in the input-tag (read_flag bit 0) or output-tag list
// of the region and of every region it covers.
void dbg_mem_tag_range(int read_flag, int region, uint32_t start, uint32_t end, uint32_t tag);
// The same for the display formats.
void dbg_mem_fmt_range(int region, uint32_t start, uint32_t end, uint32_t format);
// The class bits a row reaches with its tags, formats, modes and logged
// accesses: its own, and for a row over the whole of X or Y (internal and
// ROM classes) that space's external classes too.
uint32_t dbg_mem_row_reach(uint32_t class_bits);
// The display format tagged at an address (classified from the region's
// space); 0 when no region holds it.
uint32_t dbg_mem_fmt_get(int region, uint32_t address);
// The display modes of one region (the `display` command).
void dbg_mem_mode_range(int region, uint32_t start, uint32_t end, uint32_t mode);
// Logs one access in the rings of every region that holds it.
void dbg_mem_access_log(int32_t space, uint32_t address, int read_flag, uint32_t tag);
// The same for a caller that knows the row the address lies in (the
// region search's answer for the space and address).
void dbg_mem_access_log_row(int row, uint32_t address, int read_flag, uint32_t tag);
// The rows (bit n: row n) whose rings dbg_mem_access_log_row(row, address)
// records in; 0 when the type has more than 64 rows.
int dbg_mem_log_mask(int row, uint32_t address, uint64_t *rows);
// dbg_mem_log_rows (kernel/display_state_log.h) records an access in the
// rings of the rows of such a mask.
// Logs a write of a memory-mapped peripheral register (X peripheral space).
// While the debugger reads or writes a register (dbg_debugger_access), the
// change is marked for the memory display only: it is no access of the
// program's, and memory breakpoints do not see it.
void dbg_mem_touch_periph(uint32_t address);
// Set by the kernel's register access (dev_reg_read, dev_reg_write) while a
// group's get or set operation runs for the debugger.
extern int dbg_debugger_access;
// Rebuilds every region's display list from its modes and rings.
void dbg_mem_tags_rebuild();
// Empties the rings' instruction counts (every instruction boundary) or
// their totals as well (before a run).
void dbg_mem_rings_clear(int totals);

// ------------------------------------------------ the change display

// Register flag bits of the display.
enum dbg_reg_flag : uint32_t {
    dbg_reg_on = 0x10,
    dbg_reg_on_read = 0x20,
    dbg_reg_on_write = 0x40,
    dbg_reg_shown = 0x800,
    dbg_reg_radix_dec = 0x1000,
    dbg_reg_radix_hex = 0x4000,
    dbg_reg_radix_unsigned = 0x8000,
    dbg_reg_was_read = 0x40000,
    dbg_reg_was_written = 0x80000,
};

// Marks the registers to show, rebuilds the display lists and prints the
// change display.
void dbg_mark_changes(int show_watches);
void dbg_print_changes(int show_watches);
// Prints the watch list of the current device; installed by the commands.
extern void (*dbg_print_watches)();

// A (group, register) cursor over the current type's registers.
void dev_reg_next(int *reg, int *group);
void dev_reg_prev(int *reg, int *group);
