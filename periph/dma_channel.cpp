// What the `dma` and `dpd` channels share (see dma_channel.h): the control
// register's write path, the accesses on the core's cycle context, the
// address advance, the count check, the end of a block and the requests.
#include "periph/dma_channel.h"

#include "kernel/mem_space.h"
#include "periph/per_models.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/pipe_mem.h"

namespace {

// The live cycle context in the core group's block; null when group 0 is
// no core (a hand-built device of the tests).
cycle_ctx *core_ctx() {
    if (!cur_dev_state || !cur_dev_type || cur_dev_type->group_count < 1) return nullptr;
    // The block size is what identifies a core here; a smaller block could not hold the context
    // that cycle_ctx_of looks for.
    if (cur_dev_type->groups[0].ops->state_words < core_state_words) return nullptr;
    return cycle_ctx_of(cur_dev_state->reg_blocks[0]);
}

void mark_changed(int group, int r) {
    per_reg_flags(group)[r] |= per_flag_changed;
}

void raise(int group, uint32_t *w, int word) {
    w[word] = 1;
    per_irq_mark(group);
}

} // namespace

void dma_write_reg(const dma_words &m, int group, int r, uint32_t value) {
    const periph_ops *ops = per_ops(group);
    if (r < 0 || static_cast<uint32_t>(r) >= ops->reg_count) return;
    uint32_t *w = per_state(group);
    if (r == m.dcr) {
        // DPE only sets this latch: writing the register with DPE clear leaves the channel enabled
        // until dma_reset_common.
        if (value & dcr_dpe) w[m.enabled] = 1;
        if (value & dcr_te) {
            w[m.te] = 1;
            w[m.addr] = w[m.dbar];
            // dbar and dbsr are sampled here, so they must be written before TE. A dbsr of 0 gives
            // one word, 0xffff gives 0x10000.
            w[m.remaining] = (w[m.dbsr] & 0xffff) + 1;
        } else {
            w[m.te] = 0;
        }
    }
    w[r] = value & ops->reg_table[r].writable;
    mark_changed(group, r);
}

uint32_t dma_read(int32_t space, uint32_t addr) {
    cycle_ctx *c = core_ctx();
    if (!c) return 0;
    uint32_t saved = c->phase, v = 0;
    // The context belongs to the core, so its phase is borrowed for this access and put back
    // afterwards.
    c->phase = dma_access_phase;
    pipe_read_memory_transfer(c, space, addr & 0xffff, &v);
    c->phase = saved;
    return v;
}

void dma_write(int32_t space, uint32_t addr, uint32_t value, uint32_t phase) {
    cycle_ctx *c = core_ctx();
    if (!c) return;
    uint32_t saved = c->phase;
    c->phase = phase;
    pipe_write_memory_transfer(c, space, addr & 0xffff, &value);
    c->phase = saved;
}

// Called once per memory word. dacn gets the address just used while addr moves ahead: from
// 0xffff, dacn is 0xffff and addr wraps to 0.
void dma_advance(const dma_words &m, int group, uint32_t *w) {
    uint32_t a = w[m.addr] & 0xffff;
    w[m.dacn] = a;
    mark_changed(group, m.dacn);
    w[m.addr] = (a + 1) & 0xffff;
    w[m.remaining] -= 1;
}

bool dma_count_check(const dma_words &m, int group, uint32_t *w) {
    if ((w[m.dcr] & dcr_wcie) && w[m.dwcr] == w[m.remaining]) raise(group, w, m.wc_req);
    // Signed, because packing takes two words per pass: dbsr 2 gives 3, then 1, then -1, which
    // must still end the block.
    return static_cast<int32_t>(w[m.remaining]) <= 0;
}

bool dma_block_end(const dma_words &m, int group, uint32_t *w) {
    uint32_t dcr = w[m.dcr];
    if (dcr & dcr_tcie) raise(group, w, m.tc_req);
    if (dcr & dcr_dauto) {
        w[m.addr] = w[m.dbar];
        w[m.remaining] = (w[m.dbsr] & 0xffff) + 1;
        return true;
    }
    // With TE masked out, this write clears the register bit and marks the change without
    // reloading address or count.
    dma_write_reg(m, group, m.dcr, dcr & ~dcr_te);
    w[m.te] = 0;
    return false;
}

int32_t dma_tc_vector(int group) {
    int32_t v = static_cast<int32_t>(per_row(group).vector);
    // A base ending in 8 moves up by two: 0x18 gives 0x1a here and 0x1c for the word count, while
    // 0x10 stays.
    return (v & 0xf) == 0x8 ? v + 2 : v;
}

int dma_irq_vectors(int group, int32_t *out) {
    out[0] = dma_tc_vector(group);
    out[1] = out[0] + 2;
    return 2;
}

int32_t dma_pending_vector(const dma_words &m, int group) {
    const uint32_t *w = per_state(group);
    // Terminal count goes first when both requests are pending.
    if (w[m.tc_req]) return dma_tc_vector(group);
    if (w[m.wc_req]) return dma_tc_vector(group) + 2;
    return -1;
}

void dma_take_request(const dma_words &m, int group, int32_t vector) {
    uint32_t *w = per_state(group);
    int32_t tc = dma_tc_vector(group);
    // Either address of a two-word vector acknowledges it: 0x1b counts as 0x1a. Other vectors
    // clear nothing.
    vector &= ~1;
    if (vector == tc) w[m.tc_req] = 0;
    if (vector == tc + 2) w[m.wc_req] = 0;
}

void dma_reset_common(const dma_words &m, int group) {
    const periph_ops *ops = per_ops(group);
    uint32_t *w = per_state(group);
    for (uint32_t r = 0; r < ops->reg_count; r++)
        if (static_cast<int>(r) != m.dacn) w[r] = 0;
    // The latches need clearing by hand, since zeroing the control register leaves them set. The
    // old address and count may stay, as setting TE reloads both.
    for (int word : {m.enabled, m.te, m.state, m.tc_req, m.wc_req})
        w[word] = 0;
}
