// Signals and word latches of the register and address datapath of both
// half-cycles: the register ports, the system stack with sp and sc, the
// status update, the two address units with their operands and write-back,
// the global data bus, the memory-core address bus and the pins of the
// bare core, the memory reads and write requests, and the program-fetch
// tracking.  Members of `cycle_signals` (`dp`) and `cycle_latches` (`dp`).
//
// Multi-bit values of up to eight bits (register numbers, the 4-bit stack
// index, the 5-bit stack counter) are bytes here; -1 in a write index means
// no stack write.  A field under "terms" is a one-bit control term that the
// stage evaluations form from the control words and their own latches;
// these blocks only read it.
#pragma once

#include <cstdint>

// cycle_dp_signals::rd_flags.  rd_beside_word: the read port's word goes
// down beside its move's port-1 code (a control register other than the
// stack's, whose pops wait for pushes).  rd_taken_clear: the read was
// taken while no control-register hazard held its instruction, so a
// hazard found in the cycle it drives the bus belongs to the instruction
// behind and does not keep the word off the bus.
constexpr uint8_t rd_beside_word = 1, rd_taken_clear = 2;

struct cycle_dp_signals {
    // -- register ports (register numbers) --
    uint8_t wr_reg, rd_reg, move_reg, move_reg_b, move_held, agu_move_reg;
    uint8_t rd_req, wr_from_bus;
    uint8_t rd_after_write; // the register read is the one the write port writes this cycle (0 none)
    // the read port's word: bits rd_beside_word and rd_taken_clear
    uint8_t rd_flags;
    uint8_t move1_flag, move2_flag, move1_en, move2_en;
    // -- sr and omr samples --
    uint8_t sr_b0, sr_b7, sr_b10, sr_b11, sr_b12, sr_b14, sr_b19, sr_b20, sr_b21, sr_b6_clear;
    uint8_t omr_b7, omr_b10, omr_b11, omr_b20, omr_b89;
    // -- stack, stack pointer and stack counter --
    uint8_t ss_index, ss_index_s, ss_index_next, ss_base, ss_adj;
    uint8_t sc_in, sc_cur, sc_next, sc_low;
    int8_t ssh_widx, ssl_widx;
    uint8_t stack_err_seen, sp_eq_sz, sse_busy, sse_busy_s, sp_small;
    uint8_t loop_mask, popped_flags, pushed_flags, loop_flag, loop_flag_held;
    uint8_t irq_level;
    uint8_t lc_is_one; // the loop counter holds 1 (cleared by an lc write of another value)
    // stack-state flags for the first half
    uint8_t stk_full, stk_near_full, stk_ext, stk_empty, stk_one_left, stk_low;
    uint8_t stk_cmp_a, stk_cmp_b;
    // the stack operation of this cycle (pipe_stack.cpp): a push through
    // the ssh write port (1) or a subroutine call's (pipe_stack_by_flow),
    // a pop by the ssh read of the first half (1) or a return's
    uint8_t stk_push_port, stk_pop_port;
    uint8_t stk_ssl_rw; // ssl read in the cycle the port writes it
    // a pop whose read comes a cycle before the push of the move ahead of
    // it: it waits for that push (stk_pop_defer in the cycle of the read,
    // stk_pop_owed in the next), and stk_pop_two when it meets a pop of
    // its own cycle
    uint8_t stk_pop_defer, stk_pop_owed, stk_pop_two;
    uint8_t stk_pop_read; // the pop of this cycle's own read
    // -- control-register interlock and late destination classes --
    uint8_t ctl_raw_hz;
    uint8_t late_dst_agu1, late_dst_agu2, late_dst_lc, late_dst_ss_alias, late_dst_ctl;
    // -- address units --
    uint8_t agu1_active, agu2_active, agu1_fwds, agu2_fwds;
    uint8_t agu_last_reg; // register updated by the previous address operation
    uint8_t agu1_wb_reg, agu2_wb_reg;
    uint8_t x_int_req, y_int_req; // internal-access requests (M1 bits 39/41, 44/45)
    uint8_t periph_strobe_a, periph_strobe_b;
    uint8_t p_access_class;
    uint8_t dab_sel;
    // -- interrupts and pins --
    uint8_t irq_ack_req, irq_ack_req_s, mrdinh;
    uint8_t pin_sel_x, pin_sel_y, pin_sel_xe, pin_sel_ye; // second-half selects copied
    // -- memory reads, page terms, load enables --
    uint8_t x_page_hit, y_page_hit, p_page_hit;
    uint8_t x_ld_1, x_ld_1b, y_ld_1, y_ld_1b, x_pend, y_pend;
    uint8_t x_ld_2, x_ld_2b, y_ld_2, y_ld_2b, p_ld_2, p_ld_2b;
    uint8_t p_ld_1, p_pend, p_ld_int, p_ext_pend, p_ext_1, p_ext_2;
    // -- program-fetch tracking --
    uint8_t pfs_state, pfs_match, pfs_hold, pfs_hit_s, pfs_load, pfs_load_b, pfs_f;
    uint8_t pfs_tag, pfs_tag_s, pfs_mode, pfs_mode_b;
    uint8_t p_block, fetch_adv, fetch_adv_lock, ext_p_access;

