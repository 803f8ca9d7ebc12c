// Rules that both first-half evaluations of the external bus port apply:
// the common opening steps, the data-phase copies and bus-switch selects,
// the decode-side latches of the two passes, the operand word, the page
// compare, the lines 13, 15 and 16 and the request sampling.
#include "core/core_reg.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_ext_wait.h"
#include "pipeline/pipe_port_impl.h"

// Holds the shared steps and predicates from which a first-half pass builds its decisions. The
// opening step presents a slot, selects the external address from it and shifts the edge flags, so
// it must run before code that reads these. Decode flags travel in turns: the 0x1100 step reads
// the control word, the 0x4200 pass latches the result, and the 0x0500 step moves it one stage
// further. port_first_transfer_selects turns the latched flags into switch routes, after the
// constant step has cleared the routes that stay unused. The const predicates, such as port_start
// and port_page_hit, read the state without changing it.
void port_first_common(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    cycle_port_latches &w = ctx->lat.port;
    port_slot_present(ctx);
    port_page_size_sel(ctx);
    w.aux_addr_prev = w.aux_addr;
    // Later lines win, so an aux request would override p, p would override y, and y would
    // override x. The page number is taken after that from the chosen address.
    if (p.req_x) w.ext_addr = w.x_addr;
    if (p.req_y) w.ext_addr = w.y_addr;
    if (p.req_p) w.ext_addr = w.p_addr;
    if (p.req_aux) w.ext_addr = w.aux_addr;
    port_page_number(ctx);
    port_mirror_bus_busy(ctx);
    p.edge_pulse_d = p.edge_pulse;
    // Takes the older stage edge_pulse_d2, so this flag lags behind edge_pulse_d.
    p.edge_pulse_d3 = p.edge_pulse_d2;
    s.port_pass = p.edge_pulse || p.edge_alt;
    p.halt_req_1 = p.omr_b4;
    p.halt_req_3 = p.halt_req_2;
    // Only the next enable is set here. port_en itself changes in phase 0x4200, so the rest of the
    // first half runs with the old value.
    p.port_en_next = !p.halt_req_4;
}

bool port_data_idle(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return !(p.any_busy || p.fetch_en_h || p.xfer_any);
}

void port_first_data_phase(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    // fetch_keep was formed in phase 0x4200 from a kill that arrived during a hold.
    p.fetch_kill_b = p.fetch_keep;
    p.xfer_x_a = p.acc_end_x_h;
    p.xfer_y_a = p.acc_end_y_h;
    p.xfer_c = p.acc_end_h;
    p.x_burst = p.acc_done_h;
    p.sw_go = p.acc_read_h;
    p.alt_dir_a = p.rc1_alu_q2;
    p.alt_dir_b = p.rc3_valid_q2;
    p.x_burst_h = p.x_burst;
    p.edge_gate = p.edge_gate_in;
    p.sw_en_in = p.any_busy || p.fetch_en || p.acc_end_x_h || p.acc_end_y_h || p.acc_end_h ||
                 p.acc_done_h;
    // While the data side is idle these three flags keep their last values.
    if (!port_data_idle(ctx)) {
        p.fetch_en = p.fetch_pend;
        p.sw_late_a = p.fetch_ok_h;
        p.xfer_dir = p.fetch_aux_q;
    }
}

// How the bytes of a wide or narrow transfer are assembled in the packer.
void port_first_lane_selects(cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    cycle_switch_signals &sw = ctx->sig.sw;
    const uint32_t len = ctx->lat.port.burst_len;
    // No route is selected unless a finished write-direction aux transfer is in its data phase.
    const bool base = !port_data_idle(ctx) && p.acc_done_h && p.acc_write_h;
    // In burst mode the length picks the step: 2 selects sw_c_from_e and sw_alt_from_c, 1 selects
    // sw_alt0_from_c1, and 0 selects sw_alt0_from_c2. Outside burst mode the length does not
    // matter and the first two are selected.
    const bool b0 = len & 1, b1 = len & 2;
    sw.sw_c_from_e = base && !(p.burst_mode && len != 2);
    sw.sw_alt_from_c = base && ((!b0 && b1) || !p.burst_mode);
    sw.sw_alt0_from_c1 = base && p.burst_mode && b0 && !b1;
    sw.sw_alt0_from_c2 = base && p.burst_mode && !b0 && !b1;
}

