// The `dpd` channel: the `dma` channel's simpler sister, one clock call a
// state, no wait states and no packing:
//
//   state                    next
//   0  idle                  1 once TE is latched
//   1  wait for request      2 (PRQ 0, 2) or 4 (PRQ 1, 3)
//   2  read peripheral       3
//   3  store                 6
//   4  load                  5
//   5  write peripheral      6
//   6  count check           7 at the block's end, else 1
//   7  end of block          1 with DAUTO, else 0
//
// The channel never clears a single request bit: while it is idle, and
// after each peripheral access, the whole DMA request word of the device
// is cleared, so requests that come in meanwhile are lost.  The
// peripheral write of state 5 runs with the phase code 0x120200.
//
// State block: registers 0-5 (dtor dbsr dwcr dacn dbar dcr), then 6
// latch, 7 remaining count, 8 terminal-count request, 9 word-count
// request, 10 DPE latch, 11 TE latch, 12 machine state, 13 current
// address (25 words; the others are spare).
#include "kernel/mem_space.h"
#include "periph/dma_model.h"

namespace {

enum dpd_word : int {
    w_dtor = 0,
    w_dbsr = 1,
    w_dwcr = 2,
    w_dacn = 3,
    w_dbar = 4,
    w_dcr = 5,
    w_latch = 6,
    w_remaining = 7,
    w_tc = 8,
    w_wc = 9,
    w_enabled = 10,
    w_te = 11,
    w_state = 12,
    w_addr = 13,
};
constexpr int dpd_reg_count = 6;

constexpr dma_words dpd_map = {
    .dbsr = w_dbsr,
    .dwcr = w_dwcr,
    .dacn = w_dacn,
    .dbar = w_dbar,
    .dcr = w_dcr,
    .latch = w_latch,
    .remaining = w_remaining,
    .tc_req = w_tc,
    .wc_req = w_wc,
    .enabled = w_enabled,
    .te = w_te,
    .state = w_state,
    .addr = w_addr,
};

enum dpd_state : uint32_t {
    st_idle,
    st_request,
    st_read_periph,
    st_store,
    st_load,
    st_write_periph,
    st_count,
    st_end,
    dpd_state_count,
};

constexpr uint32_t dpd_write_phase = 0x120200;

void drop_requests() {
    if (sim_control *sim = per_sim_control()) sim->dma_request = 0;
}

uint32_t run_state(int group, uint32_t *w, uint32_t s) {
    switch (s) {
    case st_idle:
        return w[w_te] ? st_request : st_idle;
    case st_request: {
        uint32_t bit = dma_request_bit(w, dpd_map);
        const sim_control *sim = per_sim_control();
        if (!bit || !sim || !(sim->dma_request & bit)) return st_request;
        return (w[w_dcr] >> dcr_prq_shift & 1) ? st_load : st_read_periph;
    }
    case st_read_periph:
        w[w_latch] = dma_read(space_xi, dma_periph_addr(w, dpd_map));
        drop_requests();
        return st_store;
    case st_store:
        dma_write(space_yi, w[w_addr], w[w_latch], dma_access_phase);
        dma_advance(dpd_map, group, w);
        return st_count;
    case st_load:
        w[w_latch] = dma_read(space_yi, w[w_addr]);
        return st_write_periph;
    case st_write_periph:
        dma_write(space_xi, dma_periph_addr(w, dpd_map), w[w_latch], dpd_write_phase);
        dma_advance(dpd_map, group, w);
        drop_requests();
        return st_count;
    case st_count:
        return dma_count_check(dpd_map, group, w) ? st_end : st_request;
    case st_end:
        return dma_block_end(dpd_map, group, w) ? st_request : st_idle;
    default: // a state word from a damaged state file
        return st_idle;
    }
}

uint32_t state_of(const uint32_t *w) {
    return w[w_state] < dpd_state_count ? w[w_state] : st_idle;
}

} // namespace

void dpd_clock(int group) {
    uint32_t *w = per_state(group);
    uint32_t s = state_of(w);
    if (s == st_idle) drop_requests();
    if (!w[w_enabled]) return;
    w[w_state] = run_state(group, w, s);
}

uint32_t dpd_clock_idle(int group) {
    const uint32_t *w = per_state(group);
    uint32_t s = state_of(w);
    if (!w[w_enabled]) return per_clock_idle;
    if (s == st_idle) return w[w_te] ? 0 : per_clock_idle;
    if (s != st_request) return 0;
    // Only a port's clock raises a request, and then this channel is
    // clocked in the same cycle.
    uint32_t bit = dma_request_bit(w, dpd_map);
    const sim_control *sim = per_sim_control();
    return bit && sim && (sim->dma_request & bit) ? 0 : per_clock_idle;
}

void dpd_clock_skip(int group, uint32_t calls) {
    if (!calls) return;
    if (calls > dpd_clock_idle(group)) { // more than the channel promised: run them
        while (calls--)
            dpd_clock(group);
        return;
    }
    // Idle or waiting for a request: what the calls leave is the request
    // word cleared by an idle channel.
    if (state_of(per_state(group)) == st_idle) drop_requests();
}

void dpd_reset(int group, int, int32_t) {
    dma_reset_common(dpd_map, group);
}

namespace {

// Offsets 0-5 are registers 0-5; `dacn` (offset 3) is read-only.
int decode(int group, uint32_t address) {
    uint32_t k = address - per_row(group).base;
    return k < dpd_reg_count ? static_cast<int>(k) : -1;
}

} // namespace

void dpd_read_x(int group, uint32_t address, uint32_t *out, int) {
    int r = decode(group, address);
    if (r >= 0) out[0] = per_state(group)[r];
}

int dpd_write_x(int group, uint32_t address, uint32_t value, int) {
    int r = decode(group, address);
    if (r >= 0 && r != w_dacn) dma_write_reg(dpd_map, group, r, value);
    return 0;
}

int32_t dpd_irq_pending(int group) {
    return dma_pending_vector(dpd_map, group);
}

void dpd_irq_ack(int group, int32_t vector) {
    dma_take_request(dpd_map, group, vector);
}