    // -- terms --
    // register ports and moves
    uint8_t t_mrd_match_a, t_mrd_match_b; // read at the address of a pending external write
    uint8_t t_bus_ld1, t_bus_ld2;         // unit bus-value latches take gdb
    uint8_t t_sc_en, t_sp_sample_en;
    uint8_t t_cmove_suppress;             // conditional move into r0-r7 suppressed
    uint8_t t_wd1_ld, t_wd2_ld;           // agu1_wdata / agu2_wdata take their masters
    // stack read port and stack arithmetic
    uint8_t t_pop, t_push, t_adj_en, t_sp_load;
    uint8_t t_sp_keep, t_sp_inc, t_sc_keep, t_sc_inc; // decrement and carry terms, inverted keep
    uint8_t t_sp_wr_hi, t_sp_wr_mid, t_sp_wr_lo, t_sp_hold;
    uint8_t t_ss_step; // 4-bit step of the stack index from sp_sample
    uint8_t t_sc_wr, t_sc_low_en, t_ext_mode;
    uint8_t t_sp_eq_sz_en, t_push_term, t_pop_hold, t_sext_a;
    // loop flags
    uint8_t t_loop_hold, t_loop_override, t_restore_en, t_push_flag_en, t_ssl_flag_en;
    uint8_t t_flag15_a, t_flag16_a, t_flag15_b, t_flag16_b, t_flag_update, t_loop_active;
    uint8_t t_loop_sel;
    // loop registers, immediates, interlock
    uint8_t t_la_wr, t_lc_wr, t_loop_push, t_count16;
    uint8_t t_omr_or, t_omr_and, t_sr_or, t_sr_and;
    // andi/ori: the operation (bit 0 AND, bit 1 OR, bit 2 omr, bit 3 the
    // high byte) and the immediate taken by one first half for the write
    // port of the next cycle
    uint8_t stat_op, stat_imm;
    uint8_t t_stack_port, t_ssh_access, t_stack_ext, t_pend_ctl;
    // settle loop and next program address
    uint8_t t_stack_data, t_irq_taking, t_status_return, t_mode_a, t_mode_b;
    uint8_t t_ld16, t_ld15, t_sr_image, t_irq_status, t_mode_flag;
    // the settle loop's own loop-flag latches (sr bits 16 and 15), loaded
    // under t_ld16 / t_ld15 and kept from cycle to cycle
    uint8_t settle_flag16, settle_flag15;
    // M3 ccr_late, taken by the first half as the data ALU takes its
    // operation kinds (ccr_late_0), then carried three cycles by the second
    // half (ccr_late_1, _2, t_ccr_late): it reaches the settle loop in the
    // cycle whose data-ALU stage runs the instruction's operation.
    uint8_t t_ccr_late;
    uint8_t ccr_late_0, ccr_late_1, ccr_late_2;
    // M3 bit_carry beside it, carried the same way (t_bit_carry): the late
    // term of a bit instruction, whose carry is the tested bit.
    uint8_t t_bit_carry;
    uint8_t bit_carry_0, bit_carry_1, bit_carry_2;
    // The late term's carry came from the data ALU in the full evaluation
    // (a data-ALU form's late term), and that carry: a held cycle, in which
    // the term stays, writes it again rather than the tested bit.
    uint8_t ccr_late_alu, ccr_late_c;
    uint8_t t_ssl_image, t_image_load, t_stack_return, t_ssh_data;
    uint8_t t_alt, t_return, t_hold;
    // address units (first half)
    uint8_t t_agu1_fwd, t_agu2_fwd, t_agu1_int, t_agu2_int, t_ep_fwd, t_mod_use;
    uint8_t t_upd1_en, t_upd2_en, t_upd_hold;
    uint8_t t_vfetch, t_vsecond, t_jump, t_loop_start, t_la_load, t_loop_end, t_pa_load;
    uint8_t t_seq_adv, t_seq_free, t_seq_return, t_seq_restart;
    // operands and write-back (second half)
    uint8_t t_pc_rel, t_long_disp, t_whole_word, t_abs_term, t_rel_term;
    uint8_t t_imm1, t_imm2, t_wb_block, t_ep_upd, t_wb1_ld, t_wb2_ld;
    uint8_t agu1_wb_cand, agu2_wb_cand;
    // buses and pins
    uint8_t t_bus_block, t_unit1_bus, t_unit2_bus, t_move_block;
    uint8_t t_out_reg; // the register a move out of an address unit puts on the data bus
    uint8_t t_out_old; // ... as it was before a unit's update of it in this cycle
    uint8_t t_x_from_1, t_x_from_2, t_y_from_1, t_y_from_2, t_dbus_sel, t_addr_drive;
    uint8_t t_x_sel_req, t_y_sel_req, t_periph_block, t_mcab_ld;
    // reads and fetch tracking
    uint8_t t_x_bus_a, t_x_bus_b, t_y_bus_a, t_y_bus_b, t_x_bus2_a, t_x_bus2_b;
    uint8_t t_y_bus2, t_p_bus2_a, t_p_bus2_b, t_p_bus2;
    uint8_t x_rd_en_1, x_rd_en_2, y_rd_en_1, y_rd_en_2, p_rd_en_1, p_rd_en_2;
    uint8_t rd_enable; // the second half's peripheral read-enable word is nonzero
    uint8_t t_pfs_enable, t_pfs_restart, t_pfs_hit, t_pfs_state_in, t_pfs_match_busy;
    uint8_t t_pfs_d, t_pfs_e, t_pfs_tag_in, t_pfs_lock, t_fetch_adv, t_ext_busy;
    uint8_t t_x_wr1, t_x_wr2, t_y_wr1, t_y_wr2, t_p_wr1, t_p_wr2; // write requests
    uint8_t x_wr_kept, y_wr_kept; // an X / Y write waits for the data ALU's word
    // the X access goes to program memory (movem): the term of the step,
    // its load enable, the read and the write it becomes, a kept write
    uint8_t t_x_bus_p, x_ld_1_p, x_rd_p, x_wr_p, x_wr_kept_p;
    // the address registers the units updated in this first half, with
    // their words before the update (a read of the register in this
    // cycle's second half belongs to an instruction not later than the
    // updating one, and takes the old word)
    uint32_t upd_old_1, upd_old_2;
    // the same of a -(Rn) decrement in the step before the access, for the
    // access step's cycle (the words kept together, then the register
    // numbers, so that no padding falls between them)
    uint32_t pre_old_1, pre_old_2;
    uint8_t upd_rn_1, upd_rn_2;
    uint8_t pre_rn_1, pre_rn_2;
    uint8_t t_ar1, t_ar2, t_sub1, t_sub2, t_lin1, t_lin2, t_ar_block;
    // the first-access reads of the last cycle: their data go onto the X
    // and Y data words in this second half, for the data ALU's moves
    uint8_t x_rd_late, y_rd_late;
};