// These routes are fixed for the first half-cycle. They are written again on each call so that a
// select left from the second half does not stay active.
void port_first_constant_selects(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_switch_signals &sw = ctx->sig.sw;
    sw.sw_a_from_res = sw.sw_a_lo_pins = sw.sw_a_hi_pins = sw.sw_a_from_ext = 0;
    sw.sw_a_from_p = sw.sw_a_from_alt = 0;
    sw.sw_b_lo_from_x = sw.sw_b_hi_from_x = sw.sw_b_lo_from_y = sw.sw_b_hi_from_y = 0;
    sw.sw_b_lo_from_a = sw.sw_b_hi_from_a = sw.sw_b_lo_from_alt = sw.sw_b_hi_from_alt = 0;
    sw.sw_d_from_alt = sw.sw_c_from_alt = sw.sw_c1_from_alt = sw.sw_c2_from_alt = 0;
    sw.sw_e_from_c = sw.sw_p_from_d = 0;
    p.alt_in_x = p.alt_in_y = p.xin_valid = p.yin_valid = 0;
    sw.sw_a_full = sw.sw_b_full = 1;
}

void port_first_transfer_selects(cycle_ctx *ctx, bool go) {
    const cycle_port_signals &p = ctx->sig.port;
    // A second name for the same object, because p is const here; the source routes at the end are
    // written through it.
    cycle_port_signals &o = ctx->sig.port;
    cycle_switch_signals &sw = ctx->sig.sw;
    // Names the two flags that let a data-bus transfer take its value from route a instead of from
    // the result.
    const bool xy_src = p.xdec_b_q || p.rc2_ctl_q2;
    // With no data phase, or without acc_write_h, both alt selects below come out false.
    const bool open = !port_data_idle(ctx) && p.acc_write_h;

    bool alt_from_a = false;
    if (open) {
        // An x transfer takes route a when both tag pairs match, straight or crossed. Otherwise x
        // and y need a source flag with no ALU claim, the p tag or the pending alternate operand.
        if ((p.acc_end_x_h && ((p.x_tag1_q && p.y_tag2_q) || (p.x_tag2_q && p.y_tag1_q))) ||
            ((p.acc_end_x_h || p.acc_end_y_h) &&
             ((xy_src && !p.rc2_alu_q2 && !p.rc4_valid_q2) || p.p_tag_q || p.alt_pend2_q)))
            alt_from_a = true;
        else
            alt_from_a = p.acc_end_h && !p.rc2_alu_q2 && !p.rc4_valid_q2 && xy_src;
    }
    sw.sw_alt_from_a = alt_from_a;

    bool alt_from_res = false;
    if (open) {
        // The y transfer is tested before the x transfer. A tag match selects the result directly;
        // without one, the result is used only if no other source claims the transfer.
        if (p.acc_end_y_h &&
            (p.y_tag2_q || (p.x_tag2_q && !p.y_tag1_q) ||
             !(p.p_tag_q || xy_src || p.rc4_valid_q2 || p.alt_pend2_q)))
            alt_from_res = true;
        else if (p.acc_end_x_h &&
                 (p.y_tag1_q || (p.x_tag1_q && !p.y_tag2_q) ||
                  !(p.p_tag_q || xy_src || p.rc2_alu_q2 || p.alt_pend2_q)))
            alt_from_res = true;
        else
            alt_from_res = (p.acc_end_h && !p.rc2_alu_q2 && !p.rc4_valid_q2 && !xy_src) ||
                           (p.bop_src_c_q && (p.acc_end_x_h || p.acc_end_y_h));
    }
    sw.sw_alt_from_res = alt_from_res;

    sw.sw_a_from_x = go && p.x_sw_mid;
    // The write flag and the ALU flag of x have separate terms, because different decode flags
    // qualify them. With go low all of the switch routes from here to sw_x_from_res are off.
    sw.sw_x_from_a = go && ((p.x_sw_wint_q && ((p.x_tag1_q && p.y_tag2_q) || p.alt_pend2_q)) ||
                            (p.rc1_alu_q2 && p.x_tag1_q && p.y_tag2_q) ||
                            (p.rc1_alu_q2 && !p.rc2_alu_q2 && p.alt_pend2_q) ||
                            (p.x_sw_wint_q && (p.rc2_ctl_q2 || (!p.rc2_alu_q2 && p.xdec_b_q))) ||
                            (p.rc1_alu_q2 && (p.xdec_mid_q || p.rc2_ctl_q2)));
    sw.sw_y_from_a =
        go && ((p.y_sw_wint_q && p.alt_pend2_q) || (p.rc3_valid_q2 && !p.rc4_valid_q2 && p.alt_pend2_q) ||
               (p.y_sw_wint_q && ((p.xdec_b_q && !p.rc4_valid_q2) || p.rc2_ctl_q2)) ||
               (p.rc3_valid_q2 && !p.rc1_alu_q2 && (p.xdec_mid_q || p.rc2_ctl_q2)));
    sw.sw_p_from_res = go && p.bop_c_q;
    sw.sw_pins_from_res = go && p.bop_src_a_q && !p.dalu_stall_h;
    // A tag 2 match is enough by itself. Without one, the result is the fallback when no pending
    // operand, ALU flag or other decode flag has claimed y.
    sw.sw_y_from_res =
        go && (p.y_sw_wint_q || p.rc3_valid_q2) &&
        (p.x_tag2_q || p.y_tag2_q ||
         (!p.alt_pend2_q && !p.rc4_valid_q2 && !p.y_sw_a_q && !p.sw_q1 &&
          (!p.y_sw_wint_q || (!p.xdec_b_q && !p.rc2_ctl_q2)) &&
          (!p.rc3_valid_q2 || (!p.xdec_mid_q && !p.rc2_ctl_q2))));
    // The long negated term lists the other claims on x. A match on y_tag1, or on x_tag1 without
    // y_tag2, overrides those claims, but sw_q1 still blocks the ALU case.
    sw.sw_x_from_res =
        go && ((p.x_sw_wint_q && !p.alt_pend2_q &&
                ((!p.rc2_alu_q2 && !p.xdec_b_q && !p.rc2_ctl_q2) || (p.x_tag1_q && !p.y_tag2_q) ||
                 p.y_tag1_q)) ||
               (p.rc1_alu_q2 && !p.alt_pend2_q &&
                !(((p.rc2_alu_q2 || p.x_sw_a_q || p.xdec_mid_q || p.rc2_ctl_q2) &&
                   (!p.x_tag1_q || p.y_tag2_q) && !p.y_tag1_q) ||
                  p.sw_q1)));

    // Source routes of the data ALU's moves, in every evaluation.
    o.xsrc_to_gdb = (p.acc_end_x_h || (p.acc_end_h && !p.fetch_last_q)) && p.rc2_alu_q2 && !p.x_tag1_q &&
                    !p.y_tag1_q && p.acc_write_h;
    // Needs a data phase in the write direction, while the two routes to xdb and ydb below depend
    // on decode flags alone.
    o.ysrc_to_gdb = p.acc_end_y_h && p.rc4_valid_q2 && !p.x_tag2_q && !p.y_tag2_q && p.acc_write_h;
    o.xsrc_to_xdb = !p.x_sw_req_q && p.rc2_alu_q2 && !p.x_tag1_q && !p.y_tag1_q;
    o.ysrc_to_ydb = !p.y_sw_req_q && p.rc4_valid_q2 && !p.x_tag2_q && !p.y_tag2_q;
}

