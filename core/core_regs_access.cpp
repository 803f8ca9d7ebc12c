// Register reads and writes of the core and csim groups: the debugger's
// get/set with every side effect of a write, the memory-mapped core
// registers at the top of X memory, and the register access of the cycle
// model (which picks the block by the shadow-resident bit).
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "core/core_regs.h"
#include "core/insn_decode.h"
#include "core/pipe_regs.h"
#include "core/pipe_regs_services.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_store.h"
#include "pipeline/phase_ring.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_loop.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_rollback.h"
#include "pipeline/sim_mode.h"
#include "core/core_model_hooks.h"

namespace {

constexpr uint32_t attr_bus_write = 0x40; // a debugger write goes over the bus
constexpr uint32_t attr_mapped = 0x60;    // the row enters the mapped-register map
constexpr uint32_t sc_bits = 0x1f;         // the stack counter's width

// A register file: the core block's or the csim block's first words.
struct reg_file {
    uint32_t *regs;
    uint32_t *ssl;
    uint32_t *ssh;
};

reg_file file_of(int group) {
    if (group == 0) return {core_cur.ctx->regs, core_cur.ctx->ssl_stack, core_cur.ctx->ssh_stack};
    return {core_cur.side->regs, core_cur.side->ssl_stack, core_cur.side->ssh_stack};
}

uint32_t part0(uint32_t reg) {
    switch (reg) {
    case reg_a:
        return reg_a0;
    case reg_b:
        return reg_b0;
    case reg_x:
        return reg_x0;
    default:
        return reg_y0;
    }
}

const reg_desc &core_row(uint32_t reg) {
    return core_cur.group->ops->reg_table[reg];
}

uint32_t core_mask(uint32_t reg) {
    return reg < uint32_t(core_table_rows) ? core_cur.extra->core_masks[reg] : 0xffffff;
}

uint32_t csim_mask(uint32_t reg) {
    return reg < uint32_t(csim_table_rows) ? core_cur.extra->csim_masks[reg] : 0xffffff;
}

uint32_t group_rows(int group) {
    return group == 0 ? core_table_rows : csim_table_rows;
}

void mark_csim_flags(uint32_t reg, uint32_t bits) {
    if (core_cur.csim_flags && reg < uint32_t(csim_table_rows)) core_cur.csim_flags[reg] |= bits;
}

void mark_core_flags(uint32_t reg, uint32_t bits) {
    if (core_cur.core_flags && reg < uint32_t(core_table_rows)) core_cur.core_flags[reg] |= bits;
}


// The context copies of sp and sc and the stack-extension signals follow
// the csim block.
void reload_stack_copies() {
    core_stack_copies_follow(core_cur.ctx, core_cur.side);
}

// misc 6: internal X and Y RAM become one row of 32K words each, on this
// device only (the static rows are shared by every device of the type).
void widen_internal_ram() {
    dev_region_gen++;
    dev_state *st = cur_dev_state;
    const dev_type *type = cur_dev_type;
    auto row_of = [&](int32_t space, uint32_t addr) {
        int r = dev_region_find(space, addr);
        return (r >= 0 && r < type->region_count && type->regions[r].space == space) ? r : -1;
    };
    for (int32_t space : {int32_t(19), int32_t(24)}) { // xi, yi
        int hi = row_of(space, 0x2001);
        if (hi >= 0) {
            region_store &r = st->regions[hi];
            dsp_free(r.words);
            r.words = nullptr;
            r.capacity = 0;
            r.disabled = 1;
        }
        int lo = row_of(space, 0x0000);
        if (lo < 0 || type->regions[lo].start != 0) continue;
        auto *words = static_cast<uint32_t *>(dsp_alloc(0x8000 * sizeof(uint32_t), 1));
        if (!words) continue;
        region_store &r = st->regions[lo];
        dsp_free(r.words);
        r.words = words;
        r.capacity = 0x8000;
        r.disabled = 0;
        r.end = 0x7fff;
    }
    dev_region_gen++;
}

void misc_command(uint32_t value) {
    switch (value) {
    case 1:
    case 2:
        if (value == 1)
            core_copy_shadow_regs(core_cur.side, core_cur.ctx, 0);
        else
            core_copy_shadow_regs(core_cur.side, core_cur.ctx, 1);
        core_restart_pipeline();
        core_restart_at(core_cur.ctx->regs[reg_pc], 0, 0);
        pipe_rep_restart(core_cur.ctx);
    pipe_loop_restart(core_cur.ctx);
        break;
    case 5:
        // widen sr and omr on this device only
        core_cur.extra->core_masks[reg_omr] = 0xffffff;
        core_cur.extra->core_masks[reg_sr] = 0xffffff;
        core_cur.extra->csim_masks[reg_omr] = 0xffffff;
        core_cur.extra->csim_masks[reg_sr] = 0xffffff;
        break;
    case 6:
        widen_internal_ram();
        break;
    default:
        break;
    }
}

void bus_write_register(uint32_t reg, uint32_t value) {
    uint32_t base = core_cur.group->base;
    if (reg == reg_bpmrg) {
        dev_bus_write(base + core_row(reg_bpmrl).offset, value & 0xffff, 1);
        dev_bus_write(base + core_row(reg_bpmrh).offset, (value >> 16) & 0xff, 1);
    } else {
        dev_bus_write(base + core_row(reg).offset, value, 1);
    }
    if (core_reg_class[reg] & reg_class_bus) core_cur.ctx->sig.ws_recompute = 1;
}

int set_csim_reg(uint32_t reg, const uint32_t *value) {
    cycle_side *s = core_cur.side;
    uint32_t v[3];
    core_reg_value_in(reg, value, v);
    if (core_reg_is_composite(reg)) {
        uint32_t p0 = part0(reg);
        int parts = (reg == reg_a || reg == reg_b) ? 3 : 2;
        for (int k = 0; k < parts; k++) {
            s->regs[p0 + k] = v[k] & csim_mask(p0 + k);
            mark_csim_flags(p0 + k, reg_mark_written);
        }
        mark_csim_flags(reg, reg_mark_written);
    } else if (reg == reg_ssh || reg == reg_ssl) {
        uint32_t *stack = reg == reg_ssh ? s->ssh_stack : s->ssl_stack;
        stack[s->regs[reg_sp] & 0xf] = v[0] & csim_mask(reg);
        mark_csim_flags(reg, reg_mark_written);
    } else {
        // data parts take the raw 24-bit word, as reads show it
        s->regs[reg] = v[0] & csim_mask(reg) & (reg == reg_sc ? sc_bits : 0xffffff);
        mark_csim_flags(reg, reg_mark_written);
    }
    if (reg == reg_sp || reg == reg_sc || reg == reg_omr) reload_stack_copies();
    if (reg == reg_sp) {
        mark_csim_flags(reg_ssh, reg_mark_written);
        mark_csim_flags(reg_ssl, reg_mark_written);
    }
    if (reg == reg_a2) core_cur.ctx->sig.a2_sign = s->regs[reg_a2] & 0x80;
    if (reg == reg_b2) core_cur.ctx->sig.b2_sign = s->regs[reg_b2] & 0x80;
    return 1;
}

// After a debugger write of the core group: a datapath register becomes a
// pending edit of the cycle model; when the model cannot take edits (just
// restarted, in stop or wait state, where its cycles are frozen, locked)
// or the pc changed, it restarts from the core registers instead.
void sync_cycle_model(uint32_t reg, bool shadow, const uint32_t *rec) {
    cycle_ctx *c = core_cur.ctx;
    const bool stopped = pipe_stop_state(c) || c->sig.wait_state;
    // The hold-off after a restart and the edit lock are the pipeline's:
    // the instruction-level step of fast mode has no instructions in
    // flight, and a restart there would drop the step's own state (a fast
    // interrupt between its two words went on past them).
    const bool closed = !sim_runs_fast(core_cur.sim) &&
                        ((shadow && int32_t(c->edit_holdoff) > 0) || c->sig.edit_lock);
    if (reg == reg_pc || closed || stopped) {
        // Written inside a loop (sp or the top of the stack, say): the
        // loop's end turns to the written top, as fast mode's does.
        core_resync_cycle_model(reg != reg_pc && core_cur.extra->edit_in_loop);
    } else if (shadow) {
        c->edits_pending = 1;
        pipe_edit_register(c, reg, rec);
    }
}

// Whether the word at p:addr is an instruction of the given kind.
bool kind_at(uint32_t addr, int kind) {
    uint32_t w = 0;
    if (!core_mem_read(space_p, addr, &w)) return false;
    decoded_insn d{};
    d.opcode = int32_t(w & 0xffffff);
    uint32_t flags = 0;
    core_decode_insn(d, core_cur.ctx->regs[reg_sr], core_cur.ctx->regs[reg_omr], &flags);
    return d.kind == kind;
}

// Where the restarted pipeline goes on: in wait or stop state, or right
// after a wait or stop completed and before the core waits or stops, at the wait or stop
// itself (the pc stands one past it), so that it waits or stops again for
// a request.
uint32_t restart_address(const cycle_ctx *c) {
    const uint32_t pc = c->regs[reg_pc] & 0xffff, before = (pc - 1) & 0xffff;
    const bool stopped = pipe_stop_state(c);
    if (c->sig.wait_state || stopped) {
        const int kind = stopped ? insn_stop : insn_wait;
        if (kind_at(pc, kind)) return pc;
        if (kind_at(before, kind)) return before;
    } else if ((c->lat.retire_addr & 0xffff) == before &&
               (kind_at(before, insn_wait) || kind_at(before, insn_stop))) {
        return before;
    }
    return pc;
}

} // namespace

