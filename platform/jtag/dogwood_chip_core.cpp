// The dogwood chip's core side: the simulated device behind the debug
// port, how it runs between scans, and what makes it stop (see
// dogwood_chip.h for what the model assumes of the chip).
//
// Each instruction of a running core is one cycle of the per-cycle driver
// in fast mode.  Before it the memory breakpoint unit compares its fetch;
// after it the chip looks at what the instruction did: a stop of the
// simulated device (DEBUG, an illegal opcode), the accesses the device
// logged in its access rings (for the memory breakpoint unit), the pc (for
// the trace buffer) and the trace count.
#include <cstdio>
#include <cstring>

#include "core/core_reg.h"
#include "core/fast_sim.h"
#include "core/insn_decode.h"
#include "core/insn_kind.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/display_state.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"
#include "platform/jtag/dogwood_chip.h"
#include "platform/jtag/dogwood_chip_impl.h"

namespace {

constexpr uint32_t addr_mask = 0xFFFF;

constexpr uint32_t idcode_of(int part)
{
    return 1u << 28 | uint32_t(part) << 12 | 0x0F1u << 1 | 1;
}
constexpr int letter_part(char letter)
{
    return 0xD000 + 10 + (letter - 'a');
}

dev_state *state_of(const dogwood_chip &c)
{
    return c.dev >= 0 && c.dev < dev_max ? dev_states[c.dev] : nullptr;
}

uint32_t program_word(const dogwood_chip &c, uint32_t address)
{
    uint32_t w[2] = {0, 0};
    dev_mem_read(c.dev, space_p, address & addr_mask, w);
    return w[0] & 0xFFFFFF;
}

// The kind of the instruction at an address, decoded as the core would.
int kind_at(const dogwood_chip &c, uint32_t address)
{
    dev_state *st = state_of(c);
    if (!st)
        return insn_illegal;
    const cycle_ctx *ctx = cycle_ctx_of(st->reg_blocks[0]);
    decoded_insn d = {};
    d.opcode = int32_t(program_word(c, address));
    d.ext_word = int32_t(program_word(c, address + 1));
    uint32_t flags = 0;
    core_decode_insn(d, ctx->regs[reg_sr], ctx->regs[reg_omr], &flags);
    return d.kind;
}

// Region rows whose rings carry every access of the p, x and y buses.
void find_bus_rows(dogwood_chip &c)
{
    const dev_type *type = dev_types[state_of(c)->type_index];
    const int32_t spaces[3] = {space_p, space_x, space_y};
    for (int b = 0; b < 3; b++) {
        c.bus_rows[b] = -1;
        for (int i = 0; i < type->region_count && c.bus_rows[b] < 0; i++)
            if (type->regions[i].space == spaces[b])
                c.bus_rows[b] = i;
    }
}

bool relation_holds(uint32_t address, uint32_t limit, uint32_t relation)
{
    switch (relation) {
    case 0:
        return address != limit;
    case 1:
        return address == limit;
    case 2:
        return address < limit;
    default:
        return address > limit;
    }
}

struct comparator {
    uint32_t access, relation, limit;
    bool matches(uint32_t address, bool write) const
    {
        return (access & (write ? 1u : 2u)) && relation_holds(address, limit, relation);
    }
};

// What the breakpoint unit's two comparators make of a set of accesses.
struct unit_matches {
    comparator one, two;
    bool m1 = false, m2 = false, both = false;

