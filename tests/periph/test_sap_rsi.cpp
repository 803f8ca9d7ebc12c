// The `sap` and `rsi` serial ports on hand-built devices: the SAP timer
// and its rollover request, both request orders, decode, reset kinds,
// rsi's copies of the shared port words with the control word as PCR, the
// pins it shares with `portc`, words through a wire, damaged private words
// and the clock rule; sigrok-cli decodes the words sent on STD.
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
constexpr reg_group ports[] = {
    {.name = "core", .ops = &fixture_empty_ops},
    {.name = "sap", .pin_group = 0, .pin_mask = 0x3f, .base = 0xffc2, .vector = 0x40, .prio_mask = 0xc0, .ops = &per_sap_ops, .prio_shift = 6},
    {.name = "rsi0", .pin_group = 1, .pin_mask = 0x3f, .port_reg = 0xffbd, .port_mask = 0xbf, .base = 0xffb6, .vector = 0x30, .prio_mask = 0xc, .ops = &per_rsi_ops, .prio_shift = 2},
    {.name = "portc", .pin_group = 1, .pin_mask = 0x3f, .port_reg = 0xffbf, .base = 0xffbd, .ops = &per_portc_ops},
};
// clang-format on
constexpr int g_sap = 1, g_rsi = 2, group_count = 4;
constexpr uint32_t sap_base = 0xffc2, rsi_base = 0xffb6;
constexpr uint32_t bcbra = 0, bcara = 1, tcra = 2, tclr = 3, craa = 4, crba = 5, crca = 6,
                   ssisra = 7, rxa = 8, tsra = 9, txa = 10, pdra = 11, prra = 12, pcra = 13;
// rsi offsets (registers 3 and 4 swap places at their addresses).
constexpr uint32_t cra = 0, crb = 1, crc = 2, rsisr_at = 3, rx_at = 4, tsr_at = 5, tx_at = 6;
constexpr int rsi_rx = 3, rsi_sr = 4;
constexpr uint32_t pdrc = 0xffbd, prrc = 0xffbe, pcrc = 0xffbf;
constexpr int sap_priv = 14, rsi_priv = 7, rsi_control = 88, sap_prescale = 93;
constexpr uint32_t sap_tce = 0x4;

// Where each port's registers answer.
struct port_map {
    int g;
    int priv;
    uint32_t cra, sr, rx, tx, pcr; // addresses (crb and crc follow cra)
    int32_t vector;
};
constexpr port_map sap_map = {.g = g_sap, .priv = sap_priv, .cra = sap_base + craa, .sr = sap_base + ssisra,
                              .rx = sap_base + rxa, .tx = sap_base + txa, .pcr = sap_base + pcra, .vector = 0x40};
constexpr port_map rsi_map = {.g = g_rsi, .priv = rsi_priv, .cra = rsi_base, .sr = rsi_base + rsisr_at,
                              .rx = rsi_base + rx_at, .tx = rsi_base + tx_at, .pcr = pcrc, .vector = 0x30};

constexpr uint32_t wl16 = 2u << scra_wl_shift;
constexpr uint32_t sync_internal = scrc_syn | scrc_sckd | scrc_scd2 | scrc_fsl0;

class port_device : public fake_device {
  public:
    port_device() : fake_device(ports, group_count, 2) {
        for (int g = 1; g < group_count; g++)
            per_ops(g)->reset(g, per_reset_device, 0);
        write(0xfffe, 0xcc); // both priority fields on
    }
    uint32_t *w(int g) { return per_state(g); }
    // Program accesses reach every group in group order.
    void write(uint32_t address, uint32_t value) {
        for (int g = 0; g < group_count; g++)
            per_ops(g)->write_x(g, address, value, 1);
    }
    uint32_t read(uint32_t address, int flag = 1) {
        uint32_t out = 0;
        for (int g = 0; g < group_count; g++)
            per_ops(g)->read_x(g, address, &out, flag);
        return out;
    }
    // STD wired to SRD in every pin group (a released STD reads low).
    void cycle() {
        for (int g : {g_sap, g_rsi})
            per_ops(g)->clock(g);
        for (int pg = 0; pg < 2; pg++) {
            pin_group &p = state.pin_pairs[pg].cur;
            bool high = (p.mode_b & spin_std) && (p.mode_a & spin_std);
            p.known |= spin_srd;
            p.levels = high ? p.levels | spin_srd : p.levels & ~spin_srd;
            state.pin_pairs[pg].prev = p;
        }
        cycles++;
    }
    void run(int n) {
        for (int i = 0; i < n; i++)
            cycle();
    }
    char pin(int pg, uint32_t bit) const {
        const pin_group &p = state.pin_pairs[pg].cur;
        if (!(p.mode_b & bit)) return 'z';
        return (p.mode_a & bit) ? 'H' : 'L';
    }
    uint64_t cycles = 0;
};

