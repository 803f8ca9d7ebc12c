// The Relay client: a table of TCP connections to Relay servers, the
// transaction that pairs a request with its reply, one request function
// per opcode, and the library-directory settings.
//
// Every call answers a relay_status (relay_ok for success) and nothing is
// thrown.  The client knows nothing of devices: the target adapter is its
// caller.  Replies are untrusted: a length word out of range breaks the
// connection (later requests answer relay_network_fault), a payload unlike
// what the opcode expects answers relay_cc_fault, and no count passes the
// storage the caller gave.  The slot's time-out bounds a whole transaction,
// and the user's break cuts it short.
// The protocol has no authentication; the hello version and the echo of
// sequence number and opcode are the only checks of the peer.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "hwtarget/relay_wire.h"

constexpr uint32_t relay_slot_count = 20;
constexpr uint32_t relay_lib_dir_max = 4096;

// ---- Connections

// Opens a connection and shakes hands.  `address` is a host (dotted IPv4
// or a name) or "server:host" (any word starting with "ser", any case).
// Prints a diagnostic on standard output when the host is not found or the
// socket cannot be set up.
relay_status relay_connect(const char *address, uint32_t port, uint32_t seconds,
                           uint32_t *slot);
relay_status relay_disconnect(uint32_t slot);
relay_status relay_set_timeout(uint32_t slot, uint32_t seconds);
relay_status relay_check_handle(uint32_t slot); // relay_invalid_handle beyond the table

// What went wrong on a connection, for the commands to tell the user.
enum relay_trouble : uint8_t {
    relay_trouble_none,
    relay_trouble_timeout,     // a request got no reply within the time-out
    relay_trouble_interrupted, // the user cut a wait short
    relay_trouble_lost,        // the byte stream is lost: the connection is broken
};
// A wait that has lasted this long ends when the flag given to
// relay_set_break_flag is set (the user's break), as a time-out would.
constexpr int64_t relay_break_grace_ms = 200;
void relay_set_break_flag(volatile int *flag);
// After a time-out or an interruption every request on the slot answers
// relay_network_timeout at once, without sending, until this is called
// (by the command level, before each command).  It also drops a trouble
// not taken yet, except a lost connection.
void relay_clear_stall(uint32_t slot);
// Whether the connection is broken, with the reason ("the Relay closed
// the connection").
bool relay_connection_lost(uint32_t slot, char *why, size_t size);
// The trouble met since the last call, with its text for the user ("The
// Relay did not answer within 30 s", "Wait for the Relay interrupted",
// "Relay connection lost: ..."), and forgets it.
relay_trouble relay_take_trouble(uint32_t slot, char *text, size_t size);

// The sender and the receiver, each bounded by an absolute deadline
// (tcp_now_ms).  A received message stays valid until the next receive on
// the slot.
relay_status relay_send(uint32_t slot, uint32_t length, const uint8_t *bytes, int64_t deadline);
relay_status relay_receive(uint32_t slot, int64_t deadline, const uint8_t **message,
                           uint32_t *length);

struct relay_reply {
    relay_reply_header header;
    const uint8_t *payload; // inside the slot's receive store
    uint32_t payload_length;
};

// Sends `request` (words 0 and 11 are filled in here) with its payload on
// the slot named by word 2 and waits for its reply, dropping event
// messages and late replies (to requests before this one: a duplicate, or
// the reply to a request that timed out).  Answers the reply's status,
// relay_invalid_sequence when the reply answers a request not yet sent,
// relay_cc_fault when it answers another opcode, or the failure of sending
// or receiving (also written to the reply's status word).
relay_status relay_transact(relay_request_header *request, const uint8_t *payload,
                            uint32_t payload_length, relay_reply *reply);

// ---- Requests on a connection (opcode in the comment)

relay_status relay_req_text(uint32_t connection, const char *text);          //  0
relay_status relay_req_set_word(uint32_t connection, uint32_t value);        //  1
relay_status relay_req_query_pair(uint32_t connection, uint32_t *first,      //  2
                                  uint32_t *second);
relay_status relay_req_query_value(uint32_t connection, uint32_t value,     //  3
                                   uint32_t *first, uint32_t *second);
// Up to `capacity` triples of three words.
relay_status relay_req_list_triples(uint32_t connection, uint32_t capacity, //  4
                                    uint32_t *count, uint32_t *triples);
// `types` holds `count` core-type words; `triples` three words for each 0
// among them (the third word travels little-endian).
relay_status relay_req_set_chain(uint32_t connection, uint32_t converter,  //  5
                                 uint32_t count, const uint32_t *types,
                                 const uint32_t *triples);
relay_status relay_req_reset_debug(uint32_t connection, uint32_t argument); // 10
relay_status relay_req_reset_run(uint32_t connection, uint32_t argument);   // 11
relay_status relay_req_go_multi(uint32_t count, const relay_core_handle *handles); // 19
relay_status relay_req_set_27(uint32_t connection, uint32_t value);         // 27
relay_status relay_req_set_29(uint32_t connection, uint32_t value);         // 29
// The chain of a converter: its count always; its core types when `types`
// is given (room for `type_capacity`), and the triples of its non-core
// members when `triples` is given (room for `triple_capacity` triples).
relay_status relay_req_get_chain(uint32_t connection, uint32_t converter,  // 34
                                 uint32_t *count, uint32_t type_capacity, uint32_t *types,
                                 uint32_t triple_capacity, uint32_t *triples);
