// The baseband interface of dogwood-q on a real device, its clock called
// by hand with its pins set by hand: the transmitter's bit order, pulses
// and requests (measured again by sigrok-cli's SPI decoder), the
// receiver's framing, the autobuffering unit's stores and requests, the
// reset countdowns, the request lines, damaged private words and the
// clock rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/dev_access.h"
#include "kernel/group_ops.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "periph/bbif.h"
#include "platform/headless.h"
#include "vcd_pins.h"

namespace {

constexpr uint32_t base = 0xffa1;
constexpr uint32_t addr_dxr = base + 6, addr_ar = base + 4, addr_bk = base + 3;
constexpr uint32_t addr_spc = base + 2, addr_iwc = base;

int group_named(const char *name) {
    for (int g = 0; g < cur_dev_type->group_count; g++)
        if (std::string(cur_dev_type->groups[g].name) == name) return g;
    return -1;
}

struct Bbif : ::testing::Test {
    int g = -1;
    int pg = -1;

    void SetUp() override {
        headless_install(false);
        ASSERT_EQ(dev_create(0, "dogwood-q"), 1);
        make_current(0);
    }
    void TearDown() override { dev_delete_all(); }
    void make_current(int dev) {
        ASSERT_EQ(dev_make_current(dev), 1);
        g = group_named("bbif");
        ASSERT_GT(g, 0);
        pg = per_row(g).pin_group;
    }

    uint32_t *w() const { return per_state(g); }
    void set_pin(uint32_t mask, bool high) const {
        pin_group &p = *per_pins(pg);
        p.known |= mask;
        p.levels = high ? p.levels | mask : p.levels & ~mask;
    }
    // An output pin as driven: 'H', 'L', or 'z' when the model does not drive it.
    char out(uint32_t mask) const {
        const pin_group *p = per_pins_now(pg);
        if (!(p->mode_b & mask)) return 'z';
        return (p->mode_a & mask) ? 'H' : 'L';
    }
    void clock(int calls = 1) const {
        for (int i = 0; i < calls; i++)
            per_bbif_ops.clock(g);
    }
    void program(uint32_t address, uint32_t value) const { dev_bus_write(address, value, 1); }
    uint32_t program_read(uint32_t address) const {
        uint32_t v = 0;
        dev_bus_read(address, &v, 1);
        return v;
    }
    void debugger(int r, uint32_t value) const {
        uint32_t v[3] = {value, 0, 0};
        per_bbif_ops.set_reg(g, r, v);
    }
    uint32_t y(uint32_t address) const {
        uint32_t v[2] = {0, 0};
        dev_mem_read(0, space_y, address, v);
        return v[0];
    }
    void poke_y(uint32_t address, uint32_t value) const {
        uint32_t v[2] = {value, 0};
        dev_mem_write(0, space_y, address, v);
    }
    int32_t pending() const { return per_bbif_ops.irq_pending(g); }
    void ack(int32_t vector) const { per_bbif_ops.irq_ack(g, vector); }

