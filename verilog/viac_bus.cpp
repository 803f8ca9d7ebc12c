// The accelerator's side of the DSP's X peripheral bus: the address
// decode, the pipelined write and read paths with their hold cancels, the
// register words in block D with their write and read forms, the strobes
// the other units act on, the status word, the mode latches loaded from
// `vmr`, the interrupt with its vector and the `vtcr` count-down.
//
// A write (address with psel_n low at the end of the t0 half of cycle n):
//
//   n    slot 48  wsel1 <- decode          (bus t0 latch)
//   n    slot 98  wsel2 <- wsel1           (bus t1 latch)
//   n+1  t0 half  wsel, wa <- wsel2; wdata_n <- ~data bus
//   n+1  t1 half  the register word is written (slots 51 and 98)
//   n+2  slot 0   the flip-flops see the write strobes
//
// A read (address with psel_n low at the end of the t1 half of cycle n):
//
//   n    slot 98  rsel, ra <- decode       (bus t1 latch)
//   n+1  slot 0   the flip-flops see the read strobes
//   n+1  t0 half  rdata_n <- ~register; slot 48 rdata <- ~rdata_n
//   n+1  t1 half  data bus <- rdata (slots 51 and 98) unless rd_inhibit
//
// Offsets 0-7 are the low select, 8-15 the high one.
//
// The idle bus.  Once no access is in flight (no select in any stage of
// either pipeline, the address stages holding what the idle address gives
// them, the read data released) every pipeline assignment would write what
// its word holds, as long as the decode sees psel_n high at the same
// address.  Block A's va_bus_idle says so: set by the last t1 latch when
// the pipelines have drained, dropped by the decode at the first access or
// address change (and wherever the lazy-evaluation words are dropped).
// While it is set the pipeline steps are passed over; the strobes, the
// count-down, the reloads and the status around them still run.
#include "verilog/viac_units.h"

namespace {

constexpr uint32_t low16 = 0xffff;

// The value a DSP read of offset `off` finds.
uint32_t read_value(const viac_m &m, uint32_t off) {
    const uint32_t *B = m.B, *D = m.D;
    switch (off) {
    case 0:
        return D[0] & low16;
    case 2:
        return ~D[2] & 0x7fff;
    case 3:
        return D[3] & low16;
    case 4:
        return B[vs_st_oerr] << 9 | B[vs_st_ierr] << 8 | (B[vs_st_stat] & 3) << 6 |
               B[vs_st_wedv] << 5 | B[vs_st_wede] << 4 | B[vs_st_pcf] << 3 | B[vs_st_dor] << 2 |
               B[vs_st_dinf] << 1;
    case 5:
        return ~D[5] & 0x07f3;
    case 6:
        return ~D[6] & 0x7ff;
    case 7:
        return D[7] & low16;
    case 8:
        return ~D[8] & 0x3f;
    case 9:
        return (~D[9] >> 6) & low16;
    case 10:
        return (~D[9] & 0x3f) << 10;
    case 11:
        return D[10] & low16;
    case 12:
        return B[vs_vdica_copy] & low16;
    case 13:
        return D[12] & low16;
    case 14:
        return B[vs_vdoca_copy] & low16;
    default: // vbmr, 15
        return 0;
    }
}

// The t1 pulse of x: t1_en, the t1 phase and x.
bool t1_pulse(const uint32_t *B, uint32_t x) {
    return B[vs_t1_en] && B[vs_clk_phase] && x;
}
bool t0_pulse(const uint32_t *B, uint32_t x) {
    return B[vs_t0_en] && !B[vs_clk_phase] && x;
}

// The pipeline steps may be passed over (see above); never in full
// evaluation.
bool bus_idle(const viac_m &m) {
    return m.A[va_bus_idle] != 0 && viac_quiet_enabled;
}

// Every pipeline word as a drained pipeline under the idle address leaves
// it.
bool bus_drained(const uint32_t *B) {
    const uint32_t selects = B[vs_sel_lo] | B[vs_sel_hi] | B[vs_wsel1_lo] | B[vs_wsel1_hi] |
                             B[vs_wsel2_lo] | B[vs_wsel2_hi] | B[vs_wsel_lo] | B[vs_wsel_hi] |
                             B[vs_wr_lo] | B[vs_wr_hi] | B[vs_rsel_lo] | B[vs_rsel_hi] |
                             B[vs_rsel_lo_q] | B[vs_rsel_hi_q] | B[vs_wsel_lo_q] |
                             B[vs_wsel_hi_q] | B[vs_rd_drive];
    const uint32_t pa = B[vs_pa];
    return selects == 0 && B[vs_psel_n] == 1 && pa <= 0x7f && B[vs_wa1_n] == (~pa & 7) &&
           B[vs_wa2_n] == B[vs_wa1_n] && B[vs_wa] == (~B[vs_wa2_n] & 7) && B[vs_ra] == (pa & 7) &&
           B[vs_rdata_n] == low16;
}

} // namespace

