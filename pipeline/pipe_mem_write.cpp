// The write half of the memory path.
#include "core/core_pins.h"
#include "core/core_reg.h"
#include "kernel/dev_access.h"
#include "kernel/display_state.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_store.h"
#include "pipeline/pipe_ext_wait.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_mem_links.h"
#include "pipeline/sim_mode.h"
#include "pipeline/steady.h"

namespace {

void notify_write(const mem_target &t, uint32_t addr, uint32_t value) {
    if (t.region >= 0)
        dbg_mem_access_log_row(t.region, addr, 0, 0);
    else
        dbg_mem_access_log(t.space, addr, 0, 0);
    if (t.region >= 0) iof_put_mem_write(t.region, addr, value);
    if (prof_enabled) prof_record_data_access(t.space, addr, value, 1, 0);
}

// A write to peripheral-mapped X (y = 0) or Y (y = 1) space.  The
// cycle-accurate model carries an access that a pin-level group claims over
// the bus record; the instruction-level step reaches that group through its
// write_x/write_y as every other, in cycle-accurate simulation with the flag
// that has the group carry it over the bus record itself.
void write_periph(cycle_ctx *ctx, uint32_t addr, uint32_t value, int y) {
    if (pipe_first_pass(ctx)) return;
    dev_state *st = cur_dev_state;
    const bool pins = dev_type_pin_iface_on(cur_dev_type) && st->bus_pins;
    if (pins && !sim_runs_fast(st->sim) && core_pins_claims_address(st->dev_num, addr, y) == 1) {
        // The group drives the bus cycle from its bus record: address and
        // select for this half's falling edge, the data from the cycle's
        // end through the next t0 half.
        ctx->port_write_pend = pipe_port_write_mark(addr, y);
        if (y)
            dev_bus_write_alt(addr, value, core_pins_port_flag);
        else
            dev_bus_write(addr, value, core_pins_port_flag);
        return;
    }
    int flag = 1;
    if (pins && st->sim && !st->sim->fast_mode && core_pins_claims_address(st->dev_num, addr, y) == 1)
        flag = core_pins_bus_flag;
    if (y)
        dev_bus_write_alt(addr, value, flag);
    else
        dev_bus_write(addr, value, flag);
}

void store_word(const mem_target &t, uint32_t addr, uint32_t value) {
    if (t.row->flags & region_write_protect) return;
    if (uint32_t *w = pipe_mem_word(t, addr)) {
        if (*w != value) pipe_steady_note_store(w, *w);
        *w = value;
    }
}

constexpr uint32_t store_ahead_mark = 0x80000000;
constexpr uint32_t store_ahead_ext = 0x40000000; // external: the pipeline's write notifies
constexpr uint32_t store_ahead_left = 0x20000000; // only the pipeline writes: the word waits beside
constexpr uint32_t store_ahead_told = 0x10000000; // external, notified already (pipe_store_ahead_tell)
constexpr uint32_t store_ahead_addr = 0xffffff;

// The entry of a space's store ahead (nullptr: none for that space).
uint32_t *ahead_entry(cycle_ctx *ctx, int32_t space) {
    switch (space) {
    case space_x:
    case space_xi:
    case space_xe:
        return &ctx->store_ahead_x;
    case space_y:
    case space_yi:
    case space_ye:
        return &ctx->store_ahead_y;
    case space_p:
    case space_pi:
    case space_pe:
        return &ctx->store_ahead_p;
    default:
        return nullptr;
    }
}

// The word beside an entry left to the pipeline.
uint32_t *left_word(cycle_ctx *ctx, int32_t space) {
    uint32_t *entry = ahead_entry(ctx, space);
    if (entry == &ctx->store_ahead_x) return &ctx->store_left_x;
    if (entry == &ctx->store_ahead_y) return &ctx->store_left_y;
    if (entry == &ctx->store_ahead_p) return &ctx->store_left_p;
    return nullptr;
}

// The pipeline's write of a word left to it: the entry is taken.  True
// when the word was written already at a stop (pipe_store_left_now), so
// that the pipeline's write makes nothing.
bool left_landed(cycle_ctx *ctx, int32_t space, uint32_t addr) {
    uint32_t *entry = left_word(ctx, space) ? ahead_entry(ctx, space) : nullptr;
    if (!entry || (*entry & ~store_ahead_told) != (store_ahead_mark | store_ahead_left | (addr & store_ahead_addr)))
        return false;
    const bool made = (*entry & store_ahead_told) != 0;
    *entry = 0;
    return made;
}

// The word a P store puts in memory: the low 16 bits of the data, the high
// byte from bpmrh.
uint32_t program_word(const cycle_ctx *ctx, uint32_t v) {
    return (v & 0xffff) | ((ctx->regs[reg_bpmrh] & 0xff) << 16);
}

// A write to plain internal RAM that the lockstep step stored and notified
// ahead: true, and the entry is taken.  `stored`: memory held the write's
// word before it (the step stored that word; a read-only row keeps no
// word to tell).  An entry of the address whose store put another word
// there is left over from a write the run made before an edit's boundary
// (its re-run found it too early to be the entry's): it is taken, and the
// write, another store, is notified.
bool ahead_taken(cycle_ctx *ctx, const mem_target &t, uint32_t addr, bool stored) {
    uint32_t *entry = t.space == space_xi || t.space == space_yi || t.space == space_pi ? ahead_entry(ctx, t.space)
                                                                                        : nullptr;
    if (!entry || *entry != (store_ahead_mark | (addr & store_ahead_addr))) return false;
    *entry = 0;
    return stored || !t.row || (t.row->flags & region_read_only);
}

// The pipeline's write to external memory that the lockstep step stored
// ahead: the entry is taken.  True when the store was notified already,
// so that the write notifies nothing; else it notifies as always.
bool ahead_landed(cycle_ctx *ctx, int32_t space, uint32_t addr) {
    uint32_t *entry = space == space_xe || space == space_ye || space == space_pe ? ahead_entry(ctx, space) : nullptr;
    if (!entry || (*entry & ~store_ahead_told) != (store_ahead_mark | store_ahead_ext | (addr & store_ahead_addr)))
        return false;
    const bool told = (*entry & store_ahead_told) != 0;
    *entry = 0;
    return told;
}

// The notifications of an external store: the port files on the data bus,
// then the access rings, memory files and profiler.
void notify_bus_write(const mem_target &t, uint32_t addr, uint32_t value) {
    iof_put_bus(pin_group_data, &value);
    notify_write(t, addr, value);
}

// Whether a write of the pipeline is notified: in normal running, and
// after an edit's re-run came back to its boundary (roll state 4), where
// the instructions ahead of the edit make writes the run has not made yet.
bool write_told(const cycle_ctx *ctx) {
    return (ctx->roll_state == 0 || ctx->roll_state == 4) && ctx->refill_state == 0;
}

// Whether a write is the one a store-ahead entry still waits for: the
// entry names its address and holds (or memory holds) its word.  An
// earlier write to the same address with another word is not.
bool still_ahead(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t v) {
    const uint32_t *entry = ahead_entry(ctx, space);
    if (!entry || !(*entry & store_ahead_mark) || (*entry & store_ahead_addr) != (addr & store_ahead_addr))
        return false;
    if (*entry & store_ahead_left) return *left_word(ctx, space) == (v & 0xffffff);
    const mem_target t = pipe_mem_target(space, addr);
    dev_state *st = cur_dev_state;
    if (t.space == space_xe || t.space == space_ye || t.space == space_pe) {
        uint32_t w = 0;
        mem_store_read(st->dev_num, pipe_mem_unified(t.space, addr, st->sim ? st->sim->unified : 0), addr, &w);
        return w == (v & 0xffffff);
    }
    const uint32_t *w = t.row ? pipe_mem_word(t, addr) : nullptr;
    return w && *w == (t.space == space_pi ? v : v & 0xffff);
}

// The write a store-ahead entry waits for, met in a re-run: made when the
// re-run leaves its replay.  An earlier write of the same word to the
// same address matches the entry too; the last one met is the write the
// run had not made (the instruction the entry belongs to is the last
// before the boundary).  One per space of the entries.
struct awaited_write {
    cycle_ctx *ctx;
    int32_t space;
    uint32_t addr, value;
};
awaited_write awaited[3];

// The cycle stamp at which each store-ahead entry was made (x, y, p), and
// whose it is.  The pipeline's write of a store comes at or after the
// step that stored it ahead: a write the re-run replays from an earlier
// cycle is an earlier instruction's, made before the boundary, though it
// may match the entry (the same word to the same address).
struct ahead_made {
    const cycle_ctx *ctx;
    uint32_t stamp;
};
ahead_made ahead_stamps[3];

ahead_made *ahead_stamp(cycle_ctx *ctx, int32_t space) {
    const uint32_t *entry = ahead_entry(ctx, space);
    if (entry == &ctx->store_ahead_x) return &ahead_stamps[0];
    if (entry == &ctx->store_ahead_y) return &ahead_stamps[1];
    if (entry == &ctx->store_ahead_p) return &ahead_stamps[2];
    return nullptr;
}

bool before_entry(cycle_ctx *ctx, int32_t space) {
    const ahead_made *m = ahead_stamp(ctx, space);
    return m && m->ctx == ctx && ctx->cycle_stamp < m->stamp;
}

void entry_made(cycle_ctx *ctx, int32_t space) {
    if (ahead_made *m = ahead_stamp(ctx, space)) *m = {ctx, ctx->cycle_stamp};
}

awaited_write *awaited_slot(cycle_ctx *ctx, int32_t space) {
    const uint32_t *entry = ahead_entry(ctx, space);
    if (entry == &ctx->store_ahead_x) return &awaited[0];
    if (entry == &ctx->store_ahead_y) return &awaited[1];
    if (entry == &ctx->store_ahead_p) return &awaited[2];
    return nullptr;
}

} // namespace