    // One period of clkx: low, then high (the rising edge's call last).
    void tx_edge() const {
        set_pin(bbif_pin_clkx, false);
        clock();
        set_pin(bbif_pin_clkx, true);
        clock();
    }
    // One bit on the receive side: dr and fsr set, clkr high, then low (the
    // falling edge's call last).
    void rx_bit(bool data, bool frame) const {
        set_pin(bbif_pin_dr, data);
        set_pin(bbif_pin_fsr, frame);
        set_pin(bbif_pin_clkr, true);
        clock();
        set_pin(bbif_pin_clkr, false);
        clock();
    }
    void rx_word(uint32_t word) const {
        for (int bit = 15; bit >= 0; bit--)
            rx_bit((word >> bit) & 1, bit == 15);
    }
};

TEST_F(Bbif, RegistersAnswerAtTheirAddressesNumberedBackwards) {
    // ar (offset 4) also moves rca (offset 1), so rca is written after it.
    const uint32_t order[] = {4, 0, 1, 3, 5, 6, 2};
    for (uint32_t offset : order) {
        uint32_t value = offset == 2 ? spc_at_reset | 0x1230 : 0x1a0 + offset;
        program(base + offset, value | 0xff0000);
    }
    for (uint32_t offset = 0; offset < 7; offset++) {
        int r = 6 - int(offset);
        uint32_t expect = offset == 2 ? spc_at_reset | 0x1230 : 0x1a0 + offset;
        EXPECT_EQ(w()[r], expect) << bbif_regs[r].name;
        EXPECT_EQ(program_read(base + offset), expect) << bbif_regs[r].name;
        EXPECT_NE(per_reg_flags(g)[r] & per_flag_changed, 0u) << bbif_regs[r].name;
    }
    EXPECT_EQ(program_read(base + 7), 0u);
    // The IPR-P copy: the write of IPR-P or of base + 25, cut to the row's field.
    program(0xfffe, 0xfff);
    EXPECT_EQ(w()[bbif_iprp], 0xcu);
    program(base + 25, 0x4);
    EXPECT_EQ(w()[bbif_iprp], 0x4u);
    EXPECT_EQ(program_read(base + 25), 0u);
}

TEST_F(Bbif, TransmitterSendsDxrMostSignificantBitFirstFromTheLoadingEdge) {
    program(addr_dxr, 0xa5f0);
    EXPECT_EQ(out(bbif_pin_dxen), 'H');
    EXPECT_EQ(out(bbif_pin_dx), 'z');
    set_pin(bbif_pin_clkx, true); // a rising clock without the enable sends nothing
    clock();
    set_pin(bbif_pin_l1en, true);
    std::string bits, xint;
    for (int edge = 0; edge < 16; edge++) {
        set_pin(bbif_pin_clkx, false);
        clock();
        xint += out(bbif_pin_xint);
        set_pin(bbif_pin_clkx, true);
        clock();
        xint += out(bbif_pin_xint);
        bits += out(bbif_pin_dx) == 'H' ? '1' : '0';
        if (edge == 0) {
            EXPECT_EQ(out(bbif_pin_dxen), 'L');
            EXPECT_EQ(pending(), bbif_vector_tx);
            ack(bbif_vector_tx);
            EXPECT_EQ(pending(), -1);
            program(addr_dxr, 0x8001); // the next word; the one in flight is kept
        }
    }
    EXPECT_EQ(bits, "1010010111110000");
    // xint_n is low for 9 calls from the edge that started the word.
    EXPECT_EQ(xint, "H" + std::string(9, 'L') + std::string(22, 'H'));
    EXPECT_EQ(pending(), -1);
    // The 17th edge starts the next word with its first bit.
    tx_edge();
    EXPECT_EQ(out(bbif_pin_dx), 'H');
    EXPECT_EQ(w()[bbif_tx_shift], 0x8001u);
    EXPECT_EQ(pending(), bbif_vector_tx);
    EXPECT_EQ(out(bbif_pin_xint), 'L');
    EXPECT_EQ(out(bbif_pin_dxen), 'L');
}

TEST_F(Bbif, TransmitEnableArmsAndDisarms) {
    program(addr_dxr, 0x8000);
    set_pin(bbif_pin_l1en, true);
    for (int i = 0; i < 4; i++)
        tx_edge();
    // Falling l1en stops the word; clock edges then send nothing.
    set_pin(bbif_pin_l1en, false);
    for (int i = 0; i < 3; i++)
        tx_edge();
    EXPECT_EQ(w()[bbif_tx_state], uint32_t(bbif_tx_idle));
    EXPECT_EQ(w()[bbif_tx_bit], 11u);
    ack(bbif_vector_tx);
    EXPECT_EQ(pending(), -1);
    // Armed again, the next edge loads dxr afresh.
    set_pin(bbif_pin_l1en, true);
    tx_edge();
    EXPECT_EQ(out(bbif_pin_dx), 'H');
    EXPECT_EQ(w()[bbif_tx_bit], 14u);
    EXPECT_EQ(pending(), bbif_vector_tx);
}

// sigrok-cli's SPI decoder (clock idle low, data sampled on the falling
// edge, select active low) reads the words back from the pins.
TEST_F(Bbif, SpiDecoderReadsTheTransmittedWords) {
    const uint32_t words[] = {0xa5f0, 0x3c5a, 0x9ff1};
    program(addr_dxr, words[0]);
    set_pin(bbif_pin_l1en, true);
    std::vector<vcd_signal> sig = {{"clkx", {}}, {"dx", {}}, {"dxen_n", {}}};
    auto note = [&](uint64_t cycle) {
        const char levels[3] = {per_pins_now(pg)->levels & bbif_pin_clkx ? '1' : '0',
                                out(bbif_pin_dx) == 'H' ? '1' : '0',
                                out(bbif_pin_dxen) == 'L' ? '0' : '1'};
        for (int i = 0; i < 3; i++)
            if (sig[i].changes.empty() || sig[i].changes.back().level != levels[i])
                sig[i].changes.push_back({cycle, levels[i]});
    };
    uint64_t cycle = 0;
    int next = 1;
    for (int edge = 0; edge < 48; edge++) {
        for (bool high : {false, true}) {
            set_pin(bbif_pin_clkx, high);
            clock();
            note(cycle++);
        }
        if (pending() == bbif_vector_tx) {
            ack(bbif_vector_tx);
            if (next < 3) program(addr_dxr, words[next++]);
        }
    }
    set_pin(bbif_pin_clkx, false);
    clock();
    note(cycle++);
    std::string path =
        (std::filesystem::temp_directory_path() / ("bbif_spi_" + std::to_string(getpid()) + ".vcd"))
            .string();
    ASSERT_TRUE(vcd_write(path, sig, cycle + 2));
    auto decoded = vcd_decode(path, "spi:clk=clkx:mosi=dx:cs=dxen_n:cpol=0:cpha=1:wordsize=16",
                              "spi=mosi-data");
    std::filesystem::remove(path);
    EXPECT_EQ(decoded, (std::vector<std::string>{"A5F0", "3C5A", "9FF1"}));
}

// The same decoder on the timed pin output file that dspsim writes in the
// transmitter's command-file test (dx, dxen_n, l1en and clkx): the two
// complete words of $A5F0.
TEST(BbifSession, SpiDecoderReadsTheTimedPinFileOfDspsim) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bbif_session_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char *f : {"bbif_tx.cmd", "bbif_tx_en.io", "bbif_tx_clk.io"})
        fs::copy_file(fs::path(DSP_SOURCE_DIR) / "tests" / "e2e" / f, dir / f,
                      fs::copy_options::overwrite_existing);
    std::string run = "cd '" + dir.string() + "' && '" + DSP_BINARY_DIR +
                      "/dspsim' bbif_tx.cmd > session.txt 2>&1 < /dev/null";
    ASSERT_EQ(system(run.c_str()), 0);
    std::vector<vcd_signal> sig;
    ASSERT_TRUE(vcd_read_timed((dir / "bbif_tx_pins.tio").string(),
                               {"dx", "dxen_n", "l1en", "clkx"}, sig));
    ASSERT_TRUE(vcd_write((dir / "pins.vcd").string(), sig, 100));
    auto decoded = vcd_decode((dir / "pins.vcd").string(),
                              "spi:clk=clkx:mosi=dx:cs=dxen_n:cpol=0:cpha=1:wordsize=16",
                              "spi=mosi-data");
    fs::remove_all(dir);
    EXPECT_EQ(decoded, (std::vector<std::string>{"A5F0", "A5F0"}));
}