uint32_t viac_bus_read_value(const uint32_t *B, const uint32_t *D, uint32_t off) {
    const viac_m m{.A = nullptr, .B = const_cast<uint32_t *>(B), .C = nullptr,
                   .D = const_cast<uint32_t *>(D)};
    return read_value(m, off & 15);
}

void bus_decode(const viac_m &m) {
    uint32_t pa = m.C[vc_pa] & 0x7f;
    uint32_t psel_n = m.C[vc_psel_n] & 1;
    if (m.A[va_bus_idle]) {
        if (psel_n && pa == m.B[vs_pa] && viac_quiet_enabled) return;
        m.A[va_bus_idle] = 0;
    }
    set_b(m, vs_pa, pa);
    set_b(m, vs_psel_n, psel_n);
    bool match = !psel_n && ((pa >> 4) & 7) == m.B[vs_cfg_block];
    set_b(m, vs_sel_lo, match && !(pa & 8));
    set_b(m, vs_sel_hi, match && (pa & 8));
}

void bus_write_strobes_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    uint32_t on = B[vs_t1_hold] ^ 1;
    uint32_t lo = B[vs_wsel_lo] & on, hi = B[vs_wsel_hi] & on;
    uint32_t wa = B[vs_wa];
    set_b(m, vs_wr_vidr, lo && wa == 0);
    set_b(m, vs_wr_vbmr, lo && wa == 1);
    set_b(m, vs_wr_vcsr, lo && wa == 4);
    set_b(m, vs_wr_vtcr, lo && wa == 6);
    set_b(m, vs_wr_vwadrr, hi && wa == 0);
    set_b(m, vs_wr_vpmara, hi && wa == 1);
    set_b(m, vs_wr_vpmarb, hi && wa == 2);
}

void bus_read_strobes_comb(const viac_m &m) {
    const uint32_t *B = m.B;
    uint32_t on = B[vs_t0_hold] ^ 1;
    uint32_t lo = B[vs_rsel_lo] & on, hi = B[vs_rsel_hi] & on;
    uint32_t ra = B[vs_ra];
    set_b(m, vs_rd_vodr, lo && ra == 3);
    set_b(m, vs_rd_vcsr, lo && ra == 4);
    set_b(m, vs_rd_vpmara, hi && ra == 1);
    set_b(m, vs_rd_vpmarb, hi && ra == 2);
}

void bus_vpmarb_copy(const viac_m &m) {
    set_b(m, vs_vpmarb_wr_q, m.B[vs_wr_vpmarb]);
}

void bus_t0_eval(const viac_m &m) {
    const uint32_t *B = m.B;
    if (bus_idle(m)) {
    } else if (B[vs_bus_t0]) {
        // The write's last address stage, unless a held cycle would write
        // a second time.
        uint32_t cancel = B[vs_t0_en] && B[vs_t0_hold];
        set_b(m, vs_wa, ~B[vs_wa2_n] & 7);
        set_b(m, vs_wsel_lo, B[vs_wsel2_lo] && !(cancel && B[vs_wsel_lo_q]));
        set_b(m, vs_wsel_hi, B[vs_wsel2_hi] && !(cancel && B[vs_wsel_hi_q]));
        if (B[vs_wsel2_lo] | B[vs_wsel2_hi]) set_b(m, vs_wdata_n, ~m.C[vc_data] & low16);
        if (B[vs_rsel_lo] | B[vs_rsel_hi])
            set_b(m, vs_rdata_n, ~read_value(m, (B[vs_rsel_hi] << 3) | B[vs_ra]) & low16);
        else
            set_b(m, vs_rdata_n, low16);
    } else if (B[vs_t0_en] && B[vs_t0_hold]) {
        // The latches hold, but a held cycle never writes twice.
        if (B[vs_wsel_lo_q]) set_b(m, vs_wsel_lo, 0);
        if (B[vs_wsel_hi_q]) set_b(m, vs_wsel_hi, 0);
    }
    bus_write_strobes(m);
}

