// The records of the steady loops of one device (pipeline/steady.h): the
// watcher's ring of completed instructions, the recorded iterations of a
// loop being learnt, the loop once learnt, the checkpoints and the undo
// log of a stretch, and what a catch-up keeps of the device around its
// replay.
//
//   watching --(the instructions repeat)--> learning --(trials agree)--> ready
//   ready --(at the loop's head)--> running --(catch-up)--> watching
//   watching, learning --(the kept loop's head, its key holding)--> running
//
// Everything is allocated once with the record (the per-cycle path
// allocates nothing).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/device.h"
#include "kernel/display_state.h"
#include "pipeline/cycle_ctx.h"

struct fsim_cache;

constexpr int steady_watch_steps = 512; // the watcher's ring (a power of two)
constexpr int steady_max_steps = 256;   // instructions of one iteration at most
constexpr int steady_max_cycles = 1024; // cycles of one iteration at most
constexpr int steady_points = 4;        // checkpoints kept
constexpr int steady_undo_max = 1 << 16;
constexpr int steady_patch_max = 1024;
constexpr int steady_ring_max = 64; // regions whose access rings a checkpoint keeps
constexpr int steady_pin_groups = 32;      // pin groups a cycle's record covers
constexpr int steady_pin_recs = 4096;      // pin changes of one iteration at most
constexpr int steady_max_paths = 4;        // paths a turn of one loop may take

enum steady_mode : uint8_t {
    steady_watching,
    steady_learning,
    steady_ready,
    steady_running,
    steady_off, // gave up on this device until it is told to forget
};

// An instruction the model completed, as the watcher keeps it.
struct steady_seen {
    uint32_t addr;
    uint32_t cycle;
};

// One completed instruction of an iteration: its address and words, what
// decides its flow and timing as the registers give it before it
// (steady_outcome), where the flow went after it, and the words of the
// instruction-level model after it.
struct steady_step {
    uint32_t addr, w1, w2;
    uint32_t outcome;
    uint32_t report_pc; // the reported pc the step wrote
    uint32_t next_pc, insn_pc, reg_pc;
    // Its operands that access memory: bit i move_operand[i], bit 4 + i
    // alu_operand[i] (steady_memory_operands).
    uint32_t memory_operands;
};

// On a type whose coprocessors' edges stand parked beside the core, the
// core's hold word (bus word 7) and data word (bus word 5) as a cycle
// left them, which the stretch puts back on the bus and gives the parked
// models (core_pins_park_held).  The hold word depends on the path alone
// (the stores' holds); the data word is a register's value moved over
// the data bus, so the learning finds where it comes from: the word the
// cycle began with (no drive), a register of the instruction-level file
// as it stands at the cycle's end, or a constant.  `regs` keeps the
// registers that held the word in every turn of the path so far, `value`
// the first turn's word.
enum steady_data_source : uint8_t { steady_data_kept, steady_data_reg, steady_data_const };
constexpr uint8_t steady_data_driven = 1, steady_data_changed = 2, steady_data_varied = 4;
struct steady_bus_word {
    uint32_t hold, value;
    uint64_t regs;
    uint8_t seen;   // steady_data_driven | _changed | _varied over the turns
    uint8_t source; // steady_data_source, once the loop is learnt
    uint8_t reg;    // the register of steady_data_reg
};

// One cycle of an iteration: the device pc after the core's part of it,
// the run flags the core set, the instruction it completed (-1 none), its
// stall word (index + 1, 0 none), whether the core touched the pins, and
// the pin groups it changed (pins[pin_first .. pin_first + pin_count)).
struct steady_cycle {
    uint32_t pc;
    uint32_t flags;
    int16_t step;
    uint8_t stall;
    uint8_t touched;
    uint16_t pin_first, pin_count;
    steady_bus_word bus; // the core's hold and data words it left
};

// A pin group's current half as a cycle of the core left it.
struct steady_pins {
    uint32_t group;
    uint32_t levels, known, mode_a, mode_b, word;
};

// The model's counters that a whole iteration moves by a fixed amount.
struct steady_counters {
    uint32_t cycle_stamp, cycle_counter, max_stamp;
    uint32_t insn_count, insn_cycle, max_insn_count;
    uint32_t log_next, snap_index;
    uint32_t checked; // the cycles the port's wait check has seen (sig.ext_check.cycle)
    uint64_t ring_epoch;
};

// An iteration as recorded: cycles, steps and pin changes, what it adds
// to the counters, the roll-back log posts and snapshots it makes and the
// accesses it records in each region's rings.
struct steady_iteration {
    int cycles, steps, pin_recs;
    steady_counters d;
    uint32_t posts, snaps;
    uint32_t ring[steady_ring_max][2];
    steady_cycle cycle[steady_max_cycles];
    steady_step step[steady_max_steps];
    steady_pins pins[steady_pin_recs];
};

