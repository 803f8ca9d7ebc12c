// The `dma` channel: a twelve-state machine that moves one peripheral word
// per service request between the data register at $FF80 OR PA and the
// buffer at `dbar` in internal Y memory, `dbsr` + 1 memory words a block,
// with optional packing of one peripheral word into two memory words and
// back.  A state with wait w occupies 1 + w clock calls:
//
//   state                    next                                 wait
//   0  idle                  1 once TE is latched                 0
//   1  wait for request      2 (receive) / 6 or 8 (transmit)      0
//   2  read peripheral       4 packed, else 3                     3
//   3  store                 10                                   3
//   4  store first half      5                                    3
//   5  store second half     10                                   2
//   6  load first half       7                                    3
//   7  load second half      9                                    2
//   8  load                  9                                    3
//   9  write peripheral      10                                   3
//   10 count check           11 at the block's end, else 1        0
//   11 end of block          1 with DAUTO, else 0                 0
//
// so an unpacked word takes 10 calls from its request to the count check.
// PRQ 0 and 2 are receive requests, 1 and 3 transmit requests; the taken
// bit of the device's DMA request word is cleared in state 1.
//
// State block: registers 0-6 (dcrb dtor dbsr dwcr dacn dbar dcra), then
// 7 latch, 8 remaining count, 9 terminal-count request, 10 word-count
// request, 11 DPE latch, 12 TE latch, 13 machine state, 14 current
// address, 16 `dcrb` latched at the request, 17 nibble phase of pack mode
// 3, 18 wait count (29 words; the others are spare).
#include "periph/dma_model.h"

#include "kernel/mem_space.h"

namespace {

enum dma_word : int {
    w_dcrb = 0,
    w_dtor = 1,
    w_dbsr = 2,
    w_dwcr = 3,
    w_dacn = 4,
    w_dbar = 5,
    w_dcra = 6,
    w_latch = 7,
    w_remaining = 8,
    w_tc = 9,
    w_wc = 10,
    w_enabled = 11,
    w_te = 12,
    w_state = 13,
    w_addr = 14,
    w_dcrb_latched = 16,
    w_nibble = 17,
    w_wait = 18,
};
constexpr int dma_reg_count = 7;

constexpr dma_words dma_map = {
    .dbsr = w_dbsr,
    .dwcr = w_dwcr,
    .dacn = w_dacn,
    .dbar = w_dbar,
    .dcr = w_dcra,
    .latch = w_latch,
    .remaining = w_remaining,
    .tc_req = w_tc,
    .wc_req = w_wc,
    .enabled = w_enabled,
    .te = w_te,
    .state = w_state,
    .addr = w_addr,
};

enum dma_state : uint32_t {
    st_idle,
    st_request,
    st_read_periph,
    st_store,
    st_store_first,
    st_store_second,
    st_load_first,
    st_load_second,
    st_load,
    st_write_periph,
    st_count,
    st_end,
    dma_state_count,
};

// The wait after each state (calls it occupies beyond its first).
constexpr uint8_t dma_waits[dma_state_count] = {0, 0, 3, 3, 3, 2, 3, 2, 3, 3, 0, 0};
constexpr uint32_t dma_wait_max = 3;

uint32_t buffer_load(const uint32_t *w) {
    return dma_read(space_yi, w[w_addr]);
}

void buffer_store(const uint32_t *w, uint32_t value) {
    dma_write(space_yi, w[w_addr], value, dma_access_phase);
}

// The state after state 1 for a request taken with PRQ `prq`.
uint32_t after_request(uint32_t prq, uint32_t dcrb) {
    if (!(prq & 1)) return st_read_periph;
    return (dcrb & dcrb_pke) ? st_load_first : st_load;
}

// Runs state `s` (its wait over); the next state.
uint32_t run_state(int group, uint32_t *w, uint32_t s) {
    uint32_t dcrb = w[w_dcrb_latched];
    switch (s) {
    case st_idle:
        w[w_nibble] = 0;
        return w[w_te] ? st_request : st_idle;
    case st_request: {
        w[w_dcrb_latched] = w[w_dcrb] & 0x1f;
        uint32_t bit = dma_request_bit(w, dma_map);
        sim_control *sim = per_sim_control();
        if (!bit || !sim || !(sim->dma_request & bit)) return st_request;
        sim->dma_request &= ~bit;
        return after_request(w[w_dcra] >> dcr_prq_shift & dcr_prq, w[w_dcrb_latched]);
    }
    case st_read_periph:
        w[w_latch] = dma_read(space_xi, dma_periph_addr(w, dma_map));
        return (dcrb & dcrb_pke) ? st_store_first : st_store;
    case st_store:
        buffer_store(w, w[w_latch]);
        dma_advance(dma_map, group, w);
        return st_count;
    case st_store_first:
    case st_store_second: {
        int half = s == st_store_second;
        buffer_store(w, dma_unpack_half(w[w_latch], dcrb, half, &w[w_nibble]));
        dma_advance(dma_map, group, w);
        return half ? st_count : st_store_second;
    }
    case st_load_first:
        w[w_latch] = dma_pack_half(0, buffer_load(w), dcrb, 0, &w[w_nibble]);
        dma_advance(dma_map, group, w);
        return st_load_second;
    case st_load_second:
        w[w_latch] = dma_pack_half(w[w_latch], buffer_load(w), dcrb, 1, &w[w_nibble]);
        return st_write_periph;
    case st_load:
        w[w_latch] = buffer_load(w);
        return st_write_periph;
    case st_write_periph:
        dma_write(space_xi, dma_periph_addr(w, dma_map), w[w_latch], dma_access_phase);
        dma_advance(dma_map, group, w);
        return st_count;
    case st_count:
        return dma_count_check(dma_map, group, w) ? st_end : st_request;
    case st_end:
        return dma_block_end(dma_map, group, w) ? st_request : st_idle;
    default: // a state word from a damaged state file
        return st_idle;
    }
}

} // namespace

