// The cipher coprocessor's clocked control logic, the second evaluator of
// slots 0 and 23: twelve blocks, each triggered by edges of the access
// clocks, the gated clock, the reset pin or the design's reset, which it
// finds by comparing bit 0 of the signal with a previous value that the
// slot's first evaluator stored (each block of each evaluator its own
// word).  Every result but three is parked in a pending pair of block A
// (value A[k], flag A[k+1]) for the update phase; the monitor copies, the
// monitor-refresh flag and the Fire call sites' copy-back act at once.
//
//    1  access clock rising      monitor refresh due (A[338])
//    2  access clock falling     monitor copies B[3..15]
//       (slot 23 only)           pair 0: ciph_phase inverted
//    3  gclk falling             access strobe
//    4  gclk rising              irq, read-valid, wait states
//    5  gclk rising              access state machine
//    6  gclk rising              register-file address, read-ahead
//    7  gclk rising              encdtr
//    8  gclk rising              encwsr
//    9  wr_encen level (slot 0)  encen
//   10  gclk rising / rst        operation timer, done, register-file reset
//   11  gclk rising              strobe history
//   12  gclk rising              register write, command, Fire operations
//
// Blocks 3-9 also trigger on a rising reset pin and block 10 on a rising
// design reset, but the first evaluator never changes either after its
// sampling point, so the pin acts only as a level.  Slot 23's evaluator
// sets the bus phase before sampling and so sees no clock edges: there
// only the phase toggle acts.
#include "cipher/ciph_calls.h"
#include "cipher/ciph_model.h"
#include "cipher/ciph_signals.h"

