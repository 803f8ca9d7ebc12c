// The JTAG side of a Relay server as core driver plug-ins see it: the
// callbacks of the host record, driving scan-chain models of chips either
// directly or through libportprobe.so on its simulated parallel port.
//
// Chain positions are multiplexed: host_select(n) connects the chain
// placed at position n to the cable, and the scans that follow reach it
// alone (a position without a chain answers all ones, as a cable with
// nothing behind it).  host_sync_scan_out reaches every placed chain, in
// position order.  Every chain is kept in Run-Test/Idle between calls.
//
// The host record's callbacks carry no context, so one host is active in
// a process at a time (relay_host_activate); the server calls one driver
// operation at a time.  The host counts host_recover and host_yield calls
// and, while recording, keeps every call with its scan bits for golden
// traces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jtag/jtag_chain.h"
#include "plugins/cdrv.h"
#include "portprobe/pp_sim_port.h"

enum relay_call_kind : uint8_t {
    relay_call_scan_io,
    relay_call_scan_out,
    relay_call_scan_in,
    relay_call_sync_scan_out,
    relay_call_tap_move,
    relay_call_select,
    relay_call_recover,
    relay_call_yield,
};

// One callback as a driver made it.
struct relay_call {
    relay_call_kind kind;
    bool dr = false;
    uint32_t bits = 0, end = 0;     // scans
    uint32_t arg = 0, arg2 = 0;     // move: state; select: position; recover: its two words
    std::vector<uint8_t> out, in;   // the bits shifted out and captured
};

enum relay_jtag_path : uint8_t { relay_jtag_direct, relay_jtag_portprobe };

// libportprobe.so as the host drives it.
struct relay_portprobe {
    void *handle = nullptr;
    int32_t (*open)(uint32_t port) = nullptr;
    void (*close)(void) = nullptr;
    int32_t (*reset_tap)(uint32_t trst, uint32_t end) = nullptr;
    int32_t (*state_move)(uint32_t state) = nullptr;
    void (*scan_io)(uint32_t, uint32_t, const uint8_t *, uint8_t *, uint32_t) = nullptr;
    void (*scan_out)(uint32_t, uint32_t, const uint8_t *, uint32_t) = nullptr;
    void (*scan_in)(uint32_t, uint32_t, uint8_t *, uint32_t) = nullptr;
    pp_sim_port port = {};
};

struct relay_host {
    std::vector<jtag_chain *> positions;   // by host_select position; null: nothing
    uint32_t selected = 0;
    relay_jtag_path path = relay_jtag_direct;
    relay_portprobe pp;

    bool recording = false;
    std::vector<relay_call> calls;
    uint64_t recovers = 0, yields = 0, selects = 0, scans = 0;

    // Called after the host did its part of a recover or a yield (a chip
    // model may act on them); `hook_ctx` is handed back.
    void (*on_recover)(void *ctx) = nullptr;
    void (*on_yield)(void *ctx) = nullptr;
    void *hook_ctx = nullptr;
};

// Puts `chain` at a position (replacing what was there) and moves its TAP
// to Run-Test/Idle.
void relay_host_place(relay_host &h, uint32_t position, jtag_chain *chain);

// Sends the host's scans through libportprobe.so at `module`, on simulated
// port 1 (PORTPROBE_SIM is set for it).  False with a message otherwise;
// the host then stays on the direct path.
bool relay_host_use_portprobe(relay_host &h, const std::string &module, std::string *error);

// Closes the port and unloads the module (nothing on the direct path).
void relay_host_close(relay_host &h);

// The host the callbacks serve from now on (null: none, every scan then
// captures ones).
void relay_host_activate(relay_host *h);

// The host record handed to cdrv_bind_host.
cdrv_host relay_host_record();

// A call as a line of a golden trace:
//   "IR4 6 -> D"      scan_io: bits shifted out, bits captured (hex)
//   "DR8 4A"          scan_out
//   "DR24 -> 012345"  scan_in
//   "sync IR4 3"      sync_scan_out
//   "move 2", "select 1", "recover 1 1", "yield"
// A scan whose end state is not Run-Test/Idle ends in " @<state>".
std::string relay_call_text(const relay_call &c);

// The recorded calls as text, and forgets them.
std::vector<std::string> relay_host_take_trace(relay_host &h);