TEST_F(Bbif, ReceiverFramesWordsIntoDrrWithoutBre) {
    program(addr_spc, spc_at_reset);
    // Bits without a frame sync are not taken.
    for (int i = 0; i < 20; i++)
        rx_bit(true, false);
    EXPECT_EQ(w()[bbif_drr], 0u);
    EXPECT_EQ(pending(), -1);
    // A frame sync in the middle of a word starts it again.
    for (int bit = 15; bit > 10; bit--)
        rx_bit(true, bit == 15);
    rx_word(0x1234);
    EXPECT_EQ(w()[bbif_drr], 0x1234u);
    EXPECT_NE(per_reg_flags(g)[bbif_drr] & per_flag_changed, 0u);
    EXPECT_EQ(pending(), bbif_vector_rx);
    EXPECT_EQ(out(bbif_pin_rint), 'L');
    ack(bbif_vector_rx);
    EXPECT_EQ(pending(), -1);
    // rint_n is low for 9 calls from the falling edge that completed the word.
    int low = 1;
    for (; low < 20 && out(bbif_pin_rint) == 'L'; low++)
        clock();
    EXPECT_EQ(low - 1, 9);
    rx_word(0xabcd);
    EXPECT_EQ(w()[bbif_drr], 0xabcdu);
    EXPECT_EQ(pending(), bbif_vector_rx);
    EXPECT_EQ(y(0x55), 0u) << "nothing is stored without BRE";
}