void bus_addr_latch(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_bus_t0] || bus_idle(m)) return;
    set_b(m, vs_wsel1_lo, B[vs_sel_lo]);
    set_b(m, vs_wsel1_hi, B[vs_sel_hi]);
    set_b(m, vs_wa1_n, ~B[vs_pa] & 7);
}

void bus_read_latch(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!bus_idle(m)) {
        uint32_t selected = B[vs_rsel_lo] | B[vs_rsel_hi];
        if (!B[vs_bus_t1] && selected) set_b(m, vs_rdata, ~B[vs_rdata_n] & low16);
        if (B[vs_bus_t0]) set_b(m, vs_rd_drive, selected);
    }
    // The count the sequencer works with, taken when it is (re)loaded.
    if (t0_pulse(B, B[vs_vtcr_load])) set_b(m, vs_vtcr_cap, ~m.D[6] & 0x7ff);
    uint32_t cap = m.B[vs_vtcr_cap];
    set_b(m, vs_vtcr_is1, cap - 1 == 0);
    set_b(m, vs_vtcr_zero, cap == 0);
}

void bus_t0_pulses(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_rst_n]) return;
    if (B[vs_t0_en]) set_c(m, vc_irq_n, B[vs_irq_req_n]);
    latch_stage(m, vu_pulses, bus_t0_pulses_stage, t0_phase_open(B) && B[vs_rst_n]);
}

void bus_t0_pulses_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_rst_n]) return;
    if (t0_pulse(B, 1)) {
        uint32_t vmr_n = m.D[5];
        set_b(m, vs_eq_mode, vmr_n & 1);
        set_b(m, vs_k5_mode, vmr_n >> 1 & 1);
        set_b(m, vs_rate_half, vmr_n >> 4 & 1);
        set_b(m, vs_pmi_off, vmr_n >> 5 & 1);
        set_b(m, vs_nodma, vmr_n >> 6 & 1);
        set_b(m, vs_pcie_off, vmr_n >> 7 & 1);
        set_b(m, vs_errie_off, vmr_n >> 8 & 1);
        set_b(m, vs_upe_off, vmr_n >> 9 & 1);
        set_b(m, vs_up4_off, vmr_n >> 10 & 1);
    }
    if (B[vs_t0_en] && !B[vs_irq_req_n]) set_b(m, vs_vec_err, B[vs_done_irq] ^ 1);
    // The start command reloads the DMA current addresses from the bases.
    if (t0_pulse(B, B[vs_cmd_start_t1])) {
        set_d(m, 11, m.D[10]);
        set_d(m, 13, m.D[12]);
    }
}

