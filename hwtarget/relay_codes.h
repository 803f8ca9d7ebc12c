// The Relay's status codes and core modes: the status word of every reply,
// the result of every Relay client call, and the mode a state request
// reports.  A Relay server and its core drivers answer in the same
// numbering.
#pragma once

#include <stdint.h>

typedef uint32_t relay_status;
enum : relay_status {
    relay_ok = 0,
    relay_unimplemented = 1,
    relay_network_timeout = 2,
    relay_network_fault = 3,
    relay_cable_disconnected = 4,
    relay_core_not_responding = 5,
    relay_invalid_parameter = 6,
    relay_invalid_handle = 7,
    relay_library_not_found = 8,
    relay_core_not_in_debug = 9,
    relay_connection_refused = 10,
    relay_max_converters = 11,
    relay_api_below_minimum = 12,
    relay_relay_below_minimum = 13,
    relay_invalid_sequence = 14,
    relay_cc_timeout = 18,
    relay_cc_fault = 19,
    relay_internal_failure = 21,
    relay_data_overflow = 22,
    relay_status_count = 37, // codes 0-36 have texts
};

typedef uint32_t relay_core_mode;
enum : relay_core_mode {
    relay_mode_debug = 0,
    relay_mode_execute = 1,
    relay_mode_sleep = 2,
    relay_mode_wait = 3,
    relay_mode_undefined = 4,
};

// The texts of the codes.  The fall-back texts ("Invalid error code 0x%X",
// "Invalid mode 0x%X", "Unknown core type %d") are formatted into a buffer
// per lookup that the next fall-back of the same lookup overwrites.
const char *relay_error_text(relay_status code);
const char *relay_mode_text(relay_core_mode mode);
const char *relay_core_type_text(uint32_t id);