// A memory word about to change, and what it held.
struct steady_undo {
    uint32_t *word;
    uint32_t old;
};

// An access ring's place and count, which a replay continues from.
struct steady_ring_mark {
    uint32_t total;
    int32_t newest;
};

// The history ring of the device, and the marks of the core's and the
// csim group's registers (read and written since the last display).
struct steady_history {
    int32_t index, count;
    uint32_t rows[dev_history_size][dev_history_words];
    uint32_t core_marks[core_table_rows];
    uint32_t csim_marks[csim_table_rows];
};

// A checkpoint at the loop's head, at the end of the head's cycle.
struct steady_point {
    bool valid;
    uint64_t iteration; // iterations since the base
    uint32_t cycle;     // st->cycle_count
    uint32_t insn;      // st->insn_count
    uint64_t undo;      // undo-log position
    cycle_ctx ctx;      // its register and instruction-level words
    cycle_side side;    // the model's register file (learning only)
    steady_counters counters;
    steady_history history;
    steady_ring_mark rings[steady_ring_max][2]; // writes, reads
};

// A word the restart cannot rebuild: a context word (offset in words) or a
// word of cycle_side (offset + side_base) that the loop never changes; with
// steady_in_slots, the same word in every snapshot slot (a slot the loop
// only marks keeps what a copy of long ago left there).
constexpr uint32_t steady_side_base = 0x10000;
constexpr uint32_t steady_in_slots = 0x80000000;

// The snapshot slots of both blocks.
struct steady_slots {
    cycle_ctx ctx[cycle_snap_count];
    cycle_side side[cycle_snap_count];
};

// A learnt loop.  Its turns take one of `paths` recorded paths (one for a
// loop whose turns are all alike).  Two paths run the same cycles up to a
// step that both complete in the same cycle with the same words but
// another outcome (a conditional jump taken or not); there a stretch
// follows the path the instruction-level step's outcome chooses.
struct steady_loop {
    bool valid;
    int paths;
    steady_iteration it[steady_max_paths]; // from the cycle after the head's
    uint32_t head;                         // the step that ends an iteration (its address)
    // The turns' paths differ in the distance from the step before the
    // head to the one before that (steady_watch.cpp, find_paths): the
    // stretch follows only successions of paths the learning saw, and a
    // kept loop begins again only after a turn of a learnt path.
    bool loose;
    // Paths i and j share their first prefix_cycles[i][j] cycles and
    // prefix_steps[i][j] steps.
    uint16_t prefix_cycles[steady_max_paths][steady_max_paths];
    uint16_t prefix_steps[steady_max_paths][steady_max_paths];
    // What the replay's restart adds: its refill (cycles, counts, posts,
    // snapshots and boundaries more than the run it replays).
    steady_counters refill;
    uint32_t refill_cycles;
    // The replay cycle the patches go in first: where the replayed state
    // lines up with the checkpoint's (the refill behind it), so that
    // nothing the refill does clears them.
    uint32_t patch_cycle;
    // Whether an iteration records accesses in each region's rings (every
    // path does or none), and those the restart's refill records more than
    // the run.
    uint32_t ring_per_iteration[steady_ring_max][2];
    uint32_t ring_refill[steady_ring_max][2];
    int ring_count;
    // The window (cycles) a catch-up replays at least, and the iterations
    // between checkpoints.
    uint32_t window;
    uint32_t point_every;
    int patch_count;
    uint32_t patch[steady_patch_max];      // the words
    uint32_t patch_mask[steady_patch_max]; // their bits the restart cannot rebuild
};

// A learnt loop kept across catch-ups, to run again as soon as its head
// comes round with the state it was proved in.  Its key: the fast-mode
// cache it was learnt on (memory map, PCD, unified mode), its steps' words
// and the words of the context and cycle_side at its head that every head
// of the learning had alike but the patched latches (the pipeline's control
// latches, and among the registers every one but the data and address
// registers, the loop counter and the stacks, whose values the stretch's
// own checks cover: bcr, omr, sr's mode bits, m0-m7, la, sp, ...).
struct steady_kept_word {
    uint32_t at;   // word of the core block, or steady_kept_csim + word of the csim block
    uint32_t mask; // its bits the key holds (sr: its mode bits)
    uint32_t value;
};
constexpr uint32_t steady_kept_csim = 0x80000000;