// ---------------------------------------------------------------- packing

namespace {

bool shift_condition(uint32_t dcrb) {
    return (dcrb >> dcrb_ppm_shift & dcrb_ppm) != 0 && !(dcrb & dcrb_pda);
}

// The nibble phase of pack mode 3 picks the low form at 0 and the high
// form at 1, and turns over at every use.
bool nibble_high(uint32_t *nibble) {
    bool high = *nibble & 1;
    *nibble = high ? 0 : 1;
    return high;
}

// The part of a peripheral word that goes to its nibble memory word.
uint32_t part(uint32_t x, uint32_t ppm, uint32_t *nibble) {
    switch (ppm) {
    case 0:
        return x & 0xff00;
    case 1:
        return x & 0xf00;
    case 2:
        return (x & 0xf00) << 4;
    default:
        return nibble_high(nibble) ? (x & 0xf00) << 4 : x & 0xf00;
    }
}

// What a nibble memory word gives back (pack modes 1 to 3).
uint32_t get(uint32_t x, uint32_t ppm, uint32_t *nibble) {
    switch (ppm) {
    case 1:
        return x & 0xf00;
    case 2:
        return (x & 0xf000) >> 4;
    default:
        return nibble_high(nibble) ? (x & 0xf000) >> 4 : x & 0xf00;
    }
}

} // namespace

uint32_t dma_unpack_half(uint32_t v, uint32_t dcrb, int half, uint32_t *nibble) {
    uint32_t ppm = dcrb >> dcrb_ppm_shift & dcrb_ppm;
    uint32_t x = shift_condition(dcrb) ? v >> 4 : v;
    bool byte_half = (half == 0) == !(dcrb & dcrb_pbo);
    return byte_half ? (x & 0xff) << 8 : part(x, ppm, nibble);
}

uint32_t dma_pack_half(uint32_t latch, uint32_t m, uint32_t dcrb, int half, uint32_t *nibble) {
    uint32_t ppm = dcrb >> dcrb_ppm_shift & dcrb_ppm;
    uint32_t shift = shift_condition(dcrb) ? 4 : 0;
    if (!(dcrb & dcrb_pbo)) {
        if (half == 0) return (m >> 8) << shift;
        if (ppm == 0) return latch | (m & 0xff00);
        return latch | get(m, ppm, nibble) << ((dcrb & dcrb_pda) ? 0 : 4);
    }
    if (half == 0) return (ppm == 0 ? m : get(m, ppm, nibble)) << shift;
    return latch | (m << shift) >> 8;
}

