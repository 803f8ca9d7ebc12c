// Signals and word latches of the instruction flow: the register-code
// chain behind the four ports, the address-register interlock, the fetch,
// decode and condition latches, the flow-control and merge terms, the
// interrupt-service sequencer, the completion chain and the requests of
// the register-edit path.  Members of `cycle_signals` and `cycle_latches`,
// so snapshots and state files carry them with the rest of the context.
//
// Naming, as elsewhere in the netlist: a latch written by the second half
// ends in _s; _2 and _3 are one and two stages further down a chain; _d
// is a first-half copy of a second-half latch.  A signal this system adds
// to those the core's documentation names says its role beside it.
#pragma once

#include <cstdint>

struct cycle_flow_signals {
    // -- register-code chain of port 1 and the port classification copies --
    uint8_t rc1_ctl_s, rc1_ctl_2, rc1_ctl_2s, rc1_ctl_3, rc1_ctl_3s;
    uint8_t rc1_alu_s, rc3_valid_s;
    uint8_t wr_code_valid, alu_code_a_valid, alu_code_b_valid;
    uint8_t rc_busy_0, rc_busy_1, rc_busy_1s, rc_busy_2, rc_busy_2s;
    uint8_t rc1_agu, rc1_agu_2, rc1_agu_2s, rc1_agu_3;
    // -- address-register interlock --
    uint8_t agu_hz_1, agu_hz_12, agu_wait;
    uint8_t agu_hz_1_d;  // agu_hz_1 one cycle old (first half)
    uint8_t agu_stall;   // first half: agu_hz_12 or the one-cycle-old agu_hz_1
    uint8_t agu_active;  // first-half copy of squash_cond
    uint8_t agu_hold_s;  // second-half copy of agu_hold, read by the first half
    uint8_t decode_wait; // the instruction in decode waits
    uint8_t start_held;  // its place in the completion chain waits with it
    uint8_t ctl_hazard;  // a move into la, sp or sc is in flight on port 1
    uint8_t loop_end_hz; // loop-end hazard latch (designed by the loop family)
    // -- repeat (rep): the instruction after a rep runs lc times --
    uint8_t rep_armed; // rep loaded lc: the next instruction to enter decode repeats
    uint8_t rep_run;   // the instruction in decode is the repeated one
    uint8_t rep_take;  // first half: it ends and runs again (decode retakes its word from ibuf)
    uint8_t rep_took;  // the last full first half took it again (redone after a held second half)
    // -- hardware loops (do, dor): the loops entered, in program order and
    // as the fetch sees them (the fetch runs ahead: it goes back to a
    // loop's start, or passes its la for the last time, before the last
    // instruction of the turn reaches decode) --
    uint8_t loop_depth;       // loops entered and not yet left (program order)
    uint8_t loop_fetch_depth; // the loops the fetch is still in
    uint8_t loop_turn;        // second half: the fetch address goes back to the start (1) or on past la (2)
    uint8_t loop_word_ok;     // loop_word holds the extension word of the do in decode
    uint16_t loop_prev_pc;    // the last word of the instruction that entered decode before the one there now
    uint32_t loop_word;       // that word (the loop address, or dor's displacement)
    struct loop_rec {
        uint16_t la, start; // the loop's last word and its first
        uint16_t left;      // the turns the fetch has still to begin (counted down as it goes back)
        uint8_t forever;    // do forever: the fetch always goes back
        // The instruction at la has a second word (decode found it there,
        // or do's loading step at the start): the fetch turns after that
        // word, and the turn ends with the instruction whole.
        uint8_t ext_at_la;
    } loop_recs[8];
    // -- flow control --
    uint8_t squash, squash_prev, squash_arm, squash_cond, squash_soft;
    uint8_t squash_arm_set, squash_arm_clr; // second-half set and clear terms of squash_arm
    uint8_t squash_req_d;                   // first-half copy of M3 "squash_req"
    uint8_t ibuf_pending, ibuf_pending_s;
    uint8_t buf_ready;  // second half: ibuf holds a word that decode has not taken
    uint8_t ibuf_full;  // first half: ibuf was loaded and not yet taken
    uint8_t dec_advance, dec_force, dec_from_ibuf, dec_ready, decode_hold;
    uint8_t check_enable;
    uint8_t dec_take_s; // second decode term of the second half (squash_cond, no flow change)
    uint8_t ibuf_load_en, ibuf_alt_en;
    uint8_t ibuf_next_d; // M3 "ibuf_next" in the previous first half, squash_s clear
    uint8_t refill_term; // buffer refill requested by the second half
    uint8_t alt_xfer, alt_xfer_s, alt_pending, alt_ready, alt_abort;
    uint8_t clear_req;   // first half: ibuf_alt2 and pdb are cleared (clear-request term)
    uint8_t reload_term; // first half: pdb is reloaded from ibuf_alt2
    uint8_t fetch_tag;   // tag latch of the fetch stream
    uint8_t fetch_tag_in; // first-half tag
    uint8_t fetch_rec, fetch_rec_d; // recorded fetch_valid, and its first-half copy
    uint8_t fetch_req, fetch_valid_b, refetch;
    uint8_t fetch_stop;  // first-half stop term of the fetch stream
    uint8_t fetch_block; // first-half fetch-block latch
    uint8_t fetch_count; // first half: the word on pdb was taken, the fetch moves on
    uint8_t pdb_empty;   // pdb holds no fetched word (after a restart)
    uint8_t restart_flush; // the first merge after a restart flushes
    uint8_t fetch_load;  // the fetch-address load latch
    uint8_t squash_addr_block; // first-half squash-address block
    uint8_t retry_d, abort_d, abort_dd; // first-half retry (M3 "retry") and abort terms
    uint8_t p_xfer_d;    // first-half copy of M1 "p_xfer"
    uint8_t insn_load_d; // M3 "insn_load" as the first half saw it
    uint8_t predec_t_saved, predec_u_saved;
    uint8_t rel_base_en; // first-half relative-base term
    // The step before had the unit-1 word take the extension word without
    // putting it on the fetch (the first step of jcc to a long address or
    // of a branch with a long displacement; jump_word keeps it): this
    // step's jump takes it.
    uint8_t jump_word_held;
    // What a step found as it began (step_in_* bits; the bit-test
    // condition in cycle_ctx::bit_jump_cond bits 8-15): a step repeated
    // behind a held second half (a bit-test jump on a data-ALU register
    // waiting for its result) starts from it again, so that it moves the
    // conditional-jump chain on once and finds the word its jump's first
    // step held.
    uint8_t step_in;
    // -- conditions and flow change --
    uint8_t cond_true, cond_early, cond_flow, cond_flow_s;
    uint8_t cond_copy_a, cond_copy_b, cond_copy_ok;
    uint8_t cond_latch_en_a, cond_latch_en_b;
    uint8_t cond_force, cond_force_s; // condition-force term and its second-half copy
    // The condition-force bit of a conditional data-ALU form (ifcc, ifcc.u),
    // carried beside the condition code from decode to the test: first
    // half 1, 2, 3, second half 1s, 2s, and the copy beside cond_code_eval.
    uint8_t cond_force_1, cond_force_1s, cond_force_2, cond_force_2s, cond_force_3, cond_force_ev;
    uint8_t bit_test_res;             // held result of the bit test
    uint8_t bit_test_s;               // bit-test result for the first half
    uint8_t dec_b5;                   // bit 5 of dec_word_b, sampled
    uint8_t flow_pend_a, flow_pend_b;
    uint8_t pend_jump; // pending-jump latch (designed by the jump family)
    uint8_t jump_step; // the step in the first half is a jump's (M3 "jump")
    // A conditional jump's condition settles two cycles after its last
    // step: M3 "cond_jump" one and two cycles old, the failed test of this
    // half (decode takes the word after the jump from ibuf), and the word
    // after that, kept in ibuf_alt, standing on pdb until it is taken
    uint8_t cond_pend, cond_due, cond_fail, cond_kept;
    // The same one and two cycles after a conditional call's jump step:
    // its push is taken back when the condition fails (cond_call_due 2:
    // failed behind an interrupt, which keeps cond_fail clear)
    uint8_t cond_call_pend, cond_call_due;
    // A PC-relative instruction (a branch, lra) took its relative base
    // while omr's PCD bit was set: its completion raises illegal-program
    // flag 4 (pcd_pc its address).  pcd_raised: this cycle raised it.
    uint8_t pcd_pend, pcd_raised;
    // squash_req_d of the step before, taken by a merge that ran: this step
    // is the one an instruction asked to end after (kept in this byte so
    // that the fields around it keep their places in a state file)
    uint8_t squash_req_prev;
    uint16_t pcd_pc;
    // The address of the instruction of the merged step (its word is
    // merged_word of the latches): decode may have taken the next word by
    // the time the step runs.
    uint16_t merged_pc;
    uint8_t fall_through, no_fall_through, ft_forced;
    uint8_t flow_jump, flow_return, flow_ft_jump; // first-half jump, return and fall-through-jump terms
    uint8_t taken_ok, seq_flag2_in;
    uint8_t cmove_suppress; // conditional-move suppress term of the address datapath
    // A forced condition found false in a first half whose second half the
    // data ALU's stall held: the move it suppresses reaches the address
    // datapath a cycle later, and the suppress term waits for it.
    uint8_t cmove_suppress_owed;
    uint8_t alu_skip_in;
    // -- merge selects carried and their companions --
    uint8_t merged_b2_27, merged_b1_38x, merge_tail_flag, dec_b_sel, dec_b_sel_d;
    uint8_t merged_end; // the merged step ends its instruction (the decode words' "end")
    uint8_t m2_b20_term, m2_b21_term;
    uint8_t merge_busy_s; // the last merge was busy (flow change, decode wait or hard squash)
    uint8_t a_hold_term;  // first-half A-hold term
    uint8_t agu_free, agu_hold_hard;
    uint8_t ibuf_free;
    uint8_t spec_hold, spec_term, spec_flag_1, spec_flag_2;
    uint8_t bit_path, sr_write_case;
    // -- interrupt-service sequencer and arbitration point --
    uint8_t seq_state, seq_run, seq_run_s, seq_run_d;
    uint8_t reset_insn, seq_clear, seq_clear_d, periph_reset;
    uint8_t irq_won, irq_gate, vector_take, arb_block;
    uint8_t arb_latched_any; // the arbitration latched a request
    uint8_t ack_term;        // acknowledge term (pin pivack)
    uint8_t ack_hold_a, ack_hold_b, tail_block;
    // -- completion chain and requests of the edit path --
    uint8_t start_en;      // second half: the next decode load starts an instruction
    uint8_t count_inhibit; // second half: the start is not counted
    uint8_t pc_hold;       // first half: the pc is held (stop state)
    uint8_t rerun_pending, inj_op_pending, inj_val_pending, finish_pending;
    uint8_t resume, resume_d, ext_word_req, ext_pending, value_taken;
    uint8_t drain_hold, drain_latch, ack_clear, restart_copy;
    uint8_t dalu_hold_copy;
    // beside the port-1 chain: the word a move out of an address register
    // put on the data bus when its codes were cut (bit 24: such a word),
    // for the move into an address register that its write code makes
    // (stage src_s, src_2, src_2s, src_3, src_3s, src_wr; bytes, low first,
    // so that the signal block keeps its byte layout)
    uint8_t src_chain[6][4];
    uint8_t b_held; // the second half before was a held one (mcdis1)
    // the move into an address register whose word the bus latch holds,
    // and the one the data latches hold, came from an instruction under a
    // forced condition (tcc)
    uint8_t move_forced_m, move_forced;
    // loop_prev_pc is the second word of a two-word instruction (a turn
    // ends behind it when either of its words is at la)
    uint8_t loop_prev_two;
};

