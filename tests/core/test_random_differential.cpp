// The short paths of the fast simulator must not change what a program
// does.  Two devices of a type get the same random words, data and
// registers; the second has what sends the cycle down the general paths
// without touching registers or memory: output files on the registers
// and on x and y memory (the write queue's general loop, the accumulator
// queued rather than stored, the general memory write), an untimed input
// file (the general memory read), an armed patch register that matches no
// fetch (the fetch without the kept block), a breakpoint that never hits
// and a counted stop mode that never runs out (the full halt check).
// Both run the same starts for the same number of cycles; the register
// blocks, the memory, the pins, the access rings, the counters, the pc
// and the run flags, and the histories of executed instructions, must
// then agree.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fast_shapes.h"
#include "core/pipe_regs.h"
#include "fuzz_mutate.h"
#include "kernel/dev_type.h"
#include "kernel/display_state.h"
#include "kernel/dev_run.h"
#include "kernel/dev_step.h"
#include "kernel/interp_link.h"
#include "kernel/iof.h"
#include "kernel/reg_group.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/phase_services.h"
#include "pipeline/sim_mode.h"
#include "test_fast_sim_fixture.h"

namespace {

struct RandomDifferential : ::testing::Test {
    void TearDown() override { dev_delete_all(); }
    fsim_scratch_dir dir{"fuzzdiff"};
};

// The outside watchers of device b: they are observed by the debugger,
// not by the program.
void watch(const fsim_device &a, const fsim_device &b, const std::filesystem::path &dir) {
    snprintf(b.st()->work_dir, sizeof b.st()->work_dir, "%s", dir.c_str());
    static const char *const regs[] = {
        "a",   "b",  "x",  "y",  "a0", "a1", "a2",  "b0", "b1",  "b2",  "x0", "x1", "y0",
        "y1",  "r0", "r1", "r2", "r3", "r4", "r5",  "r6", "r7",  "n0",  "n1", "n2", "n3",
        "n4",  "n5", "n6", "n7", "m0", "m1", "m2",  "m3", "m4",  "m5",  "m6", "m7", "sr",
        "omr", "sp", "lc", "la", "sc", "ep", "vba", "sz", "ssl", "ccr", "mr"};
    int n = 0;
    for (const char *r : regs)
        cmd_run_line(
            b.dev, (std::string("output reg:") + r + " reg" + std::to_string(n++) + " -o").c_str());
    cmd_run_line(b.dev, "output x:$0..$1ff memx -o");
    cmd_run_line(b.dev, "output y:$0..$1ff memy -o");
    // An untimed input file sends every read down the general path.  It is
    // on a word that a random address seldom meets; a case that read it is
    // not compared (see input_taken).
    fuzz_write_file((dir / "in.io").string(), {'0', '\n'});
    cmd_run_line(b.dev, "input x:$200 in");
    cmd_run_line(b.dev, "break (r4+1)==$1000000");
    dev_make_current(b.dev);
    // A patch register armed at an address no fetch has (the value is
    // stored on both devices) takes the fetch off the kept block.
    for (const fsim_device *d : {&a, &b})
        d->ctx()->regs[reg_par0] = 0xffffff;
    b.ctx()->patch_armed[0] = 1;
    int outputs = 0;
    for (const iof_file *f = b.dbg()->iof_out_untimed; f; f = f->next)
        outputs++;
    EXPECT_GE(outputs, 20);
    EXPECT_NE(b.dbg()->brk_list, nullptr);
    EXPECT_NE(b.dbg()->iof_in_untimed, nullptr);
    int g = 0, r = 0;
    ASSERT_EQ(dev_reg_find(b.dev, "a1", &g, &r), 1);
    EXPECT_TRUE(b.dbg()->reg_flags[g].flags[r] & reg_has_output);
}

// Whether device b's program read the word of its input file.
bool input_taken(const fsim_device &b) {
    const iof_file *f = b.dbg()->iof_in_untimed;
    return f && f->stream && ftell(f->stream) != 0;
}

// The first difference of the two devices' state, "" when none; with
// `history`, the histories of executed instructions as well (the tight
// loop records its own), and the registers' read and written marks (which
// the tight loop's shapes leave to the kept step's first run).
std::string difference(const fsim_device &a, const fsim_device &b, bool history = false) {
    const dev_type *type = dev_types[a.st()->type_index];
    char text[160];
    for (int g = 0; history && g < type->group_count; g++) {
        const uint32_t *x = a.dbg()->reg_flags[g].flags, *y = b.dbg()->reg_flags[g].flags;
        if (!x || !y) continue;
        for (uint32_t i = 0; i < type->groups[g].ops->reg_count; i++)
            if ((x[i] ^ y[i]) & (reg_mark_read | reg_mark_written)) {
                snprintf(text, sizeof text, "group %d register %u marks: %x vs %x", g, i, x[i],
                         y[i]);
                return text;
            }
    }
    for (int g = 0; g < type->group_count; g++) {
        uint32_t n = type->groups[g].ops->state_words;
        const uint32_t *x = a.st()->reg_blocks[g], *y = b.st()->reg_blocks[g];
        // b's patch arming is the watcher's own
        const uint32_t *armed = reinterpret_cast<const uint32_t *>(b.ctx()->patch_armed);
        for (uint32_t i = 0; i < n; i++)
            if (x[i] != y[i] && &y[i] != armed) {
                snprintf(text, sizeof text, "group %d word %u: %06x vs %06x", g, i, x[i], y[i]);
                return text;
            }
    }
    for (int i = 0; i < type->region_count; i++) {
        const region_store &x = a.st()->regions[i], &y = b.st()->regions[i];
        if (!x.words || !y.words) continue;
        for (uint32_t k = 0; k < x.capacity && k < y.capacity; k++)
            if (x.words[k] != y.words[k]) {
                snprintf(text, sizeof text, "region %d (%s) word %u: %06x vs %06x", i,
                         type->regions[i].name, k, x.words[k], y.words[k]);
                return text;
            }
    }
    for (int g = 0; g < type->pin_group_count; g++) {
        const pin_group &x = dev_pins(a.st())[g].cur, &y = dev_pins(b.st())[g].cur;
        if (x.levels != y.levels || x.known != y.known || x.mode_a != y.mode_a ||
            x.mode_b != y.mode_b || x.word != y.word) {
            snprintf(text, sizeof text, "pin group %d: levels %x/%x known %x/%x", g, x.levels,
                     y.levels, x.known, y.known);
            return text;
        }
    }
    // The access rings of the last instruction (the breakpoints' memory
    // hits), kept alike on both.
    const dev_debug *da = a.dbg(), *db = b.dbg();
    if (da->ring_epoch != db->ring_epoch) return "ring epochs";
    for (int i = 0; i < type->region_count; i++)
        for (int reads : {0, 1}) {
            const dbg_access_ring &x =
                reads ? da->region_display[i].reads : da->region_display[i].writes;
            const dbg_access_ring &y =
                reads ? db->region_display[i].reads : db->region_display[i].writes;
            bool same = x.total == y.total && x.newest == y.newest &&
                        dbg_ring_count(x, da->ring_epoch) == dbg_ring_count(y, db->ring_epoch);
            for (int k = 0; same && k < dbg_ring_size; k++)
                same = x.addr[k] == y.addr[k] && x.tag[k] == y.tag[k];
            if (!same) {
                snprintf(text, sizeof text, "region %d (%s) %s ring: total %u/%u newest %d/%d", i,
                         type->regions[i].name, reads ? "read" : "write", x.total, y.total,
                         x.newest, y.newest);
                return text;
            }
        }
    // The history of executed instructions, every word of every entry.
    if (history && (da->hist_index != db->hist_index || da->hist_count != db->hist_count))
        return "history index or count";
    if (history && da->hist && db->hist)
        for (int i = 0; i < dev_history_size; i++)
            for (int k = 0; k < dev_history_words; k++)
                if (da->hist[i][k] != db->hist[i][k]) {
                    snprintf(text, sizeof text, "history entry %d word %d: %06x vs %06x", i, k,
                             da->hist[i][k], db->hist[i][k]);
                    return text;
                }
    if (a.st()->pc != b.st()->pc || a.st()->cycle_count != b.st()->cycle_count ||
        a.st()->insn_count != b.st()->insn_count || a.st()->run_flags != b.st()->run_flags) {
        snprintf(text, sizeof text, "pc %x/%x cycles %u/%u insns %u/%u flags %x/%x", a.st()->pc,
                 b.st()->pc, a.st()->cycle_count, b.st()->cycle_count, a.st()->insn_count,
                 b.st()->insn_count, a.st()->run_flags, b.st()->run_flags);
        return text;
    }
    return "";
}

// Devices 0 and 1 of the type with the same random words in p, x and y
// $0-$1ff and the same random address, modifier, stack and control
// registers.  With a jump word (`jmp $0` of the type), every fourth program
// word jumps back into the first $40, so that the random words make loops
// that stay in them.
void random_pair(fsim_device dev[2], const char *type, fuzz_rng &rng, uint32_t jmp_word) {
    std::vector<uint32_t> words(3 * 0x200);
    for (uint32_t &w : words)
        w = uint32_t(rng.next()) & 0xffffff;
    static const int set_regs[] = {reg_r0, reg_r1, reg_r4,  reg_m0, reg_m4, reg_n0,
                                   reg_sp, reg_sr, reg_omr, reg_lc, reg_la, reg_vba};
    uint32_t reg_values[sizeof set_regs / sizeof set_regs[0]];
    for (uint32_t &v : reg_values)
        v = uint32_t(rng.next()) & 0xffffff;
    for (uint32_t a = 3; jmp_word && a < 0x200; a += 4)
        words[3 * a] = jmp_word | uint32_t(rng.below(0x40));
    for (int i = 0; i < 2; i++) {
        dev[i].dev = i;
        dev[i].make(type);
        for (uint32_t a = 0; a < 0x200; a++) {
            dev[i].program(a, {words[3 * a]});
            dev[i].data(space_x, a, {words[3 * a + 1]});
            dev[i].data(space_y, a, {words[3 * a + 2]});
        }
        for (size_t r = 0; r < sizeof set_regs / sizeof set_regs[0]; r++)
            dev[i].set(set_regs[r], reg_values[r]);
    }
}

} // namespace

