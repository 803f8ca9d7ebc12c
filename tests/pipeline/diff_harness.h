// The differential harness: one program, with the same data and registers,
// on two devices of one type, device 0 in fast mode and device 1 in the
// cycle model (mode 0).  Both run until the program's instructions and the
// four nops after them have completed (a program with jumps: the
// instructions of its path); then the two runs are compared:
//
//   at every instruction boundary  the executed address and words, the
//                                  instruction counter, the registers of
//                                  the instruction-level model, and the
//                                  reads its step made (in the cycle model
//                                  answered by the pipeline's own reads;
//                                  one the pipeline had not made is a
//                                  difference of its own)
//   per space                      the memory writes in their order
//   at the end                     all data and program memory, and the
//                                  pipeline's own register file against
//                                  the registers (after the nops drained it)
//
// Cycle counts, stall reports and pins are not compared; nor the low byte
// of vba (the vector latch) or address-register bits above 15 in 16-bit
// mode.  The cycle model's run also yields its cycles per boundary and its
// stall reports, for the timing rules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A register value to load before the run: the register's core number and
// its words as dev_reg_write takes them.
struct diff_reg {
    int reg;
    uint32_t value[3];
};

// An interrupt request raised during a run: bits of the core's pending
// word A (irq_pend_a) set from outside, as a pin's edge would.  The cycle
// model gets them after `cycle` cycles of its run and takes the interrupt
// where its pipeline can; fast mode gets them just before the instruction
// after which the cycle model entered the vector (vba + `vector`), so that
// both take the interrupt at the same instruction and the runs compare as
// usual.  A request the cycle model never entered is raised in fast mode
// after as many instructions as the cycle model had completed at its cycle.
// With `pins_low`, the request is a level instead: those lines of pin
// group 0 (bit 0 irqa) go low at the same times and stay low, and the
// core's own sampling finds the edge (stop is left only by irqa's level).
// `pend_b` sets bits of pending word B (irq_pend_b) the same way.
struct diff_irq {
    uint32_t pend_a = 0;
    int cycle = 0;
    uint32_t vector = 0;
    uint32_t pins_low = 0;
    uint32_t pend_b = 0;
    // A register group's request of this vector offset instead (nonzero):
    // the type's first group that takes part in arbitration is scripted
    // (its irq_pending answers the vector until its irq_ack comes, its
    // level is iprp bits 0-1, its registers and clock stay its own).
    uint32_t group_vector = 0;
    // On the bare core instead (nonzero): the request lines mirqn0-11 of
    // this mask go to level 1 with vab = vector / 2, as an interrupt
    // controller drives them, and fall again once the vector's first word
    // has completed.  An interrupt controller drives on vab the vector of
    // the line the core acknowledges (pivsse).
    uint32_t bare_lines = 0;
    // On the bare core (true): the non-maskable request mnmirq goes to
    // level 1 in the same way (its acknowledge is pinmivse).
    bool bare_nmi = false;
    // On a type with a pin-level bus instead (nonzero): device line
    // `bus_line` - 1 (0-2) requests.  In the cycle model its request word
    // (bus word 18) goes low with the vector / 2 on word 22, in fast mode
    // the device line rises (pin group 22); both fall back once the
    // vector's first word has completed.
    uint32_t bus_line = 0;
    // On a type with a pin-level bus instead (true): the bus's
    // non-maskable request.  In the cycle model word 19 goes low and the
    // requester drives the vector / 2 on word 22 (again whenever the
    // non-maskable acknowledge, word 24, is up) until the vector's first
    // word has completed.  Fast mode has no such line: the type's first
    // requesting register group (scripted as for group_vector) requests
    // the vector at top priority, above any mask, until its acknowledge.
    bool bus_nmi = false;
    // A request the cycle model raises itself (the illegal-instruction
    // request of an undefined word): nothing is raised there from outside;
    // fast mode, whose rule runs such a word as nop, gets `pend_a` just
    // before the instruction after which the cycle model entered the
    // vector, as for a request from outside.  (The stack error needs no
    // entry here: both models enter vector 2 by themselves, right behind
    // the instruction that set the error in.)
    bool model_raises = false;
    // A request the cycle model never entered: fast mode gets it after
    // this many instructions instead (-1: as many as the cycle model had
    // completed at its cycle).  A run with a debugger edit names the place
    // where the model took the request without the edit: the edit made at
    // that boundary holds it off in both models or in neither.
    int unentered_after = -1;
};

// A debugger write of a core register made once the run has completed
// `after` instructions (at least 1): in the cycle model through the
// register group while later instructions are in flight, in fast mode at
// the same boundary.  The boundary's own comparison sees the old value.
struct diff_edit {
    int after;
    int reg;
    uint32_t value[3];
};

struct diff_program {
    std::vector<std::string> lines; // source lines, assembled from origin
    std::vector<uint32_t> words;    // or the words themselves (when lines is empty)
    std::vector<diff_reg> regs;     // loaded in order, before pc
    // Further code (interrupt vectors, handlers): lines assembled at each
    // address, written on both devices beside the program.
    std::vector<std::pair<uint32_t, std::vector<std::string>>> code;
    uint32_t origin = 0x40;
    uint32_t data_seed = 1; // the X and Y data below data_words
    // Where the seeded X and Y data and the compared data memory start
    // (external memory on a type that has it), and the unified external
    // memory mode of both devices.
    uint32_t data_base = 0;
    uint32_t unified = 0;
    int cycles_per_insn = 40; // the cycles a run may take per instruction
    // A program with jumps: the instructions it completes on its path, in
    // place of its words and the four nops.  Such a program ends in a jump
    // to itself, whose turns drain the pipeline as the nops do.
    int path = 0;
    // Interrupt requests raised during the run (see diff_irq).
    std::vector<diff_irq> irqs;
    // Register edits during the run (see diff_edit).
    std::vector<diff_edit> edits;
    // Compare the pc each device shows after every boundary too (where a
    // breakpoint on the pc stops): after trap, and behind the instruction
    // an interrupt's vector came behind, the vector's address.
    bool shown_pc = false;
};

