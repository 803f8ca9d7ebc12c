// The external-access wait of the cycle model: the signals with which the
// pipeline waits for a static external access (one byte each, in the
// context's signal block so that snapshots and state files carry them).
#pragma once

#include <cstdint>

struct cycle_ext_signals {
    uint8_t access;   // external accesses made since the last cycle start (at most 4)
    uint8_t count;    // wait-state cycles still to wait (at most 4 accesses of 33)
    uint8_t ack_hold; // the access waits for the acknowledge input
    uint8_t ack_seen; // the acknowledge as the synchronised input registered it
    uint8_t stall;    // the pipeline is held by the wait in this cycle
    uint8_t port_ws;  // the port's own wait-state hold, as its access counters set it
    uint8_t granted;  // the wait ended in this cycle: its access goes through
    uint8_t access_first; // external writes of this cycle's first half
    uint8_t bus_wait; // the access waits for the bus: port halted (omr bit 4) or not granted
    uint8_t bus_owned; // the port held the bus in the last cycle
    uint8_t port_read; // the port's own bus cycle is under way (it holds for it itself)
    uint8_t shadow;    // the count's cycles still to run for a fetch the port carries (check only)
    uint8_t shadow_on; // that count runs in this cycle
    uint8_t port_ws_d; // the port's hold as the last stall rule saw it
    uint8_t turn_wait; // the access waits for the port's own access under way (one bus)
    uint8_t wait_read; // the wait under way is a data read's (made when it ends)
    uint8_t ended;     // the wait ended in this cycle
    uint8_t words;     // words of a stack-extension transfer still to wait for, one count each
};

// The program fetches that the port carries for the pipeline: the port
// takes a fetch address into its request slot one cycle before the
// pipeline's fetch of it.  The word moves once: when the pipeline issues
// the fetch (the port's bus cycle for it then reads nothing more), or, for
// a word the port read first (fetched ahead), from here when the pipeline
// fetches it.  Two entries, as the port has two request slots.  Packed:
// the signal block is a block of bytes.
struct [[gnu::packed]] cycle_ext_fetch {
    uint32_t addr[2];  // the fetch address of each entry
    uint32_t word[2];  // the word the port read for it
    uint8_t state[2];  // 0 free, 1 queued in the port, 2 read by the port, 3 taken by the pipeline first
    uint8_t age[2];    // order of the entries: the older has the lower value
    uint8_t next_age;
};
static_assert(alignof(cycle_ext_fetch) == 1);

// The check of the port's own wait against the count.  Each run of held
// cycles of the port is compared with the count's run that began at most
// two cycles before it (the port starts its access in the cycle after it
// takes the request): the same length agrees, another length or no such
// run differs.  A count run that no port run meets is left uncompared
// (the port did not carry that access).  The first difference is kept
// with the last 32 cycles of both holds (bit 0 the newest).  Packed: the
// signal block is a block of bytes.
struct [[gnu::packed]] cycle_ext_check {
    uint32_t cycle;                   // cycles checked
    uint32_t count_start, count_len;  // the count's last run: its first cycle and length
    uint8_t count_on, count_met;      // it is under way; a port run met it
    uint8_t port_on;                  // the port's run is under way
    uint32_t port_start, port_len;    // the port's last run
    uint32_t trace_count, trace_port; // the last 32 cycles of each hold
    uint32_t runs_checked, differences, uncompared;
    uint32_t diff_cycle;                        // the first difference: the cycle its port run ended in,
    uint32_t diff_count, diff_port;             // the cycles each held,
    uint32_t diff_trace_count, diff_trace_port; // and the traces then
};
static_assert(alignof(cycle_ext_check) == 1);
