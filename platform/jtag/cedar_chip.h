// A cedar DSP core behind its JTAG test logic, as far as a debugger sees
// it: the status in the instruction register capture, the debug request,
// the identification register and the on-chip debug port, with a core that
// executes the words the debug port feeds it.  There is no cedar core
// model in this project; this one knows only the moves a debugger makes
// and is meant to stand in for the chip in tests and servers.
//
// What the model assumes of the chip:
//   - a 4-bit instruction register whose capture is the status
//     (mode << 2) | 1: 1 execute, 5 sleep, 9 wait, 13 debug mode;
//     instruction 2 the 32-bit IDCODE, 6 the debug port, 7 a debug request
//     (taken at Update-IR), anything else BYPASS;
//   - under instruction 6 the debug port alternates an 8-bit command scan
//     (bit 7 read, bit 6 GO, bit 5 EX, bits 4-0 select) and a data scan of
//     the selected register's width: 24 bits, 25 for the trace buffer
//     (select $12).  Loading the instruction register again, or a TAP
//     reset, expects a command next;
//   - a write of opdbr (select $0A) without GO latches the word; with GO
//     the core executes it, as the second word of a two-word instruction
//     when one is latched.  With EX as well the core leaves debug mode: a
//     latched $0AF080 jumps to the written address, any other pair is the
//     resume pair (opilr, opdbr) that continues the program at its pc;
//   - after an executed word the core is back in debug mode at the next
//     status capture (or after `exec_delay` captures that read execute);
//   - trace mode (oscr bit 0): after leaving debug mode the core runs the
//     trace counter + 1 instructions, the resume or the jump being the
//     first, and stops; every instruction is one word long here;
//   - at a stop: opabex = pc, opabdr = pc + 1, opabfr = pc + 2, so the
//     executed and decoded addresses differ and the pc is opabex (unless
//     the test scripts the pipeline itself), and (opilr, opdbr) hold the
//     pair the resume must send back;
//   - the trace buffer holds twelve entries of 25 bits (bit 24 a flag);
//     consecutive reads give them oldest first, any other debug-port
//     command starts the next run of reads at the oldest again.  The scan
//     carries an entry rotated left by one (the flag in bit 0);
//   - moves to X:$FFFFFC land in ogdb (select $09);
//   - a2 and b2 are 8 bits, read sign-extended to 24;
//   - the hardware stack: sp counts the entries (0 empty); a move to ssh
//     pushes and a move from ssh pops, each moving sp, sc and ep by one;
//     ssl is the low half of the top entry;
//   - memory moves through (r0)+ need m0 = $FFFFFF (linear addressing);
//   - $0AC44D and $0AC451 clear sr bits 13 and 17.
// Anything outside this vocabulary is recorded in `faults` and ignored.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/jtag/debug_port_scan.h"
#include "platform/jtag/jtag_chain.h"

constexpr uint32_t cedar_chip_idcode = 0x1CEDA00F;

enum cedar_chip_mode : uint8_t {
    cedar_mode_execute,
    cedar_mode_sleep,
    cedar_mode_wait,
    cedar_mode_debug,
};

// Register codes: the 6-bit field by which the moves name a register.
enum : uint8_t {
    cedar_x0 = 0x04, cedar_x1, cedar_y0, cedar_y1,
    cedar_a0 = 0x08, cedar_b0, cedar_a2, cedar_b2, cedar_a1, cedar_b1,
    cedar_r0 = 0x10,
    cedar_n0 = 0x18,
    cedar_m0 = 0x20,
    cedar_ep = 0x2A,
    cedar_vba = 0x30, cedar_sc,
    cedar_sz = 0x38, cedar_sr, cedar_omr, cedar_sp, cedar_ssh, cedar_ssl, cedar_la, cedar_lc,
};

// Debug-port select codes.
enum : uint8_t {
    cedar_oscr = 0x00,
    cedar_ombc = 0x01,
    cedar_obcr = 0x02,
    cedar_omlr0 = 0x05,
    cedar_omlr1 = 0x06,
    cedar_ogdb = 0x09,
    cedar_opdbr = 0x0A,
    cedar_opilr = 0x0B,
    cedar_port_0c = 0x0C,
    cedar_trace_count = 0x0D,
    cedar_port_0e = 0x0E,
    cedar_opabfr = 0x0F,
    cedar_opabdr = 0x10,
    cedar_opabex = 0x11,
    cedar_trace_buffer = 0x12,
};

enum { cedar_trace_entries = 12, cedar_stack_entries = 16 };

// How the core last left debug mode.
struct cedar_chip_exit {
    bool jump;
    uint32_t latch, data;      // the pair sent (latch 0 when none was latched)
    uint32_t oscr, trace_count, sr;
};

struct cedar_chip {
    uint32_t idcode = cedar_chip_idcode;

    // The core.
    cedar_chip_mode mode = cedar_mode_debug;
    cedar_chip_mode run_mode = cedar_mode_execute;   // the mode it runs in
    uint32_t pc = 0;
    uint32_t regs[64] = {};                          // by register code
    uint32_t ssh[cedar_stack_entries] = {}, ssl[cedar_stack_entries] = {};
    std::map<uint32_t, uint32_t> mem[3];             // p, x, y; absent words read 0

    // The debug port, by select code; the trace buffer oldest first.
    uint32_t port[32] = {};
    uint32_t trace[cedar_trace_entries] = {};
    // The instruction pair presented in (opilr, opdbr) at every stop.
    uint32_t stop_opilr = 0, stop_opdbr = 0;
    bool pipeline_auto = true;

    // Scripted behaviour.
    std::deque<uint32_t> captures;   // IR captures served before the status
    unsigned exec_delay = 0;         // status captures reading execute after a word
    int stall_at = -1;               // executed words before a stall (-1: none)
    unsigned stall_captures = 0;     // status captures reading execute in the stall
    unsigned step_delay = 0;         // captures reading execute before a traced stop
    unsigned request_delay = 0;      // debug requests ignored before one is taken
    bool ignore_requests = false;

    // What happened.
    std::vector<uint32_t> executed;  // each executed instruction's first word
    std::vector<cedar_chip_exit> exits;
    std::vector<std::string> faults;
    unsigned requests = 0, stops = 0;

    // Test-logic state (the model's own).
    uint32_t instruction = 0;
    debug_port_scan scan;
    bool latch_valid = false;
    uint32_t latch = 0;
    unsigned busy = 0, stop_countdown = 0;
};

// Plugs the chip into a chain; the chain's device index, or -1.
int cedar_chip_attach(jtag_chain &chain, cedar_chip &chip);

// A register by name ("a0", "r3", "ssh", ...), null for an unknown name.
uint32_t *cedar_chip_reg(cedar_chip &chip, const char *name);

// Memory: space 0 p, 1 x, 2 y.
uint32_t cedar_chip_mem(const cedar_chip &chip, unsigned space, uint32_t address);

// The core stops in debug mode at its pc (as after a debug request).
void cedar_chip_stop(cedar_chip &chip);
