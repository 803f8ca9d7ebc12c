// The cipher coprocessor edge by edge on the bus bench (the model alone and
// a real dogwood-g): the wait states of a register-file write, the
// register-file addressing through encadr/encdtr, the operation timer from
// the edge that stores a command to the request line, commands that reach
// a running timer, decodes in every bit order, and a state saved in the
// middle of an operation and loaded again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ciph_operation_fixture.h"
#include "cipher/fire.h"
#include "commands/sim_state.h"
#include "fire_reference.h"

namespace {

constexpr int w_done_n = 85, w_bus_state = 92, w_count = 107, w_pending = 109, w_op_done = 111;
constexpr int w_busy = 146;

// The instance after each rising edge of the gated clock (one in every DSP
// cycle), with the bench cycle it came in and the request line after it.
struct rising_edge {
    std::vector<uint32_t> words; // the instance, ciph_state_words words
    uint64_t cycle;
    bool line_low;
    uint32_t b(int word) const { return words[size_t(ciph_state_b + word)]; }
    uint32_t file(int i) const { return b(ciph_reg_file[i]) & 0xffff; }
};

class CiphTiming : public CiphOperation {
  protected:
    std::vector<rising_edge> log_;
    uint32_t last_gclk_ = 0;

    static void probe(void *ctx, core_edge) {
        auto *t = static_cast<CiphTiming *>(ctx);
        uint32_t g = t->B()[cb_gclk] & 1;
        if (g && !t->last_gclk_)
            t->log_.push_back(
                {.words = std::vector<uint32_t>(t->state_, t->state_ + ciph_state_words),
                 .cycle = t->bench_.cycle,
                 .line_low = !(t->bus()[18] & t->line_bit())});
        t->last_gclk_ = g;
    }
    void record() {
        log_.clear();
        last_gclk_ = B()[cb_gclk] & 1;
        bench_.probe = probe;
        bench_.probe_ctx = this;
    }
    // The first logged edge after `from` at which `hold` is true; -1 if none.
    template <typename F> int first(F hold, int from = 0) const {
        for (int i = from; i < int(log_.size()); i++)
            if (hold(log_[size_t(i)])) return i;
        return -1;
    }
    uint32_t count() { return B()[w_count] & 0x3ff; }
    uint32_t file(int i) { return B()[ciph_reg_file[i]] & 0xffff; }
    static uint32_t cmd(uint32_t op, bool irq = true) {
        return op | ctrl_start | (irq ? ctrl_irq : 0);
    }
};

// With encwsr = W the word is written on the (W+1)-th rising edge after the
// edge that took the encdtr write (state 1); with 0 the write never
// completes and the state machine goes back to idle.
TEST_P(CiphTiming, WaitStatesOfARegisterFileWrite) {
    enable(1);
    for (uint32_t w = 0; w < 16; w++) {
        SCOPED_TRACE(testing::Message() << "encwsr " << w);
        write(5, w);
        idle(2);
        write(7, 2);
        idle(20);
        uint32_t value = 0x100 + w;
        record();
        write(6, value);
        idle(int(w) + 6);
        int entered = first([](const rising_edge &e) { return (e.b(w_bus_state) & 3) == 1; });
        ASSERT_GE(entered, 0);
        int written = first([&](const rising_edge &e) { return e.file(2) == value; });
        if (w == 0) {
            EXPECT_EQ(written, -1);
            EXPECT_EQ(B()[w_bus_state] & 3, 0u);
        } else {
            EXPECT_EQ(written - entered, int(w) + 1);
        }
    }
}

// Auto-increment after each encdtr access, but never from words 0 and 1;
// addresses 32 to 127 write nothing.  A read-ahead address reads at once.
TEST_P(CiphTiming, RegisterFileAddressing) {
    enable(2);
    struct addressing_case {
        uint32_t addr;
        std::vector<uint32_t> words;
        std::vector<std::pair<int, uint32_t>> want; // (file word, value)
        uint32_t encadr;                            // encadr read afterwards
    };
    const addressing_case cases[] = {
        {1, {0x11, 0x22, 0x33}, {{1, 0x33}, {2, 0}}, 1},
        {14, {0xa, 0xb, 0xc}, {{14, 0xa}, {15, 0xb}, {16, 0xc}}, 17},
        {30, {0x5, 0x6, 0x7, 0x8}, {{30, 0x5}, {31, 0x6}, {0, 0}, {1, 0}}, 34},
        {0x7e, {0x9, 0xa, 0xb}, {{0, 0xb}, {1, 0}, {2, 0}}, 0},
    };
    for (const addressing_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.addr);
        for (int i = 0; i < ciph_reg_file_words; i++)
            B()[ciph_reg_file[i]] = 0;
        put(c.addr, c.words);
        for (auto [word, value] : c.want)
            EXPECT_EQ(file(word), value) << "word " << word;
        EXPECT_EQ(read(7), c.encadr);
    }
    // read-ahead from word 14: the words in turn
    B()[ciph_reg_file[14]] = 0x1414;
    B()[ciph_reg_file[15]] = 0x1515;
    B()[ciph_reg_file[16]] = 0x1616;
    EXPECT_EQ(get(14, 3), (std::vector<uint32_t>{0x1414, 0x1515, 0x1616}));
    // each read fetched the next word ahead: word 17 is in encdtr
    EXPECT_EQ(read(7), 0x8000u | 18);
    // read-ahead from word 1 stays there
    B()[ciph_reg_file[1]] = 0x0101;
    EXPECT_EQ(get(1, 2), (std::vector<uint32_t>{0x0101, 0x0101}));
    EXPECT_EQ(read(7), 0x8001u);
}