// The autobuffering unit: words received with BRE into Y:ar .. ar + bk.
struct abu_case {
    const char *name;
    uint32_t spc; // added to XRST | RRST | BRE
    uint32_t bk, iwc;
    std::vector<uint32_t> words;
    std::vector<uint32_t> mem; // Y:$100 .. $100 + bk + 1 afterwards (the last one past the end)
    const char *requests;      // per word: '1' the word raised the receive request
    uint32_t rca;              // afterwards
};

constexpr uint32_t untouched = 0xeeee; // Y memory holds 16-bit words
constexpr uint32_t w1 = 0x1111, w2 = 0x2222, w3 = 0x3333, w4 = 0x4444, w5 = 0x5555, w6 = 0x6666;

// clang-format off
const abu_case abu_cases[] = {
    {.name = "every_iwc_words_wrapping",      .spc = 0,                   .bk = 3, .iwc = 4, .words = {w1, w2, w3, w4, w5, w6}, .mem = {w5, w6, w3, w4, untouched},     .requests = "000100", .rca = 0x102},
    {.name = "half",                          .spc = spc_half,            .bk = 3, .iwc = 0, .words = {w1, w2, w3, w4, w5, w6}, .mem = {w5, w6, w3, w4, untouched},     .requests = "010001", .rca = 0x102},
    {.name = "full",                          .spc = spc_full,            .bk = 3, .iwc = 0, .words = {w1, w2, w3, w4, w5},     .mem = {w5, w2, w3, w4, untouched},     .requests = "00010",  .rca = 0x101},
    {.name = "half_and_full",                 .spc = spc_half | spc_full, .bk = 4, .iwc = 0, .words = {w1, w2, w3, w4, w5},     .mem = {w1, w2, w3, w4, w5, untouched}, .requests = "00101",  .rca = 0x100},
    {.name = "iwc_wins_over_half_and_full",   .spc = spc_half | spc_full, .bk = 3, .iwc = 3, .words = {w1, w2, w3, w4},         .mem = {w1, w2, w3, w4, untouched},     .requests = "0010",   .rca = 0x100},
    {.name = "bk_1_raises_nothing",           .spc = spc_half | spc_full, .bk = 1, .iwc = 2, .words = {w1, w2, w3},             .mem = {w3, w2, untouched},             .requests = "000",    .rca = 0x101},
    {.name = "altr_stops_at_the_end",         .spc = spc_altr,            .bk = 3, .iwc = 0, .words = {w1, w2, w3, w4, w5, w6}, .mem = {w1, w2, w3, w4, untouched},     .requests = "000000", .rca = 0x104},
    {.name = "unpack_high_byte_first",        .spc = spc_unpack,          .bk = 3, .iwc = 0, .words = {0x12ab, 0x34cd},         .mem = {0x1200, 0xab00, 0x3400, 0xcd00, untouched}, .requests = "00", .rca = 0x100},
    {.name = "unpack_iq_qi_low_byte_first",   .spc = spc_unpack | spc_iq_qi, .bk = 3, .iwc = 0, .words = {0x12ab, 0x34cd},      .mem = {0xab00, 0x1200, 0xcd00, 0x3400, untouched}, .requests = "00", .rca = 0x100},
    // A word unpacked at the last address: its second byte wraps to ar ...
    {.name = "unpack_second_byte_wraps",      .spc = spc_unpack,          .bk = 2, .iwc = 0, .words = {0x12ab, 0x34cd},         .mem = {0xcd00, 0xab00, 0x3400, untouched},         .requests = "00", .rca = 0x101},
    // ... or, with ALTR, is not stored beyond the end.
    {.name = "unpack_altr_drops_second_byte", .spc = spc_unpack | spc_altr, .bk = 2, .iwc = 0, .words = {0x12ab, 0x34cd},       .mem = {0x1200, 0xab00, 0x3400, untouched},         .requests = "00", .rca = 0x103},
};
// clang-format on

