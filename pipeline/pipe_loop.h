// The hardware-loop terms of the pipeline: rep, do and enddo.
//
// rep loads lc with its count and saves lc's old value; the instruction
// after it then runs lc times.  Each time the repeated instruction ends
// while lc is above 1, decode takes its word again from ibuf (where it was
// kept as it entered) in place of the word on pdb, the fetch stays where
// it is, and lc counts down; the last run lets the next word in, and lc
// gets its saved value back.  A count of 0 (rep's or do's) skips the next
// instruction or the loop: the loading step has the fetch read the word
// after it onto pdb in place of the skipped one.
#pragma once

#include "pipeline/cycle_ctx.h"

// First half, both passes: the repeated instruction ends and runs again
// (rep_take), which decode's ibuf path then takes.
void pipe_loop_take(cycle_ctx *ctx);
// First half, second pass, at the completion chain: `entered` says that an
// instruction entered decode in this half.  Counts the repeat down, ends
// it, keeps the repeated word as it enters, and arms a repeat on rep's
// loading step.
void pipe_loop_tail(cycle_ctx *ctx, bool entered);
// The count a rep or do word loads: its 12-bit immediate, the register
// that bits 8-13 name as the read port gives it, or the memory word its
// first step read.
uint32_t pipe_rep_count(cycle_ctx *ctx, uint32_t word);

// First half, second pass, beside pipe_loop_tail: do's extension word as
// it passes pdb, the loop's start on do's loading step (M3 "do_load"), the
// end of a turn when the instruction after the loop's last one enters
// decode, and the fetch's copy of the loops again after a flush.
void pipe_loop_do_terms(cycle_ctx *ctx, bool entered);
// First half, brkcc's break steps (M3 "loop_break", its third and
// fourth): the condition of its bits 0-3 holds on sr, so it breaks out:
// the step is a jump's to the word after la (*target), and the tail's
// loop terms end the loop as enddo's do (in a loop or not, as fast mode's
// loop end pops the two entries).  Decided once, in the third step, or
// in the fourth while an operation of the data ALU right before still
// has its condition codes on the way there (the refill then costs a
// cycle).  A half evaluated again keeps the decision and the target,
// though the loop has been left by then.
bool pipe_loop_break_due(cycle_ctx *ctx, uint32_t *target);
// brkcc has decided to break out (the loop left or still to leave).
bool pipe_loop_broke_out(const cycle_ctx *ctx);
// The stall report: once, in a cycle after a break that was put off a step.
bool pipe_loop_break_put_off(cycle_ctx *ctx);
// Second half, at the program address: the fetch has just asked for the
// word at la of the innermost loop it is in; while turns are left the
// next address is the loop start (true, *target), else it goes on.
bool pipe_loop_fetch_turn(cycle_ctx *ctx, uint32_t *target);
// Second half, a conditional jump's condition failed: the fetch goes on
// after the two words it kept behind the jump (ibuf_pc, ibuf_alt_pc).
// Returns the next fetch address: the word after the last kept one, or
// the loop's start when that word is la with turns left.  The fetch's
// record of the innermost loop is rebuilt from the kept words, since the
// jump's target fetch flushed the turns it had counted on them: a kept
// word at the start right behind one at la is a turn already begun, one
// at la + 1 left the loop (and the last kept word may then be the outer
// loop's la, where the fetch turns by that loop's record).
uint32_t pipe_loop_after_kept(cycle_ctx *ctx);
// Second half, when the fetch address is loaded: the turn decided above
// was taken (one turn fewer left, or the fetch has left the loop).
void pipe_loop_fetch_went(cycle_ctx *ctx);
// A move has written lc (from `before` to `after`) or la: the fetch's copy
// of the innermost loop follows, keeping the turns it has begun ahead of
// the program.
void pipe_loop_lc_written(cycle_ctx *ctx, uint32_t before, uint32_t after);
void pipe_loop_la_written(cycle_ctx *ctx, uint32_t la);
// The loop-move hazard (cycle_flow_signals::loop_end_hz): a move into la
// or lc is in flight on port 1 (`move`) while a loop runs, and its write
// lands in this cycle (`write`).  The instruction after the move waits in
// decode (loop_hz_wait) until the write, and the write's cycle flushes it
// as a jump's step does and fetches it again (loop_hz_refetch): the fetch
// decided the turns at la behind the move with the loop's old la and lc.
// The cycle after the refetch (loop_hz_refilled) flushes the word behind
// it as a jump's second does; both cycles report as the wait's.  Only an
// instruction that entered behind the move while it was in flight
// (loop_hz_entered) is fetched again.
// The same wait and refetch serve an instruction with a second word that
// enters decode at la of the innermost loop while the fetch has turned
// back at la (pipe_loop_la_word_waits): loop_hz_la_due, set as it enters,
// makes the next cycle the refetch's (loop_hz_la_word).
constexpr uint8_t loop_hz_wait = 1, loop_hz_refetch = 2, loop_hz_refilled = 4, loop_hz_entered = 8;
constexpr uint8_t loop_hz_la_due = 16, loop_hz_la_word = 32;
uint8_t pipe_loop_move_hazard(cycle_ctx *ctx, bool move, bool write);
// First half, at the interlock (`starts`: an instruction enters decode):
// the entering instruction has a second word and stands at la of the
// innermost loop, which the fetch has turned at.  The turn belongs after
// the second word, but the fetch compares the words it asks for with la
// and cannot tell an instruction's first word from an extension word:
// decode tells it once the word is in (the loop's record keeps it for the
// later turns, ext_at_la), and the words fetched after la are wrong.  The
// instruction waits in decode (true) and the next cycle fetches it again.
bool pipe_loop_la_word_waits(cycle_ctx *ctx, bool starts);
// The refetch's program address: the instruction waiting in decode.
uint32_t pipe_loop_refetch_address(const cycle_ctx *ctx);