// An encode with the interrupt enabled, counted from the edge E0 that
// stores the command: it runs at E557, the done bit comes at E558, the
// request at E559; the acknowledge takes the request back.
TEST_P(CiphTiming, OperationTimeline) {
    fuzz_rng rng(5);
    enable(2);
    std::vector<uint8_t> data = random_block(rng);
    put(2, pack(data, 12, false));
    std::vector<uint32_t> want = pack(reference_codeword(data), 14, false);
    record();
    put(0, {cmd(2)});
    idle(600);
    int e0 = first([](const rising_edge &e) { return e.file(0) == cmd(2); });
    ASSERT_GE(e0, 0);
    ASSERT_LT(e0 + 560, int(log_.size()));
    auto at = [&](int k) -> const rising_edge & { return log_[size_t(e0 + k)]; };
    EXPECT_EQ(at(0).b(w_busy) & 1, 1u);
    EXPECT_EQ(at(0).b(w_pending) & 0xf, 4u);
    EXPECT_EQ(at(0).b(w_count) & 0x3ff, 0u);
    EXPECT_EQ(at(556).b(w_count) & 0x3ff, 556u);
    for (int i = 0; i < 14; i++)
        EXPECT_EQ(at(556).file(16 + i), 0u) << "not yet run, result word " << i;
    EXPECT_EQ(at(556).b(w_op_done) & 1, 0u);
    // E557
    for (int i = 0; i < 14; i++)
        EXPECT_EQ(at(557).file(16 + i), want[size_t(i)]) << "result word " << i;
    EXPECT_EQ(at(557).b(w_pending) & 0xf, 0u);
    EXPECT_EQ(at(557).b(w_op_done) & 1, 1u);
    EXPECT_EQ(at(557).file(1) & 1, 0u);
    // E558
    EXPECT_EQ(at(558).b(w_busy) & 1, 0u);
    EXPECT_EQ(at(558).file(1) & 1, 1u);
    EXPECT_EQ(at(558).b(w_op_done) & 1, 0u);
    EXPECT_EQ(at(558).b(w_done_n) & 1, 0u);
    EXPECT_EQ(at(558).b(cb_irq) & 1, 0u);
    EXPECT_FALSE(at(558).line_low);
    // E559
    EXPECT_EQ(at(559).b(cb_irq) & 1, 1u);
    EXPECT_EQ(at(559).b(w_done_n) & 1, 1u);
    EXPECT_EQ(at(559).b(w_count) & 0x3ff, 0u);
    EXPECT_TRUE(at(559).line_low);
    EXPECT_TRUE(log_.back().line_low) << "held until acknowledged";
    acknowledge();
    EXPECT_EQ(B()[cb_irq] & 1, 0u);
    EXPECT_EQ(bus()[18] & line_bit(), line_bit());
}