namespace {
bool op_bit(uint32_t op, int n) {
    return (op >> n) & 1;
}
// Bit operations that only write their operand read nothing first.
bool op_no_read(uint32_t op) {
    // True for bit 5 together with bits 17 and 16, or for bit 5 with bit 14 while bit 17 is clear.
    // So 0x30020 and 0x04020 qualify, but 0x20020 does not.
    return op_bit(op, 5) && ((op_bit(op, 17) && op_bit(op, 16)) || (!op_bit(op, 17) && op_bit(op, 14)));
}
} // namespace

void port_first_decode_0500(cycle_ctx *ctx, bool go) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_switch_signals &sw = ctx->sig.sw;
    const uint32_t op = ctx->lat.port.alu_op_word;
    // A carried mcdis1 hold stops the stage even though go is set; moving it then would overwrite
    // flags that are still in use.
    const bool go_b = go && !p.mcdis1_carry_b;
    if (go_b) {
        p.sw_late_b = p.fetch_kill_q2;
        p.fetch_aux = p.sw_i0;
        // fetch_valid_q is split by p_tag_in, so at most one of fetch_tag and fetch_last is set.
        p.fetch_tag = p.p_tag_in && p.fetch_valid_q;
        p.fetch_last = !p.p_tag_in && p.fetch_valid_q;
        p.xfer_c_ok = p.fetch_last_q;
        p.xdec_b = p.xdec_mid_q;
        p.xfer_y_c = p.y_sw_dir_q && !p.y_tag2_q && !p.y_tag1_q;
        p.bop_c = p.sw_i0;
        p.sw_i1 = p.p_tag_in;
        p.y_res_req = p.y_res_req_in;
        p.x_res_req = p.x_res_req_in;
        // The b flags are the younger stage. They move to a here, and phase 0x1100 refills b from
        // the latched bop_c1 and bop_c2.
        p.bop_chg_a = p.bop_chg_b;
        p.bop_set_a = p.bop_set_b;
        p.bop_num_hold_src = p.rd_ok_in2;
        // Masked for operations that only write, so these do not start a read of the operand.
        p.bop_src_c = p.rd_ok_in && !op_no_read(op);
        // Without a new instruction word the fields keep their values, so an old word in
        // alu_op_word is not decoded twice.
        if (p.bop_ok) {
            p.bop_c1 = op_bit(op, 16) && (op_bit(op, 14) || op_bit(op, 17));
            p.bop_c2 = op_bit(op, 5);
            // The bit number is the low five bits, 0 to 31: a word ending in 0x2b gives 11.
            ctx->lat.port.bop_num_in = op & 31;
        }
    }
    // Depends on go alone, so it follows the term even while a carried hold stops the stage above.
    if (go) sw.bop_carry_sel = p.dalu_in_term;
    if (go_b) p.xsw_pend2 = p.xsw_hold;
}

