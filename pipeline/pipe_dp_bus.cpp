// The bus side of the second half-cycle: the global data bus, the memory-
// core address bus and the bus-select pins of the bare core; the X, Y and
// P reads of the cycle with their page terms and address-load enables;
// the program-fetch tracking; and, at the end of the cycle, the next
// access addresses and the address arithmetic.
//
// A stalled cycle (mcdis1) makes no first-access X or Y read; the second
// accesses and the program read go on.
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_ext_wait.h"
#include "pipeline/pipe_agu.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_regcode.h"

namespace {

bool page_of(uint32_t a, uint32_t b) {
    return ((a >> 8) & 7) == ((b >> 8) & 7);
}

void load_gdb(cycle_ctx *ctx, uint32_t v) {
    ctx->lat.gdb_word = v;
    pipe_dp_drive_word(pin_group_gdb, v, bus_word_data);
}

void data_bus(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    // A hazard keeps the word off the bus only when it held the read's own
    // instruction: one found for the instruction behind (movec sc,m1 then
    // movec m1,x:(r0)+) leaves the word the move in front takes.
    const bool held = d.ctl_raw_hz && !(d.rd_flags & rd_taken_clear);
    uint32_t read_word = 0;
    ctx->rd_word_kept = 0;
    if (d.rd_req && !held && !d.t_bus_block) {
        const uint32_t v = d.rd_after_write ? pipe_read_port_value(ctx, d.rd_after_write) : w.rd_result;
        load_gdb(ctx, v);
        read_word = (v & 0xffffff) | src_word_flag;
        // A control register's word goes down beside the port-1 code of
        // its move, as an address register's does; the read port gives it
        // a cycle after the code was cut, when that code has moved on one
        // stage, and a move out of an address register of the instruction
        // behind may drive the bus before the move takes it (move la,m6 or
        // move omr,sz, then move ep,n3).  Not the stack's registers: a pop
        // right behind its push is read again once the push has written.
        // A read held in the half before by a move into the same register
        // right in front (movec x1,sz, then movec sz,m3) reads the register
        // before that move writes it: the word that goes down is the
        // move's, which the bus switch forwards from its result (to the
        // data ALU in the next first half).
        if (d.rd_flags & rd_beside_word) {
            cycle_flow_signals &f = ctx->sig.flow;
            const cycle_port_signals &p = ctx->sig.port;
            const bool forwarded = p.sw_in_q && !p.sw_in_forced_q;
            const uint32_t beside =
                forwarded ? pipe_ctl_forward_word(ctx, ctx->lat.sw.bfu_result) : v;
            src_put(f, src_2s,
                    (beside & 0xffffff) | src_word_flag |
                        (src_word(f, src_2s) & src_force_flag));
        }
    }
    dev_state *st = cur_dev_state;
    const dev_type *type = cur_dev_type;
    if (ctx->phase == phase_10200 && st && type && st->bus_pins && dev_type_pin_iface_on(type) &&
        st->pin_read_pending && type->pin_iface->bus_words > bus_word_data) {
        st->pin_read_pending = 0;
        load_gdb(ctx, st->bus_pins[bus_word_data]);
    }
    const bool moves = d.t_cmove_suppress || !d.t_move_block;
    // A move out of an address register: the read code this half took from
    // port 2 names a register of one of the units, whose word goes on the
    // data bus for the data ALU or the register port to take.
    // A code of the units' range that names no register (43-47): no
    // register, no word.  The empty register moves out its word, 0, as
    // unit 2 drives an address register's, so a store of it writes 0.
    const uint32_t rc = ctx->lat.flow.wr_code & 0x3f;
    const bool no_reg_out = ctx->sig.code.rc2_ctl && (rc & 0x30) != 0x30 && !pipe_reg_code_table[rc];
    const uint8_t out =
        no_reg_out ? pipe_reg_empty : pipe_move_reg_number(ctx->lat.flow.wr_code, ctx->sig.code.rc2_ctl);
    d.t_unit1_bus = out && dp_unit1_reg(out);
    d.t_unit2_bus = out && !d.t_unit1_bus && (dp_unit2_reg(out) || no_reg_out);
    d.t_out_reg = out;
    // A register that a move writes next cycle reads as the move's word;
    // one that a unit updated in this cycle's first half as it was before
    // (the store of an address register through itself with an update
    // stores the register as the instruction found it).
    // (Not so tcc's move whose condition this half found false: the next
    // first half drops it.)
    const bool dropped = ctx->sig.flow.move_forced_m && ctx->sig.flow.cmove_suppress;
    const bool in_flight = out == d.move_reg && !dropped;
    // A move into the register further up the port-1 chain whose word goes
    // beside it (a move out of another address register): the newest.
    const cycle_flow_latches &fl = ctx->lat.flow;
    const uint32_t codes[] = {fl.rcode_1_s, fl.rcode_1_2, fl.rcode_1_2s, fl.rcode_1_3, fl.rcode_1_3s};
    int pending = -1;
    // A move under a forced condition (tcc's) is no such word: whether it
    // goes in is not known yet.  The read takes the register's own word,
    // which the move replaces if it goes in (dp_forward_move_in).
    // The last stage keeps its code after the code has moved on to the
    // write (only a code of a register replaces it): it is a move still to
    // come only in the half that took it.
    const bool live[] = {true, true, true, true, ctx->sig.flow.rc1_ctl_3s != 0};
    for (int k = 0; k < 5 && out; k++) {
        const uint32_t word = src_word(ctx->sig.flow, src_s + k);
        if (!live[k] || !(word & src_word_flag) || pipe_move_reg_number(codes[k], true) != out) continue;
        if (!(word & src_force_flag)) pending = k;
        break;
    }
    uint32_t v = 0;
    d.t_out_old = pending < 0 && !in_flight && out && (out == d.upd_rn_1 || out == d.upd_rn_2);
    if (no_reg_out)
        v = 0;
    else if (pending >= 0)
        v = src_word(ctx->sig.flow, src_s + pending) & 0xffffff;
    else if (in_flight)
        v = w.move_bus_word;
    else if (out && out == d.upd_rn_1)
        v = d.upd_old_1;
    else if (out && out == d.upd_rn_2)
        v = d.upd_old_2;
    else if (d.t_unit1_bus || d.t_unit2_bus)
        v = core_read_reg(out);
    if ((d.t_unit1_bus || d.t_unit2_bus) && moves) {
        // Over a word the read port put there in this half: the bus switch
        // takes that one for its move into the data ALU or memory (movec
        // sr,a or movec sr,x:$10, then move r4,x0).
        ctx->rd_word_kept = read_word;
        load_gdb(ctx, v);
        // The move's write code comes down the port-1 chain cycles later,
        // when other moves have driven the bus: the word goes with it.
        if (ctx->sig.code.src_take)
            src_put(ctx->sig.flow, src_s,
                    (v & 0xffffff) | src_word_flag | uint32_t(out) << src_reg_shift |
                        (src_word(ctx->sig.flow, src_s) & src_force_flag));
    }
}

void address_bus(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    if (d.t_x_from_1)
        w.xab_sel = w.xab_1;
    else if (d.t_x_from_2)
        w.xab_sel = w.xab_2;
    if (d.t_y_from_1)
        w.yab_sel = w.xab_1;
    else if (d.t_y_from_2)
        w.yab_sel = w.xab_2;
    w.data_addr = d.dab_sel ? w.xab_1 : w.xab_2;
    if (d.t_addr_drive) {
        w.mcab_word = w.mcab_stage = w.data_addr;
        pipe_dp_drive_word(pin_group_mcab, w.mcab_word, bus_word_mcab);
    }
}

void select_pins(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    const cycle_agu_signals &a = ctx->sig.agu;
    d.pin_sel_x = !d.t_x_sel_req || a.x_low;
    d.pin_sel_y = !d.t_y_sel_req || a.x_valid || (d.t_x_sel_req && !a.x_low);
    d.pin_sel_xe = d.pin_sel_ye = 1;
    const bool both = ctx->phase != phase_4200;
    const pipe_pin_level pins[5] = {{pin_mcselx, bool(d.pin_sel_x), both ? bus_word_mcselx : -1},
                                    {pin_mcsely, bool(d.pin_sel_y), both ? bus_word_mcsely : -1},
                                    {pin_mcselxe, true, bus_word_mcselxe},
                                    {pin_mcselye, true, bus_word_mcselye},
                                    {pin_pivack, bool(ctx->sig.flow.ack_term), bus_word_pivack}};
    const bool ack = ctx->phase == phase_10200;
    const uint32_t mask = pin_mcselx | pin_mcsely | pin_mcselxe | pin_mcselye | (ack ? pin_pivack : 0);
    const uint32_t want = pipe_pin_high(pin_mcselx, d.pin_sel_x) | pipe_pin_high(pin_mcsely, d.pin_sel_y) |
                          pin_mcselxe | pin_mcselye | pipe_pin_high(pin_pivack, ack && ctx->sig.flow.ack_term);
    pipe_dp_drive_pins(pin_group_pmb, pins, ack ? 5 : 4, mask, want);
    d.irq_ack_req_s = d.irq_ack_req;
}

// Page term of a second access: the same 256-word page (bits 8-10) as the
// first access, below the peripheral space.
uint8_t page_term(bool bus2, bool load, uint32_t addr2, uint32_t addr) {
    return bus2 && load && addr2 <= 0xffff80 && page_of(addr2, addr);
}

// The first access of a space reads into its data word.  While the data
// word carries the last cycle's read to the data ALU (late), or a register
// move's word that a move destination takes in this second half (held:
// the port's xin_valid / yin_valid), the new word waits in the read latch
// until the next cycle.
void first_read(cycle_ctx *ctx, int32_t space, bool enable, bool late, bool held, uint32_t addr,
                uint32_t &kept, uint32_t &data) {
    if (late) data = kept;
    if (!enable || ctx->phase == phase_4200) return;
    uint32_t v = data;
    pipe_read_memory(ctx, space, addr, &v);
    v = pipe_internal_ram_word(space, addr, v);
    // With 16-bit data (sr bit 17) a move takes the low 16 bits of an X or
    // Y word, and a store of the register right after, which the bus
    // switch serves from this word, writes those: an external word keeps
    // its top byte in memory only.
    if (space != space_p && ((dp_regs(ctx)[reg_sr] >> 17) & 1)) v &= 0xffff;
    kept = v;
    if (!late && !held) data = v;
}

void data_reads(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    cycle_latches &l = ctx->lat;
    cycle_port_signals &p = ctx->sig.port;
    const bool stalled = ctx->sig.mcdis1;

    d.x_page_hit = page_term(d.t_x_bus2_a || d.t_x_bus2_b, d.x_ld_1 || d.x_ld_1b, w.addr2_in, w.x_addr_bus);
    if (d.x_page_hit) p.bus2_free = 0;
    w.x_wr_addr_2 = w.addr2_in;
    // The data ALU's word of a move into a control or address register
    // (movec y1,ssh) lies on the X data word until the bus switch drives
    // it onto the data bus in the next first half: a read of the
    // instruction behind waits in the read latch as it does behind a
    // register move's word.
    const bool x_for_pins = p.bop_src_a && ctx->sig.dalu.xsrc_to_xdb;
    first_read(ctx, d.x_rd_p ? space_p : space_x, !stalled && d.x_rd_en_1, d.x_rd_late,
               p.xin_valid || x_for_pins, w.x_rd_addr_1, w.x_rd_data, l.x_data_in);
    if (d.x_rd_en_2) pipe_read_memory(ctx, space_x, w.x_rd_addr_2, &l.sw.xfer_word);

    d.y_page_hit = page_term(d.t_y_bus2, d.y_ld_1 || d.y_ld_1b, w.addr2_in, w.y_addr_bus);
    if (d.y_page_hit) p.bus2_free = 0;
    w.y_wr_addr_2 = w.addr2_in;
    first_read(ctx, space_y, !stalled && d.y_rd_en_1, d.y_rd_late, p.yin_valid, w.y_rd_addr_1,
               w.y_rd_data, l.y_data_in);
    if (p.req_enable && d.y_rd_en_2) pipe_read_memory(ctx, space_y, w.y_rd_addr_2, &l.sw.xfer_word);
}

// The fetch-stream state, the stall, the advance terms and the program
// address of the cycle, ahead of the arbitration and the reads.
void fetch_tracking(cycle_ctx *ctx, bool hold) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    cycle_signals &s = ctx->sig;
    cycle_port_signals &p = s.port;
    d.pfs_mode = d.pfs_mode_b = d.omr_b10;
    if (d.t_pfs_enable && !hold) {
        d.pfs_hold = d.t_pfs_restart && s.dec.dcond_4;
        d.pfs_hit_s = d.t_pfs_hit;
    }
    if (d.t_pfs_enable) {
        if (d.t_pfs_restart)
            d.pfs_state = 3;
        else if (p.hold_gate)
            d.pfs_state = (d.t_pfs_state_in & 1) ? d.t_pfs_state_in : uint8_t(d.pfs_state & ~1u);
        d.pfs_match = !p.hold_gate && (d.pfs_state & 3) == (w.pfs_ref & 3);
    }
    if (d.t_pfs_enable && !hold && (d.t_pfs_d || d.t_pfs_e) && !d.t_pfs_hit) {
        d.pfs_f = 0;
        d.pfs_tag_s = d.t_pfs_tag_in;
        w.pfs_pc = w.pfs_ref;
    }
    p.pfs_active = s.dec.dcond_4 || d.pfs_hold || d.t_pfs_match_busy;
    p.fetch_stall = (!s.cont_ok && (!s.burst_stall || !p.pfs_active)) || s.ws_stall ||
                    s.dalu_stall || s.aux_stall;
    d.p_block = !p.fetch_go || p.fetch_stall;
    // A restart of the stream ends a locked fetch.
    if (d.t_pfs_restart) d.pfs_load = d.pfs_load_b = 0;
    d.pfs_load = d.pfs_load || d.t_pfs_lock;
    d.pfs_load_b = d.pfs_load_b || d.t_pfs_lock;
    if (d.pfs_load) d.pfs_tag = d.pfs_tag_s;
    d.fetch_adv_lock = (!d.t_pfs_hit && d.pfs_load && !d.pfs_f) || (d.t_pfs_hit && !s.port_step);
    d.fetch_adv = !d.pfs_load && ((!s.port_step && s.flow.fetch_valid_b) || d.t_fetch_adv) &&
                  !d.t_pfs_restart;
    d.ext_p_access = d.pfs_load || d.p_access_class == space_pe;
    w.paddr = d.pfs_load ? w.pfs_pc : ctx->lat.port.p_access_addr;
}

