// The cedar chip stand-in: its test-logic hooks, the debug-port protocol
// and the core's closed vocabulary of debugger moves (see cedar_chip.h for
// what it assumes of the chip).
#include "platform/jtag/cedar_chip.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps values to 24 bits. The same value in m0 stands for linear addressing, which r0_address
// checks.
constexpr uint32_t word_mask = 0xFFFFFF;

enum : uint32_t {
    ir_debug_port = 6,
    ir_debug_request = 7,
    insn_jump = 0x0AF080,
    insn_clear_sr13 = 0x0AC44D,
    insn_clear_sr17 = 0x0AC451,
};

struct reg_name {
    const char *name;
    uint8_t code;
};

//                               name           code
constexpr reg_name reg_names[] = {
    {.name = "x0",  .code = cedar_x0},  {.name = "x1",  .code = cedar_x1},
    {.name = "y0",  .code = cedar_y0},  {.name = "y1",  .code = cedar_y1},
    {.name = "a0",  .code = cedar_a0},  {.name = "b0",  .code = cedar_b0},
    {.name = "a2",  .code = cedar_a2},  {.name = "b2",  .code = cedar_b2},
    {.name = "a1",  .code = cedar_a1},  {.name = "b1",  .code = cedar_b1},
    {.name = "r0",  .code = 0x10}, {.name = "r1", .code = 0x11}, {.name = "r2", .code = 0x12},
    {.name = "r3",  .code = 0x13}, {.name = "r4", .code = 0x14}, {.name = "r5", .code = 0x15},
    {.name = "r6",  .code = 0x16}, {.name = "r7", .code = 0x17},
    {.name = "n0",  .code = 0x18}, {.name = "n1", .code = 0x19}, {.name = "n2", .code = 0x1A},
    {.name = "n3",  .code = 0x1B}, {.name = "n4", .code = 0x1C}, {.name = "n5", .code = 0x1D},
    {.name = "n6",  .code = 0x1E}, {.name = "n7", .code = 0x1F},
    {.name = "m0",  .code = 0x20}, {.name = "m1", .code = 0x21}, {.name = "m2", .code = 0x22},
    {.name = "m3",  .code = 0x23}, {.name = "m4", .code = 0x24}, {.name = "m5", .code = 0x25},
    {.name = "m6",  .code = 0x26}, {.name = "m7", .code = 0x27},
    {.name = "ep",  .code = cedar_ep},  {.name = "vba", .code = cedar_vba},
    {.name = "sc",  .code = cedar_sc},  {.name = "sz",  .code = cedar_sz},
    {.name = "sr",  .code = cedar_sr},  {.name = "omr", .code = cedar_omr},
    {.name = "sp",  .code = cedar_sp},  {.name = "ssh", .code = cedar_ssh},
    {.name = "ssl", .code = cedar_ssl}, {.name = "la",  .code = cedar_la},
    {.name = "lc",  .code = cedar_lc},
};

// The regs array has 64 slots, but just the codes listed in reg_names count as registers. Reads
// and writes of a gap, such as code 0, end as a fault instead of touching an unused slot.
bool known_reg(uint8_t code)
{
    for (const reg_name &r : reg_names)
        if (r.code == code)
            return true;
    return false;
}

void fault(cedar_chip &c, const char *what, uint32_t value)
{
    char text[96];
    snprintf(text, sizeof text, "%s $%06X", what, value);
    c.faults.emplace_back(text);
}

// The index wraps at 16 while sp itself does not, so sp = 16 selects entry 0 and a deep stack
// overwrites its oldest entries.
uint32_t &stack_top(uint32_t *entries, const cedar_chip &c)
{
    return entries[c.regs[cedar_sp] % cedar_stack_entries];
}

// Pushing or popping moves sp, sc and ep together.
void stack_move(cedar_chip &c, int by)
{
    // The unsigned sum is masked to 24 bits, so a pop at sp = 0 leaves $FFFFFF in sp rather than
    // stopping there.
    for (uint8_t code : {cedar_sp, cedar_sc, cedar_ep})
        c.regs[code] = (c.regs[code] + uint32_t(by)) & word_mask;
}