// The cycle model restarts at the core's pc from the core's registers and
// forgets pending edits.  The program goes on where it stands: a repeat
// under way keeps its runs (the restart of the pipeline ends it).
int core_resync_cycle_model(bool in_loop) {
    if (!core_bind_current()) return 0;
    cycle_ctx *c = core_cur.ctx;
    const uint32_t rep_active = c->rep_active, saved_lc = c->saved_lc;
    // So does a stand at a debug instruction the core stopped at (the
    // restart is there).
    const uint32_t debug_stand = c->debug_resume;
    // Requests latched and not yet taken stay pending: they belong to the
    // interrupt controller, not to the instructions in flight.
    const uint32_t pend_a = c->irq_pend_a, pend_b = c->irq_pend_b;
    // So do the pin levels last sampled: the pins did not move (a core
    // in stop reads irqa high from them, and stays stopped).
    const uint32_t levels = c->pin_levels, levels_prev = c->pin_levels_prev;
    // An interrupt entered whose vector's words have not completed: a
    // call at the first is still the interrupt's (it pushes where the
    // interrupt came in and takes its level as the mask), and after the
    // second the fetch goes back to where the interrupt came in.
    const uint32_t vec_entry = c->irq_vec_entry, ret_pc = c->irq_ret_pc, ret_pending = c->irq_ret_pending;
    // The pending bit the acknowledge of that interrupt took down.
    const uint32_t ack_undo = c->irq_ack_undo;
    const bool stack_error_owed = pipe_stack_error_owed(c), stack_error_due = pipe_stack_error_due(c);
    // The step's own record of the stack error (its edge, a vector waiting
    // for a boundary) is the program's, not the pipeline's.
    const uint32_t stack_step = c->stack_step;
    // A request taken whose vector the fetch had still to turn to behind
    // the instruction just completed, shown as the pc after it (as fast
    // mode enters it there): the restart goes on where that instruction
    // does, and the request, still pending, is taken again.
    if (!(vec_entry & irq_entry_step_due) && c->sig.flow.vector_take &&
        (c->regs[reg_pc] & 0xffff) == (core_cur.side->regs[reg_vba] & 0xfffe))
        c->regs[reg_pc] = c->next_pc & 0xffff;
    pipe_store_ahead_flush(c);
    core_copy_shadow_regs(core_cur.side, c, 0);
    const uint32_t at = restart_address(c);
    core_restart_pipeline();
    core_restart_at(at, 0, 0);
    c->rep_active = rep_active;
    c->saved_lc = saved_lc;
    if ((debug_stand & cycle_debug_addr) == (at & cycle_debug_addr)) c->debug_resume = debug_stand;
    c->irq_pend_a = pend_a;
    c->irq_pend_b = pend_b;
    c->pin_levels = levels;
    c->pin_levels_prev = levels_prev;
    const uint32_t vec = vec_entry & 0xffff;
    const bool first = (vec_entry & irq_entry_step_due) && vec == at;
    // (The fetch may have gone past the slot after the second word already,
    // its way back taken: the restart fetches that slot again.)
    const bool second = ((ret_pending & irq_ret_state) == 1 || (vec_entry & irq_entry_second_due)) &&
                        ((vec + 1) & 0xffff) == at;
    if (first || second) {
        c->irq_vec_entry = vec_entry;
        c->irq_ret_pc = ret_pc;
        c->irq_ret_pending = (ret_pending & irq_ret_state) == 1 ? ret_pending : 1;
        c->irq_ack_undo = ack_undo;
        // The pipeline's vba keeps the vector in its low byte, where the
        // fetch finds the slot after the vector's second word.
        uint32_t &vba = core_cur.side->regs[reg_vba];
        vba = (vba & ~0xffu) | (vec & 0xff);
    } else if ((vec_entry & irq_entry_step_due) && (ret_pending & irq_ret_state) == 1) {
        // A request whose vector the model had fetched and acknowledged
        // (the fetch not yet past the vector's two words), restarted
        // elsewhere than at the vector: no instruction has completed as
        // the interrupt's, so the request stands again and the restarted
        // model takes it anew.
        pipe_raise_acked_again(c, ack_undo);
    }
    pipe_rep_restart(core_cur.ctx);
    pipe_loop_restart(core_cur.ctx, in_loop);
    pipe_stack_error_settle(core_cur.ctx, stack_error_owed, stack_error_due);
    pipe_clear_edits(core_cur.ctx);
    c->stack_step = stack_step;
    return 1;
}