void pipe_rerun_forget_awaited() {
    for (awaited_write &w : awaited)
        w = {};
}

void pipe_rerun_make_awaited(cycle_ctx *ctx) {
    const uint32_t roll_state = ctx->roll_state;
    for (awaited_write &w : awaited) {
        if (w.ctx != ctx) continue;
        const awaited_write made = w;
        w = {};
        uint32_t v = made.value;
        if (made.space == space_p) v = program_word(ctx, v);
        if (!still_ahead(ctx, made.space, made.addr, v)) continue;
        ctx->roll_state = 4;
        pipe_write_memory(ctx, made.space, made.addr, &made.value);
    }
    ctx->roll_state = roll_state;
}

void pipe_write_memory(cycle_ctx *ctx, int32_t space, uint32_t addr, const uint32_t *value) {
    if (!cur_dev_type || !cur_dev_state) return;
    uint32_t v = *value;
    if (space == space_p) v = program_word(ctx, v);
    // A re-run after a roll-back repeats writes that took place the first
    // time, with the same words (its reads are the logged ones): memory
    // already holds them, and a peripheral, the pins or a port file must
    // not see them twice.  A re-run that did not reach its boundary thus
    // leaves memory as it was.
    if (ctx->roll_state == 1) {
        // Except a write still waiting in a store-ahead entry: the run had
        // not made it by the boundary, and the hold of the edit's re-run
        // let it come earlier.  It is made as the replay ends.
        if (!still_ahead(ctx, space, addr, v) || before_entry(ctx, space)) return;
        if (awaited_write *w = awaited_slot(ctx, space)) *w = {ctx, space, addr, *value};
        return;
    }
    if (left_landed(ctx, space, addr)) return;
    const bool stored = still_ahead(ctx, space, addr, v);
    mem_target t = pipe_mem_prologue(ctx, space, addr);
    dev_state *st = cur_dev_state;

    switch (t.space) {
    case space_pe:
    case space_xe:
    case space_ye: {
        pipe_ext_wait_note(ctx, t.space, false);
        const bool told = ahead_landed(ctx, t.space, addr);
        uint32_t mode = st->sim ? st->sim->unified : 0;
        mem_store_write(st->dev_num, pipe_mem_unified(t.space, addr, mode), addr, v);
        if (pin_group *data = pipe_pin(pin_group_data)) data->mode_a = v;
        if (told) return;
        iof_put_bus(pin_group_data, &v);
        if (write_told(ctx)) notify_write(t, addr, v);
        return;
    }
    case space_xi:
    case space_yi:
        if (!t.row) break;
        if (t.row->flags & region_periph)
            write_periph(ctx, addr, v, t.space == space_yi);
        else
            store_word(t, addr, v & 0xffff);
        break;
    case space_pi:
        if (t.row) {
            store_word(t, addr, v);
            dev_code_written(st, addr);
        }
        break;
    default: // ROM and spaces without a word store
        break;
    }
    if (write_told(ctx) && !pipe_first_pass(ctx) && !ahead_taken(ctx, t, addr, stored))
        notify_write(t, addr, v);
}

