// The `bbp` serial port on a hand-built device: the internal clock, words
// sent on STD and received from SRD through a wire, status flags and
// their clears, requests, frame counters, network slots, the general pins,
// damaged private words and the clock rule.  The pin waveforms also go
// through sigrok-cli's decoders as an independent check.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "fake_device.h"
#include "fixture_model.h"
#include "kernel/group_ops.h"
#include "periph/serial_engine.h"
#include "vcd_pins.h"

namespace {

// clang-format off
constexpr reg_group bbp_groups[] = {
    {.name = "core", .ops = &fixture_empty_ops},
    {.name = "bbp", .pin_group = 0, .pin_mask = 0x3f, .base = 0xffa4, .vector = 0x50, .prio_mask = 0xc, .ops = &per_bbp_ops, .prio_shift = 2},
};
// clang-format on
constexpr int g = 1;
constexpr uint32_t base = 0xffa4;
enum : uint32_t { rcrb, tcrb, cra, crb, crc, sr, rx, tsr, tx, pdr, prr, pcr };
constexpr int priv = 12;

constexpr uint32_t wl(uint32_t n) {
    return n << scra_wl_shift;
}
constexpr uint32_t dc(uint32_t n) {
    return n << scra_dc_shift;
}
// Synchronous mode, internal clock on SCK, frame sync generated on SC2, a
// bit-long sync one bit before the word.
constexpr uint32_t sync_internal = scrc_syn | scrc_sckd | scrc_scd2 | scrc_fsl0;

class bbp_device : public fake_device {
  public:
    bbp_device() : fake_device(bbp_groups, 2, 1) {
        per_bbp_ops.reset(g, per_reset_device, 0);
        iprp(3);
    }
    uint32_t *w() { return per_state(g); }
    void iprp(uint32_t field) { per_bbp_ops.write_x(g, 0xfffe, field << 2, 1); }
    void write(uint32_t r, uint32_t v) { per_bbp_ops.write_x(g, base + r, v, 1); }
    uint32_t read(uint32_t r) {
        uint32_t v = 0;
        per_bbp_ops.read_x(g, base + r, &v, 1);
        return v;
    }
    // STD wired to SRD (a released STD reads low).
    bool wire = false;
    void cycle() {
        per_bbp_ops.clock(g);
        pin_group &p = state.pin_pairs[0].cur;
        if (wire) {
            bool high = (p.mode_b & spin_std) && (p.mode_a & spin_std);
            p.known |= spin_srd;
            p.levels = high ? p.levels | spin_srd : p.levels & ~spin_srd;
        }
        state.pin_pairs[0].prev = p;
        cycles++;
    }
    void run(int n) {
        for (int i = 0; i < n; i++)
            cycle();
    }
    // Runs until `done` holds (at most `limit` cycles); false on the limit.
    template <typename F> bool run_until(F done, int limit = 20000) {
        for (int i = 0; i < limit; i++) {
            if (done()) return true;
            cycle();
        }
        return done();
    }
    // Driven level of a pin: 'H', 'L' or 'z'.
    char pin(uint32_t bit) const {
        const pin_group &p = state.pin_pairs[0].cur;
        if (!(p.mode_b & bit)) return 'z';
        return (p.mode_a & bit) ? 'H' : 'L';
    }
    uint32_t pending() { return w()[priv + sw_pending]; }
    uint64_t cycles = 0;
};

// Starts a port: control registers, then PCR (all pins serial, outputs on).
void start(bbp_device &d, uint32_t cra_v, uint32_t crb_v, uint32_t crc_v, uint32_t pcr_v = 0xbf) {
    d.write(cra, cra_v);
    d.write(crc, crc_v);
    d.write(crb, crb_v);
    d.write(pcr, pcr_v);
}

// Sends `words` on a wired port, feeding TX from the data request and
// reading RX on the receive request; returns what was received.
std::vector<uint32_t> loop_words(bbp_device &d, const std::vector<uint32_t> &words, uint32_t cra_v,
                                 uint32_t crc_v) {
    d.wire = true;
    d.write(tx, words[0]);
    start(d, cra_v, scrb_te | scrb_re | scrb_tie | scrb_rie, crc_v);
    size_t next = 1;
    std::vector<uint32_t> got;
    for (int i = 0; i < 40000 && got.size() < words.size(); i++) {
        d.cycle();
        if (d.pending() & sreq_tx_data) {
            d.write(tx, next < words.size() ? words[next] : 0);
            next++;
            per_bbp_ops.irq_ack(g, 0x58);
        }
        if (d.pending() & sreq_rx_data) {
            d.read(sr);
            got.push_back(d.read(rx));
            per_bbp_ops.irq_ack(g, 0x50);
        }
    }
    return got;
}

TEST(Bbp, InternalClockDividesByPrescalerAndModulus) {
    struct row {
        uint32_t cra_v;
        int half_period;
    };
    const row rows[] = {
        {.cra_v = 1, .half_period = 16},       // PM 1, by 8: a bit period of 32
        {.cra_v = scra_psr, .half_period = 1}, // PM 0, by 1: every cycle
        {.cra_v = 0, .half_period = 8},          {.cra_v = scra_psr | 4, .half_period = 5},
        {.cra_v = 0xff, .half_period = 256 * 8},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.cra_v);
        bbp_device d;
        start(d, r.cra_v, 0, scrc_sckd, 0x88);
        std::vector<uint64_t> edges;
        char last = d.pin(spin_sck);
        while (edges.size() < 4 && d.cycles < 40000) {
            d.cycle();
            if (d.pin(spin_sck) != last) edges.push_back(d.cycles);
            last = d.pin(spin_sck);
        }
        ASSERT_EQ(edges.size(), 4u);
        for (size_t i = 2; i < edges.size(); i++)
            EXPECT_EQ(edges[i] - edges[i - 1], uint64_t(r.half_period));
    }
}