relay_status relay_req_hello(uint32_t connection, uint32_t *major,          // 37
                             uint32_t *minor);
relay_status relay_req_list_values(uint32_t connection, uint32_t capacity, // 44
                                   uint32_t *count, uint32_t *values);

// ---- Requests on a core

relay_status relay_req_set_clock(relay_core_handle h, uint32_t clock);        //  6
relay_status relay_req_get_version(relay_core_handle h, uint32_t *major,      //  7
                                   uint32_t *minor);
relay_status relay_req_put_word(relay_core_handle h, uint32_t argument,       //  8
                                uint32_t value);
relay_status relay_req_get_state(relay_core_handle h, relay_core_mode *mode); //  9
// Memory: `byte_count` bytes of words of `bytes_per_word` bytes; a fill
// sends one word and fills `byte_count` bytes.
relay_status relay_req_read_memory(relay_core_handle h, uint32_t space,       // 13
                                   uint32_t bytes_per_word, uint32_t address,
                                   uint32_t byte_count, uint8_t *bytes);
relay_status relay_req_write_memory(relay_core_handle h, uint32_t space,      // 14
                                    uint32_t bytes_per_word, uint32_t address,
                                    uint32_t byte_count, const uint8_t *bytes);
relay_status relay_req_fill_memory(relay_core_handle h, uint32_t space,       // 15
                                   uint32_t bytes_per_word, uint32_t address,
                                   uint32_t byte_count, const uint8_t *word);
relay_status relay_req_read_registers(relay_core_handle h, uint32_t first,    // 16
                                      uint32_t count, uint32_t *values);
relay_status relay_req_write_registers(relay_core_handle h, uint32_t first,   // 17
                                       uint32_t count, const uint32_t *values);
relay_status relay_req_go(relay_core_handle h);                               // 18
relay_status relay_req_halt(relay_core_handle h);                             // 20
relay_status relay_req_step(relay_core_handle h, uint32_t count);             // 22
// Up to `count` values; *got gives how many came.
relay_status relay_req_read_list(relay_core_handle h, uint32_t count,         // 24
                                 uint32_t *got, uint32_t *values);
relay_status relay_req_write_list(relay_core_handle h, uint32_t count,        // 25
                                  const uint32_t *values);
relay_status relay_req_query_two(relay_core_handle h, uint32_t *first,        // 26
                                 uint32_t *second);
// Scans of `bits` bits, (bits + 7) / 8 bytes each way.
relay_status relay_req_scan_out(relay_core_handle h, uint32_t arg9,           // 30
                                uint32_t arg10, uint32_t bits, const uint8_t *out);
relay_status relay_req_scan_in(relay_core_handle h, uint32_t arg9,            // 31
                               uint32_t arg10, uint32_t bits, uint8_t *in);
relay_status relay_req_scan_io(relay_core_handle h, uint32_t arg9,            // 32
                               uint32_t arg10, uint32_t bits, const uint8_t *out,
                               uint8_t *in);
relay_status relay_req_tap_move(relay_core_handle h, uint32_t argument);      // 33
relay_status relay_req_notify(relay_core_handle h, uint32_t value);           // 35
relay_status relay_req_get_status(relay_core_handle h, uint8_t bytes[16]);    // 36
// The command converter's sequence (see relay_cc_space in relay_wire.h):
// start, wait for its stop (*yptr: where it stopped; may be null), stop.
relay_status relay_req_cc_execute(relay_core_handle h);                       // 38
relay_status relay_req_cc_wait(relay_core_handle h, uint32_t *yptr);          // 39
relay_status relay_req_cc_stop(relay_core_handle h);                          // 41
relay_status relay_req_read_values(relay_core_handle h, uint32_t first,       // 40
                                   uint32_t count, uint32_t *values);
// Sends `text` (cut at 65535 characters) with its terminating zero; the
// reply text goes to `buffer` when one is given, zero-terminated when room
// is left.
relay_status relay_req_command_text(relay_core_handle h, const char *text,    // 43
                                    char *buffer, uint32_t size);

// Whether n records of 16 (or 12) bytes fit a payload: 1, else
// relay_data_overflow.
relay_status relay_list_fits16(uint32_t n);
relay_status relay_list_fits12(uint32_t n);

// ---- Library directory of a Relay on this machine

// Keeps `path` when it names a directory (relay_library_not_found and an
// empty directory otherwise; relay_invalid_parameter beyond 4096
// characters).
relay_status relay_set_lib_dir(const char *path);
const char *relay_lib_dir();
// Sets RELAY_LIB_PATH in the process environment.
relay_status relay_set_lib_path_env(const char *directory);
