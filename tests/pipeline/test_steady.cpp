// Steady loops against the eight-phase model alone: two devices of one
// type run the same program cycle by cycle, device 0 with the model only,
// device 1 with stretches.  On the types with coprocessors device 0 also
// evaluates every clock edge of the coprocessors in full (no parked edges,
// no quiet replay of the accelerator), so that device 1's parking and its
// stretches beside the parked edges answer to full evaluation.  After every cycle they must agree in what the
// debugger sees (cycle and instruction counts, pc, the instruction-level
// registers and stacks, pins, data memory); at chosen cycles device 1's
// model is caught up and must agree with device 0's word for word: the
// context, the snapshot slots, the roll-back log, cycle_side, the access
// rings, the history and the registers' marks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/run_cmd.h"
#include "core/core_pins.h"
#include "core/core_regs.h"
#include "kernel/dev_access.h"
#include "kernel/dev_run.h"
#include "kernel/dev_step.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/mem_space.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/sim_mode.h"
#include "pipeline/steady.h"
#include "platform/headless.h"
#include "verilog/viac_model.h"
#include "fe/fe_output.h"

namespace {

struct steady_program {
    const char *name;
    std::vector<std::string> lines; // assembled from p:$40 on
    uint32_t data_seed;             // X and Y 0..$7ff filled from it (0: zeros)
    int cycles;                     // the run
    const char *refused_on;         // a type whose pins the loop changes every turn: no stretch there
    // Moves a word of the pin-level bus record every turn (the hold of
    // the second half that a store makes, an address register's update or
    // a register move with a value of the data on the data bus): on the types
    // with coprocessors no share of stretches is asked here (an address
    // word wakes their parked edges; the hold and the data word do not, and
    // ParkedEdgesStandThroughHoldsAndDataWords asks its share of those).
    bool moves_bus = false;
    // Only on the types with the coprocessors, where "$V" and "$E" in the
    // lines stand for the Viterbi accelerator's and the cipher's register
    // bases.
    bool coprocessors = false;
};

const steady_program steady_programs[] = {
    // A 16-tap filter: clr, a repeated mac with modulo addressing, the
    // store and the jump back.
    {"FilterLoop",
     {"p:$40 move #$100,r0", "p:$42 move #$200,r4", "p:$44 movec #`15,m0", "p:$45 movec #`15,m4",
      "p:$46 clr a x:(r0)+,x0 y:(r4)+,y0", "p:$47 rep #`15", "p:$48 mac y0,x0,a x:(r0)+,x0 y:(r4)+,y0",
      "p:$49 macr y0,x0,a", "p:$4a move a1,x:<$30", "p:$4b jmp <$46"},
     7, 30000, nullptr, true},
    // One-cycle instructions in a loop for ever, reading round two buffers.
    {"DoForeverMacAddNop",
     {"p:$40 move #$100,r0", "p:$42 move #$200,r4", "p:$44 movec #$ff,m0", "p:$45 movec #$ff,m4",
      "p:$46 do forever,$4b", "p:$48 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "p:$49 add x0,b", "p:$4a nop",
      "p:$4b nop"},
     3, 12000, nullptr},
    // The same reading on linearly, into whatever memory lies there.
    {"DoForeverLinear",
     {"p:$40 move #$100,r0", "p:$42 move #$200,r4", "p:$44 do forever,$49",
      "p:$46 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "p:$47 add x0,b", "p:$48 nop", "p:$49 nop"},
     3, 12000, nullptr},
    // A loop that jumps to itself.
    {"JumpToItself", {"p:$40 nop", "p:$41 jmp $41"}, 0, 12000, nullptr},
    // A hardware loop that ends: the stretch ends at its last turn, the
    // model takes the loop's end and the program goes on after it.
    {"LoopThatEnds",
     {"p:$40 move #$100,r0", "p:$42 move #$300,r1", "p:$44 movec #$ff,m0", "p:$45 movec #$ff,m1",
      "p:$46 do #$800,$4a", "p:$48 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "p:$49 move a1,x:(r1)+", "p:$4a nop",
      "p:$4b move #$1234,x0", "p:$4d jmp $4d"},
     5, 14000, nullptr},
    // A bit-test jump that goes back until a counted register's bit 11
    // rises, then falls through.
    {"BranchThatFlips",
     {"p:$40 clr b #1,x1", "p:$41 move #$100,r0", "p:$43 movec #$ff,m0", "p:$44 add x1,b",
      "p:$45 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "p:$46 jclr #`11,b1,$44", "p:$48 move #$1234,x0",
      "p:$4a jmp $4a"},
     9, 14000, nullptr},
    // The same counted with an address update alone: the bare core shows
    // the updated address on its port's pins every turn, a loop the
    // stretches cannot replay there (they must leave it to the model).
    {"AddressOnPins",
     {"p:$40 move #0,r2", "p:$41 move #$100,r0", "p:$43 movec #$ff,m0", "p:$44 move (r2)+",
      "p:$45 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "p:$46 jclr #`11,r2,$44", "p:$48 move #$1234,x0",
      "p:$4a jmp $4a"},
     9, 14000, "dogwood", true},
    // A subroutine called in a loop (the stack moves every turn).
    {"CallInLoop",
     {"p:$40 move #$100,r0", "p:$42 movec #$ff,m0", "p:$43 jsr $50", "p:$44 jmp $43",
      "p:$50 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "p:$51 rts"},
     11, 12000, nullptr},
    // Stores back to back.
    {"StoresBackToBack",
     {"p:$40 move #$300,r1", "p:$42 movec #$ff,m1", "p:$43 do forever,$46", "p:$45 move a1,x:(r1)+",
      "p:$46 move b1,x:(r1)+"},
     13, 12000, nullptr, true},
    // A data-dependent jump whose two sides differ in length and in the
    // registers they write: a turn takes one of two paths.
    {"BranchTwoSides",
     {"p:$40 move #$100,r0", "p:$42 movec #$ff,m0", "p:$43 clr b #1,x1", "p:$44 move x:(r0)+,a", "p:$45 add x1,b",
      "p:$46 jclr #3,a1,$4b", "p:$48 asl a", "p:$49 move a1,y1", "p:$4a jmp $4c", "p:$4b move a1,x0",
      "p:$4c add x1,b", "p:$4d nop", "p:$4e jmp $44"},
     7, 16000, nullptr, true},
    // Two data-dependent jumps, one inside a side of the other: three paths.
    {"BranchThreePaths",
     {"p:$40 move #$100,r0", "p:$42 movec #$ff,m0", "p:$43 clr b #1,x1", "p:$44 move x:(r0)+,a", "p:$45 add x1,b",
      "p:$46 jclr #3,a1,$4f", "p:$48 jset #6,a1,$4d", "p:$4a asl a", "p:$4b move a1,y1", "p:$4c nop",
      "p:$4d move a0,x0", "p:$4e jmp $50", "p:$4f move a1,x0", "p:$50 add x1,b", "p:$51 nop", "p:$52 jmp $44"},
     11, 20000, nullptr, true},
    // A jump on bit 9 of a counter in b1 (one a turn): 512 turns on one
    // path, then 512 on the other, and so on; the other path is first met
    // in a stretch that has learnt one path only.
    {"BranchNewPathMidStretch",
     {"p:$40 clr b", "p:$41 move #1,r2", "p:$42 move r2,x1", "p:$43 move #$100,r0", "p:$45 movec #$ff,m0",
      "p:$46 add x1,b", "p:$47 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "p:$48 jset #9,b1,$4c", "p:$4a move x0,y1",
      "p:$4b nop", "p:$4c nop", "p:$4d jmp $46"},
     9, 16000, nullptr},
    // A 16-bit shift register in b1 decides a jump over one instruction
    // every turn (`jcc` over the `eor` of the taps): two paths in a random
    // order.  The head is the step met every turn ($50, where the step
    // before it follows the jump or the `eor`), not the `eor`, whose turns
    // run any number of iterations; the stretches begin within a few
    // thousand cycles.
    {"BranchShiftRegister",
     {"p:$40 move #$100,r0", "p:$42 move #$200,r4", "p:$44 movec #$ff,m0", "p:$45 movec #$ff,m4",
      "p:$46 move #$b400,x1", "p:$48 move #$ace1,b1", "p:$4a do forever,$51", "p:$4c lsr b", "p:$4d jcc $4f",
      "p:$4e eor x1,b", "p:$4f mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "p:$50 add x0,a", "p:$51 nop"},
     5, 12000, nullptr},
    // The Viterbi example's traceback (a one-hot mask table built first):
    // the state in b, a decision bit per turn tested with `and` and a
    // `jeq` over the `or` that sets the state's top bit.  The bare core
    // shows the moving addresses on its pins: no stretch there.
    {"TracebackCopy",
     {"p:$40 move #$40,r4", "p:$41 clr a", "p:$42 or #1,a", "p:$43 do #$10,$47", "p:$45 move a1,x:(r4)+",
      "p:$46 lsl a", "p:$47 move #$40,r4", "p:$48 move #$4c0,r0", "p:$4a move #1,n0", "p:$4b movec #$ff,m0",
      "p:$4c move #$6ff,r1", "p:$4e movec #$ff,m1", "p:$4f move #8,r2", "p:$50 move r2,y1", "p:$51 clr b",
      "p:$52 do forever,$65", "p:$54 tfr b,a", "p:$55 and #1,a", "p:$56 move a1,y:(r1)-", "p:$57 tfr b,a",
      "p:$58 and #$f,a", "p:$59 move a1,n4", "p:$5a tfr b,a", "p:$5b lsr #4,a", "p:$5c move a1,n3",
      "p:$5d move r0,r3", "p:$5e lsr b", "p:$5f move x:(r4+n4),x0", "p:$60 move y:(r3+n3),a", "p:$61 and x0,a",
      "p:$62 jeq $64", "p:$63 or y1,b", "p:$64 move (r0)-n0"},
     17, 16000, "dogwood", true},
    // A steady loop that wakes the coprocessors every few hundred cycles:
    // a register written and read back, the accelerator's and the
    // cipher's, then the loop again (the stretch ends before the access,
    // the edges wake, and they park again once the models are idle).
    {"WakesCoprocessors",
     {"p:$40 move #$100,r0", "p:$42 movec #$ff,m0", "p:$43 move #$1234,x0", "p:$45 do #$300,$4a",
      "p:$47 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "p:$48 add x0,b", "p:$49 nop", "p:$4a nop",
      "p:$4b movep x0,x:$V+2", "p:$4c movep x:$V+4,y0", "p:$4d move r0,x1", "p:$4e movep x1,x:$E+5",
      "p:$4f movep x:$V,y1", "p:$50 jmp $45"},
     17, 20000, nullptr, false, true},
};

const steady_program &program_named(const char *name) {
    for (const steady_program &p : steady_programs)
        if (strcmp(p.name, name) == 0) return p;
    return steady_programs[0];
}

// The types the programs run on, with their coprocessors' register bases.
// The share of a run that stretches must take at least is 1/share: on
// the types with coprocessors the models are busy for a while after every
// wake before their edges park again.
struct steady_type {
    const char *name;
    uint32_t viac, enc; // 0: none
    int share;
};
const steady_type steady_types[] = {{"dogwood", 0, 0, 4},
                                    {"dogwood-a", 0, 0, 4},
                                    {"dogwood-p", 0, 0, 4},
                                    {"dogwood-g", 0xff90, 0xffc8, 10},
                                    {"dogwood-q", 0xffb0, 0xffa8, 10}};

// The line with the coprocessors' bases put in.
std::string with_bases(std::string l, const steady_type &t) {
    auto put = [&](const char *mark, uint32_t base) {
        for (size_t at; (at = l.find(mark)) != std::string::npos;) {
            size_t end = at + 2;
            uint32_t v = base;
            if (end < l.size() && l[end] == '+') {
                v += uint32_t(strtoul(l.c_str() + end + 1, nullptr, 16));
                end = l.find_first_not_of("0123456789abcdef", end + 1);
                if (end == std::string::npos) end = l.size();
            }
            char hex[16];
            snprintf(hex, sizeof hex, "$%x", v);
            l.replace(at, end - at, hex);
        }
    };
    put("$V", t.viac);
    put("$E", t.enc);
    return l;
}

void fill_data(int dev, uint32_t seed) {
    for (uint32_t i = 0; i < 0x800; i++) {
        uint32_t x[2] = {seed ? ((i + seed) * 2654435761u >> 8) & 0xffff : 0, 0};
        uint32_t y[2] = {seed ? ((i * 40503u) ^ (seed * 977u)) & 0xffff : 0, 0};
        dev_mem_write(dev, space_x, i, x);
        dev_mem_write(dev, space_y, i, y);
    }
}

void start_at(int dev, const char *pc);

void load(int dev, const steady_program &p, const steady_type &t = steady_types[0]) {
    dev_select(dev);
    cmd_run_line(dev, "display off");
    for (const std::string &line : p.lines) {
        const std::string l = with_bases(line, t);
        gui_last_error[0] = '\0';
        cmd_run_line(dev, ("asm " + l).c_str());
        ASSERT_STREQ(gui_last_error, "") << l;
    }
    fill_data(dev, p.data_seed);
    start_at(dev, "$40");
}

void start_at(int dev, const char *pc) {
    cmd_run_line(dev, (std::string("change pc ") + pc).c_str());
    dev_make_current(dev);
    dev_clear_run_state();
    dev_debug *d = dev_debugs[dev];
    d->run_count = 1;
    d->run_stop_mode = 0;
    d->halt_at_breaks = 1;
    d->running = 1;
}

cycle_ctx *ctx_of(int dev) {
    return cycle_ctx_of(dev_states[dev]->reg_blocks[0]);
}

// What the debugger sees of a device after each cycle.
std::string seen_difference(int a, int b) {
    const dev_state *x = dev_states[a], *y = dev_states[b];
    if (x->cycle_count != y->cycle_count) return "cycle count";
    if (x->pc != y->pc) return "pc";
    if (x->insn_count != y->insn_count) return "instruction count";
    const cycle_ctx *cx = ctx_of(a), *cy = ctx_of(b);
    for (int r = 0; r < 67; r++)
        if (cx->regs[r] != cy->regs[r]) return "register " + std::to_string(r);
    if (memcmp(cx->ssh_stack, cy->ssh_stack, sizeof cx->ssh_stack) != 0 ||
        memcmp(cx->ssl_stack, cy->ssl_stack, sizeof cx->ssl_stack) != 0)
        return "stack";
    const int groups = dev_types[x->type_index]->pin_group_count;
    for (int g = 0; g < groups; g++)
        if (memcmp(&dev_pins(x)[g].cur, &dev_pins(y)[g].cur, offsetof(pin_group, analog)) != 0) {
            const pin_group &u = dev_pins(x)[g].cur, &v = dev_pins(y)[g].cur;
            char t[200];
            snprintf(t, sizeof t, "pin group %d: levels %x/%x known %x/%x mode_a %x/%x mode_b %x/%x word %x/%x", g,
                     u.levels, v.levels, u.known, v.known, u.mode_a, v.mode_a, u.mode_b, v.mode_b, u.word, v.word);
            return t;
        }
    return "";
}

std::string memory_difference(int a, int b) {
    for (int32_t space : {space_x, space_y})
        for (uint32_t i = 0; i < 0x800; i++) {
            uint32_t u[2] = {0, 0}, v[2] = {0, 0};
            dev_mem_read(a, space, i, u);
            dev_mem_read(b, space, i, v);
            if (u[0] != v[0]) return (space == space_x ? "x:" : "y:") + std::to_string(i);
        }
    return "";
}

// The model's whole state and the records around it.
std::string model_difference(int a, int b) {
    const uint32_t *ca = dev_states[a]->reg_blocks[0], *cb = dev_states[b]->reg_blocks[0];
    for (uint32_t w = 0; w < core_state_words; w++)
        if (ca[w] != cb[w]) {
            char t[120];
            snprintf(t, sizeof t, "core block word %u (context %u, word %u): model %08x, stretch %08x", w,
                     w / uint32_t(sizeof(cycle_ctx) / 4), w % uint32_t(sizeof(cycle_ctx) / 4), ca[w], cb[w]);
            return t;
        }
    const dev_debug *da = dev_debugs[a], *db = dev_debugs[b];
    if (da->ring_epoch != db->ring_epoch)
        return "ring epoch " + std::to_string(da->ring_epoch) + " " + std::to_string(db->ring_epoch);
    const int rows = dev_types[dev_states[a]->type_index]->region_count;
    for (int i = 0; i < rows; i++) {
        if (memcmp(&da->region_display[i].writes, &db->region_display[i].writes, sizeof(dbg_access_ring)) != 0)
            return "write ring of row " + std::to_string(i);
        if (memcmp(&da->region_display[i].reads, &db->region_display[i].reads, sizeof(dbg_access_ring)) != 0)
            return "read ring of row " + std::to_string(i);
    }
    if (da->hist_index != db->hist_index || da->hist_count != db->hist_count ||
        memcmp(da->hist, db->hist, sizeof(uint32_t) * dev_history_size * dev_history_words) != 0)
        return "history";
    for (int g = 0; g < dev_types[dev_states[a]->type_index]->group_count; g++) {
        const uint32_t *fa = da->reg_flags[g].flags, *fb = db->reg_flags[g].flags;
        if (!fa || !fb) continue;
        const int n = dev_types[dev_states[a]->type_index]->groups[g].ops->reg_count;
        if (memcmp(fa, fb, sizeof(uint32_t) * size_t(n)) != 0) return "register marks of group " + std::to_string(g);
    }
    return "";
}

// The csim group's block (the pipeline's register file and its copies).
const uint32_t *csim_block(int dev) {
    int g = -1, r = -1;
    if (!dev_reg_find(dev, "_a", &g, &r) || g < 0) return nullptr;
    return dev_states[dev]->reg_blocks[g];
}

std::string csim_difference(int a, int b) {
    const uint32_t *sa = csim_block(a), *sb = csim_block(b);
    if (!sa || !sb) return "no csim group";
    for (uint32_t w = 0; w < csim_state_words; w++)
        if (sa[w] != sb[w]) return "csim block word " + std::to_string(w);
    return "";
}

// On the types with coprocessors: their registers' blocks (the Viterbi
// accelerator's quiet record left out: a record of its idle cycles, not of
// its state) and the bus record.
std::string coprocessor_difference(int a, int b) {
    const dev_state *x = dev_states[a], *y = dev_states[b];
    const dev_type *type = dev_types[x->type_index];
    int viac = -1, enc = -1, r = 0;
    if (!dev_reg_find(a, "vptr", &viac, &r) || !dev_reg_find(a, "encen", &enc, &r)) return "";
    for (int g : {viac, enc}) {
        const uint32_t n = g == viac ? uint32_t(viac_state_a) : type->groups[g].ops->state_words;
        for (uint32_t i = 0; i < n; i++)
            if (x->reg_blocks[g][i] != y->reg_blocks[g][i])
                return std::string(g == viac ? "viac" : "enc") + " word " + std::to_string(i);
    }
    for (int i = 0; i < type->pin_iface->bus_words; i++)
        if (x->bus_pins[i] != y->bus_pins[i]) return "bus word " + std::to_string(i);
    return "";
}

// Between cycles on both devices alike: a register of the accelerator
// written from the debugger, the cipher's clock pin moved (each wakes the
// parked edges in the middle of whatever stretch runs).
void poke_coprocessors(int dev, int n) {
    int viac = -1, r = 0;
    if (!dev_reg_find(dev, "vptr", &viac, &r)) return;
    dev_make_current(dev);
    if (n % 3001 == 1500) {
        uint32_t v[3] = {uint32_t(n) * 0x3131u & 0xffff, 0, 0};
        dev_reg_write(dev, viac, 5, v);
    } else if (n % 3001 == 2500) {
        pin_group &fclk = dev_pin_cur(dev_states[dev], 19);
        fclk.known |= 0x80000;
        fclk.levels ^= 0x80000;
    }
}

// One cycle of device 0 with every clock edge of its coprocessors
// evaluated in full (parking and the accelerator's quiet replay off for
// its cycle only, back on for device 1).
void step_full(int dev) {
    struct full_evaluation {
        full_evaluation() {
            core_pins_park_enabled = 0;
            viac_quiet_enabled = false;
        }
        ~full_evaluation() {
            core_pins_park_enabled = 1;
            viac_quiet_enabled = true;
        }
    } full;
    dev_step_cycle(dev);
}

struct SteadyPair : ::testing::TestWithParam<steady_program> {
    int saved_present = 0;
    void SetUp() override {
        headless_install(false);
        saved_present = pipe_cycle_model_present;
        pipe_cycle_model_present = 1;
        pipe_steady_enabled = 1;
    }
    void TearDown() override {
        dev_delete_all();
        pipe_cycle_model_present = saved_present;
    }
    // Devices 0 and 1 of one type with the program: device 0 runs the model
    // alone, device 1 with stretches.
    void make_pair(const char *type, const steady_program &p, const steady_type &t = steady_types[0]) {
        ASSERT_EQ(dev_create(0, type), 1);
        ASSERT_EQ(dev_create(1, type), 1);
        load(0, p, t);
        ASSERT_FALSE(HasFatalFailure());
        load(1, p, t);
        pipe_steady_disable(dev_states[0]);
    }
    // Cycle n of the pair: device 0 with every edge in full, device 1 as a
    // user runs it; what the debugger sees, the coprocessors' blocks and
    // (every 257th cycle) memory agree.
    void cycle_beside_full_evaluation(int n) {
        step_full(0);
        dev_step_cycle(1);
        ASSERT_EQ(seen_difference(0, 1), "") << "cycle " << n;
        ASSERT_EQ(coprocessor_difference(0, 1), "") << "cycle " << n;
        if (n % 257 == 0) {
            ASSERT_EQ(memory_difference(0, 1), "") << "cycle " << n;
        }
    }
};

TEST_P(SteadyPair, StretchesAgreeWithTheModelCycleForCycle) {
    const steady_program &p = GetParam();
    for (const steady_type &t : steady_types) {
        const char *type = t.name;
        if (const char *only = getenv("DSP_STEADY_TYPE"); only && strcmp(only, type) != 0) continue;
        if (p.coprocessors && !t.viac) continue;
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(make_pair(type, p, t));
        const pipe_steady_counts before = pipe_steady_stats;
        for (int n = 1; n <= p.cycles; n++) {
            if (t.viac)
                step_full(0);
            else
                dev_step_cycle(0);
            dev_step_cycle(1);
            const std::string d = seen_difference(0, 1);
            ASSERT_EQ(d, "") << "cycle " << n;
            if (t.viac) {
                ASSERT_EQ(coprocessor_difference(0, 1), "") << "cycle " << n;
                poke_coprocessors(0, n);
                poke_coprocessors(1, n);
            }
            if (n % 257 == 0) {
                ASSERT_EQ(memory_difference(0, 1), "") << "cycle " << n;
            }
            if (n == p.cycles / 2 || n == p.cycles) {
                pipe_steady_settle(dev_states[1]);
                ASSERT_EQ(model_difference(0, 1), "") << "cycle " << n;
                ASSERT_EQ(csim_difference(0, 1), "") << "cycle " << n;
            }
        }
        printf("%s: %llu stretch cycles, %llu stretches, %llu catch-ups, %llu learnt, %llu refused (%s)\n", type,
               (unsigned long long)(pipe_steady_stats.cycles - before.cycles),
               (unsigned long long)(pipe_steady_stats.stretches - before.stretches),
               (unsigned long long)(pipe_steady_stats.catch_ups - before.catch_ups),
               (unsigned long long)(pipe_steady_stats.learnt - before.learnt),
               (unsigned long long)(pipe_steady_stats.refused - before.refused), pipe_steady_why);
        if (p.refused_on && strcmp(p.refused_on, type) == 0) {
            EXPECT_EQ(pipe_steady_stats.cycles - before.cycles, 0u);
        } else if (!(t.viac && p.moves_bus)) {
            EXPECT_GT(pipe_steady_stats.cycles - before.cycles, uint64_t(p.cycles / t.share))
                << "stretches ran too few cycles (learnt " << pipe_steady_stats.learnt - before.learnt
                << ", refused " << pipe_steady_stats.refused - before.refused << ")";
        }
        dev_delete_all();
    }
}

// A breakpoint on the cycle count: the kernel's tight loop runs the
// stretches up to the cycle before the count that makes it true, and the
// device stops where the model alone, stepped cycle by cycle, stops, with
// the model's state word for word.
TEST_F(SteadyPair, CycleBreakpointStopsTheTightLoopWhereTheModelStops) {
    static constexpr const char *breaks[] = {"break cyc>=`9000", "break cyc==`9001", "break `9002<=cyc"};
    for (const steady_program &p : {steady_programs[0], steady_programs[1], program_named("BranchTwoSides")}) {
        for (const char *line : breaks) {
            SCOPED_TRACE(std::string(p.name) + ": " + line);
            ASSERT_NO_FATAL_FAILURE(make_pair("dogwood", p));
            cmd_run_line(0, line);
            cmd_run_line(1, line);
            dev_make_current(0);
            for (int n = 0; n < 20000 && dev_debugs[0]->running; n++)
                dev_step_cycle(0);
            const uint64_t tight = dev_fast_run_cycles;
            for (int n = 0; n < 200 && dev_debugs[1]->running; n++)
                dev_run_cycles(1, 4096);
            ASSERT_FALSE(dev_debugs[0]->running);
            ASSERT_FALSE(dev_debugs[1]->running);
            EXPECT_EQ(seen_difference(0, 1), "");
            EXPECT_EQ(memory_difference(0, 1), "");
            EXPECT_EQ(model_difference(0, 1), "");
            EXPECT_GT(dev_fast_run_cycles - tight, 6000u) << "the tight loop ran the stretches";
            dev_delete_all();
        }
    }
}

// Loops of a few paths, looked at while a stretch runs: register reads of
// the model's own file now and then (a catch-up, the stretch learnt again
// after it; one right after another, when the model runs), and a breakpoint on a register that hits inside
// a stretch.  Both devices must show the same at every look, and the model
// its state word for word.
TEST_F(SteadyPair, ReadsAndBreakpointsInsideStretchesOfAFewPaths) {
    for (const char *name : {"BranchTwoSides", "BranchThreePaths"}) {
        const steady_program &p = program_named(name);
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(make_pair("dogwood", p));
        int g = -1, r = -1;
        ASSERT_TRUE(dev_reg_find(1, "_a", &g, &r));
        const pipe_steady_counts before = pipe_steady_stats;
        int reads_in_stretches = 0;
        for (int n = 1; n <= 12000; n++) {
            dev_step_cycle(0);
            dev_step_cycle(1);
            if (n == 2500 || n == 2501 || n == 6000 || n == 9500) {
                uint32_t u[8] = {}, v[8] = {};
                const bool was_running = pipe_steady_running(dev_states[1]);
                reads_in_stretches += was_running;
                dev_reg_read(0, g, r, u);
                dev_reg_read(1, g, r, v);
                ASSERT_EQ(memcmp(u, v, sizeof u), 0) << "cycle " << n;
                if (was_running) {
                    ASSERT_EQ(model_difference(0, 1), "") << "cycle " << n;
                    ASSERT_EQ(csim_difference(0, 1), "") << "cycle " << n;
                }
            }
            ASSERT_EQ(seen_difference(0, 1), "") << "cycle " << n;
        }
        EXPECT_GT(pipe_steady_stats.cycles - before.cycles, 3000u);
        EXPECT_GE(reads_in_stretches, 2);
        EXPECT_EQ(memory_difference(0, 1), "");

        // A breakpoint on the address register, which each turn moves on
        // by one round 256 words: it hits 230 turns on, inside a stretch.
        const std::string line = "break r0==$" + [](uint32_t v) {
            char t[16];
            snprintf(t, sizeof t, "%x", v);
            return std::string(t);
        }(((ctx_of(0)->regs[reg_r0] + 230) & 0xff) | 0x100);
        gui_last_error[0] = '\0';
        cmd_run_line(0, line.c_str());
        cmd_run_line(1, line.c_str());
        ASSERT_STREQ(gui_last_error, "") << line;
        const uint64_t stretch_cycles = pipe_steady_stats.cycles;
        for (int n = 0; n < 40000 && dev_debugs[0]->running; n++)
            dev_step_cycle(0);
        for (int n = 0; n < 40000 && dev_debugs[1]->running; n++)
            dev_step_cycle(1);
        ASSERT_FALSE(dev_debugs[0]->running);
        ASSERT_FALSE(dev_debugs[1]->running);
        EXPECT_GT(pipe_steady_stats.cycles - stretch_cycles, 1000u);
        EXPECT_NE(dev_states[0]->cycle_count, 12000u);
        EXPECT_EQ(seen_difference(0, 1), "");
        EXPECT_EQ(memory_difference(0, 1), "");
        pipe_steady_settle(dev_states[1]);
        EXPECT_EQ(model_difference(0, 1), "");
        EXPECT_EQ(csim_difference(0, 1), "");
        dev_delete_all();
    }
}

// Loops whose stores hold the second half of a cycle and whose moves show
// data words on the bus, beside the idle coprocessors: their parked edges
// stand through those words (each model takes the hold and the data word
// as the cycle ends), so that nearly every cycle after the first wake is a
// parked one, and device 1 agrees with full evaluation every cycle.  On
// dogwood-g the loops run in stretches, which put the two words back and
// give the models their effect cycle by cycle: the traceback (four data
// words a turn from three registers, a hold a store), the filter's store,
// back-to-back stores and a loop of two paths.  (On dogwood-q the
// instruction-level step takes these stores by the full memory path, which
// ends a stretch at its first store: no share is asked there.)
TEST_F(SteadyPair, ParkedEdgesStandThroughHoldsAndDataWords) {
    for (const char *name : {"TracebackCopy", "FilterLoop", "StoresBackToBack", "BranchTwoSides"})
        for (const steady_type &t : steady_types) {
            if (!t.viac) continue;
            SCOPED_TRACE(std::string(name) + " on " + t.name);
            ASSERT_NO_FATAL_FAILURE(make_pair(t.name, program_named(name), t));
            int parked = 0;
            constexpr int cycles = 6000, from = 1000;
            const pipe_steady_counts before = pipe_steady_stats;
            for (int n = 1; n <= cycles; n++) {
                ASSERT_NO_FATAL_FAILURE(cycle_beside_full_evaluation(n));
                parked += n > from && dev_states[1]->edges.parked;
            }
            const uint64_t stretched = pipe_steady_stats.cycles - before.cycles;
            printf("%s on %s: %d of %d cycles parked, %llu in stretches\n", name, t.name, parked, cycles - from,
                   (unsigned long long)stretched);
            EXPECT_GT(parked, (cycles - from) * 9 / 10);
            if (strcmp(t.name, "dogwood-g") == 0) {
                EXPECT_GT(stretched, uint64_t(cycles - from) / 2);
            }
            EXPECT_EQ(memory_difference(0, 1), "");
            pipe_steady_settle(dev_states[1]);
            EXPECT_EQ(model_difference(0, 1), "");
            EXPECT_EQ(csim_difference(0, 1), "");
            dev_delete_all();
        }
}

// The Viterbi example on dogwood-g over one K = 5 block, from the start of
// a run to its end: set-up, the accelerator busy while the program polls
// a flag in internal memory, processing complete's interrupt, the
// traceback in DSP code beside the idle accelerator, and the jump to
// itself at the end.  Device 1, with parking, the accelerator's quiet
// replay and stretches, must agree every cycle with device 0, which
// evaluates every edge in full and runs the model alone; then again with
// device 1 run through the tight loop in bursts.
// Devices 0 and 1 with the Viterbi example and its K = 5 block in cycle-
// accurate simulation, the lines patched in (both alike), started at the
// run's beginning; device 0 without stretches.
void make_viterbi_pair(const std::vector<std::string> &patch = {}) {
    const std::string dir = DSP_SOURCE_DIR;
    for (int dev : {0, 1}) {
        ASSERT_EQ(dev_create(dev, "dogwood-g"), 1);
        dev_select(dev);
        gui_last_error[0] = '\0';
        for (const std::string &line : {std::string("display off"), std::string("change fast_mode 0"),
                                         "load " + dir + "/examples/viterbi_g.lod",
                                         "load " + dir + "/tests/e2e/viterbi_irq_g_k5.lod"})
            cmd_run_line(dev, line.c_str());
        for (const std::string &line : patch)
            cmd_run_line(dev, ("asm " + line).c_str());
        ASSERT_STREQ(gui_last_error, "");
        start_at(dev, "$a0");
    }
    pipe_steady_disable(dev_states[0]);
}

// Live edges on for a test (core/core_pins.h), as they were before it.
struct live_edges_on {
    int was = core_pins_live_enabled;
    live_edges_on() { core_pins_live_enabled = 1; }
    ~live_edges_on() { core_pins_live_enabled = was; }
};

TEST_F(SteadyPair, ViterbiExampleAgreesWithFullEvaluation) {
    const live_edges_on live;
    ASSERT_NO_FATAL_FAILURE(make_viterbi_pair());
    const pipe_steady_counts before = pipe_steady_stats;
    int end_at = 0, traceback = 0, traceback_stretched = 0;
    for (int n = 1; n <= 12000 && (!end_at || n < end_at + 400); n++) {
        ASSERT_NO_FATAL_FAILURE(cycle_beside_full_evaluation(n));
        const uint32_t pc = dev_states[0]->pc;
        if (!end_at && pc == 0xfb) end_at = n;
        if (pc >= 0xd9 && pc <= 0xeb) {
            traceback++;
            traceback_stretched += pipe_steady_running(dev_states[1]);
        }
    }
    // The block takes 8,830 cycles from p:$a0 to the end; its traceback,
    // beside the idle coprocessors, runs in stretches once learnt (the
    // learning of its two paths takes some 2,800 of its 4,728 cycles).
    ASSERT_GT(end_at, 8000) << "the run reached its end";
    printf("traceback: %d cycles, %d in stretches\n", traceback, traceback_stretched);
    EXPECT_GT(traceback_stretched, traceback / 3);
    EXPECT_EQ(memory_difference(0, 1), "");
    pipe_steady_settle(dev_states[1]);
    EXPECT_EQ(model_difference(0, 1), "");
    EXPECT_EQ(csim_difference(0, 1), "");
    printf("Viterbi example: end at cycle %d, %llu stretch cycles, %llu stretches, %llu catch-ups\n", end_at,
           (unsigned long long)(pipe_steady_stats.cycles - before.cycles),
           (unsigned long long)(pipe_steady_stats.stretches - before.stretches),
           (unsigned long long)(pipe_steady_stats.catch_ups - before.catch_ups));

    // The block again, device 1 through the kernel's tight loop in bursts
    // of many sizes (the run stops at its end as device 0 does): the same
    // at the end of every burst.
    for (int dev : {0, 1})
        start_at(dev, "$a0");
    static constexpr int bursts[] = {1, 13, 200, 2, 777, 4096, 31};
    for (int round = 0, n = 0; n < end_at + 400; round++) {
        const int burst = bursts[round % 7];
        for (int k = 0; k < burst; k++)
            step_full(0);
        ASSERT_EQ(dev_run_cycles(1, burst), burst) << "round " << round;
        n += burst;
        ASSERT_EQ(seen_difference(0, 1), "") << "cycle " << n;
        ASSERT_EQ(coprocessor_difference(0, 1), "") << "cycle " << n;
        ASSERT_EQ(memory_difference(0, 1), "") << "cycle " << n;
    }
    pipe_steady_settle(dev_states[1]);
    EXPECT_EQ(model_difference(0, 1), "");
    EXPECT_EQ(csim_difference(0, 1), "");
}

// The kernel's bursts (dev_run_cycles) of a device whose model runs beside
// parked edges with no stretch to take: the driver runs the model's cycles
// in one burst until a cycle leaves a stretch running (not one cycle per
// ask of the tight loop), and the tight loop takes the stretch from there.
// Device 1 agrees with full evaluation at the end of every burst (bursts of
// one, two and more cycles), the driver's bursts ran the model's cycles,
// and where the loop runs in stretches the tight loop ran most of the run.
TEST_F(SteadyPair, ModelCyclesBesideParkedEdgesRunInDriverBursts) {
    struct burst_case {
        const char *program;
        int cycles;
        const char *model_only_on; // the type on which the loop never runs in stretches
    };
    // (dogwood-q remaps memory, so its stores take the instruction-level
    // step's full memory path and every stretch there ends at its first
    // store: the traceback stays the model's.)
    static const burst_case cases[] = {
        {"TracebackCopy", 6000, "dogwood-q"}, // a store and a data word every turn
        {"DoForeverMacAddNop", 8000, nullptr},
        {"WakesCoprocessors", 8000, nullptr}, // the edges wake and park again
    };
    static constexpr int bursts[] = {1, 2, 37, 500, 3, 1200, 64};
    for (const burst_case &k : cases)
        for (const steady_type &t : steady_types) {
            if (!t.viac) continue;
            SCOPED_TRACE(std::string(k.program) + " on " + t.name);
            ASSERT_NO_FATAL_FAILURE(make_pair(t.name, program_named(k.program), t));
            const uint64_t model_before = dev_model_to_stretch_cycles, fast_before = dev_fast_run_cycles;
            for (int round = 0, n = 0; n < k.cycles; round++) {
                const int burst = bursts[round % 7];
                for (int i = 0; i < burst; i++)
                    step_full(0);
                ASSERT_EQ(dev_run_cycles(1, burst), burst) << "round " << round;
                n += burst;
                ASSERT_EQ(seen_difference(0, 1), "") << "cycle " << n;
                ASSERT_EQ(coprocessor_difference(0, 1), "") << "cycle " << n;
            }
            EXPECT_EQ(memory_difference(0, 1), "");
            pipe_steady_settle(dev_states[1]);
            EXPECT_EQ(model_difference(0, 1), "");
            EXPECT_EQ(csim_difference(0, 1), "");
            const uint64_t model = dev_model_to_stretch_cycles - model_before;
            const uint64_t fast = dev_fast_run_cycles - fast_before;
            printf("%s on %s: %llu cycles in the driver's bursts, %llu in the tight loop\n", k.program, t.name,
                   (unsigned long long)model, (unsigned long long)fast);
            if (!k.model_only_on || strcmp(k.model_only_on, t.name) != 0) {
                EXPECT_GT(model, 100u);
                EXPECT_GT(fast, uint64_t(k.cycles / 2));
            } else {
                EXPECT_GT(model, uint64_t(k.cycles * 3 / 4));
            }
            dev_delete_all();
        }
}

// A learnt loop kept across catch-ups: three times, as a stretch runs, the
// device with stretches is caught up (as any look at the model does) and
// both devices get the same change; the device with stretches must go on
// agreeing with the model alone cycle for cycle and word for word.  A
// catch-up alone changes nothing the loop's proof rests on: the stretch
// begins again at the loop's head without learning.  An interrupt whose
// routine returns into the loop leaves words behind that the learning saw
// still (the return address), which makes the loop learnt again once, with
// those words patched; after the next ones the stretch begins again without
// learning.  No change may ever make a stretch part from the model.
// A program word of the loop written, or bcr changed, makes it learn again
// the first two times.  The third change puts back the first one's word:
// the program word's loop is still kept, and the stretch begins again
// without learning; bcr's was kept on its loose head, which begins again
// only after the watcher saw a turn of one of its paths, and the watcher
// has begun to learn the loop again at the other head by then.
struct kept_case {
    const char *name;
    const char *change[3]; // command lines run on both devices ("": none), or null: an interrupt
    int learnt;            // loops learnt at most
    int resumed;           // stretches begun on the kept loop at least
    // The port's wait check's cycle count set at the start (0: left): a
    // counter the stretches move on, whose high half (a word of the state
    // of its own) steps at 65,536 during the run, long after the learning.
    uint32_t check_cycle = 0;
};

TEST_F(SteadyPair, KeptLoopResumesAfterACatchUpUnlessItsKeyChanged) {
    static const kept_case cases[] = {
        {"a catch-up alone", {"", "", ""}, 1, 3},
        {"a catch-up after a counter's high half stepped", {"", "", ""}, 1, 3, 0x10000 - 5000},
        {"an interrupt whose routine returns into the loop", {nullptr, nullptr, nullptr}, 2, 1},
        {"a program word of the loop written",
         {"asm p:$4b move a0,x0", "asm p:$4b move a1,x0", "asm p:$4b move a0,x0"},
         3, 1},
        {"bcr changed", {"change bcr $3", "change bcr $5", "change bcr $3"}, 4, 0},
    };
    // The loop of two paths, interrupts unmasked, irqa at level 1; its
    // vector calls a routine that moves registers the loop does not use.
    steady_program p = program_named("BranchTwoSides");
    p.lines.insert(p.lines.end(), {"p:$10 jsr $70", "p:$11 nop", "p:$70 move r0,r6", "p:$71 move #$55,r5",
                                   "p:$72 rti"});
    for (const kept_case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_NO_FATAL_FAILURE(make_pair("dogwood-a", p));
        for (int dev = 0; dev < 2; dev++) {
            gui_last_error[0] = '\0';
            cmd_run_line(dev, "change iprc $5");
            cmd_run_line(dev, "change sr $0");
            ASSERT_STREQ(gui_last_error, "");
            if (k.check_cycle) ctx_of(dev)->sig.ext_check.cycle = k.check_cycle;
        }
        const pipe_steady_counts before = pipe_steady_stats;
        int changes = 0;
        for (int n = 1; n <= 12000; n++) {
            if (n == 4000 || n == 7000 || n == 10000) {
                const bool stretch = pipe_steady_running(dev_states[1]);
                pipe_steady_settle(dev_states[1]);
                ASSERT_EQ(model_difference(0, 1), "") << "cycle " << n;
                ASSERT_EQ(csim_difference(0, 1), "") << "cycle " << n;
                const char *change = k.change[changes];
                changes += stretch;
                for (int dev = 0; dev < 2; dev++) {
                    if (change && *change) {
                        gui_last_error[0] = '\0';
                        cmd_run_line(dev, change);
                        ASSERT_STREQ(gui_last_error, "") << change;
                    } else if (!change) {
                        ctx_of(dev)->irq_pend_a |= 0x100;
                    }
                }
            }
            dev_step_cycle(0);
            dev_step_cycle(1);
            ASSERT_EQ(seen_difference(0, 1), "") << "cycle " << n;
            if (n % 1001 == 0) {
                ASSERT_EQ(memory_difference(0, 1), "") << "cycle " << n;
            }
        }
        pipe_steady_settle(dev_states[1]);
        EXPECT_EQ(model_difference(0, 1), "");
        EXPECT_EQ(csim_difference(0, 1), "");
        EXPECT_EQ(changes, 3) << "the changes came inside stretches";
        if (!k.change[0]) {
            EXPECT_EQ(ctx_of(0)->regs[reg_r5] & 0xffff, 0x55u) << "the routine ran";
        }
        const uint64_t learnt = pipe_steady_stats.learnt - before.learnt;
        const uint64_t resumed = pipe_steady_stats.resumed - before.resumed;
        EXPECT_LE(learnt, uint64_t(k.learnt));
        EXPECT_GE(resumed, uint64_t(k.resumed));
        if (k.change[0] && *k.change[0]) {
            EXPECT_EQ(learnt, uint64_t(k.learnt)) << "learnt again after each change to a word not kept";
        }
        EXPECT_GT(pipe_steady_stats.cycles - before.cycles, 5000u);
        dev_delete_all();
    }
}

// The example's traceback beside the busy accelerator: the wait for the
// handler at $c7 taken out, so the traceback and the packing run over
// decision words while the accelerator still computes, and processing
// complete's interrupt comes in the middle of the program's loops.
TEST_F(SteadyPair, TracebackBesideTheBusyAcceleratorAgreesWithFullEvaluation) {
    const live_edges_on live;
    ASSERT_NO_FATAL_FAILURE(make_viterbi_pair({"p:$c7 nop", "p:$c8 nop"}));
    int traceback_at = 0, handled_at = 0;
    for (int n = 1; n <= 10000; n++) {
        ASSERT_NO_FATAL_FAILURE(cycle_beside_full_evaluation(n));
        const uint32_t pc = dev_states[0]->pc;
        if (!traceback_at && pc >= 0xdb && pc <= 0xeb) traceback_at = n;
        uint32_t flag[2] = {0, 0};
        dev_mem_read(0, space_x, 0x30, flag);
        if (!handled_at && (flag[0] & 1)) handled_at = n;
    }
    ASSERT_GT(traceback_at, 0);
    ASSERT_GT(handled_at, traceback_at) << "the accelerator was busy while the traceback ran";
    EXPECT_EQ(memory_difference(0, 1), "");
    pipe_steady_settle(dev_states[1]);
    EXPECT_EQ(model_difference(0, 1), "");
    EXPECT_EQ(csim_difference(0, 1), "");
    printf("traceback from cycle %d, handler at cycle %d\n", traceback_at, handled_at);
}

// The poll at $c7 while the accelerator computes: its clock edges run every
// cycle but show the core the same bus cycle after cycle, so the poll is
// learnt and runs as a stretch beside them (edges run live), up to the
// cycle whose edges raise the request of processing complete.  Every cycle
// agrees with full evaluation; so do looks at the model inside the stretch
// (register reads, each a catch-up, after which the stretch begins again);
// and most of the poll ran in stretches.
TEST_F(SteadyPair, PollBesideTheBusyAcceleratorRunsLiveAndAgreesWithFullEvaluation) {
    const live_edges_on live;
    ASSERT_NO_FATAL_FAILURE(make_viterbi_pair());
    const uint64_t live_before = core_pins_live_stretch_cycles, faults_before = core_pins_live_faults;
    int g = -1, r = -1;
    ASSERT_TRUE(dev_reg_find(1, "_a", &g, &r));
    int handled_at = 0, looks_in_stretch = 0;
    for (int n = 1; n <= 4000 && !handled_at; n++) {
        ASSERT_NO_FATAL_FAILURE(cycle_beside_full_evaluation(n));
        if (n == 1800 || n == 2400 || n == 2401 || n == 2900) {
            looks_in_stretch += pipe_steady_running(dev_states[1]);
            uint32_t u[8] = {}, v[8] = {};
            dev_reg_read(0, g, r, u);
            dev_reg_read(1, g, r, v);
            ASSERT_EQ(memcmp(u, v, sizeof u), 0) << "cycle " << n;
            ASSERT_EQ(model_difference(0, 1), "") << "cycle " << n;
            ASSERT_EQ(csim_difference(0, 1), "") << "cycle " << n;
        }
        uint32_t flag[2] = {0, 0};
        dev_mem_read(0, space_x, 0x30, flag);
        if (flag[0] & 1) handled_at = n;
    }
    ASSERT_GT(handled_at, 3000) << "the block was decoded";
    EXPECT_EQ(memory_difference(0, 1), "");
    pipe_steady_settle(dev_states[1]);
    EXPECT_EQ(model_difference(0, 1), "");
    EXPECT_EQ(csim_difference(0, 1), "");
    EXPECT_GE(looks_in_stretch, 3);
    EXPECT_GT(core_pins_live_stretch_cycles - live_before, 1500u);
    EXPECT_EQ(core_pins_live_faults, faults_before);
    printf("poll: handler at cycle %d, %llu cycles in stretches beside live edges\n", handled_at,
           (unsigned long long)(core_pins_live_stretch_cycles - live_before));
}

// Four blocks of the Viterbi example in a row (from p:$a0 to the end,
// then again, as a user runs it): the first learns the poll beside the
// busy accelerator, and the loop is kept when the live edges end.  The
// second finds the bus rows as the first block's interrupt left its
// acknowledge words (which the key lets differ) but the condition codes
// as the first block's traceback left them, not as after reset (which the
// key holds): it learns the poll once more, into a place of its own.
// From the third on the poll's stretch begins again at its head without
// learning and runs nearly all of the poll.  The traceback beside the idle
// coprocessors, the other loop a block learns, is learnt in every block
// (a loop kept from beside parked edges is dropped as the edges go live).
// Every cycle agrees with full evaluation.
TEST_F(SteadyPair, LaterBlocksPollInAStretchWithoutLearning) {
    const live_edges_on live;
    ASSERT_NO_FATAL_FAILURE(make_viterbi_pair());
    const uint64_t faults_before = core_pins_live_faults;
    constexpr int blocks = 4;
    uint64_t live_cycles[blocks] = {}, learnt[blocks] = {}, resumed[blocks] = {};
    for (int block = 0; block < blocks; block++) {
        SCOPED_TRACE("block " + std::to_string(block + 1));
        if (block)
            for (int dev : {0, 1})
                start_at(dev, "$a0");
        const pipe_steady_counts before = pipe_steady_stats;
        const uint64_t live_before = core_pins_live_stretch_cycles;
        int end_at = 0;
        for (int n = 1; n <= 12000 && !end_at; n++) {
            ASSERT_NO_FATAL_FAILURE(cycle_beside_full_evaluation(n));
            if (dev_states[0]->pc == 0xfb) end_at = n;
        }
        ASSERT_GT(end_at, 8000) << "the block reached its end";
        EXPECT_EQ(memory_difference(0, 1), "");
        pipe_steady_settle(dev_states[1]);
        EXPECT_EQ(model_difference(0, 1), "");
        EXPECT_EQ(csim_difference(0, 1), "");
        live_cycles[block] = core_pins_live_stretch_cycles - live_before;
        learnt[block] = pipe_steady_stats.learnt - before.learnt;
        resumed[block] = pipe_steady_stats.resumed - before.resumed;
        printf("block %d: end at cycle %d, %llu cycles beside live edges, %llu learnt, %llu resumed\n", block + 1,
               end_at, (unsigned long long)live_cycles[block], (unsigned long long)learnt[block],
               (unsigned long long)resumed[block]);
    }
    EXPECT_EQ(core_pins_live_faults, faults_before);
    EXPECT_GT(live_cycles[0], 1500u) << "the first block learnt the poll";
    EXPECT_LE(learnt[1], 2u);
    for (int block = 2; block < blocks; block++) {
        EXPECT_LE(learnt[block], 1u) << "block " << block + 1;
        EXPECT_GE(resumed[block], 1u) << "block " << block + 1;
        EXPECT_GT(live_cycles[block], live_cycles[0] + 800) << "block " << block + 1;
        EXPECT_GT(live_cycles[block], 3000u) << "block " << block + 1;
    }

    // Once more through the kernel's tight loop in bursts (as `go` runs
    // it): the kept loop begins there too, and every burst ends as full
    // evaluation does.
    for (int dev : {0, 1})
        start_at(dev, "$a0");
    const pipe_steady_counts before = pipe_steady_stats;
    static constexpr int bursts[] = {1, 13, 200, 2, 777, 4096, 31};
    for (int round = 0, n = 0; n < 8830; round++) {
        const int burst = std::min(bursts[round % 7], 8830 - n);
        for (int k = 0; k < burst; k++)
            step_full(0);
        ASSERT_EQ(dev_run_cycles(1, burst), burst) << "round " << round;
        n += burst;
        ASSERT_EQ(seen_difference(0, 1), "") << "cycle " << n;
        ASSERT_EQ(coprocessor_difference(0, 1), "") << "cycle " << n;
        ASSERT_EQ(memory_difference(0, 1), "") << "cycle " << n;
    }
    EXPECT_EQ(dev_states[0]->pc, 0xfbu);
    pipe_steady_settle(dev_states[1]);
    EXPECT_EQ(model_difference(0, 1), "");
    EXPECT_EQ(csim_difference(0, 1), "");
    EXPECT_LE(pipe_steady_stats.learnt - before.learnt, 1u); // the traceback
    EXPECT_GE(pipe_steady_stats.resumed - before.resumed, 1u);
}

INSTANTIATE_TEST_SUITE_P(Programs, SteadyPair, ::testing::ValuesIn(steady_programs),
                         [](const ::testing::TestParamInfo<steady_program> &i) { return std::string(i.param.name); });

} // namespace