void core_stack_error_restart() {
    cycle_ctx *c = core_cur.ctx;
    const uint32_t w = c->stack_step;
    if (!(w & stack_step_restart)) return;
    // The vector's two words run as a fast interrupt's (a call at the first
    // makes it a long one) at level 3, and the fetch then goes back to the
    // step's next pc; what the pipeline had fetched behind the step is
    // dropped with the restart.
    // An interrupt the cycle model had taken for the same boundary, its
    // vector fetched but its first word not run: the stack error outranks
    // it (as trap does), and the request it acknowledged stands again, to
    // be taken once the stack error's words have run.
    if (c->irq_vec_entry & irq_entry_step_due) pipe_raise_acked_again(c, c->irq_ack_undo);
    c->irq_ack_undo = 0;
    const uint32_t vec = (c->regs[reg_vba] + 0x02) & 0xffff;
    c->regs[reg_pc] = vec;
    cur_dev_state->pc = vec;
    c->irq_pend_a &= ~0x2u;
    c->irq_vec_entry = vec | irq_entry_call_due | irq_entry_step_due | irq_entry_second_due |
                       3u << irq_entry_level_shift;
    const uint32_t ret = (w >> stack_step_return_shift) & 0xffff;
    c->irq_ret_pc = ret;
    c->irq_ret_pending = 1;
    c->stack_step = w & stack_step_seen;
    // The fetch keeps the loops that the return address lies in (a do that
    // pushed past the top returns to its first pass).
    core_resync_cycle_model(pipe_loop_holds_pc(c->regs, c->ssh_stack, ret));
    c->stack_step = (w & stack_step_seen) | stack_step_entered;
    // A re-run from a copy taken before the restart would not come to the
    // vector again: an edit in the vector's words rolls back no further.
    pipe_forget_snapshots(c);
}

