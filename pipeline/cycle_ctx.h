// The cycle context: all state of one device's core, shared by the
// cycle-accurate pipeline model and the instruction-level model.
//
// The core register group's state block is
//
//     +------------------+------------------------+-------------------+--------------+
//     | live cycle_ctx   | 15 snapshot cycle_ctx  | 3000 cycle_event  | 104 reg_edit |
//     +------------------+------------------------+-------------------+--------------+
//
// and the csim group's block is a `cycle_side` followed by its 15 snapshot
// copies.  The first words of `cycle_ctx` (register words and the system
// stack) have exactly the layout of `cycle_side`:
//
//     regs[0..104]      register words by core_reg number; 67-104 internal
//     ssl_stack[16]     system stack, low words  } indexed by sp & 15
//     ssh_stack[16]     system stack, high words }
//
// Data registers hold 16-bit values left-aligned (bits 23-8); a2/b2 hold 8
// bits.  In the context sr and omr use the 16-bit layout; in `cycle_side`
// the 24-bit layout (see core/status_layout.h).
//
// Everything is a 32-bit word or a byte, so a context has the same size on
// every host, can be copied whole for a snapshot and is written to a file
// word by word (`cycle_ctx_visit`).  It holds no host pointers: the edit
// slots, the event log and the side block are found through the binding
// that the core's operations make before every call into the model
// (`cycle_ctx_bind_blocks`, `cycle_ctx_edits`, `cycle_ctx_log`,
// `cycle_ctx_side`).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/alu.h"
#include "core/alu_decode.h"

#include "core/core_reg.h"
#include "core/insn_decode.h"
#include "pipeline/cycle_dalu.h"
#include "pipeline/cycle_ext.h"
#include "pipeline/cycle_flow.h"
#include "pipeline/cycle_port.h"
#include "pipeline/cycle_regs.h"
#include "pipeline/cycle_units.h"

constexpr int cycle_stack_depth = 16;
constexpr int cycle_snap_count = 15;
constexpr int cycle_log_size = 3000;
constexpr int cycle_edit_count = 104;
constexpr int cycle_access_max = 20;

// Phase codes of a cycle, in ring order.
enum pipe_phase : uint32_t {
    phase_0500 = 0x500,
    phase_0900 = 0x900,
    phase_1100 = 0x1100,
    phase_2100 = 0x2100,
    phase_4200 = 0x4200,
    phase_8200 = 0x8200,
    phase_10200 = 0x10200,
    phase_120200 = 0x120200,
};

// Illegal-program conditions of one cycle.
enum illegal_program : uint32_t {
    illegal_sram_zero_ws = 0x1,    // static RAM used with zero wait states
    illegal_vector_insn = 0x2,     // restricted instruction from an interrupt vector
    // 0x4, a PC-relative instruction while omr PCD is set, is the decoder's
    // `illegal_pc_relative_pcd` (core/insn_decode.h).
};

// Bit of the third word of control word M3 (bit 81 overall): the core
// executes a stop instruction.  A pipeline restart clears it.
constexpr uint32_t cycle_stop_state_bit = 0x20000;

// The data-ALU records `alu_decoded` and `alu_ctx` come from core/alu.h and
// core/alu_decode.h.

// The packed inputs of the six decoders, rewritten every time the decode
// stage runs: instruction fields (the B fields are bits 0-19 of the decode-B
// word, the A fields bits 8-23 and 10-23 of the decode-A word shifted down)
// and the state words.
struct cycle_decode_inputs {
    uint32_t dec_b1_op, dec_b2_op, dec_b3_op;
    uint32_t dec_b1_state, dec_b2_state, dec_b3_state;
    uint32_t dec_a1_op, dec_a2_op, dec_a3_op;
    uint32_t dec_a1_state, dec_a2_state, dec_a3_state;
};

// One memory read of an instruction, for the instruction-level model that
// follows the pipeline.
struct cycle_access {
    uint32_t address; // 0xffffffff once consumed
    uint32_t value;
    uint32_t space; // space class
};

struct cycle_access_list {
    uint32_t count;
    cycle_access entry[cycle_access_max];
};

// One entry of the roll-back event log.
struct cycle_event {
    uint32_t kind; // 0 free, 1 bus read, 2 pin inputs, 5 pending interrupts
    uint32_t address;
    uint32_t value;
    uint32_t space;
    uint32_t stamp; // bus read: cycle stamp; pins, interrupts: instruction stamp
    uint32_t cycle;
    uint32_t levels;
    uint32_t known;
    uint32_t pending;
};

