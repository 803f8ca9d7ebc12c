// The target adapter: the hardware debugger's primitive needs (registers
// and memory words, reset, go, halt, step, the core's state) as Relay
// requests on the core under debug, and the Relay's answers as three
// results.
//
// It holds three core handles, set when the connection opens: handle 1 is
// the core under debug (registers, memory, go, step, state); handle 0
// receives the state notifications and the second state query of each
// refresh; handle 2 names the chain (resets, and halts with a selector of
// 2 or more).  Handles 0 and 1 name the core at the chain position of the
// device under debug (position 0 unless the device was placed elsewhere);
// handle 2 is {connection, 0, 0}.
//
// Most operations end with a refresh of the caller's status record (a
// status request and state requests on handles 1 and 0).  Every status
// request on handle 1 ORs its bytes 0-4 into the five status counters of
// the current device (hw_set_status_counters), so that no event is lost
// between the readers of the counters.  The adapter prints nothing.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "hwtarget/relay_client.h"

enum hw_adapter_result : int32_t {
    hw_result_ok = 0,
    hw_result_timeout = 1, // the Relay client answered relay_network_timeout
    hw_result_failed = 2,
};

enum hw_device_status : uint32_t {
    hw_status_executing = 0,
    hw_status_stop = 1,
    hw_status_wait = 2,
    hw_status_debug = 3,
};

// What a refresh learnt.  When one of its requests fails, the fields it
// would have filled hold 0 (status bytes) or hw_status_stop and 1 (the
// statuses: neither running nor in debug mode as far as is known).
struct hw_target_status {
    uint32_t device_status;  // hw_device_status of handle 1
    uint32_t second_status;  // handle 0: 2 debug, 0 execute, 1 any other mode
    uint32_t status_byte[6]; // bytes 0-5 of handle 1's status request
    uint32_t device_known;   // 1 when handle 1's state request was answered
};

constexpr int hw_emport_count = 22;      // debug-port registers by block index
constexpr uint32_t hw_emport_relay_first = 61;
constexpr int hw_emport_unserved = 21;   // otlcr: not served by the Relay
constexpr int hw_emport_read_alone = 20; // read in a request of its own
constexpr uint32_t hw_relay_reg_pc = 45;
// One request's worth: a read of 4-byte words, a write of 4- or 2-byte
// words.  Callers move at most 256 words at a time.
constexpr int hw_max_read_words = int(relay_max_payload / 4);

// The connection the handles name.
void hw_adapter_attach(uint32_t connection);
relay_core_handle hw_core_handle(int index); // 0-2; any other names no connection
// Where handles 0 and 1 point: the chain position of the device under
// debug, asked at every request (null: position 0).
void hw_adapter_core_source(uint32_t (*core_of_current)());
// The cores on converter 0's chain as the connection found them (1 until
// set), with their core types (core_type_id; 2 when not given).
void hw_adapter_set_chain_length(uint32_t cores);
void hw_adapter_set_chain(const uint32_t *types, uint32_t cores);
uint32_t hw_adapter_chain_length();
uint32_t hw_adapter_core_type(uint32_t position); // 0 beyond the chain
// Marks the core of the device under debug running (after a reconnection
// found it so), so that polls ask it for its state.
void hw_adapter_set_running(bool running);
bool hw_adapter_running();
// Five counters of the device the kernel works on, or null.
void hw_set_status_counters(uint32_t *counters);

// Registers.  Values are host-order words; `status` may be null.
int hw_read_emport_regs(int device, int first, int count, uint32_t *values,
                        hw_target_status *status);
int hw_write_emport_regs(int device, int first, int count, const uint32_t *values,
                         hw_target_status *status);
int hw_read_core_regs(int device, uint32_t first, int count, uint32_t *values,
                      hw_target_status *status);
int hw_write_core_regs(int device, uint32_t first, int count, const uint32_t *values,
                       hw_target_status *status);

// Memory words: space 0 program, 1 X, 2 Y; word addresses.
int hw_read_target_words(int device, uint32_t space, uint32_t address, int count,
                         uint32_t *values, hw_target_status *status);
int hw_write_target_words(int device, uint32_t space, uint32_t address, int count,
                          const uint32_t *values, hw_target_status *status);
int hw_fill_target_words(int device, uint32_t space, uint32_t address, int count, uint32_t value,
                         hw_target_status *status);

// Run control.  The pipeline words that go and resume receive are run
// control's and are not sent.
int hw_relay_go(int device, uint32_t insn_word, uint32_t second_word, hw_target_status *status);
int hw_relay_go_at(int device, uint32_t pc, hw_target_status *status);
int hw_relay_resume(int device, uint32_t insn_word, uint32_t second_word,
                    hw_target_status *status);
int hw_relay_halt(int device, int selector, hw_target_status *status);
int hw_relay_step(int device, uint32_t count, hw_target_status *status);
// Mode 0 resets and lets the core run, mode 3 resets into debug mode; the
// selector is 0 or 2.
int hw_set_reset_mode(int device, int selector, int mode, hw_target_status *status);
int hw_relay_poll_stop(int device, int *stopped);
// The refresh and its device status: 0 when the state request on handle 1
// was answered (the status request and the state of handle 0 may still
// have failed), else its failure.
int hw_relay_get_state(int device, uint32_t *device_status, hw_target_status *status);

// The command converter of a device (hw_adapter_cc.cpp): its memories
// (space 0 p, 1 x, 2 y; 16-bit addresses, 24-bit words) and its Emport
// sequence.  No refresh follows: the core is not touched.  A run beyond
// the 64K words of a space fails before anything is sent.
int hw_cc_read_words(int device, uint32_t space, uint32_t address, int count, uint32_t *values);
int hw_cc_write_words(int device, uint32_t space, uint32_t address, int count,
                      const uint32_t *values);
int hw_cc_fill_words(int device, uint32_t space, uint32_t address, int count, uint32_t value);
int hw_cc_execute(int device);
int hw_cc_wait(int device, uint32_t *yptr);
int hw_cc_stop(int device);

// Housekeeping: 0 success, 2 failure.
int hw_refresh_core_status(hw_target_status *status);
int hw_relay_status(int selector, uint32_t values[6]);
int hw_relay_notify(int selector, uint32_t value);
int hw_notify_state(int which, uint32_t value);
int hw_set_clock(int selector, uint32_t khz);
int hw_relay_version(char *text, size_t size);
int hw_set_relay_timeout(uint32_t seconds);
int hw_close_relay();