void port_first_decode_1100(cycle_ctx *ctx, bool go) {
    if (!go) return;
    cycle_port_signals &p = ctx->sig.port;
    cycle_switch_signals &sw = ctx->sig.sw;
    p.bop_src_d = p.imm_wide_in;
    p.sw_i0 = p.p_wr_in;
    p.xfer_c_alt = p.fetch_tag_q;
    p.p_tag_in = cw_m(ctx, cw1("p_xfer"));
    p.x_sw_in = cw_m(ctx, cw1("x_read"));
    p.y_sw_in = cw_m(ctx, cw1("y_read"));
    p.x_sw_win = cw_m(ctx, cw1("x_write"));
    p.y_sw_win = cw_m(ctx, cw1("y_write"));
    p.a_from_res_req = p.sw_in_q || p.a_from_res_in;
    // Forced applies only when the latched request is the sole reason for the route; a_from_res_in
    // cancels it.
    p.a_from_res_forced = p.sw_in_q && p.sw_in_forced_q && !p.a_from_res_in;
    p.xfer_x_block = p.x_sw_req_q;
    p.xfer_y_block = p.y_sw_req_q;
    p.a_half_req = p.rc2_ctl_q && p.sr_b13;
    p.hi_block = p.rc1_ctl_q2 && p.sr_b13;
    // With any of the four tags set, the result routes handle the value and this transfer is
    // suppressed.
    p.xfer_x_c = p.x_sw_dir_q && !p.y_tag1_q && !p.y_tag2_q && !p.x_tag1_q && !p.x_tag2_q;
    p.b_from_a_req = p.alt_pend_q || (p.x_tag1_q && p.y_tag2_q && p.bop_src_b_q) || p.p_tag_q;
    p.bop_src_a = p.bop_src_b_q;
    p.sw_i2 = p.sw_q1;
    p.sw_i3 = p.sw_q2;
    p.sw_q3_d = p.sw_q3;
    p.y_res_req_in = p.y_sw_wint_q || p.rc3_valid_q;
    p.x_res_req_in = p.x_sw_wint_q || p.rc1_alu_q;
    // The bit number comes with every instruction word decode takes, from
    // ibuf too (the word after a conditional jump that falls through).
    p.bop_ok = p.insn_load_in || ctx->sig.flow.dec_from_ibuf;
    // Gathers the immediate forms into one flag. After latching it moves the operand onto route a
    // and keeps the result off it.
    p.alt_pend2_in = cw_m(ctx, cw1("imm_8")) || cw_m(ctx, cw1("imm_hi")) || cw_m(ctx, cw1("imm_12")) ||
                     p.imm_load_in || p.imm_wide_in || cw_m(ctx, cw3("imm_shift"));
    p.xsw_wide = cw_m(ctx, cw3("imm_shift"));
    p.xsw_pend = p.imm_load_in;
    sw.bop_carry_sel = p.dalu_in_term;
    p.bop_chg_b = p.bop_c1_q2;
    p.bop_set_b = p.bop_c2_q2;
    // Keeps the number of the previous operation before phase 0x4200 loads the next one into
    // bop_num, because the mask may still be needed for the older operation.
    ctx->lat.port.bop_num_alt = ctx->lat.port.bop_num;
    // The bit unit reads and modifies the word on the bus only for a bit
    // instruction: the data-ALU forms raise the same late condition-code
    // term, and with it the unit would clear the bit their word names in
    // the next move's word (inc a, then move #$7,n0 wrote $6).
    // A bit-test jump starts it with bit_probe alone: the bit is tested,
    // the carry stays.
    const bool bit_read_modify =
        (cw_m(ctx, cw3("ccr_late")) && cw_m(ctx, cw3("bit_carry"))) || cw_m(ctx, cw3("bit_probe"));
    // Two copies of one value: rd_ok_in is masked later for operations that only write, and
    // rd_ok_in2 passes to bop_num_hold_src unmasked.
    p.rd_ok_in = p.rd_ok_in2 = bit_read_modify;
    p.bop_src_c_in = p.bop_src_c_q;
    sw.bop_carry_sel2 = p.bop_num_hold;
}

