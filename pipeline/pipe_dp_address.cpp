// The address side of the first half-cycle: the register moves into the
// address units, the two units' effective addresses with forwarding of a
// post-modified register, the bus addresses and their classification, the
// data-address select, the program-space address with its memory class,
// the loop and program-base addresses, the bare core's bus-select pins
// and mcab; then the memory write requests and the peripheral read.
//
//     unit 1: r0-r3, n0-n3, m0-m3, ep, internal 68 (address), 70 (offset)
//     unit 2: r4-r7, n4-n7, m4-m7, internal 67 (address), 69 (offset)
//
//     M2 unit1_x / unit1_y   unit 1 to X / Y     M2 unit1_p  unit 1 to P
//     M2 unit2_x / unit2_y   unit 2 to X / Y     M2 unit2_p  unit 2 to P
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_agu.h"
#include "pipeline/pipe_decode.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_regcode.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_loop.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_stack.h"

uint32_t pipe_dp_refresh_gdb(cycle_ctx *ctx) {
    const dev_type *type = cur_dev_type;
    dev_state *st = cur_dev_state;
    uint32_t &gdb = ctx->lat.gdb_word;
    if (!type || !st) return gdb;
    if (type->deriv_bit == deriv_core) {
        if (pipe_pin_view(pin_group_gdb)) gdb = pipe_bare_gdb_input();
    } else if (st->bus_pins && dev_type_pin_iface_on(type) &&
               type->pin_iface->bus_words > bus_word_data) {
        gdb = st->bus_pins[bus_word_data];
    }
    return gdb;
}