    explicit unit_matches(const dogwood_chip &c)
        : one{.access = c.obcr >> 2 & 3, .relation = c.obcr >> 4 & 3, .limit = c.omlr0},
          two{.access = c.obcr >> 6 & 3, .relation = c.obcr >> 8 & 3, .limit = c.omlr1}
    {
    }
    void take(uint32_t address, bool write)
    {
        bool a = one.matches(address, write), b = two.matches(address, write);
        m1 |= a;
        m2 |= b;
        both |= a && b;
    }
};

// Whether the accesses taken are an occurrence, by the combination.
bool unit_occurrence(dogwood_chip &c, const unit_matches &m)
{
    switch (c.obcr >> 10 & 3) {
    case 0:
        return m.both;
    case 1:
        return m.m1 || m.m2;
    default:
        if (c.then_armed && m.m2) {
            c.then_armed = false;
            return true;
        }
        if (m.m1)
            c.then_armed = true;
        return false;
    }
}

// Whether the fetch of the instruction at `pc` is an occurrence (the
// unit watches the program bus).
bool fetch_occurrence(dogwood_chip &c, uint32_t pc)
{
    if ((c.obcr & 3) != 1)
        return false;
    unit_matches m(c);
    m.take(pc & addr_mask, false);
    return unit_occurrence(c, m);
}

// Whether the data accesses of the instruction that ran, which carry ring
// epoch `epoch`, are an occurrence.
bool data_occurrence(dogwood_chip &c, uint64_t epoch)
{
    uint32_t bus = c.obcr & 3;
    int row = c.bus_rows[bus - 1];
    const dev_debug *db = dev_debugs[c.dev];
    unit_matches m(c);
    if (row >= 0 && db->region_display) {
        const dbg_region_display &rd = db->region_display[row];
        for (int write = 0; write < 2; write++) {
            const dbg_access_ring &ring = write ? rd.writes : rd.reads;
            uint32_t n = ring.epoch == epoch ? ring.count : 0;
            if (n > uint32_t(dbg_ring_size))
                n = dbg_ring_size;
            for (uint32_t age = 0; age < n; age++)
                m.take(ring.addr[(ring.newest - int(age)) & (dbg_ring_size - 1)] & addr_mask, write);
        }
    }
    return unit_occurrence(c, m);
}

void record_flow(dogwood_chip &c, uint32_t pc, bool interrupt)
{
    memmove(c.trace, c.trace + 1, sizeof c.trace - sizeof c.trace[0]);
    c.trace[dogwood_trace_entries - 1] = (pc & addr_mask) | (interrupt ? 0x10000u : 0);
}

// The flow change of the instruction that ran at `pc`, for the trace
// buffer.
void note_flow(dogwood_chip &c, uint32_t pc)
{
    const dev_state *st = state_of(c);
    const cycle_ctx *ctx = cycle_ctx_of(st->reg_blocks[0]);
    uint32_t next = st->pc & addr_mask;
    if (((next - pc) & addr_mask) > 2 || ctx->irq_entered == 1)
        record_flow(c, pc, ctx->irq_entered == 1);
}

// What the instruction at `pc` did, looked at after it ran; `halted` when
// the simulated device stopped by itself.  True when the core stopped.
bool after_instruction(dogwood_chip &c, uint32_t pc, uint64_t epoch, bool halted)
{
    c.instructions++;
    note_flow(c, pc);

    uint32_t stop = 0;
    if (halted && kind_at(c, pc) == insn_debug)
        stop |= dogwood_oscr_debug_stop;
    if ((c.obcr & 3) && data_occurrence(c, epoch)) {
        if (c.ombc == 0)
            stop |= dogwood_oscr_memory_stop;
        else
            c.ombc--;
    }
    if (c.tracing) {
        if (c.otc == 0)
            stop |= dogwood_oscr_trace_stop;
        else
            c.otc--;
    }
    if (!halted && !stop)
        return false;
    dogwood_chip_enter_debug(c, stop);
    return true;
}

// One instruction of the running core; true when it stopped.  Its fetch
// is compared first: an occurrence there stops the core before it.
bool run_one(dogwood_chip &c)
{
    dev_state *st = state_of(c);
    dev_debug *db = dev_debugs[c.dev];
    uint32_t pc = st->pc & addr_mask;
    if (fetch_occurrence(c, pc)) {
        if (c.ombc == 0) {
            dogwood_chip_enter_debug(c, dogwood_oscr_memory_stop);
            return true;
        }
        c.ombc--;
    }
    uint64_t epoch = db->ring_epoch;
    db->running = 1;
    dev_step_cycle(c.dev);
    return after_instruction(c, pc, epoch, db->running == 0);
}

// The mode a running core shows: it sits on a stop or wait instruction.
void update_run_mode(dogwood_chip &c)
{
    if (c.mode == dogwood_mode_debug)
        return;
    switch (kind_at(c, dogwood_chip_pc(c))) {
    case insn_stop:
        c.mode = dogwood_mode_sleep;
        break;
    case insn_wait:
        c.mode = dogwood_mode_wait;
        break;
    default:
        c.mode = dogwood_mode_execute;
    }
}

void set_fast_mode(const dogwood_chip &c)
{
    int g = 0, r = 0;
    if (dev_reg_find(c.dev, "fast_mode", &g, &r)) {
        const uint32_t one[3] = {1, 0, 0};
        dev_reg_write(c.dev, g, r, one);
    }
    dogwood_chip_core_ready(c);
    dev_make_current(c.dev);
    dev_debug *db = dev_debugs[c.dev];
    db->run_stop_mode = 0;
    db->run_count = 1;      // the kernel's own run count never ends a run
    db->hio.enabled = 0;    // host I/O is the debugger's, over the debug port
}

}  // namespace

