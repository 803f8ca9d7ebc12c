// The timing rules of the cycle model, checked on the runs of the
// differential harness.  An instruction without hazards takes the base
// count of its timing row (the conditional count for a conditional form),
// at least one cycle per program word; the first instruction after a
// restart completes after the three completions of the flushed pipeline;
// over a run, the cycles beyond those counts are the stall-reported ones.
// The last instruction's count is the one no later completion measures
// (the program ends in one-cycle nops or in a jump to itself).  An indexed (Rn+Nn) or
// pre-decremented -(Rn) address is formed in a decode step before the
// access (one cycle more), as is a long absolute one from the second word;
// the instruction completes two cycles after its last step, so that
// cycle shows before its completion, not after.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/insn_check.h"
#include "core/insn_class.h"
#include "core/insn_decode.h"
#include "kernel/device.h"
#include "pipeline/pipe_decode.h"
#include "pipeline/pipe_ws.h"
#include "tests/pipeline/diff_harness.h"

// clang-format off
const diff_timing_rule diff_timing_rules[] = {
    {.name = "base count",      .forced_by = "the instruction's timing row; internal memory, no hazard"},
    {.name = "program words",   .forced_by = "one fetch per word: the count is at least the words"},
    {.name = "stall reports",   .forced_by = "each reported cycle (agu, dalu, cont, stall, ws) adds one"},
    {.name = "restart",         .forced_by = "three completions of the flushed pipeline precede the first"},
    {.name = "peripheral move", .forced_by = "movep between a peripheral register and memory: a step for the read, one for the write (one more); the immediate takes its two words' steps; at a long address three steps (one more than the words), memory read first showing the word's step before the completion; with P memory three steps (two more), memory first an empty address step first, shown before the completion, at a long address as with X or Y memory there; through (Rn+Nn) or -(Rn) (either direction) an address step first (two more), shown before the completion"},
    {.name = "stack transfer",  .forced_by = "with the stack extension on, the entries a push sends out to memory or a pop brings back take decode-B steps of their own before the next instruction's first step: 1 + 2n for n sent out at once (ep's address, then each entry's ssl and ssh word), 2 for each entry brought back; every step reported (agu), fast mode counting none; an instruction behind a move into ssh that sends one out waits for its push to land first (agu) (StackExtension.TransferCyclesInFull)"},
    {.name = "vector entry",    .forced_by = "the stack error's vector, entered right behind the instruction that set the error in: the pipeline restarts at the vector as that instruction completes (the words fetched behind it dropped), and the vector's first word completes four cycles after it"},
    {.name = "address step",    .forced_by = "an (Rn+Nn), -(Rn) or (Rn+displacement) address takes a decode step of its own (one more; (Rn+xxxx)'s extension-word step shows before the completion too); it and the step of a long absolute word (a parallel move, movec, movem) show before the completion; bset, bclr and bchg at a long absolute address take the word in a step of their own (one more), shown before the completion"},
};
// clang-format on
const int diff_timing_rule_count = int(sizeof diff_timing_rules / sizeof diff_timing_rules[0]);