// A pending debugger write of one register.
struct reg_edit {
    uint32_t value; // 24 bits
    uint32_t pending;
};

// The pipeline's own register file: the csim register group's block.
struct cycle_side {
    uint32_t regs[core_reg_words];
    uint32_t ssl_stack[cycle_stack_depth];
    uint32_t ssh_stack[cycle_stack_depth];
};

// One-byte signals of the netlist (0 or 1).  Each is either a latch of one
// half-cycle or a combinational value of an evaluation.
struct cycle_signals {
    // data ALU
    uint8_t alu_dec_en;     // decode stage holds an ALU operation to decode
    uint8_t alu_exec;       // the ALU stage runs this cycle
    uint8_t alu_skip_x;     // ALU stage idle: no flag update
    uint8_t alu_k3_x;       // flag suppression, first term
    uint8_t alu_nb11_x;     // flag suppression, second term
    uint8_t alu_norm_left;  // norm: shift left
    uint8_t alu_norm_right; // norm: shift right
    uint8_t alu_ccr_any;    // flags changed
    uint8_t alu_c_upd, alu_c_val;
    uint8_t alu_v_upd, alu_v_val;
    uint8_t alu_l_set;
    // data-ALU control signals of the decode stage
    uint8_t op_div_d, op_max_d;
    uint8_t op_k46_d, op_f40_d, op_f20_d, op_imm_d, op_shimm_d, op_nodst_d;
    uint8_t op_ld_a_d, op_ld_b_d, op_dst_a_d, op_dst_b_d;
    uint8_t op_s1_a1_d, op_s1_b1_d, op_src_acca_d, op_src_accb_d;
    uint8_t op_s1_x0_d, op_s1_x1_d, op_s1_y0_d, op_s1_y1_d;
    uint8_t op_s2_x0_d, op_s2_x1_d, op_s2_y0_d, op_s2_y1_d;
    uint8_t op_s2_a0_d, op_s2_b0_d;
    // sign latches of a2 and b2 (bit 7 of the extension)
    uint8_t a2_sign, b2_sign;
    // stack extension, derived from omr and sp at a restart
    uint8_t stk_sen, stk_eun, stk_eov, stk_se;
    // register edits are not taken while set
    uint8_t edit_lock;
    // bus timing registers changed: recompute the wait states
    uint8_t ws_recompute;
    // patch registers par0-par3 enabled
    uint8_t patch_enable[4];
    // a data read of this instruction went to program space
    uint8_t wide_access;
    // the interrupt arbitration of this step asks for an interrupt
    uint8_t irq_take;
    // phase ring, holds and instruction completion
    uint8_t mcdis0, mcdis1, mcdis1_carry, mcdis0_seen;
    uint8_t hold_req_a, hold_req_b, hold_req_dalu;
    uint8_t wait_state;
    uint8_t insn_done, insn_start, pc_load, pc_load_en, pc_load_clr;
    uint8_t done_latch_a, done_latch_b;
    uint8_t done_chain_1, done_chain_2, done_chain_3, done_chain_4, flow_change;
    // roll-back requests and the pipeline state they watch
    uint8_t rb_req_rerun, rb_req_finish, inject_req, inject_req_b;
    uint8_t pipe_ready, insn_valid, drain_busy, req_ack;
    // room for the remaining signals of the stage evaluations
    // external bus port: the bus cycle that the phase handlers perform
    uint8_t wr_strobe, rd_strobe; // write, read in this phase
    uint8_t bus_space;            // space code: 18 X, 23 Y, 13 P
    uint8_t ta_ok, ta_wait, ta_qualify, ta_force, ta_seen; // acknowledge
    // routing of read data into the data ALU's move latches
    uint8_t sign_in_a, sign_in_b;
    uint8_t a_sign_x23, a_sign_y23, a_sign_g23, a_sign_x15, a_sign_y15, a_sign_g15;
    uint8_t b_sign_x23, b_sign_y23, b_sign_g23, b_sign_x15, b_sign_y15, b_sign_g15;
    uint8_t xdst_full, xdst_16, xdst_full_g, xdst_16_g;
    uint8_t ydst_full, ydst_16, ydst_full_g, ydst_16_g;
    // stall rule and report
    uint8_t cont_ok, burst_stall, ws_stall, dalu_stall, aux_stall;
    uint8_t port_step, dalu_free, port_pass;
    uint8_t slot_wr, req_bit, req_bit_slot0, req_bit_slot1;
    uint8_t agu_hold, agu_hold_q;
    // lockstep: the completing instruction runs an interrupt sequence
    uint8_t lk_irq_seq;
    cycle_decode_signals dec;
    cycle_code_signals code;
    cycle_switch_signals sw;
    cycle_agu_signals agu;
    cycle_port_signals port;
    cycle_dalu_signals dalu;
    cycle_flow_signals flow;
    cycle_dp_signals dp;
    cycle_ext_signals ext;
    cycle_ext_check ext_check;
    cycle_ext_fetch ext_fetch;
    // The last full first half started a request's vector fetch: redone
    // after a held second half (which took nothing of it), it starts it
    // again.
    uint8_t irq_took;
    // The low byte of the address of the instruction that fetch came
    // behind: the pc shown after that instruction's step is the vector's
    // (a word before it whose next pc is the same return is not it).
    uint8_t irq_behind;
    uint8_t spare[1832 - 81 - 45 - 1 - 1 - sizeof(cycle_decode_signals) - sizeof(cycle_code_signals) -
                  sizeof(cycle_switch_signals) - sizeof(cycle_agu_signals) -
                  sizeof(cycle_port_signals) - sizeof(cycle_dalu_signals) -
                  sizeof(cycle_flow_signals) - sizeof(cycle_dp_signals) -
                  sizeof(cycle_ext_signals) - sizeof(cycle_ext_check) - sizeof(cycle_ext_fetch)];
};
static_assert(sizeof(cycle_signals) == 1832);