TEST_F(RandomDifferential, GeneralPathsAgreeWithShortOnes) {
    const int per_type = fuzz_iterations(6);
    uint64_t executed = 0;
    int inputs_taken = 0;
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        for (int k = 0; k < per_type; k++) {
            const uint64_t seed = fuzz_seed(0x5eed) ^ (uint64_t(t) << 32 | uint64_t(k));
            SCOPED_TRACE("case " + std::to_string(k));
            fuzz_rng rng(seed);
            fsim_device dev[2];
            random_pair(dev, dev_types[t]->name, rng, 0);
            watch(dev[0], dev[1], dir.path);
            for (int round = 0; round < 20; round++) {
                uint32_t pc = uint32_t(rng.below(0x200));
                int cycles[2];
                for (int i = 0; i < 2; i++) {
                    dev[i].start(pc);
                    if (i == 1) {
                        // counted by cycles, a count that never runs out
                        dev[i].dbg()->run_stop_mode = 4;
                        dev[i].dbg()->run_count = 0x7fffffff;
                    }
                    cycles[i] = dev[i].run(100);
                    ASSERT_NE(dev_states[dev[i].dev], nullptr);
                }
                std::string d = difference(dev[0], dev[1], true);
                if (input_taken(dev[1])) {
                    inputs_taken++;
                    break;
                }
                if (cycles[0] != cycles[1] || !d.empty()) {
                    ADD_FAILURE() << "seed " << seed << " round " << round << " from " << pc
                                  << ": cycles " << cycles[0] << "/" << cycles[1] << " " << d;
                    break;
                }
                executed += dev[0].st()->insn_count;
            }
            dev_delete_all();
        }
    }
    EXPECT_GT(executed, uint64_t(dev_type_count) * uint64_t(per_type) * 20 * 10)
        << "the random words ran";
    EXPECT_LT(inputs_taken, dev_type_count * per_type / 4) << "cases left uncompared";
}

// The fast run's tight loop against the per-cycle driver: device a runs
// its cycles through the driver alone, device b through the kernel's
// bursts (the tight loop wherever it can).  Half the cases put a
// breakpoint on a random address of both, which the loop keeps as a mark.
TEST_F(RandomDifferential, TightLoopAgreesWithDriver) {
    const int per_type = fuzz_iterations(6);
    uint64_t fast_before = dev_fast_run_cycles;
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        uint64_t type_fast = dev_fast_run_cycles;
        // `jmp $0` as the type's assembler writes it, when `jmp $1` is that
        // word plus 1 (else 0: no jumps are added).
        uint32_t jmp_word = 0;
        {
            fsim_device probe;
            probe.make(dev_types[t]->name);
            ASSERT_NE(cmd_run_line(0, "asm p:$40 jmp $0"), 0);
            ASSERT_NE(cmd_run_line(0, "asm p:$41 jmp $1"), 0);
            uint32_t w0 = probe.mem(space_p, 0x40);
            if (probe.mem(space_p, 0x41) == w0 + 1 && w0 != 0) jmp_word = w0;
            dev_delete_all();
        }
        for (int k = 0; k < per_type; k++) {
            const uint64_t seed = fuzz_seed(0x7165) ^ (uint64_t(t) << 32 | uint64_t(k));
            SCOPED_TRACE("case " + std::to_string(k));
            fuzz_rng rng(seed);
            fsim_device dev[2];
            random_pair(dev, dev_types[t]->name, rng, jmp_word);
            if (k % 2) {
                char line[40];
                snprintf(line, sizeof line, "break p:$%x", unsigned(rng.below(0x200)));
                for (int i = 0; i < 2; i++)
                    ASSERT_NE(cmd_run_line(i, line), 0) << line;
            }
            for (int round = 0; round < 20; round++) {
                uint32_t pc = uint32_t(rng.below(0x200));
                for (int i = 0; i < 2; i++)
                    dev[i].start(pc);
                int cycles[2];
                cycles[0] = dev[0].run(300);
                cycles[1] = dev_run_cycles(1, 300);
                ASSERT_NE(dev_states[1], nullptr);
                std::string d = difference(dev[0], dev[1], true);
                if (cycles[0] != cycles[1] || !d.empty()) {
                    ADD_FAILURE() << "seed " << seed << " round " << round << " from " << pc
                                  << ": cycles " << cycles[0] << "/" << cycles[1] << " " << d;
                    break;
                }
            }
            dev_delete_all();
        }
        if (strcmp(dev_types[t]->name, "dogwood") == 0) {
            EXPECT_GT(dev_fast_run_cycles - type_fast, uint64_t(per_type) * 1000)
                << "the tight loop ran";
        }
    }
    EXPECT_GT(dev_fast_run_cycles, fast_before);
}