// What a run of the cycle model showed of its timing.
struct diff_timing {
    int start_cycle = 0;                   // the device's cycle counter before the run
    std::vector<int> done_cycles;          // the counter after each instruction's completion
    std::vector<int> report_cycles;        // the cycle of each stall report
    std::vector<std::string> report_words; // and its word
    std::vector<uint32_t> retired;         // the address of each completed instruction
    std::vector<uint32_t> words;           // its first word
    std::vector<uint32_t> next_words;      // and the word after it
    // The instructions (indexes) a vector came behind that the program
    // did not ask for (the stack error's): the vector's first word
    // completes a fixed four cycles after each (the restart's refill).
    std::vector<int> vector_behind;
};

struct diff_result {
    // The differences found, by what was compared (empty: the runs agree).
    std::vector<std::string> differences; // runs, boundaries, writes and memory
    std::vector<std::string> drained;     // the pipeline's register file after the drain
    int instructions = 0;                 // boundaries compared (the stack error's vector words aside)
    // Per request of the program: the instruction (boundary index) after
    // which the cycle model entered its vector, -1 when it never did.
    std::vector<int> irq_entries;
    // The instructions (boundary indexes) after which the cycle model
    // entered the stack-error vector (vba + 2): its instruction-level step
    // entered it and the model restarted there.
    std::vector<int> stack_error_entries;
    // Per request: the cycles from its raising to the completion of the
    // vector's first word, in the cycle model and in fast mode (where it
    // is raised at the boundary the cycle model entered behind); -1 when
    // not entered or raised by the cycle model itself.
    std::vector<int> irq_cycles_model, irq_cycles_fast;
    // The acknowledges the scripted register group received in each model
    // (one per interrupt taken from it).
    int group_acks_model = 0, group_acks_fast = 0;
    // The cycle model's pin-level bus words at the end of the run (all
    // ones when the type has none): request lines (18), acknowledge select
    // (23) and the non-maskable acknowledge (24).
    uint32_t bus_lines_model = ~0u, bus_ack_model = ~0u, bus_nmi_ack_model = ~0u;
    diff_timing timing;
    bool ok() const { return differences.empty() && drained.empty(); }
    // The instruction-level model of the cycle model's device agrees with
    // fast mode at every boundary, in its writes and in memory.
    bool lockstep_ok() const { return differences.empty(); }
    std::string text() const; // the first differences, one a line
};

// Words of X and Y data filled from the seed, at 0 .. data_words - 1.
constexpr uint32_t diff_data_words = 0x100;
// The nops that end every program.
constexpr int diff_drain_nops = 4;

// Runs the program on two devices of the type (0 and 1, created afresh and
// deleted afterwards) and compares them.  The program's lines are
// assembled at origin; the four nops follow.
diff_result diff_run(const char *type, const diff_program &p);

// The instructions the program completes in fast mode alone (device 0,
// none of its requests raised) until the instruction at `end` has
// completed once, that instruction included; -1 when the run does not get
// there in `max_cycles` cycles.  A generated program with loops and jumps
// learns its path from it: its end is a jump to itself.
int diff_fast_path(const char *type, const diff_program &p, uint32_t end, int max_cycles);

// A failing program made smaller: instructions are taken out one at a time
// (the four nops stay) while `fails` still holds for the run on `type`,
// until no single instruction can go.  Works on the program's lines or,
// when it has none, on its words (a two-word form goes as a whole).
diff_program diff_shrink(const char *type, const diff_program &p,
                         const std::function<bool(const diff_result &)> &fails);
// The program as text: its registers loaded, then one instruction a line
// (words disassembled), for a failure message or a directed case.
std::string diff_program_text(const diff_program &p);

// The timing rules of the cycle model, checked on a run: each row names
// a rule and the part of the model that forces it.
struct diff_timing_rule {
    const char *name;
    const char *forced_by;
};
extern const diff_timing_rule diff_timing_rules[];
extern const int diff_timing_rule_count;
// The rules the run breaks, as differences (an empty list: it keeps them).
std::vector<std::string> diff_check_timing(const diff_timing &t);
// The cycles the run took beyond the three restart completions and its
// instructions' counts.
int diff_hazard_cycles(const diff_timing &t);

// The cycles from an interrupt request to the completion of the first
// instruction at its vector, per case of the exception corpus: the fewest
// and the most over the case's programs and request times, in the cycle
// model and in fast mode (raised at the boundary the cycle model entered
// behind, so its figure is the counts of that instruction and of the
// vector's first word).  `forced_by` says what sets the mode-0 span.
struct diff_irq_timing {
    const char *name;
    int model_min, model_max;
    int fast_min, fast_max;
    const char *forced_by;
};
extern const diff_irq_timing diff_irq_timings[];
extern const int diff_irq_timing_count;
// The row of the named case, or null.
const diff_irq_timing *diff_irq_timing_row(const char *name);

// The device types every corpus runs on.  By default four: the bare core,
// two types with the standard memory map and one with a pin-level bus.
// DSP_FUZZ_TYPES in the environment widens or narrows the list for a run
// by hand: "all" for every device type, or names separated by commas
// ("dogwood-c,dogwood-q"); a name that is no device type makes every run
// on it fail.
struct diff_type_list {
    const char *const *begin() const;
    const char *const *end() const;
};
extern const diff_type_list diff_types;
// Every device type, in the order of their letters.
extern const char *const diff_all_types[15];