// Word latches: instruction words, addresses, data-bus values and
// program-counter latches.
struct cycle_latches {
    // The pc to report and the address of the instruction that the next
    // instruction-level step executes.  The fast simulator knows them as
    // cm_pc and cm_fetch, the pipeline as report_pc and retire_addr.
    union {
        uint32_t cm_pc;
        uint32_t report_pc;
    };
    union {
        uint32_t cm_fetch;
        uint32_t retire_addr;
    };
    // The next fetch address, and the address being fetched (one less in
    // straight-line flow); a pipeline restart loads both.
    union {
        uint32_t fetch_latch;
        uint32_t fetch_next_pc;
    };
    union {
        uint32_t pa_latch;
        uint32_t fetch_pc;
    };
    uint32_t pc_mem_class;   // memory class of the pc's address
    uint32_t pc_external;    // the pc lies in external program memory
    uint32_t sp_copy;        // stack pointer as the pipeline sees it
    uint32_t sc_copy[3];     // stack count, three pipeline copies
    uint32_t inject_opcode;  // injected register-write instruction
    uint32_t inject_value;   // its extension word
    uint32_t start_stamp[5]; // instruction start-stamp chain
    // wait-state count of the instruction-level model, per device
    uint32_t ws_total;       // extra cycles of the current instruction
    uint32_t dram_last_addr; // address of the last page-mode access
    uint32_t watch_notify;   // a, b, x, y (bits 1, 2, 4, 8) written while they have output files
    // external bus port and data routing
    uint32_t bus_addr;    // address of the bus access
    uint32_t alt_data_in; // external data latch: written out, read into
    uint32_t x_data_in, y_data_in;   // X and Y data words of the bus switch
    uint32_t x_move_val, y_move_val; // values the parallel moves write
    uint32_t gdb_word;               // global data bus (bare core's peripherals)
    // The bus word of the cycle's port-2 register read, as the second half
    // left it, and its copy a half-cycle on: a register move's destination
    // takes it from the bus a cycle later, when the next move may have put
    // its own word there.
    uint32_t gdb_move_q, gdb_move_q2;
    // lockstep inputs of the instruction-level step
    uint32_t lk_irq_return; // return pc of the interrupt sequence
    uint32_t lk_irq_info;   // level the arbitration returned, 0 none
    cycle_decode_latches dec;
    cycle_switch_latches sw;
    cycle_dalu_latches dalu;
    cycle_port_latches port;
    cycle_flow_latches flow;
    cycle_dp_latches dp;
    uint32_t spare[316 - 20 - 9 - 2 -
                   (sizeof(cycle_decode_latches) + sizeof(cycle_switch_latches) +
                    sizeof(cycle_dalu_latches) + sizeof(cycle_port_latches) +
                    sizeof(cycle_flow_latches) + sizeof(cycle_dp_latches)) /
                       4];
};
static_assert(sizeof(cycle_latches) == 316 * 4);