namespace {

// sr and omr of the core group are kept 24 bits wide and shown as 16.
uint32_t status_word(const uint32_t *regs, uint32_t reg) {
    return regs[reg] & 0xffff;
}

uint32_t masked_word(const uint32_t *regs, uint32_t reg) {
    return regs[reg] & core_mask(reg);
}

// A register that is not composite as core_get_reg gives it (before the
// 24-bit mask of the value out).
uint32_t single_word(const reg_file &f, int group, uint32_t reg) {
    if (core_reg_is_data_part(reg)) return group == 0 ? f.regs[reg] >> 8 : f.regs[reg];
    if (reg == reg_omr || reg == reg_sr) return group == 0 ? status_word(f.regs, reg) : f.regs[reg];
    if (reg == reg_ssh || reg == reg_ssl)
        return (reg == reg_ssh ? f.ssh : f.ssl)[f.regs[reg_sp] & 0xf];
    return group == 0 ? masked_word(f.regs, reg) : f.regs[reg] & csim_mask(reg);
}

} // namespace

int core_get_reg(int group, int reg_in, uint32_t *out) {
    out[0] = out[1] = out[2] = 0;
    uint32_t reg = uint32_t(reg_in);
    // The pipeline's register file, as the model has it now.
    if (group == 1) core_model_settle(cur_dev_state);
    if ((group != 0 && group != 1) || !core_bind_current() || reg >= group_rows(group)) return 1;
    reg_file f = file_of(group);
    uint32_t w[3] = {0, 0, 0};
    if (core_reg_is_composite(reg)) {
        uint32_t p0 = part0(reg);
        w[0] = f.regs[p0];
        w[1] = f.regs[p0 + 1];
        w[2] = f.regs[p0 + 2];
    } else {
        w[0] = single_word(f, group, reg);
    }
    core_reg_value_out(group, reg, w, out);
    return 1;
}

