// The system stack of the pipeline: its push and pop terms.
//
// A stack operation moves sp and sc together and reads or writes the
// entry at the new top:
//
//     push   sp and sc count up; the new top entry takes the pushed words
//            (a move into ssh writes its high word alone)
//     pop    the top entry is read (ssh and ssl as the read port offers
//            them), then sp and sc count down
//
// The first half samples sp and sc and reads the top entry; the second
// half forms sp_next, sc_next and the index of the entry written, and
// writes them.  The terms below set the datapath's stack terms for the
// operation of the cycle: callers that make a stack operation (a move
// through ssh, a loop, a subroutine call or return) ask for it through
// `pipe_stack_request` in the first half, before the datapath's stack
// block runs.
#pragma once

#include "pipeline/cycle_ctx.h"

enum pipe_stack_op : uint8_t {
    pipe_stack_none = 0,
    pipe_stack_push = 1,      // push; the high and the low word of the new entry written
    pipe_stack_push_high = 2, // push; the high word alone (a move into ssh)
    pipe_stack_pop = 3,
    pipe_stack_push_pop = 4,  // a move into ssh meets a move out of it: sp stays, the pop reads the word pushed
    pipe_stack_push_pop2 = 5, // a push meets two pops (one of them waited for it): sp counts down once
    pipe_stack_loop = 6,      // a loop's two entries pushed or popped, made at the loop's request
    pipe_stack_pop_push = 7,  // a call's push after a read of ssh in its cycle: sp stays, the call's entry
                              // takes the place of the one popped
};

// First half, before the stack read port: the operation of this cycle
// from the register ports (a write of ssh pushes, a read of ssh pops),
// with sp and sc sampled and the read index at the top entry.
void pipe_stack_first_terms(cycle_ctx *ctx);
// Second half, before the stack arithmetic: the sp, sc and index terms
// of the operation.
void pipe_stack_second_terms(cycle_ctx *ctx);
// Second half, after the stack arithmetic: a push of the high word alone
// leaves the low word of the entry as it was.
void pipe_stack_second_after(cycle_ctx *ctx);
// The read of ssh comes a cycle before the write of the move ahead: a
// pop whose read finds a move into ssh one cycle from its write waits for
// that push and is made with it (the read itself takes the pushed word
// through the control-register interlock's hand-over).
//
// The operation the first half found (for the callers' own terms).
pipe_stack_op pipe_stack_operation(const cycle_ctx *ctx);

// Hardware loops.  do pushes two entries at its loading step (la with
// lc, then the loop start with sr), and the loop's end pops them (enddo,
// or the last turn's end).  The loop terms ask for the move in the first
// half, after the stack terms of the cycle are set: the entries and sp, sc
// move at once.  A move through ssh of an instruction ahead that lands in
// the same cycle counts as made before the loop's: the loop's entries lie
// beyond that move, the stack arithmetic steps sp and sc from the samples
// of the first half, and the loop's step is added again after it.
// The request is marked `pipe_stack_by_loop` in stk_push_port or
// stk_pop_port; alone it is the cycle's operation `pipe_stack_loop`.
constexpr uint8_t pipe_stack_by_loop = 64;    // (push and pop) a loop's two entries
void pipe_stack_loop_push(cycle_ctx *ctx, uint32_t la, uint32_t lc, uint32_t start, uint32_t sr);
// The words of the two entries popped: the status word of the top entry,
// and lc and la of the entry under it.
struct pipe_stack_loop_words {
    uint32_t sr, lc, la;
};
pipe_stack_loop_words pipe_stack_loop_pop(cycle_ctx *ctx);
// The lc a pop of the top loop entries would give now (the extension off).
uint32_t pipe_stack_loop_lc_now(cycle_ctx *ctx);

// Subroutine calls and returns.  A call's jump step (M3 "jump" with
// "call_push") pushes the return address into ssh and sr into ssl; a
// return's (M3 "jump" with "ret_pop", without "call_push") pops, the
// popped ssh word going on the fetch as the target, and with M2 "ret_sr"
// (rti) sr takes the popped ssl word.  The first half marks the operation
// in the stack terms stk_push_port and stk_pop_port, bit by bit, so that
// the second half, whose control words are the next step's by then, still
// knows it.
bool pipe_stack_call_step(const cycle_ctx *ctx);
bool pipe_stack_return_step(const cycle_ctx *ctx);
constexpr uint8_t pipe_stack_by_port = 1;     // a move into or out of ssh
constexpr uint8_t pipe_stack_by_flow = 2;     // a call's push, a return's pop
constexpr uint8_t pipe_stack_status_due = 4;  // (push) the cycle after a call's push
constexpr uint8_t pipe_stack_status_due2 = 8; // (push) the cycle after that
constexpr uint8_t pipe_stack_by_irq = 16;     // (push) a call at an interrupt's vector
constexpr uint8_t pipe_stack_by_flow_sr = 4;  // (pop) a return that restores sr
constexpr uint8_t pipe_stack_sr_due = 8;      // (pop) the cycle after it
constexpr uint8_t pipe_stack_sr_due2 = 16;    // (pop) the cycle after that
constexpr uint8_t pipe_stack_call_undo = 32;  // (pop) a conditional call's push taken back
constexpr uint8_t pipe_stack_after_push_pop = 128; // (pop) the cycle after a pop made with the push ahead
// First half, inside pipe_stack_first_terms: the call's push or the
// return's pop, and the return address on ssh_bus.  A conditional call
// (jscc, bscc) pushes in its jump step as jsr does, before its condition
// settles; when the condition fails, two cycles on, the push is taken
// back: sp and sc count down and the entry gets back the words the push
// wrote over.
void pipe_stack_flow_terms(cycle_ctx *ctx);
// First half: the target of a return, the top entry of ssh.
uint32_t pipe_stack_return_target(cycle_ctx *ctx);
// Second half, inside pipe_stack_second_after: the words a call writes
// into the new top entry, the sr a return restores.
void pipe_stack_flow_data(cycle_ctx *ctx);
// Second half, after the status settle loop: rti's sr once more in the
// two cycles after its pop, over the flags of the instructions before it
// that reach sr only then.
void pipe_stack_second_late(cycle_ctx *ctx);

// The stack extension (omr SEN): the on-chip stack keeps at most fourteen
// entries; a push past them moves the oldest entry out to memory at ep
// (its ssl word at ep, its ssh word at ep + 1, ep counting up by two), and
// a pop that leaves fewer than two entries on chip while entries lie out
// brings the newest of them back below the bottom entry (ep counting
// down).  sc counts the entries on chip, sp all of them; each move sets
// WRP.  Memory is X, or Y with omr XYS.  Made once a cycle, in the last
// pass of the second half, after every push and pop of the cycle (a
// loop's two entries included).
void pipe_stack_extension_moves(cycle_ctx *ctx);

// The transfers take their cycles afterwards, in decode-B sequences that
// the instruction next in decode waits behind (cycle_ctx::ext_owed): a
// spill of n entries runs 1 + 2n steps (ep's address, then the ssl and
// the ssh word of each entry), a fill of n entries 2n (the two words of
// each).  The stack-limit term L starts a spill while entries are owed
// out; the extension term X a fill while entries are owed in and none
// out.
constexpr uint32_t ext_owed_out = 0xff, ext_owed_in = 0xff00;
uint8_t pipe_stack_ext_limit(const cycle_ctx *ctx);
uint8_t pipe_stack_ext_term(const cycle_ctx *ctx);
// The merged word is a step of a transfer sequence (unit 1 on ep).
bool pipe_stack_ext_step(const cycle_ctx *ctx);