TEST(Bbp, WiredPortReceivesWhatItSends) {
    struct row {
        const char *name;
        uint32_t cra_v, crc_v;
        std::vector<uint32_t> sent, expected;
    };
    const row rows[] = {
        {"16 bits",
         wl(2),
         sync_internal,
         {0x4f30, 0xff16, 0xc397, 0x2082},
         {0x4f30, 0xff16, 0xc397, 0x2082}},
        {"12 bits", wl(1), sync_internal, {0xabcd, 0x1234}, {0xabc0, 0x1230}},
        {"8 bits", wl(0), sync_internal, {0x4f30, 0xff16}, {0x4f00, 0xff00}},
        {"16 bits lsb first", wl(2), sync_internal | scrc_shfd, {0x8001, 0x1234}, {0x8001, 0x1234}},
        {"8 bits lsb first", wl(0), sync_internal | scrc_shfd, {0xc100, 0x3500}, {0xc100, 0x3500}},
        {"clock polarity", wl(2), sync_internal | scrc_ckp, {0x5a5a, 0x0ff0}, {0x5a5a, 0x0ff0}},
        {"word-long early sync",
         wl(2),
         scrc_syn | scrc_sckd | scrc_scd2 | scrc_fsr,
         {0x1357, 0x9bdf},
         {0x1357, 0x9bdf}},
        {"prescaler range",
         wl(2) | scra_psr | 2,
         sync_internal,
         {0x0001, 0x8000},
         {0x0001, 0x8000}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        bbp_device d;
        std::vector<uint32_t> got = loop_words(d, r.sent, r.cra_v, r.crc_v);
        // The first word received is the one on the wire before the
        // transmitter had its first word: skip words until the first sent.
        EXPECT_EQ(got, r.expected);
    }
}

TEST(Bbp, OverrunAndUnderrunFlagsAndTheirClears) {
    bbp_device d;
    d.wire = true;
    d.write(tx, 0x1111);
    start(d, wl(2), scrb_te | scrb_re, sync_internal);
    // Nobody reads RX or feeds TX: the second word overruns, and the
    // second word start finds TDE still set.
    ASSERT_TRUE(d.run_until([&] { return (d.w()[sr] & ssr_roe) != 0; }));
    EXPECT_EQ(d.w()[rx], 0x1111u);
    EXPECT_TRUE(d.w()[sr] & ssr_tue);
    // RX alone clears only RDF.
    d.read(rx);
    EXPECT_EQ(d.w()[sr] & (ssr_rdf | ssr_roe), ssr_roe);
    // SR (with ROE) then RX clears ROE; a read without the access flag
    // has no side effect.
    d.run_until([&] { return (d.w()[sr] & ssr_rdf) != 0; });
    uint32_t v = 0;
    per_bbp_ops.read_x(g, base + sr, &v, 0);
    per_bbp_ops.read_x(g, base + rx, &v, 0);
    EXPECT_EQ(d.w()[sr] & (ssr_rdf | ssr_roe), ssr_rdf | ssr_roe);
    d.read(sr);
    d.read(rx);
    EXPECT_EQ(d.w()[sr] & (ssr_rdf | ssr_roe), 0u);
    // An unfed TX repeats its old word.
    d.run_until([&] { return (d.w()[sr] & ssr_rdf) != 0; });
    EXPECT_EQ(d.read(rx), 0x1111u);
    // Writing TX clears TDE, and TUE since SR was read with TUE set.
    ASSERT_TRUE(d.w()[sr] & ssr_tue);
    d.write(tx, 0x2222);
    EXPECT_FALSE(d.w()[sr] & (ssr_tue | ssr_tde));
    // Without that read a write leaves TUE.
    ASSERT_TRUE(d.run_until([&] { return (d.w()[sr] & ssr_tue) != 0; }));
    d.write(tx, 0x3333);
    EXPECT_TRUE(d.w()[sr] & ssr_tue);
    EXPECT_FALSE(d.w()[sr] & ssr_tde);
}

TEST(Bbp, RequestOrderVectorsAndAcknowledge) {
    bbp_device d;
    uint32_t *e = d.w() + priv;
    e[sw_pending] = sreq_tx_fc | sreq_tx_data | sreq_rx_last;
    EXPECT_EQ(per_bbp_ops.irq_pending(g), 0x54);
    per_bbp_ops.irq_ack(g, 0x54);
    EXPECT_EQ(per_bbp_ops.irq_pending(g), 0x58);
    per_bbp_ops.irq_ack(g, 0x58);
    EXPECT_EQ(per_bbp_ops.irq_pending(g), 0x5e);
    e[sw_pending] = sreq_rx_exc | sreq_rx_data;
    EXPECT_EQ(per_bbp_ops.irq_pending(g), 0x52);
    d.iprp(0);
    EXPECT_EQ(per_bbp_ops.irq_pending(g), -1);
}

TEST(Bbp, WithoutPriorityFieldDmaRequestsStillFollowStatus) {
    bbp_device d;
    d.iprp(0);
    d.wire = true;
    start(d, wl(2), scrb_te | scrb_re | scrb_tie | scrb_rie, sync_internal);
    ASSERT_TRUE(d.run_until([&] { return (d.w()[sr] & ssr_tde) != 0; }));
    d.cycle();
    EXPECT_EQ(per_bbp_ops.irq_pending(g), -1);
    EXPECT_EQ(d.state.sim->dma_request & 3, 2u);
    ASSERT_TRUE(d.run_until([&] { return (d.w()[sr] & ssr_rdf) != 0; }));
    d.cycle();
    EXPECT_EQ(d.state.sim->dma_request & 1, 1u);
    EXPECT_EQ(per_bbp_ops.irq_pending(g), -1);
    // With the port stopped the requests still follow TDE and RDF.
    d.write(pcr, 0);
    d.w()[sr] = ssr_tde;
    d.cycle();
    EXPECT_EQ(d.state.sim->dma_request & 3, 2u);
    d.iprp(1);
    d.cycle();
    EXPECT_EQ(per_bbp_ops.irq_pending(g), 0x58);
}

TEST(Bbp, TransmitFrameCounterInterruptsAtThirdSyncThenEverySecond) {
    bbp_device d;
    d.write(tcrb, 2);
    start(d, wl(0), scrb_te | scrb_tce | scrb_tcie, sync_internal);
    std::vector<int> at;
    int syncs = 0;
    char last = d.pin(spin_sc2);
    while (syncs < 9) {
        d.cycle();
        char now = d.pin(spin_sc2);
        if (now == 'H' && last != 'H') syncs++;
        last = now;
        if (d.pending() & sreq_tx_fc) {
            at.push_back(syncs);
            per_bbp_ops.irq_ack(g, 0x5e);
        }
    }
    EXPECT_EQ(at, (std::vector<int>{3, 5, 7, 9}));
}

TEST(Bbp, NetworkModeSlotsSkipsAndLastSlotRequest) {
    bbp_device d;
    d.wire = true;
    const std::vector<uint32_t> words = {0x1001, 0x2002, 0x3003, 0x4004,
                                         0x5005, 0x6006, 0x7007, 0x8008};
    d.write(tx, words[0]);
    start(d, wl(2) | dc(3), scrb_te | scrb_re | scrb_tie | scrb_rie | scrb_tlie,
          sync_internal | scrc_mod);
    size_t next = 1;
    std::vector<uint32_t> got;
    int last_slot_requests = 0;
    while (got.size() < words.size() && d.cycles < 60000) {
        d.cycle();
        if (d.pending() & sreq_tx_data) {
            d.write(tx, next < words.size() ? words[next] : 0);
            next++;
            per_bbp_ops.irq_ack(g, 0x58);
        }
        if (d.pending() & sreq_tx_last) {
            last_slot_requests++;
            per_bbp_ops.irq_ack(g, 0x5c);
        }
        if (d.pending() & sreq_rx_data) {
            got.push_back(d.read(rx));
            per_bbp_ops.irq_ack(g, 0x50);
        }
    }
    EXPECT_EQ(got, words);
    EXPECT_EQ(last_slot_requests, 2);
    // A TSR write (in answer to TDE) skips the next slot: STD stays
    // released through it.
    ASSERT_TRUE(d.run_until([&] { return (d.w()[sr] & ssr_tde) != 0; }));
    d.write(tsr, 0);
    int released = 0;
    for (int i = 0; i < 2 * 16 * 16; i++) {
        d.cycle();
        released += d.pin(spin_std) == 'z';
    }
    EXPECT_GT(released, 200);
    EXPECT_LT(released, 300);
}

TEST(Bbp, GeneralPinsAndOutputEnable) {
    bbp_device d;
    // SCK in serial function with outputs off: released.
    start(d, 0, 0, scrc_sckd, 0x08);
    d.run(40);
    EXPECT_EQ(d.pin(spin_sck), 'z');
    // Bits 0-2 general: SC0 an input, SC1 and SC2 outputs at PDR.
    d.write(prr, 0x06);
    d.write(pdr, 0x04);
    d.write(pcr, 0x88);
    pin_group &p = d.state.pin_pairs[0].cur;
    p.known |= 1;
    p.levels |= 1;
    d.run(40);
    EXPECT_EQ(d.read(pdr), 0x05u);
    EXPECT_EQ(d.pin(spin_sc0), 'z');
    EXPECT_EQ(d.pin(spin_sc1), 'L');
    EXPECT_EQ(d.pin(spin_sc2), 'H');
    EXPECT_NE(d.pin(spin_sck), 'z');
    // PCR bit 7 off again: every serial pin is released, PDR stands.
    d.write(pcr, 0x08);
    d.cycle();
    EXPECT_EQ(d.pin(spin_sck), 'z');
}

TEST(Bbp, WritesWhileStoppedResetTheEngineAndKindsDiffer) {
    bbp_device d;
    uint32_t *w = d.w();
    w[sr] = ssr_tde | ssr_rdf;
    w[priv + sw_pending] = sreq_tx_last | sreq_rx_data;
    d.write(crb, scrb_te);
    EXPECT_EQ(w[sr], 0u);
    EXPECT_EQ(w[priv + sw_pending], sreq_rx_data); // the data requests follow SR at the next clock
    EXPECT_EQ(w[priv + sw_tx_side + int(ss_phase)], 1u);
    // Kind 0 keeps the control registers, kind 1 clears them.
    d.write(cra, 0x1234);
    per_bbp_ops.reset(g, per_reset_stop, 0);
    EXPECT_EQ(w[cra], 0x1234u);
    per_bbp_ops.reset(g, per_reset_device, 0);
    EXPECT_EQ(w[cra], 0u);
    EXPECT_EQ(w[crb], 0u);
    // Frame counter loads on TCE and RCE set.
    d.write(tcrb, 7);
    d.write(rcrb, 9);
    d.write(crb, scrb_tce | scrb_rce);
    EXPECT_EQ(w[priv + sw_tx_count], 7u);
    EXPECT_EQ(w[priv + sw_rx_count], 9u);
    // Write masks.
    d.write(crb, 0xffff);
    EXPECT_EQ(w[crb], 0xfff3u);
    d.write(pcr, 0xff);
    EXPECT_EQ(w[pcr], 0xbfu);
    // TX and TSR do not read back.
    d.write(tx, 0x55);
    EXPECT_EQ(d.read(tx), 0u);
    EXPECT_EQ(d.read(tsr), 0u);
}

TEST(Bbp, DamagedPrivateWordsNeitherCrashNorEscapeTheBlock) {
    std::mt19937 rng(31);
    for (int round = 0; round < 40; round++) {
        bbp_device d;
        d.wire = true;
        start(d, rng() & 0xffff, rng() & 0xffff, rng() & 0xffff, 0x80 | (rng() & 0x3f));
        for (uint32_t i = priv; i < per_bbp_ops.state_words; i++)
            d.w()[i] = round % 2 ? rng() : 0xffffffff;
        for (int i = 0; i < 3000; i++) {
            d.cycle();
            if (i % 7 == 0) d.read(sr), d.read(rx);
        }
        (void)per_bbp_ops.clock_idle(g);
        per_bbp_ops.clock_skip(g, 500);
    }
}

// The state block after `calls` clock calls, paid one by one or through
// the clock rule's countdown and catch-up.
std::vector<uint32_t> after_calls(uint32_t cra_v, uint32_t crc_v, uint32_t pcr_v, int calls,
                                  bool skipping) {
    bbp_device d;
    d.write(tx, 0xa5c3);
    start(d, cra_v, scrb_te | scrb_re | scrb_tie | scrb_rie, crc_v, pcr_v);
    uint32_t written = 0;
    for (int done = 0; done < calls;) {
        uint32_t n = skipping ? per_bbp_ops.clock_idle(g) : 0;
        if (n > uint32_t(calls - done)) n = calls - done;
        if (n) {
            per_bbp_ops.clock_skip(g, n);
            done += n;
        } else {
            d.cycle();
            done++;
        }
        if (d.pending() & sreq_tx_data) d.write(tx, ++written);
        if (d.pending() & sreq_rx_data) d.read(rx);
    }
    per_bbp_ops.clock_skip(g, 1); // one call beyond the countdown
    return std::vector<uint32_t>(d.w(), d.w() + per_bbp_ops.state_words);
}

TEST(Bbp, SkippedCallsLeaveWhatTheCallsWould) {
    struct row {
        uint32_t cra_v, crc_v, pcr_v;
    };
    const row rows[] = {
        {.cra_v = wl(2), .crc_v = sync_internal, .pcr_v = 0xbf},
        {.cra_v = wl(0) | 3, .crc_v = sync_internal | scrc_mod, .pcr_v = 0xbf},
        {.cra_v = wl(2) | scra_psr | 5, .crc_v = sync_internal, .pcr_v = 0xbf},
        {.cra_v = 0x17, .crc_v = sync_internal, .pcr_v = 0}, // stopped: the divider runs on
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.cra_v);
        EXPECT_EQ(after_calls(r.cra_v, r.crc_v, r.pcr_v, 7000, true),
                  after_calls(r.cra_v, r.crc_v, r.pcr_v, 7000, false));
    }
    // A running port on internal clocks waits between clock inversions.
    bbp_device d;
    start(d, wl(2) | 3, scrb_te, sync_internal);
    d.run(200);
    uint32_t most = 0;
    for (int i = 0; i < 200; i++) {
        most = std::max(most, per_bbp_ops.clock_idle(g));
        d.cycle();
    }
    EXPECT_EQ(most, 31u);
}