// In fast mode 2 the pin-level edges do nothing once the first eight
// cycles are over: on the types whose pin interface is on, the driver then
// runs the core's phases in one call.  Device a runs every cycle through
// the four parts with the edges between them, device b through the
// kernel's bursts; both start at cycle 0, so that the first cycles (which
// assert the models' reset word) come too.
TEST_F(RandomDifferential, FastMode2CycleAgreesWithEdgePhases) {
    int types = 0;
    for (int t = 0; t < dev_type_count; t++) {
        if (!dev_type_pin_iface_on(dev_types[t])) continue;
        types++;
        SCOPED_TRACE(dev_types[t]->name);
        for (int k = 0; k < fuzz_iterations(2); k++) {
            const uint64_t seed = fuzz_seed(0x7266) ^ (uint64_t(t) << 32 | uint64_t(k));
            fuzz_rng rng(seed);
            fsim_device dev[2];
            random_pair(dev, dev_types[t]->name, rng, 0);
            for (int i = 0; i < 2; i++)
                ASSERT_NE(cmd_run_line(i, "change fast_mode 2"), 0);
            for (int round = 0; round < 10; round++) {
                uint32_t pc = uint32_t(rng.below(0x200));
                for (int i = 0; i < 2; i++)
                    dev[i].start(pc);
                int cycles[2] = {0, 0};
                while (dev_debugs[0] && dev_debugs[0]->running && cycles[0] < 200) {
                    dev_cycle_begin(0);
                    dev_cycle_phase1(0);
                    dev_cycle_phase2(0);
                    dev_cycle_end(0);
                    dev_state *st = dev_states[0];
                    dev_cycle_pins(st);
                    st->cycle_count++;
                    dev_cycle_close(0, st);
                    cycles[0]++;
                }
                cycles[1] = dev_run_cycles(1, 200);
                ASSERT_NE(dev_states[0], nullptr);
                ASSERT_NE(dev_states[1], nullptr);
                std::string d = difference(dev[0], dev[1], true);
                const uint32_t *bus[2] = {dev[0].st()->bus_pins, dev[1].st()->bus_pins};
                int words = dev_types[t]->pin_iface->bus_words;
                if (d.empty() && bus[0] && bus[1] && memcmp(bus[0], bus[1], words * 4) != 0)
                    d = "bus words";
                if (cycles[0] != cycles[1] || !d.empty()) {
                    ADD_FAILURE() << "seed " << seed << " round " << round << " from " << pc
                                  << ": cycles " << cycles[0] << "/" << cycles[1] << " " << d;
                    break;
                }
            }
            dev_delete_all();
        }
    }
    EXPECT_GT(types, 0);
}

// A program that writes its own code: the loop's decode of the word it
// rewrote must not survive the write.  Each pass runs $44 and then writes
// x0 there (the movem takes two words); x0 and y0 swap, so that $44 is
// `inc b` and `inc a` in turn.
TEST_F(RandomDifferential, TightLoopRunsRewrittenCode) {
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        fsim_device dev[2];
        for (int i = 0; i < 2; i++) {
            dev[i].dev = i;
            dev[i].make(dev_types[t]->name);
            for (const char *line :
                 {"asm p:$100 inc a", "asm p:$101 inc b", "asm p:$44 inc b",
                  "asm p:$45 movem x0,p:$44", "asm p:$47 move x0,x1", "asm p:$48 move y0,x0",
                  "asm p:$49 move x1,y0", "asm p:$4a jmp $44"})
                ASSERT_NE(cmd_run_line(i, line), 0) << line;
            dev[i].set(reg_x0, dev[i].mem(space_p, 0x100));
            dev[i].set(reg_y0, dev[i].mem(space_p, 0x101));
            dev[i].start(0x44);
        }
        int cycles[2];
        cycles[0] = dev[0].run(3000);
        cycles[1] = dev_run_cycles(1, 3000);
        EXPECT_EQ(cycles[0], cycles[1]);
        EXPECT_EQ(difference(dev[0], dev[1], true), "");
        if (strcmp(dev_types[t]->name, "dogwood") == 0) {
            // The two increments take turns.
            uint32_t a = dev[1].get(reg_a0), b = dev[1].get(reg_b0);
            EXPECT_GT(a, 100u);
            EXPECT_TRUE(b == a || b == a + 1) << a << " " << b;
        }
        dev_delete_all();
    }
}

// A program written anew again and again with other words: every entry
// runs the decode of the words that are there now, whichever other
// address had the same words, and a cache that has kept more decodes than
// it keeps lets them go and decodes again.  Each round writes 1024 moves
// of immediate bytes in a random order and runs them once through: the moves take the word after them, so each
// round brings about 512 word pairs the cache has not seen.
TEST_F(RandomDifferential, TightLoopRunsEverNewCode) {
    std::vector<uint32_t> forms;
    {
        fsim_device probe;
        probe.make("dogwood");
        char line[40];
        for (const char *reg : {"x0", "x1", "y0", "y1"})
            for (unsigned v = 0; v < 256; v++) {
                snprintf(line, sizeof line, "asm p:$40 move #$%x,%s", v, reg);
                ASSERT_NE(cmd_run_line(0, line), 0) << line;
                forms.push_back(probe.mem(space_p, 0x40));
            }
        ASSERT_NE(cmd_run_line(0, "asm p:$440 jmp $40"), 0);
        forms.push_back(probe.mem(space_p, 0x440)); // the jump back, last
        dev_delete_all();
    }
    fsim_device dev[2];
    for (int i = 0; i < 2; i++) {
        dev[i].dev = i;
        dev[i].make("dogwood");
        dev[i].program(0x440, {forms.back()});
    }
    fuzz_rng rng(fuzz_seed(0x9e11));
    const uint64_t restarts = fsim_cache_pool_restarts, fast_before = dev_fast_run_cycles;
    const int rounds = int(fsim_pool_keep / 400) + 8;
    for (int round = 0; round < rounds; round++) {
        for (uint32_t a = 0x40; a < 0x440; a++) {
            const uint32_t w = forms[rng.below(1024)];
            for (int i = 0; i < 2; i++)
                dev[i].program(a, {w});
        }
        for (int i = 0; i < 2; i++)
            dev[i].start(0x40);
        int cycles[2];
        cycles[0] = dev[0].run(1100);
        cycles[1] = dev_run_cycles(1, 1100);
        ASSERT_EQ(cycles[0], cycles[1]) << "round " << round;
        const std::string d = difference(dev[0], dev[1], true);
        ASSERT_EQ(d, "") << "round " << round;
    }
    EXPECT_GT(dev_fast_run_cycles - fast_before, uint64_t(rounds) * 1000) << "the tight loop ran";
    EXPECT_GT(fsim_cache_pool_restarts, restarts) << "the decodes were let go";
}