namespace {

// The cycles an instruction takes without hazards: its base count, at
// least its words.
int base_cycles(uint32_t w1, uint32_t w2) {
    decoded_insn d{};
    d.opcode = int32_t(w1);
    d.ext_word = int32_t(w2);
    uint32_t illegal = 0;
    core_decode_insn(d, 0x300, 0, &illegal);
    const int base = int(pipe_base_extra(d)) + 1;
    const int words = (d.flags & insn_flag_two_word) ? 2 : 1;
    return base > words ? base : words;
}

// The address step of an instruction: an operand addressed (Rn+Nn),
// -(Rn) or (Rn+displacement), which costs a cycle of its own, or a long absolute address, whose
// step is the second program word's.  The instruction completes two
// cycles after its last step, so the step shows before its completion.
struct address_step {
    int before; // cycles that show before the instruction's completion
    int extra;  // cycles beyond its base count
};

address_step address_steps(uint32_t w1, uint32_t w2) {
    decoded_insn d{};
    d.opcode = int32_t(w1);
    d.ext_word = int32_t(w2);
    uint32_t illegal = 0;
    core_decode_insn(d, 0x300, 0, &illegal);
    // A word the legality check refuses runs as a one-word nop.
    if (core_insn_check(w1, 0, 0, 0) == insn_check_illegal) return {0, 0};
    // movep between a peripheral register and memory reads in one step and
    // writes in a second: one cycle beyond a move's count, after the
    // instruction's completion.
    // With an extension word: the immediate is written in the step that
    // takes it.  At a long address both directions take three steps: memory
    // read first takes the word in an address step of its own, shown before
    // the completion, then the read and the write; a peripheral read first
    // takes the word with the read, writes in the second step and ends
    // after an empty third (one cycle more).
    const insn_class c1 = core_insn_class(w1);
    const bool ea_memory = c1 == 65 || c1 == 176 || c1 == 177;
    const uint32_t field = (w1 >> 8) & 0x3c; // register 1-3 as 0, 5-7 as 4
    // The immediate is no memory operand, with P memory's forms too.
    if ((ea_memory || c1 == 66 || c1 == 180) && field == 0x34) return {0, 0};
    if (ea_memory && field == 0x30) return (w1 & 0x8000) ? address_step{1, 1} : address_step{0, 1};
    const bool two_step = ((w1 >> 11) & 5) == 5; // (Rn+Nn), -(Rn)
    if (ea_memory && two_step) return {1, 2};
    // With P memory three steps in both directions, the program-memory
    // access in the second: memory first (bit 15 at $ffc0-$ffff, bit 14 at
    // $ff80-$ffbf) after an empty address step (shown before the
    // completion), peripheral first ending after an empty third.
    // Through (Rn+Nn) or -(Rn) (both ranges) the first step is an address
    // step in both directions (peripheral first reads beside it).
    // At a long address the steps of X or Y memory there (one more than
    // the words, memory first showing the word's step before the
    // completion).
    const bool p_memory = c1 == 66 || c1 == 180;
    const bool p_memory_first = w1 & (c1 == 180 ? 0x4000 : 0x8000);
    if (p_memory && field == 0x30) return p_memory_first ? address_step{1, 1} : address_step{0, 1};
    if (c1 == 66) return ((w1 & 0x8000) || two_step) ? address_step{1, 2} : address_step{0, 2};
    if (c1 == 180) return ((w1 & 0x4000) || two_step) ? address_step{1, 2} : address_step{0, 2};
    if (ea_memory) return {0, 1};
    // bset, bclr and bchg at the extension word's address: a step takes
    // the word before the read and the write (one more), shown before the
    // completion as an address step.  Bit numbers 24-31 run as a one-word
    // nop.
    const bool bit_change = c1 == 39 || c1 == 56 || c1 == 57;
    if (bit_change && ((w1 >> 11) & 7) == 6 && !(w1 & 0x400) && (w1 & 0x1f) < 24) return {1, 1};
    // btst there: the same step before the read, and a step after it in
    // which the tested bit reaches the carry (one more as well).
    if (c1 == 38 && ((w1 >> 14) & 3) == 1 && ((w1 >> 11) & 7) == 6 && !(w1 & 0x400) && (w1 & 0x1f) < 24)
        return {1, 1};
    for (const insn_operand *ops : {d.alu_operand, d.move_operand})
        for (int k = 0; k < 4; k++)
            if (ops[k].mode == opm_indexed_n || ops[k].mode == opm_pre_dec ||
                (ops[k].mode == opm_displaced && ops[k].space != ops_none)) { // not lua's
                // (Rn+xxxx): the step of the extension word shows before
                // the completion too.
                if (ops[k].mode == opm_displaced && (d.flags & insn_flag_two_word)) return {2, 1};
                return {1, 1};
            }
    // A mode-6 address field with register bit 2 clear takes its address
    // from the second word (with the bit set, the word is an immediate).
    // Words without a parallel move have no such field; the accumulator
    // stored beside the move of x0 or y0 into it (no bits 20-23) has.
    const bool move_field = ((w1 & 0xf00000) && !(w1 & 0x800000)) || pipe_exchange_move(w1);
    const bool long_absolute = move_field && ((w1 >> 11) & 7) == 6 && !(w1 & 0x400);
    if ((d.flags & insn_flag_two_word) && long_absolute) return {1, 0};
    // The moves without a parallel move whose memory address is the
    // extension word (movec x:, y:, movem p:) take it in a step of their
    // own before the access, as the parallel moves do.
    const insn_class c = core_insn_class(w1);
    const bool ext_address = c == 69 || c == 79 || c == 80 || c == 194 || c == 195;
    if (ext_address && ((w1 >> 8) & 0x3f) == 0x30) return {1, 0};
    return {0, 0};
}

// The stack error's vector: the cycle model restarts at it as the
// instruction that set the error in completes, whatever cycles of that
// instruction were still to run; the vector's first word completes this
// many cycles later (the restart's refill).
constexpr int stack_restart_cycles = 4;

} // namespace