// clang-format off
//                                      type          IDCODE
const dogwood_chip_idcode_row dogwood_chip_idcodes[15] = {
    {.type = "dogwood",   .idcode = idcode_of(0xD000)},
    {.type = "dogwood-a", .idcode = idcode_of(letter_part('a'))},
    {.type = "dogwood-b", .idcode = idcode_of(letter_part('b'))},
    {.type = "dogwood-c", .idcode = idcode_of(letter_part('c'))},
    {.type = "dogwood-d", .idcode = idcode_of(letter_part('d'))},
    {.type = "dogwood-e", .idcode = idcode_of(letter_part('e'))},
    {.type = "dogwood-f", .idcode = idcode_of(letter_part('f'))},
    {.type = "dogwood-g", .idcode = idcode_of(letter_part('g'))},
    {.type = "dogwood-h", .idcode = idcode_of(letter_part('h'))},
    {.type = "dogwood-i", .idcode = idcode_of(letter_part('i'))},
    {.type = "dogwood-j", .idcode = idcode_of(letter_part('j'))},
    {.type = "dogwood-k", .idcode = idcode_of(letter_part('k'))},
    {.type = "dogwood-m", .idcode = idcode_of(letter_part('m'))},
    {.type = "dogwood-p", .idcode = idcode_of(letter_part('p'))},
    {.type = "dogwood-q", .idcode = idcode_of(letter_part('q'))},
};
// clang-format on
static_assert(idcode_of(letter_part('a')) == 0x1D00A1E3);

uint32_t dogwood_chip_idcode_of(const char *type)
{
    for (const dogwood_chip_idcode_row &r : dogwood_chip_idcodes)
        if (strcmp(r.type, type) == 0)
            return r.idcode;
    return 0;
}

bool dogwood_chip_open(dogwood_chip &c, std::string *error)
{
    uint32_t idcode = dogwood_chip_idcode_of(c.type.c_str());
    if (!idcode) {
        *error = "unknown device type " + c.type;
        return false;
    }
    int dev = 0;
    while (dev < dev_max && dev_states[dev])
        dev++;
    if (dev == dev_max || dev_create(dev, c.type.c_str()) != 1) {
        *error = "no device slot for a " + c.type + " chip";
        return false;
    }
    c.dev = dev;
    c.idcode = idcode;
    find_bus_rows(c);
    set_fast_mode(c);
    dogwood_chip_enter_debug(c, 0);
    return true;
}

void dogwood_chip_close(dogwood_chip &c)
{
    if (state_of(c))
        dev_delete(c.dev);
    c.dev = -1;
}

void dogwood_chip_enter_debug(dogwood_chip &c, uint32_t occurrence)
{
    c.mode = dogwood_mode_debug;
    c.tracing = false;
    c.stops++;
    c.oscr |= occurrence;
    uint32_t pc = dogwood_chip_pc(c);
    // A debug instruction that ends a repeat run or a loop turn stops the
    // simulated core before it: the chip shows it executed all the same.
    const dev_state *st = state_of(c);
    const uint32_t stand = st ? cycle_ctx_of(st->reg_blocks[0])->debug_resume : 0;
    c.debug_due = (occurrence & dogwood_oscr_debug_stop) && (stand & cycle_debug_at) &&
                  (stand & cycle_debug_addr) == pc;
    c.debug_word = c.debug_due ? program_word(c, pc) : 0;
    const uint32_t shown = c.debug_due ? (pc + 1) & addr_mask : pc;
    c.opabex = shown;
    c.opabfr = shown;
    c.opabdr = (shown - 1) & addr_mask;
    c.opilr = program_word(c, shown);
    c.opdbr = program_word(c, shown + 1);
    c.resume_pair[0] = c.opilr;
    c.resume_pair[1] = c.opdbr;
    if (dev_debug *db = state_of(c) ? dev_debugs[c.dev] : nullptr)
        db->running = 0;
}