// The immediate operand from the instruction word (phase 0x500); later
// rules win.
void port_first_imm_word(cycle_ctx *ctx, bool go_in) {
    cycle_port_signals &p = ctx->sig.port;
    cycle_port_latches &w = ctx->lat.port;
    const uint32_t op = w.alu_op_word;
    const bool imm_hi = cw_m(ctx, cw1("imm_hi"));
    const bool go = go_in && !p.mcdis1_carry_b;
    // Bit 6 set means that no ones are filled in. The high form with sr_b17 set is treated as not
    // negative as well.
    const bool neg = !(op_bit(op, 6) || (imm_hi && p.sr_b17));
    const bool shift = go && cw_m(ctx, cw3("imm_shift")) && !p.imm_load_in;
    // Decides where the byte goes: differing low bits put it in bits 7 to 0, equal ones in bits 15
    // to 8.
    const bool wide_diff = op_bit(op, 0) != op_bit(op, 1);
    if (shift && op_bit(op, 16)) w.imm_word = (op >> 8) & 0x3f;
    // The count sits one bit higher in this form. With bit 9 clear it has six bits, and with bit 9
    // set only five are taken.
    if (shift && !op_bit(op, 16) && !op_bit(op, 9)) w.imm_word = (op >> 1) & 0x3f;
    if (shift && !op_bit(op, 16) && op_bit(op, 9)) w.imm_word = (op >> 1) & 0x1f;
    if (go && cw_m(ctx, cw1("imm_8"))) w.imm_word = (op >> 8) & 0xff;
    // The byte from bits 15 to 8 lands in the top byte: 0x003400 gives 0x340000.
    if (go && imm_hi && !p.sr_b17) w.imm_word = (op & 0xff00) << 8;
    // The low four bits of the word become bits 11 to 8 and its second byte the low eight:
    // 0x003405 gives 0x534.
    if (go && cw_m(ctx, cw1("imm_12"))) w.imm_word = ((op << 8) & 0xfff) | ((op >> 8) & 0xff);
    // The sign comes from bit 6 and not from the byte. With sr_b17 clear, 0x008001 gives 0xffff80,
    // while 0x008041 has bit 6 set and gives 0x000080.
    if (go && p.imm_wide_in && wide_diff) w.imm_word = ((op >> 8) & 0xff) | (neg ? 0xffff00 : 0);
    // The byte stays in the middle and the fill goes around it: 0x008000 in the wide form with
    // sr_b17 clear gives 0xff80ff.
    if (!p.mcdis1_carry_b && ((go_in && p.imm_wide_in && !wide_diff) || (imm_hi && p.sr_b17)))
        w.imm_word = (op & 0xff00) | (neg ? 0xff00ff : 0);
}