void core_outputs_closing() {
    const dev_state *st = cur_dev_state;
    if (!st || !st->sim || sim_runs_fast(st->sim) || !core_bind_current()) return;
    pipe_store_ahead_tell(core_cur.ctx);
}

void core_run_stopped() {
    dev_state *st = cur_dev_state;
    if (!st || !st->sim || sim_runs_fast(st->sim) || !core_bind_current()) return;
    cycle_ctx *c = core_cur.ctx;
    pipe_store_left_now(c);
    // A debug instruction stopped the core before it ran, while the
    // pipeline had gone on behind it: the pipeline starts again at it from
    // the core's registers (a repeat under way keeps its runs), so that
    // going on runs it and what follows as if nothing had been fetched.
    const uint32_t stand = c->debug_resume;
    if ((stand & cycle_debug_restart) && (stand & cycle_debug_at)) {
        const uint32_t at = stand & cycle_debug_addr;
        c->regs[reg_pc] = at;
        st->pc = at & 0xffff;
        core_resync_cycle_model(false);
        c->debug_resume = cycle_debug_at | at;
    }
}

int core_read_stack_level(int level, uint32_t *out) {
    out[0] = out[1] = 0;
    if (level < 0 || level > 15 || !core_bind_current()) return 0;
    reg_file f = file_of(0);
    uint32_t w[3] = {f.ssh[level], 0, 0}, v[3];
    core_reg_value_out(0, reg_ssh, w, v);
    out[0] = v[0];
    w[0] = f.ssl[level];
    core_reg_value_out(0, reg_ssl, w, v);
    out[1] = v[0];
    return 1;
}

int core_get_status_words(uint32_t *out) {
    if (!core_bind_current()) return 0;
    const uint32_t *r = core_cur.ctx->regs;
    out[0] = status_word(r, reg_sr);
    out[1] = status_word(r, reg_omr);
    out[2] = masked_word(r, reg_la) & 0xffffff;
    out[3] = masked_word(r, reg_lc) & 0xffffff;
    return 1;
}

