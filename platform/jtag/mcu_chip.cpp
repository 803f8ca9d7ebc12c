// The dual-core chip's MCU model: its debug port's scans and the few
// instructions a debugger makes the halted core execute.
#include "platform/jtag/mcu_chip.h"

#include <cstdio>

namespace {

// The cmd_ bits and a sel_ code combine into one command byte: $4B is GO with the chain select,
// $6C is GO and EX with the run select.
enum : uint32_t {
    cmd_read = 0x80,
    cmd_go = 0x40,
    cmd_exit = 0x20,
    sel_mask = 0x1F,
    sel_reg82 = 0x02,
    sel_trace = 0x03,
    sel_chain = 0x0B,
    sel_run = 0x0C,
    sel_dcr = 0x0D,
    sel_dsr = 0x0E,
    sel_aux = 0x18,
    chain_bits = 128,
    dcr_request = 0x8000,
    dcr_trace = 0x2000,
    ctl_loading = 0x0100,
    psr_alternate = 0x2,
};

// Indexed by pc_phase; phase 1 puts the pc field 8 bytes ahead of the next instruction.
constexpr uint32_t later_offsets[4] = {2, 8, 4, 6};

// Only records the event; whether the operation goes on is up to the caller. Text beyond the
// buffer is cut off by snprintf.
void fault(mcu_chip &c, const char *what, uint32_t value)
{
    char text[96];
    snprintf(text, sizeof text, "%s $%X", what, value);
    c.faults.push_back(text);
}

// `n` may be at most 32, the width of the result. Bit 96 of a scan, for example, is bit 0 of byte
// 12.
uint32_t get_bits(const uint8_t *bits, unsigned at, unsigned n)
{
    uint32_t v = 0;
    for (unsigned i = 0; i < n; i++)
        v |= uint32_t(bits[(at + i) / 8] >> (at + i) % 8 & 1) << i;
    return v;
}

// Sets ones but never clears, so it depends on the destination being zero beforehand, as the
// capture hook's buffer is.
void put_bits(uint8_t *bits, unsigned at, unsigned n, uint32_t v)
{
    for (unsigned i = 0; i < n; i++)
        if (v >> i & 1)
            bits[(at + i) / 8] |= uint8_t(1u << (at + i) % 8);
}

// The width of a plain register by its select code, 0 for none.
unsigned reg_width(uint32_t select)
{
    switch (select) {
    case sel_reg82:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case sel_dcr:
        return 32;
    case sel_trace:
    case 0x04:
    case 0x05:
    case sel_dsr:
        return 16;
    // A width of 0 makes capture_dr record a fault and let BYPASS stand in. The selects accepted
    // above are all below 16, which keeps the indexing of `port` in range.
    default:
        return 0;
    }
}

uint32_t &gpr(mcu_chip &c, uint32_t n, bool alternate)
{
    return alternate ? c.alt[n & 15] : c.r[n & 15];
}

// One instruction of the vocabulary; `operand` is the data field of a
// loading execution, `loading` whether it applies.  The result lands in
// `*result`; false for an instruction outside the vocabulary.
bool run_insn(mcu_chip &c, uint32_t insn, bool loading, uint32_t operand, bool alternate,
              uint32_t *result)
{
    uint32_t n = insn & 15, k = insn >> 4 & 15;
    // Both register fields must agree: $1233 is r3 onto itself, while $1234 is outside the
    // vocabulary.
    if ((insn & 0xFF00) == 0x1200 && n == k) {
        uint32_t &reg = gpr(c, n, alternate);
        if (loading)
            reg = operand;
        *result = reg;
    } else if ((insn & 0xFF0F) == 0x1000 && k < mcu_chip_control_regs) {
        // Control register 0 is the psr, not ctl[0]. The opposite move starts at k = 1, so $1800
        // is refused.
        c.r[0] = k ? c.ctl[k] : c.psr;
        *result = c.r[0];
    } else if ((insn & 0xFF0F) == 0x1800 && k >= 1 && k < mcu_chip_control_regs) {
        c.ctl[k] = loading ? operand : c.r[0];
        *result = c.ctl[k];
    } else if (insn == 0xA000 || insn == 0xC000 || insn == 0x8000) {
        uint32_t bytes = insn == 0xA000 ? 1 : insn == 0xC000 ? 2 : 4;
        // The loaded unit replaces the whole of r0, with zeros above a byte or half-word.
        c.r[0] = mcu_chip_load(c, c.r[0], bytes);
        *result = c.r[0];
    } else if (insn == 0xB100 || insn == 0xD100 || insn == 0x9100) {
        uint32_t bytes = insn == 0xB100 ? 1 : insn == 0xD100 ? 2 : 4;
        // A store leaves `*result` alone, so the caller's initial value survives.
        mcu_chip_store(c, c.r[0], bytes, c.r[1]);
    } else {
        return insn == 0x0001;
    }
    return true;
}

// The debug port executes the chain's instruction field.
void exec_chain(mcu_chip &c)
{
    c.executed++;
    bool loading = c.chain_control & ctl_loading;
    // Starts as the present data field, so that stores, $0001 and unknown instructions leave that
    // field unchanged.
    uint32_t result = c.chain_data;
    if (!run_insn(c, c.chain_insn & 0xFFFF, loading, c.chain_data,
                  c.chain_status & psr_alternate, &result))
        fault(c, "instruction", c.chain_insn);
    c.chain_data = result;
}

// The program runs one instruction.
void run_program(mcu_chip &c)
{
    // Unlike exec_chain, this neither looks at the outcome nor records a fault: an unknown
    // instruction just moves the pc on by 2, wrapping at 64 KiB.
    uint32_t insn = mcu_chip_load(c, c.pc, 2);
    uint32_t result = 0;
    run_insn(c, insn, false, 0, false, &result);
    c.pc = (c.pc + 2) & 0xFFFF;
    c.instructions++;
}

// mcu_chip_stop adds this offset and resume takes it off again, so pc_phase must not change in
// between. On the later core in phase 1, a stop at $100 shows $108 and resuming from it returns to
// $100.
uint32_t pc_offset(const mcu_chip &c)
{
    return c.later ? later_offsets[c.pc_phase & 3] : 2;
}

// A chain with instruction field 1 restarts the core at the pc field by a
// jump of its own (one instruction in trace mode); any other chain
// continues the pipeline it was captured from, the pc field running ahead
// by the offset.
void resume(mcu_chip &c)
{
    bool restart = c.chain_insn == 1;
    c.pc = (restart ? c.chain_pc : c.chain_pc - pc_offset(c)) & 0xFFFF;
    c.psr = c.chain_status;
    c.mode = mcu_chip_execute;
    // Compared before the increment, so that 0 means the first resume.
    bool hang = c.hang_at_resume >= 0 && c.resumes == uint64_t(c.hang_at_resume);
    c.resumes++;
    // In both cases the core stays in execute mode, and its program then advances only through
    // status reads.
    if (hang || !(c.dcr & dcr_trace))
        return;
    // A restart's own jump uses up one instruction: with a counter of 3, a continued chain runs 4
    // instructions and a restart runs 3; with 0 a restart runs none and stops at the pc field.
    uint32_t runs = (c.trace_counter & 0xFFFF) + 1 - (restart ? 1 : 0);
    for (uint32_t i = 0; i < runs; i++)
        run_program(c);
    c.trace_counter = 0;
    mcu_chip_stop(c);
}

// The select comes from the command byte saved by update_ir, not from the instruction argument.
// Write commands get the present contents as well, so a scan that shifts nothing writes back the
// same value.
unsigned capture_dr(void *ctx, uint32_t, uint8_t *bits)
{
    mcu_chip &c = *static_cast<mcu_chip *>(ctx);
    uint32_t select = c.command & sel_mask;
    if (select == sel_aux) {
        // The address scan comes first and shows eight zero bits.
        if (!c.aux_data_next)
            return 8;
        unsigned width = (c.aux_address >> 1) == 1 ? 8 : 32;
        put_bits(bits, 0, width, c.aux[(c.aux_address >> 1) % mcu_chip_aux_count]);
        return width;
    }
    if (select == sel_chain) {
        put_bits(bits, 0, 32, c.chain_data);
        put_bits(bits, 32, 32, c.chain_status);
        put_bits(bits, 64, 32, c.chain_pc);
        put_bits(bits, 96, 16, c.chain_insn);
        put_bits(bits, 112, 16, c.chain_control);
        return chain_bits;
    }
    if (select == sel_run)
        return 1;
    unsigned width = reg_width(select);
    if (!width) {
        fault(c, "command", c.command);
        return 0;
    }
    uint32_t value = c.port[select];
    if (select == sel_dsr) {
        // Polling the status is what moves a running program forward, one instruction per read.
        if (c.mode == mcu_chip_execute && (c.command & cmd_read))
            run_program(c);
        value = c.mode;
        // Scripted values hide the real mode, one for each status read, until the queue is empty.
        if (!c.status_script.empty() && (c.command & cmd_read)) {
            value = c.status_script.front();
            c.status_script.pop_front();
        }
    } else if (select == sel_dcr) {
        value = c.dcr;
    } else if (select == sel_trace) {
        value = c.trace_counter;
    }
    put_bits(bits, 0, width, value);
    return width;
}

void update_dr(void *ctx, uint32_t, const uint8_t *bits, unsigned width)
{
    mcu_chip &c = *static_cast<mcu_chip *>(ctx);
    uint32_t select = c.command & sel_mask;
    if (select == sel_aux) {
        // The first scan gives the address byte and the second the data: $03 means sub-address 1,
        // write. After the data scan the next one is an address again, for reads and writes alike.
        if (!c.aux_data_next) {
            c.aux_address = uint8_t(get_bits(bits, 0, 8));
            c.aux_data_next = true;
            return;
        }
        c.aux_data_next = false;
        if (c.aux_address & 1)
            c.aux[(c.aux_address >> 1) % mcu_chip_aux_count] = get_bits(bits, 0, width);
        return;
    }
    // Tested only after the aux registers, whose direction comes from bit 0 of the address byte
    // and not from the command.
    if (c.command & cmd_read)
        return;
    // Limited to 32 bits because the chain scan is 128 wide; that case picks out its own fields.
    uint32_t value = get_bits(bits, 0, width > 32 ? 32 : width);
    switch (select) {
    case sel_chain:
        c.chain_data = get_bits(bits, 0, 32);
        c.chain_status = get_bits(bits, 32, 32);
        c.chain_pc = get_bits(bits, 64, 32);
        c.chain_insn = get_bits(bits, 96, 16);
        c.chain_control = get_bits(bits, 112, 16);
        if (c.command & cmd_go) {
            if (c.mode != mcu_chip_debug)
                fault(c, "execute while running", c.chain_insn);
            exec_chain(c);
        }
        return;
    case sel_run:
        if ((c.command & (cmd_go | cmd_exit)) != (cmd_go | cmd_exit)) {
            fault(c, "run without GO and EX", c.command);
            return;
        }
        if (value & 1)
            resume(c);
        else
            exec_chain(c);
        return;
    case sel_dcr:
        c.dcr = value;
        // A request made while already in debug mode does not stop the core again, which would
        // overwrite the chain's pc and status fields.
        if ((value & dcr_request) && c.mode != mcu_chip_debug) {
            c.requests++;
            mcu_chip_stop(c);
        }
        return;
    case sel_trace:
        c.trace_counter = value & 0xFFFF;
        return;
    case sel_dsr:
        return;
    default:
        c.port[select] = value;
        return;
    }
}

// Loading any command, even the same one, restarts the aux sequence at the address byte.
void update_ir(void *ctx, uint32_t instruction)
{
    mcu_chip &c = *static_cast<mcu_chip *>(ctx);
    c.command = instruction & 0xFF;
    c.aux_data_next = false;
}

void reset(void *ctx)
{
    mcu_chip &c = *static_cast<mcu_chip *>(ctx);
    c.command = 0;
    c.aux_data_next = false;
}

uint32_t capture_ir(void *)
{
    return 0x01;
}

constexpr jtag_device_hooks mcu_hooks = {
    .capture_ir = capture_ir,
    .update_ir = update_ir,
    .capture_dr = capture_dr,
    .update_dr = update_dr,
    .reset = reset,
};

}  // namespace

