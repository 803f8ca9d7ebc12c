// The core driver plug-in interface between a Relay server and the
// plug-ins that run one kind of processor core over JTAG.
//
// A plug-in is a shared library exporting one or more `cdrv_record`s as
// data with C linkage.  The server binds its JTAG services to a record
// through slot 0, attaches the devices of the chain, then inspects and runs
// each core through the other slots.  A driver never touches hardware: every
// scan, TAP move and chain selection goes through the callbacks of the host
// record it was given.
//
// Call order a driver relies on:
//   1. cdrv_bind_host once, before any operation that scans (a second call
//      replaces the kept record);
//   2. cdrv_attach_device with 0, 1, 2 ... for each device of this core type;
//   3. per device: cdrv_select (or the host's own host_select), then
//      cdrv_get_state, cdrv_halt or cdrv_enter_debug, register and memory
//      operations (which need debug mode), cdrv_go or cdrv_step;
//   4. cdrv_release_devices(0) when the devices go away.
// cdrv_open, cdrv_get_info and cdrv_get_pattern_table need no device.
//
// Layout: natural layouts of the platform, fields in the order below.  A
// record passes between a server and a plug-in built for the same platform
// only; nothing here is written to a file or sent on a wire.
#pragma once

#include "hwtarget/relay_codes.h"

#include <stddef.h>
#include <stdint.h>

// Marks a record a plug-in exports; everything else in a plug-in is hidden.
#define CDRV_EXPORT extern "C" __attribute__((visibility("default")))

// The version a server expects in every record it uses.
enum : uint32_t { cdrv_interface_version = 1 };

// Core type numbers, shared by the Relay and the debuggers.
enum : uint32_t {
    cdrv_type_cedar = 1,
    cdrv_type_dogwood = 2,
    cdrv_type_dual_sync = 10,
    cdrv_type_dual_dsp = 11,
    cdrv_type_dual_mcu = 12,
};

// Every driver operation returns a relay_status and reports the core's
// mode as a relay_core_mode: the Relay's own numbering.

// TAP states of the move and scan callbacks.  As the start of a move, 4 and
// 5 stand for Exit1-DR and Exit1-IR, where a scan leaves the TAP.
enum : uint32_t {
    tap_test_logic_reset = 0,
    tap_run_test_idle = 1,
    tap_pause_dr = 2,
    tap_pause_ir = 3,
    tap_shift_dr = 4,
    tap_shift_ir = 5,
};

// Memory spaces of the DSP drivers.
enum : uint32_t { cdrv_space_p = 0, cdrv_space_x = 1, cdrv_space_y = 2, cdrv_space_l = 3 };

// Counts from the server are untrusted.  A memory slot refuses (6) a run
// of words that does not lie within the space, rather than wrapping the
// address or writing past the words the caller's buffer holds; a step slot
// refuses more instructions than its core's 16-bit trace counter counts;
// and every wait for a core polls a bounded number of times.
constexpr bool cdrv_run_fits(uint32_t address, uint64_t words, uint64_t space_words)
{
    return words == 0 || (address < space_words && words <= space_words - address);
}
constexpr int32_t cdrv_step_max = 65536;

// The host record: 17 words given by value to cdrv_bind_host and kept by the
// driver.  The callbacks have the signatures of portprobe's exports, so a
// server may put those in directly.  Scan buffers belong to the caller: bit
// i of a scan is bit i%8 of byte i/8, bit 0 shifted first; `dr` 1 takes the
// data register path, 0 the instruction register path; `end` is a TAP state
// above.  Drivers ignore the callbacks' results.  Words without a name here
// are the server's: kept with the rest, never called or read by a driver.
struct cdrv_host {
    // 0: lets the driver retry after a failed status read or halt; called
    // as (1, 1), TRST pulse and end state as portprobe's reset_tap takes them.
    int32_t (*host_recover)(uint32_t trst, uint32_t end);
    // 1: moves the TAP to a state.
    int32_t (*host_tap_move)(uint32_t state);
    void *host_word2;
    // 3: shifts `out` in while capturing TDO into `in`, then moves to `end`.
    void (*host_scan_io)(uint32_t dr, uint32_t bits, const uint8_t *out, uint8_t *in,
                         uint32_t end);
    // 4: shifts `out` in, then moves to `end`.
    void (*host_scan_out)(uint32_t dr, uint32_t bits, const uint8_t *out, uint32_t end);
    // 5: captures `bits` bits of TDO into `in` (shifting ones), then moves to `end`.
    void (*host_scan_in)(uint32_t dr, uint32_t bits, uint8_t *in, uint32_t end);
    void *host_word6;
    // 7: a scan out that reaches the whole chip rather than the selected core.
    void (*host_sync_scan_out)(uint32_t dr, uint32_t bits, const uint8_t *out, uint32_t end);
    void *host_word8;
    // 9: called while a driver polls a core, so the server can do other work.
    void (*host_yield)(void);
    void *host_word10;
    // 11: the scans that follow address the core at this chain position.
    void (*host_select)(uint32_t position);
    void *host_word12, *host_word13, *host_word14, *host_word15, *host_word16;
};

enum { cdrv_info_taps = 10 };

