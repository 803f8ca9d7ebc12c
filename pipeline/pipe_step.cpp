// The instruction-level step, shared by fast mode and the lockstep of the
// cycle model, with the executed-instruction history ring.
#include "pipeline/sim_mode.h"
#include "pipeline/pipe_step.h"

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/core_regs_bind.h"
#include "core/mem_class_map.h"
#include "core/pipe_regs.h"
#include "core/pipe_regs_services.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_mem_links.h"
#include "pipeline/steady.h"

namespace {

bool patches_armed(const cycle_ctx *ctx) {
    // The four flags read as one word.
    uint32_t armed;
    static_assert(sizeof armed == sizeof ctx->patch_armed);
    __builtin_memcpy(&armed, ctx->patch_armed, sizeof armed);
    return armed != 0;
}

// A program word as a fetch reads it; 0 where no region holds the address.
uint32_t fetch_word(cycle_ctx *ctx, uint32_t addr) {
    uint32_t w;
    if (const class_block *b = core_mem_plain_block(space_p, addr)) {
        w = b->words[addr - b->start] & b->width & 0xffffff;
    } else if (!pipe_fetch_from_pins(addr, &w)) {
        uint32_t buf[2] = {0, 0};
        core_mem_read(space_p, addr, buf);
        w = buf[0] & 0xffffff;
    }
    if (patches_armed(ctx)) pipe_patch_check(ctx, space_p, addr, &w);
    return w;
}

// The plain block the last fetch read, as the class map answered for it:
// the same device, generation and map give the same block, and while they
// hold a fetch in it needs no lookup.  st is null while none is kept (a
// step has a device).
struct fetch_block {
    const class_map *map;
    const dev_state *st;
    uint32_t gen;
    uint32_t first;        // the block's first address
    const uint32_t *words; // its first word
    uint32_t mask;         // the row's word mask within 24 bits
};
fetch_block fetch_kept = {nullptr, nullptr, 0, 0, nullptr, 0};

// The two words at addr, as two fetches read them; one lookup serves both
// when they lie in the same plain block.
void fetch_words(cycle_ctx *ctx, uint32_t addr, uint32_t *w1, uint32_t *w2) {
    // A plain block's address is below $10000: the next word is in the same
    // block unless addr is the block's last word.
    constexpr uint32_t last = (1u << class_block_bits) - 1;
    const fetch_block &k = fetch_kept;
    // One compare: addr in the kept block, and not its last word.
    uint32_t offset = addr - k.first;
    if (offset < last && !patches_armed(ctx) && mem_last_map == k.map && cur_dev_state == k.st &&
        dev_region_gen == k.gen) {
        const uint32_t *words = k.words + offset;
        *w1 = words[0] & k.mask;
        *w2 = words[1] & k.mask;
        return;
    }
    const class_block *b = core_mem_plain_block(space_p, addr);
    if (!b || (addr & last) == last || patches_armed(ctx)) {
        *w1 = fetch_word(ctx, addr);
        *w2 = fetch_word(ctx, (addr + 1) & 0xffffff);
        return;
    }
    const uint32_t *words = b->words + (addr - b->start);
    *w1 = words[0] & b->width & 0xffffff;
    *w2 = words[1] & b->width & 0xffffff;
    // The lookup has made the map the current device's at this generation.
    fetch_kept = {mem_last_map, cur_dev_state,         dev_region_gen,
                  addr & ~last, words - (addr & last), b->width & 0xffffff};
}

void push_history(uint32_t pc, uint32_t w1, uint32_t w2) {
    dev_debug *dbg = cur_dev_debug;
    if (!dbg || !dbg->hist) return;
    iof_put_history(pipe_history_record(dbg, pc, w1, w2));
}

} // namespace