// A second command while the timer runs: written when the count stands at
// `at` (found by a first command while busy, from which the distance of a
// write to the edge that stores it is measured), checked at that edge.
TEST_P(CiphTiming, CommandsReachingARunningTimer) {
    fuzz_rng rng(6);
    std::vector<uint8_t> data = random_block(rng);
    // a clean codeword: the encode of its data gives it again; its decode
    // gives what the decoder makes of it
    std::vector<uint8_t> word = reference_codeword(data);
    std::vector<uint32_t> codeword = pack(word, 14, false);
    fire_bits in, out;
    to_fire_bits(word, &in);
    ASSERT_EQ(fire_decode(&in, &out), fire_clean);
    std::vector<uint32_t> decoded = pack(from_fire_bits(out, 0, 224), 14, false);
    // bit 15 of the control word, which no operation reads, tells the
    // late command from the first
    constexpr uint32_t late = 0x8000;

    struct late_case {
        const char *name;
        uint32_t at;            // the count that the storing edge reads
        uint32_t second_op;     // the late command's operation
        int runs_after;         // edges from the storing edge to the run; 0: from the first run
        uint32_t pending_after; // op_pending once the timer stopped
    };
    const late_case cases[] = {
        {"decode while busy", 100, 3, 0, 0},
        {"same operation at 556 is lost", 556, 2, 0, 0},
        {"other operation at 556 stays pending", 556, 3, 0, 8},
        {"at 557 the timer runs on through 1023", 557, 3, 1023, 0},
    };
    // the distance from a write of encdtr to its storing edge, in counts
    uint32_t distance = 0;
    {
        enable(2);
        put(2, codeword);
        put(0, {cmd(0, false)});
        idle(50);
        record();
        uint32_t before = count();
        write(6, cmd(1, false));
        settle();
        int stored = first([](const rising_edge &e) { return e.file(0) == cmd(1, false); });
        ASSERT_GT(stored, 0);
        distance = (log_[size_t(stored - 1)].b(w_count) & 0x3ff) - before;
        idle(600);
    }
    for (const late_case &c : cases) {
        SCOPED_TRACE(c.name);
        start("dogwood-g");
        enable(2);
        put(2, codeword);
        record();
        put(0, {cmd(2, false)});
        while (count() + distance < c.at)
            idle(1);
        ASSERT_EQ(count() + distance, c.at);
        write(6, cmd(c.second_op, false) | late);
        idle(int(c.runs_after) + 620);
        int e0 = first([](const rising_edge &e) { return e.file(0) == cmd(2, false); });
        int s = first(
            [&](const rising_edge &e) { return e.file(0) == (cmd(c.second_op, false) | late); },
            e0 + 1);
        ASSERT_GE(e0, 0);
        ASSERT_GT(s, e0);
        EXPECT_EQ(log_[size_t(s - 1)].b(w_count) & 0x3ff, c.at)
            << "the count the storing edge read";
        // the first run at E557, and only the pending bits of that edge
        EXPECT_EQ(log_[size_t(e0 + 556)].b(w_pending) & 0xf,
                  c.at < 556 ? 4u | 1u << c.second_op : 4u);
        EXPECT_EQ(log_[size_t(e0 + 557)].b(w_op_done) & 1, 1u);
        if (c.runs_after) {
            int run = s + c.runs_after;
            ASSERT_LT(run, int(log_.size()));
            EXPECT_EQ(log_[size_t(run - 1)].b(w_pending) & 0xf, 1u << c.second_op);
            EXPECT_EQ(log_[size_t(run)].b(w_pending) & 0xf, 0u);
            EXPECT_EQ(log_[size_t(run)].b(w_op_done) & 1, 1u);
            EXPECT_EQ(log_[size_t(e0 + 558)].b(w_busy) & 1, 1u) << "kept running";
            EXPECT_EQ(log_[size_t(run)].b(w_count) & 0x3ff, 557u);
        } else {
            EXPECT_EQ(log_[size_t(e0 + 558)].b(w_busy) & 1, 0u);
            for (int k = 558; k + e0 < int(log_.size()); k++)
                ASSERT_EQ(log_[size_t(e0 + k)].b(w_op_done) & 1, 0u) << "no second run, E" << k;
        }
        EXPECT_EQ(B()[w_pending] & 0xf, c.pending_after);
        if (c.second_op == 3 && c.pending_after == 0) {
            // the decode of the operand codeword ran (after the encode, in
            // the same evaluation when both were due)
            EXPECT_EQ(get(16, 14), decoded);
            EXPECT_EQ(status() & 7, 1u);
        }
        if (c.pending_after) {
            // a later command starts the timer again; the waiting decode
            // runs with it, the clear after it
            put(0, {cmd(0, false)});
            idle(600);
            EXPECT_EQ(B()[w_pending] & 0xf, 0u);
            EXPECT_EQ(get(16, 14), std::vector<uint32_t>(14, 0));
        }
    }
}