namespace {

void register_moves(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    d.move_reg = pipe_move_reg_number(ctx->lat.flow.wr_code, ctx->sig.flow.wr_code_valid);
    if (d.move_reg_b) {
        d.move1_flag = dp_unit1_reg(d.move_reg_b);
        d.move2_flag = dp_unit2_reg(d.move_reg_b);
        d.move_held = d.move_reg_b;
    } else {
        d.move1_flag = d.move2_flag = 0;
    }
    d.move1_en = d.move1_flag && !d.t_mrd_match_a;
    d.move2_en = d.move2_flag && !d.t_mrd_match_a;
    if (d.move_held) {
        if (dp_unit1_reg(d.move_held))
            w.agu1_move_val = core_read_reg(d.move_held);
        else if (dp_unit2_reg(d.move_held))
            w.agu2_move_val = core_read_reg(d.move_held);
    }
    // After a held second half the move did not go in, and the masters
    // keep the word they took for it in the first half before (its load
    // terms are still up): the bus latch has since taken the next move's.
    // After a held first half they took nothing yet.
    const bool kept = ctx->sig.flow.b_held && (d.t_bus_ld1 || d.t_bus_ld2);
    if (d.move1_flag && !kept) w.agu1_wdata_m = w.agu1_move_val;
    if (d.move2_flag && !kept) w.agu2_wdata_m = w.agu2_move_val;
    // A move into an address register takes its word from the data bus,
    // where the pipeline itself has driven the source: the latched word,
    // not the pin levels, which the port has not resolved yet.  The word
    // is on the bus in the cycle whose write code names the register; by
    // the next, where the move goes in, a later move's read of the
    // register may have put its own word there.
    d.t_bus_ld1 = d.move1_flag;
    d.t_bus_ld2 = d.move2_flag;
    cycle_flow_signals &f = ctx->sig.flow;
    if (d.t_bus_ld1 && !kept) w.agu1_wdata_m = w.move_bus_word;
    if (d.t_bus_ld2 && !kept) w.agu2_wdata_m = w.move_bus_word;
    if ((d.t_bus_ld1 || d.t_bus_ld2) && !kept) f.move_forced = f.move_forced_m;
    if (dp_unit1_reg(d.move_reg) || dp_unit2_reg(d.move_reg)) {
        const uint32_t src = src_word(f, src_wr);
        w.move_bus_word = (src & src_word_flag) ? src & 0xffffff : ctx->lat.gdb_word;
        f.move_forced_m = (src & src_force_flag) != 0;
        // A move out of the same register, one instruction behind with one
        // between, read it in the cycle before, ahead of this move's word
        // (a data register's or a memory word, which reaches the bus only
        // now): its destination takes the read's word from the bus a cycle
        // on, and takes this move's.
        if ((ctx->sig.port.agu_out_q & 0x7f) == d.move_reg && !f.move_forced_m)
            ctx->lat.gdb_move_q = w.move_bus_word;
    }
    // A control-register move takes its word from the bus as the moves
    // into address registers do: the word the pipeline latched, since on
    // the bare core the pins carry it only once the port has resolved
    // them, or the word that went down beside its code when a later read
    // has driven the bus since.  A peripheral read takes the pins.
    if (d.wr_from_bus) {
        const uint32_t src = src_word(f, src_wr);
        w.wr_value = w.periph_rd_addr ? pipe_dp_refresh_gdb(ctx)
                     : (src & src_word_flag) ? src & 0xffffff
                                             : ctx->lat.gdb_word;
        // The word of an address-unit register that the move right ahead
        // writes in this cycle's second half, after the write port has
        // taken this word (movec r1,sz right behind a move into r1): the
        // move's word, as the move path forwards it to the address unit.
        const uint32_t from = src >> src_reg_shift;
        const bool forced = from >= reg_r0 && from <= reg_r7 && d.t_cmove_suppress && f.move_forced;
        if (!w.periph_rd_addr && (src & src_word_flag) && from && from == d.move_held &&
            (d.move1_en || d.move2_en) && !forced)
            w.wr_value = d.move1_en ? w.agu1_wdata_m : w.agu2_wdata_m;
    }
    // A move into lc (the late lc class of the second half before) takes
    // the bus word as lc's next value; the lc write term of this cycle
    // writes it.
    d.t_lc_wr = d.late_dst_lc;
    if (d.late_dst_lc) w.lc_next = ctx->lat.gdb_word;
    // The count of a rep or do read from memory, as a move into lc takes
    // its word: the bus word, kept for the loop terms' loading step.
    if (ctx->loop_count_word & pipe_loop_count_due)
        ctx->loop_count_word = (ctx->lat.gdb_word & 0xffffff) | pipe_loop_count_kept;
}

// A register that the move path would write in this cycle's second half:
// the move goes in now, so that the address unit takes the new word (as
// its address, offset or modifier) and its own update of the register,
// later in this half, is not undone.
uint32_t move_forward(cycle_ctx *ctx, uint32_t rn, uint32_t v) {
    cycle_dp_signals &d = ctx->sig.dp;
    if (d.move_held != rn || !(d.move1_en || d.move2_en)) return v;
    const bool rn_reg = rn >= reg_r0 && rn <= reg_r7;
    if (rn_reg && d.t_cmove_suppress && ctx->sig.flow.move_forced) return v;
    v = d.move1_en ? ctx->lat.dp.agu1_wdata_m : ctx->lat.dp.agu2_wdata_m;
    core_write_reg(rn, v);
    dp_forward_move_in(ctx, rn);
    d.move1_en = d.move2_en = 0;
    // The move is in: a held second half leaves this half's copy of its
    // destination as it is, and the next first half must not let the move
    // through again over the unit's update.
    d.move_reg_b = 0;
    return v;
}

// Effective address of one unit: the internal address register, ep (unit
// 1), or the selected address register; a forwarding unit takes the
// updated address of the second half instead.
uint32_t unit_address(cycle_ctx *ctx, bool active, bool internal, uint32_t internal_reg, bool from_ep,
                      bool forwards, bool fwd_term, uint32_t rn, uint32_t upd, uint32_t cur) {
    uint32_t a = cur;
    if (active) {
        if (internal)
            a = dp_regs(ctx)[internal_reg];
        else if (from_ep && !forwards)
            a = core_read_reg(reg_ep);
        else if (!forwards && rn)
            a = move_forward(ctx, rn, core_read_reg(rn));
    }
    if ((forwards && !fwd_term) || fwd_term) a = upd;
    return a;
}

void address_units(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    cycle_agu_signals &a = ctx->sig.agu;
    // A dual X:Y move runs both units; its word alone does not make one:
    // a word squashed behind a jump stays in the latch with agu_ea cleared
    // by the flush, and must update no address register.
    const bool k10 = w.agu_word & 0x400, both = (w.agu_word & 0x800000) && a.agu_ea;
    const bool cst = cw_m(ctx, cw3("agu_const")), ep = cw_m(ctx, cw2("ep_addr"));
    // The access step of a displaced operand (Rn+xxx): its unit, idle,
    // takes the address the displacement step before it formed.
    const bool disp1 = (w.disp_due & 1) && (cw_m(ctx, cw2("unit1_x")) || cw_m(ctx, cw2("unit1_y"))) &&
                       !cw_m(ctx, cw2("unit1")) && !(a.agu_ea && !k10);
    const bool disp2 = (w.disp_due & 2) && (cw_m(ctx, cw2("unit2_x")) || cw_m(ctx, cw2("unit2_y"))) &&
                       !cw_m(ctx, cw2("unit2")) && !(a.agu_ea && k10);
    d.t_agu1_fwd = d.t_agu1_fwd || disp1;
    d.t_agu2_fwd = d.t_agu2_fwd || disp2;
    d.agu1_active = ((a.agu_ea && !k10) || cw_m(ctx, cw2("unit1")) || both || cst) && !d.t_agu1_fwd;
    d.agu2_active = ((a.agu_ea && k10) || cw_m(ctx, cw2("unit2")) || both || cst) && !d.t_agu2_fwd;
    const uint32_t c1 = (ep || d.t_agu1_int) ? 0 : a.agu1_rn;
    const uint32_t c2 = d.t_agu2_int ? 0 : a.agu2_rn;
    d.agu1_fwds = (c1 && c1 == d.agu_last_reg) || (d.t_ep_fwd && ep);
    d.agu2_fwds = c2 && c2 == d.agu_last_reg;

    pipe_agu_latch_args args{};
    args.unit1_active = d.agu1_active;
    args.unit2_active = d.agu2_active;
    args.agu1_nsel = a.agu1_nsel;
    args.agu2_nsel = a.agu2_nsel;
    args.agu1_msel = a.agu1_msel;
    args.agu2_msel = a.agu2_msel;
    args.agu_ea = a.agu_ea;
    args.agu_const = cst;
    args.agu_nint = d.t_mod_use;
    args.agu1_n_int = d.t_agu1_int;
    args.agu2_n_int = d.t_agu2_int;
    args.force = ep;
    pipe_agu_latch_select(ctx, args);
    if (d.agu1_active) {
        if (a.agu1_rn) w.agu1_rval = move_forward(ctx, a.agu1_rn, core_read_reg(a.agu1_rn));
        if (a.agu1_nsel2) w.agu1_nval = move_forward(ctx, a.agu1_nsel2, core_read_reg(a.agu1_nsel2));
        if (a.agu1_msel2) w.agu1_mval = move_forward(ctx, a.agu1_msel2, core_read_reg(a.agu1_msel2));
    }
    if (d.agu2_active) {
        if (a.agu2_rn) w.agu2_rval = move_forward(ctx, a.agu2_rn, core_read_reg(a.agu2_rn));
        if (a.agu2_nsel2) w.agu2_nval = move_forward(ctx, a.agu2_nsel2, core_read_reg(a.agu2_nsel2));
        if (a.agu2_msel2) w.agu2_mval = move_forward(ctx, a.agu2_msel2, core_read_reg(a.agu2_msel2));
    }
    w.agu1_addr = unit_address(ctx, d.agu1_active, d.t_agu1_int, 68, ep, d.agu1_fwds, d.t_agu1_fwd,
                               a.agu1_rn, disp1 ? w.agu1_disp_addr : w.agu1_upd, w.agu1_addr);
    w.agu2_addr = unit_address(ctx, d.agu2_active, d.t_agu2_int, 67, false, d.agu2_fwds,
                               d.t_agu2_fwd, a.agu2_rn, disp2 ? w.agu2_disp_addr : w.agu2_upd,
                               w.agu2_addr);
    // A displacement step (Rn+xxx): each running unit adds the displacement
    // of the word (or of the extension word) to its register under its
    // modifier, as (Rn+Nn) adds the offset, for the access of the next
    // step; the register is left as it is.  A modifier that a move just
    // before writes is the moved word.
    if (cw_m(ctx, cw2("disp_long")) || d.t_long_disp) {
        const bool short_mode = (dp_regs(ctx)[reg_sr] >> 13) & 1;
        const auto displaced = [&](uint8_t rn, uint32_t addr, uint32_t disp) {
            const uint32_t mreg = reg_m0 + ((rn - reg_r0) & 7);
            return pipe_agu_add(addr, disp, move_forward(ctx, mreg, core_read_reg(mreg)), 0, 0, short_mode, 0, 0);
        };
        if (d.agu1_active && a.agu1_rn) w.agu1_disp_addr = displaced(a.agu1_rn, w.agu1_addr, w.agu1_disp);
        if (d.agu2_active && a.agu2_rn) w.agu2_disp_addr = displaced(a.agu2_rn, w.agu2_addr, w.agu2_disp);
    }
}

void bus_addresses(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    cycle_agu_signals &a = ctx->sig.agu;
    const bool x1 = cw_m(ctx, cw2("unit1_x")), y1 = cw_m(ctx, cw2("unit1_y"));
    const bool x2 = cw_m(ctx, cw2("unit2_x")), y2 = cw_m(ctx, cw2("unit2_y"));
    // A kept address (the write-back step of a bit operation) stays on the
    // unit's bus as the access before put it there, the indexed form's
    // register plus offset included.
    const bool keep = cw_m(ctx, cw2("addr_keep"));
    if ((x1 || y1) && !keep) w.xab_1 = w.agu1_addr;
    if ((x2 || y2) && !keep) w.xab_2 = w.agu2_addr;
    // A short absolute address (below $1000, never the peripheral space)
    // is unit 1's operand, not its register: the classification below
    // takes it, as the unit puts it on its bus.
    const bool short_abs = d.agu1_active && (cw_m(ctx, cw2("abs_6")) || cw_m(ctx, cw2("abs_12")));
    const uint32_t addr1 = keep ? w.xab_1 : short_abs ? w.agu1_abs : w.agu1_addr;
    const uint32_t addr2 = keep ? w.xab_2 : w.agu2_addr;
    if (d.x_ld_1) w.x_addr_bus = w.xab_sel;
    if (d.y_ld_1) w.y_addr_bus = w.yab_sel;
    const cycle_port_signals &p = ctx->sig.port;
    if (!p.fetch_wait) {
        // An instruction that decode took from ibuf is in dec_word_a.
        const bool fi = ctx->sig.flow.dec_from_ibuf;
        const uint32_t pdb = fi ? ctx->lat.dec.dec_word_a : ctx->lat.dec.pdb;
        const bool load = p.insn_load_in || fi;
        const bool next = cw_m(ctx, cw2("addr_next"));
        // An extension word as it stands; an instruction word as it runs.
        const uint32_t insn = load && !fi ? pipe_runs_as(pdb) : pdb;
        if (next || cw_m(ctx, cw2("word1_load"))) w.agu1_word_m = pdb;
        if (next) w.agu2_word_m = pdb;
        if (load) w.agu1_word_m = w.agu2_word_m = w.agu_word_m = insn;
    }
    if (d.t_upd1_en && !d.t_upd_hold) w.agu1_upd_m = w.agu1_upd;
    if (d.t_upd2_en && !d.t_upd_hold) w.agu2_upd_m = w.agu2_upd;

    pipe_classify_data_addr(ctx, addr1, addr2, x1, y1, x2, y2, p.sr_b13);
    // The X and Y data addresses of the address stage, as classified, for
    // the bus port's request slots (unit 1 before unit 2, as the
    // classification takes them).
    cycle_port_latches &pw = ctx->lat.port;
    if (x1 || x2) pw.x_agu_addr = (x1 ? addr1 : addr2) & (p.sr_b13 ? 0xffff : 0xffffff);
    if (y1 || y2) pw.y_agu_addr = (y1 ? addr1 : addr2) & (p.sr_b13 ? 0xffff : 0xffffff);
    if ((x1 && !y2) || (y1 && !x2)) d.dab_sel = 1;
    if ((x2 && !y1) || (y2 && !x1)) d.dab_sel = 0;
    if (x1 && y2) d.dab_sel = !a.x1_low;
    if (x2 && y1) d.dab_sel = a.x2_low;
    w.data_addr = d.dab_sel ? w.xab_1 : w.xab_2;

    const bool x_ext = a.x_outside, y_ext = a.y_ext;
    // The instruction at the address stage accesses X or Y memory through
    // one of the units: the bus port's bus-switch terms of the second half
    // take these (a store of a register loaded just before takes its word
    // from the data bus).  The port's external queue does not carry the
    // moves' accesses: the pipeline makes those in external memory through
    // its own read and write paths, from and into the data words, so the
    // port takes them as internal ones.  The peripheral space at the top of
    // X stays outside; program memory, which a unit's X bus addresses for
    // movem, has no peripheral space.
    const bool p_space = cw_m(ctx, cw3("p_space"));
    const bool x_mem =
        x_ext && (p_space || (a.x_low && core_mem_classify(space_x, pw.x_agu_addr) == space_xe));
    cycle_port_signals &ps = ctx->sig.port;
    ps.x_dec_a = (x1 || x2) && (!x_ext || x_mem);
    ps.y_dec_a = y1 || y2;
    ps.x_outside_in = x_ext && !x_mem;
    ps.y_ext_in = 0;
    d.x_int_req = (cw_m(ctx, cw1("x_read")) || cw_m(ctx, cw1("x_write")) || x1 || x2) && !x_ext;
    d.y_int_req = (cw_m(ctx, cw1("y_read")) || cw_m(ctx, cw1("y_write")) || y1 || y2) && !y_ext;
    d.periph_strobe_a = cw_m(ctx, cw1("x_read")) && !a.x_low && !p_space;
    d.periph_strobe_b = cw_m(ctx, cw1("x_write")) && !a.x_low && !p_space;
}

void set_program_address(cycle_ctx *ctx, uint32_t addr) {
    ctx->lat.port.p_access_addr = addr;
    ctx->sig.dp.p_access_class = uint8_t(core_mem_classify(space_p, addr));
}

// A unit's jump target in the indexed form (Rn+Nn): the register plus its
// offset, as an access of that mode forms it (the register keeps its
// value).  Any other form: the unit's address as it stands.
uint32_t unit_jump_target(cycle_ctx *ctx, bool unit2) {
    const cycle_dp_latches &w = ctx->lat.dp;
    const uint32_t addr = unit2 ? w.agu2_addr : w.agu1_addr;
    const uint32_t word = w.agu_word;
    const cycle_agu_signals &a = ctx->sig.agu;
    if ((word & 0x800000) || a.agu_fixed || a.agu_nint || ((word >> 11) & 7) != 5) return addr;
    const uint32_t n = unit2 ? w.agu2_nval : w.agu1_nval, m = unit2 ? w.agu2_mval : w.agu1_mval;
    const int short_mode = (dp_regs(ctx)[reg_sr] >> 13) & 1;
    return pipe_agu_add(addr, n, m, 0, 0, short_mode, 0, 0);
}

// The program-space address: the word after the next fetch address in
// straight-line flow, then the vector, a taken jump's target and the
// units' program addresses (the last one set wins).
void program_address(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    if (!d.pfs_hold) {
        set_program_address(ctx, (ctx->lat.fetch_next_pc + 1) & 0xffff);
        // The end of a loop: back to its start while turns are left.
        uint32_t loop_start = 0;
        if (pipe_loop_fetch_turn(ctx, &loop_start)) set_program_address(ctx, loop_start);
        // A move into la or lc landed: the words behind it again.
        if (ctx->sig.flow.loop_end_hz & loop_hz_refetch) {
            ctx->sig.flow.loop_turn = 0;
            set_program_address(ctx, pipe_loop_refetch_address(ctx));
        }
        if (d.t_vfetch || d.t_vsecond) {
            uint32_t &vba = dp_regs(ctx)[reg_vba];
            vba &= ~1u;
            set_program_address(ctx, vba | d.t_vsecond);
        } else if ((ctx->irq_ret_pending & irq_ret_state) &&
                   ctx->lat.port.p_access_addr == (((dp_regs(ctx)[reg_vba] | 1) + 1) & 0xffff)) {
            // The slot after the vector's second word: back to the word
            // after the instruction the interrupt came behind, until the
            // fetch has moved past the slot (2).
            set_program_address(ctx, ctx->irq_ret_pc);
            ctx->irq_ret_pending = 2;
        } else if ((ctx->irq_ret_pending & irq_ret_state) == 2) {
            ctx->irq_ret_pending = 0;
        }
        if (d.t_jump) set_program_address(ctx, ctx->lat.flow.pc_next);
        // brkcc breaking out: the word after la.
        if (uint32_t break_to = 0; pipe_loop_break_due(ctx, &break_to)) set_program_address(ctx, break_to);
        // A jump's target through unit 1: the extension word that the
        // unit's word took from pdb in this half (a long address), the
        // operand it cut from the instruction word in the second half
        // before (a short one), or the address it formed.  After a step
        // whose unit-1 word took the extension word without a jump (the
        // first of a conditional or relative jump) the word it holds.
        // A step repeated behind a held second half (a data-ALU result
        // the step waits for) finds the unit-1 word as the first run of
        // the step found it: that run took the held word and cleared the
        // flag.
        cycle_flow_signals &f = ctx->sig.flow;
        if (f.b_held)
            f.jump_word_held = (f.step_in & step_in_jump_word) != 0;
        else
            f.step_in = uint8_t((f.step_in & ~step_in_jump_word) | (f.jump_word_held ? step_in_jump_word : 0));
        const bool abs1 = cw_m(ctx, cw2("abs_6")) || cw_m(ctx, cw2("abs_12")) || d.t_whole_word;
        const bool held_word = ctx->sig.flow.jump_word_held && !abs1;
        uint32_t target1 = cw_m(ctx, cw2("word1_load")) ? w.agu1_word_m & 0xffffff
                           : held_word                     ? ctx->lat.flow.jump_word
                           : abs1                          ? w.agu1_abs
                                                           : unit_jump_target(ctx, false);
        // A branch with a long displacement: the relative base plus the
        // word the unit took.
        if (held_word && cw_m(ctx, cw2("pc_rel")))
            target1 = (ctx->lat.flow.jump_word + ctx->lat.flow.pc_rel_base) & 0xffff;
        // A branch through an address register (bits 8-10 of its word):
        // the relative base plus the register as the moves leave it.
        if (!held_word && cw_m(ctx, cw2("pc_rel")) && !cw_m(ctx, cw2("word1_load"))) {
            const uint32_t rn = reg_r0 + ((w.agu_word >> 8) & 7);
            target1 = (move_forward(ctx, rn, core_read_reg(rn)) + ctx->lat.flow.pc_rel_base) & 0xffff;
        }
        if (cw_m(ctx, cw2("unit1_p"))) set_program_address(ctx, target1);
        // A branch's target through unit 2: the displacement it cut from
        // the word plus the relative base.
        const uint32_t target2 =
            cw_m(ctx, cw2("rel_9")) ? (w.agu2_abs + w.agu2_disp) & 0xffff : unit_jump_target(ctx, true);
        if (cw_m(ctx, cw2("unit2_p"))) set_program_address(ctx, target2);
        // A conditional jump's last step fetches its target again (a 12-bit
        // one that unit 1 formed in the step before, when this step names
        // no unit).
        if (cw_m(ctx, cw3("cond_jump")) && !cw_m(ctx, cw2("unit1_p")) && !cw_m(ctx, cw2("unit2_p")))
            set_program_address(ctx, w.agu1_abs);
        // A bit-test call at a fast interrupt's vector: back where the
        // interrupt came in in place of its target.
        if ((ctx->irq_vec_entry & irq_entry_cut_due) && pipe_stack_call_step(ctx)) {
            ctx->irq_vec_entry &= ~irq_entry_cut_due;
            set_program_address(ctx, ctx->irq_ret_pc);
        }
        // A return: the top entry of ssh.
        if (pipe_stack_return_step(ctx)) set_program_address(ctx, pipe_stack_return_target(ctx));
        // Its condition failed: the fetch goes on after the two words kept.
        // The last word kept may be a loop's la: then back to its start.
        if (ctx->sig.flow.cond_fail) set_program_address(ctx, pipe_loop_after_kept(ctx));
        ctx->sig.flow.jump_word_held = cw_m(ctx, cw2("word1_load")) && !cw_m(ctx, cw2("unit1_p"));
        if (ctx->sig.flow.jump_word_held) ctx->lat.flow.jump_word = w.agu1_word_m & 0xffffff;
        // An interrupt behind a jump: the vector's fetch wins over the
        // target's, and the interrupt returns to the target.
        if (d.t_vfetch && pipe_irq_jump_step(ctx)) {
            ctx->irq_ret_pc = ctx->lat.port.p_access_addr;
            set_program_address(ctx, dp_regs(ctx)[reg_vba] & 0xfffe);
        }
    }
    ctx->sig.port.ext_p_access = d.pfs_load || d.p_access_class == space_pe;
    const uint32_t *r = dp_regs(ctx);
    if (d.t_loop_start) w.la_next = r[reg_la];
    if (d.t_la_load) w.la_next = ctx->lat.port.p_access_addr;
    if (d.t_loop_end) w.pc_base = r[reg_la];
    if (d.t_pa_load && (cw_m(ctx, cw3("pc_base")) || cw_m(ctx, cw3("no_vector"))))
        w.pc_base = ctx->lat.port.p_access_addr;
}

void select_pins(cycle_ctx *ctx) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    d.mrdinh = d.t_mrd_match_a || d.t_mrd_match_b;
    const pipe_pin_level pins[5] = {{pin_mcselx, bool(d.pin_sel_x), -1},
                                    {pin_mcsely, bool(d.pin_sel_y), -1},
                                    {pin_mcselxe, bool(d.pin_sel_xe), -1},
                                    {pin_mcselye, bool(d.pin_sel_ye), -1},
                                    {pin_mrdinh, bool(d.mrdinh), bus_word_mrdinh}};
    const uint32_t mask = pin_mcselx | pin_mcsely | pin_mcselxe | pin_mcselye | pin_mrdinh;
    const uint32_t want = pipe_pin_high(pin_mcselx, d.pin_sel_x) | pipe_pin_high(pin_mcsely, d.pin_sel_y) |
                          pipe_pin_high(pin_mcselxe, d.pin_sel_xe) | pipe_pin_high(pin_mcselye, d.pin_sel_ye) |
                          pipe_pin_high(pin_mrdinh, d.mrdinh);
    pipe_dp_drive_pins(pin_group_pmb, pins, 5, mask, want);
    if (d.t_mcab_ld) {
        w.mcab_word = w.mcab_stage;
        pipe_dp_drive_word(pin_group_mcab, w.mcab_word, bus_word_mcab);
    }
}

} // namespace