// The tight loop writes its history records at the end of its run: the
// rows, the index and the count must be those the driver's record of each
// instruction leaves, from any index and count the history had (near the
// count's largest value too), for runs shorter and longer than the ring.
TEST_F(RandomDifferential, TightLoopLeavesTheDriversHistory) {
    struct history_case {
        int32_t index, count;
        int cycles;
    } cases[] = {{0, 0, 5},
                 {0, 0, 31},
                 {7, 7, 33},
                 {29, 100, 3000},
                 {31, INT32_MAX - 5, 40},
                 {-1, -3, 70},
                 {dev_history_size + 3, 2, 90}};
    for (const history_case &hc : cases) {
        SCOPED_TRACE("index " + std::to_string(hc.index) + " count " + std::to_string(hc.count) +
                     " cycles " + std::to_string(hc.cycles));
        fsim_device dev[2];
        for (int i = 0; i < 2; i++) {
            dev[i].dev = i;
            dev[i].make("dogwood");
            for (const char *line : {"asm p:$44 inc a", "asm p:$45 inc b", "asm p:$46 nop",
                                     "asm p:$47 move #$123456,x0", "asm p:$49 jmp $44"})
                ASSERT_NE(cmd_run_line(i, line), 0) << line;
            dev[i].start(0x44);
            dev_debug *db = dev_debugs[i];
            ASSERT_NE(db->hist, nullptr);
            // Words no record wrote yet: every record clears its further ones.
            for (int r = 0; r < dev_history_size; r++)
                for (int k = 0; k < dev_history_words; k++)
                    db->hist[r][k] = 0xa5a5a5u ^ uint32_t(r << 8 | k);
            db->hist_index = hc.index;
            db->hist_count = hc.count;
        }
        uint64_t fast_before = dev_fast_run_cycles;
        int cycles[2];
        cycles[0] = dev[0].run(hc.cycles);
        cycles[1] = dev_run_cycles(1, hc.cycles);
        EXPECT_EQ(cycles[0], cycles[1]);
        EXPECT_EQ(difference(dev[0], dev[1], true), "");
        EXPECT_GT(dev_fast_run_cycles, fast_before) << "the tight loop ran";
        dev_delete_all();
    }
}

// A loop at the top of internal program memory whose next fetch lies in
// external memory with wait states: the tight loop keeps the program block
// it found without any and must still count them past it; the jump back
// in external memory takes the driver.
TEST_F(RandomDifferential, TightLoopCountsTheWaitStatesOfAnExternalFetch) {
    fsim_device dev[2];
    for (int i = 0; i < 2; i++) {
        dev[i].dev = i;
        // Internal program RAM up to $4fff, external from $5000.
        dev[i].make("dogwood-d");
        for (const char *line : {"asm p:$4ffd inc a", "asm p:$4ffe inc a", "asm p:$4fff inc b",
                                 "asm p:$5000 jmp $4ffd"})
            ASSERT_NE(cmd_run_line(i, line), 0) << line;
        dev[i].set(reg_bcr, 0x1fffff);
        dev[i].start(0x4ffd);
    }
    uint64_t fast_before = dev_fast_run_cycles;
    int cycles[2];
    cycles[0] = dev[0].run(3000);
    cycles[1] = dev_run_cycles(1, 3000);
    EXPECT_EQ(cycles[0], cycles[1]);
    EXPECT_EQ(difference(dev[0], dev[1], true), "");
    EXPECT_GT(dev_fast_run_cycles, fast_before) << "the tight loop ran";
    // Four instructions a turn (b counts the turns), and more than one
    // cycle each for the external fetches' wait states.
    uint32_t turns = dev[1].get(reg_b0) & 0xffff;
    EXPECT_GT(turns, 50u);
    EXPECT_GT(dev[1].st()->cycle_count, 2 * dev[1].st()->insn_count)
        << "the external fetches waited";
}