uint32_t reg_read(cedar_chip &c, uint8_t code)
{
    if (!known_reg(code)) {
        fault(c, "read of unknown register code", code);
        return 0;
    }
    switch (code) {
    // The top is taken before sp moves down. A debugger that wants both halves of an entry must
    // read ssl first, because this pop makes ssl refer to the entry below.
    case cedar_ssh: {
        uint32_t v = stack_top(c.ssh, c);
        stack_move(c, -1);
        return v;
    }
    case cedar_ssl:
        return stack_top(c.ssl, c);
    case cedar_a2:
    case cedar_b2:
        // Bit 7 is the sign: a stored $80 reads as $FFFF80, while $7F reads unchanged.
        return c.regs[code] & 0x80 ? (c.regs[code] | 0xFFFF00) : c.regs[code];
    default:
        return c.regs[code];
    }
}

void reg_write(cedar_chip &c, uint8_t code, uint32_t v)
{
    v &= word_mask;
    if (!known_reg(code)) {
        fault(c, "write of unknown register code", code);
        return;
    }
    switch (code) {
    case cedar_ssh:
        // The push raises sp before storing, so from sp = 0 the first value lands in entry 1. A
        // following write of ssl then fills the low half of that same entry.
        stack_move(c, 1);
        stack_top(c.ssh, c) = v;
        break;
    case cedar_ssl:
        stack_top(c.ssl, c) = v;
        break;
    case cedar_a2:
    case cedar_b2:
        c.regs[code] = v & 0xFF;
        break;
    default:
        c.regs[code] = v;
    }
}

// The address (r0), post-incremented when `advance`; only linear
// addressing is modelled.
uint32_t r0_address(cedar_chip &c, bool advance)
{
    // The fault is a record, not a refusal: the move still goes ahead with linear addressing.
    if (c.regs[cedar_m0] != word_mask)
        fault(c, "memory move with m0", c.regs[cedar_m0]);
    uint32_t a = c.regs[cedar_r0];
    if (advance)
        c.regs[cedar_r0] = (a + 1) & word_mask;
    // The caller gets the address from before the increment; $FFFFFF advances to 0.
    return a;
}

void mem_store(cedar_chip &c, unsigned space, uint32_t address, uint32_t v)
{
    c.mem[space][address] = v & word_mask;
}

void execute_one(cedar_chip &c, uint32_t w)
{
    // The mask leaves bits 8-13 free, and they hold the register code: $08C43C gives code 4, which
    // is x0. Going through reg_read means that moving ssh out also pops the stack.
    if ((w & 0xFFC0FF) == 0x08C03C) {   // move register to X:$FFFFFC
        c.port[cedar_ogdb] = reg_read(c, uint8_t(w >> 8 & 0x3F));
        return;
    }
    switch (w) {
    case insn_clear_sr13:
        c.regs[cedar_sr] &= ~0x2000u;
        return;
    case insn_clear_sr17:
        c.regs[cedar_sr] &= ~0x20000u;
        return;
    case 0x08D87C:   // p:(r0)+ to X:$FFFFFC
    case 0x08D8BC:   // x:(r0)+
    case 0x08D8FC:   // y:(r0)+
    case 0x08E0BC: { // x:(r0)
        // The space is p for the first word and y for the third, and x for the other two. Of the
        // four, $08E0BC alone leaves r0 where it is.
        unsigned space = w == 0x08D87C ? 0 : w == 0x08D8FC ? 2 : 1;
        c.port[cedar_ogdb] = cedar_chip_mem(c, space, r0_address(c, w != 0x08E0BC));
        return;
    }
    case 0x075884:   // x0 to p:(r0)+
        mem_store(c, 0, r0_address(c, true), c.regs[cedar_x0]);
        return;
    case 0x445800:   // x0 to x:(r0)+
        mem_store(c, 1, r0_address(c, true), c.regs[cedar_x0]);
        return;
    case 0x4C5800:   // x0 to y:(r0)+
        mem_store(c, 2, r0_address(c, true), c.regs[cedar_x0]);
        return;
    case 0x425800: { // x1 to x:(r0), x0 to y:(r0), r0 advanced
        // The address is fetched once for both stores; a second call would put the y word one
        // address further on and advance r0 twice.
        uint32_t a = r0_address(c, true);
        mem_store(c, 1, a, c.regs[cedar_x1]);
        mem_store(c, 2, a, c.regs[cedar_x0]);
        return;
    }
    default:
        fault(c, "unknown instruction", w);
    }
}