// ------------------------------------------------------------ sigrok

struct waveform {
    std::vector<vcd_signal> sig{{"sck", {}}, {"fs", {}}, {"std", {}}};
    void sample(const bbp_device &d) {
        const char pins[3] = {d.pin(spin_sck), d.pin(spin_sc2), d.pin(spin_std)};
        for (int i = 0; i < 3; i++) {
            char level = pins[i] == 'H' ? '1' : pins[i] == 'L' ? '0' : 'x';
            if (sig[i].changes.empty() || sig[i].changes.back().level != level)
                sig[i].changes.push_back({d.cycles, level});
        }
    }
};

std::string temp_vcd(const char *name) {
    return "/tmp/bbp_" + std::to_string(getpid()) + "_" + name + ".vcd";
}

// Transmits `words` (fed on the data request) and records the pins.
waveform transmit(const std::vector<uint32_t> &words, uint32_t cra_v, uint32_t crc_v) {
    bbp_device d;
    waveform wf;
    d.write(tx, words[0]);
    start(d, cra_v, scrb_te | scrb_tie, crc_v);
    size_t next = 1;
    for (int i = 0; i < 200000 && next <= words.size() + 1; i++) {
        d.cycle();
        wf.sample(d);
        if (d.pending() & sreq_tx_data) {
            d.write(tx, next < words.size() ? words[next] : 0);
            next++;
            per_bbp_ops.irq_ack(g, 0x58);
        }
    }
    return wf;
}

