// A dogwood DSP chip behind its JTAG test logic: a device of our own
// simulator (kernel and core, fast mode) with the on-chip debug port in
// front of it, as a debugger sees it through the TAP.  It stands in for the
// chip in tests and in the Relay stand-in.
//
// What the model assumes of the chip (the core driver relies on each):
//   - a 4-bit instruction register whose capture is the status
//     (mode << 2) | 1: 1 execute, 5 sleep (the core sits on a stop
//     instruction), 9 wait (on a wait instruction), 13 debug mode;
//     instruction 2 the 32-bit IDCODE (dogwood_chip_idcodes), 6 the debug
//     port, 7 a debug request (taken at Update-IR), anything else BYPASS;
//   - under instruction 6 the debug port alternates an 8-bit command scan
//     (bit 7 read, bit 6 GO, bit 5 EX, bits 4-0 select) and a data scan of
//     the selected register's width (dogwood_port_regs); loading the
//     instruction register again, or a TAP reset, expects a command next.
//     A read presents the register at Capture-DR, a write takes the shifted
//     value at Update-DR;
//   - a write of opdbr without GO latches the word; with GO the core runs
//     the word in place of a fetch (the fetch-override entry of the core
//     model), as the second word of a two-word instruction when one is
//     latched.  Only a jump moves the pc; nothing else of the program's
//     state is touched (no interrupt, loop or cycle count);
//   - GO with EX leaves debug mode.  The resume pair (opilr, opdbr as the
//     stop left them) continues the program: it runs as the instruction at
//     the pc, exactly as if it had been fetched there (its repeat run or
//     loop turn counted), and the core runs on; after a stop at a debug
//     instruction the core first completes that instruction (below).  Any
//     other pair is the port's own instruction (the jump pair ($0AF080,
//     address) goes to the address): it is at no address of the program,
//     so it counts no repeat run and no loop turn, only a jump moves the
//     pc, and a jump away from a repeat under way ends it;
//   - after an executed word the core is back in debug mode at the next
//     status capture (or after `exec_delay` captures that read execute);
//   - ogdbr (select 9) is the core's own ogdb, x:$FFFB: moves to x:$FFFB
//     land in it and a write of ogdbr is what a move from x:$FFFB reads;
//   - stops, each at an instruction boundary, setting an oscr occurrence
//     bit: DEBUG and a DEBUGcc whose condition holds (0x4); the memory
//     breakpoint unit (0x8, below); trace mode (0x10): with oscr bit 0 set
//     when the core leaves debug mode, it runs otc + 1 instructions (the
//     resumed or jump pair is the first; otc counts down and is 0 at the
//     stop).  A debug request and a reset into debug mode stop without an
//     occurrence bit; so does any other stop of the simulated device (an
//     illegal opcode).  The occurrence bits read as set until the core
//     leaves debug mode again; writes to oscr never change them;
//   - a debug instruction stops the core after it; one that a repeat runs
//     again, or the last of a loop, stops it before the run or turn that
//     it ends is counted (the registers as it found them), and the core
//     shows it executed all the same (P below is its address + 1).
//     Leaving debug mode with the resume pair then completes it first (its
//     run or turn counted, without a stop and without a trace count), and
//     the core runs on from where that leads; a jump pair leaves it
//     behind;
//   - at every stop, with P the address of the next instruction (the
//     simulator's pc): opabex = opabfr = P and opabdr = P - 1 (16 bits),
//     so the executed and decoded addresses differ and the derived pc is
//     opabex; opabex - 1 is the address of the instruction that stopped the
//     core (when it did not change the flow), and the fetch address is
//     where a restart by a jump continues.  (opilr, opdbr) = the words at
//     P and P + 1: the resume pair;
//   - the memory breakpoint unit compares each instruction's accesses:
//     pa is the program bus, xa and ya the data buses.  An instruction's
//     fetch over pa (a read at its address) is compared before it runs,
//     and an occurrence there stops the core before it, at its address
//     (the pair the port supplies when the core leaves debug mode is no
//     fetch, so going on runs it); its data accesses (program data moves
//     read or write pa) are compared after it ran, and an occurrence there
//     stops the core after it.
//     obcr bits 0-1 select the bus (0 off, 1 pa, 2 xa, 3 ya), bits 2-3 and
//     6-7 the access of comparators 1 and 2 (0 none, 1 write, 2 read,
//     3 either), bits 4-5 and 8-9 their relation of the address to omlr0
//     and omlr1 (0 !=, 1 ==, 2 <, 3 >), bits 10-11 the combination (0 both
//     on one access, 1 either, 2 comparator 1 and later comparator 2).
//     An instruction that meets the condition is an occurrence: with ombc
//     0 the core stops after it, otherwise ombc counts down by one.  A
//     write of obcr restarts the "then" sequence;
//   - the trace buffer holds the addresses of the last 8 instructions that
//     changed the flow (the pc afterwards not 0, 1 or 2 words on), bit 16
//     set when an interrupt was entered there; consecutive reads give them
//     oldest first, any other debug-port command starts the next run of
//     reads at the oldest again.  The scan carries an entry rotated left by
//     one within its 17 bits (the flag in bit 0);
//   - a running core advances at each scan the host makes (at its capture):
//     `lockstep` instructions when set (repeatable tests), otherwise a
//     batch of at most `batch` instructions, ending early at a stop.
// Anything outside this vocabulary is recorded in `faults` and ignored.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/jtag/debug_port_scan.h"
#include "platform/jtag/jtag_chain.h"

enum dogwood_chip_mode : uint8_t {
    dogwood_mode_execute,
    dogwood_mode_sleep,
    dogwood_mode_wait,
    dogwood_mode_debug,
};