// Runs a latched word with the word that followed it. The movec form has the register code in its
// low six bits. The move form has it split, with bits 16-18 as the low part and bits 20-21 moved
// down to bits 3-4: $44F400 gives 4 (x0) and $60F400 gives $10 (r0).
void execute_two(cedar_chip &c, uint32_t w, uint32_t imm)
{
    if ((w & 0xFFFFC0) == 0x05F400)            // movec #imm,register
        reg_write(c, uint8_t(w & 0x3F), imm);
    else if ((w & 0xC0FFFF) == 0x40F400)       // move #imm,register
        reg_write(c, uint8_t((w >> 16 & 7) | (w >> 17 & 0x18)), imm);
    else if (w == insn_jump)
        c.pc = imm & word_mask;
    else
        fault(c, "unknown two-word instruction", w);
}

void leave_debug(cedar_chip &c, uint32_t data)
{
    // The exit record is filled before the latch is cleared and before a traced stop rewrites the
    // port registers, so it shows what the debugger had set up at the moment of leaving.
    cedar_chip_exit e = {.jump = c.latch_valid && c.latch == insn_jump,
                         .latch = c.latch_valid ? c.latch : 0, .data = data,
                         .oscr = c.port[cedar_oscr], .trace_count = c.port[cedar_trace_count],
                         .sr = c.regs[cedar_sr]};
    c.exits.push_back(e);
    c.latch_valid = false;
    if (e.jump) {
        c.pc = data & word_mask;
    } else if (e.latch != c.stop_opilr || e.data != c.stop_opdbr) {
        // A wrong resume pair is recorded, yet the core still leaves debug mode and continues at
        // its pc.
        fault(c, "resume pair differs from the stop's, opdbr", e.data);
    }
    c.mode = c.run_mode;
    // Without trace mode the pc stays put while the core runs, since no program is simulated; a
    // later debug request stops at this same address.
    if (!(e.oscr & 1))
        return;
    // Trace mode: the resumed instruction (or the jump) is the first of the
    // counted ones.
    uint32_t run = (e.trace_count & word_mask) + 1;
    // A resumed instruction moves the pc by one, whereas a jump has already set it. With trace
    // count 0, a resume at $100 stops at $101; with count 2, a jump to $200 stops at $202.
    if (!e.jump)
        c.pc = (c.pc + 1) & word_mask;
    c.pc = (c.pc + run - 1) & word_mask;
    // The mode is already the running one here, so the delay lets the next status captures show a
    // running core before the stop.
    if (c.step_delay)
        c.stop_countdown = c.step_delay;
    else
        cedar_chip_stop(c);
}

void write_opdbr(cedar_chip &c, uint32_t v)
{
    bool go = c.scan.command & debug_port_go, ex = c.scan.command & debug_port_exit;
    // GO decides first: EX without GO just latches the word like a plain write.
    if (!go) {
        c.latch = v;
        c.latch_valid = true;
        return;
    }
    if (c.mode != cedar_mode_debug) {
        fault(c, "GO while the core runs, opdbr", v);
        // The latched word is dropped along with the refused GO, so it can't pair up with a later
        // one.
        c.latch_valid = false;
        return;
    }
    if (ex) {
        leave_debug(c, v);
        return;
    }
    c.executed.push_back(c.latch_valid ? c.latch : v);
    if (c.latch_valid)
        execute_two(c, c.latch, v);
    else
        execute_one(c, v);
    c.latch_valid = false;
    // The word just run is already in the count, so stall_at = 3 stalls after the third word.
    c.busy = int(c.executed.size()) == c.stall_at ? c.stall_captures : c.exec_delay;
}

unsigned port_width(uint8_t select)
{
    return select == cedar_trace_buffer ? 25 : 24;
}

uint32_t chip_capture_ir(void *ctx)
{
    auto &c = *static_cast<cedar_chip *>(ctx);
    // Scripted values are served first and use up neither the busy count nor the stop countdown.
    // The countdown in turn waits until busy reaches 0.
    if (!c.captures.empty()) {
        uint32_t v = c.captures.front();
        c.captures.pop_front();
        return v;
    }
    if (c.busy) {
        c.busy--;
        return cedar_mode_execute << 2 | 1;
    }
    if (c.stop_countdown) {
        if (--c.stop_countdown == 0) {
            // The status is taken before the stop, so the capture that ends the countdown still
            // reads as running. A step_delay of 2 gives two running captures, and the third reads
            // debug mode.
            uint32_t running = uint32_t(c.mode) << 2 | 1;
            cedar_chip_stop(c);
            return running;
        }
    }
    return uint32_t(c.mode) << 2 | 1;
}