struct steady_kept {
    bool valid;
    uint32_t region_gen, pcd, unified;
    int word_count;
    steady_kept_word *words; // (allocated with the first loop kept)
    // The patches of the snapshot slots, taken from the base's slots: at
    // the learnt head either every slot held the context's own word there
    // (`uniform`: so must the slots at a head the loop begins again at) or
    // the slots held `slot_value` (so must they then).
    int slot_patches;
    struct slot_patch {
        uint32_t word, mask;
        bool uniform;
        uint32_t slot_value[cycle_snap_count];
    } slot[steady_patch_max];
    steady_loop *loop;       // (likewise)
    uint32_t used;           // when it was last kept or begun again (the table's oldest goes first)
    // Learnt beside clock edges that run live (core/core_pins.h): the eight
    // bus rows they ran on, which the core's phases saw and left in every
    // learnt cycle.  Such a loop begins again only beside live edges on the
    // same rows, and one learnt without them never beside live edges.
    bool live;
    int bus_words;
    uint32_t rows[8][dev_edge_park::bus_max];
};
// Loops kept at once: a program's few loops (a poll, the loops between its
// polls) each begin again without learning; a loop learnt again over
// another key (state or bus) takes a place of its own.
constexpr int steady_kept_max = 4;

// The learning's heads: the first one's context and cycle_side, the bits
// of their words that moved at a later one, and the cycle of the last head
// looked at (a kept loop's key is taken from them).
struct steady_heads {
    uint32_t *first;
    uint32_t *varies;
    uint32_t sampled;
};

struct pipe_steady {
    dev_state *st;
    steady_mode mode;
    bool in_step;     // a lockstep step or a stretch's step is under way
    bool unplain;     // the step reached memory outside plain internal RAM
    bool undo_on;     // stores are logged
    bool replaying;   // a catch-up or a trial runs the model: the hooks note nothing
    bool bad;         // the cycle did something a stretch cannot do again
    uint8_t stall;    // this cycle's stall word + 1
    int8_t stepped;   // a step ran in this cycle
    uint32_t flags_before; // run flags as the cycle began
    uint32_t log_before, snap_before; // the roll-back log's and the snapshots' places then
    uint32_t data_before, data_driven_before; // the bus's data word then, and its drives' count
    bool bus_words;                 // the stretch puts the hold and data words back (steady_bus_word)
    steady_pins pins_before[steady_pin_groups]; // the pin groups' current halves then
    steady_step step; // its record

    // Watching: the completed instructions, and when to look next.
    uint32_t seen_count;
    steady_seen seen[steady_watch_steps];
    uint32_t look_at;
    uint32_t backoff; // steps to wait after a failed learning
    uint32_t failures; // learnings failed since the last stretch began
    // Since the last stretch began: a period's learning lost its period (a
    // loop of a few paths whose same side came three times in a row: the
    // paths come first now), and a loose head's learning missed successions
    // of its paths (strict heads only now).
    bool paths_first, strict_only;

    // Watching: a head whose turns take a few paths, waited for.
    bool head_wanted;
    uint32_t wanted_head;
    uint32_t wanted_for; // steps to wait for it still
    bool wanted_loose;   // its turns alike round the head but for that distance

    // Learning: the candidate period (steps, cycles; 0 steps: a turn ends
    // at the head, whatever its path), the iterations recorded and
    // compared, the cycle the current one began.
    int period_steps;
    int period_cycles;
    uint32_t head;
    int learnt_iterations; // turns since the paths were last started over
    bool loose;            // the head was found as steady_loop::loose says
    // The path of the last turn (-1 none since the paths were started
    // over), and for each path the paths seen right before a turn of it
    // (bit i: path i); the heads passed waiting for successions not seen.
    int last_path;
    uint8_t follows[steady_max_paths];
    int follow_waits;
    int trials;
    steady_iteration rec; // the iteration being recorded
    // The paths seen, how often each, and whether a check trial at the end
    // of one of its turns passed.
    int known_count;
    int known_seen[steady_max_paths];
    bool known_proved[steady_max_paths];
    steady_iteration known[steady_max_paths];
    uint32_t rec_posts, rec_snaps;    // log posts and snapshots it made so far
    steady_counters last_counters;    // at the head that began it
    steady_ring_mark last_rings[steady_ring_max][2];
    // What live clock edges had put in the rings then (the models' own
    // memory calls, which no turn of the loop makes: left out of its count)
    uint32_t last_edge_rings[steady_ring_max][2];
    int mismatches;

    steady_loop loop;
    steady_kept kept[steady_kept_max];
    uint32_t kept_clock;
    steady_heads heads;
    int loop_kept; // loop holds kept[loop_kept - 1] (0: none, or learnt over since)
    // The stretch began on the kept loop; such stretches that ended within
    // a window (which cost a replay as long as they ran) in a row, and the
    // kept loop's heads to let pass before the next.
    bool resumed;
    uint32_t resume_fails, resume_wait;

    // Checkpoints and the undo log (learning and stretches); the learning's
    // checkpoints keep the snapshot slots too.
    steady_point point[steady_points];
    steady_slots point_slots[steady_points];
    int point_next;
    uint64_t undo_count;
    steady_undo undo[steady_undo_max];