// The chain refers to the chip by address, so `chip` must stay in place for as long as the chain
// is in use. No IDCODE is set, which leaves the device in BYPASS after reset.
int mcu_chip_attach(jtag_chain &chain, mcu_chip &chip)
{
    jtag_device d;
    d.name = "mcu";
    d.ir_length = 8;
    d.ir_capture = 0x01;
    d.hooks = &mcu_hooks;
    d.ctx = &chip;
    return jtag_chain_add(chain, d);
}

void mcu_chip_stop(mcu_chip &c)
{
    c.mode = mcu_chip_debug;
    c.stops++;
    c.chain_pc = (c.pc + pc_offset(c)) & 0xFFFF;
    c.chain_status = c.psr;
    // Keeps the low 14 control bits and replaces the top two with the phase: $0100 in phase 3
    // becomes $C100.
    c.chain_control = (c.chain_control & 0x3FFF) | (c.pc_phase & 3) << 14;
}

// Each byte address wraps by itself, so a half-word at $FFFF takes its high byte from address 0.
// Unaligned addresses are accepted, and `bytes` may be at most 4.
uint32_t mcu_chip_load(const mcu_chip &c, uint32_t address, uint32_t bytes)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; i++)
        v |= uint32_t(c.memory[(address + i) % mcu_chip_memory_bytes]) << 8 * i;
    return v;
}

void mcu_chip_store(mcu_chip &c, uint32_t address, uint32_t bytes, uint32_t value)
{
    for (uint32_t i = 0; i < bytes; i++)
        c.memory[(address + i) % mcu_chip_memory_bytes] = uint8_t(value >> 8 * i);
}
