// The `dma` and `dpd` block movers on real devices, with the device's DMA
// request word set directly: packing both ways, the clock calls a word
// takes, the end of a block and its requests, DAUTO, requests that wait
// for the channel, two channels on one device, `dpd`'s lost requests,
// reset, damaged private words and the clock rule.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/mem_space.h"
#include "periph/dma_model.h"
#include "platform/headless.h"

namespace {

constexpr uint32_t dpe = 0x8000, te = 0x4000, wcie = 0x2000, tcie = 0x1000, dauto = 0x800;
constexpr uint32_t pa_rxb = 0x2a, pa_txb = 0x2c; // bbp's data registers
constexpr uint32_t prq(uint32_t n) {
    return n << 7;
}
// dma words
constexpr int dcrb = 0, dbsr = 2, dwcr = 3, dacn = 4, dbar = 5, dcra = 6, latch = 7,
              remaining = 8, state = 13, addr = 14, wait = 18;
// bbp registers
constexpr int bbp_rxb = 6, bbp_txb = 8;

struct Dma : ::testing::Test {
    int dev = 0;
    int g = -1;   // the channel
    int bbp = -1; // the port it serves

    void SetUp() override { headless_install(false); }
    void TearDown() override { dev_delete_all(); }

    int group(const char *name) const {
        for (int i = 0; i < cur_dev_type->group_count; i++)
            if (strcmp(cur_dev_type->groups[i].name, name) == 0) return i;
        return -1;
    }
    void make(const char *type, const char *channel = "dma") {
        ASSERT_EQ(dev_create(dev, type), 1) << type;
        ASSERT_GE(dev_select(dev), 0);
        g = group(channel);
        bbp = group("bbp");
        ASSERT_GE(g, 0);
        ASSERT_GE(bbp, 0);
    }
    uint32_t *w() const { return per_state(g); }
    uint32_t &requests() const { return cur_dev_state->sim->dma_request; }
    const periph_ops *ops() const { return per_ops(g); }
    // A program write of a channel register (X space, or Y for dma2).
    void put(int r, uint32_t value) const {
        uint32_t a = per_row(g).base + uint32_t(r);
        if (per_row(g).y_space)
            ops()->write_y(g, a, value, 1);
        else
            ops()->write_x(g, a, value, 1);
    }
    uint32_t mem(uint32_t a) const {
        uint32_t v[2] = {0, 0};
        dev_mem_read(dev, space_y, a, v);
        return v[0];
    }
    void poke(uint32_t a, uint32_t value) const {
        uint32_t v[2] = {value, 0};
        dev_mem_write(dev, space_y, a, v);
    }
    void clock() const { ops()->clock(g); }
    // Clocks until the channel waits for a request with nothing left to
    // wait (at most `limit` calls).
    void settle(int limit = 50) const {
        for (int i = 0; i < limit && !(w()[state] == 1 && w()[wait] == 0); i++)
            clock();
    }
    // Raises request bit `bit` and clocks until the count check has run;
    // the clock calls that took.
    int word(uint32_t bit) const {
        requests() |= bit;
        for (int n = 1; n < 100; n++) {
            bool checking = w()[state] == 10 && w()[wait] == 0;
            clock();
            if (checking) return n;
        }
        return -1;
    }
    // A channel moving between bbp's rxb/txb and Y:$100 onwards.
    void start(uint32_t dcrb_value, uint32_t control, uint32_t size) const {
        put(dcrb, dcrb_value);
        put(dbar, 0x100);
        put(dbsr, size);
        put(dcra, dpe | te | control);
        settle();
    }
};

// ---------------------------------------------------------------- packing

struct pack_case {
    const char *name;
    uint32_t dcrb;
    uint32_t periph[2]; // peripheral words, in order
    uint32_t memory[4]; // memory words from Y:$100
};

// Peripheral words 1234 and ABCD; the expected words worked out by hand
// from the packing rules.
// clang-format off
const pack_case pack_cases[] = {
    {"ppm0",          0x01, {0x1234, 0xabcd}, {0x3400, 0x1200, 0xcd00, 0xab00}},
    {"ppm0 pbo",      0x03, {0x1234, 0xabcd}, {0x1200, 0x3400, 0xab00, 0xcd00}},
    {"ppm1",          0x05, {0x1230, 0xabc0}, {0x2300, 0x0100, 0xbc00, 0x0a00}},
    {"ppm1 pda",      0x15, {0x0234, 0x0bcd}, {0x3400, 0x0200, 0xcd00, 0x0b00}},
    {"ppm2",          0x09, {0x1230, 0xabc0}, {0x2300, 0x1000, 0xbc00, 0xa000}},
    {"ppm2 pda pbo",  0x1b, {0x0234, 0x0bcd}, {0x2000, 0x3400, 0xb000, 0xcd00}},
    {"ppm3 nibbles",  0x0d, {0x1230, 0xabc0}, {0x2300, 0x0100, 0xbc00, 0xa000}},
    {"ppm3 pbo",      0x0f, {0x1230, 0xabc0}, {0x0100, 0x2300, 0xa000, 0xbc00}},
};
// clang-format on

// Peripheral to memory (rxb read at 1234 and ABCD), then memory to
// peripheral from the same memory words: the words that reach txb.  The
// low nibble that a shifting mode drops is gone on the way back; the
// expected peripheral words above are those of the way back.
TEST_F(Dma, PackingBothDirections) {
    make("dogwood-f");
    for (const pack_case &c : pack_cases) {
        SCOPED_TRACE(c.name);
        ops()->reset(g, per_reset_device, 0);
        for (uint32_t a = 0x100; a < 0x106; a++)
            poke(a, 0x5555);
        start(c.dcrb, prq(0) | pa_rxb, 3);
        for (uint32_t v : {0x1234u, 0xabcdu}) {
            per_state(bbp)[bbp_rxb] = v;
            EXPECT_EQ(word(1), 13);
        }
        clock(); // end of block
        for (uint32_t i = 0; i < 4; i++)
            EXPECT_EQ(mem(0x100 + i), c.memory[i]) << "y:" << std::hex << 0x100 + i;
        EXPECT_EQ(mem(0x104), 0x5555u);
        EXPECT_EQ(w()[state], 0u) << "the block ended";

        ops()->reset(g, per_reset_device, 0);
        start(c.dcrb, prq(1) | pa_txb, 3);
        for (uint32_t v : c.periph) {
            EXPECT_EQ(word(2), 13);
            EXPECT_EQ(per_state(bbp)[bbp_txb], v);
        }
        clock();
        EXPECT_EQ(w()[state], 0u);
    }
}

TEST_F(Dma, UnpackedWordTakesTenCallsEachWay) {
    make("dogwood-f");
    start(0, prq(0) | pa_rxb, 1);
    per_state(bbp)[bbp_rxb] = 0x4f30;
    EXPECT_EQ(word(1), 10);
    EXPECT_EQ(mem(0x100), 0x4f30u);
    EXPECT_EQ(requests() & 1, 0u) << "the taken bit is cleared";
    ops()->reset(g, per_reset_device, 0);
    poke(0x100, 0xc397);
    start(0, prq(1) | pa_txb, 1);
    EXPECT_EQ(word(2), 10);
    EXPECT_EQ(per_state(bbp)[bbp_txb], 0xc397u);
}

// ---------------------------------------------------------------- blocks

TEST_F(Dma, BlockEndsWithTerminalCountAndTeCleared) {
    make("dogwood-f");
    start(0, prq(0) | pa_rxb | tcie | wcie, 3);
    put(dwcr, 1);
    const uint32_t words[] = {0x4f30, 0xff16, 0xc397, 0x2082};
    for (int i = 0; i < 4; i++) {
        per_state(bbp)[bbp_rxb] = words[i];
        word(1);
        // The word-count request comes when one word remains.
        EXPECT_EQ(ops()->irq_pending(g), i == 2 ? 0xbc : -1) << i;
        if (i == 2) ops()->irq_ack(g, 0xbc);
    }
    clock(); // end of block
    for (uint32_t i = 0; i < 4; i++)
        EXPECT_EQ(mem(0x100 + i), words[i]);
    EXPECT_EQ(w()[dacn], 0x103u);
    EXPECT_EQ(w()[dcra] & te, 0u);
    EXPECT_EQ(w()[state], 0u);
    EXPECT_EQ(ops()->irq_pending(g), 0xba);
    ops()->irq_ack(g, 0xbc);
    EXPECT_EQ(ops()->irq_pending(g), 0xba) << "acknowledging $BC leaves $BA";
    ops()->irq_ack(g, 0xba);
    EXPECT_EQ(ops()->irq_pending(g), -1);
}

TEST_F(Dma, DautoStartsAgainAtDbar) {
    make("dogwood-f");
    start(0, prq(0) | pa_rxb | dauto, 1);
    for (uint32_t v = 1; v <= 5; v++) {
        per_state(bbp)[bbp_rxb] = v;
        word(1);
        if (v % 2 == 0) clock(); // end of block
    }
    EXPECT_EQ(mem(0x100), 5u);
    EXPECT_EQ(mem(0x101), 4u);
    EXPECT_EQ(mem(0x102), 0u) << "never past the block";
    EXPECT_NE(w()[dcra] & te, 0u);
}

// With packing a peripheral word counts two memory words: a block of three
// memory words ends after the second peripheral word, not on through Y.
TEST_F(Dma, OddPackedBlockStops) {
    make("dogwood-f");
    start(0x01, prq(0) | pa_rxb | tcie, 2);
    for (uint32_t v : {0x1234u, 0xabcdu}) {
        per_state(bbp)[bbp_rxb] = v;
        word(1);
    }
    clock();
    EXPECT_EQ(w()[state], 0u);
    EXPECT_EQ(ops()->irq_pending(g), 0xba);
    per_state(bbp)[bbp_rxb] = 0x7777;
    requests() |= 1;
    for (int i = 0; i < 100; i++)
        clock();
    EXPECT_EQ(mem(0x104), 0u);
    EXPECT_EQ(requests() & 1, 1u) << "an idle channel takes no request";
}

// A request raised while the channel is busy waits for state 1; clearing
// TE does not stop the running block; a debugger write starts nothing; the
// read-only address counter ignores writes.
TEST_F(Dma, RequestsWaitAndWritesThatStartNothing) {
    make("dogwood-f");
    start(0, prq(0) | pa_rxb, 2);
    requests() |= 1;
    clock(); // state 1 takes it
    requests() |= 1;
    for (int i = 0; i < 8; i++) {
        clock();
        EXPECT_EQ(requests() & 1, 1u) << i;
    }
    clock(); // count check
    put(dcra, dpe | prq(0) | pa_rxb); // TE cleared
    EXPECT_EQ(word(1), 10) << "the request waiting since state 2";
    EXPECT_EQ(word(1), 10);
    clock();
    EXPECT_EQ(w()[state], 0u);
    EXPECT_EQ(w()[dacn], 0x102u);

    put(dacn, 0x999);
    EXPECT_EQ(w()[dacn], 0x102u);
    ops()->reset(g, per_reset_device, 0);
    uint32_t v[3] = {dpe | te | prq(0) | pa_rxb, 0, 0};
    ops()->set_reg(g, dcra, v);
    requests() |= 1;
    for (int i = 0; i < 20; i++)
        clock();
    EXPECT_EQ(w()[state], 0u);
    EXPECT_EQ(requests() & 1, 1u);
}

TEST_F(Dma, ResetKeepsCounterLatchCountAndAddress) {
    make("dogwood-f");
    start(0x01, prq(0) | pa_rxb | tcie, 5);
    per_state(bbp)[bbp_rxb] = 0x1234;
    word(1);
    const uint32_t kept[] = {w()[dacn], w()[latch], w()[remaining], w()[addr]};
    ops()->reset(g, per_reset_periph, 0);
    for (int r : {dcrb, 1, dbsr, dwcr, dbar, dcra, 9, 10, 11, 12, state, 16, 17, wait})
        EXPECT_EQ(w()[r], 0u) << "word " << r;
    EXPECT_EQ(w()[dacn], kept[0]);
    EXPECT_EQ(w()[latch], kept[1]);
    EXPECT_EQ(w()[remaining], kept[2]);
    EXPECT_EQ(w()[addr], kept[3]);
}

// dma1 answers in X, dma2 in Y at the same addresses; dma2 raises $CA and
// $CC; each acknowledges only its own requests.
TEST_F(Dma, TwoChannelsOnOneDevice) {
    make("dogwood-i", "dma1");
    int g1 = g, g2 = group("dma2");
    ASSERT_GE(g2, 0);
    uint32_t x = 0, y = 0;
    per_ops(g1)->write_x(g1, 0xff99 + dbar, 0x111, 1);
    per_ops(g2)->write_x(g2, 0xff99 + dbar, 0x222, 1);
    per_ops(g2)->write_y(g2, 0xff99 + dbar, 0x333, 1);
    per_ops(g1)->write_y(g1, 0xff99 + dbar, 0x444, 1);
    per_ops(g1)->read_x(g1, 0xff99 + dbar, &x, 1);
    per_ops(g2)->read_y(g2, 0xff99 + dbar, &y, 1);
    EXPECT_EQ(x, 0x111u);
    EXPECT_EQ(y, 0x333u);
    for (int k : {g1, g2}) {
        g = k;
        start(0, prq(0) | pa_rxb | tcie | wcie, 0);
        word(1);
        clock();
    }
    EXPECT_EQ(per_ops(g1)->irq_pending(g1), 0xba);
    EXPECT_EQ(per_ops(g2)->irq_pending(g2), 0xca);
    per_ops(g2)->irq_ack(g2, 0xca);
    EXPECT_EQ(per_ops(g2)->irq_pending(g2), 0xcc);
    EXPECT_EQ(per_ops(g1)->irq_pending(g1), 0xba);
    per_ops(g1)->irq_ack(g1, 0xba);
    EXPECT_EQ(per_ops(g1)->irq_pending(g1), 0xbc);
}

// ---------------------------------------------------------------- dpd

TEST_F(Dma, DpdWordsTakeFourCallsAndDropRequests) {
    make("dogwood-g", "dpd");
    constexpr int d_dbsr = 1, d_dbar = 4, d_dcr = 5, d_dacn = 3, d_state = 12;
    auto put_d = [&](int r, uint32_t v) { ops()->write_x(g, per_row(g).base + r, v, 1); };
    requests() = 0xf;
    clock();
    EXPECT_EQ(requests(), 0u) << "an idle channel drops every request";
    put_d(d_dbar, 0x100);
    put_d(d_dbsr, 1);
    put_d(d_dcr, dpe | te | tcie | prq(0) | pa_rxb);
    clock();
    ASSERT_EQ(w()[d_state], 1u);
    per_state(bbp)[bbp_rxb] = 0x4f30;
    requests() = 1 | 8;
    int n = 0;
    while (w()[d_state] != 6 && n < 20)
        clock(), n++;
    clock(), n++;
    EXPECT_EQ(n, 4) << "states 1, 2, 3 and 6";
    EXPECT_EQ(requests(), 0u) << "the peripheral access drops every request";
    EXPECT_EQ(mem(0x100), 0x4f30u);
    EXPECT_EQ(w()[d_dacn], 0x100u);
    // Transmit: states 1, 4, 5 and 6; the second word ends the block.
    put_d(d_dcr, dpe | tcie | prq(1) | pa_txb);
    poke(0x101, 0xc397);
    requests() = 2;
    n = 0;
    while (w()[d_state] != 6 && n < 20)
        clock(), n++;
    clock(), n++;
    EXPECT_EQ(n, 4);
    EXPECT_EQ(per_state(bbp)[bbp_txb], 0xc397u);
    clock();
    EXPECT_EQ(ops()->irq_pending(g), 0x6a);
    ops()->irq_ack(g, 0x6a);
    EXPECT_EQ(ops()->irq_pending(g), -1);
}

// ---------------------------------------------------------------- rules

// Whatever a state file put into the private words, the channels never
// crash nor reach outside their blocks (the sanitizers watch), and the
// calls they say they can miss leave what the calls would.
TEST_F(Dma, DamagedWordsAndSkippedCalls) {
    for (const char *type : {"dogwood-f", "dogwood-g"}) {
        SCOPED_TRACE(type);
        make(type, type[8] == 'f' ? "dma" : "dpd");
        std::mt19937 rng(7);
        uint32_t words = ops()->state_words;
        for (int round = 0; round < 300; round++) {
            for (uint32_t k = 0; k < words; k++)
                w()[k] = round % 3 ? rng() : rng() % 32;
            requests() = rng() & 0xf;
            for (int i = 0; i < 20; i++)
                clock();
        }
        // The clock rule over a running block with packing.
        ops()->reset(g, per_reset_device, 0);
        if (type[8] == 'f') start(0x0d, prq(0) | pa_rxb | dauto, 7);
        else {
            ops()->write_x(g, per_row(g).base + 4, 0x100, 1);
            ops()->write_x(g, per_row(g).base + 1, 7, 1);
            ops()->write_x(g, per_row(g).base + 5, dpe | te | dauto | pa_rxb, 1);
        }
        for (int step = 0; step < 400; step++) {
            if (step % 37 == 0) requests() |= 1;
            uint32_t idle = ops()->clock_idle(g);
            uint32_t n = idle > 5 ? 5 : idle;
            if (n == 0) {
                clock();
                continue;
            }
            std::vector<uint32_t> before(w(), w() + words);
            uint32_t req = requests();
            for (uint32_t i = 0; i < n; i++)
                clock();
            std::vector<uint32_t> clocked(w(), w() + words);
            uint32_t req_clocked = requests();
            std::copy(before.begin(), before.end(), w());
            requests() = req;
            ops()->clock_skip(g, n);
            EXPECT_EQ(std::vector<uint32_t>(w(), w() + words), clocked) << step;
            EXPECT_EQ(requests(), req_clocked) << step;
        }
        dev_delete_all();
    }
}

TEST_F(Dma, IdleChannelNeedsNoClock) {
    make("dogwood-f");
    EXPECT_EQ(ops()->clock_idle(g), per_clock_idle);
    start(0, prq(0) | pa_rxb, 3);
    EXPECT_EQ(ops()->clock_idle(g), per_clock_idle) << "waiting for a request";
    requests() |= 1;
    EXPECT_EQ(ops()->clock_idle(g), 0u);
    clock();
    EXPECT_EQ(ops()->clock_idle(g), 0u) << "the read is due";
    clock();
    EXPECT_EQ(ops()->clock_idle(g), 3u) << "the read's wait";
}

TEST_F(Dma, HelpTopicsListedAndShown) {
    for (const char *type : {"dogwood-f", "dogwood-g"}) {
        bool f = type[8] == 'f';
        make(type, f ? "dma" : "dpd");
        headless_clear();
        cmd_run_line(dev, f ? "help dma" : "help dpd");
        bool heading = false, named = false;
        for (const std::string &line : headless_transcript()) {
            heading |= line == "DSP PERIPHERALS DMA";
            named |= line.find(f ? "The DMA module" : "The DPD module") == 0;
        }
        EXPECT_TRUE(heading);
        EXPECT_TRUE(named);
        headless_clear();
        cmd_run_line(dev, "help");
        bool listed = false;
        for (const std::string &line : headless_transcript())
            listed |= line == (f ? " {dma} : DSP PERIPHERALS DMA" : " {dpd} : DSP PERIPHERALS DMA");
        EXPECT_TRUE(listed);
        dev_delete_all();
    }
}

} // namespace