std::vector<std::string> hex_words(const std::vector<uint32_t> &words) {
    std::vector<std::string> out;
    char text[16];
    for (uint32_t v : words) {
        snprintf(text, sizeof text, "%02X", v);
        out.push_back(text);
    }
    return out;
}

TEST(BbpSigrok, SpiDecodesTheWordsOfAWordLongFrameSync) {
    struct row {
        const char *name;
        uint32_t wl_v, shfd;
        const char *options;
        std::vector<uint32_t> words, expected;
    };
    const row rows[] = {
        {"16 msb",
         2,
         0,
         ":wordsize=16",
         {0x4f30, 0xff16, 0xc397, 0x2082},
         {0x4f30, 0xff16, 0xc397, 0x2082}},
        {"8 msb", 0, 0, ":wordsize=8", {0x4f00, 0xff00, 0xc300}, {0x4f, 0xff, 0xc3}},
        {"16 lsb",
         2,
         scrc_shfd,
         ":wordsize=16:bitorder=lsb-first",
         {0x0001, 0x8421},
         {0x0001, 0x8421}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Normal mode, two slots a frame: the sync is high for the word sent.
        waveform wf =
            transmit(r.words, wl(r.wl_v) | dc(1), scrc_syn | scrc_sckd | scrc_scd2 | r.shfd);
        std::string path = temp_vcd("spi");
        ASSERT_TRUE(vcd_write(path, wf.sig, wf.sig[0].changes.back().cycle + 100));
        std::string decoder =
            std::string("spi:clk=sck:mosi=std:cs=fs:cs_polarity=active-high:cpol=0:cpha=1") +
            r.options;
        std::vector<std::string> got = vcd_decode(path, decoder.c_str(), "spi=mosi-data");
        unlink(path.c_str());
        std::vector<std::string> want = hex_words(r.expected);
        ASSERT_GE(got.size(), want.size());
        got.resize(want.size());
        EXPECT_EQ(got, want);
    }
}

TEST(BbpSigrok, TdmAudioDecodesFourNetworkSlots) {
    const std::vector<uint32_t> words = {0x1111, 0x2222, 0x3333, 0x4444,
                                         0x5555, 0x6666, 0x7777, 0x8888};
    // Network mode, four slots, a word-long sync one bit early.
    waveform wf =
        transmit(words, wl(2) | dc(3), scrc_syn | scrc_sckd | scrc_scd2 | scrc_mod | scrc_fsr);
    std::string path = temp_vcd("tdm");
    ASSERT_TRUE(vcd_write(path, wf.sig, wf.sig[0].changes.back().cycle + 100));
    std::vector<std::string> got = vcd_decode(
        path, "tdm_audio:clock=sck:frame=fs:data=std:bps=16:channels=4:edge=falling", "tdm_audio");
    unlink(path.c_str());
    std::vector<std::string> want;
    char text[32];
    for (size_t i = 0; i < words.size(); i++) {
        snprintf(text, sizeof text, "Channel %zu: %x", i % 4 + 1, words[i]);
        want.push_back(text);
    }
    ASSERT_GE(got.size(), want.size());
    got.resize(want.size());
    EXPECT_EQ(got, want);
}

} // namespace