int diff_hazard_cycles(const diff_timing &t) {
    if (t.done_cycles.empty()) return 0;
    // The last instruction's own count shows after the run (a closing jump
    // to itself takes more than a nop's one cycle): it counts one.
    int plain = 3;
    for (size_t k = 0; k < t.words.size(); k++)
        plain += (k + 1 < t.words.size() ? base_cycles(t.words[k], t.next_words[k]) : 1) +
                 address_steps(t.words[k], t.next_words[k]).extra;
    // The counter moves on after each cycle: a completion noted at n came
    // in cycle n - 1 of the run, the first cycle being 0.
    for (int behind : t.vector_behind)
        if (size_t(behind) + 1 < t.words.size()) {
            const size_t k = size_t(behind);
            plain += stack_restart_cycles - base_cycles(t.words[k], t.next_words[k]) -
                     address_steps(t.words[k], t.next_words[k]).extra;
        }
    return t.done_cycles.back() - t.start_cycle - plain;
}

std::vector<std::string> diff_check_timing(const diff_timing &t) {
    std::vector<std::string> out;
    if (t.done_cycles.empty()) return out;
    const int stalls = int(t.report_cycles.size());
    // A stack error's vector: the pipeline restarts at it as the
    // instruction that set the error in completes, and the instructions
    // fetched behind are dropped with their stalls (the refill's fixed
    // cycles hold those reported in the last cycles before the restart).
    int absorbed = 0;
    for (int behind : t.vector_behind)
        if (size_t(behind) + 1 < t.done_cycles.size()) {
            const int from = behind > 1 ? t.done_cycles[size_t(behind - 2)] - 1 : t.start_cycle;
            for (int r : t.report_cycles)
                if (r >= from && r < t.done_cycles[size_t(behind) + 1]) absorbed++;
        }
    const int hazards = diff_hazard_cycles(t);
    if (hazards > stalls || hazards < stalls - absorbed)
        out.push_back("the run took " + std::to_string(hazards) +
                      " cycles more than its instructions' counts, with " + std::to_string(stalls) +
                      " stall reports");
    if (stalls) return out;
    // Without hazards every completion is where the counts put it.  An
    // instruction completes a fixed two cycles after it started, so its
    // count shows as the distance from its completion to the next one's.
    const int first = t.done_cycles[0] - 1 - t.start_cycle;
    const int expect_first = 3 + address_steps(t.words[0], t.next_words[0]).before;
    if (first != expect_first)
        out.push_back("restart: the first instruction completed in cycle " + std::to_string(first) +
                      ", not " + std::to_string(expect_first));
    for (size_t k = 0; k + 1 < t.done_cycles.size(); k++) {
        const int took = t.done_cycles[k + 1] - t.done_cycles[k];
        const address_step here = address_steps(t.words[k], t.next_words[k]);
        int want = base_cycles(t.words[k], t.next_words[k]) + here.extra - here.before +
                   address_steps(t.words[k + 1], t.next_words[k + 1]).before;
        for (int behind : t.vector_behind)
            if (size_t(behind) == k)
                want = stack_restart_cycles - here.before +
                       address_steps(t.words[k + 1], t.next_words[k + 1]).before;
        if (took != want) {
            char where[64];
            snprintf(where, sizeof where, "instruction at $%06x", unsigned(t.retired[k]));
            out.push_back(std::string(where) + " took " + std::to_string(took) + " cycles, " +
                          std::to_string(want) + " by its count");
        }
    }
    return out;
}