// With preset, the hit flags default to 1 whenever no comparison is due, so a missing compare does
// not count as a miss. Without preset they keep their old values in that case.
void port_first_page_compare(cycle_ctx *ctx, bool preset) {
    cycle_port_signals &p = ctx->sig.port;
    const bool aux_valid = p.aux_req && p.aux_in_c_q;
    const bool any = p.x_queued || p.y_queued || p.p_queued || aux_valid;
    if (preset && (p.port_en || !p.page_mode_any || !p.page_cnt_zero || !any)) {
        p.hit_x = p.hit_y = p.hit_p = p.hit_aux = 1;
        return;
    }
    // The comparison waits for the page count to run out, so the flags of a page access are not
    // changed while it is still waiting.
    if (p.page_mode_any && p.page_cnt_zero && any) port_page_compare(ctx);
}

void port_sample_requests(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    // During a hold the earlier requests stay in place, because the slot they belong to may not
    // have been written yet.
    if (!p.port_en || s.mcdis0) return;
    s.req_bit = cw_m(ctx, cw1("x_read"));
    p.x_wr_req = cw_m(ctx, cw1("x_write"));
    p.y_rd_req = cw_m(ctx, cw1("y_read"));
    p.y_wr_req = cw_m(ctx, cw1("y_write"));
    p.p_wr_req = p.p_wr_in;
    p.no_burst_req = cw_m(ctx, cw1("p_xfer")) || p.p_wr_in;
    // The slot's tag: program bursts are on (bit 10 of the pipeline's
    // omr word).
    p.omr10_in = (dp_regs(ctx)[reg_omr] >> 10) & 1;
}