void bus_t1_eval(const viac_m &m) {
    const uint32_t *B = m.B;
    uint32_t *D = m.D;
    uint32_t bus_t1 = B[vs_bus_t1];
    const bool idle = bus_idle(m);
    if (!idle) {
        set_b(m, vs_wr_lo, B[vs_wsel_lo] & bus_t1);
        set_b(m, vs_wr_hi, B[vs_wsel_hi] & bus_t1);
    }
    uint32_t wdata_n = B[vs_wdata_n] & low16, data = ~wdata_n & low16;
    uint32_t in_reset = B[vs_rst_n] ^ 1;
    if (idle) {
    } else if (B[vs_wr_lo]) {
        switch (B[vs_wa]) {
        case 0:
            set_d(m, 0, data);
            break;
        case 1:
            set_d(m, 1, data);
            break;
        case 2:
            if (!in_reset) set_d(m, 2, wdata_n & 0x7fff);
            break;
        case 5:
            if (!in_reset) set_d(m, 5, wdata_n);
            break;
        case 6:
            set_d(m, 6, wdata_n & 0x7ff);
            break;
        default: // vodr, vcsr (the command register), vwedr
            break;
        }
    } else if (B[vs_wr_hi]) {
        switch (B[vs_wa]) {
        case 0:
            set_d(m, 8, wdata_n);
            break;
        case 1:
            set_d(m, 9, (D[9] & 0x3f) | wdata_n << 6);
            break;
        case 2:
            set_d(m, 9, (D[9] & ~0x3fu) | wdata_n >> 10);
            break;
        case 3:
            set_d(m, 10, data);
            break;
        case 5:
            set_d(m, 12, data);
            break;
        default: // vdica, vdoca, 15
            break;
        }
    }
    // The count-down after a sequencer step wins over a write.
    if (t1_pulse(B, B[vs_step_done])) set_d(m, 6, ~(B[vs_vtcr_cap] - 1));
    // The read's data goes out in its t1 half; no read shows bits of an
    // earlier one.
    if (!idle) {
        if (bus_t1 && B[vs_rd_drive] && !(m.C[vc_rd_inhibit] & 1))
            set_c(m, vc_data, B[vs_rdata] & low16);
        set_b(m, vs_rdata_n, low16);
    }
    // Held cycles: a read address seen once is not taken again, and the
    // write's memory of its own select is dropped.
    if (!idle && B[vs_t1_en] && B[vs_t1_hold]) {
        if (B[vs_rsel_lo_q]) set_b(m, vs_rsel_lo, 0);
        if (B[vs_rsel_hi_q]) set_b(m, vs_rsel_hi, 0);
        set_b(m, vs_wsel_lo_q, 0);
        set_b(m, vs_wsel_hi_q, 0);
    }
    // Plain t1 latches.
    if (B[vs_t1_en]) {
        set_b(m, vs_vtcr_load, B[vs_step_done] | B[vs_wr_vtcr]);
        set_b(m, vs_cmd_start_t1, B[vs_cmd_start]);
        set_b(m, vs_dma_out_go_t1, B[vs_dma_out_go]);
    }
    if (t1_pulse(B, B[vs_vdica_copy_upd])) set_b(m, vs_vdica_copy, D[11] & low16);
    bus_write_strobes(m);
}

void bus_t1_latch(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_bus_t1] || bus_idle(m)) return;
    set_b(m, vs_wsel2_lo, B[vs_wsel1_lo]);
    set_b(m, vs_wsel2_hi, B[vs_wsel1_hi]);
    set_b(m, vs_wa2_n, B[vs_wa1_n]);
    uint32_t cancel = B[vs_t1_en] && B[vs_t1_hold];
    set_b(m, vs_ra, B[vs_pa] & 7);
    set_b(m, vs_rsel_lo, B[vs_sel_lo] && !(cancel && B[vs_rsel_lo_q]));
    set_b(m, vs_rsel_hi, B[vs_sel_hi] && !(cancel && B[vs_rsel_hi_q]));
    if (viac_quiet_enabled && bus_drained(B)) m.A[va_bus_idle] = 1;
}

void bus_status_stage(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_t1_en]) return;
    uint32_t pcf_next = B[vs_wr_vtcr] ? 0 : (B[vs_pcf_hold] | B[vs_run_end]);
    set_b(m, vs_pcf_next, pcf_next);
    set_b(m, vs_st_dinf, B[vs_in_request] & 1);
    set_b(m, vs_st_dor, (B[vs_vodr_read] & 1) ^ 1);
    set_b(m, vs_st_pcf, pcf_next & B[vs_vodr_read] & 1);
    set_b(m, vs_st_wede, B[vs_wede] & 1);
    set_b(m, vs_st_wedv, B[vs_wedv] & 1);
    uint32_t stat = B[vs_halt_ff] ? 0 : (B[vs_busy] && !B[vs_start_cycle]) ? 2 : 1;
    set_b(m, vs_st_stat, stat);
    set_b(m, vs_st_ierr, B[vs_ierr_ff] & 1);
    set_b(m, vs_st_oerr, B[vs_oerr_ff] & 1);
    set_d(m, 4,
          (B[vs_st_dinf] | B[vs_st_dor] << 1 | B[vs_st_pcf] << 2 | B[vs_st_wede] << 3 |
           B[vs_st_wedv] << 4 | stat << 5 | B[vs_st_ierr] << 7 | B[vs_st_oerr] << 8) &
              0x1ff);
    uint32_t errie_off = B[vs_rst_n] ? B[vs_errie_off] : 1;
    uint32_t pcie_off = B[vs_rst_n] ? B[vs_pcie_off] : 1;
    set_b(m, vs_errie_off_t1, errie_off);
    set_b(m, vs_pcie_off_t1, pcie_off);
    uint32_t err = (B[vs_st_ierr] | B[vs_st_oerr]) & (errie_off ^ 1);
    uint32_t done = B[vs_st_pcf] & (pcie_off ^ 1);
    set_b(m, vs_err_irq, err);
    set_b(m, vs_done_irq, done);
    set_b(m, vs_irq_req_n, (err | done) ^ 1);
}

