// relaysim: a Relay stand-in serving simulated chips.  It listens on the
// loopback interface, speaks the Relay wire protocol (hwtarget/relay_wire.h)
// to any number of clients, and runs each request on converter 0, whose
// chain holds simulated chips served by the core driver plug-ins, loaded
// with dlopen and bound to the plug-in host (relay_host.h) on the direct
// path or through libportprobe.so's simulated parallel port.
//
// Chains served (--chain):
//   2       one dogwood core (libdogwoodcore.so), the simulated dogwood
//           chip at host position 1
//   2,2...  up to 8 simulated dogwood chips daisy-chained at host position
//           1, core i the i-th TAP from TDO (the driver's device i), each
//           chip a device of its own
//   11,12   the dual-core chip (libdualcore.so, direct path only): core 0
//           its DSP core, the simulated dogwood chip at position 1, core 1
//           its MCU core, the MCU model at position 2.  The chip's
//           synchronization object (type 10) is no core of the chain: the
//           server opens it, selects the chip through it and attaches it,
//           which sets the MCU driver up for the chip revision.
// Before each driver operation on a core the server calls the core's
// select slot, so that the scans reach that core.
//
// Requests and what serves them:
//   37 hello          the client's connection word is kept; a client major
//                     version below 4 answers 12
//   5, 34             the chain: set must name the chain served, get lists it
//   6, 7              the clock (kept), the server's version
//   9                 driver get_state
//   10, 11            a chip reset with (then enter_debug with reload) or
//                     without debug request, on every core of the chain
//   13-15             driver memory slots, with the words as sent; on
//                     spaces 16-18 converter 0's memories p, x, y
//   38, 39, 41        converter 0's sequence: start, wait for its stop, stop
//                     (relaysim_converter; --converter off: 1 for these)
//   16, 17            driver register slots, one register at a time
//   18, 20, 22        driver go, halt, step
//   35                notify: 0, 1 and 2 are recorded, 5 arms a delayed go
//                     (started from the control channel)
//   36                16 status bytes (below)
//   others            1, after the checks
// Every request is checked before it runs: a request before the hello, a
// handle naming another connection, converter or core answers 7; a payload
// or argument unlike the opcode's answers 6; a count beyond one message 22.
// A length word out of the request limits loses the stream: the client is
// dropped.  The protocol has no authentication, which is why relaysim binds
// loopback only.
//
// Status bytes of a core (opcode 36):
//   0  the core's mode as last seen (relay_core_mode)
//   1  1: the core stopped by itself after a go or a step
//   2  1: its run state changed (debug mode entered or left)
//   3  1: it was reset by an outside event (the control channel)
//   4  1: a delayed go is armed
//   5  the last notify value recorded (0, 1, 2), 255 before any
// Bytes 1-3 are cleared once a status request has reported them.  When a
// running core stops by itself the server also sends every client an event
// message (opcode 28, word 3 the core, word 4 its mode).
//
// One thread: one request runs at a time; between requests the loop lets
// running cores run by asking their drivers for the state, except in
// lock-step mode (--lockstep N), where a running core advances N
// instructions at each scan that a client's request makes, so that a run
// stops at the same request every time.
//
// No peer can hold the others up: each turn of the loop serves at most
// relaysim_round_requests requests of a client (fewer when they take
// relaysim_round_ms), replies wait in the
// client's queue until its socket takes them (a client owing more than
// relaysim_queue_high gets no further requests served until it reads), a
// client that leaves a request half sent or its replies unread for
// --client-timeout seconds is dropped, connections beyond --max-clients
// are closed at once, and at the descriptor limit a waiting connection is
// accepted and closed through a descriptor held in reserve.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hwtarget/relay_wire.h"
#include "platform/jtag/dogwood_chip.h"
#include "platform/jtag/jtag_chain.h"
#include "platform/jtag/mcu_chip.h"
#include "platform/relay/relay_host.h"
#include "platform/relay/relay_plugin.h"

