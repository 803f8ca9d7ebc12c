// The dogwood chip's test logic: the status capture, the debug request,
// and the debug-port protocol of command and data scans over the port's
// registers (see dogwood_chip.h for what the model assumes of the chip).
#include "platform/jtag/dogwood_chip.h"

#include <cstdio>

#include "core/core_reg.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "platform/jtag/dogwood_chip_impl.h"

// clang-format off
//                                        select               width  name
const dogwood_port_reg dogwood_port_regs[13] = {
    {.select = dogwood_oscr,         .width = 24, .name = "oscr"},
    {.select = dogwood_ombc,         .width = 16, .name = "ombc"},
    {.select = dogwood_obcr,         .width = 16, .name = "obcr"},
    {.select = dogwood_omlr0,        .width = 16, .name = "omlr0"},
    {.select = dogwood_omlr1,        .width = 16, .name = "omlr1"},
    {.select = dogwood_ogdbr,        .width = 16, .name = "ogdbr"},
    {.select = dogwood_opdbr,        .width = 24, .name = "opdbr"},
    {.select = dogwood_opilr,        .width = 24, .name = "opilr"},
    {.select = dogwood_otc,          .width = 16, .name = "otc"},
    {.select = dogwood_opabfr,       .width = 16, .name = "opabfr"},
    {.select = dogwood_opabdr,       .width = 16, .name = "opabdr"},
    {.select = dogwood_opabex,       .width = 16, .name = "opabex"},
    {.select = dogwood_trace_buffer, .width = 17, .name = "trace"},
};
// clang-format on

namespace {

// The scan width for a select code without a row in dogwood_port_regs, so that the command and
// data scans keep alternating even then.
constexpr unsigned unknown_width = 24;

void fault(dogwood_chip &c, const char *what, uint32_t value)
{
    char text[96];
    snprintf(text, sizeof text, "%s $%06X", what, value);
    c.faults.emplace_back(text);
}

const dogwood_port_reg *port_reg(uint8_t select)
{
    for (const dogwood_port_reg &r : dogwood_port_regs)
        if (r.select == select)
            return &r;
    return nullptr;
}

uint32_t width_mask(unsigned width)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. A width of 17 gives
    // $1FFFF.
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
}

// The value is fetched from the simulated core at each read rather than kept in the chip, so it
// follows the program's own moves.
uint32_t ogdb_read(const dogwood_chip &c)
{
    uint32_t v[3] = {0, 0, 0};
    dev_reg_read(c.dev, 0, reg_ogdb, v);
    return v[0];
}

void ogdb_write(const dogwood_chip &c, uint32_t value)
{
    const uint32_t v[3] = {value, 0, 0};
    dev_reg_write(c.dev, 0, reg_ogdb, v);
    dogwood_chip_core_ready(c);
}

// Reading has side effects: the trace buffer steps to its next entry and an unknown code adds a
// fault. chip_capture_dr therefore calls this once per data scan, and just for read commands.
uint32_t port_read(dogwood_chip &c, uint8_t select)
{
    switch (select) {
    case dogwood_oscr:
        return c.oscr;
    case dogwood_ombc:
        return c.ombc;
    case dogwood_obcr:
        return c.obcr;
    case dogwood_omlr0:
        return c.omlr0;
    case dogwood_omlr1:
        return c.omlr1;
    case dogwood_ogdbr:
        return ogdb_read(c);
    case dogwood_opdbr:
        return c.opdbr;
    case dogwood_opilr:
        return c.opilr;
    case dogwood_otc:
        return c.otc;
    case dogwood_opabfr:
        return c.opabfr;
    case dogwood_opabdr:
        return c.opabdr;
    case dogwood_opabex:
        return c.opabex;
    case dogwood_trace_buffer: {
        uint32_t e = c.trace[c.scan.trace_read++ % dogwood_trace_entries];
        // The flag in bit 16 goes to bit 0: $10005 becomes $0000B.
        return (e << 1 | e >> 16) & 0x1FFFF;
    }
    default:
        fault(c, "read of unknown debug-port register", select);
        return 0;
    }
}

void write_opdbr(dogwood_chip &c, uint32_t v)
{
    bool go = c.scan.command & debug_port_go, ex = c.scan.command & debug_port_exit;
    c.opdbr = v;
    if (!go) {
        c.latch = v;
        c.latch_valid = true;
        return;
    }
    bool pair = c.latch_valid;
    // The latch is cleared before the checks, so a GO refused because the core runs uses it up
    // too.
    c.latch_valid = false;
    if (c.mode != dogwood_mode_debug) {
        fault(c, "GO while the core runs, opdbr", v);
        return;
    }
    // A latched word comes first and the written one second; without a latch the written word
    // stands alone, with 0 as its second word.
    uint32_t word1 = pair ? c.latch : v, word2 = pair ? v : 0;
    if (ex) {
        dogwood_chip_leave_debug(c, word1, word2);
        return;
    }
    dogwood_chip_execute(c, word1, word2);
    // The count is compared after the word has run. The signed cast lets the -1 of stall_at mean
    // that no count matches.
    c.busy = int64_t(c.executed) == c.stall_at ? c.stall_captures : c.exec_delay;
}