void program_reads(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    cycle_signals &s = ctx->sig;
    const bool adv = d.fetch_adv, lock = d.fetch_adv_lock, ext = d.ext_p_access;
    d.p_page_hit = page_term(d.t_p_bus2_a || d.t_p_bus2_b, (adv || lock) && !ext, w.addr2_in, w.paddr);
    if (d.p_page_hit) s.port.bus2_free = 0;
    w.p_wr_addr_2 = w.addr2_in;

    d.p_ld_1 = adv && !ext;
    if (d.p_ld_1)
        d.p_pend = 1;
    else if (!d.p_block)
        d.p_pend = 0;
    d.p_ld_int = lock && !ext && core_mem_classify(space_p, w.paddr) == space_pi;

    // The first program read is the fetch of the instruction stream.
    d.p_rd_en_1 = s.port.fetch_valid;
    w.p_rd_addr_1 = ctx->lat.fetch_pc;
    if (!d.p_block && d.p_rd_en_1) {
        // A fetch in external memory that the port took is read as it is
        // issued, on the port's behalf (the port holds for it and reads it
        // no second time), or handed over when the port read it first.
        const bool port = !pipe_first_pass(ctx) && core_mem_classify(space_p, w.p_rd_addr_1 & 0xffff) == space_pe &&
                          pipe_ext_fetch_take(ctx, w.p_rd_addr_1, &ctx->lat.dec.pdb);
        if (!port) pipe_fetch_memory(ctx, w.p_rd_addr_1, &ctx->lat.dec.pdb);
    }
    if (s.port.req_enable && d.p_rd_en_2)
        pipe_read_memory(ctx, space_p, w.p_rd_addr_2, &ctx->lat.sw.xfer_word);

    const bool busy = d.t_ext_busy, dc4 = s.dec.dcond_4;
    const bool ext_go = dc4 && adv && ext && !busy;
    if (ext_go)
        d.p_ext_pend = 1;
    else if (!(d.p_block && !adv))
        d.p_ext_pend = 0;
    d.p_ext_1 = ext_go;
    d.p_ext_2 = dc4 && lock && ext && !busy;
}