// The version relaysim reports in hello and version replies.
constexpr uint32_t relaysim_major = 4;
constexpr uint32_t relaysim_minor = 3;
constexpr uint32_t relaysim_status_bytes = 16;
constexpr uint8_t relaysim_no_note = 255;
constexpr size_t relaysim_dogwood_max = 8;   // dogwood chips on one chain
// No client holds the server for long: at most this many connections (one
// more is closed as soon as it is accepted); a client that leaves a
// request half sent, or its replies unread, for the time-out is dropped.
constexpr uint32_t relaysim_max_clients = 64;
constexpr uint32_t relaysim_client_timeout_s = 10;
// Requests served of one client before the others get their turn, and the
// time its requests may take in one turn (at least one is served).
constexpr int relaysim_round_requests = 16;
constexpr int64_t relaysim_round_ms = 20;
// Reply bytes queued for a client beyond which its requests wait until it
// reads; and the most it may owe at all (events included) before it is
// dropped.
constexpr size_t relaysim_queue_high = 4 * relay_max_reply;
constexpr size_t relaysim_queue_limit = 64 * relay_max_reply;

struct relaysim_options {
    uint16_t port = relay_default_port;       // 0: an ephemeral port
    std::string port_file;                    // the port taken is written here
    std::string control;                      // control socket path, or none
    std::vector<uint32_t> chain = {2};        // core types of converter 0
    std::string type = "dogwood-a";           // simulated chip type
    relay_jtag_path jtag = relay_jtag_direct;
    std::string lib_path;                     // plug-in folder
    uint32_t lockstep = 0;                    // instructions per scan; 0: batches
    bool converter = true;                    // --converter off: no converter model
    uint32_t max_clients = relaysim_max_clients;
    uint32_t client_timeout_s = relaysim_client_timeout_s;
};

// Converter 0's own memories and Emport sequence engine (our model of a
// command converter; the chips are not touched).  Memories 0 p, 1 x, 2 y
// of 64K 24-bit words; x:$2 holds YPTR, x:$4 XPTR.  A started sequence
// runs while a client waits for it: from the entry at YPTR, an entry of
// kind 1 ends it there (status 0); kind 2 moves XPTR on by the type's
// operand step and YPTR by 1; kind 10 moves YPTR by 1; kind 4 moves YPTR
// by the type's long step; any other kind ends it with status 6.
struct relaysim_converter {
    std::vector<uint32_t> mem[3];
    bool running = false;
    relay_status result = relay_ok;      // how the last run ended
    uint32_t stop_yptr = 0;
    uint32_t xptr_step = 2, long_step = 3;
};
constexpr uint32_t relaysim_cc_yptr = 2, relaysim_cc_xptr = 4;
// Entries one wait walks at most before answering "still running" (18).
constexpr uint32_t relaysim_cc_budget = 1u << 20;

// The options of the command line (argv[0] is skipped).  `lib_path` starts
// as `default_lib_path` (RELAY_LIB_PATH or the build's plug-in folder).
// False with a message in `error` (an unknown option is named as such);
// `help` set for --help, `version` for --version.
bool relaysim_parse(int argc, const char *const *argv, const std::string &default_lib_path,
                    relaysim_options *o, bool *help, bool *version, std::string *error);
extern const char relaysim_usage[];
extern const char relaysim_version_text[];

// One core of the chain and what the server knows of it.
struct relaysim_core {
    uint32_t type = 0;
    const cdrv_record *record = nullptr;
    uint32_t device = 0;                 // the driver's device index
    dogwood_chip chip;                   // a DSP core's chip (types 2 and 11)
    mcu_chip mcu;                        // the MCU core's model (type 12)
    relay_core_mode mode = relay_mode_debug;
    bool running = false;                // left debug mode by go, step or reset
    bool armed = false;                  // notify 5 seen, go not yet started
    uint8_t stopped_self = 0, changed = 0, outside_reset = 0;
    uint8_t last_note = relaysim_no_note;
    uint32_t clock = 0;                  // word 8 of the last clock request
    std::vector<uint32_t> notes;         // the last values 0, 1, 2 as they came
};
constexpr size_t relaysim_notes_kept = 16;