// Clock counts at which the SAP timer's rollover request came (each
// acknowledged at once), over `clocks` clocks.
std::vector<uint64_t> rollovers(port_device &d, uint64_t clocks) {
    std::vector<uint64_t> at;
    while (d.cycles < clocks) {
        d.cycle();
        if (per_sap_ops.irq_pending(g_sap) == 0x4c) {
            at.push_back(d.cycles);
            per_sap_ops.irq_ack(g_sap, 0x4c);
        }
    }
    return at;
}

TEST(Sap, TimerTicksEvery2049ClocksAndRollsOverAfterTclrPlusOneTicks) {
    struct row {
        uint32_t tclr_v, tcra_v;
        std::vector<uint64_t> expected;
    };
    const row rows[] = {
        {.tclr_v = 0, .tcra_v = 0, .expected = {2049, 4098, 6147, 8196}},
        {.tclr_v = 2, .tcra_v = 2, .expected = {6147}},
        // TCE set copies tclr over whatever tcra held.
        {.tclr_v = 1, .tcra_v = 9, .expected = {4098, 8196}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.tclr_v);
        port_device d;
        d.write(sap_base + tcra, r.tcra_v);
        d.write(sap_base + tclr, r.tclr_v);
        d.write(sap_base + crba, sap_tce);
        d.write(sap_base + pcra, 0x80);
        EXPECT_EQ(rollovers(d, 8196), r.expected);
    }
}

TEST(Sap, TimerStandsWithoutPcrAndReloadsOnEveryTceSet) {
    port_device d;
    uint32_t *w = d.w(g_sap);
    d.write(sap_base + tclr, 5);
    d.write(sap_base + crba, sap_tce);
    EXPECT_EQ(w[tcra], 5u);
    // PCR 0: nothing moves, whatever TCE.
    d.run(3 * 2049);
    EXPECT_EQ(w[tcra], 5u);
    EXPECT_EQ(w[sap_prescale], 2048u);
    d.write(sap_base + pcra, 0x80);
    d.run(2 * 2049);
    EXPECT_EQ(w[tcra], 3u);
    // A tclr written while counting waits for the next reload.
    d.write(sap_base + tclr, 0);
    d.run(2049);
    EXPECT_EQ(w[tcra], 2u);
    // Clearing and setting TCE copies tclr again; TCE clear stops it.
    d.write(sap_base + crba, 0);
    d.run(2049);
    EXPECT_EQ(w[tcra], 2u);
    d.write(sap_base + crba, sap_tce);
    EXPECT_EQ(w[tcra], 0u);
    // The counter moves without change marks.
    per_reg_flags(g_sap)[tcra] = 0;
    d.run(2049);
    EXPECT_EQ(w[tcra], 0u);
    EXPECT_EQ(per_reg_flags(g_sap)[tcra] & per_flag_changed, 0u);
    EXPECT_EQ(per_sap_ops.irq_pending(g_sap), 0x4c);
    // Without the priority field the request waits unseen.
    d.write(0xfffe, 0);
    EXPECT_EQ(per_sap_ops.irq_pending(g_sap), -1);
    d.write(0xfffe, 0x40);
    EXPECT_EQ(per_sap_ops.irq_pending(g_sap), 0x4c);
}