// Bits of cycle_ctx::irq_vec_entry above the vector's first word.
constexpr uint32_t irq_entry_call_due = 0x10000;  // a call at the vector is still to push irq_ret_pc
constexpr uint32_t irq_entry_step_due = 0x20000;  // the lockstep step at the vector still to run as the interrupt's
constexpr uint32_t irq_entry_mask_due = 0x40000;  // sr still to take the level as its mask (long interrupt)
constexpr uint32_t bit_jump_pend = 0x1, bit_jump_pend_set = 0x2, bit_jump_due = 0x4, bit_jump_due_set = 0x8;
constexpr uint32_t bit_jump_armed = 0x10, bit_jump_armed_set = 0x20;
constexpr uint32_t irq_entry_second_due = 0x80000; // the step after the vector's first word still to be checked
constexpr uint32_t irq_entry_cut_due = 0x400000;   // a bit-test call there: its jump goes back where the interrupt came in
constexpr uint32_t irq_entry_back = 0x800000;      // the step just run ended the vector's words: the pc after it is irq_ret_pc
constexpr uint32_t irq_entry_trap_drop = 0x1000000; // the step just run was a trap as one of the vector's words: it raises no request
// Bits of cycle_ctx::irq_ret_pending above its state (bits 0-1): the
// interrupt came behind a conditional jump whose condition has not yet
// settled (irq_ret_pc holds its target), with the word after the jump in
// bits 16-31.
constexpr uint32_t irq_ret_state = 0x3, irq_ret_cond = 0x10;
constexpr int irq_ret_next_shift = 16;
constexpr int irq_entry_level_shift = 20;         // bits 20-21: the level taken

// Bits of cycle_ctx::debug_resume above the address.
constexpr uint32_t cycle_debug_at = 0x80000000u, cycle_debug_restart = 0x40000000u;
constexpr uint32_t cycle_debug_addr = 0xffffff;

// Bits of cycle_ctx::stack_step.
constexpr uint32_t stack_step_seen = 0x1, stack_step_waiting = 0x2, stack_step_restart = 0x4,
                   stack_step_entered = 0x8;
constexpr int stack_step_return_shift = 8;

// Bits of cycle_ctx::irq_ack_undo: the bit's number (0-31), set in the
// second pending word (irq_pend_b) rather than the first, and set at all.
constexpr uint32_t irq_ack_undo_bit = 0x1f, irq_ack_undo_b = 0x20, irq_ack_undo_any = 0x80000000u;

// Bits of cycle_ctx::ld_untaken.  ld_redo: the first half of this cycle
// is held (mcdis1) but no first half ran the step before it, so it runs
// its step's terms as one that ran would have.
constexpr uint32_t ld_fresh = 1, ld_skipped = 2, ld_redo = 4;

struct cycle_ctx {
    // -- register file (the layout of cycle_side) --
    uint32_t regs[core_reg_words];
    uint32_t ssl_stack[cycle_stack_depth];
    uint32_t ssh_stack[cycle_stack_depth];

    // -- pipeline state: cleared by a pipeline restart, half_mask up to and
    //    including the word latches --
    uint32_t half_mask; // pass under way: 1 0x500, 2 0x1100, 4 0x4200, 8 0x10200

    // data ALU, first block
    uint32_t aluop_d_opcode;  // opcode word in the decode stage
    alu_decoded aluop_d;      // decode-stage operation
    alu_decoded aluop_x;      // ALU-stage operation
    alu_decoded aluop_2;      // operation one stage further on
    uint32_t alu_sr;          // sr in the 24-bit image layout
    uint32_t opnd_x[6];       // operand latch: dst low, mid, ext, src low, mid, ext
    uint32_t opnd_2[6];       // operand latch of the following operation
    uint32_t move_latch_a[3]; // move data latch A: low, mid, ext
    uint32_t move_latch_b[3]; // move data latch B: low, mid, ext
    uint32_t pending_move[4]; // words 1-3: register codes of the pending moves
    uint32_t alu_res_lsp, alu_res_msp, alu_res_ext;
    uint32_t alu_pa_x, alu_pb_x;
    uint32_t alu_ccr_val;  // new condition-code byte
    uint32_t alu_ccr_mask; // flag-update mask
    alu_ctx alu;           // the ALU's own operand record