// A loop in external program memory takes the tight loop, its fetches'
// wait states added by the step, without and with wait states; its words
// rewritten by the program itself (movem) and from outside between runs
// (a command's write of the paged store) run as written.
TEST_F(RandomDifferential, TightLoopRunsExternalProgramMemory) {
    for (uint32_t bcr : {0u, 1u, 0x1fu}) {
        SCOPED_TRACE("bcr " + std::to_string(bcr));
        fsim_device dev[2];
        for (int i = 0; i < 2; i++) {
            dev[i].dev = i;
            dev[i].make("dogwood");
            for (const char *line :
                 {"asm p:$8100 inc a", "asm p:$8101 inc b", "asm p:$8044 inc b",
                  "asm p:$8045 movem x0,p:$8044", "asm p:$8047 move x0,x1", "asm p:$8048 move y0,x0",
                  "asm p:$8049 move x1,y0", "asm p:$804a mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                  "asm p:$804b jmp $8044"})
                ASSERT_NE(cmd_run_line(i, line), 0) << line;
            dev[i].set(reg_x0, dev[i].mem(space_p, 0x8100));
            dev[i].set(reg_y0, dev[i].mem(space_p, 0x8101));
            dev[i].set(reg_bcr, bcr);
            dev[i].start(0x8044);
        }
        uint64_t fast_before = dev_fast_run_cycles;
        for (int round = 0; round < 3; round++) {
            int cycles[2];
            cycles[0] = dev[0].run(3000);
            cycles[1] = dev_run_cycles(1, 3000);
            EXPECT_EQ(cycles[0], cycles[1]);
            EXPECT_EQ(difference(dev[0], dev[1], true), "") << "round " << round;
            // The body's mac becomes an inc of b from outside.
            for (int i = 0; i < 2; i++)
                ASSERT_NE(cmd_run_line(i, "asm p:$804a inc b"), 0);
        }
        EXPECT_GT(dev_fast_run_cycles - fast_before, 3000u) << "the tight loop ran";
        uint32_t a = dev[1].get(reg_a0), b = dev[1].get(reg_b0);
        EXPECT_GT(a, 100u);
        EXPECT_GT(b, 100u);
        if (bcr) {
            EXPECT_GT(dev[1].st()->cycle_count, dev[1].st()->insn_count + 3000)
                << "the external fetches waited";
        }
        dev_delete_all();
    }
}

// A loop body longer than the bursts the run polling makes (1000 cycles),
// in external program memory with and without wait states: after its first
// pass the shapes run in runs although no burst sees the whole body, the
// registers' marks are made again after they were cleared between bursts
// (as a display of the changes clears them), and a word of the body that
// the program rewrites on every pass, or that a command writes between
// bursts, runs as written.  Device a runs through the driver alone, device
// b through the bursts; after every burst both must agree, marks and
// history included.
TEST_F(RandomDifferential, LongBodyKeepsItsShapesAcrossBursts) {
    constexpr uint32_t base = 0x8000, length = 1200, rewritten = base + 700;
    const char *const pattern[] = {"mac x1,y1,a x:(r0)+,x1 y:(r4)+,y1", "inc b", "nop", "dec a"};
    for (uint32_t bcr : {0u, 1u}) {
        SCOPED_TRACE("bcr " + std::to_string(bcr));
        fsim_device dev[2];
        for (int i = 0; i < 2; i++) {
            dev[i].dev = i;
            dev[i].make("dogwood");
            // The pattern's words, assembled once and copied through the body.
            char line[64];
            for (int k = 0; k < 4; k++) {
                snprintf(line, sizeof line, "asm p:$%x %s", 0x100 + k, pattern[k]);
                ASSERT_NE(cmd_run_line(i, line), 0) << line;
            }
            for (uint32_t a = base + 5; a < base + length - 2; a++)
                dev[i].program(a, {dev[i].mem(space_p, 0x100 + (a % 4))});
            // The body starts by writing x0 over its word at `rewritten` and
            // swapping x0 and y0 (`inc a` and `dec b`, in turn).
            ASSERT_NE(cmd_run_line(i, "asm p:$200 inc a"), 0);
            ASSERT_NE(cmd_run_line(i, "asm p:$201 dec b"), 0);
            snprintf(line, sizeof line, "asm p:$%x movem x0,p:$%x", base, rewritten);
            ASSERT_NE(cmd_run_line(i, line), 0) << line;
            const char *swap[] = {"move x0,r2", "move y0,x0", "move r2,y0"};
            for (int k = 0; k < 3; k++) {
                snprintf(line, sizeof line, "asm p:$%x %s", base + 2 + k, swap[k]);
                ASSERT_NE(cmd_run_line(i, line), 0) << line;
            }
            snprintf(line, sizeof line, "asm p:$%x jmp $%x", base + length - 2, base);
            ASSERT_NE(cmd_run_line(i, line), 0) << line;
            for (uint32_t a = 0; a < 0x100; a++) {
                dev[i].data(space_x, a, {(0x123457 * (a + 1)) & 0xffffff});
                dev[i].data(space_y, a, {(0x0f1e2d * (a + 5)) & 0xffffff});
            }
            dev[i].set(reg_x0, dev[i].mem(space_p, 0x200));
            dev[i].set(reg_y0, dev[i].mem(space_p, 0x201));
            dev[i].set(reg_m0, 0xff);
            dev[i].set(reg_m4, 0xff);
            dev[i].set(reg_bcr, bcr);
            dev[i].start(base);
        }
        uint64_t runs_before = 0, insns_before = 0;
        for (int round = 0; round < 16; round++) {
            SCOPED_TRACE("round " + std::to_string(round));
            if (round == 8) {
                runs_before = fsim_run_steps;
                insns_before = dev[1].st()->insn_count;
            }
            for (int i = 0; i < 2; i++) {
                if (round % 5 == 3) {
                    uint32_t *flags = dev[i].dbg()->reg_flags[0].flags;
                    for (int r = 0; r < core_table_rows; r++)
                        flags[r] &= ~uint32_t(reg_flag_run_marks);
                }
                if (round == 6) {
                    char line[64];
                    snprintf(line, sizeof line, "asm p:$%x dec a", base + 400);
                    ASSERT_NE(cmd_run_line(i, line), 0) << line;
                }
            }
            int cycles[2];
            cycles[0] = dev[0].run(1000);
            cycles[1] = dev_run_cycles(1, 1000);
            ASSERT_EQ(cycles[0], cycles[1]);
            ASSERT_EQ(difference(dev[0], dev[1], true), "");
        }
        // The bursts ran most instructions of the later passes in runs of
        // shapes.
        uint64_t insns = dev[1].st()->insn_count - insns_before;
        EXPECT_GT(fsim_run_steps - runs_before, insns / 2) << "of " << insns;
        if (bcr) {
            EXPECT_GT(dev[1].st()->cycle_count, dev[1].st()->insn_count + 4000)
                << "the external fetches waited";
        }
        dev_delete_all();
    }
}

// A program that changes pcr while it runs: quadrant 0 shows pa and pb in
// turn, whose code at $8000 differs, so the loop must drop what it kept of
// the page shown before at every change.  (While the type's pin-level
// interface is on, its runs take the driver for every cycle, and the two
// must agree all the same.)
TEST_F(RandomDifferential, TightLoopFollowsProgramPageChanges) {
    fsim_device dev[2];
    for (int i = 0; i < 2; i++) {
        dev[i].dev = i;
        dev[i].make("dogwood-f");
        cmd_run_line(i, "change pcr 1");
        ASSERT_NE(cmd_run_line(i, "asm p:$8000 inc b"), 0);
        ASSERT_NE(cmd_run_line(i, "asm p:$8001 rts"), 0);
        cmd_run_line(i, "change pcr 0");
        for (const char *line : {"asm p:$8000 inc a", "asm p:$8001 rts", "asm p:$40 jsr $8000",
                                 "asm p:$42 bchg #0,y:$ffe5", "asm p:$43 jmp $40"})
            ASSERT_NE(cmd_run_line(i, line), 0) << line;
        dev[i].start(0x40);
    }
    int cycles[2];
    cycles[0] = dev[0].run(3000);
    cycles[1] = dev_run_cycles(1, 3000);
    EXPECT_EQ(cycles[0], cycles[1]);
    EXPECT_EQ(difference(dev[0], dev[1], true), "");
    uint32_t a = dev[1].get(reg_a0), b = dev[1].get(reg_b0);
    EXPECT_GT(a, 100u);
    EXPECT_TRUE(b == a || b + 1 == a) << a << " " << b;
}

// A run of nops up to the last program word and round to $0000: the word
// at $ffff has no second word to decode with, so its entry is the
// driver's, and the run of shapes must not compare its words.
TEST_F(RandomDifferential, TightLoopRunsOverTheTopOfProgramMemory) {
    for (const char *type : {"dogwood", "dogwood-a"}) {
        SCOPED_TRACE(type);
        fsim_device dev[2];
        for (int i = 0; i < 2; i++) {
            dev[i].dev = i;
            dev[i].make(type);
            for (const char *line : {"asm p:$ffe0 inc a", "asm p:$0 inc b", "asm p:$1 jmp $ffe0"})
                ASSERT_NE(cmd_run_line(i, line), 0) << line;
            dev[i].start(0xffe0);
        }
        int cycles[2];
        cycles[0] = dev[0].run(3000);
        cycles[1] = dev_run_cycles(1, 3000);
        EXPECT_EQ(cycles[0], cycles[1]);
        EXPECT_EQ(difference(dev[0], dev[1], true), "");
        EXPECT_GT(dev[1].get(reg_b0), 50u) << "turns round the top";
    }
}

// The tight loop's shape handlers against the driver: each case puts three
// instructions of the common shapes (multiply-accumulates with their two
// parallel reads, operations on one accumulator, nop) in a hardware loop,
// with random accumulators, data, address registers, modifiers (linear,
// modulo, reverse carry and multiple wrap, which the handlers leave to the
// address unit) and sr modes (scaling, saturation), on every type.  Device
// a runs through the driver alone, device b through the kernel's bursts;
// the loop runs to its end and past it, so that the last turn, which the
// handlers leave to the kept step, comes too.
TEST_F(RandomDifferential, ShapesAgreeWithDriver) {
    static const char *const shapes[] = {
        "mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
        "mac -x1,y1,b x:(r0)+,x1 y:(r4)+,y1",
        "mac x0,y1,b x:(r0)+,x0 y:(r4)+,y1",
        "mac y0,x0,a x:(r0)+,x1 y:(r4)+,y0",
        "mpy x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
        "inc a",
        "inc b",
        "dec a",
        "neg b",
        "abs a",
        "asl b",
        "asr a",
        "rnd b",
        "not a",
        "nop",
    };
    constexpr int shape_count = sizeof shapes / sizeof shapes[0];
    static const uint32_t modifiers[] = {0xffff, 0xffffff, 0x7, 0xf, 0x3f, 0x0, 0x8003};
    const int per_type = fuzz_iterations(8);
    uint64_t fast_before = dev_fast_run_cycles;
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        for (int k = 0; k < per_type; k++) {
            const uint64_t seed = fuzz_seed(0x54a9) ^ (uint64_t(t) << 32 | uint64_t(k));
            SCOPED_TRACE("case " + std::to_string(k));
            fuzz_rng rng(seed);
            const char *picked[3];
            for (const char *&p : picked)
                p = shapes[rng.below(shape_count)];
            uint32_t turns = 1 + uint32_t(rng.below(40));
            uint32_t regs[12];
            for (uint32_t &v : regs)
                v = uint32_t(rng.next()) & 0xffffff;
            uint32_t m0 = modifiers[rng.below(sizeof modifiers / sizeof modifiers[0])];
            uint32_t m4 = modifiers[rng.below(sizeof modifiers / sizeof modifiers[0])];
            // Scaling (S1:S0), saturation (SM) and rounding (RM) modes and
            // random condition codes.
            uint32_t sr = 0x300 | (regs[11] & 0x6cff);
            std::vector<uint32_t> words(2 * 0x100);
            for (uint32_t &w : words)
                w = uint32_t(rng.next()) & 0xffffff;
            fsim_device dev[2];
            for (int i = 0; i < 2; i++) {
                dev[i].dev = i;
                dev[i].make(dev_types[t]->name);
                char line[80];
                snprintf(line, sizeof line, "asm p:$40 do #$%x,$44", unsigned(turns));
                std::string lines[] = {line, std::string("asm p:$42 ") + picked[0],
                                       std::string("asm p:$43 ") + picked[1],
                                       std::string("asm p:$44 ") + picked[2], "asm p:$45 nop",
                                       "asm p:$46 jmp $40"};
                for (const std::string &l : lines)
                    ASSERT_NE(cmd_run_line(i, l.c_str()), 0) << l;
                for (uint32_t a = 0; a < 0x100; a++) {
                    dev[i].data(space_x, a, {words[2 * a]});
                    dev[i].data(space_y, a, {words[2 * a + 1]});
                }
                dev[i].set(reg_a0, regs[0], regs[1], regs[2] & 0xff);
                dev[i].set(reg_b0, regs[3], regs[4], regs[5] & 0xff);
                dev[i].set(reg_x0, regs[6]);
                dev[i].set(reg_y1, regs[7]);
                dev[i].set(reg_r0, regs[8] & 0xff);
                dev[i].set(reg_r4, regs[9] & 0xff);
                dev[i].set(reg_n0, regs[10] & 0xf);
                dev[i].set(reg_m0, m0);
                dev[i].set(reg_m4, m4);
                dev[i].set(reg_sr, sr);
                dev[i].start(0x40);
            }
            int cycles = int(turns) * 3 * 4 + 40;
            int done[2];
            done[0] = dev[0].run(cycles);
            done[1] = dev_run_cycles(1, cycles);
            ASSERT_NE(dev_states[1], nullptr);
            std::string d = difference(dev[0], dev[1], true);
            if (done[0] != done[1] || !d.empty())
                ADD_FAILURE() << "seed " << seed << ": " << picked[0] << " / " << picked[1]
                              << " / " << picked[2] << " x" << turns << ": cycles " << done[0]
                              << "/" << done[1] << " " << d;
            dev_delete_all();
        }
    }
    EXPECT_GT(dev_fast_run_cycles, fast_before) << "the tight loop ran";
}

// Runs of shapes (a loop body of multiply-accumulate, increment and nops
// run with the step's frame in the tight loop's locals) broken in every
// way the run must end exactly: a halting breakpoint inside the body or
// past the loop's end, a noting one and a counting one at the loop's end
// and start (the full halt check after the last nop of a run, the run
// going on after it), and a store of a new instruction word
// into the body by the kept step that follows the run (the next turn must
// run the new word: `dec b` in place of `inc b`).  Device a runs through
// the driver alone, device b through the bursts; after every burst the
// state, the history and the breakpoint counters must agree.
TEST_F(RandomDifferential, RunsOfShapesAgreeWithDriver) {
    struct run_case {
        const char *name;
        std::vector<const char *> lines;
    };
    const run_case cases[] = {
        {"plain", {}},
        {"halting mark inside", {"break p:$43"}},
        {"halting mark after the loop", {"break p:$47"}},
        {"noting and counting marks", {"break p:$47 n", "break p:$42 i1"}},
        {"store into the body", {"asm p:$45 movem x1,p:$43"}},
        {"store and a mark on the stored word", {"asm p:$45 movem x1,p:$43", "break p:$43 i1"}},
    };
    uint64_t steps_before = fsim_run_steps;
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        for (const run_case &rc : cases) {
            SCOPED_TRACE(rc.name);
            fsim_device dev[2];
            for (int i = 0; i < 2; i++) {
                dev[i].dev = i;
                dev[i].make(dev_types[t]->name);
                std::vector<const char *> lines = {
                    "asm p:$100 dec b", "asm p:$40 do #$30,$47",
                    "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0", "asm p:$43 inc b",
                    "asm p:$44 nop", "asm p:$45 nop", "asm p:$46 nop", "asm p:$47 jmp $40"};
                lines.insert(lines.end(), rc.lines.begin(), rc.lines.end());
                for (const char *l : lines)
                    ASSERT_NE(cmd_run_line(i, l), 0) << l;
                for (uint32_t a = 0; a < 0x40; a++) {
                    dev[i].data(space_x, a, {(0x123457 * (a + 1)) & 0xffffff});
                    dev[i].data(space_y, a, {(0x0f1e2d * (a + 5)) & 0xffffff});
                }
                dev[i].set(reg_x1, dev[i].mem(space_p, 0x100));
                dev[i].set(reg_r0, 0x3);
                dev[i].set(reg_r4, 0x10);
                dev[i].set(reg_m0, 0x3f);
                dev[i].set(reg_m4, 0xffff);
                dev[i].set(reg_sr, 0x300);
                dev[i].start(0x40);
            }
            fsim_compare_rounds(dev[0], dev[1], [](const fsim_device &a, const fsim_device &b) {
                std::string d = difference(a, b, true);
                for (int k = 0; k < 2 && d.empty(); k++)
                    if (a.dbg()->cnt[k] != b.dbg()->cnt[k])
                        d = " counter " + std::to_string(k + 1) + ": " +
                            std::to_string(a.dbg()->cnt[k]) + "/" + std::to_string(b.dbg()->cnt[k]);
                return d.empty() ? d : " " + d;
            });
            if (HasFatalFailure()) return;
            dev_delete_all();
        }
    }
    EXPECT_GT(fsim_run_steps, steps_before) << "runs of shapes ran";
}