void bus_vector(const viac_m &m) {
    const uint32_t *C = m.C;
    if (!(C[vc_vec_cycle] & 1) || !(C[vc_irq_ack] & 1)) return;
    uint32_t half = (m.B[vs_cfg_vector] + m.B[vs_vec_err]) & 0x7f;
    set_c(m, vc_vec_out, (C[vc_vec_out] & ~0x7fu) | half);
}

void bus_t1_edge(const viac_m &m) {
    const uint32_t *B = m.B;
    if (!B[vs_bus_t1] || bus_idle(m)) return;
    set_b(m, vs_wsel_lo_q, B[vs_wsel_lo]);
    set_b(m, vs_wsel_hi_q, B[vs_wsel_hi]);
}

void bus_t0_sample(const viac_m &m, viac_t0_next &n) {
    const uint32_t *B = m.B;
    n.rsel_lo_q = B[vs_rsel_lo_q];
    n.rsel_hi_q = B[vs_rsel_hi_q];
    if (n.bus_edge) {
        n.rsel_lo_q = B[vs_rsel_lo];
        n.rsel_hi_q = B[vs_rsel_hi];
    }
    n.pcf_hold = B[vs_pcf_hold];
    n.ierr_ff = B[vs_ierr_ff];
    n.oerr_ff = B[vs_oerr_ff];
    n.vdica_copy_upd = B[vs_vdica_copy_upd];
    if (!n.en_edge) return;
    if (n.in_reset) {
        n.pcf_hold = n.ierr_ff = n.oerr_ff = n.vdica_copy_upd = 0;
        return;
    }
    n.pcf_hold = B[vs_pcf_next];
    // The error bits stay until the DSP reads vcsr.
    uint32_t ierr = B[vs_ierr_event] & 1;
    uint32_t oerr = B[vs_dma_out_go] && ((B[vs_addr_inc_in] >> 8) & 0xff) == 0x16;
    n.ierr_ff = B[vs_rd_vcsr] ? ierr : ierr | B[vs_ierr_ff];
    n.oerr_ff = B[vs_rd_vcsr] ? oerr : oerr | B[vs_oerr_ff];
    n.vdica_copy_upd = (B[vs_dma_in_req_n] & 1) == 0 || B[vs_cmd_start];
}

void bus_t0_commit(const viac_m &m, const viac_t0_next &n) {
    if (!bus_idle(m)) {
        set_b(m, vs_rsel_lo_q, n.rsel_lo_q);
        set_b(m, vs_rsel_hi_q, n.rsel_hi_q);
    }
    set_b(m, vs_pcf_hold, n.pcf_hold);
    set_b(m, vs_ierr_ff, n.ierr_ff);
    set_b(m, vs_oerr_ff, n.oerr_ff);
    set_b(m, vs_vdica_copy_upd, n.vdica_copy_upd);
}

void bus_reset(const viac_m &m) {
    set_d(m, 2, 0x7fff);
    set_d(m, 5, 0xffff);
    for (int s = vs_eq_mode; s <= vs_up4_off; s++)
        set_b(m, s, 1);
    set_b(m, vs_errie_off_t1, 1);
    set_b(m, vs_pcie_off_t1, 1);
    set_c(m, vc_irq_n, 1);
}