    // interrupts
    uint32_t irq_pend_a;    // request word A: one bit per pending request
    uint32_t irq_levels[4]; // iprc level fields: (iprc >> 3k) & 3
    // The interrupt sequence: where the fetch goes on after the two words
    // at the vector, and whether it is still to go there (1: the slot
    // after the second word is to come, 2: the fetch is given it until it
    // moves past; irq_ret_cond and the bits above it: a jump's condition
    // still to settle); the interrupt being taken was acknowledged (the
    // sequencer stays in state 1 when it gets back there).
    uint32_t irq_ret_pc, irq_ret_pending, irq_seq_done;
    // The vector fetch's entry: bits 0-15 the vector's first word, bit 16
    // a call there is still to push irq_ret_pc (a long interrupt), bit 17
    // the instruction-level step there is still to run as one, bit 18 sr
    // still to take the level, bit 19 the step after the first word still
    // to be checked (a two-word instruction as the second word is
    // refused), bits 20-21 the level taken, bit 22 a bit-test call at the
    // vector has pushed: its jump is to go back where the interrupt came
    // in.
    uint32_t irq_vec_entry;
    uint32_t pin_levels;       // pin group 0 levels sampled this cycle (masked)
    uint32_t pin_levels_prev;  // ... and in the previous cycle
    uint32_t arb_source;       // arbitration: requesting group, -1 a device line
    uint32_t arb_level;        // arbitration: priority level (at most 3)
    uint32_t arb_vector;       // arbitration: vector of the request
    uint32_t irq_entered;      // 1 in the step after an interrupt entry
    uint32_t irq_fast;         // a fast interrupt executes
    uint32_t irq_long;         // the fast interrupt became a long one
    uint32_t irq_new_level;    // level copied at entry
    uint32_t irq_return_pc;    // where the interrupt returns to
    uint32_t irq_offset;       // the vector's address at entry (fast mode)
    uint32_t irq_saved_source; // restored when a fast interrupt returns
    uint32_t irq_saved_vector;
    uint32_t irq_pend_b; // request word B

    // control words B1 A1 M1 (64 bits), B2 A2 M2 (64), B3 A3 M3 (96)
    uint32_t ctl_b1[2], ctl_a1[2], ctl_m1[2];
    uint32_t ctl_b2[2], ctl_a2[2], ctl_m2[2];
    uint32_t ctl_b3[3], ctl_a3[3], ctl_m3[3];
    uint32_t seq_word_saved, seq_word; // interrupt-service sequencer word
    cycle_decode_inputs dec_in;        // packed inputs of the decode trees

    // core control
    uint32_t edit_holdoff; // restart countdown: 3 after a restart, counts down per cycle
    uint32_t step_skip;    // cycles the instruction-level step still skips after a restart
    uint32_t ssl_undo; // the ssl word of the entry a conditional call's push wrote over (ssh: lat.dp.ssh_undo)
    uint32_t illegal_program_flags; // illegal_program bits of this cycle