int core_set_reg(int group, int reg_in, const uint32_t *value) {
    uint32_t reg = uint32_t(reg_in);
    // A write goes to the model as it stands now.
    core_model_settle(cur_dev_state);
    if ((group != 0 && group != 1) || !core_bind_current() || reg >= group_rows(group)) return 1;
    if (group == 1) return set_csim_reg(reg, value);

    cycle_ctx *c = core_cur.ctx;
    uint32_t v[3];
    core_reg_value_in(reg, value, v);
    pipe_bind_context(c);
    // Whether pc is in a loop is decided on the registers at the boundary,
    // before the first of its writes (one of sp or the top entry moves the
    // loop's start).
    if (!c->edits_pending)
        core_cur.extra->edit_in_loop = pipe_loop_holds_pc(c->regs, c->ssh_stack, c->regs[reg_pc]);
    uint32_t w0 = v[0];

    switch (reg) {
    case reg_a:
    case reg_b:
    case reg_x:
    case reg_y: {
        uint32_t p0 = part0(reg);
        pipe_poke_register_part(p0, v[0]);
        if (reg == reg_a || reg == reg_b) {
            pipe_poke_register_part(p0 + 1, v[1]);
            pipe_poke_register(p0 + 2, v[2]);
        } else {
            pipe_poke_register(p0 + 1, v[1]);
        }
        // the pipeline takes the parts as edits like any other datapath write
        sync_cycle_model(reg, true, v);
        return 1;
    }
    case reg_a0:
    case reg_a1:
    case reg_b0:
    case reg_b1:
    case reg_x0:
    case reg_x1:
    case reg_y0:
    case reg_y1:
        w0 = (w0 & 0xffff) << 8;
        break;
    case reg_a2:
        c->sig.a2_sign = w0 & 0x80;
        break;
    case reg_b2:
        c->sig.b2_sign = w0 & 0x80;
        break;
    case reg_pc:
        if (dev_debug *db = core_state_debug(cur_dev_state)) db->disasm_continue = 0;
        core_restart_at(w0, 1, 1);
        break;
    case reg_ssh:
    case reg_ssl:
    {
        core_reg_written(reg);
        const uint32_t v0 = w0 & core_mask(reg);
        (reg == reg_ssh ? c->ssh_stack : c->ssl_stack)[c->regs[reg_sp] & 0xf] = v0;
        // The pipeline's own stack takes the entry as an edit.
        const uint32_t rec[3] = {v0, 0, 0};
        sync_cycle_model(reg, true, rec);
        return 1;
    }
    case reg_idr:
        return 1; // read-only: the write is ignored
    case reg_sc:
        // The stack counter has 5 bits: the instructions write it so, and
        // the pipeline's counter holds no more.  A wider word written here
        // would show until the next push or pop, in fast mode only.
        w0 &= sc_bits;
        break;
    case reg_misc:
        misc_command(w0);
        break;
    default:
        break;
    }

    // Store.
    bool shadow = core_reg_is_shadow(reg);
    if (shadow) {
        if (reg == reg_omr) {
            w0 &= core_omr_write_mask();
            if (cur_dev_type->methods && cur_dev_type->methods->remap)
                cur_dev_type->methods->remap(w0);
        }
        pipe_poke_register(reg, w0);
    } else if (core_row(reg).attrs & attr_bus_write) {
        bus_write_register(reg, w0);
    } else {
        c->regs[reg] = w0;
    }
    if (reg == reg_iprc) core_iprc_levels();
    core_reg_written(reg);
    // A write that ends the stack error (sp without its error bit, omr
    // without its under- or overflow flag) ends what the step's edge
    // remembers: the next push past the top raises it anew, in both modes.
    if (reg == reg_sp || reg == reg_omr) {
        const uint32_t omr = c->regs[reg_omr];
        if (!((!(omr & 0x1000) && (c->regs[reg_sp] & 0x10)) || (omr & 0x600)))
            c->stack_step &= ~stack_step_seen;
    }

    uint32_t rec[3] = {w0, 0, 0};
    sync_cycle_model(reg, shadow, rec);
    return 1;
}