void dogwood_chip_leave_debug(dogwood_chip &c, uint32_t word1, uint32_t word2)
{
    dev_state *st = state_of(c);
    if (!st)
        return;
    c.exits++;
    c.oscr &= ~dogwood_oscr_stops;
    c.tracing = c.oscr & dogwood_oscr_trace;
    c.mode = dogwood_mode_execute;
    dev_make_current(c.dev);
    dev_debug *db = dev_debugs[c.dev];
    cycle_ctx *ctx = cycle_ctx_of(st->reg_blocks[0]);
    const bool resume = (word1 & 0xFFFFFF) == c.resume_pair[0] && (word2 & 0xFFFFFF) == c.resume_pair[1];
    const bool debug_due = c.debug_due;
    c.debug_due = false;
    // What the words run in debug mode touched is no access of the program.
    db->ring_epoch++;
    uint32_t pc = st->pc & addr_mask;
    uint64_t epoch = db->ring_epoch;
    if (resume && debug_due) {
        // The debug instruction the core stopped at completes: its repeat
        // run or loop turn is counted, and the core runs on from where that
        // leads.  It is no instruction of a trace count.
        pipe_run_override(ctx, c.debug_word, program_word(c, pc + 1), pipe_override_resume);
        st->run_flags = 0;
        db->ring_epoch++;
        note_flow(c, pc);
        update_run_mode(c);
        return;
    }
    pipe_run_override(ctx, word1, word2, resume ? pipe_override_resume : pipe_override_leave);
    bool halted = st->run_flags & (run_stop_requested | run_illegal_opcode);
    st->run_flags = 0;
    db->ring_epoch++;
    if (!after_instruction(c, pc, epoch, halted))
        update_run_mode(c);
}

void dogwood_chip_execute(dogwood_chip &c, uint32_t word1, uint32_t word2)
{
    dev_state *st = state_of(c);
    if (!st)
        return;
    c.executed++;
    dev_make_current(c.dev);
    pipe_run_override(cycle_ctx_of(st->reg_blocks[0]), word1, word2, pipe_override_held);
}

void dogwood_chip_run(dogwood_chip &c, uint64_t n)
{
    if (c.mode == dogwood_mode_debug || !state_of(c))
        return;
    for (uint64_t i = 0; i < n; i++)
        if (run_one(c))
            return;
    update_run_mode(c);
}

void dogwood_chip_advance(dogwood_chip &c)
{
    dogwood_chip_run(c, c.lockstep ? c.lockstep : c.batch);
}

void dogwood_chip_stop(dogwood_chip &c)
{
    if (c.mode != dogwood_mode_debug)
        dogwood_chip_enter_debug(c, 0);
}

void dogwood_chip_reset(dogwood_chip &c, bool debug)
{
    if (!state_of(c))
        return;
    dev_make_current(c.dev);
    dev_reset_groups(1, -1);
    dev_clear_run_state();
    set_fast_mode(c);
    c.oscr = c.ombc = c.obcr = c.omlr0 = c.omlr1 = c.otc = 0;
    c.then_armed = false;
    c.debug_due = false;
    c.latch_valid = false;
    c.busy = 0;
    if (debug) {
        dogwood_chip_enter_debug(c, 0);
    } else {
        c.tracing = false;
        c.mode = dogwood_mode_execute;
        update_run_mode(c);
    }
}

uint32_t dogwood_chip_pc(const dogwood_chip &c)
{
    const dev_state *st = state_of(c);
    return st ? st->pc & addr_mask : 0;
}

bool dogwood_chip_reg(const dogwood_chip &c, const char *name, uint32_t *value)
{
    int g = 0, r = 0;
    if (!state_of(c) || !dev_reg_find(c.dev, name, &g, &r))
        return false;
    uint32_t v[3] = {0, 0, 0};
    dev_reg_read(c.dev, g, r, v);
    *value = v[0];
    return true;
}

bool dogwood_chip_set_reg(dogwood_chip &c, const char *name, uint32_t value)
{
    int g = 0, r = 0;
    if (!state_of(c) || !dev_reg_find(c.dev, name, &g, &r))
        return false;
    const uint32_t v[3] = {value, 0, 0};
    dev_reg_write(c.dev, g, r, v);
    dogwood_chip_core_ready(c);
    return true;
}

// A register write from outside restarts the simulator's pipeline, which
// then lets a few cycles pass before the next instruction; the chip's core
// has no pipeline to refill and runs on at once.
void dogwood_chip_core_ready(const dogwood_chip &c)
{
    if (const dev_state *st = state_of(c))
        cycle_ctx_of(st->reg_blocks[0])->step_skip = 0;
}