void pipe_store_ahead(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t value) {
    dev_state *st = cur_dev_state;
    if (!cur_dev_type || !st || (space != space_x && space != space_y && space != space_p)) return;
    uint32_t &entry = *ahead_entry(ctx, space);
    if (entry) return;
    const mem_target t = pipe_mem_target(space, addr);
    const uint32_t a = addr & store_ahead_addr;
    if (space == space_p) value = program_word(ctx, value);
    if (t.space == space_xe || t.space == space_ye || t.space == space_pe) {
        // The pins, the port files and the rings follow the pipeline's
        // own write on the bus.
        mem_store_write(st->dev_num, pipe_mem_unified(t.space, addr, st->sim ? st->sim->unified : 0), addr,
                        value & 0xffffff);
        if (ctx->refill_state == 0) {
            entry = store_ahead_mark | store_ahead_ext | a;
            entry_made(ctx, space);
        }
        return;
    }
    if ((t.space != space_xi && t.space != space_yi && t.space != space_pi) || !t.row ||
        (t.row->flags & region_periph)) {
        // Only the pipeline's write reaches a peripheral (or a ROM word's
        // notification): kept for a restart that would drop it.
        if (uint32_t *left = left_word(ctx, space); left && ctx->refill_state == 0) {
            *left = value & 0xffffff;
            entry = store_ahead_mark | store_ahead_left | a;
            entry_made(ctx, space);
        }
        return;
    }
    if (t.space == space_pi) {
        store_word(t, addr, value);
        dev_code_written(st, addr);
    } else {
        store_word(t, addr, value & 0xffff);
    }
    // In a refill the pipeline's write is not notified either.
    if (ctx->refill_state != 0) return;
    notify_write(t, addr, value);
    entry = store_ahead_mark | a;
    entry_made(ctx, space);
}