    // The read port's word that a move out of an address register drove
    // over in the same half (bit 24: such a word), for the bus switch's
    // take of the pins in the half after.
    uint32_t rd_word_kept;
    // A store into X (store_ahead_x), Y (store_ahead_y) or P (store_ahead_p)
    // memory that the lockstep step put in memory at its instruction's
    // boundary, ahead of the pipeline's own write: bit 31 marks an entry,
    // bit 30 external memory (not yet notified), the low 24 bits hold the
    // address.  The pipeline's write to that address takes the entry.
    // Bit 29: a write to X or Y that only the pipeline makes (peripheral
    // registers, ROM, unmapped words), its word in store_left_x or
    // store_left_y; likewise a write to a P ROM row (store_left_p, which
    // only the pipeline's write notifies).  A restart that drops the write
    // makes it.  Bit 28: an external store notified already, before an
    // output file closed (pipe_store_ahead_tell); the pipeline's write
    // notifies nothing.  With bit 29: a write left to the pipeline that
    // was made at a stop (pipe_store_left_now); the pipeline's write makes
    // nothing.
    uint32_t store_ahead_x;
    uint32_t store_ahead_y;
    uint32_t store_ahead_p;
    uint32_t store_left_x;
    uint32_t store_left_y;
    uint32_t store_left_p;
    // The load enables of a second half that no first half has taken yet:
    // ld_fresh once a second half that ran formed them, ld_skipped once a
    // held first half let them pass, ld_redo for the first half that takes
    // them late (pipe_dp_move_terms).
    uint32_t ld_untaken;
    // A bit-test jump's condition: bit_jump_armed (its read step set
    // bit_probe) with its sense (the bit wanted set), then carried beside
    // cond_pend and cond_due from its cond_jump step; bits 8-15 hold bits
    // 0-7 as the step found them (cycle_flow_signals::step_in).
    uint32_t bit_jump_cond;
    // The count a rep or do with a memory count read (bits 0-23), bit 24
    // set once the read's word came down to the loop-count code; the loop
    // terms take it on the loading step.
    uint32_t loop_count_word;
    // The end of a loop's last turn waiting for the pop of ssh that the
    // turn's last instruction makes a cycle or two after its successor
    // entered decode (the cycles waited so far, 0 none owed).
    uint32_t loop_end_owed;
    // A call's push waiting for the push of a move into ssh ahead of it
    // (the move's write lands after the call's step): bit 31 set, bit 30
    // for a conditional call, the return address in bits 0-15.
    uint32_t call_push_owed;
    // The port's write to a claimed peripheral address in this cycle's t0
    // half, for the read-inhibit match of a read at that address in its t1
    // half (the write's data reaches the model only in the next t0 half):
    // bit 31 set, bit 16 the space (1 Y), bits 0-15 the address; cleared
    // as each cycle starts.
    uint32_t port_write_pend;
    // brkcc's break step: bits 0-1 its decision (0 not made, 1 it breaks
    // out and the loop is still to be left, 2 left), bits 16-31 where it
    // goes on (the word after the la it breaks out of); cleared as the
    // next instruction enters decode.
    uint32_t loop_break;
    // The stack extension's transfers still to run as decode-B sequences:
    // bits 0-7 the entries sent out to memory (the stack-limit term),
    // bits 8-15 the entries brought back (the extension term).  The words
    // move when the push or pop lands; the sequence takes their cycles.
    uint32_t ext_owed;
    // The address register the instruction that entered decode last moves
    // out (a move's source, 0 none): it waits in decode while a move into
    // that register under a forced condition (tcc's) is on its way.
    uint32_t forced_reader;
    // The la or sr a loop's end replaced, for the read of it that the
    // loop's last instructions make after the end (pipe_loop_read_owed):
    // la's word and sr's loop flags, each with its own flags.
    uint32_t loop_read_owed;
    // The debug instruction the core stopped at (cycle_debug_*): bit 31
    // set while the core stands at it, bits 0-23 its address; bit 30 in
    // mode 0 until the cycle model has been restarted there at the stop.
    // The next step at the address runs the instruction without stopping.
    uint32_t debug_resume;
    // The stack error as the instruction-level step sees it (both modes):
    // stack_step_seen while its condition held after the last step (the
    // edge memory), stack_step_waiting while its vector waits for a
    // boundary (a repeat or a fast interrupt's words going on);
    // in mode 0 stack_step_restart once a step has entered it (the cycle
    // model restarts at the vector as the cycle ends, the return address
    // in bits 8-31) and stack_step_entered for the cycle of that restart.
    uint32_t stack_step;
    // The pending-request bit that the acknowledge of the interrupt in
    // flight cleared (irq_ack_undo_*), from the acknowledge until the next
    // vector is taken: a restart that drops the vector before its first
    // word has run raises the request again.
    uint32_t irq_ack_undo;
    // data ALU, second block
    uint32_t alu_words2[1];

    cycle_signals sig;
    cycle_latches lat;

    // -- roll-back bookkeeping (values after a full reset in brackets) --
    uint32_t roll_state;    // 0 running, 1 re-run, 2 writing edits, 4 re-run after edits
    uint32_t snap_pin_word; // pin group 0 output levels when this copy was taken
    uint32_t edits_pending; // some edit slot is pending [0]
    uint32_t snap_index;    // newest snapshot slot 1-15 [1]
    uint32_t cycle_stamp;   // [0]
    uint32_t cycle_counter; // phase-0x500 handlers run [0]
    uint32_t max_stamp;
    uint32_t insn_count;     // [1]
    uint32_t insn_cycle;     // [1]
    uint32_t max_insn_count; // [1]
    uint32_t log_next;       // [1]
    uint32_t refill_state;   // 0 idle, 1 requested, 3 under way, 2 complete [0]