// A client connection.  Its replies and events go into `out` and leave
// as the socket takes them: no client's slow reading holds the server.
struct relaysim_client {
    int fd = -1;
    relay_inbox in;
    bool greeted = false;
    uint32_t connection = 0;             // word 2 of its hello
    std::vector<uint8_t> out;            // bytes owed to the client
    size_t out_sent = 0;                 // of `out`, already sent
    bool ended = false;                  // it ended its sending side
    bool backlog = false;                // whole requests wait for its next turn
    int64_t heard_ms = 0;                // when its last bytes came
    int64_t taken_ms = 0;                // when it last took bytes owed to it
};

struct relaysim_control_conn {
    int fd = -1;
    std::string line;
};

struct relaysim_server {
    relaysim_options options;
    relay_host host;
    jtag_chain chain;                    // position 1: the DSP chips
    jtag_chain mcu_chain;                // position 2: the dual-core chip's MCU
    relay_plugin plugin;
    const cdrv_record *sync = nullptr;   // the dual-core chip's synchronization object
    std::vector<std::unique_ptr<relaysim_core>> cores;
    relaysim_converter cc;

    int listener = -1;
    uint16_t port = 0;
    // A descriptor held in reserve: at the process's descriptor limit it
    // is given up for a moment to accept and close the waiting connection,
    // which would otherwise keep the listener readable.
    int spare_fd = -1;
    int64_t accept_paused_until = 0;     // the listener is not polled before
    int control_listener = -1;
    std::vector<std::unique_ptr<relaysim_client>> clients;
    std::vector<relaysim_control_conn> controls;

    bool silent = false;                 // requests are read and dropped
    bool tracing = false;
    std::vector<std::string> trace;      // one line per request while tracing
    bool quit = false;
    uint64_t requests = 0;
};

// Opens the chips, loads and binds the drivers, attaches the cores, opens
// the listener and the control socket and writes the port file.  False
// with a message; relaysim_close then undoes what was done.
bool relaysim_open(relaysim_server &s, const relaysim_options &o, std::string *error);
void relaysim_close(relaysim_server &s);

// Serves until `quit` is set (by the control channel) or *stop becomes
// nonzero (a signal handler's flag).
void relaysim_run(relaysim_server &s, volatile int *stop);

// Chain work shared by requests and the control channel.
bool relaysim_open_chain(relaysim_server &s, std::string *error);
void relaysim_close_chain(relaysim_server &s);
// The core's driver operations, after its select slot brought the core in.
const cdrv_ops &relaysim_driver(relaysim_core &c);
// What a driver reported of a core's mode: running cores that reach debug
// mode stopped by themselves (and every client hears of it).
void relaysim_note_mode(relaysim_server &s, relaysim_core &c, relay_core_mode mode);
// A chip reset of every core, into debug mode or running; `outside` marks
// a reset by an event rather than a request.
relay_status relaysim_reset(relaysim_server &s, bool debug, bool outside);
// Goes on every core with a delayed go armed; how many went.
int relaysim_start_armed(relaysim_server &s);
// Asks the driver of each running core for its state (which lets the
// chip run).
void relaysim_poll_running(relaysim_server &s);
void relaysim_send_event(relaysim_server &s, uint32_t core, uint32_t mode);

// The converter: its memories cleared and its steps set from the chip
// type; a run of at most `budget` entries of a started sequence.
void relaysim_cc_open(relaysim_server &s);
void relaysim_cc_walk(relaysim_server &s, uint32_t budget);

// One request message of `length` bytes from a client: its reply message
// into `reply` (false: no reply).
bool relaysim_serve(relaysim_server &s, relaysim_client &c, const uint8_t *message,
                    uint32_t length, std::vector<uint8_t> *reply);

// One control line, answered by one line ("ok ..." or "error ...").
std::string relaysim_control(relaysim_server &s, const std::string &line);
bool relaysim_control_open(relaysim_server &s, std::string *error);
void relaysim_control_close(relaysim_server &s);
// Accepts and serves control connections that poll found ready.
void relaysim_control_accept(relaysim_server &s);
void relaysim_control_read(relaysim_server &s, size_t index);
// Closes every client connection.
void relaysim_drop_clients(relaysim_server &s);