// Tells the port and memory files of an external store the lockstep step
// put in memory ahead of the pipeline's bus write (entry of store_ahead_*),
// the word as memory holds it; false when the entry names none still to
// tell.
static bool tell_external_store(int32_t space, uint32_t entry) {
    dev_state *st = cur_dev_state;
    if (!(entry & store_ahead_ext) || (entry & store_ahead_told) || !cur_dev_type || !st) return false;
    const uint32_t addr = entry & store_ahead_addr;
    const mem_target t = pipe_mem_target(space, addr);
    if (t.space != space_xe && t.space != space_ye && t.space != space_pe) return false;
    uint32_t v = 0;
    mem_store_read(st->dev_num, pipe_mem_unified(t.space, addr, st->sim ? st->sim->unified : 0), addr, &v);
    notify_bus_write(t, addr, v);
    return true;
}

void pipe_store_ahead_flush(cycle_ctx *ctx) {
    for (int32_t space : {space_x, space_y, space_p}) {
        uint32_t *entry = ahead_entry(ctx, space);
        const uint32_t e = *entry;
        *entry = 0;
        if ((e & store_ahead_left) && !(e & store_ahead_told) && ctx->roll_state == 0) {
            // The write as the pipeline would have made it, in a phase
            // that writes.
            uint32_t v = *left_word(ctx, space);
            const uint32_t phase = ctx->phase;
            ctx->phase = phase_1100;
            pipe_write_memory(ctx, space, e & store_ahead_addr, &v);
            ctx->phase = phase;
            continue;
        }
        tell_external_store(space, e);
    }
}

void pipe_store_left_now(cycle_ctx *ctx) {
    if (ctx->roll_state != 0) return;
    for (int32_t space : {space_x, space_y, space_p}) {
        uint32_t &entry = *ahead_entry(ctx, space);
        const uint32_t e = entry;
        if (!(e & store_ahead_left) || (e & store_ahead_told)) continue;
        uint32_t v = *left_word(ctx, space);
        const uint32_t phase = ctx->phase;
        entry = 0;
        ctx->phase = phase_1100;
        pipe_write_memory(ctx, space, e & store_ahead_addr, &v);
        ctx->phase = phase;
        entry = e | store_ahead_told;
    }
}

void pipe_store_ahead_tell(cycle_ctx *ctx) {
    for (int32_t space : {space_x, space_y, space_p}) {
        uint32_t &entry = *ahead_entry(ctx, space);
        if (tell_external_store(space, entry)) entry |= store_ahead_told;
    }
}