// The information record a driver fills through slot 4.  The server owns it;
// a driver writes only the count and the descriptions it reports.
struct cdrv_info {
    uint32_t tap_count;                             // descriptions that follow
    uint32_t tap_word[cdrv_info_taps];
    uint32_t ir_length[cdrv_info_taps];             // instruction register bits
    const uint32_t *status_insn[cdrv_info_taps];    // code of the status instruction
    const uint32_t *request_insn[cdrv_info_taps];   // code of the debug request
};

// The 24 operation slots.  Every operation returns a relay_status; `device`
// is the index the server gave cdrv_attach_device.  Out pointers and
// buffers belong to the caller and are used only during the call.  A slot
// a record does not offer is null and is never called.
struct cdrv_ops {
    void (*cdrv_bind_host)(cdrv_host host);                                      // 0
    relay_status (*cdrv_open)(void);                                             // 1
    relay_status (*cdrv_set_param)(uint32_t device, uint32_t index, uint32_t value);
    relay_status (*cdrv_get_state)(uint32_t device, relay_core_mode *mode);     // 3
    relay_status (*cdrv_get_info)(uint32_t device, cdrv_info *info);
    relay_status (*cdrv_get_pattern_table)(uint32_t *length, const uint32_t **pattern,
                                           uint32_t *flag);                      // 5
    relay_status (*cdrv_select)(uint32_t device);
    relay_status (*cdrv_enter_debug)(uint32_t device, uint32_t reload);          // 7
    // Memory: space (cdrv_space_*), bytes per word, address, byte count and a
    // buffer of words one after the other, most significant byte first.
    relay_status (*cdrv_read_memory)(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                                     uint32_t address, uint32_t count, uint8_t *buffer);
    relay_status (*cdrv_write_memory)(uint32_t device, uint32_t space,
                                      uint32_t bytes_per_word, uint32_t address,
                                      uint32_t count, const uint8_t *buffer);   // 9
    relay_status (*cdrv_fill_memory)(uint32_t device, uint32_t space, uint32_t bytes_per_word,
                                     uint32_t address, uint32_t count, const uint8_t *value);
    relay_status (*cdrv_read_register)(uint32_t device, uint32_t number, uint32_t *value);
    relay_status (*cdrv_write_register)(uint32_t device, uint32_t number, uint32_t value);
    relay_status (*cdrv_go)(uint32_t device);                                    // 13
    relay_status (*cdrv_halt)(uint32_t device);
    relay_status (*cdrv_step)(uint32_t device, int32_t count);                   // 15
    relay_status (*cdrv_query_one)(uint32_t a, uint32_t b, uint32_t *out);
    relay_status (*cdrv_reserved17)(void);                                       // 17
    relay_status (*cdrv_query_two)(uint32_t a, uint32_t *out1, uint32_t *out2);
    relay_status (*cdrv_reserved19)(uint32_t a);                                 // 19
    relay_status (*cdrv_reset_system)(void);
    relay_status (*cdrv_attach_device)(uint32_t index);                          // 21
    relay_status (*cdrv_release_devices)(uint32_t flag);
    relay_status (*cdrv_reserved23)(void);                                       // 23: null
};

enum { cdrv_name_size = 32 };

// An exported core driver record.  `name` points at `name_text` of the same
// record.
struct cdrv_record {
    uint32_t core_type_id;
    const char *name;
    uint32_t interface_version;   // cdrv_interface_version
    uint32_t aux;                 // a per-record constant only the server reads
    cdrv_ops ops;
    char name_text[cdrv_name_size];
};

static_assert(sizeof(cdrv_host) == 17 * sizeof(void *), "the host record is 17 words");
static_assert(offsetof(cdrv_host, host_scan_io) == 3 * sizeof(void *));
static_assert(offsetof(cdrv_host, host_sync_scan_out) == 7 * sizeof(void *));
static_assert(offsetof(cdrv_host, host_yield) == 9 * sizeof(void *));
static_assert(offsetof(cdrv_host, host_select) == 11 * sizeof(void *));
static_assert(sizeof(cdrv_ops) == 24 * sizeof(void *), "24 operation slots");
static_assert(offsetof(cdrv_ops, cdrv_read_memory) == 8 * sizeof(void *));
static_assert(offsetof(cdrv_ops, cdrv_read_register) == 11 * sizeof(void *));
static_assert(offsetof(cdrv_ops, cdrv_step) == 15 * sizeof(void *));
static_assert(offsetof(cdrv_ops, cdrv_reset_system) == 20 * sizeof(void *));
static_assert(offsetof(cdrv_ops, cdrv_reserved23) == 23 * sizeof(void *));
static_assert(offsetof(cdrv_record, name) < offsetof(cdrv_record, interface_version));
static_assert(offsetof(cdrv_record, interface_version) < offsetof(cdrv_record, aux));
static_assert(offsetof(cdrv_record, aux) < offsetof(cdrv_record, ops));
static_assert(offsetof(cdrv_record, ops) < offsetof(cdrv_record, name_text));
static_assert(offsetof(cdrv_info, ir_length) < offsetof(cdrv_info, status_insn));
static_assert(offsetof(cdrv_info, status_insn) < offsetof(cdrv_info, request_insn));