void load_enables(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    const bool step = ctx->sig.port_step, stalled = ctx->sig.mcdis1;
    d.x_ld_1 = d.t_x_bus_a && !step;
    d.x_ld_1b = d.t_x_bus_b && !step;
    d.x_ld_1_p = d.t_x_bus_p && !step;
    d.y_ld_1 = d.t_y_bus_a && !step;
    d.y_ld_1b = d.t_y_bus_b && !step;
    if (d.x_ld_1)
        d.x_pend = 1;
    else if (!stalled)
        d.x_pend = 0;
    if (d.y_ld_1)
        d.y_pend = 1;
    else if (!stalled)
        d.y_pend = 0;
}

// The access step of a long absolute address (a mode-6 field of register
// 0-3 in a one-field form, not a short absolute or I/O one): unit 1 takes
// the second program word, loaded in the step before, whole.
void whole_word_term(cycle_ctx *ctx) {
    const uint32_t word = ctx->lat.dp.agu_word_m;
    const bool short_form = cw_m(ctx, cw2("abs_6")) || cw_m(ctx, cw2("abs_12")) ||
                            cw_m(ctx, cw2("io_high")) || cw_m(ctx, cw2("io_low")) ||
                            cw_m(ctx, cw2("io_unit2"));
    ctx->sig.dp.t_whole_word = !(word & 0x800000) && ((word >> 11) & 7) == 6 && !(word & 0x400) &&
                               !short_form && cw_m(ctx, cw2("unit1")) && !cw_m(ctx, cw1("a_seq"));
}

} // namespace