// Bits of cycle_flow_signals::step_in.
// cond_call_due (0-2) in bits 3-4.
constexpr uint8_t step_in_cond_pend = 1, step_in_cond_due = 2, step_in_call_pend = 4;
constexpr int step_in_call_due_shift = 3;
constexpr uint8_t step_in_jump_word = 0x20;

// The words beside the port-1 chain (cycle_flow_signals::src_chain).
enum src_stage { src_s, src_2, src_2s, src_3, src_3s, src_wr };
inline uint32_t src_word(const cycle_flow_signals &f, int stage) {
    const uint8_t *b = f.src_chain[stage];
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
inline void src_put(cycle_flow_signals &f, int stage, uint32_t v) {
    for (int k = 0; k < 4; k++)
        f.src_chain[stage][k] = uint8_t(v >> (8 * k));
}

struct cycle_flow_latches {
    // fetch and decode words and their program addresses (fetch_pc and
    // fetch_next_pc are the program-counter latches of cycle_latches)
    uint32_t ibuf, ibuf_alt, ibuf_alt2;
    uint32_t pdb_pc, ibuf_pc, ibuf_alt_pc, dec_pc;
    // The word of the instruction of the merged step (its address is the
    // signal merged_pc).
    uint32_t merged_word;
    uint32_t pc_saved, pc_next, fetch_load_addr, pc_rel_base;
    uint32_t jump_word; // the extension word a jump's first step took (jump_word_held)
    // the register-code chain and the codes of the register port and ALU
    uint32_t rcode_1_s, rcode_1_2, rcode_1_2s, rcode_1_3, rcode_1_3s, rcode_3_s;
    uint32_t wr_code, alu_code_a, alu_code_b;
    // condition codes
    uint32_t cond_code_1, cond_code_1s, cond_code_2, cond_code_2s, cond_code_3, cond_code_eval;
    // sequencer inputs and the vector latch
    uint32_t seq_flags, irq_vector;
    // address of the instruction at each stage of the completion chain
    uint32_t done_pc[4];
    uint32_t report_pc_s, retire_addr_s;
    // the edit path's words
    uint32_t saved_pdb, saved_dec_word, inj_opcode_l, inj_value_l;
};
