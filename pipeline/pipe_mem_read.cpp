// The read half of the memory path.  The profiler sees the word before
// patching; the access list and the bus-read log see it after.
#include "pipeline/sim_mode.h"
#include "core/core_pins.h"
#include "core/mem_class_map.h"
#include "kernel/dev_access.h"
#include "kernel/display_state.h"
#include "kernel/display_state_log.h"
#include "kernel/mem_store.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_ext_wait.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_mem_links.h"
#include "pipeline/pipe_step.h"

namespace {

static_assert(pin_group_data == iof_data_bus_group);

// Nonzero while a program fetch reads.
int fetching = 0;

uint32_t read_external(const mem_target &t, uint32_t addr) {
    dev_state *st = cur_dev_state;
    const pin_group *data = pipe_pin_view(pin_group_data);
    uint32_t mode = st->sim ? st->sim->unified : 0;
    // An address of the external space that no row of the map holds (the
    // last word of external X and Y on some types) has no memory behind it:
    // it reads 0, not whatever the data bus last carried, which differs
    // between the models (the cycle model's external fetches drive the bus,
    // fast mode's do not).  With the pins as the memory (mode 3) the level
    // is the word.
    uint32_t v = data && (t.row || mode == 3) ? data->levels : 0;
    int32_t space = pipe_mem_unified(t.space, addr, mode);
    if (mode != 3) mem_store_read(st->dev_num, space, addr, &v);
    uint32_t in = 0;
    if (!fetching && iof_get_bus(pin_group_data, &in) == 1) {
        v = in;
        core_mem_write(t.space, addr, &v);
    }
    return v;
}

// A read of peripheral-mapped X (y = 0) or Y (y = 1) space.
uint32_t read_periph(cycle_ctx *ctx, uint32_t addr, int y) {
    dev_state *st = cur_dev_state;
    if (cur_dev_type->deriv_bit == deriv_core) return pipe_bare_gdb_input();
    uint32_t v = 0;
    if (dev_type_pin_iface_on(cur_dev_type) && st->bus_pins &&
        core_pins_claims_address(st->dev_num, addr, y) == 1) {
        bool fast = sim_runs_fast(st->sim);
        // Y as X: the claiming group serves the read in every mode (taking
        // bus word 5 as it stood would give whatever the bus last carried),
        // and only the cycle model, whose data bus takes the word again in
        // its next second half, marks the read pending.
        // The group carries the read over its bus record: the instruction-
        // level step's in cycle-accurate simulation, and the cycle model's
        // port's, whose select is low for this t1 half's falling edge.  The
        // word is the register as the model drives it onto the bus word in
        // the next cycle, where the port's data bus takes it again.
        const int flag = !fast                            ? core_pins_port_flag
                         : st->sim && !st->sim->fast_mode ? core_pins_bus_flag
                                                          : 1;
        if (y)
            dev_bus_read_alt(addr, &v, flag);
        else
            dev_bus_read(addr, &v, flag);
        if (!fast) {
            st->pin_read_pending = 1;
            // A read at the address of the write this cycle's t0 half made:
            // the model would drive the register before the write lands, so
            // the read inhibit keeps it off the data word.
            if (ctx->port_write_pend == pipe_port_write_mark(addr, y)) {
                if (y)
                    ctx->sig.dp.t_mrd_match_b = 1;
                else
                    ctx->sig.dp.t_mrd_match_a = 1;
            }
        }
        return v;
    }
    if (y)
        dev_bus_read_alt(addr, &v, 1);
    else
        dev_bus_read(addr, &v, 1);
    return v;
}

} // namespace

void pipe_read_memory(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *out) {
    if (pipe_first_pass(ctx) || !cur_dev_type || !cur_dev_state) return;
    addr &= 0xffff;
    pipe_mem_remap(ctx);
    if (pipe_read_plain(ctx, space, addr, out)) return;
    pipe_read_memory_full(ctx, space, addr, out);
}

void pipe_fetch_memory(cycle_ctx *ctx, uint32_t addr, uint32_t *out) {
    fetching++;
    pipe_read_memory(ctx, space_p, addr, out);
    fetching--;
}

void pipe_read_memory_full(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *out) {
    mem_target t = pipe_mem_target(space, addr);
    uint32_t v = 0;
    if (t.space == space_pe || t.space == space_xe || t.space == space_ye)
        pipe_ext_wait_note(ctx, t.space, true);

    if (ctx->roll_state == 1) {
        v = pipe_event_take(ctx, addr, space);
        if (prof_enabled) prof_record_data_access(t.space, addr, v, 0, 0);
        *out = v;
        return;
    }

    switch (t.space) {
    case space_pe:
    case space_xe:
    case space_ye:
        v = read_external(t, addr);
        break;
    case space_xi:
    case space_yi:
        if (t.row && (t.row->flags & region_periph)) {
            v = read_periph(ctx, addr, t.space == space_yi);
            break;
        }
        [[fallthrough]];
    default:
        if (const uint32_t *w = pipe_mem_word(t, addr)) v = *w;
        break;
    }

    uint32_t in = 0;
    if (t.region >= 0 && iof_get_mem(t.region, addr, &in)) {
        v = in;
        core_mem_write(t.space, addr, &v);
    }
    if (t.row && (t.row->class_bits & class_external))
        if (pin_group *data = pipe_pin(pin_group_data)) {
            data->levels = v;
            data->known = 0xffffff;
            data->mode_b = 0;
        }
    if (t.region >= 0)
        dbg_mem_access_log_row(t.region, addr, 1, 0);
    else
        dbg_mem_access_log(t.space, addr, 1, 0);
    if (prof_enabled) prof_record_data_access(t.space, addr, v, 0, 0);
    pipe_patch_check(ctx, space, addr, &v);
    pipe_record_access(ctx, addr, v, space);
    if (ctx->roll_state == 0 || ctx->roll_state == 4) pipe_event_post(ctx, addr, v, space);
    *out = v;
}