// JTAG instructions.
enum : uint32_t { dogwood_ir_idcode = 2, dogwood_ir_debug_port = 6, dogwood_ir_debug_request = 7 };

// Debug-port select codes.
enum : uint8_t {
    dogwood_oscr = 0,
    dogwood_ombc = 1,
    dogwood_obcr = 2,
    dogwood_omlr0 = 5,
    dogwood_omlr1 = 6,
    dogwood_ogdbr = 9,
    dogwood_opdbr = 10,
    dogwood_opilr = 11,
    dogwood_otc = 13,
    dogwood_opabfr = 15,
    dogwood_opabdr = 16,
    dogwood_opabex = 17,
    dogwood_trace_buffer = 18,
};

// oscr: the control bit and the occurrence bits of a stop.
enum : uint32_t {
    dogwood_oscr_trace = 0x1,
    dogwood_oscr_debug_stop = 0x4,
    dogwood_oscr_memory_stop = 0x8,
    dogwood_oscr_trace_stop = 0x10,
    dogwood_oscr_stops = 0x1C,
};

// A debug-port register: its select code, scan width and name.
struct dogwood_port_reg {
    uint8_t select;
    uint8_t width;
    const char *name;
};
extern const dogwood_port_reg dogwood_port_regs[13];

// The IDCODE each device type answers: invented values of our own, in the
// IEEE 1149.1 layout version << 28 | part << 12 | maker << 1 | 1, with
// version 1, maker $0F1 and part $D000 for dogwood, $D000 + 10 + (letter
// - 'a') for dogwood-<letter> (dogwood-a $D00A ... dogwood-q $D01A).
struct dogwood_chip_idcode_row {
    const char *type;
    uint32_t idcode;
};
extern const dogwood_chip_idcode_row dogwood_chip_idcodes[15];
// The IDCODE of a type, 0 for a type not in the table.
uint32_t dogwood_chip_idcode_of(const char *type);

enum { dogwood_trace_entries = 8 };

struct dogwood_chip {
    // Set before dogwood_chip_open.
    std::string type = "dogwood-a";
    uint32_t lockstep = 0;     // instructions per scan while running; 0: batches
    uint32_t batch = 20000;    // at most this many per scan in batches

    // Scripted behaviour.
    std::deque<uint32_t> captures;   // IR captures served before the status
    unsigned exec_delay = 0;         // status captures reading execute after a word
    int64_t stall_at = -1;           // words run in debug mode before a stall (-1: none)
    unsigned stall_captures = 0;     // status captures reading execute in the stall
    bool ignore_requests = false;

    // The simulated device (-1 before open) and the IDCODE of its type.
    int dev = -1;
    uint32_t idcode = 0;

    dogwood_chip_mode mode = dogwood_mode_debug;
    // Debug-port registers (ogdbr is the core's ogdb); the trace buffer
    // oldest first.
    uint32_t oscr = 0, ombc = 0, obcr = 0, omlr0 = 0, omlr1 = 0, otc = 0;
    uint32_t opdbr = 0, opilr = 0, opabfr = 0, opabdr = 0, opabex = 0;
    uint32_t trace[dogwood_trace_entries] = {};

    // What happened.
    uint64_t executed = 0;           // words run in debug mode (GO without EX)
    uint64_t instructions = 0;       // program instructions run
    unsigned requests = 0, stops = 0, exits = 0;
    std::vector<std::string> faults;

    // Test-logic and run state (the model's own).
    uint32_t instruction = 0;
    debug_port_scan scan;
    bool latch_valid = false;
    uint32_t latch = 0;
    unsigned busy = 0;
    bool tracing = false;            // trace mode since the core left debug mode
    uint32_t resume_pair[2] = {};    // (opilr, opdbr) as the last stop left them
    bool debug_due = false;          // a debug instruction stopped the core: still to complete
    uint32_t debug_word = 0;         // that instruction's word
    bool then_armed = false;         // comparator 1 of a "then" has matched
    int bus_rows[3] = {-1, -1, -1};  // memory-map rows of the p, x and y buses
};

// Creates the simulated device (in the first free device slot, fast mode,
// the chip's type) and stops it in debug mode at its reset address.  False
// with a message when the type is unknown or no slot is free.
bool dogwood_chip_open(dogwood_chip &chip, std::string *error);
// Installs the chips' device types: the simulator's, with the page
// register pcr mirrored from Y:$FFE5 to X:$FFE5.  A server of simulated
// chips calls it once before it opens any.
void dogwood_chip_types_install();
// Deletes the device.
void dogwood_chip_close(dogwood_chip &chip);

// Plugs an open chip into a chain; the chain's device index, or -1.
int dogwood_chip_attach(jtag_chain &chain, dogwood_chip &chip);

// A running core runs what one scan lets it run (see above).
void dogwood_chip_advance(dogwood_chip &chip);
// A running core runs at most n instructions, ending early at a stop.
void dogwood_chip_run(dogwood_chip &chip, uint64_t n);
// The core stops in debug mode (as after a debug request).
void dogwood_chip_stop(dogwood_chip &chip);
// A chip reset: the core's registers take their reset values (memory
// keeps its contents); with `debug` the core stops in debug mode at the
// reset address, otherwise it runs from there.
void dogwood_chip_reset(dogwood_chip &chip, bool debug);

// The simulator's view, for tests: the pc (the next instruction) and a
// core register by name (false when the type has none by that name).
uint32_t dogwood_chip_pc(const dogwood_chip &chip);
bool dogwood_chip_reg(const dogwood_chip &chip, const char *name, uint32_t *value);
bool dogwood_chip_set_reg(dogwood_chip &chip, const char *name, uint32_t value);