TEST(SerialPorts, RequestOrderAndAcknowledgeOfEachModel) {
    struct row {
        const periph_ops *ops;
        int g, priv;
        uint32_t extra; // the model's own request
        std::vector<int32_t> order;
    };
    const row rows[] = {
        {&per_sap_ops, g_sap, sap_priv, serial_req_model, {0x42, 0x40, 0x44, 0x48, 0x4a, 0x46, 0x4c}},
        {&per_rsi_ops, g_rsi, rsi_priv, 0, {0x32, 0x30, 0x34, 0x38, 0x3a, 0x36}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.g);
        port_device d;
        d.w(r.g)[r.priv + sw_pending] = 0xff | r.extra;
        std::vector<int32_t> order;
        for (int32_t v; (v = r.ops->irq_pending(r.g)) >= 0;) {
            order.push_back(v);
            r.ops->irq_ack(r.g, v);
        }
        EXPECT_EQ(order, r.order);
    }
    // Acknowledging the transmit last slot leaves the timer's request.
    port_device d;
    d.w(g_sap)[sap_priv + sw_pending] = sreq_tx_last | serial_req_model;
    per_sap_ops.irq_ack(g_sap, 0x4a);
    EXPECT_EQ(per_sap_ops.irq_pending(g_sap), 0x4c);
}