uint32_t core_mapped_reg_index(uint32_t addr) {
    if (addr < 0xff80 || addr > 0xffff) return 0;
    // One map per device type, built once from the core rows with a bus
    // address; types of one derivative share the first such type's map.
    static uint8_t maps[dev_type_slots][128];
    static bool built;
    if (!built) {
        for (int t = 0; t < dev_type_slots && dev_types[t]; t++) {
            const periph_ops *ops = dev_types[t]->groups[0].ops;
            if (!ops || !ops->reg_table) continue;
            for (uint32_t r = 0; r < ops->reg_count && r < uint32_t(core_table_rows); r++) {
                const reg_desc &row = ops->reg_table[r];
                if ((row.attrs & attr_mapped) && row.offset >= 0xff80 && row.offset <= 0xffff)
                    maps[t][row.offset - 0xff80] = uint8_t(r);
            }
        }
        built = true;
    }
    if (!cur_dev_type) return 0;
    for (int t = 0; t < dev_type_slots && dev_types[t]; t++)
        if (dev_types[t]->deriv_bit == cur_dev_type->deriv_bit) return maps[t][addr - 0xff80];
    return 0;
}

void core_read_mapped(int group, uint32_t addr, uint32_t *out, int) {
    if (group != 0 || !core_bind_current()) return;
    if (uint32_t reg = core_mapped_reg_index(addr)) *out = core_cur.ctx->regs[reg];
}

void core_store_mapped(uint32_t reg, uint32_t value) {
    uint32_t v = value & core_mask(reg);
    if (core_reg_is_shadow(reg)) {
        core_cur.side->regs[reg] = v;
    } else {
        core_cur.ctx->regs[reg] = v;
        if (core_cur.core_flags && (core_cur.core_flags[reg] & reg_has_output))
            iof_put_reg(0, int(reg));
        mark_core_flags(reg, reg_mark_written);
    }
    if (reg == reg_iprc) core_iprc_levels();
    if (reg >= reg_par0 && reg <= reg_par3) core_cur.ctx->patch_armed[reg - reg_par0] = 1;
}

int core_write_quiet(int group, uint32_t addr) {
    return group != 0 || !core_mapped_reg_index(addr);
}

int core_write_mapped(int group, uint32_t addr, uint32_t value, int) {
    if (group != 0 || !core_bind_current()) return 0;
    uint32_t reg = core_mapped_reg_index(addr);
    if (!reg) return 0;
    cycle_ctx *c = core_cur.ctx;
    switch (reg) {
    case reg_bpmrg:
        core_store_mapped(reg_bpmrl, value & 0xffff);
        if (c->sig.wide_access) {
            core_store_mapped(reg_bpmrh, (value >> 16) & 0xff);
            c->regs[reg_bpmrg] = value & 0xffffff;
        } else {
            c->regs[reg_bpmrg] = (value & 0xffff) | (c->regs[reg_bpmrg] & 0xff0000);
        }
        return 0;
    case reg_bpmrl:
        c->regs[reg_bpmrg] = (c->regs[reg_bpmrg] & 0xff0000) | (value & 0xffff);
        core_store_mapped(reg_bpmrl, value);
        return 0;
    case reg_bpmrh:
        c->regs[reg_bpmrg] = (c->regs[reg_bpmrg] & 0xffff) | ((value & 0xff) << 16);
        core_store_mapped(reg_bpmrh, value & 0xff);
        return 0;
    case reg_idr:
        return 0;
    default:
        break;
    }
    if (core_reg_class[reg] & reg_class_bus) c->sig.ws_recompute = 1;
    core_store_mapped(reg, value);
    return 0;
}

void core_iprc_levels() {
    uint32_t iprc = core_cur.ctx->regs[reg_iprc];
    for (int i = 0; i < 4; i++)
        core_cur.ctx->irq_levels[i] = (iprc >> (3 * i)) & 3;
}