// Second half, at the completion chain: the instruction at `pc` (with its
// second word when `two`) completes while decode still holds it.  When it
// ends a turn of the innermost loop with turns left (its words hold la,
// lc above 1 or a forever loop), the pc after it is the loop's start
// (true, *start).
bool pipe_loop_turn_after(const cycle_ctx *ctx, uint32_t pc, bool two, uint32_t *start);

// After a pipeline restart at pc: the fetch's record of the loops it is in,
// from the pipeline's own la, lc, sr and system stack (none when sr's loop
// flag is clear, or when the top of the stack is not the innermost loop's
// entry, as in a routine called from a loop).  `held_before`: pc was in
// the innermost loop before the registers were written (the restart
// follows a debugger write; pipe_loop_holds_pc asked then), so the loops
// are kept whatever start the written top of the stack gives.
void pipe_loop_restart(cycle_ctx *ctx, bool held_before = false);
// Whether pc lies in the body of the innermost loop that the registers
// (sr's loop flag, la, sp) and the system stack's high words describe, as
// the restart decides it (the core's file or the pipeline's: the loop
// flag is the same bit in both layouts of sr).
bool pipe_loop_holds_pc(const uint32_t *regs, const uint32_t *ssh, uint32_t pc);
// After a pipeline restart at pc in the middle of a rep: the repeat of the
// word at pc armed again (call before pipe_loop_restart).
void pipe_rep_restart(cycle_ctx *ctx);

// First half: an interrupt's vector may replace the words fetched behind
// the instruction in the merged step as far as the loops are concerned:
// no loop runs, or the instruction ends before la of the innermost one
// and the fetch has not passed la (a turn it made is undone by the
// flush), or it ends at la with the fetch turned back to the start
// (pipe_loop_irq_turn_return).
bool pipe_loop_irq_may_enter(const cycle_ctx *ctx);
// First half: the instruction in the merged step is the last of a turn
// of the innermost do loop (its last word at la, not a jump) and the
// fetch has turned back to the loop's start, turns being left: an
// interrupt behind it returns to the start (0x10000 | start; lc counts
// the turn when the vector's first word enters).  0 otherwise.
uint32_t pipe_loop_irq_turn_return(const cycle_ctx *ctx);
// First half: the step after the one that asked to end "after the next
// step" (a two-word instruction with a long immediate: this step takes
// the extension word), its instruction the last of a turn of the
// innermost loop with the fetch turned back to the start
// (pipe_loop_irq_turn_return).  No step of such an instruction carries
// the decode words' "end", the next one starting in the cycle after:
// for an interrupt's vector this step ends it, so a body of that one
// instruction is left between turns as other bodies are.
bool pipe_loop_ext_step_ends_turn(const cycle_ctx *ctx);
// First half: the word in the merged step is a one-word do loop's (run
// as a repeat) with turns left, and an interrupt's vector is due behind
// it: the word does not run again now, and the interrupt returns to it.
bool pipe_loop_word_interrupted(cycle_ctx *ctx);
// The read port reads la or sr: the loop ended by the instruction whose
// read this is has replaced them, and the read takes the word as the
// loop left it, la the loop's own, sr with the loop flag (true, *value,
// in the read port's layout; for sr its loop flags alone).
bool pipe_loop_read_owed(cycle_ctx *ctx, uint32_t reg, uint32_t *value);
// First half: trap at `pc` starts its vector fetch, and pc is la of the
// innermost do loop with turns left: the vector returns to the loop's
// start, as the fetch would have gone on after la (0x10000 | start).  A
// loop of that one word returns to the trap itself.  0 otherwise (the last
// turn goes on after la, the word after the trap).
uint32_t pipe_loop_trap_turn_return(const cycle_ctx *ctx, uint32_t pc);