    // A stretch: its base (the state it began with), where it stands.
    cycle_ctx base_ctx;
    cycle_side base_side;
    steady_slots base_slots;
    steady_history base_history;
    uint64_t base_undo;
    uint32_t base_cycle, base_insn;
    steady_counters base_counters;
    steady_ring_mark base_rings[steady_ring_max][2];
    dbg_access_ring base_ring_full[steady_ring_max][2]; // writes, reads
    dbg_access_ring ring_keep[steady_ring_max][2];      // a replay's: the rings the loop leaves alone
    uint64_t iteration; // iterations completed since the base
    uint64_t turns[steady_max_paths]; // of them, those of each path
    int path;           // the path the iteration follows
    int at;             // the next cycle of the iteration
    uint32_t last_head; // the cycle count after the last head's cycle
    uint32_t now;       // the cycle count the stretch has reached (cycles done)
    uint32_t flags_at_cycle; // the run flags as its last cycle began
    uint32_t pins_levels, pins_known; // pin group 0 at the start

    // The fast-mode cache the stretch's steps last took their entries from
    // (caches live as long as the program).
    fsim_cache *cache;

    // Scratch of a trial: the device's blocks and records as they were.
    uint32_t *trial_core;
    uint32_t *trial_csim;
    struct steady_trial *trial;
};

// -- shared between the files of the steady loops --

// The record of the current device, made on first use (null when it
// cannot be allocated).
pipe_steady *steady_of(dev_state *st);
// What decides a step's flow and timing, as the registers give it now.
uint32_t steady_outcome(cycle_ctx *c, const uint32_t *words, uint32_t addr);
// Whether every memory access of the instruction at addr (its words) falls
// in plain internal X or Y RAM as the registers give its addresses now.
bool steady_accesses_plain(cycle_ctx *c, const uint32_t *words, uint32_t addr);
// The operands of the instruction (its words) that access memory, as
// steady_step::memory_operands has them.
uint32_t steady_memory_operands(cycle_ctx *c, const uint32_t *words);
// Whether the instruction's accesses lie in X memory only (a loop beside
// edges that run live: core/core_pins.h).
bool steady_accesses_x_only(cycle_ctx *c, const uint32_t *words);
// The model's counters of the context.
steady_counters steady_counters_of(const cycle_ctx *c, const dev_debug *db);
// The device's rings' places.
void steady_rings_take(steady_ring_mark (*out)[2], int count);
int steady_ring_rows();
void steady_history_take(steady_history *h);
void steady_history_put(const steady_history *h);
// A checkpoint of the live context at the end of the head's cycle (the
// core's part of that cycle run: the cycle count and the rings' epoch are
// those after it).
void steady_point_take(pipe_steady *s, uint64_t iteration, const steady_counters &counters);
// The newest checkpoint at least `window` cycles before cycle `now`, or
// null.
const steady_point *steady_point_for(const pipe_steady *s, uint32_t now, uint32_t window);
// Brings the model to cycle `target` by a replay from checkpoint p (the
// loop's refill offsets and patches applied, again at `head`, the last
// head at or before the target) or from the stretch's base (p null).  `base` holds the words the restart cannot rebuild.  Returns
// false when the replay did not reach the step count it should have.
// With `ran` the replay runs until the step count is reached instead and
// returns the cycles it ran there (the trial that measures the refill).
// `current`: the target's last cycle is the one under way, whose halt
// check is still to come (its run flags are left as the replay made them,
// added to `flags_before`, and its boundary is not counted in the rings'
// epoch).  `boundary_open`: the halt check of the target's last cycle is
// under way and has not yet counted its boundary in the rings' epoch.
bool steady_replay(pipe_steady *s, const steady_point *p, uint32_t target, uint32_t head, uint32_t steps,
                   const steady_loop &loop, bool patch, uint32_t *ran = nullptr, bool current = false,
                   uint32_t flags_before = 0, bool boundary_open = false);
// The memory back to checkpoint position `pos` of the undo log.
void steady_undo_to(pipe_steady *s, uint64_t pos);
// A cycle of the model the watcher and the learning did not see: both
// start again (steady.h, pipe_steady_unwatched).
void steady_unwatched(pipe_steady *s);
// Frees the trial's rooms (the saved state words and the trial record).
void steady_trial_free(pipe_steady *s);
// Whether the fast-mode cache gives every step of every path of `loop`
// its recorded words (the program words are those it was learnt on).
bool steady_words_hold(pipe_steady *s, cycle_ctx *c, const steady_loop &loop);
// The identity of the fast-mode cache the steps would take their entries
// from now (memory map generation, PCD, unified mode).
void steady_cache_key(const pipe_steady *s, const cycle_ctx *c, uint32_t *gen, uint32_t *pcd, uint32_t *unified);
// Drops the kept loops (a reset, a new program, a mode change).
void steady_kept_drop(pipe_steady *s);