void core_write_reg(uint32_t reg, uint32_t value) {
    if (reg >= uint32_t(core_reg_words)) return;
    if (core_reg_is_shadow(reg))
        core_cur.side->regs[reg] = value & csim_mask(reg);
    else
        core_cur.ctx->regs[reg] = value & core_mask(reg);
    core_reg_written(reg);
    // The model tells the output files of a whole register about its parts.
    uint32_t whole = pipe_whole_register(reg);
    if (whole && core_cur.core_flags && (core_cur.core_flags[whole] & reg_has_output)) {
        uint32_t bit = whole == reg_a ? 1 : whole == reg_b ? 2 : whole == reg_x ? 4 : 8;
        core_cur.ctx->lat.watch_notify |= bit;
    }
}

static_assert(core_read_mark == reg_mark_read, "core_regs.h's read mark is pipe_regs.h's");

uint32_t core_reg_write_mask(uint32_t reg) {
    if (reg >= uint32_t(core_reg_words)) return 0;
    return core_reg_is_shadow(reg) ? csim_mask(reg) : core_mask(reg);
}

namespace {

// The effects of a write of reg on the bound core.  st is the current
// device (null: none); step_ctx, when not null, is a context whose pc the
// caller replaces right after (so that a pc mask that nothing reads in
// between may be left out).
inline __attribute__((always_inline)) void reg_written(uint32_t reg, dev_state *st,
                                                       const cycle_ctx *step_ctx) {
    if (uint32_t whole = pipe_whole_register(reg)) mark_csim_flags(whole, reg_mark_written);
    if (reg >= uint32_t(core_table_rows)) return;
    if (!core_reg_is_shadow(reg)) {
        if (core_cur.core_flags && (core_cur.core_flags[reg] & reg_has_output))
            iof_put_reg(0, int(reg));
        mark_core_flags(reg, reg_mark_written);
    }
    if (reg != reg_pc || step_ctx != core_cur.ctx || core_cur.pc_touch)
        core_cur.ctx->regs[reg] &= core_mask(reg);
    switch (reg) {
    case reg_iprc:
        core_iprc_levels();
        break;
    case reg_pc:
        if (st) st->run_flags |= run_pc_written;
        break;
    case reg_sp:
        mark_csim_flags(reg_ssh, reg_mark_written);
        mark_csim_flags(reg_ssl, reg_mark_written);
        break;
    default:
        break;
    }
    if (reg == reg_pc) {
        // The row's facts were worked out when the binding was made.
        if (uint64_t touch = core_cur.pc_touch) dbg_mem_touch_periph(uint32_t(touch));
        return;
    }
    const reg_desc &row = core_row(reg);
    if ((row.attrs & attr_mapped) && row.offset)
        dbg_mem_touch_periph(core_cur.group->base + row.offset);
}

} // namespace

void core_reg_written(uint32_t reg) {
    reg_written(reg, cur_dev_state, nullptr);
}

uint64_t core_pc_touch_of(const reg_group *group) {
    if (!group->ops || !group->ops->reg_table) return 0;
    const reg_desc &row = group->ops->reg_table[reg_pc];
    if (!(row.attrs & attr_mapped) || !row.offset) return 0;
    return (uint64_t(1) << 32) | uint32_t(group->base + row.offset);
}

void core_step_pc_written(cycle_ctx *ctx, dev_state *st) {
    reg_written(reg_pc, st, ctx);
    uint32_t report = ctx->lat.report_pc & 0xffff;
    st->pc = report;
    ctx->regs[reg_pc] = report;
}

void core_stack_copies_follow(cycle_ctx *c, const cycle_side *s) {
    c->lat.sp_copy = s->regs[reg_sp];
    for (uint32_t &sc : c->lat.sc_copy)
        sc = s->regs[reg_sc];
    const uint32_t omr = s->regs[reg_omr];
    c->sig.stk_sen = (omr >> 20) & 1; // SEN, 24-bit layout
    c->sig.stk_eun = (omr >> 17) & 1; // EUN
    c->sig.stk_eov = (omr >> 18) & 1; // EOV
    c->sig.stk_se = (s->regs[reg_sp] >> 4) & 1;
}