// clang-format off
const diff_irq_timing diff_irq_timings[] = {
    {.name = "irqa in a row of increments", .model_min = 7, .model_max = 7, .fast_min = 2, .fast_max = 2,
     .forced_by = "arbitration, take and the vector fetch behind the next one-cycle instruction; the 2 refill cycles of the flushed words"},
    {.name = "irqb among two-word moves", .model_min = 7, .model_max = 11, .fast_min = 2, .fast_max = 2,
     .forced_by = "a request met by a two-word instruction enters behind its end"},
    {.name = "irqa among stalls", .model_min = 7, .model_max = 9, .fast_min = 2, .fast_max = 2,
     .forced_by = "a stalled instruction ends later, one more behind the stall itself"},
    {.name = "a device line of dogwood-g", .model_min = 7, .model_max = 7, .fast_min = 2, .fast_max = 2,
     .forced_by = "as irqa: the line's pending bit set from outside"},
    {.name = "further sources of dogwood-q and dogwood-j", .model_min = 7, .model_max = 7, .fast_min = 2, .fast_max = 2,
     .forced_by = "as irqa: the pending bits set from outside"},
    {.name = "the int_ pins of dogwood-q", .model_min = 8, .model_max = 8, .fast_min = 2, .fast_max = 2,
     .forced_by = "the pin's falling edge is sampled one cycle before its pending bit"},
    {.name = "a register group, fast", .model_min = 7, .model_max = 7, .fast_min = 2, .fast_max = 2,
     .forced_by = "as irqa: the group's irq_pending answers from the cycle the request is raised"},
    {.name = "a register group, long", .model_min = 7, .model_max = 7, .fast_min = 4, .fast_max = 4,
     .forced_by = "as long irqa"},
    {.name = "a bare core line, fast", .model_min = 7, .model_max = 7, .fast_min = 2, .fast_max = 2,
     .forced_by = "as irqa: the line is sampled through the arbitration, the vector from vab at the take"},
    {.name = "a bare core line, long", .model_min = 7, .model_max = 7, .fast_min = 4, .fast_max = 4,
     .forced_by = "as long irqa"},
    {.name = "a pin-level bus line, fast", .model_min = 7, .model_max = 7, .fast_min = 2, .fast_max = 2,
     .forced_by = "as fast irqa (the request word read at the arbitration, the vector word at the take)"},
    {.name = "a pin-level bus line, long", .model_min = 7, .model_max = 7, .fast_min = 4, .fast_max = 4,
     .forced_by = "as long irqa"},
    {.name = "a bus nmi, fast", .model_min = 7, .model_max = 7, .fast_min = 2, .fast_max = 2,
     .forced_by = "as a pin-level bus line (the non-maskable word read at the arbitration, the vector word at the take)"},
    {.name = "a bus nmi, long", .model_min = 7, .model_max = 7, .fast_min = 4, .fast_max = 4,
     .forced_by = "as long irqa"},
    {.name = "long irqa", .model_min = 7, .model_max = 7, .fast_min = 4, .fast_max = 4,
     .forced_by = "as a fast one to the call at the vector (fast mode: the call's 3)"},
    {.name = "long irqb", .model_min = 7, .model_max = 7, .fast_min = 4, .fast_max = 4,
     .forced_by = "as long irqa"},
    {.name = "irqa and irqb at once", .model_min = 7, .model_max = 17, .fast_min = 4, .fast_max = 4,
     .forced_by = "irqb first; irqa waits for the rti of irqb's handler"},
    {.name = "irqb nested in the irqa handler", .model_min = 7, .model_max = 8, .fast_min = 4, .fast_max = 4,
     .forced_by = "the higher level enters inside the handler as in a program"},
    {.name = "masked by sr until andi", .model_min = 8, .model_max = 12, .fast_min = 4, .fast_max = 4,
     .forced_by = "the request waits until andi has lowered the mask"},
    {.name = "a request during a rep", .model_min = 7, .model_max = 15, .fast_min = 4, .fast_max = 4,
     .forced_by = "the repeated instruction runs out first"},
    {.name = "a trap inside a long handler", .model_min = 7, .model_max = 7, .fast_min = 4, .fast_max = 4,
     .forced_by = "the request enters as long irqa; the trap comes later in its handler"},
    {.name = "do loops, fast", .model_min = 7, .model_max = 14, .fast_min = 2, .fast_max = 2,
     .forced_by = "inside a loop's body behind an instruction ending before la while the fetch has not passed la, or behind the one ending at la once the fetch turned back; else behind a later one (a long immediate's step, an inner loop's start or end)"},
    {.name = "do loops, long", .model_min = 7, .model_max = 14, .fast_min = 4, .fast_max = 4,
     .forced_by = "as do loops, fast"},
    {.name = "short do loops, fast", .model_min = 7, .model_max = 12, .fast_min = 2, .fast_max = 2,
     .forced_by = "a body of one to five words: as do loops, behind the next instruction (one ending at la returns to the start); a one-word body between its turns; a long immediate's step lets it wait for the next one, and one ending at la ends the turn once the fetch turned back (two long immediates in a row: the request met at the first waits for the second)"},
    {.name = "short do loops, long", .model_min = 7, .model_max = 12, .fast_min = 4, .fast_max = 4,
     .forced_by = "as short do loops, fast"},
    {.name = "around jumps, fast", .model_min = 7, .model_max = 9, .fast_min = 2, .fast_max = 6,
     .forced_by = "behind a jump's last step, the vector fetched in place of its target; a request met by a bit-test jump enters behind its end (fast mode: the jump's cycles come first)"},
    {.name = "around jumps, long", .model_min = 7, .model_max = 9, .fast_min = 4, .fast_max = 8,
     .forced_by = "as around jumps, fast"},
    {.name = "around calls and returns, fast", .model_min = 7, .model_max = 9, .fast_min = 2, .fast_max = 6,
     .forced_by = "behind a return's last step as behind a jump; behind a call's jump step (its push) too, the one-word jsr's and jscc's included (fast mode: the call's or return's cycles come first)"},
    {.name = "around calls and returns, long", .model_min = 7, .model_max = 9, .fast_min = 4, .fast_max = 8,
     .forced_by = "as around calls and returns, fast"},
    {.name = "wait, fast", .model_min = 10, .model_max = 15, .fast_min = 11, .fast_max = 11,
     .forced_by = "wait's nine steps; a request before the wait is reached waits for its last step (fast mode: wait's 10)"},
    {.name = "wait, long", .model_min = 10, .model_max = 15, .fast_min = 13, .fast_max = 13,
     .forced_by = "as wait, fast (fast mode: wait's 10 and the call's 3)"},
    {.name = "wait, irqa masked, irqb later", .model_min = 10, .model_max = 10, .fast_min = 11, .fast_max = 11,
     .forced_by = "the masked request leaves the core waiting; irqb wakes it"},
    {.name = "stop, fast", .model_min = 11, .model_max = 15, .fast_min = 11, .fast_max = 11,
     .forced_by = "irqa low is sampled one cycle later than a pending bit; then as wait"},
    {.name = "stop, long", .model_min = 11, .model_max = 15, .fast_min = 13, .fast_max = 13,
     .forced_by = "as stop, fast"},
    {.name = "other lines: nested, rising priority", .model_min = 7, .model_max = 8, .fast_min = 2, .fast_max = 4,
     .forced_by = "a further source, device line or word-B line of dogwood-q, -g, -j at level 1 (long), irqb at level 2 (fast) entered inside its handler; as irqb nested in the irqa handler"},
    {.name = "other lines: two at once", .model_min = 7, .model_max = 16, .fast_min = 2, .fast_max = 4,
     .forced_by = "the first taken enters as one alone; the other waits for the rti of its handler (word B's line first on dogwood-j)"},
    {.name = "other lines: masked by sr until andi", .model_min = 7, .model_max = 12, .fast_min = 2, .fast_max = 4,
     .forced_by = "as masked by sr until andi (the bare core's line and the extra lines, a fast handler; fast mode: behind andi its cycles come first)"},
    {.name = "other lines: during a rep", .model_min = 10, .model_max = 15, .fast_min = 2, .fast_max = 2,
     .forced_by = "as a request during a rep"},
    {.name = "other lines: during a do loop", .model_min = 7, .model_max = 9, .fast_min = 2, .fast_max = 2,
     .forced_by = "as do loops, fast"},
    {.name = "other lines: among two-word moves", .model_min = 7, .model_max = 11, .fast_min = 2, .fast_max = 2,
     .forced_by = "as irqb among two-word moves"},
    {.name = "other lines: among stalls", .model_min = 7, .model_max = 9, .fast_min = 2, .fast_max = 2,
     .forced_by = "as irqa among stalls"},
    {.name = "other lines: a trap inside a long handler", .model_min = 7, .model_max = 7, .fast_min = 4, .fast_max = 4,
     .forced_by = "as a trap inside a long handler"},
    {.name = "other lines: wait", .model_min = 10, .model_max = 14, .fast_min = 11, .fast_max = 11,
     .forced_by = "as wait, fast"},
    {.name = "two requests: at once, bare core", .model_min = 7, .model_max = 19, .fast_min = 2, .fast_max = 2,
     .forced_by = "the first taken enters as one alone; the other is arbitrated once the first's interrupt sequence has run out, eleven cycles (a line's latched flag is 0), and enters behind the first's two words"},
    {.name = "two requests: at once, dogwood-d", .model_min = 7, .model_max = 16, .fast_min = 2, .fast_max = 2,
     .forced_by = "as on the bare core, the sequence of a latched irq eight cycles"},
    {.name = "two requests: the second inside a long handler, bare core", .model_min = 7, .model_max = 7,
     .fast_min = 2, .fast_max = 4,
     .forced_by = "the second request comes while the handler's nops run: entered as one alone (any level: sr is not consulted; fast mode: a nop's or the call's cycles first)"},
    {.name = "two requests: the second inside a long handler, dogwood-d", .model_min = 7, .model_max = 7,
     .fast_min = 2, .fast_max = 4, .forced_by = "as on the bare core, for a higher level"},
    {.name = "two requests: the second behind the handler's rti, dogwood-d", .model_min = 7, .model_max = 13,
     .fast_min = 2, .fast_max = 4,
     .forced_by = "an equal or lower level waits under the mask until the rti restores sr; behind the return as behind a jump"},
    {.name = "wait, a register group, fast", .model_min = 10, .model_max = 15, .fast_min = 11, .fast_max = 11,
     .forced_by = "a scripted register group's request (a timer's overflow) wakes the core as irqa does"},
    {.name = "wait, a register group, long", .model_min = 10, .model_max = 15, .fast_min = 13, .fast_max = 13,
     .forced_by = "as wait, a register group, fast (fast mode: wait's 10 and the call's 3)"},
};
// clang-format on
const int diff_irq_timing_count = int(sizeof diff_irq_timings / sizeof diff_irq_timings[0]);

const diff_irq_timing *diff_irq_timing_row(const char *name) {
    for (const diff_irq_timing &row : diff_irq_timings)
        if (strcmp(row.name, name) == 0) return &row;
    return nullptr;
}