// The multiply-accumulate shape with its two reads walking out of the
// memory the lane serves (past the end of internal x or y memory, into the
// peripheral registers): the loop reads both words through the lane while
// both blocks keep read rings, and the pair through the general reads as
// soon as one of them does not -- the first, the second or both.  The
// rings, the event log, the registers and the history must be the
// driver's, on every type.
TEST_F(RandomDifferential, PairReadsLeavingTheLaneAgreeWithDriver) {
    struct start {
        uint32_t r0, r4;
    };
    static const start starts[] = {
        {0x0ff8, 0x0010}, // x leaves internal memory first
        {0x0010, 0x0ff8}, // y does
        {0x0ffc, 0x0ffa}, // both, two reads apart
        {0xff70, 0x0020}, // x reaches the peripheral registers
        {0x0020, 0xff70}, // y does
        {0x17f0, 0x2ff0}, // both walk on past $1800 and $3000 (ROM on some types)
    };
    uint64_t fast_before = dev_fast_run_cycles;
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        for (const start &s : starts) {
            fsim_device dev[2];
            for (int i = 0; i < 2; i++) {
                dev[i].dev = i;
                dev[i].make(dev_types[t]->name);
                static const char *const lines[] = {
                    "asm p:$40 do #$18,$44", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                    "asm p:$43 inc b", "asm p:$44 nop", "asm p:$45 jmp $45"};
                for (const char *l : lines)
                    ASSERT_NE(cmd_run_line(i, l), 0) << l;
                for (uint32_t k = 0; k < 0x20; k++) {
                    dev[i].data(space_x, (s.r0 + k) & 0xffff, {0x1111 * (k + 1) & 0xffffff});
                    dev[i].data(space_y, (s.r4 + k) & 0xffff, {0x0f0f * (k + 3) & 0xffffff});
                }
                dev[i].set(reg_r0, s.r0);
                dev[i].set(reg_r4, s.r4);
                dev[i].set(reg_m0, 0xffff);
                dev[i].set(reg_m4, 0xffff);
                dev[i].set(reg_sr, 0x300);
                dev[i].start(0x40);
            }
            int done[2];
            done[0] = dev[0].run(0x18 * 3 * 4 + 40);
            done[1] = dev_run_cycles(1, 0x18 * 3 * 4 + 40);
            ASSERT_NE(dev_states[1], nullptr);
            std::string d = difference(dev[0], dev[1], true);
            if (done[0] != done[1] || !d.empty())
                ADD_FAILURE() << std::hex << "r0 " << s.r0 << " r4 " << s.r4 << std::dec
                              << ": cycles " << done[0] << "/" << done[1] << " " << d;
            dev_delete_all();
        }
    }
    EXPECT_GT(dev_fast_run_cycles, fast_before) << "the tight loop ran";
}