TEST(Sap, DecodeResetKindsAndDmaRequests) {
    port_device d;
    uint32_t *w = d.w(g_sap);
    for (uint32_t r = 0; r < 14; r++)
        w[r] = 0x100 + r;
    // tsra and txa do not read back; the port words do.
    for (uint32_t r = 0; r < 14; r++)
        EXPECT_EQ(d.read(sap_base + r, 0), r == tsra || r == txa ? 0 : 0x100 + r) << r;
    // ssisra and rxa are not writable.
    d.write(sap_base + ssisra, 0xff);
    d.write(sap_base + rxa, 0xffff);
    EXPECT_EQ(w[ssisra], 0x107u);
    EXPECT_EQ(w[rxa], 0x108u);
    d.write(sap_base + crba, 0xffff);
    EXPECT_EQ(w[crba], 0xff07u);
    // Every kind keeps the timer and the constants; kinds 1 and 2 clear
    // the control and port registers.
    d.write(sap_base + pcra, 0xbf);
    per_sap_ops.reset(g_sap, per_reset_stop, 0);
    EXPECT_EQ(w[pcra], 0xbfu);
    per_sap_ops.reset(g_sap, per_reset_device, 0);
    EXPECT_EQ(std::vector<uint32_t>(w, w + 4), (std::vector<uint32_t>{0x100, 0x101, 0x102, 0x103}));
    EXPECT_EQ(std::vector<uint32_t>(w + craa, w + crca + 1), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(std::vector<uint32_t>(w + pdra, w + pcra + 1), (std::vector<uint32_t>{0, 0, 0}));
    // DMA requests 8 (transmit) and 4 (receive) follow TDE and RDF.
    d.w(g_sap)[ssisra] = ssr_tde | ssr_rdf;
    d.cycle();
    EXPECT_EQ(d.state.sim->dma_request, 0xcu);
    per_sap_ops.reset(g_sap, per_reset_device, 0);
    EXPECT_EQ(d.state.sim->dma_request, 0u);
}

// Sends `words` through the wire of a started port, feeding TX on the
// transmit data request and reading SR and RX on the receive one.
std::vector<uint32_t> wired(port_device &d, const port_map &p, const std::vector<uint32_t> &words) {
    const periph_ops *ops = per_ops(p.g);
    uint32_t *e = d.w(p.g) + p.priv;
    size_t next = 1;
    std::vector<uint32_t> got;
    d.write(p.tx, words[0]);
    for (int i = 0; i < 40000 && got.size() < words.size(); i++) {
        d.cycle();
        if (e[sw_pending] & sreq_tx_data) {
            d.write(p.tx, next < words.size() ? words[next] : 0);
            next++;
            ops->irq_ack(p.g, p.vector + 6);
        }
        if (e[sw_pending] & sreq_rx_data) {
            d.read(p.sr);
            got.push_back(d.read(p.rx));
            ops->irq_ack(p.g, p.vector);
        }
    }
    return got;
}

TEST(SerialPorts, WiredPortsReceiveWhatTheySend) {
    const std::vector<uint32_t> words = {0x4f30, 0xff16, 0xc397, 0x2082};
    for (const port_map *p : {&sap_map, &rsi_map}) {
        SCOPED_TRACE(p->g);
        // rsi starts on its control word: a program write of pcrc.
        port_device d;
        d.write(p->cra, wl16);
        d.write(p->cra + 2, sync_internal);
        d.write(p->cra + 1, scrb_te | scrb_re | scrb_tie | scrb_rie);
        d.write(p->pcr, 0xbf);
        EXPECT_EQ(wired(d, *p, words), words);
    }
    // rsi has no DMA requests.
    port_device d;
    d.w(g_rsi)[rsi_sr] = ssr_tde | ssr_rdf;
    d.write(pcrc, 0xbf);
    d.run(4);
    EXPECT_EQ(d.state.sim->dma_request, 0u);
}

TEST(Rsi, DecodeOfStatusReceiveAndPortWords) {
    port_device d;
    uint32_t *w = d.w(g_rsi);
    w[rsi_sr] = 0x40;
    w[rsi_rx] = 0x1234;
    EXPECT_EQ(d.read(rsi_base + rsisr_at), 0x40u);
    EXPECT_EQ(d.read(rsi_base + rx_at), 0x1234u);
    EXPECT_EQ(d.read(rsi_base + tsr_at), 0u);
    EXPECT_EQ(d.read(rsi_base + tx_at), 0u);
    d.write(rsi_base + rsisr_at, 0);
    d.write(rsi_base + rx_at, 0);
    EXPECT_EQ(w[rsi_sr], 0x40u);
    EXPECT_EQ(w[rsi_rx], 0x1234u);
    // The port words: data and direction AND the pin mask, control AND the
    // port mask; a word restored from a state file reads back cut.
    d.write(pdrc, 0xff);
    d.write(prrc, 0xff);
    d.write(pcrc, 0xff);
    EXPECT_EQ(std::vector<uint32_t>(w + 86, w + 89), (std::vector<uint32_t>{0x3f, 0x3f, 0xbf}));
    w[rsi_control] = 0xffffffff;
    uint32_t out = 0;
    per_rsi_ops.read_x(g_rsi, pcrc, &out, 1);
    EXPECT_EQ(out, 0xbfu);
    // Kind 0 keeps the port words, kind 1 clears them and the controls.
    d.write(rsi_base + crb, scrb_te);
    per_rsi_ops.reset(g_rsi, per_reset_stop, 0);
    EXPECT_EQ(w[crb], scrb_te);
    EXPECT_EQ(w[86], 0x3fu);
    per_rsi_ops.reset(g_rsi, per_reset_device, 0);
    EXPECT_EQ(std::vector<uint32_t>(w, w + 3), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_EQ(std::vector<uint32_t>(w + 86, w + 89), (std::vector<uint32_t>{0, 0, 0}));
}

TEST(Rsi, ControlWordZeroStopsAndResetsTheEngineButLeavesTheEnables) {
    port_device d;
    uint32_t *w = d.w(g_rsi);
    uint32_t *t = w + rsi_priv + sw_tx_side;
    d.write(rsi_base + cra, wl16);
    d.write(rsi_base + crc, sync_internal);
    d.write(rsi_base + crb, scrb_te | scrb_tie);
    d.write(pcrc, 0xbf);
    ASSERT_TRUE([&] {
        for (int i = 0; i < 2000; i++, d.cycle())
            if (t[ss_enable] && (w[rsi_sr] & ssr_tde)) return true;
        return false;
    }());
    // A non-zero control word keeps the latched enable (a PCR write of bbp
    // would clear it).
    d.write(pcrc, 0x3f);
    EXPECT_EQ(t[ss_enable], 1u);
    // Writing 0 stops the engine and resets it: SR clears, the sequencer
    // starts over, nothing moves however long it runs.
    d.write(pcrc, 0);
    EXPECT_EQ(w[rsi_sr], 0u);
    EXPECT_EQ(t[ss_phase], 1u);
    EXPECT_EQ(t[ss_enable], 0u);
    d.run(500);
    EXPECT_EQ(w[rsi_sr], 0u);
    // Status reads of a stopped port arm nothing.
    w[rsi_sr] = ssr_roe | ssr_rdf;
    d.read(rsi_base + rsisr_at);
    d.read(rsi_base + rx_at);
    EXPECT_EQ(w[rsi_sr], ssr_roe | ssr_rdf);
}

TEST(Rsi, SharesItsPinsWithPortc) {
    port_device d;
    // SC0-SCK serial, SRD and STD general-purpose outputs of portc.
    d.write(prrc, 0x30);
    d.write(pdrc, 0x20);
    d.write(rsi_base + crc, sync_internal);
    d.write(pcrc, 0x8f);
    d.run(64);
    EXPECT_EQ(d.pin(1, spin_std), 'H');
    EXPECT_EQ(d.pin(1, spin_srd), 'L');
    EXPECT_NE(d.pin(1, spin_sck), 'z');
    EXPECT_NE(d.pin(1, spin_sc2), 'z');
    // Outputs off: the serial pins are released, portc's pins keep their drive.
    d.write(pcrc, 0x0f);
    d.run(4);
    EXPECT_EQ(d.pin(1, spin_sck), 'z');
    EXPECT_EQ(d.pin(1, spin_sc2), 'z');
    EXPECT_EQ(d.pin(1, spin_std), 'H');
    // A device reset releases only the interface's own pins.
    d.write(pcrc, 0x8f);
    d.run(64);
    per_rsi_ops.reset(g_rsi, per_reset_device, 0);
    EXPECT_EQ(d.pin(1, spin_sck), 'z');
    EXPECT_EQ(d.pin(1, spin_std), 'H');
    // The program reads portc's own words at the shared addresses.
    EXPECT_EQ(d.read(pcrc), 0x8fu);
}

TEST(SerialPorts, DamagedPrivateWordsNeitherCrashNorEscapeTheBlock) {
    std::mt19937 rng(32);
    for (int round = 0; round < 40; round++) {
        port_device d;
        for (int g : {g_sap, g_rsi}) {
            const periph_ops *ops = per_ops(g);
            uint32_t priv = g == g_sap ? sap_priv : rsi_priv;
            for (uint32_t i = 0; i < priv; i++)
                d.w(g)[i] = rng() & 0xffff;
            for (uint32_t i = priv; i < ops->state_words; i++)
                d.w(g)[i] = round % 2 ? rng() : 0xffffffff;
        }
        for (int i = 0; i < 3000; i++) {
            d.cycle();
            if (i % 7 == 0) {
                for (uint32_t a : {sap_base + ssisra, sap_base + rxa, rsi_base + rsisr_at,
                                   rsi_base + rx_at, pcrc})
                    d.read(a);
            }
        }
        for (int g : {g_sap, g_rsi}) {
            (void)per_ops(g)->clock_idle(g);
            per_ops(g)->clock_skip(g, 3000);
            (void)per_ops(g)->irq_pending(g);
        }
    }
}

// The state block of a port after `calls` clock calls, paid one by one or
// through the clock rule's countdown and catch-up.
std::vector<uint32_t> after_calls(const port_map &p, uint32_t cra_v, uint32_t crb_v, int calls,
                                  bool skipping) {
    port_device d;
    const periph_ops *ops = per_ops(p.g);
    uint32_t *e = d.w(p.g) + p.priv;
    if (p.g == g_sap) d.write(sap_base + tclr, 1);
    d.write(p.cra, cra_v);
    d.write(p.cra + 2, sync_internal);
    d.write(p.cra + 1, crb_v);
    d.write(p.pcr, 0xbf);
    for (int done = 0; done < calls;) {
        uint32_t n = skipping ? ops->clock_idle(p.g) : 0;
        if (n > uint32_t(calls - done)) n = calls - done;
        if (n) {
            ops->clock_skip(p.g, n);
            done += n;
        } else {
            ops->clock(p.g);
            done++;
        }
        if (e[sw_pending] & sreq_tx_data) d.write(p.tx, done);
        if (e[sw_pending] & serial_req_model) ops->irq_ack(p.g, 0x4c);
    }
    return std::vector<uint32_t>(d.w(p.g), d.w(p.g) + ops->state_words);
}

TEST(SerialPorts, SkippedCallsLeaveWhatTheCallsWould) {
    struct row {
        const port_map *p;
        uint32_t cra_v, crb_v;
    };
    const row rows[] = {
        {.p = &sap_map, .cra_v = wl16 | 7, .crb_v = scrb_te | scrb_tie | sap_tce},
        {.p = &sap_map, .cra_v = wl16 | scra_psr, .crb_v = sap_tce},
        {.p = &sap_map, .cra_v = 0xff, .crb_v = sap_tce}, // the timer ticks between inversions
        {.p = &rsi_map, .cra_v = wl16 | 3, .crb_v = scrb_te | scrb_tie},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.p->g * 1000 + r.cra_v);
        EXPECT_EQ(after_calls(*r.p, r.cra_v, r.crb_v, 9000, true),
                  after_calls(*r.p, r.cra_v, r.crb_v, 9000, false));
    }
}

// ------------------------------------------------------------ sigrok

TEST(SerialPortsSigrok, SpiDecodesTheWordsOnStd) {
    const std::vector<uint32_t> words = {0x4f30, 0xff16, 0xc397, 0x2082};
    for (const port_map *p : {&sap_map, &rsi_map}) {
        SCOPED_TRACE(p->g);
        // Normal mode, two slots a frame, a word-long sync: it is high for
        // the word sent.
        port_device d;
        int pg = p->g == g_sap ? 0 : 1;
        d.write(p->cra, wl16 | (1u << scra_dc_shift));
        d.write(p->cra + 2, scrc_syn | scrc_sckd | scrc_scd2);
        d.write(p->cra + 1, scrb_te | scrb_tie);
        d.write(p->tx, words[0]);
        d.write(p->pcr, 0xbf);
        std::vector<vcd_signal> sig{{"sck", {}}, {"fs", {}}, {"std", {}}};
        size_t next = 1;
        uint32_t *e = d.w(p->g) + p->priv;
        for (int i = 0; i < 200000 && next <= words.size() + 1; i++) {
            d.cycle();
            const char pins[3] = {d.pin(pg, spin_sck), d.pin(pg, spin_sc2), d.pin(pg, spin_std)};
            for (int k = 0; k < 3; k++) {
                char level = pins[k] == 'H' ? '1' : pins[k] == 'L' ? '0' : 'x';
                if (sig[k].changes.empty() || sig[k].changes.back().level != level)
                    sig[k].changes.push_back({d.cycles, level});
            }
            if (e[sw_pending] & sreq_tx_data) {
                d.write(p->tx, next < words.size() ? words[next] : 0);
                next++;
                per_ops(p->g)->irq_ack(p->g, p->vector + 6);
            }
        }
        std::string path = "/tmp/sap_rsi_" + std::to_string(getpid()) + ".vcd";
        ASSERT_TRUE(vcd_write(path, sig, sig[0].changes.back().cycle + 100));
        std::vector<std::string> got = vcd_decode(
            path, "spi:clk=sck:mosi=std:cs=fs:cs_polarity=active-high:cpol=0:cpha=1:wordsize=16",
            "spi=mosi-data");
        unlink(path.c_str());
        const std::vector<std::string> want = {"4F30", "FF16", "C397", "2082"};
        ASSERT_GE(got.size(), want.size());
        got.resize(want.size());
        EXPECT_EQ(got, want);
    }
}

} // namespace