void chip_update_ir(void *ctx, uint32_t instruction)
{
    auto &c = *static_cast<cedar_chip *>(ctx);
    c.instruction = instruction;
    c.scan.command_next = true;
    if (instruction != ir_debug_request)
        return;
    c.requests++;
    if (c.mode == cedar_mode_debug || c.ignore_requests)
        return;
    // With a delay of 2, two requests pass without effect and the third stops the core. Requests
    // made in debug mode don't use up the delay.
    if (c.request_delay) {
        c.request_delay--;
        return;
    }
    // A traced stop may still be pending. Left running, its countdown would stop the core a second
    // time and count another stop.
    c.stop_countdown = 0;
    cedar_chip_stop(c);
}

unsigned chip_capture_dr(void *ctx, uint32_t instruction, uint8_t *bits)
{
    auto &c = *static_cast<cedar_chip *>(ctx);
    if (instruction != ir_debug_port)
        return 0;
    if (c.scan.command_next)
        return 8;
    uint8_t select = debug_port_select(c.scan);
    uint32_t v = 0;
    if (c.scan.command & debug_port_read) {
        if (select == cedar_trace_buffer) {
            // The counter steps at capture, so each data scan that reads the buffer moves on one
            // entry, wrapping after the twelfth.
            uint32_t e = c.trace[c.scan.trace_read++ % cedar_trace_entries];
            // Bit 24 moves to bit 0 and the rest shift up: $1000005 becomes $000000B.
            v = (e << 1 | e >> 24) & 0x1FFFFFF;
        } else {
            v = c.port[select];
        }
    }
    return debug_port_capture(c.scan, bits, port_width(select), v);
}

void chip_update_dr(void *ctx, uint32_t instruction, const uint8_t *bits, unsigned width)
{
    auto &c = *static_cast<cedar_chip *>(ctx);
    uint32_t v = 0;
    if (instruction != ir_debug_port ||
        !debug_port_update(c.scan, cedar_trace_buffer, bits, width, &v))
        return;
    uint8_t select = debug_port_select(c.scan);
    // The value is stored before write_opdbr acts on it. An exit that stops at once puts the
    // stop's own opdbr in this slot, and storing afterwards would overwrite it.
    c.port[select] = v & word_mask;
    if (select == cedar_opdbr)
        write_opdbr(c, v & word_mask);
}

// A TAP reset touches just the scan phase; the core's mode, the latched word and the port
// registers survive it.
void chip_reset(void *ctx)
{
    auto &c = *static_cast<cedar_chip *>(ctx);
    c.scan.command_next = true;
}

constexpr jtag_device_hooks chip_hooks = {
    .capture_ir = chip_capture_ir,
    .update_ir = chip_update_ir,
    .capture_dr = chip_capture_dr,
    .update_dr = chip_update_dr,
    .reset = chip_reset,
};

}  // namespace

// The chain gets the chip's address, which the hooks cast back, so the chip must stay in place
// while the chain is used.
int cedar_chip_attach(jtag_chain &chain, cedar_chip &chip)
{
    return jtag_chain_add(chain, {.name = "cedar", .ir_length = 4, .ir_capture = 1,
                                  .idcode = chip.idcode, .idcode_instruction = 2,
                                  .hooks = &chip_hooks, .ctx = &chip});
}

// The pointer goes straight to the register's slot: no push, pop, masking or sign extension
// happens through it.
uint32_t *cedar_chip_reg(cedar_chip &chip, const char *name)
{
    for (const reg_name &r : reg_names)
        if (strcmp(r.name, name) == 0)
            return &chip.regs[r.code];
    return nullptr;
}

uint32_t cedar_chip_mem(const cedar_chip &chip, unsigned space, uint32_t address)
{
    // find leaves the map unchanged, where indexing would insert an entry for each address read.
    // The space must be 0 to 2, as it is not checked.
    auto it = chip.mem[space].find(address);
    return it == chip.mem[space].end() ? 0 : it->second;
}

void cedar_chip_stop(cedar_chip &chip)
{
    chip.mode = cedar_mode_debug;
    chip.stops++;
    chip.port[cedar_opilr] = chip.stop_opilr;
    chip.port[cedar_opdbr] = chip.stop_opdbr;
    // With pc = $100 the three registers become $100, $101 and $102. When the flag is off they
    // keep what the test put there.
    if (chip.pipeline_auto) {
        chip.port[cedar_opabex] = chip.pc;
        chip.port[cedar_opabdr] = (chip.pc + 1) & word_mask;
        chip.port[cedar_opabfr] = (chip.pc + 2) & word_mask;
    }
}