// Decodes in the four bit orders: the received word read in the input
// order, the corrected word written in the output order.
TEST_P(CiphTiming, DecodeInEveryBitOrder) {
    fuzz_rng rng(74);
    enable(2);
    struct order_case {
        uint32_t order;
        int burst_at, burst_length; // 0 length: two bursts, uncorrectable
    };
    const order_case cases[] = {{0, 30, 12}, {1, 200, 7}, {2, 0, 1}, {3, 100, 0}};
    for (const order_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "bit order " << c.order);
        std::vector<uint8_t> rx = reference_codeword(random_block(rng));
        if (c.burst_length)
            rx = xor_of(rx, random_burst(rng, c.burst_at, c.burst_length));
        else
            rx = xor_of(xor_of(rx, random_burst(rng, 10, 5)), random_burst(rng, 150, 5));
        fire_bits in, out;
        to_fire_bits(rx, &in);
        fire_status want = fire_decode(&in, &out);
        ASSERT_EQ(want, c.burst_length ? fire_corrected : fire_uncorrectable);
        put(2, pack(rx, 14, c.order & 1));
        ASSERT_TRUE(command(3, c.order, true));
        acknowledge();
        EXPECT_EQ(status() & 7, c.burst_length ? 5u : 3u);
        if (c.burst_length) {
            EXPECT_EQ(get(16, 14), pack(from_fire_bits(out, 0, 224), 14, c.order & 2));
        }
    }
}

// The instance holds the whole operation: saved half-way and loaded again
// (a state file on the device, a copy of the blocks and the bus record on
// the model alone), it finishes as the run that went on did.
TEST_P(CiphTiming, StateSavedInTheMiddleOfAnOperation) {
    fuzz_rng rng(9);
    enable(3);
    std::vector<uint8_t> data = random_block(rng);
    put(2, pack(data, 12, true));
    put(0, {cmd(2) | 3 << 6});
    idle(250);

    char dir_name[] = "/tmp/ciph_state_XXXXXX";
    ASSERT_NE(mkdtemp(dir_name), nullptr);
    std::filesystem::path dir = dir_name, file = dir / "s.sim";
    std::vector<uint32_t> saved_model, saved_bus;
    if (GetParam() == ciph_setup::device) {
        ASSERT_EQ(sim_state_save(file.c_str()), 0);
    } else {
        saved_model = model_.state;
        saved_bus.assign(own_bus_, own_bus_ + bench_bus_words);
    }
    std::vector<uint32_t> at_save(state_, state_ + ciph_state_words);

    struct finish {
        int cycles_to_request;
        std::vector<uint32_t> results;
        uint32_t status;
    };
    auto run_out = [&](finish *f) {
        f->cycles_to_request = -1;
        for (int i = 0; i < 400 && f->cycles_to_request < 0; i++) {
            idle(1);
            if (!(bus()[18] & line_bit())) f->cycles_to_request = i;
        }
        acknowledge();
        f->results = get(16, 14);
        f->status = status();
    };
    finish went_on, reloaded;
    run_out(&went_on);
    EXPECT_EQ(went_on.results, pack(reference_codeword(data), 14, true));

    if (GetParam() == ciph_setup::device) {
        ASSERT_EQ(sim_state_read(file.c_str()), 0);
        ASSERT_EQ(dev_make_current(0), 1);
        device_.st = cur_dev_state;
        device_.type = cur_dev_type;
        state_ = cur_dev_state->reg_blocks[group_];
        bench_.bus = cur_dev_state->bus_pins;
    } else {
        model_.state = saved_model;
        state_ = model_.state.data();
        std::copy(saved_bus.begin(), saved_bus.end(), own_bus_);
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(std::vector<uint32_t>(state_, state_ + ciph_state_words), at_save);
    run_out(&reloaded);
    EXPECT_GE(went_on.cycles_to_request, 0);
    EXPECT_EQ(reloaded.cycles_to_request, went_on.cycles_to_request);
    EXPECT_EQ(reloaded.results, went_on.results);
    EXPECT_EQ(reloaded.status, went_on.status);
}

INSTANTIATE_TEST_SUITE_P(Setups, CiphTiming, testing::Values(ciph_setup::model, ciph_setup::device),
                         ciph_setup_name);

} // namespace