void pipe_dp_second_bus(cycle_ctx *ctx) {
    whole_word_term(ctx);
    pipe_dp_operands(ctx);
    data_bus(ctx);
    address_bus(ctx);
    select_pins(ctx);
}

void pipe_dp_second_fetch(cycle_ctx *ctx, int compact) {
    const bool hold = compact && ctx->sig.mcdis1 && !ctx->sig.dp.t_pfs_match_busy;
    fetch_tracking(ctx, hold);
}

void pipe_dp_second_reads(cycle_ctx *ctx, int compact) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    data_reads(ctx);
    program_reads(ctx);
    if (!compact) {
        w.periph_rd_addr = d.t_periph_block ? 0 : w.mcab_word;
        if (w.periph_wr_addr) pipe_write_memory(ctx, space_xi, w.periph_wr_addr, &w.wr_value);
    }
    load_enables(ctx);
    // A second half that ran formed the load enables afresh.
    if (!compact) ctx->ld_untaken = ld_fresh;
}

void pipe_dp_second_late(cycle_ctx *ctx, int compact) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    if (ctx->phase != phase_10200) return;
    if (compact) {
        pipe_dp_compact_status(ctx);
    } else {
        pipe_dp_settle_status(ctx);
        pipe_dp_next_pc(ctx);
    }
    const bool short_mode = (dp_regs(ctx)[reg_sr] >> 13) & 1;
    const uint32_t mask = short_mode ? 0xffff : 0xffffffff;
    w.x_wr_addr_1 = w.x_addr_bus & mask;
    w.y_wr_addr_1 = w.y_addr_bus & mask;
    w.p_wr_addr_1 = w.paddr & mask;
    w.p_addr_copy = w.paddr & mask;
    const bool free = ctx->sig.port.bus2_free, req = ctx->sig.port.req_enable;
    d.x_ld_2 = d.t_x_bus2_a && free;
    d.x_ld_2b = d.t_x_bus2_b && free;
    d.y_ld_2 = d.t_y_bus2 && free;
    d.y_ld_2b = req && d.t_y_bus2 && free;
    d.p_ld_2 = d.t_p_bus2 && free;
    d.p_ld_2b = req && d.t_p_bus2 && free;
    if (compact) return;
    // The condition-code update follows its instruction down the pipeline.
    d.t_ccr_late = d.ccr_late_2;
    d.ccr_late_2 = d.ccr_late_1;
    d.ccr_late_1 = d.ccr_late_0;
    d.t_bit_carry = d.bit_carry_2;
    d.bit_carry_2 = d.bit_carry_1;
    d.bit_carry_1 = d.bit_carry_0;
    const cycle_dalu_signals &a = ctx->sig.dalu;
    if (d.t_ar1)
        w.agu1_upd = pipe_agu_add(w.agu1_addr, w.agu1_nval, w.agu1_mval, d.t_sub1, d.t_lin1,
                                  short_mode, a.alu_pb_src, a.alu_pa_src);
    if (d.t_ar2)
        w.agu2_upd = pipe_agu_add(w.agu2_addr, w.agu2_nval, w.agu2_mval, d.t_sub2, d.t_lin2,
                                  short_mode, a.alu_pb_src, a.alu_pa_src);
}