void PrintTo(const abu_case &c, std::ostream *os) {
    *os << c.name;
}

class BbifAbu : public Bbif, public ::testing::WithParamInterface<abu_case> {};

TEST_P(BbifAbu, StoresAndRequests) {
    const abu_case &c = GetParam();
    for (uint32_t a = 0xff; a < 0x107; a++)
        poke_y(a, untouched);
    debugger(bbif_rca, 0x55);
    program(addr_ar, 0x100); // moves rca
    EXPECT_EQ(w()[bbif_rca], 0x100u);
    program(addr_bk, c.bk);
    program(addr_iwc, c.iwc);
    program(addr_spc, spc_xrst | spc_rrst | spc_bre | c.spc);
    std::string requests;
    for (uint32_t word : c.words) {
        rx_word(word);
        EXPECT_EQ(w()[bbif_drr], word);
        requests += pending() == bbif_vector_rx ? '1' : '0';
        EXPECT_EQ(out(bbif_pin_rint), requests.back() == '1' ? 'L' : 'H');
        ack(bbif_vector_rx);
        clock(10); // the pulse ends
    }
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(y(0xff), untouched);
    for (size_t i = 0; i < c.mem.size(); i++)
        EXPECT_EQ(y(0x100 + uint32_t(i)), c.mem[i]) << "Y:$" << std::hex << 0x100 + i;
    EXPECT_EQ(w()[bbif_rca], c.rca);
}

