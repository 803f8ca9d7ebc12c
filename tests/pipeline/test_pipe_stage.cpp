// The half-cycle stage evaluations: the sequencer table, the
// address-register interlock, the flow terms and merge selects, the two
// passes of the first half, the held halves, and the instruction flow of
// straight-line code after a restart.
#include <gtest/gtest.h>

#include <vector>

#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/insn_decode.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/cw_bits.h"
#include "pipeline/phase_ring.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_decode.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_stage.h"
#include "platform/headless.h"

namespace {

// -- sequencer word table --

TEST(StageWord, Transitions) {
    struct row {
        uint32_t state, flags, next;
    };
    const row rows[] = {
        {0, 0x00, 1},  {0, 0xff, 1},                                 // 0 always back to 1
        {1, 0x00, 2},  {1, 0x08, 1},                                 // flag 3 keeps it idle
        {2, 0x00, 2},  {2, 0x03, 2},  {2, 0x02, 2},  {2, 0x01, 3},   // waits for (0, 1)
        {3, 0x00, 3},  {3, 0x01, 4},  {3, 0x02, 2},  {3, 0x03, 2},
        {4, 0x80, 2},  {4, 0x81, 2},  {4, 0x01, 5},  {4, 0x00, 4},
        {5, 0x10, 5},  {5, 0x04, 7},  {5, 0x00, 5},  {5, 0x01, 6},
        {6, 0x04, 7},  {6, 0x01, 7},  {6, 0x41, 6},  {6, 0x00, 6},
        {7, 0x20, 8},  {7, 0x00, 8},
        {8, 0x20, 1},  {8, 0x00, 9},
        {9, 0x00, 10}, {10, 0x00, 0},
        {11, 0x00, 1}, {15, 0xff, 1},
    };
    for (const row &r : rows) {
        const uint32_t w = pipe_pick_stage_word(r.flags, r.state);
        EXPECT_EQ(w & 15, r.next) << "state " << r.state << " flags " << r.flags;
    }
    // The word of a state above 10 is the idle word itself.
    EXPECT_EQ(pipe_pick_stage_word(0, 12), 0x0001u);
    // Every word's own state is its low four bits, and the table holds
    // each state at least once.
    uint32_t seen = 0;
    for (uint32_t w : pipe_stage_words)
        seen |= 1u << (w & 15);
    EXPECT_EQ(seen, 0x7ffu);
}

// -- a context without a device, for the terms --

struct Terms : ::testing::Test {
    cycle_ctx ctx{};
    cycle_ctx *c = &ctx;
    void SetUp() override { c->phase = phase_10200; }
};

// The interlock: a port-1 code naming r, n or m of the register the
// instruction in decode uses, at one of the three stages of port 1.
TEST_F(Terms, AddressRegisterInterlock) {
    struct row {
        const char *what;
        uint32_t word;  // dec_word_a
        int stage;      // 1 rcode_1, 2 rcode_1_2, 3 rcode_1_3
        uint32_t code;
        bool agu_use;
        bool flow_change;
        bool hz1, hz12, wait;
    };
    const uint32_t r3 = 0x13, n3 = 0x1b, m3 = 0x23, r4 = 0x14, x1 = 0x05;
    // nb = 4 * (1 - bit 10) + 2 * bit 14 + bit 13: with bit 10 set and
    // bits 14, 13 set it is 3.
    const uint32_t use_r3 = 0x000300, rb_r3 = 0x806400 | 0x100, rb_r3_off = 0x006400 | 0x100;
    const row rows[] = {
        {"r3 one stage back", use_r3, 1, r3, true, false, true, true, true},
        {"n3 one stage back", use_r3, 1, n3, true, false, true, true, true},
        {"m3 one stage back", use_r3, 1, m3, true, false, true, true, true},
        {"r3 two stages back", use_r3, 2, r3, true, false, false, true, true},
        {"r3 three stages back", use_r3, 3, r3, true, false, false, false, true},
        {"another register", use_r3, 1, r4, true, false, false, false, false},
        {"a data register with the same low bits", use_r3, 1, x1 | 0x2, true, false, false, false, false},
        {"no address-unit use", use_r3, 1, r3, false, false, false, false, false},
        {"flow change", use_r3, 1, r3, true, true, false, false, true},
        {"rB with bit 23", rb_r3, 1, r3, true, false, true, true, true},
        {"rB without bit 23", rb_r3_off, 1, r3, true, false, false, false, false},
    };
    for (const row &r : rows) {
        ctx = {};
        c->lat.dec.dec_word_a = r.word;
        c->sig.dec.cw_a2_24 = r.agu_use;
        c->sig.flow.agu_active = 1;
        c->sig.flow_change = r.flow_change;
        uint32_t *codes[3] = {&c->lat.dec.rcode_1, &c->lat.flow.rcode_1_2, &c->lat.flow.rcode_1_3};
        uint8_t *flags[3] = {&c->sig.flow.rc1_agu, &c->sig.flow.rc1_agu_2, &c->sig.flow.rc1_agu_3};
        *codes[r.stage - 1] = r.code;
        *flags[r.stage - 1] = pipe_code_is_agu(r.code);
        pipe_second_interlock(c);
        EXPECT_EQ(c->sig.flow.agu_hz_1, r.hz1) << r.what;
        EXPECT_EQ(c->sig.flow.agu_hz_12, r.hz12) << r.what;
        EXPECT_EQ(c->sig.flow.agu_wait, r.wait) << r.what;
    }
}

// The first half's interlock sets decode_wait, and agu_hold unless the
// flow changes.
TEST_F(Terms, FirstHalfInterlockHoldsDecode) {
    for (bool jump : {false, true}) {
        ctx = {};
        c->lat.dec.dec_word_a = 0x000300;
        c->sig.dec.cw_b2_26 = 1;
        c->sig.flow.agu_active = 1;
        c->lat.flow.rcode_1_2 = 0x13;
        c->sig.flow.rc1_agu_2 = 1;
        c->sig.flow.flow_jump = jump;
        pipe_first_interlock(c);
        EXPECT_EQ(c->sig.flow.decode_wait, 1);
        EXPECT_EQ(c->sig.agu_hold, !jump);
        EXPECT_EQ(c->sig.flow_change, jump);
    }
    // A code left in rcode_1 by an earlier instruction (port 1 cut nothing
    // in this step) does not hold.
    ctx = {};
    c->lat.dec.dec_word_a = 0x000300;
    c->sig.dec.cw_b2_26 = 1;
    c->sig.flow.agu_active = 1;
    c->lat.dec.rcode_1 = 0x13;
    pipe_first_interlock(c);
    EXPECT_EQ(c->sig.flow.decode_wait, 0);
    cw_put(c->ctl_m1, cw1("p1_cut"), true);
    pipe_first_interlock(c);
    EXPECT_EQ(c->sig.flow.decode_wait, 1);
}

// Merge selects: a flow change flushes, a decode wait holds, otherwise the
// decoder of the word is taken.
TEST_F(Terms, MergeSelects) {
    struct row {
        const char *what;
        bool flow_change, decode_wait, b_insn;
        bool flush, a, b, tail_clear;
    };
    const row rows[] = {
        {"flow change", true, false, false, true, false, false, false},
        {"decode wait", false, true, false, true, false, false, true},
        {"decode A", false, false, false, false, true, false, false},
        {"decode B", false, false, true, false, false, true, false},
    };
    for (const row &r : rows) {
        ctx = {};
        c->sig.flow.flow_jump = r.flow_change;
        c->sig.flow.decode_wait = r.decode_wait;
        c->sig.dec.dec_b_insn = r.b_insn;
        pipe_flow_squash(c);
        pipe_flow_merge_selects(c);
        pipe_flow_holds(c);
        pipe_flow_merge_selects(c);
        const cycle_decode_signals &d = c->sig.dec;
        EXPECT_EQ(d.msel_flush, r.flush) << r.what;
        EXPECT_EQ(d.msel_a, r.a) << r.what;
        EXPECT_EQ(d.msel_b, r.b) << r.what;
        EXPECT_EQ(d.msel_tail_clear, r.tail_clear) << r.what;
        EXPECT_EQ(d.msel_tail_set, r.flow_change) << r.what;
    }
}

// A decode wait closes the condition enables unless the condition is
// forced, and keeps the next instruction out of decode.
TEST_F(Terms, DecodeWaitClosesConditionEnables) {
    for (bool force : {false, true}) {
        ctx = {};
        c->sig.flow.decode_wait = 1;
        c->sig.dec.cw_a3_7 = 1;
        c->sig.flow.cond_force = force;
        pipe_flow_holds(c);
        EXPECT_EQ(c->sig.agu_hold, 1);
        EXPECT_EQ(c->sig.flow.cond_latch_en_a, force);
        EXPECT_EQ(c->sig.flow.cond_latch_en_b, force);
        EXPECT_EQ(c->sig.flow.squash_cond, 0);
        EXPECT_EQ(c->sig.flow.dec_ready, 0);
    }
}

// A pending conditional change whose condition copy is false falls
// through, unless squash and squash_prev are both set.
TEST_F(Terms, FallThrough) {
    struct row {
        bool copy, pend, squash, squash_prev, ft;
    };
    const row rows[] = {
        {false, true, false, false, true},
        {true, true, false, false, false},
        {false, false, false, false, false},
        {false, true, true, false, true},
        {false, true, true, true, false},
    };
    for (const row &r : rows) {
        ctx = {};
        c->sig.flow.cond_copy_a = r.copy;
        c->sig.flow.flow_pend_a = r.pend;
        c->sig.flow.cond_flow = 1;
        c->sig.flow.squash = r.squash;
        c->sig.flow.squash_prev = r.squash_prev;
        pipe_flow_conditions(c);
        EXPECT_EQ(c->sig.flow.fall_through, r.ft) << r.copy << r.pend << r.squash << r.squash_prev;
        EXPECT_EQ(c->sig.flow.no_fall_through, !r.ft);
    }
}

TEST_F(Terms, ClearRequestPutsZeroOnPdb) {
    c->lat.flow.ibuf = 0x123456;
    c->lat.dec.pdb = 0x654321;
    c->sig.flow.clear_req = 1;
    c->sig.port.fetch_go = 1;
    pipe_flow_fetch_late(c);
    EXPECT_EQ(c->lat.flow.ibuf_alt2, 0u);
    EXPECT_EQ(c->lat.dec.pdb, 0u);
    EXPECT_EQ(c->sig.flow.fetch_tag, 1);
}

// reset_insn puts the sequencer back to state 1 in both calls; otherwise
// it advances, except while squash_prev holds.
TEST_F(Terms, SequencerWordInBothCalls) {
    struct row {
        bool reset_insn, squash_prev;
        uint32_t word;
    };
    const row rows[] = {{true, false, 0x0001}, {true, true, 0x0001}, {false, false, 0x4145},
                        {false, true, 0x3204}};
    for (const row &r : rows) {
        for (uint32_t phase : {phase_4200, phase_10200}) {
            ctx = {};
            c->phase = phase;
            c->seq_word = 0x3204;
            c->lat.flow.seq_flags = 1;
            c->sig.flow.seq_state = 4;
            c->sig.flow.seq_run = 1;
            c->sig.flow.reset_insn = r.reset_insn;
            c->sig.flow.squash_prev = r.squash_prev;
            pipe_second_sequencer(c);
            EXPECT_EQ(c->seq_word, r.word) << r.reset_insn << r.squash_prev << " phase " << phase;
            EXPECT_EQ(c->sig.flow.periph_reset, r.reset_insn);
            EXPECT_EQ(c->sig.flow.irq_gate, 0);
        }
    }
}

// -- a device, for the passes and the flow --

int decode_calls = 0;
void count_a(cycle_ctx *) {
    decode_calls++;
}
void count_b(cycle_ctx *) {}
constexpr pipe_decoders counting = {.a = count_a, .b = count_b};

int memory_calls = 0, address_calls = 0;
void count_memory(cycle_ctx *, int) {
    memory_calls++;
}
void count_address(cycle_ctx *) {
    address_calls++;
}
// The fetch-unit block notes its calls and whether the arbitration of the
// same pass had already run.
int fetch_calls = 0;
int fetch_after_arbitration = 0;
void count_fetch(cycle_ctx *c, int) {
    fetch_calls++;
    if (c->sig.flow.irq_won) fetch_after_arbitration++;
}
// Datapath blocks that count their calls: memory requests, reads and next
// addresses in one count, everything else in the other.
constexpr pipe_datapath_ops counted = {
    .first_control = count_address,
    .first_regs = count_address,
    .first_address = count_address,
    .first_ack = count_address,
    .first_memory = count_memory,
    .second_fetch = count_fetch,
    .second_regs = count_address,
    .second_bus = count_address,
    .second_reads = count_memory,
    .second_late = count_memory,
};

struct Stage : ::testing::Test {
    cycle_ctx *c = nullptr;
    void SetUp() override {
        headless_install(false);
        make("dogwood-a");
    }
    void TearDown() override {
        pipe_set_decoders(nullptr);
        pipe_set_datapath(nullptr);
        dev_delete_all();
    }
    void make(const char *type) {
        dev_delete_all();
        ASSERT_EQ(dev_create(0, type), 1);
        ASSERT_GE(dev_select(0), 0);
        c = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
        cur_dev_state->sim->fast_mode = 0;
        dev_pins_edit(cur_dev_state)[0].cur.levels |= 0x30; // reset and nmi high
    }
    static void put(uint32_t at, uint32_t w) { ASSERT_EQ(core_mem_write(space_p, at, &w), 1); }
    void write_pc(uint32_t pc) {
        uint32_t v[3] = {pc, 0, 0};
        dev_reg_write(cur_dev_num, 0, reg_pc, v);
    }
    // Runs cycles and notes the retire address of every completion, and
    // the cycle of every start and completion.
    struct trace {
        std::vector<uint32_t> retired;
        std::vector<int> start_cycles, done_cycles;
    };
    trace run(int cycles, bool edges) {
        trace t;
        for (int k = 0; k < cycles; k++) {
            if (edges) {
                for (int e = 0; e < 4; e++) {
                    pipe_run_edge(c, e);
                    if (e == 1 && c->sig.insn_start) t.start_cycles.push_back(k);
                    if (e == 2 && c->sig.insn_done) {
                        t.retired.push_back(c->lat.retire_addr);
                        t.done_cycles.push_back(k);
                    }
                }
            } else {
                // The ring clears insn_done at the end of the cycle; note it
                // from the completion chain's last stage instead.
                pipe_run_cycle(c);
                if (c->sig.pc_load) {
                    t.retired.push_back(c->lat.retire_addr);
                    t.done_cycles.push_back(k);
                }
            }
        }
        return t;
    }
};

// A word of the parallel-move family that decode A ends in one step.
uint32_t one_step_word(uint32_t k) {
    for (uint32_t w = 0x200000 + k * 0x100; w < 0x300000; w += 0x1011) {
        atlas_start s;
        s.word = w;
        atlas_run r = pipe_atlas_decode(s);
        if (r.ended && r.steps.size() == 1 && r.summary.access.empty() && !r.summary.two_word) return w;
    }
    return 0;
}

TEST_F(Stage, FirstPassRunsOnlyTheFirstBlocks) {
    pipe_set_decoders(&counting);
    pipe_set_datapath(&counted);
    c->lat.dec.pdb = 0x200010; // add b,a (decode takes a refused word as nop)
    c->lat.dec.dec_word_a = 0x123456;
    c->sig.flow.dec_ready = 1;
    decode_calls = memory_calls = address_calls = 0;
    c->phase = phase_0500;
    pipe_eval_stage_a(c);
    EXPECT_EQ(c->lat.dec.dec_word_a, 0x123456u);
    EXPECT_EQ(decode_calls, 0);
    EXPECT_EQ(memory_calls + address_calls, 0);
    EXPECT_EQ(c->sig.agu_hold_q, 1) << "the flow latches of A7 run in both passes";

    c->phase = phase_1100;
    pipe_eval_stage_a(c);
    EXPECT_EQ(c->lat.dec.dec_word_a, 0x200010u);
    EXPECT_EQ(decode_calls, 1);
    EXPECT_EQ(memory_calls, 1);
}

// A held half moves nothing of the instruction flow but still makes its
// memory writes.
TEST_F(Stage, HeldHalvesMoveOnlyMemoryWrites) {
    pipe_set_decoders(&counting);
    pipe_set_datapath(&counted);
    c->lat.dec.pdb = 0x200000;
    c->lat.dec.dec_word_a = 0x123456;
    c->lat.dec.rcode_1 = 0x13;
    c->seq_word = 0x3204;
    c->sig.flow.dec_ready = 1;
    c->sig.flow.seq_run = 1;
    decode_calls = memory_calls = address_calls = fetch_calls = 0;
    for (uint32_t phase : {phase_0500, phase_1100}) {
        c->phase = phase;
        pipe_eval_stage_a2(c);
    }
    for (uint32_t phase : {phase_4200, phase_10200}) {
        c->phase = phase;
        pipe_eval_stage_b2(c);
    }
    EXPECT_EQ(c->lat.dec.dec_word_a, 0x123456u);
    EXPECT_EQ(c->lat.flow.rcode_1_s, 0u);
    EXPECT_EQ(c->seq_word, 0x3204u);
    EXPECT_EQ(decode_calls, 0);
    EXPECT_EQ(address_calls, 0);
    EXPECT_EQ(memory_calls, 1 + 2 + 1) << "the write requests, and the reads and next addresses";
    EXPECT_EQ(fetch_calls, 2) << "the fetch unit goes on in both held passes";
}

// The fetch unit's terms are formed before the arbitration of the pass.
TEST_F(Stage, FetchUnitBeforeArbitration) {
    pipe_set_datapath(&counted);
    fetch_calls = fetch_after_arbitration = 0;
    c->irq_pend_a = 0x10; // a trap
    c->sig.flow.irq_won = 0;
    c->phase = phase_4200;
    pipe_eval_stage_b(c);
    EXPECT_EQ(c->sig.flow.irq_won, 1);
    EXPECT_EQ(fetch_calls, 1);
    EXPECT_EQ(fetch_after_arbitration, 0);
}

// No arbitration in phase 0x10200.
TEST_F(Stage, ArbitrationOnlyInTheFirstSecondHalfCall) {
    c->irq_pend_a = 0x10; // a trap
    c->phase = phase_10200;
    pipe_second_arbitration(c);
    EXPECT_EQ(c->sig.flow.irq_won, 0);
    c->phase = phase_4200;
    pipe_second_arbitration(c);
    EXPECT_EQ(c->sig.flow.irq_won, 1);
}

// Straight-line words flow one per cycle; after a restart three
// completions come before the first instruction's, which completes two
// cycles after it started; the retired addresses are the executed ones.
TEST_F(Stage, StraightLineFlowAfterRestarts) {
    const uint32_t w = one_step_word(0);
    ASSERT_NE(w, 0u);
    struct row {
        const char *type;
        bool edges;
        bool reset; // restart by reset, else by a pc write
    };
    const row rows[] = {
        {"dogwood-a", false, true},
        {"dogwood-a", false, false},
        {"dogwood", true, true},
        {"dogwood", true, false},
    };
    for (const row &r : rows) {
        make(r.type);
        uint32_t start = 0x40;
        if (r.reset) {
            dev_reset_groups(1, -1);
            start = cur_dev_state->pc;
            // The reset starts in external program memory; without wait
            // states its words flow as internal ones do.
            c->regs[reg_bcr] = 0;
        } else {
            write_pc(start);
        }
        for (uint32_t a = start; a < start + 16; a++)
            put(a, w);
        ASSERT_EQ(c->step_skip, 3u);
        trace t = run(12, r.edges);
        ASSERT_GE(t.retired.size(), 8u) << r.type;
        EXPECT_EQ(t.done_cycles[0], 0) << r.type;
        EXPECT_EQ(t.done_cycles[3], 3) << r.type << ": three completions precede the first";
        for (size_t k = 3; k < t.retired.size(); k++) {
            EXPECT_EQ(t.retired[k], start + uint32_t(k - 3)) << r.type << " completion " << k;
            EXPECT_EQ(t.done_cycles[k], int(k)) << r.type << ": one per cycle";
        }
        EXPECT_EQ(c->step_skip, 0u);
        if (cur_dev_debug->hist) {
            EXPECT_EQ(cur_dev_debug->hist[cur_dev_debug->hist_index][0], t.retired.back() & 0xffff);
        }
        EXPECT_EQ(c->lat.report_pc, t.retired.back() + 1);
        if (r.edges) {
            ASSERT_GE(t.start_cycles.size(), 2u);
            EXPECT_EQ(t.done_cycles[3] - t.start_cycles[1], 2) << "two cycles from start to completion";
        }
    }
}

// An instruction that forms its address from r3 right after one that
// moves a value into r3 waits in decode; the stall report says "agu".
TEST_F(Stage, AddressRegisterMoveHoldsTheNextInstruction) {
    const uint32_t filler = one_step_word(0);
    const uint32_t move_r3 = 0x209383, use_r3 = 0x100303;
    for (uint32_t w : {move_r3, use_r3}) {
        atlas_start s;
        s.word = w;
        ASSERT_EQ(pipe_atlas_decode(s).steps.size(), 1u) << std::hex << w;
    }
    write_pc(0x40);
    const uint32_t program[] = {filler, move_r3, use_r3, filler, filler, filler, filler, filler};
    for (uint32_t k = 0; k < 8; k++)
        put(0x40 + k, program[k]);
    std::vector<uint32_t> retired;
    std::vector<int> done;
    int agu_reports = 0;
    for (int k = 0; k < 12; k++) {
        for (int e = 0; e < 4; e++) {
            pipe_run_edge(c, e);
            if (e == 1 && c->sig.agu_hold && (c->sig.agu_hold_q || c->sig.flow.start_held))
                agu_reports++;
            if (e == 2 && c->sig.insn_done) {
                retired.push_back(c->lat.retire_addr);
                done.push_back(k);
            }
        }
    }
    ASSERT_GE(retired.size(), 6u);
    for (size_t k = 3; k < retired.size(); k++)
        EXPECT_EQ(retired[k], 0x40 + uint32_t(k - 3)) << "in program order";
    // The user of r3 waits while the move is at each of the three stages
    // of port 1: it completes three cycles late, after the accesses it
    // made once free, and the instruction after it follows in the next
    // cycle.  Each held cycle reports.
    EXPECT_EQ(done[5] - done[4], 4);
    EXPECT_EQ(done[6] - done[5], 1);
    EXPECT_EQ(agu_reports, 3) << "each cycle the user waits in decode";
}

// -- what the stages ask of a word --

// The kept answers are the decoder's, word after word and type after type
// (the types asked in turn about the same word, each word asked twice, the
// second time with bits above its 24 set).
TEST(StageWordFacts, AnswersAreTheDecodersForTheBoundType) {
    headless_install(false);
    const char *types[] = {"dogwood-a", "dogwood", "dogwood-e"};
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(dev_create(i, types[i]), 1);
    int wrong = 0;
    for (uint32_t w = 0; w < 0x1000000 && wrong < 5; w += 251) {
        for (int round = 0; round < 2; round++) {
            for (int i = 0; i < 3; i++) {
                ASSERT_GE(dev_select(i), 0);
                decoded_insn d{};
                d.opcode = int32_t(w);
                uint32_t illegal = 0;
                core_decode_insn(d, 0x300, 0, &illegal);
                uint8_t rn = 0;
                for (int k : {0, 2})
                    if (!rn && d.move_operand[k].mode == opm_register && d.move_operand[k].reg >= reg_r0 &&
                        d.move_operand[k].reg <= reg_r7)
                        rn = uint8_t(d.move_operand[k].reg);
                // Bits above the word's 24 are not the word's.
                const pipe_word_facts f = pipe_word_facts_of(w | (round ? 0x5000000u : 0));
                if (f.kind != d.kind || f.flags != d.flags || f.moved_out_rn != rn) {
                    ADD_FAILURE() << types[i] << " word $" << std::hex << w;
                    wrong++;
                }
                EXPECT_EQ(pipe_two_word_insn(w), (d.flags & insn_flag_two_word) != 0);
            }
        }
    }
    dev_delete_all();
}

} // namespace