    // -- instruction-level model --
    uint32_t saved_lc;                // register code 85: lc saved by rep
    uint32_t rep_active;              // register code 86
    uint32_t insn_pc;                 // register code 87: the executing instruction
    uint32_t next_pc;                 // register code 88: where the next step fetches
    cycle_access_list write_log;      // memory reads of the previous instruction
    cycle_access_list pending_writes; // memory reads of the current instruction

    uint32_t model_frozen;    // the ring runs no handlers for the rest of the cycle
    uint32_t phase;           // current pipe_phase code
    uint32_t last_fetch_word; // first word fetched by the last instruction-level step
    uint8_t patch_armed[4];   // par0-par3 written since the last reset
};
// The context is a fixed-size record of the core's state block and of state
// files: a word added to it is carved out of alu_words2.
static_assert(sizeof(cycle_ctx) == 4856);

// Field-by-field walk over a context, for state files: calls words(p, n) for
// every run of n 32-bit words and bytes(p, n) for every run of n bytes, in
// declaration order.  The block pointers are skipped.
void cycle_ctx_visit(cycle_ctx *ctx, void (*words)(uint32_t *p, size_t n, void *user),
                     void (*bytes)(uint8_t *p, size_t n, void *user), void *user);

// Serialised size of a context, and its little-endian image: every word as
// four bytes, low byte first.
size_t cycle_ctx_image_size();
void cycle_ctx_save(const cycle_ctx *ctx, uint8_t *out);
void cycle_ctx_load(cycle_ctx *ctx, const uint8_t *in);

constexpr int core_table_rows = 67; // rows of the core group's register table
constexpr int csim_table_rows = 62; // rows of the csim group's register table
constexpr int core_error_text_max = 128;

// What a device keeps beside its context and survives every reset: its own
// copies of the writable masks of the two register tables (a debugger
// command may widen them for this device only) and the pending error text
// of an illegal program.
struct core_block_extra {
    uint32_t masks_ready; // the mask copies are filled
    uint32_t core_masks[core_table_rows];
    uint32_t csim_masks[csim_table_rows];
    char pending_error[core_error_text_max];
    // pc was in the innermost loop of the core's registers and stack when
    // the first pending edit of the boundary came (set then, before the
    // write): a restart that applies the edits keeps the loops.
    uint32_t edit_in_loop;
};

// The two state blocks.
struct core_state_block {
    cycle_ctx live;
    cycle_ctx snap[cycle_snap_count];
    cycle_event log[cycle_log_size];
    reg_edit edits[cycle_edit_count];
    core_block_extra extra;
};

struct csim_state_block {
    cycle_side live;
    cycle_side snap[cycle_snap_count];
};

// State-word counts of the core and csim groups (32-bit words).
constexpr uint32_t core_state_words = (sizeof(core_state_block) + 3) / 4;
constexpr uint32_t csim_state_words = (sizeof(csim_state_block) + 3) / 4;
static_assert(sizeof(cycle_side) == 137 * 4);
static_assert(csim_state_words == 0x890);

// The blocks of the device whose context was bound last: the edit slots
// and the event log behind the live context in the core group's block, and
// the csim group's `cycle_side`.  The core's operations bind them before
// every call into the model; for any other context the lookups give null.
void cycle_ctx_bind_blocks(cycle_ctx *ctx, uint32_t *core_block, uint32_t *csim_block);
reg_edit *cycle_ctx_edits(const cycle_ctx *ctx);
cycle_event *cycle_ctx_log(const cycle_ctx *ctx);
cycle_side *cycle_ctx_side(const cycle_ctx *ctx);
// The 15 snapshot slots of both blocks: slot k (1-15) is element k - 1.
cycle_ctx *cycle_ctx_snaps(const cycle_ctx *ctx);
cycle_side *cycle_side_snaps(const cycle_ctx *ctx);

// The context and side block inside the groups' register blocks.
inline cycle_ctx *cycle_ctx_of(uint32_t *core_block) {
    return &reinterpret_cast<core_state_block *>(core_block)->live;
}
inline core_block_extra *core_extra_of(cycle_ctx *live) {
    return &reinterpret_cast<core_state_block *>(live)->extra;
}
inline cycle_side *cycle_side_of(uint32_t *csim_block) {
    return &reinterpret_cast<csim_state_block *>(csim_block)->live;
}