void port_write(dogwood_chip &c, uint8_t select, uint32_t v)
{
    switch (select) {
    case dogwood_oscr:
        // The host's value supplies the control bits and the chip keeps its own occurrence bits:
        // writing $1F while $4 is set leaves $7.
        c.oscr = (v & ~dogwood_oscr_stops) | (c.oscr & dogwood_oscr_stops);
        return;
    case dogwood_ombc:
        c.ombc = v;
        return;
    case dogwood_obcr:
        c.obcr = v;
        // A new condition must not start with comparator 1 already matched under the old one.
        c.then_armed = false;
        return;
    case dogwood_omlr0:
        c.omlr0 = v;
        return;
    case dogwood_omlr1:
        c.omlr1 = v;
        return;
    case dogwood_ogdbr:
        ogdb_write(c, v);
        return;
    case dogwood_opdbr:
        write_opdbr(c, v);
        return;
    case dogwood_opilr:
        c.opilr = v;
        return;
    case dogwood_otc:
        c.otc = v;
        return;
    default:
        fault(c, "write of read-only or unknown debug-port register", select);
    }
}

uint32_t chip_capture_ir(void *ctx)
{
    auto &c = *static_cast<dogwood_chip *>(ctx);
    // The core runs before the status is formed, so a stop reached in this batch shows in this
    // very capture unless a scripted value or the busy count takes its place.
    dogwood_chip_advance(c);
    if (!c.captures.empty()) {
        uint32_t v = c.captures.front();
        c.captures.pop_front();
        return v;
    }
    if (c.busy) {
        c.busy--;
        return dogwood_mode_execute << 2 | 1;
    }
    return uint32_t(c.mode) << 2 | 1;
}

void chip_update_ir(void *ctx, uint32_t instruction)
{
    auto &c = *static_cast<dogwood_chip *>(ctx);
    c.instruction = instruction;
    c.scan.command_next = true;
    if (instruction != dogwood_ir_debug_request)
        return;
    // Requests are counted even when they are ignored, so a test can see that the host made them.
    c.requests++;
    if (!c.ignore_requests)
        dogwood_chip_stop(c);
}

unsigned chip_capture_dr(void *ctx, uint32_t instruction, uint8_t *bits)
{
    auto &c = *static_cast<dogwood_chip *>(ctx);
    // This comes before the instruction check because a running core moves on at data scans under
    // other instructions as well.
    dogwood_chip_advance(c);
    if (instruction != dogwood_ir_debug_port)
        return 0;
    if (c.scan.command_next)
        return 8;
    uint8_t select = debug_port_select(c.scan);
    const dogwood_port_reg *r = port_reg(select);
    unsigned width = r ? r->width : unknown_width;
    // A write command captures 0 without calling port_read, so preparing a write neither steps the
    // trace buffer nor records a read fault.
    uint32_t v = c.scan.command & debug_port_read ? port_read(c, select) & width_mask(width) : 0;
    return debug_port_capture(c.scan, bits, width, v);
}

void chip_update_dr(void *ctx, uint32_t instruction, const uint8_t *bits, unsigned width)
{
    auto &c = *static_cast<dogwood_chip *>(ctx);
    uint32_t v = 0;
    // The instruction is tested first, so data scans under another instruction don't flip the
    // command and data phase. The value is cut to the register's width before it is stored: 16
    // bits for otc, 24 for opdbr.
    if (instruction == dogwood_ir_debug_port &&
        debug_port_update(c.scan, dogwood_trace_buffer, bits, width, &v))
        port_write(c, debug_port_select(c.scan), v & width_mask(width));
}

// Just the scan phase starts over; resetting the core itself is the separate dogwood_chip_reset.
void chip_reset(void *ctx)
{
    auto &c = *static_cast<dogwood_chip *>(ctx);
    c.scan.command_next = true;
}

// One table serves all chips, since the state is reached through ctx.
constexpr jtag_device_hooks chip_hooks = {
    .capture_ir = chip_capture_ir,
    .update_ir = chip_update_ir,
    .capture_dr = chip_capture_dr,
    .update_dr = chip_update_dr,
    .reset = chip_reset,
};

}  // namespace

// The IDCODE is read here and is 0 until the chip is opened, so opening comes first. The chip must
// then keep its address, which the hooks receive as ctx.
int dogwood_chip_attach(jtag_chain &chain, dogwood_chip &chip)
{
    return jtag_chain_add(chain, {.name = "dogwood", .ir_length = 4, .ir_capture = 1,
                                  .idcode = chip.idcode, .idcode_instruction = dogwood_ir_idcode,
                                  .hooks = &chip_hooks, .ctx = &chip});
}
