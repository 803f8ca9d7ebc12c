// The external-access wait of the cycle model: the signals with which the
// pipeline waits for a static external access (one byte each, in the
// context's signal block so that snapshots and state files carry them).
#pragma once

#include <cstdint>

struct cycle_ext_signals {
    uint8_t access;   // an external access was made since the last cycle start
    uint8_t count;    // wait-state cycles still to wait (at most 33)
    uint8_t ack_hold; // the access waits for the acknowledge input
    uint8_t ack_seen; // the acknowledge as the synchronised input registered it
    uint8_t stall;    // the pipeline is held by the wait in this cycle
    uint8_t port_ws;  // the port's own wait-state hold, as its access counters set it
    uint8_t granted;  // the wait ended in this cycle: its access goes through
    uint8_t access_first; // an external write of this cycle's first half
    uint8_t bus_wait; // the access waits for the bus: port halted (omr bit 4) or not granted
    uint8_t bus_owned; // the port held the bus in the last cycle
};