// The loop's increments and decrements at the edges of the accumulator:
// the carry out of bit 39 (inc of -1, dec of 0), the overflow at the most
// positive and most negative values, the limits of saturation (SM) around
// bits 31 and 32, and each scaling mode (its U and E bits), on a and b.
// Each turn writes sr to x memory, so that every step's flags are
// compared, not only the last.  The accumulator starts three steps before
// or after the edge: the first turn runs in the kept step, the later ones
// in the shape.  Device a runs through the driver alone, device b through
// the bursts.
TEST_F(RandomDifferential, CountingShapesAtAccumulatorEdges) {
    // 40-bit accumulator values (a2:a1:a0).
    static const uint64_t values[] = {
        0x0000000000, // 0
        0xffffffffff, // -1
        0x7fffffffff, // the most positive
        0x8000000000, // the most negative
        0x007fffffff, // just below bit 31
        0xff80000000, // the most negative 32-bit value
        0x00ffffffff, // just below bit 32
        0x0100000000, // bit 32
        0xff7fffffff, // below the most negative 32-bit value
        0x003fffffff, // below bit 30, where scaling up looks
        0xffbfffffff, // below the negative bit-30 boundary
        0x123456789a, // an ordinary value
    };
    // sr: no scaling, scaling down (S0), up (S1), each also with SM, and
    // every condition code set before.
    static const uint32_t srs[] = {0x300, 0x700, 0xb00, 0x2300, 0x2700, 0x2b00, 0x23ff};
    static const char *const shapes[] = {"inc a", "dec a", "inc b", "dec b"};
    uint64_t fast_before = dev_fast_run_cycles;
    for (const char *type : {"dogwood", "dogwood-a"}) {
        SCOPED_TRACE(type);
        for (const char *shape : shapes)
            for (uint32_t sr : srs)
                for (uint64_t edge : values)
                    for (int delta : {-3, 3}) {
                        const uint64_t v = (edge + uint64_t(int64_t(delta))) & 0xffffffffff;
                        fsim_device dev[2];
                        for (int i = 0; i < 2; i++) {
                            dev[i].dev = i;
                            dev[i].make(type);
                            std::string lines[] = {"asm p:$40 do #6,$44",
                                                   std::string("asm p:$42 ") + shape,
                                                   "asm p:$43 move sr,x:(r1)+", "asm p:$44 nop",
                                                   "asm p:$45 jmp $45"};
                            for (const std::string &l : lines)
                                ASSERT_NE(cmd_run_line(i, l.c_str()), 0) << l;
                            for (int acc : {reg_a0, reg_b0}) {
                                dev[i].set(acc, uint32_t(v) & 0xffff);
                                dev[i].set(acc + 1, uint32_t(v >> 16) & 0xffff);
                                dev[i].set(acc + 2, uint32_t(v >> 32) & 0xff);
                            }
                            dev[i].set(reg_r1, 0x100);
                            dev[i].set(reg_m1, 0xffff);
                            dev[i].set(reg_sr, sr);
                            dev[i].start(0x40);
                        }
                        int done[2];
                        done[0] = dev[0].run(60);
                        done[1] = dev_run_cycles(1, 60);
                        ASSERT_NE(dev_states[1], nullptr);
                        EXPECT_EQ(dev[1].get(reg_r1), 0x106u) << "six turns";
                        std::string d = difference(dev[0], dev[1], true);
                        if (done[0] != done[1] || !d.empty())
                            ADD_FAILURE() << shape << " sr " << std::hex << sr << " from "
                                          << v
                                          << ": cycles " << std::dec << done[0] << "/"
                                          << done[1] << " " << d;
                        dev_delete_all();
                    }
    }
    EXPECT_GT(dev_fast_run_cycles, fast_before) << "the tight loop ran";
}

// A long loop of reads in fast mode, the tight loop against the driver:
// the tight loop writes the read rings of a run of shapes when the run
// ends, as recording every read leaves them (the totals, the last 16
// addresses, the count of the last instruction).  A display of reads and
// writes switched on only after the runs -- a reader that was not there
// while they ran -- marks the same addresses on both.  Neither device
// touches the roll-back event log, which only the cycle model replays:
// it stands as it stood, and a read with the cycle model on logs again.
namespace {
cycle_event *event_log(const fsim_device &d) {
    return reinterpret_cast<core_state_block *>(d.st()->reg_blocks[0])->log;
}
} // namespace