namespace {

// The previous-value words of one evaluator.
struct prev_words {
    uint16_t clk0_1, clk1_1;   // block 1
    uint16_t clk0_2, clk1_2;   // block 2
    uint16_t gclk[6], pin[6];  // blocks 3 to 8
    uint16_t pin_9;            // block 9
    uint16_t gclk_10, rst_10;  // block 10
    uint16_t gclk_11, gclk_12; // blocks 11 and 12
};

struct evaluator_row {
    prev_words prev;
    bool encen_level;  // block 9 also fires on the wr_encen level
    bool phase_toggle; // pair 0
    int copy;          // which copies of the call sites
};

// clang-format off
constexpr evaluator_row eval_00b_row = {
    .prev = {.clk0_1 = 340, .clk1_1 = 339, .clk0_2 = 346, .clk1_2 = 345,
             .gclk = {352, 356, 360, 364, 368, 372}, .pin = {351, 355, 359, 363, 367, 371},
             .pin_9 = 375, .gclk_10 = 378, .rst_10 = 377, .gclk_11 = 381, .gclk_12 = 383},
    .encen_level = true, .phase_toggle = false, .copy = 0,
};
constexpr evaluator_row eval_23b_row = {
    .prev = {.clk0_1 = 342, .clk1_1 = 341, .clk0_2 = 348, .clk1_2 = 347,
             .gclk = {354, 358, 362, 366, 370, 374}, .pin = {353, 357, 361, 365, 369, 373},
             .pin_9 = 376, .gclk_10 = 380, .rst_10 = 379, .gclk_11 = 382, .gclk_12 = 384},
    .encen_level = false, .phase_toggle = true, .copy = 1,
};
// clang-format on

// Words of block B the blocks assign or read besides the bus side's.
enum : int {
    w_done_n = 85,
    w_strobe_n = 86,
    w_count = 107,
    w_pending = 109,
    w_op_done = 111,
    w_strobe_q = 112,
    w_busy = 146,
};

constexpr uint32_t count_run = 556;  // the count at which an operation runs
constexpr uint32_t count_stop = 557; // the count at which the timer stops

inline void take(uint32_t *A, int pair, uint32_t value) {
    A[pair] = value;
    A[pair + 1] = 1;
}

inline bool rising(const uint32_t *A, int prev, uint32_t now) {
    return !(A[prev] & 1) && (now & 1);
}
inline bool falling(const uint32_t *A, int prev, uint32_t now) {
    return (A[prev] & 1) && !(now & 1);
}

// Block n (3 to 8): a gclk edge of the given kind or a rising reset pin.
inline bool gclk_or_pin(const ciph_m &m, const prev_words &p, int n, bool on_rise) {
    uint32_t g = m.B[cb_gclk];
    bool edge = on_rise ? rising(m.A, p.gclk[n - 3], g) : falling(m.A, p.gclk[n - 3], g);
    return edge || rising(m.A, p.pin[n - 3], m.C[cc_reset]);
}

void block_4(const ciph_m &m, bool reset) {
    uint32_t *A = m.A;
    const uint32_t *B = m.B;
    if (reset) {
        take(A, 9, 0);
        take(A, 11, 1);
        take(A, 13, 0);
        return;
    }
    uint32_t wait = B[cb_wait_count] & 0xf;
    if (!cbit(B, w_done_n) || (cbit(B, cb_irq) && !cbit(B, cb_iack_s)))
        take(A, 15, 1);
    else
        take(A, 17, 0);
    if (cbit(B, cb_st_read) && wait == 1)
        take(A, 19, 1);
    else
        take(A, 21, 0);
    if ((B[cb_bus_state] & 3) != 0 && wait != 0)
        take(A, 25, wait - 1);
    else
        take(A, 23, m.D[5] & 0xf);
}

void block_5(const ciph_m &m, bool reset) {
    uint32_t *A = m.A;
    const uint32_t *B = m.B;
    if (reset) {
        take(A, 27, 0);
        return;
    }
    bool wr_dtr = cbit(B, cb_wr_encdtr), ahead = cbit(B, cb_read_ahead);
    bool rd_dtr = cbit(B, cb_rd_dtr), low = cbit(B, cb_addr_low);
    bool wait0 = (B[cb_wait_count] & 0xf) == 0;
    switch (B[cb_bus_state] & 3) {
    case 0:
        if (wr_dtr && !ahead)
            take(A, 29, 1);
        else if (rd_dtr && !low)
            take(A, 31, 2);
        else if (cbit(B, cb_wr_encadr))
            take(A, 33, 3);
        else
            take(A, 35, 0);
        break;
    case 1:
        if (wait0 && !wr_dtr)
            take(A, 37, 0);
        else
            take(A, 39, 1);
        break;
    case 2:
        if (wr_dtr && !ahead)
            take(A, 41, 1);
        else if ((rd_dtr && low) || (!rd_dtr && wait0))
            take(A, 43, 0);
        else
            take(A, 45, 2);
        break;
    case 3:
        if (ahead)
            take(A, 47, 2);
        else
            take(A, 49, 0);
        break;
    }
}

void block_10(const ciph_m &m) {
    uint32_t *A = m.A;
    const uint32_t *B = m.B;
    if (B[cb_rst] & 1) {
        take(A, 77, 0);
        take(A, 79, 1);
        for (int pair = 81; pair <= 153; pair += 2)
            take(A, pair, 0);
        return;
    }
    if (!cbit(B, w_done_n)) take(A, 155, 1);
    if (cbit(B, w_op_done)) {
        take(A, 157, 1);
        take(A, 159, 0);
        if (B[ciph_reg_file[ciph_file_ctrl]] & 0x100) take(A, 161, 0);
    }
    uint32_t count = B[w_count] & 0x3ff;
    if (cbit(B, w_busy))
        take(A, 165, count + 1);
    else
        take(A, 163, 0);
    if (count == count_stop) take(A, 167, 0);
}

void run_site(int copy, ciph_fire_task task, const ciph_m &m) {
    const ciph_call_row &row = ciph_call_sites[ciph_call_index(copy, task, m.B[ciph_b_bit_order])];
    row.call(vrt_reason_call, m.A, m.B, m.C, m.D);
}

void block_12(const ciph_m &m, int copy) {
    uint32_t *A = m.A;
    const uint32_t *B = m.B;
    const uint32_t dtr = m.D[6] & 0xffff;
    if (cbit(B, w_strobe_n) && !cbit(B, w_strobe_q) && !cbit(B, cb_rf_rd)) {
        uint32_t addr = B[cb_reg_addr] & 0x7f;
        if (addr < ciph_reg_file_words) take(A, 171 + 2 * int(addr), dtr);
        if (addr == 0 && ((dtr >> 2) & 0xf) == 6) {
            take(A, 235, 1);
            take(A, 237, (dtr >> 6) & 3);
            take(A, 239 + 2 * int(dtr & 3), 1);
        }
    }
    // The conditions read the registers as the evaluation found them; the
    // call sites write their words at once.
    const uint32_t pending = B[w_pending] & 0xf;
    if ((B[w_count] & 0x3ff) != count_run) return;
    if (pending & 4) {
        take(A, 247, 0);
        run_site(copy, ciph_task_encode, m);
        take(A, 249, 1);
    }
    if (pending & 8) {
        take(A, 251, 0);
        run_site(copy, ciph_task_decode, m);
        uint32_t status = B[ciph_b_dec_status] & 3;
        if (status == 1)
            take(A, 253, 2);
        else if (status == 2)
            take(A, 255, 1);
        else
            take(A, 257, 0);
        take(A, 259, 1);
    }
    if (pending & 1) {
        take(A, 261, 0);
        for (int i = 0; i < 16; i++)
            take(A, 263 + 2 * i, 0);
        take(A, 295, 1);
    }
    if (pending & 2) {
        take(A, 297, 0);
        for (int i = 0; i < 16; i++)
            take(A, 299 + 2 * i, 0);
        take(A, 331, 1);
    }
}

void clocked(const ciph_m &m, const evaluator_row &e) {
    uint32_t *A = m.A, *B = m.B;
    const prev_words &p = e.prev;
    const bool pin = m.C[cc_reset] & 1;
    const uint32_t gclk = B[cb_gclk];

    if (rising(A, p.clk0_1, B[cb_clk0]) || rising(A, p.clk1_1, B[cb_clk1])) A[ca_monitor_due] = 1;
    if (falling(A, p.clk0_2, B[cb_clk0]) || falling(A, p.clk1_2, B[cb_clk1]))
        ciph_monitor_copy(B, m.C, m.D);
    if (e.phase_toggle) take(A, ca_phase_value, ~B[cb_phase] & 1);

    if (gclk_or_pin(m, p, 3, false)) {
        if (pin)
            take(A, 3, 1);
        else if (cbit(B, cb_st_read_cp) || cbit(B, cb_wr_last))
            take(A, 5, 0);
        else
            take(A, 7, 1);
    }
    if (gclk_or_pin(m, p, 4, true)) block_4(m, pin);
    if (gclk_or_pin(m, p, 5, true)) block_5(m, pin);
    if (gclk_or_pin(m, p, 6, true)) {
        if (pin) {
            take(A, 51, 0);
            take(A, 53, 0);
        } else {
            A[56] = (A[56] & ~0xffu) | (B[cb_addr_d] & 0x7f) | (B[cb_read_ahead_d] & 1) << 7;
            take(A, 57, A[56] & 0xff);
        }
    }
    if (gclk_or_pin(m, p, 7, true)) take(A, pin ? 59 : 61, pin ? 0 : B[cb_dtr_d] & 0xffff);
    if (gclk_or_pin(m, p, 8, true)) {
        if (pin)
            take(A, 63, 2);
        else if (cbit(B, cb_wr_encwsr))
            take(A, 65, B[cb_wdata] & 0xf);
        else
            take(A, 67, m.D[5] & 0xf);
    }
    if ((e.encen_level && cbit(B, cb_wr_encen)) || rising(A, p.pin_9, m.C[cc_reset]))
        take(A, pin ? 69 : 71, pin ? 0 : B[cb_wdata] & 1);
    if (rising(A, p.gclk_10, gclk) || rising(A, p.rst_10, B[cb_rst])) block_10(m);
    if (rising(A, p.gclk_11, gclk)) take(A, 169, cbit(B, w_strobe_n));
    if (rising(A, p.gclk_12, gclk)) block_12(m, e.copy);
}

} // namespace

void ciph_eval_00b(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    clocked({A, B, C, D}, eval_00b_row);
}

void ciph_eval_23b(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D) {
    clocked({A, B, C, D}, eval_23b_row);
}