INSTANTIATE_TEST_SUITE_P(Cases, BbifAbu, ::testing::ValuesIn(abu_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Clearing XRST or RRST resets its half two clock calls later, unless the
// bit is set again in between; a debugger write has no such effect.
struct reset_case {
    const char *name;
    bool receiver;
    bool by_debugger;
    bool set_again; // after the first call
    int calls;
    bool reset;
};

// clang-format off
const reset_case reset_cases[] = {
    {.name = "xrst_one_call_later",  .receiver = false, .by_debugger = false, .set_again = false, .calls = 1, .reset = false},
    {.name = "xrst_two_calls_later", .receiver = false, .by_debugger = false, .set_again = false, .calls = 2, .reset = true},
    {.name = "xrst_set_again",       .receiver = false, .by_debugger = false, .set_again = true,  .calls = 6, .reset = false},
    {.name = "xrst_by_debugger",     .receiver = false, .by_debugger = true,  .set_again = false, .calls = 6, .reset = false},
    {.name = "rrst_one_call_later",  .receiver = true,  .by_debugger = false, .set_again = false, .calls = 1, .reset = false},
    {.name = "rrst_two_calls_later", .receiver = true,  .by_debugger = false, .set_again = false, .calls = 2, .reset = true},
    {.name = "rrst_set_again",       .receiver = true,  .by_debugger = false, .set_again = true,  .calls = 6, .reset = false},
    {.name = "rrst_by_debugger",     .receiver = true,  .by_debugger = true,  .set_again = false, .calls = 6, .reset = false},
};
// clang-format on

void PrintTo(const reset_case &c, std::ostream *os) {
    *os << c.name;
}

class BbifReset : public Bbif, public ::testing::WithParamInterface<reset_case> {};

TEST_P(BbifReset, CountdownOfItsHalf) {
    const reset_case &c = GetParam();
    // Both halves in mid-word, both pulses running, the ABU counting.
    program(addr_dxr, 0xffff);
    program(addr_ar, 0x100);
    program(addr_bk, 7);
    program(addr_iwc, 5);
    program(addr_spc, spc_at_reset | spc_bre);
    set_pin(bbif_pin_l1en, true);
    rx_word(0x1234);
    for (int bit = 15; bit > 12; bit--)
        rx_bit(true, bit == 15);
    tx_edge();
    set_pin(bbif_pin_clkx, false);
    clock();
    ASSERT_EQ(out(bbif_pin_xint), 'L');
    ASSERT_EQ(w()[bbif_abu_count], 1u);
    ASSERT_EQ(pending(), bbif_vector_tx);
    uint32_t bit = c.receiver ? spc_rrst : spc_xrst;
    if (c.by_debugger)
        debugger(bbif_spc, spc_at_reset & ~bit);
    else
        program(addr_spc, spc_at_reset & ~bit);
    for (int i = 0; i < c.calls; i++) {
        clock();
        if (i == 0 && c.set_again) program(addr_spc, spc_at_reset);
    }
    bool tx_reset = w()[bbif_tx_state] == bbif_tx_idle && w()[bbif_tx_bit] == 15 &&
                    w()[bbif_tx_shift] == 0 && w()[bbif_tx_request] == 0;
    bool rx_reset = w()[bbif_rx_state] == bbif_rx_waiting && w()[bbif_rx_bit] == 15 &&
                    w()[bbif_rx_shift] == 0 && w()[bbif_abu_count] == 0;
    EXPECT_EQ(tx_reset, c.reset && !c.receiver);
    EXPECT_EQ(rx_reset, c.reset && c.receiver);
    // A reset ends the transmitter's running pulse.
    if (c.reset && !c.receiver) {
        EXPECT_EQ(out(bbif_pin_xint), 'H');
        EXPECT_EQ(pending(), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BbifReset, ::testing::ValuesIn(reset_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Bbif, RequestLinesStayRequestedWhileHigh) {
    struct line_case {
        uint32_t pins;
        int32_t vector;
    };
    const line_case cases[] = {
        {0, -1},
        {bbif_pin_brx, bbif_vector_rx},
        {bbif_pin_btx, bbif_vector_tx},
        {bbif_pin_brxa, bbif_vector_abu},
        {bbif_pin_bnmi, bbif_vector_nmi},
        {bbif_pin_btx | bbif_pin_brxa | bbif_pin_bnmi, bbif_vector_tx},
        {bbif_pin_brx | bbif_pin_bnmi, bbif_vector_rx},
        {bbif_pin_brxa | bbif_pin_bnmi, bbif_vector_abu},
    };
    const uint32_t lines = bbif_pin_brx | bbif_pin_btx | bbif_pin_brxa | bbif_pin_bnmi;
    for (const line_case &c : cases) {
        set_pin(lines, false);
        set_pin(c.pins, true);
        EXPECT_EQ(pending(), c.vector) << std::hex << c.pins;
        ack(c.vector);
        EXPECT_EQ(pending(), c.vector) << std::hex << c.pins;
    }
    // An unknown line requests nothing, whatever its level word says.
    per_pins(pg)->known &= ~bbif_pin_brx;
    per_pins(pg)->levels |= bbif_pin_brx;
    EXPECT_EQ(pending(), bbif_vector_abu);
}

TEST_F(Bbif, ResetKeepsTheDataRegisters) {
    program(addr_dxr, 0x1234);
    program(addr_ar, 0x200);
    program(addr_bk, 7);
    program(addr_iwc, 3);
    program(addr_spc, spc_at_reset | spc_bre | spc_unpack);
    program(0xfffe, 0xc);
    set_pin(bbif_pin_l1en, true);
    rx_word(0xbeef);
    tx_edge();
    ASSERT_EQ(out(bbif_pin_xint), 'L');
    ASSERT_EQ(out(bbif_pin_dxen), 'L');
    dev_reset_groups(per_reset_device, 0);
    const uint32_t kept[] = {0x1234, 0xbeef, 0x200, 7, spc_at_reset, 0x202, 3};
    for (int r = 0; r < bbif_reg_count; r++)
        EXPECT_EQ(w()[r], kept[r]) << bbif_regs[r].name;
    for (int i = bbif_reg_count; i < bbif_state_words; i++) {
        uint32_t expect = i == bbif_rx_state                       ? uint32_t(bbif_rx_waiting)
                          : (i == bbif_tx_bit || i == bbif_rx_bit) ? 15
                                                                   : 0;
        EXPECT_EQ(w()[i], expect) << "word " << i;
    }
    EXPECT_EQ(out(bbif_pin_xint), 'H');
    EXPECT_EQ(out(bbif_pin_rint), 'H');
    EXPECT_EQ(out(bbif_pin_dxen), 'H');
    EXPECT_EQ(pending(), -1);
}

// Private words from a damaged state file: no value may crash the model or
// reach outside its block, and the model settles once its pins stand still.
TEST_F(Bbif, DamagedPrivateWordsAreHarmless) {
    std::mt19937 rng(35);
    for (int round = 0; round < 300; round++) {
        for (int i = 0; i < bbif_state_words; i++) {
            uint32_t v = rng();
            w()[i] = rng() % 3 == 0 ? v : rng() % 3 == 0 ? v % 40 : v % 4;
        }
        w()[bbif_ar] &= 0x1ff; // keep the stores inside Y memory the test watches
        for (int call = 0; call < 40; call++) {
            uint32_t moving = bbif_pin_clkx | bbif_pin_clkr | bbif_pin_dr | bbif_pin_fsr |
                              bbif_pin_l1en | bbif_pin_brx | bbif_pin_bnmi;
            set_pin(moving, false);
            set_pin(rng() & moving, true);
            clock();
            ack(pending());
            uint32_t out_word = 0;
            per_bbif_ops.read_x(g, base + rng() % 8, &out_word, 1);
            if (rng() % 8 == 0) program(base + rng() % 8, rng());
        }
        for (int call = 0; call < 11; call++)
            clock();
        EXPECT_EQ(per_bbif_ops.clock_idle(g), per_clock_idle) << "round " << round;
    }
}

// The clock rule: from running states with the pins still, the calls
// skipped by clock_skip leave the block and the pins as the calls would.
TEST_F(Bbif, SkippedCallsLeaveWhatTheCallsWould) {
    ASSERT_EQ(dev_create(1, "dogwood-q"), 1);
    std::mt19937 rng(3535);
    for (int round = 0; round < 60; round++) {
        uint32_t seed = rng();
        uint32_t calls = rng() % 14;
        std::vector<uint32_t> blocks[2];
        pin_group pins[2];
        for (int dev = 0; dev < 2; dev++) {
            make_current(dev);
            std::mt19937 r(seed);
            dev_reset_groups(per_reset_device, 0);
            program(addr_dxr, r() & 0xffff);
            program(addr_spc, spc_at_reset | spc_bre);
            set_pin(bbif_pin_l1en, true);
            int edges = int(r() % 20);
            for (int e = 0; e < edges; e++) {
                tx_edge();
                rx_bit(r() & 1, e == 0);
            }
            if (r() % 2) program(addr_spc, spc_at_reset & ~(r() % 2 ? spc_xrst : spc_rrst));
            set_pin(bbif_pin_clkx | bbif_pin_clkr, r() % 2);
            if (dev == 0) {
                clock(int(calls));
            } else {
                uint32_t idle = per_bbif_ops.clock_idle(g);
                ASSERT_TRUE(idle == 0 || idle == per_clock_idle);
                per_bbif_ops.clock_skip(g, calls);
            }
            blocks[dev].assign(w(), w() + bbif_state_words);
            pins[dev] = *per_pins_now(pg);
        }
        EXPECT_EQ(blocks[0], blocks[1]) << "round " << round;
        EXPECT_EQ(pins[0].mode_a, pins[1].mode_a) << "round " << round;
        EXPECT_EQ(pins[0].mode_b, pins[1].mode_b) << "round " << round;
    }
}

} // namespace