TEST_F(RandomDifferential, FastModeBookkeepingOfLongRunsAgreesWithDriver) {
    struct model_restore {
        int was = pipe_cycle_model_present;
        ~model_restore() { pipe_cycle_model_present = was; }
    } restore;
    pipe_cycle_model_present = 1;
    uint64_t steps_before = fsim_run_steps;
    for (int t = 0; t < dev_type_count; t++) {
        SCOPED_TRACE(dev_types[t]->name);
        fsim_device dev[2];
        for (int i = 0; i < 2; i++) {
            dev[i].dev = i;
            dev[i].make(dev_types[t]->name);
            static const char *const lines[] = {
                "asm p:$40 do #$400,$44", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                "asm p:$43 inc b", "asm p:$44 nop", "asm p:$45 jmp $45"};
            for (const char *l : lines)
                ASSERT_NE(cmd_run_line(i, l), 0) << l;
            for (uint32_t a = 0; a < 0x100; a++) {
                dev[i].data(space_x, a, {(0x123457 * (a + 1)) & 0xffffff});
                dev[i].data(space_y, a, {(0x0f1e2d * (a + 5)) & 0xffffff});
            }
            dev[i].set(reg_r0, 0x3);
            dev[i].set(reg_r4, 0x10);
            dev[i].set(reg_m0, 0xff);
            dev[i].set(reg_m4, 0x3f);
            dev[i].set(reg_sr, 0x300);
            dev[i].start(0x40);
            // A log of marked entries, with its next index off 0.
            cycle_event *log = event_log(dev[i]);
            for (int k = 0; k < cycle_log_size; k++)
                log[k] = {.kind = 1, .address = uint32_t(k), .value = 0x5a5a, .space = 1, .stamp = 7};
            dev[i].ctx()->log_next = 123;
        }
        int ran[2];
        ran[0] = dev[0].run(0x400 * 3 + 20);
        ran[1] = dev_run_cycles(1, 0x400 * 3 + 20);
        std::string d = difference(dev[0], dev[1], true);
        ASSERT_TRUE(ran[0] == ran[1] && d.empty()) << "cycles " << ran[0] << "/" << ran[1] << " " << d;
        EXPECT_GT(dev[1].st()->insn_count, 0x400u * 3);
        for (int i = 0; i < 2; i++) {
            SCOPED_TRACE(i ? "tight loop" : "driver");
            dev_make_current(i);
            const cycle_event *log = event_log(dev[i]);
            EXPECT_EQ(dev[i].ctx()->log_next, 123u);
            int changed = 0;
            for (int k = 0; k < cycle_log_size; k++)
                changed += log[k].address != uint32_t(k) || log[k].value != 0x5a5a || log[k].stamp != 7;
            EXPECT_EQ(changed, 0);
            // The reader that comes late: every address shown when read or written.
            const dev_type *type = dev_types[dev[i].st()->type_index];
            for (int r = 0; r < type->region_count; r++)
                dbg_range_set(&dev[i].dbg()->region_display[r].modes, 0, type->regions[r].addr_mask,
                              type->regions[r].addr_mask, dbg_mode_rw);
            dbg_mem_tags_rebuild();
        }
        const dev_type *type = dev_types[dev[0].st()->type_index];
        int shown = 0;
        for (int r = 0; r < type->region_count; r++) {
            const dbg_range *x = dev[0].dbg()->region_display[r].shown;
            const dbg_range *y = dev[1].dbg()->region_display[r].shown;
            for (; x && y; x = x->next, y = y->next) {
                EXPECT_TRUE(x->value == y->value && x->start == y->start && x->end == y->end)
                    << type->regions[r].name << " shows " << x->start << ".." << x->end << " against "
                    << y->start << ".." << y->end;
                shown++;
            }
            EXPECT_TRUE(!x && !y) << type->regions[r].name << ": as many ranges shown";
        }
        EXPECT_GT(shown, 0);
        // The cycle model logs its reads.
        dev_make_current(0);
        dev[0].st()->sim->fast_mode = 0;
        cycle_ctx_bind_blocks(dev[0].ctx(), dev[0].st()->reg_blocks[0], dev[0].st()->reg_blocks[1]);
        pipe_event_post(dev[0].ctx(), 0x33, 0x44, space_x);
        EXPECT_EQ(dev[0].ctx()->log_next, 124u);
        EXPECT_EQ(event_log(dev[0])[123].value, 0x44u);
        dev_delete_all();
    }
    EXPECT_GT(fsim_run_steps, steps_before) << "runs of shapes ran";
}

// Hardware loops whose bodies a run of shapes takes whole, turn after turn
// (a turn runs without a look between its steps): the tight loop against
// the driver in rounds of varied lengths, so that the budget and the
// running display fall inside turns.  Bodies of one to five words, of
// eight and one past that (the short turns run unrolled), a mark inside
// the body, a forever loop, the last turn of a loop that an outer loop
// starts again, and a pair whose reads walk out of
// the memory the lane serves in the middle of a turn.
TEST_F(RandomDifferential, TurnsOfLoopsAgreeWithDriver) {
    struct turn_case {
        const char *name;
        std::vector<const char *> lines;
        uint32_t r0 = 0x3;
    };
    const turn_case cases[] = {
        {"one word", {"asm p:$40 do #$90,$42", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                      "asm p:$43 jmp $40"}},
        {"three words", {"asm p:$40 do #$70,$44", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                         "asm p:$43 inc b", "asm p:$44 nop", "asm p:$45 jmp $40"}},
        {"four words", {"asm p:$40 do #$60,$45", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                        "asm p:$43 inc b", "asm p:$44 dec a", "asm p:$45 jmp $40"}},
        {"five words", {"asm p:$40 do #$50,$46", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                        "asm p:$43 inc b", "asm p:$44 nop", "asm p:$45 dec a", "asm p:$46 jmp $40"}},
        {"a mark inside", {"asm p:$40 do #$70,$44", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                           "asm p:$43 inc b", "asm p:$44 dec a", "asm p:$45 jmp $40",
                           "break p:$43 n"}},
        {"eight words", {"asm p:$40 do #$20,$49", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                         "asm p:$43 inc b", "asm p:$44 nop", "asm p:$45 dec a",
                         "asm p:$46 mac x0,y0,b x:(r0)+,x0 y:(r4)+,y0", "asm p:$47 nop",
                         "asm p:$48 inc a", "asm p:$49 dec b", "asm p:$4a jmp $40"}},
        {"nine words", {"asm p:$40 do #$20,$4a", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                        "asm p:$43 inc b", "asm p:$44 nop", "asm p:$45 dec a",
                        "asm p:$46 mac x0,y0,b x:(r0)+,x0 y:(r4)+,y0", "asm p:$47 nop",
                        "asm p:$48 inc a", "asm p:$49 dec b", "asm p:$4a nop", "asm p:$4b jmp $40"}},
        {"forever", {"asm p:$40 do forever,$43", "asm p:$42 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                     "asm p:$43 inc b"}},
        {"reads leaving the lane", {"asm p:$40 do #$70,$44", "asm p:$42 inc b",
                                    "asm p:$43 mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0",
                                    "asm p:$44 nop", "asm p:$45 jmp $40"},
         0x0fe0},
    };
    // Types whose loops and memory differ: the common one, one with every
    // peripheral, one with pin-level edges, the one clocked by its group.
    const char *const types[] = {"dogwood", "dogwood-a", "dogwood-g", "dogwood-p"};
    uint64_t turns_before = fsim_run_turns;
    for (const char *type : types) {
        SCOPED_TRACE(type);
        for (const turn_case &tc : cases) {
            SCOPED_TRACE(tc.name);
            fsim_device dev[2];
            for (int i = 0; i < 2; i++) {
                dev[i].dev = i;
                dev[i].make(type);
                for (const char *l : tc.lines)
                    ASSERT_NE(cmd_run_line(i, l), 0) << l;
                for (uint32_t a = 0; a < 0x40; a++) {
                    dev[i].data(space_x, (tc.r0 + a) & 0xffff, {(0x123457 * (a + 1)) & 0xffffff});
                    dev[i].data(space_y, 0x10 + a, {(0x0f1e2d * (a + 5)) & 0xffffff});
                }
                dev[i].set(reg_r0, tc.r0);
                dev[i].set(reg_r4, 0x10);
                dev[i].set(reg_m0, tc.r0 == 0x3 ? 0x3f : 0xffff);
                dev[i].set(reg_m4, 0x1f);
                dev[i].set(reg_sr, 0x300);
                dev[i].start(0x40);
            }
            fsim_compare_rounds(dev[0], dev[1], [](const fsim_device &a, const fsim_device &b) {
                std::string d = difference(a, b, true);
                return d.empty() ? d : " " + d;
            });
            if (HasFatalFailure()) return;
            dev_delete_all();
        }
    }
    EXPECT_GT(fsim_run_turns, turns_before) << "whole turns ran";
}