bool port_first_sw_ready(const cycle_ctx *ctx) {
    const cycle_signals &s = ctx->sig;
    const cycle_port_signals &p = s.port;
    // The gate closes while the page count runs, and also when a page access is requested but has
    // not loaded its count. ws_skip opens it in both cases.
    const bool wait_gate = !((ctx->lat.port.page_cnt != 0 || (p.acc_req && p.kind_page)) && !p.ws_skip);
    return ((!p.static_busy && s.ta_wait && p.hold_gate_c) || (wait_gate && p.acc_page) || p.acc_fast_in) &&
           !port_fetch_access(p);
}

// The bookkeeping of the first half after mcdis0.
void port_first_mcdis0_book(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    p.mcdis0_copy = s.mcdis0;
    // A hold is marked as seen only if mcdis1_prev was low. If it was high the flag keeps its
    // value, and it clears as soon as mcdis0 drops.
    if (s.mcdis0 && !p.mcdis1_prev)
        s.mcdis0_seen = 1;
    else if (!s.mcdis0)
        s.mcdis0_seen = 0;
    // hold_first_d masks these, so a hold that was already noted no longer counts as fresh.
    p.mcdis0_fresh = p.mcdis0_fresh2 = s.mcdis0 && !p.hold_first_d;
    p.mcdis0_or = s.mcdis0 || p.mcdis0_or_in;
}

void port_first_fetch_stall(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    // A missing cont_ok does not stall when burst_stall is set and pfs_active is high; the other
    // three stalls have no such exception.
    s.port.fetch_stall = (!s.cont_ok && (!s.burst_stall || !s.port.pfs_active)) || s.ws_stall ||
                         s.dalu_stall || s.aux_stall;
}

void port_first_bus_space(cycle_ctx *ctx, bool busy) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    if (!busy) return;
    p.acc_x_d2 = p.acc_x_h;
    p.acc_y_d2 = p.acc_y_h;
    p.acc_p_d2 = p.acc_p_h;
    // Tested in the order x, y, p. If none is set, as for an aux access, bus_space keeps its
    // previous value.
    if (p.acc_x_d2)
        s.bus_space = 18;
    else if (p.acc_y_d2)
        s.bus_space = 23;
    else if (p.acc_p_d2)
        s.bus_space = 13;
    // bus_addr_next was saved in phase 0x1100 when the access started, so the address and the
    // space code belong to the same access.
    ctx->lat.bus_addr = ctx->lat.port.bus_addr_next;
}

void port_first_slot_pointer(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    if (!p.port_en) return;
    p.adv_en = p.new_req || p.edge_alt;
    // Toggles from the held copy slot_wr_d, so repeated evaluation lands on the same slot. Without
    // a free slot the pointer stays, which keeps a waiting request from being overwritten.
    if (p.adv_en && p.slot_free) s.slot_wr = !p.slot_wr_d;
}

bool port_rmw(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    // The flag is looked up by the read pointer, as it belongs to the presented slot and not to
    // the one being filled.
    return p.slot_rd ? p.rd_ok_s1 : p.rd_ok_s0;
}

bool port_write_req(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    return (p.req_x && !p.x_read) || (p.req_y && !p.y_read) || (p.req_p && p.p_write) ||
           (p.req_aux && !p.aux_read);
}

bool port_seen_ok(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    const bool req_any = p.req_x || p.req_y || p.req_p;
    // A request not yet seen is refused while edge_pulse is up, or while edge_alt is up without a
    // data-ALU hold. Once acc_seen is set, neither matters.
    return req_any && !(!p.acc_seen && ((p.edge_alt && !ctx->sig.hold_req_dalu) || p.edge_pulse));
}

// After the bus tests, a burst on a fast access blocks the start unless the request is aux, or no
// p request, continuation or burst stall remains. An aux start also needs bus2_free_h.
bool port_start(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    // The pipeline's own external access (waiting by the count) has the
    // bus until it is acknowledged.
    return !p.acc_busy && p.bus_mine && !pipe_ext_count_busy(ctx) &&
           (!p.burst_start || !p.acc_fast || p.req_aux ||
            (!p.req_p && !p.cont_ok_next && !p.burst_stall_next)) &&
           (port_seen_ok(ctx) || (p.req_aux && p.bus2_free_h));
}