// ---------------------------------------------------------------- operations

void dma_clock(int group) {
    uint32_t *w = per_state(group);
    uint32_t &wait = w[w_wait];
    if (wait) {
        wait = (wait > dma_wait_max ? dma_wait_max : wait) - 1;
        return;
    }
    if (!w[w_enabled]) return;
    uint32_t s = w[w_state] < dma_state_count ? w[w_state] : st_idle;
    uint32_t next = run_state(group, w, s);
    w[w_state] = next;
    w[w_wait] = dma_waits[s];
}

uint32_t dma_clock_idle(int group) {
    const uint32_t *w = per_state(group);
    if (w[w_wait]) return w[w_wait] > dma_wait_max ? dma_wait_max : w[w_wait];
    if (!w[w_enabled]) return per_clock_idle;
    uint32_t s = w[w_state] < dma_state_count ? w[w_state] : st_idle;
    if (s == st_idle) return w[w_te] ? 0 : per_clock_idle;
    if (s != st_request) return 0;
    // Waiting: only a clock of the port raises the request, and the
    // kernel clocks this channel in that cycle too.
    uint32_t bit = dma_request_bit(w, dma_map);
    const sim_control *sim = per_sim_control();
    return bit && sim && (sim->dma_request & bit) ? 0 : per_clock_idle;
}

void dma_clock_skip(int group, uint32_t calls) {
    if (!calls) return;
    uint32_t idle = dma_clock_idle(group);
    if (calls > idle) { // more than the channel promised: run them
        while (calls--)
            dma_clock(group);
        return;
    }
    uint32_t *w = per_state(group);
    if (w[w_wait]) {
        w[w_wait] = (w[w_wait] > dma_wait_max ? dma_wait_max : w[w_wait]) - calls;
        return;
    }
    if (!w[w_enabled]) return;
    uint32_t s = w[w_state] < dma_state_count ? w[w_state] : st_idle;
    w[w_state] = s;
    if (s == st_idle) w[w_nibble] = 0;
    if (s == st_request) w[w_dcrb_latched] = w[w_dcrb] & 0x1f;
}

void dma_reset(int group, int, int32_t) {
    dma_reset_common(dma_map, group);
    uint32_t *w = per_state(group);
    for (int word : {w_dcrb_latched, w_nibble, w_wait})
        w[word] = 0;
}

int dma_get_reg(int group, int r, uint32_t *out) {
    return per_get_reg_word(group, r, out);
}

int dma_set_reg(int group, int r, const uint32_t *value) {
    return per_set_reg_direct(group, r, value, 0xffffff);
}

namespace {

// Offsets 0-6 are registers 0-6; `dacn` (offset 4) is read-only.
int decode(int group, uint32_t address) {
    uint32_t k = address - per_row(group).base;
    return k < dma_reg_count ? static_cast<int>(k) : -1;
}

void read_reg(int group, uint32_t address, uint32_t *out) {
    int r = decode(group, address);
    if (r >= 0) out[0] = per_state(group)[r];
}

void write_reg(int group, uint32_t address, uint32_t value) {
    int r = decode(group, address);
    if (r >= 0 && r != w_dacn) dma_write_reg(dma_map, group, r, value);
}

} // namespace

void dma_read_x(int group, uint32_t address, uint32_t *out, int) {
    if (!per_row(group).y_space) read_reg(group, address, out);
}

int dma_write_x(int group, uint32_t address, uint32_t value, int) {
    if (!per_row(group).y_space) write_reg(group, address, value);
    return 0;
}

void dma_read_y(int group, uint32_t address, uint32_t *out, int) {
    if (per_row(group).y_space) read_reg(group, address, out);
}

int dma_write_y(int group, uint32_t address, uint32_t value, int) {
    if (per_row(group).y_space) write_reg(group, address, value);
    return 0;
}

int32_t dma_irq_pending(int group) {
    return dma_pending_vector(dma_map, group);
}

void dma_irq_ack(int group, int32_t vector) {
    dma_take_request(dma_map, group, vector);
}