void pipe_dp_first_address(cycle_ctx *ctx) {
    register_moves(ctx);
    address_units(ctx);
    bus_addresses(ctx);
    program_address(ctx);
    select_pins(ctx);
}

void pipe_dp_first_memory(cycle_ctx *ctx, int compact) {
    cycle_dp_signals &d = ctx->sig.dp;
    cycle_dp_latches &w = ctx->lat.dp;
    cycle_latches &l = ctx->lat;
    struct request {
        uint8_t on;
        int32_t space;
        uint32_t addr;
        const uint32_t *value;
    };
    const request requests[] = {
        {d.t_x_wr1, d.x_wr_p ? space_p : space_x, w.x_wr_addr_1, &l.x_data_in},
        {d.t_x_wr2, space_x, w.x_wr_addr_2, &l.sw.xfer_word},
        {d.t_y_wr1, space_y, w.y_wr_addr_1, &l.y_data_in},
        {d.t_y_wr2, space_y, w.y_wr_addr_2, &l.sw.xfer_word},
        {d.t_p_wr1, space_p, w.p_wr_addr_1, &l.dec.pdb},
        {d.t_p_wr2, space_p, w.p_wr_addr_2, &l.sw.xfer_word},
    };
    // A first half held by an external wait leaves the data ALU's words
    // off the data buses: its X and Y write requests wait for the next
    // first half that runs, where the words are driven.
    const bool keep_data_writes = compact && ctx->sig.ws_stall;
    // A store whose source the data ALU was still computing: the data ALU
    // held the move in the last cycle and drives the word in the next
    // first half, so the X and Y writes from its data words wait for it.
    // A first half held by an external wait drives no word either, nor one
    // that the data ALU's hold request holds (the operation was joined by a
    // load of the same accumulator): the kept writes wait on through it.
    const bool dalu_held = compact && ctx->sig.hold_req_dalu && !ctx->sig.ext.stall;
    // A first half that the data ALU's stall holds once more (a store of
    // sr, which waits for the flags of the move before it): the word has
    // not come yet either.
    const bool stalled_again = !compact && ctx->sig.mcdis1 && ctx->sig.dalu.dalu_stall_s;
    const bool kept_wait = keep_data_writes || dalu_held || stalled_again;
    const bool kept_pending = kept_wait && (d.x_wr_kept || d.y_wr_kept);
    if (!kept_wait) {
        if (d.x_wr_kept) pipe_write_memory(ctx, d.x_wr_kept_p ? space_p : space_x, w.x_wr_kept_addr, &l.x_data_in);
        if (d.y_wr_kept) pipe_write_memory(ctx, space_y, w.y_wr_kept_addr, &l.y_data_in);
        d.x_wr_kept = d.y_wr_kept = 0;
    }
    // So does a store in a first half that the data ALU's hold request
    // holds (a load of the accumulator just before): the word it stores
    // comes in the next first half.
    if (!kept_pending && ((!compact && ctx->sig.mcdis1 && ctx->sig.dalu.dalu_stall_s) || dalu_held)) {
        d.x_wr_kept = d.t_x_wr1;
        d.x_wr_kept_p = d.x_wr_p;
        d.y_wr_kept = d.t_y_wr1;
        w.x_wr_kept_addr = w.x_wr_addr_1;
        w.y_wr_kept_addr = w.y_wr_addr_1;
    }
    auto waits = [&](const uint32_t *value) {
        return (value == &l.x_data_in && (keep_data_writes || d.x_wr_kept)) ||
               (value == &l.y_data_in && (keep_data_writes || d.y_wr_kept));
    };
    for (const request &r : requests)
        if (r.on && !waits(r.value)) pipe_write_memory(ctx, r.space, r.addr, r.value);
    // The write-request addresses move on as the read addresses of the
    // second half (the first program read follows the fetch stream).
    w.x_rd_addr_1 = w.x_wr_addr_1;
    w.x_rd_addr_2 = w.x_wr_addr_2;
    w.y_rd_addr_1 = w.y_wr_addr_1;
    w.y_rd_addr_2 = w.y_wr_addr_2;
    w.p_rd_addr_2 = w.p_wr_addr_2;
    d.x_page_hit = d.y_page_hit = d.p_page_hit = 0;
    // The hazard flag still holds the second half before's finding: for the
    // instruction whose read the port takes now.
    d.rd_flags = d.ctl_raw_hz ? 0 : rd_taken_clear;
    if (compact) return;
    if (w.periph_rd_addr && d.rd_enable && !ctx->sig.mcdis1)
        pipe_read_memory(ctx, space_xi, w.periph_rd_addr, &w.rd_value);
    if (d.rd_req) w.rd_result = w.rd_value;
    // A read of the control register that the write port (or the lc write
    // term) writes in this very cycle, a move into it two instructions
    // before: the read port read the register file before the write lands,
    // so the second half puts the register on the bus after it.
    d.rd_after_write = 0;
    if (d.rd_req && d.rd_reg && !w.periph_rd_addr &&
        ((d.rd_reg == d.wr_reg && d.wr_from_bus) || (d.rd_reg == reg_lc && d.t_lc_wr)))
        d.rd_after_write = d.rd_reg;
    const uint8_t rr = d.rd_reg;
    if (d.rd_req && rr && !w.periph_rd_addr && rr != reg_ssh && rr != reg_ssl && rr != 74 && rr != 75)
        d.rd_flags |= rd_beside_word;
}