bool port_burst_keep(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    // hold_gate_b is enough alone; hold_gate_c counts only with hold_gate_d low and no page run.
    return p.hold_gate_b || (p.hold_gate_c && !p.hold_gate_d && !p.page_run);
}

// The extra wait of an off-page access of the longer classes.
bool port_ws_more_b(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    const uint32_t code = ctx->lat.port.offpage_code2;
    // Each code has one count at which the wait may end: 6 for code 1, 8 for code 2 and 10 for
    // code 3. Code 0 has none here and is covered by ws_more in phase 0x4200.
    const bool last = (code == 2 && p.page_cnt_8) || (code == 3 && p.page_cnt_10) ||
                      (code == 1 && p.page_cnt_6);
    if (!last) return true;
    // At that count the answer is false only for an off-page access or a page run; an access on
    // the open page still gets true.
    return !((!p.page_on_now && p.page_acc) || p.page_run);
}

void port_aux_ctl(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    const uint32_t in = p.aux_ctl_in, req = ctx->lat.port.aux_req_in;
    const bool in0 = in & 1, in1 = in & 2, rq0 = req & 1, rq1 = req & 2;
    // With aux_mode clear the result is the low two bits of aux_req_in. With it set the result is
    // the larger of the two inputs: 1 and 2 give 2, 1 and 0 give 1, 3 and 1 give 3.
    const bool b1 = (in1 && p.aux_mode) || rq1;
    bool b0;
    if (rq0 && !p.aux_mode)
        b0 = true;
    else
        b0 = p.aux_mode && ((in0 && in1) || (rq0 && rq1) || (rq0 && !in1) || (in0 && !rq1));
    p.aux_ctl = uint8_t(b1 << 1 | b0);
}

void port_ref_flag(cycle_ctx *ctx, bool busy_0500) {
    cycle_port_signals &p = ctx->sig.port;
    // ref_req_ok is low when a refresh is wanted. A refresh cycle already under way blocks the
    // setting, so the clear below is not undone during that cycle.
    if (!p.ref_req_ok && !p.ref_cycle_h) p.ref_flag = 1;
    if (busy_0500 && p.ref_cycle_h) p.ref_flag = 0;
}

void port_req_enable(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    p.req_enable = !(p.req_block_a || p.req_block_b);
    // High as soon as ws_stall is set, cont_ok is missing or requests are disabled.
    p.port_stop = !(!s.ws_stall && s.cont_ok && p.req_enable);
}

bool port_page_hit(const cycle_ctx *ctx) {
    const cycle_port_signals &p = ctx->sig.port;
    bool aux_kind = false;
    // An aux access has no page kind of its own and borrows the one of the space it addresses; any
    // other code leaves aux_kind false, so it cannot hit.
    switch (ctx->lat.port.aux_space) {
    case 0: aux_kind = p.page_kind_x; break;
    case 1: aux_kind = p.page_kind_y; break;
    case 2: aux_kind = p.page_kind_p; break;
    default: break;
    }
    // strobe_set is tested too, because page_open may still be high in the pass in which the page
    // is being closed.
    return p.page_open && !p.strobe_set &&
           ((p.req_x && p.hit_x && p.page_kind_x) || (p.req_y && p.hit_y && p.page_kind_y) ||
            (p.req_p && p.hit_p && p.page_kind_p) || (p.req_aux && p.hit_aux && aux_kind));
}

bool port_bus_lost_rules(cycle_ctx *ctx) {
    cycle_port_signals &p = ctx->sig.port;
    // The halt request is tested first, so bus_lost is set even if a drop is reported in the same
    // pass. The return value tells the caller whether the acknowledge rule still has to decide.
    if (p.halt_req_1) {
        p.bus_lost = 1;
        return true;
    }
    if (port_bus_drop(ctx)) {
        p.bus_lost = 0;
        return true;
    }
    return false;
}