struct cycle_dp_latches {
    // register ports and stack
    uint32_t rd_value, wr_value, rd_result;
    uint32_t ssh_top, ssl_top, ssh_read, ssl_read, ssh_wdata, ssl_wdata, ssh_bus;
    uint32_t ssh_undo; // the entry a conditional call's push wrote over (its ssl word: cycle_ctx::ssl_undo)
    uint32_t sp_next, sp_sample, sp_keep;
    uint32_t sr_image, ss_sr_word, loop_flags, la_next, lc_next, pc_base;
    uint32_t flag_word, flag_mask, mode_word_a, mode_word_b; // settle-loop inputs
    // address units
    uint32_t agu1_addr, agu2_addr, xab_1, xab_2, data_addr;
    uint32_t agu1_upd, agu2_upd, agu1_upd_m, agu2_upd_m;
    uint32_t agu1_rval, agu1_nval, agu1_mval, agu2_rval, agu2_nval, agu2_mval;
    uint32_t agu_word_m, agu_word, agu1_word_m, agu1_word, agu2_word_m, agu2_word;
    uint32_t agu1_abs, agu2_abs, agu1_disp, agu2_disp;
    uint32_t agu1_wb_value, agu2_wb_value, agu1_wdata, agu2_wdata, agu1_wdata_m, agu2_wdata_m;
    uint32_t agu1_move_val, agu2_move_val;
    // the word of a move into an address register, taken from the data
    // bus in the cycle whose write code names the register
    uint32_t move_bus_word;
    // buses
    uint32_t mcab_word, mcab_stage, xab_sel, yab_sel, x_addr_bus, y_addr_bus;
    // reads and write requests
    uint32_t x_rd_addr_1, x_rd_addr_2, y_rd_addr_1, y_rd_addr_2, p_rd_addr_1, p_rd_addr_2;
    uint32_t x_wr_addr_1, x_wr_addr_2, y_wr_addr_1, y_wr_addr_2, p_wr_addr_1, p_wr_addr_2;
    uint32_t periph_rd_addr, periph_wr_addr, addr2_in, paddr, p_addr_copy;
    uint32_t pfs_pc, pfs_ref;
    // the data of the first-access reads, kept for x_rd_late / y_rd_late
    uint32_t x_rd_data, y_rd_data;
    // the addresses of the X and Y writes that wait for the data ALU's word
    uint32_t x_wr_kept_addr, y_wr_kept_addr;
    // the addresses the units formed for the instruction at the address
    // stage (a held cycle repeats the stage without updating again)
    uint32_t xab_1_formed, xab_2_formed;
    // the addresses (Rn+displacement) that a displacement step formed in
    // each unit, and the units whose next step accesses memory there
    // (bit 0 unit 1, bit 1 unit 2)
    uint32_t agu1_disp_addr, agu2_disp_addr, disp_due;
};