void pipe_step_instruction(cycle_ctx *ctx) {
    if (int32_t(ctx->step_skip) > 0) {
        ctx->step_skip--;
        return;
    }
    dev_state *st = cur_dev_state;
    if (!st || !cur_dev_type) return;
    core_step_pc_written(ctx, st);

    uint32_t a = ctx->lat.retire_addr;
    uint32_t w1 = 0, w2 = 0;
    fetch_words(ctx, a, &w1, &w2);

    // The step runs on the register file bound here, after the fetch.  The
    // one-call cycle's step mostly finds it bound already from the last
    // step (as pipe_bind_context would); then only the queue is emptied.
    if (pipe_step_bound(ctx))
        pipe_clear_write_queue();
    else
        pipe_bind_context(ctx);
    pipe_step_args args{};
    args.ctx = ctx;
    args.addr = a;
    args.word1 = w1;
    args.word2 = w2;
    // The lockstep inputs, read for the cycle model's step only (by the
    // test that pipe_run_instruction makes).
    const dev_state *now = cur_dev_state;
    bool cut = false;
    if (!now || !sim_runs_fast(now->sim)) {
        args.irq_long = ctx->sig.lk_irq_seq;
        args.irq_return = ctx->lat.lk_irq_return;
        args.irq_level = ctx->lat.lk_irq_info;
        // The first word at an interrupt's vector runs as the interrupt's:
        // a call there pushes where the interrupt came in and takes its
        // level as the mask.
        // (A trap completes before its request step: one as either word
        // at the vector is marked here, and raises none.)
        ctx->irq_vec_entry &= ~irq_entry_trap_drop;
        const bool trap_drop = pipe_trap_in_vector_words(ctx, a) && (w1 == 0x000006 || (w1 & 0xfffff0) == 0x000010);
        const uint32_t entry = ctx->irq_vec_entry;
        if ((entry & irq_entry_step_due) && (a & 0xffff) == (entry & 0xffff)) {
            // (A bit-test call there is no long interrupt's: it pushes the
            // word after itself, and the pc goes back where the interrupt
            // came in.)
            // (Nor is a two-word instruction that changes no flow: it
            // fills the two words, and the pc after it is where the
            // interrupt came in.)
            cut = pipe_vector_ending_word(w1);
            args.irq_long = !cut;
            args.irq_return = ctx->irq_ret_pc;
            args.irq_level = (entry >> irq_entry_level_shift) & 3;
            ctx->irq_vec_entry = entry & ~(irq_entry_step_due | irq_entry_cut_due);
        } else if ((entry & (irq_entry_second_due | irq_entry_step_due)) == irq_entry_second_due) {
            // The step after the vector's first word: a two-word instruction
            // as its second word would take its extension from the words
            // fetched after the vector's two; refused as fast mode refuses it.
            ctx->irq_vec_entry = entry & ~irq_entry_second_due;
            if ((a & 0xffff) == ((entry + 1) & 0xffff) && pipe_two_word_insn(w1))
                ctx->illegal_program_flags |= illegal_vector_insn;
        }
        if (trap_drop) ctx->irq_vec_entry |= irq_entry_trap_drop;
    }
    pipe_steady_note_step(ctx, a, w1, w2);
    pipe_run_instruction(args);
    if (cut) {
        ctx->next_pc = ctx->irq_ret_pc;
        ctx->irq_vec_entry |= irq_entry_back;
    }

    ctx->last_fetch_word = w1;
    push_history(a & 0xffff, w1, w2);
    pipe_steady_note_stepped(ctx);
}

uint32_t pipe_space_class(int32_t space) {
    switch (space) {
    case space_p:
    case space_pe:
    case space_pi:
    case space_pr:
        return 3;
    case space_x:
    case space_xe:
    case space_xi:
    case space_xr:
        return 1;
    case space_y:
    case space_ye:
    case space_yi:
    case space_yr:
        return 2;
    default:
        return 0;
    }
}

namespace {
// Nonzero while a transfer of a peripheral reads with the core's context.
int transfer_reads = 0;
// Nonzero while it writes with it.
int transfer_writes = 0;
} // namespace

void pipe_read_memory_transfer(cycle_ctx *ctx, int32_t space, uint32_t addr, uint32_t *out) {
    // A peripheral's transfer goes through the core's model: the model is
    // brought to the present first.
    if (pipe_steady_running(cur_dev_state)) pipe_steady_settle(cur_dev_state);
    transfer_reads++;
    pipe_read_memory(ctx, space, addr, out);
    transfer_reads--;
}

void pipe_write_memory_transfer(cycle_ctx *ctx, int32_t space, uint32_t addr, const uint32_t *value) {
    if (pipe_steady_running(cur_dev_state)) pipe_steady_settle(cur_dev_state);
    transfer_writes++;
    pipe_write_memory(ctx, space, addr, value);
    transfer_writes--;
}

bool pipe_in_transfer() {
    return transfer_reads || transfer_writes;
}

void pipe_record_access(cycle_ctx *ctx, uint32_t addr, uint32_t value, int32_t space) {
    const dev_state *st = cur_dev_state;
    if (!st || sim_runs_fast(st->sim) || transfer_reads) return;
    cycle_access_list &l = ctx->pending_writes;
    if (l.count > uint32_t(cycle_access_max)) l.count = cycle_access_max;
    if (l.count == uint32_t(cycle_access_max)) {
        // Reads that no step took (the core frozen in stop or wait while a
        // peripheral reads memory): keep the newest.
        for (int i = 1; i < cycle_access_max; i++)
            l.entry[i - 1] = l.entry[i];
        l.count--;
    }
    l.entry[l.count++] = {addr, value, pipe_space_class(space)};
}
