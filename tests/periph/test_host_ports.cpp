// The general-purpose ports and the host interface on a hand-built device:
// portb's pins under hpcr, the shared pins of portc, the data-register
// reads, and the host bus at pin level (strobes, multiplexed address
// phase, polarity, transfers both ways, request pins, host commands),
// with the host's input file read through the kernel's reader.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "fake_device.h"
#include "fixture_model.h"
#include "kernel/group_ops.h"
#include "kernel/iof.h"
#include "periph/host.h"
#include "vcd_pins.h"

namespace {

// clang-format off
constexpr reg_group hp_groups[] = {
    {.name = "core", .ops = &fixture_empty_ops},
    {.name = "host", .pin_group = 2, .pin_mask = 0xffff, .port_reg = 0xffc2, .port_mask = 0xffff, .base = 0xffc2, .vector = 0x60, .prio_mask = 0x3, .ops = &per_host_ops},
    {.name = "portb", .pin_group = 2, .pin_mask = 0xffff, .port_reg = 0xffc2, .base = 0xffc2, .ops = &per_portb_ops},
    {.name = "portc", .pin_group = 3, .pin_mask = 0x3f, .port_reg = 0xffbf, .base = 0xffbd, .ops = &per_portc_ops},
};
// clang-format on
constexpr int g_host = 1, g_portb = 2, g_portc = 3;
// The host registers run without a gap from 0xffc2 to 0xffc9. A write of hddr is stored by two
// groups, the host and portb, so a test can find the value in either state block.
constexpr uint32_t a_hcr = 0xffc2, a_hsr = 0xffc3, a_hpcr = 0xffc4, a_hbar = 0xffc5, a_hrx = 0xffc6,
                   a_htx = 0xffc7, a_hddr = 0xffc8, a_hdr = 0xffc9;
// These belong to other groups than the host's registers: 0xffbd to 0xffbf is the block of portc,
// and iprp gates the host's interrupts in the tests below.
constexpr uint32_t a_pdrc = 0xffbd, a_prrc = 0xffbe, a_pcrc = 0xffbf, a_iprp = 0xfffe;

// Tests drive this device from two sides: write() and read() act as the program, while input()
// puts the external host's levels on the pins as cycle() advances. Expectations then look at the
// raw state words and at the pin group.
class hp_device : public fake_device {
  public:
    // Group 0 has the empty model, so the reset loop starts at 1. Every test thus begins from the
    // registers' reset values, with no file open.
    hp_device() : fake_device(hp_groups, 4, 4) {
        for (int g = 1; g < 4; g++)
            per_ops(g)->reset(g, per_reset_device, 0);
    }
    // The streams are closed here while the iof_file objects still exist; files_ frees the objects
    // themselves after this body has run.
    ~hp_device() {
        for (auto &f : files_)
            iof_close_stream(f.get());
    }
    // Program accesses: every group sees the address, in group order.
    void write(uint32_t address, uint32_t value) {
        // The hooks are called without a null check, so each row of hp_groups needs a model with
        // write_x and read_x, the empty core row included.
        for (int g = 0; g < 4; g++)
            per_ops(g)->write_x(g, address, value, 1);
    }
    // With flag 1 this is a program read, which may clear status flags or take a value from an
    // input file. Flag 0 is the debugger's read, which must do neither.
    uint32_t read(uint32_t address, int flag = 1) {
        // Starting from zero makes an address that no group answers read as 0.
        uint32_t out = 0;
        for (int g = 0; g < 4; g++)
            per_ops(g)->read_x(g, address, &out, flag);
        return out;
    }
    // A pointer into the live state block: writing through it bypasses masks and side effects,
    // which the damaged-state test uses on purpose.
    uint32_t *w(int g = g_host) { return per_state(g); }
    pin_group &pins(int pg = 2) { return state.pin_pairs[pg].cur; }
    // One cycle: the host's clock, then the pin copy.
    void cycle(int n = 1) {
        // The copy to prev must follow the clock. The model then finds the last cycle's levels in
        // prev and can tell a strobe edge from a steady level; copying first would make both
        // halves equal. Only the host group is clocked here, not the ports.
        for (int i = 0; i < n; i++) {
            per_host_ops.clock(g_host);
            for (int pg = 0; pg < 4; pg++)
                state.pin_pairs[pg].prev = state.pin_pairs[pg].cur;
            state.cycle_count++;
        }
    }
    // An untimed hexadecimal input file of group `g`, as `input` opens it.
    void input(int g, const std::string &text) {
        // The kernel's list holds raw pointers while files_ keeps the objects alive, so the device
        // must outlive every use of the list. A new file goes to the head of the list.
        auto f = std::make_unique<iof_file>();
        f->stream = tmpfile();
        fputs(text.c_str(), f->stream);
        // Needed between writing and reading the same stream; it also puts the reader at the first
        // value.
        rewind(f->stream);
        f->kind = iof_periph;
        f->a = uint32_t(g);
        f->radix = iof_hex;
        f->next = debug.iof_in_untimed;
        debug.iof_in_untimed = f.get();
        files_.push_back(std::move(f));
    }
    // The host enabled with `hpcr` (HEN is added), the first cycle run.
    void enable(uint32_t hpcr) {
        // The cycle run here comes before any file opened afterwards, so the first value of such a
        // file belongs to the next cycle() call.
        write(a_hpcr, hpcr | hpcr_hen);
        cycle();
    }
    // The data byte the host interface drives, -1 when it drives none.
    int data_out() {
        // All eight enables must be set to count as driven; a partly driven bus also gives -1. A
        // result of 0 therefore means a driven zero byte, not a released bus.
        const pin_group &p = pins();
        if ((p.mode_b & 0xff) != 0xff) return -1;
        return int(p.mode_a & 0xff);
    }

  private:
    std::vector<std::unique_ptr<iof_file>> files_;
};

// ---------------------------------------------------------------- ports

struct gpio_case {
    const char *name;
    uint32_t hpcr;
    // With HEN set, each enable takes a pin from the port. From 0xe000, HREN removes pin 14
    // (0xa000), HAEN pin 15 (0x2000) and HCSEN pin 13 (0). HMUX adds pins 9 and 10 (0xe600), of
    // which HA8EN takes 9 back and HA9EN takes 10.
    uint32_t driven; // pins portb drives with hddr and hdr all ones
};

// clang-format off
const gpio_case gpio_cases[] = {
    {"hgen_clear",          hpcr_hen | hpcr_hmux,                                                      0},
    {"hgen_alone",          hpcr_hgen,                                                                  0xffff},
    {"hgen_without_hen",    hpcr_hgen | hpcr_hmux | hpcr_hren,                                          0xffff},
    {"hen_no_enables",      hpcr_hgen | hpcr_hen,                                                       0xe000},
    {"hren",                hpcr_hgen | hpcr_hen | hpcr_hren,                                           0xa000},
    {"hren_haen",           hpcr_hgen | hpcr_hen | hpcr_hren | hpcr_haen,                               0x2000},
    {"all_enables",         hpcr_hgen | hpcr_hen | hpcr_hren | hpcr_haen | hpcr_hcsen,                  0},
    {"hmux",                hpcr_hgen | hpcr_hen | hpcr_hmux,                                           0xe600},
    {"hmux_ha8en",          hpcr_hgen | hpcr_hen | hpcr_hmux | hpcr_ha8en,                              0xe400},
    {"hmux_ha9en",          hpcr_hgen | hpcr_hen | hpcr_hmux | hpcr_ha9en,                              0xe200},
    {"hmux_hren",           hpcr_hgen | hpcr_hen | hpcr_hmux | hpcr_hren,                               0xa600},
    {"ha8en_without_hmux",  hpcr_hgen | hpcr_hen | hpcr_hren | hpcr_haen | hpcr_hcsen | hpcr_ha8en,     0},
    {"hmux_all_enables",    hpcr_hgen | hpcr_hen | hpcr_hmux | 0x3e,                                    0},
};
// clang-format on

TEST(PortB, DrivenPinsFollowHpcr) {
    for (const gpio_case &c : gpio_cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case, because pins driven in one case would otherwise stay driven
        // in a following case that has HGEN clear.
        hp_device d;
        // hpcr has to come first: portb works out its pins when hddr or hdr is written, not when
        // hpcr changes.
        d.write(a_hpcr, c.hpcr);
        d.write(a_hddr, 0xffff);
        d.write(a_hdr, 0xa5c3);
        EXPECT_EQ(d.pins().mode_b, c.driven);
        // Levels show only on driven pins. For the case "hren" this is 0xa5c3 & 0xa000 = 0xa000.
        EXPECT_EQ(d.pins().mode_a, 0xa5c3 & c.driven);
        // Direction bits choose among the port's pins.
        d.write(a_hddr, 0x00ff);
        // Narrowing hddr must release the upper pins at once, without a new write of hdr. The
        // stored register keeps 0x00ff whatever hpcr allows.
        EXPECT_EQ(d.pins().mode_b, c.driven & 0x00ff);
        EXPECT_EQ(d.w(g_portb)[0], 0x00ffu);
        EXPECT_EQ(d.w(g_host)[host_hddr], 0x00ffu); // the host's copy
    }
}

// hpcr is only consulted during a write to the port, so the pins can lag behind it in both
// directions: enabling drives nothing yet, and disabling releases nothing.
TEST(PortB, TurningHgenOnDrivesNothingUntilTheNextWrite) {
    hp_device d;
    d.write(a_hddr, 0xffff);
    d.write(a_hdr, 0x1234);
    EXPECT_EQ(d.pins().mode_b, 0u) << "HGEN clear: stored, not driven";
    EXPECT_EQ(d.read(a_hdr, 0), 0x1234u);
    d.write(a_hpcr, hpcr_hgen);
    EXPECT_EQ(d.pins().mode_b, 0u);
    // The value is the same as before; it is the act of writing that drives the pins.
    d.write(a_hdr, 0x1234);
    EXPECT_EQ(d.pins().mode_b, 0xffffu);
    EXPECT_EQ(d.pins().mode_a, 0x1234u);
    // Turning it off again leaves the pins as the last write drove them.
    d.write(a_hpcr, 0);
    // With HGEN clear again this zero goes to the register alone, so the old 0x1234 remains on the
    // pins.
    d.write(a_hdr, 0);
    EXPECT_EQ(d.pins().mode_a, 0x1234u);
}

// Each bit comes from one of two sources, chosen by hddr. With 0xff00 the upper byte is the stored
// 0xab and the lower byte is the level 0x5a, giving 0xab5a.
TEST(PortB, HdrReadsInputLevelsOnInputPins) {
    hp_device d;
    d.write(a_hpcr, hpcr_hgen);
    d.write(a_hddr, 0xff00);
    d.write(a_hdr, 0xabcd);
    d.pins().levels = 0x5a5a;
    d.pins().known = 0xffff;
    EXPECT_EQ(d.read(a_hdr), 0xab5au);
    EXPECT_EQ(d.read(a_hddr), 0xff00u);
}

TEST(PortC, PinsWithControlBitsAreLeftToTheSerialInterface) {
    hp_device d;
    pin_group &p = d.pins(3);
    // The mode words are set by hand because no serial interface is among the groups; the port
    // must merge its own pins around these two bits.
    p.mode_a = 0x01; // the serial interface drives pin 0 high, pin 1 low
    p.mode_b = 0x03;
    d.write(a_pcrc, 0x03);
    d.write(a_prrc, 0x3f);
    d.write(a_pdrc, 0x2c);
    EXPECT_EQ(p.mode_b, 0x3fu);
    // The stored 0x2c covers pins 2 to 5 and the interface's pin 0 is kept: 0x2c | 0x01 = 0x2d.
    EXPECT_EQ(p.mode_a, 0x2du);
    // Pins 2 and 3 become inputs. Both their enables and their levels are cleared, so 0x3f turns
    // into 0x33 and 0x2d into 0x21.
    d.write(a_prrc, 0x30);
    EXPECT_EQ(p.mode_b, 0x33u) << "general-purpose inputs are released";
    EXPECT_EQ(p.mode_a, 0x21u);
    // Every pin given to the interface: a port write touches none.
    d.write(a_pcrc, 0x3f);
    d.write(a_pdrc, 0);
    EXPECT_EQ(p.mode_a, 0x21u);
}

TEST(PortC, RegisterValuesAndReads) {
    hp_device d;
    d.write(a_pcrc, 0xff);
    EXPECT_EQ(d.read(a_pcrc), 0xffu) << "a program write is not cut";
    uint32_t v[3] = {0xff, 0, 0};
    // Index 1 is prrc. The debugger's path applies the writable mask and cuts 0xff to the six pins
    // of the port.
    per_portc_ops.set_reg(g_portc, 1, v);
    EXPECT_EQ(d.read(a_prrc), 0x3fu) << "a debugger write is";
    d.write(a_pcrc, 0x01);
    d.write(a_prrc, 0x0f);
    d.write(a_pdrc, 0x3a);
    // Expected is (0x3a & 0x0e) | (0x15 & 0x30) = 0x0a | 0x10 = 0x1a. Pin 0 reads as 0 although
    // its level is high, since it belongs to the serial interface.
    d.pins(3).levels = 0x15;
    // Pin 0 serial, 1-3 outputs (stored), 4-5 inputs (levels).
    EXPECT_EQ(d.read(a_pdrc), 0x1au);
    // Reset clears the registers and leaves the pins driven.
    uint32_t a = d.pins(3).mode_a, b = d.pins(3).mode_b;
    per_portc_ops.reset(g_portc, per_reset_device, 0);
    EXPECT_EQ(d.w(g_portc)[0] | d.w(g_portc)[1] | d.w(g_portc)[2], 0u);
    EXPECT_EQ(d.pins(3).mode_a, a);
    EXPECT_EQ(d.pins(3).mode_b, b);
}

TEST(PortC, UntimedInputIsTakenOnlyByProgramReadsOfInputPins) {
    hp_device d;
    // The parentheses make the file repeat its two values, so a read that took a value by mistake
    // shifts the ones that follow and shows up in the next expectation.
    d.input(g_portc, "(7F 00)");
    uint32_t out = 0;
    // The result is not looked at. What counts is that 0x7F is still there for the first program
    // read, where it arrives cut to 0x3f.
    per_portc_ops.get_reg(g_portc, 2, &out);
    EXPECT_EQ(d.read(a_pdrc, 0), 0u) << "debugger reads take nothing";
    EXPECT_EQ(d.read(a_pdrc), 0x3fu);
    EXPECT_EQ(d.read(a_pdrc), 0u);
    d.write(a_prrc, 0x3f);
    // The 0 comes from the stored outputs. Had the read used up 0x7F, the read after switching
    // back to inputs would give 0 instead of 0x3f.
    EXPECT_EQ(d.read(a_pdrc), 0u) << "every pin an output: nothing taken";
    d.write(a_prrc, 0);
    EXPECT_EQ(d.read(a_pdrc), 0x3fu);
    EXPECT_EQ(d.read(a_pdrc), 0u);
}

// ---------------------------------------------------------------- host bus

TEST(HostBus, DisabledInterfaceLeavesThePinsAlone) {
    hp_device d;
    // If the interface were enabled, this pair would write icr; four cycles are enough for both
    // values to have been taken.
    d.input(g_host, "8083 9083");
    d.cycle(4);
    EXPECT_EQ(d.w()[host_icr], 0u);
    EXPECT_EQ(d.pins().mode_b, 0u);
    EXPECT_EQ(per_io_word(g_host) & per_io_accept, 0u);
    EXPECT_EQ(per_host_ops.clock_idle(g_host), per_clock_idle);
}

TEST(HostBus, SingleStrobeWritesAndReads) {
    hp_device d;
    d.enable(0);
    EXPECT_EQ(d.pins().mode_b, 0x4000u) << "the request pin only";
    EXPECT_EQ(d.pins().mode_a & 0x4000, 0x4000u);
    // Each value gives the levels of the 16 pins for one cycle, or for n cycles with #n. Bits 0-7
    // are data, 8-10 the register address, bit 11 is set for a read, bit 12 is the strobe, low
    // when active, and bit 15 is the acknowledge input.
    d.input(g_host, "8800 9800#20 8083 9083");
    d.cycle(22);
    // 8800 takes one cycle and 9800 twenty, so cycle 22 is 8083: the strobe is low and the write
    // has only begun. icr changes when the strobe rises with 9083, one cycle later.
    EXPECT_EQ(d.w()[host_icr], 0u);
    d.cycle(2);
    EXPECT_EQ(d.w()[host_icr], 0x03u) << "INIT is not stored";
    EXPECT_EQ(d.w()[host_isr] & isr_txde, isr_txde);
}

TEST(HostBus, WordFromTheHostReachesHrx) {
    hp_device d;
    // Without a level in iprp the interface raises no interrupt, even with its enable bit set in
    // hcr.
    d.write(a_iprp, 3);
    d.write(a_hcr, hcr_hrie);
    d.enable(0);
    d.input(g_host, "8612 9612 8734 9734");
    // The third value, 8734, only lowers the strobe. TXDE drops at this point, while the word
    // moves on to hrx with the rising strobe in the fourth cycle.
    d.cycle(3);
    EXPECT_EQ(d.w()[host_isr] & isr_txde, 0u) << "the write to address 7 began";
    d.cycle();
    // Address 6 brought the upper byte and address 7 the lower. Flag 0 keeps HRDF set for the
    // checks that follow.
    EXPECT_EQ(d.read(a_hrx, 0), 0x1234u);
    EXPECT_EQ(d.read(a_hsr, 0) & hsr_hrdf, hsr_hrdf);
    EXPECT_EQ(d.w()[host_isr] & isr_txde, isr_txde);
    EXPECT_EQ(per_host_ops.irq_pending(g_host), 0x60);
    per_host_ops.irq_ack(g_host, 0x60);
    EXPECT_EQ(d.read(a_hrx), 0x1234u);
    EXPECT_EQ(d.read(a_hsr) & hsr_hrdf, 0u) << "a program read empties hrx";
    // The pending interrupt is worked out by the clock, so emptying hrx shows in irq_pending only
    // after another cycle.
    d.cycle();
    EXPECT_EQ(per_host_ops.irq_pending(g_host), -1);
}

// The path from the host is two words deep: 0x1122 sits in hrx while 0x3344 is held on the host
// side with host_tx_wait set. A program read of hrx makes room, and the next clock moves the
// waiting word.
TEST(HostBus, WordWaitsWhileHrxIsFull) {
    hp_device d;
    d.enable(0);
    d.input(g_host, "8611 9611 8722 9722 8633 9633 8744 9744");
    d.cycle(8);
    EXPECT_EQ(d.w()[host_hrx], 0x1122u);
    EXPECT_EQ(d.w()[host_tx_wait], 1u);
    d.read(a_hrx);
    d.cycle();
    EXPECT_EQ(d.w()[host_hrx], 0x3344u);
}

TEST(HostBus, WordFromTheDspIsReadAtAddressesSixAndSeven) {
    hp_device d;
    d.enable(0);
    // Writing htx clears HTDE. The first cycle, with the strobe idle, moves the word to the host
    // side, which sets RXDF there and HTDE again here.
    d.write(a_htx, 0xabcd);
    EXPECT_EQ(d.read(a_hsr) & hsr_htde, 0u);
    d.input(g_host, "9800 8e00 9e00 8e00 9e00 8f00 9f00");
    d.cycle();
    EXPECT_EQ(d.w()[host_isr] & isr_rxdf, isr_rxdf);
    EXPECT_EQ(d.read(a_hsr) & hsr_htde, hsr_htde);
    d.cycle();
    EXPECT_EQ(d.data_out(), 0xab);
    d.cycle();
    EXPECT_EQ(d.data_out(), -1) << "released at the end of the read";
    d.cycle(2);
    EXPECT_EQ(d.w()[host_isr] & isr_rxdf, isr_rxdf) << "address 6 keeps RXDF";
    // The strobe falls on address 7. RXDF is cleared at the start of this read, not at its end, in
    // the same cycle in which 0xcd appears.
    d.cycle();
    EXPECT_EQ(d.data_out(), 0xcd);
    EXPECT_EQ(d.w()[host_isr] & isr_rxdf, 0u) << "address 7 clears it";
}

TEST(HostBus, HbendSwapsTheByteOrder) {
    hp_device d;
    d.enable(0);
    // The first pair sets HBEND in icr. After that address 6 carries the lower byte, so 0x12 and
    // 0x34 form 0x3412; the write to address 7 still completes the word.
    d.input(g_host, "8020 9020 8612 9612 8734 9734");
    d.cycle(6);
    EXPECT_EQ(d.w()[host_hrx], 0x3412u);
}

TEST(HostBus, MultiplexedAccessMatchesHbar) {
    // The host's accesses are the same in both rounds. Only the round with hbar 0x21 matches, so
    // only there does the write reach icr.
    for (uint32_t hbar : {0x21u, 0x22u}) {
        hp_device d;
        d.write(a_hbar, hbar);
        d.enable(hpcr_hmux | hpcr_ha8en | hpcr_ha9en | hpcr_hcsen);
        d.input(g_host, "a15210 a14210 1001 1401#20");
        d.cycle(6);
        EXPECT_EQ(d.w()[host_icr], hbar == 0x21 ? 1u : 0u) << std::hex << hbar;
        // The address is latched whether it matches or not; its bits above the three that pick a
        // register are what is compared with hbar.
        EXPECT_EQ(d.w()[host_addr] >> 3, 0x21u);
    }
}

// The same write of icr through each input polarity: the polarity bits
// of hpcr invert the active level of the strobes, chip select and HAS.
struct polarity_case {
    const char *name;
    uint32_t hpcr;
    // In the cases without HMUX the first value is the idle bus, so that the strobe has an
    // inactive level to leave. The second starts the write and the third ends it.
    const char *input;
};

// clang-format off
const polarity_case polarity_cases[] = {
    {"single",            0,                                           "9000 8083 9083"},
    {"single_hdsp",       hpcr_hdsp,                                   "8000 9083 8083"},
    {"single_hcsp",       hpcr_hcsp,                                   "b000 a083 b083"},
    {"dual",              hpcr_hdds,                                   "9800 8883 9883"},
    {"dual_hdsp",         hpcr_hdds | hpcr_hdsp,                       "8000 9083 8083"},
    {"mux_single",        hpcr_hmux,                                   "a15210 a14210 1083 1483"},
    {"mux_hasp",          hpcr_hmux | hpcr_hasp,                       "a14210 a15210 1183 1583"},
    {"mux_dual",          hpcr_hmux | hpcr_hdds,                       "a17210 a16210 1283 1683"},
    {"mux_dual_hdsp",     hpcr_hmux | hpcr_hdds | hpcr_hdsp,           "a11210 a10210 1483 1083"},
};
// clang-format on

TEST(HostBus, InputPolarity) {
    for (const polarity_case &c : polarity_cases) {
        SCOPED_TRACE(c.name);
        hp_device d;
        d.write(a_hbar, 0x21);
        // Chip select is enabled throughout, so bit 13 must be low during the access, or high with
        // HCSP: compare 8083 in "single" with a083 in "single_hcsp".
        d.enable(c.hpcr | hpcr_ha8en | hpcr_ha9en | hpcr_hcsen);
        d.input(g_host, c.input);
        d.cycle(6);
        // The byte on the bus is 0x83 in every case; INIT, its top bit, is not kept in icr.
        EXPECT_EQ(d.w()[host_icr], 0x03u);
    }
}

// Request pins 14 and 15 for each request mode and state.
struct request_case {
    const char *name;
    uint32_t hpcr;    // besides HEN, HREN and HAEN
    uint32_t icr;     // HDRQ, RREQ, TREQ
    uint32_t isr;     // RXDF, TXDE as the host sees them
    // Compared with mode_a, which can hold a 1 for a pin that is not driven, as in "single_hap"
    // and "open_drain_idle". Read it together with the enables.
    uint32_t levels;  // pins 15, 14 driven high
    // Under HROD a pin is driven only while it is low. In "open_drain_double" the receive request
    // pulls pin 15 down, and pin 14, high without a request, is left released.
    uint32_t enables; // pins 15, 14 driven
};

constexpr uint32_t p14 = 0x4000, p15 = 0x8000, dbl = icr_hdrq;
// clang-format off
const request_case request_cases[] = {
    {"single_idle",           0,                     0,                      0,         p14,       p14},
    {"single_receive",        0,                     icr_rreq,               isr_rxdf,  0,         p14},
    {"single_transmit",       0,                     icr_treq,               isr_txde,  0,         p14},
    {"single_hrp",            hpcr_hrp,              icr_rreq,               isr_rxdf,  p14,       p14},
    {"single_hrp_idle",       hpcr_hrp,              0,                      0,         0,         p14},
    {"single_hap",            hpcr_hap,              0,                      0,         p14 | p15, p14},
    {"double_idle",           0,                     dbl,                    0,         p14 | p15, p14 | p15},
    {"double_receive",        0,                     dbl | icr_rreq,         isr_rxdf,  p14,       p14 | p15},
    {"double_transmit",       0,                     dbl | icr_treq,         isr_txde,  p15,       p14 | p15},
    {"double_both",           0,                     dbl | 3,                isr_rxdf | isr_txde, 0, p14 | p15},
    {"double_hrp",            hpcr_hrp,              dbl,                    0,         0,         p14 | p15},
    {"open_drain_idle",       hpcr_hrod,             0,                      0,         p14,       0},
    {"open_drain_request",    hpcr_hrod,             icr_rreq,               isr_rxdf,  0,         p14},
    {"open_drain_double",     hpcr_hrod,             dbl | icr_rreq,         isr_rxdf,  p14,       p15},
};
// clang-format on

TEST(HostBus, RequestPins) {
    for (const request_case &c : request_cases) {
        SCOPED_TRACE(c.name);
        hp_device d;
        uint32_t icr[3] = {c.icr, 0, 0}, isr[3] = {c.isr | isr_trdy, 0, 0};
        // Set through the debugger's path because isr is the host's view and no program address
        // leads to it. No cycle runs before enable(), so the values are still in place when the
        // interface starts.
        per_host_ops.set_reg(g_host, host_icr, icr);
        per_host_ops.set_reg(g_host, host_isr, isr);
        d.enable(c.hpcr | hpcr_hren | hpcr_haen);
        d.cycle();
        EXPECT_EQ(d.pins().mode_a & (p14 | p15), c.levels);
        EXPECT_EQ(d.pins().mode_b & (p14 | p15), c.enables);
        // Testing icr alone is enough here, because each row that enables a request also sets the
        // matching flag in isr.
        EXPECT_EQ((d.w()[host_isr] & isr_hreq) != 0, (c.icr & 3) != 0);
    }
}

TEST(HostBus, OpenDrainRequestPinIsDrivenAgainWhenARequestComes) {
    hp_device d;
    d.enable(hpcr_hrod | hpcr_hren | hpcr_haen);
    // In single-request mode with nothing to request the pin would be high, which an open-drain
    // output expresses by not driving at all.
    EXPECT_EQ(d.pins().mode_b & p14, 0u);
    uint32_t icr[3] = {icr_rreq, 0, 0};
    per_host_ops.set_reg(g_host, host_icr, icr);
    // Once the next clock has moved this word to the host side, RXDF together with RREQ forms the
    // request that pulls pin 14 low.
    d.write(a_htx, 0x55);
    d.input(g_host, "9800");
    d.cycle();
    EXPECT_EQ(d.pins().mode_b & p14, p14);
    EXPECT_EQ(d.pins().mode_a & p14, 0u);
}

TEST(HostBus, VectorReadOnHack) {
    hp_device d;
    d.enable(hpcr_hren | hpcr_haen);
    uint32_t icr[3] = {icr_rreq, 0, 0}, ivr[3] = {0x4c, 0, 0};
    per_host_ops.set_reg(g_host, host_icr, icr);
    per_host_ops.set_reg(g_host, host_ivr, ivr);
    d.write(a_htx, 0x1234);
    // Bit 15 falls in the second value while the strobe stays high, so the vector is fetched by
    // the acknowledge input alone. The first cycle is needed to raise HREQ.
    d.input(g_host, "b800 3800 b800");
    d.cycle();
    EXPECT_EQ(d.w()[host_isr] & isr_hreq, isr_hreq);
    d.cycle();
    EXPECT_EQ(d.data_out(), 0x4c);
    d.cycle();
    EXPECT_EQ(d.data_out(), -1);
}

TEST(HostBus, HostCommandInterrupt) {
    for (uint32_t field : {3u, 0u}) {
        SCOPED_TRACE(field);
        hp_device d;
        d.write(a_iprp, field);
        d.write(a_hcr, hcr_hcie);
        d.enable(0);
        // Data is taken as the strobe rises: the falling value carries 00 and the rising one 0x92,
        // and cvr ends up with 0x92.
        d.input(g_host, "8100 9192");
        d.cycle(2);
        EXPECT_EQ(d.w()[host_cvr], 0x92u);
        EXPECT_EQ(d.read(a_hsr) & hsr_hcp, hsr_hcp);
        if (!field) {
            // With the level field 0 the command is still shown as pending in hsr, but no
            // interrupt is offered.
            EXPECT_EQ(per_host_ops.irq_pending(g_host), -1);
            continue;
        }
        // The top bit of 0x92 is the command flag and the rest is HV: 0x12 * 2 = 0x24.
        // Acknowledging clears the flag and keeps HV, leaving 0x12.
        EXPECT_EQ(per_host_ops.irq_pending(g_host), 0x24) << "twice HV";
        per_host_ops.irq_ack(g_host, 0x24);
        EXPECT_EQ(d.w()[host_cvr], 0x12u);
        EXPECT_EQ(d.read(a_hsr) & hsr_hcp, 0u);
        d.cycle();
        EXPECT_EQ(per_host_ops.irq_pending(g_host), -1);
    }
}

TEST(HostBus, DisablingResetsTheHostSide) {
    hp_device d;
    d.write(a_hcr, hcr_hf2);
    d.enable(0);
    // Three writes, to icr, ivr and cvr, move these registers away from their reset values, so the
    // checks after disabling can see them return.
    d.input(g_host, "8027 9027 8356 9356 8100 91a0");
    d.cycle(6);
    EXPECT_EQ(d.w()[host_icr], 0x27u);
    EXPECT_EQ(d.w()[host_ivr], 0x56u);
    d.write(a_hpcr, 0);
    d.cycle();
    EXPECT_EQ(d.w()[host_icr], 0u);
    EXPECT_EQ(d.w()[host_cvr], 0x32u);
    EXPECT_EQ(d.w()[host_isr], 0x06u);
    EXPECT_EQ(d.w()[host_ivr], 0x0fu);
    EXPECT_EQ(d.w()[host_hsr], 0x02u);
    EXPECT_EQ(d.w()[host_hcr], hcr_hf2) << "the DSP side stays";
    EXPECT_EQ(d.pins().mode_b, 0u);
    EXPECT_EQ(per_io_word(g_host) & per_io_accept, 0u);
    EXPECT_EQ(per_host_ops.clock_idle(g_host), per_clock_idle);
}

// Both debugger routes are tried, the register index and the bus address with flag 0. HRDF must
// survive both, since a program read of hrx would clear it.
TEST(HostBus, DebuggerReadsHaveNoSideEffects) {
    hp_device d;
    d.enable(0);
    d.input(g_host, "8612 9612 8734 9734");
    d.cycle(4);
    uint32_t v = 0;
    per_host_ops.get_reg(g_host, host_hrx, &v);
    EXPECT_EQ(v, 0x1234u);
    EXPECT_EQ(d.read(a_hrx, 0), 0x1234u);
    EXPECT_EQ(d.w()[host_hsr] & hsr_hrdf, hsr_hrdf);
}

// A disabled interface is clocked only to bring its interrupt conditions up
// to date; catching up on missed calls leaves what the calls would.
TEST(ClockRuleHost, IdleOnceTheConditionsStand) {
    hp_device d;
    d.write(a_iprp, 1);
    // per_clock_idle says that clocking would change nothing; 0 asks for the clock now. Each
    // register write below can move the answer from one to the other.
    EXPECT_EQ(per_host_ops.clock_idle(g_host), per_clock_idle);
    d.write(a_hcr, hcr_htie); // HTDE is set after reset
    EXPECT_EQ(per_host_ops.clock_idle(g_host), 0u);
    per_host_ops.clock_skip(g_host, 5);
    // The transmit condition uses the group's vector plus 2: 0x60 + 2 = 0x62.
    EXPECT_EQ(per_host_ops.irq_pending(g_host), 0x62);
    EXPECT_EQ(per_host_ops.clock_idle(g_host), per_clock_idle);
    d.write(a_hpcr, hpcr_hen);
    EXPECT_EQ(per_host_ops.clock_idle(g_host), 0u);
    // A stopped simulation gates the clock, so even an enabled interface reports idle.
    d.state.sim->stop = 1;
    EXPECT_EQ(per_host_ops.clock_idle(g_host), per_clock_idle);
}

// Words of a state file may hold anything: the model never indexes with
// them or crashes, whatever the pins do.
TEST(HostBus, DamagedStateWords) {
    // The fixed seed repeats the same sequence, so a failing round can be run again. There are no
    // expectations: the test passes by getting to the end.
    std::mt19937 rng(4141);
    for (int round = 0; round < 200; round++) {
        hp_device d;
        // Three words in four get all 32 bits at random, the others only a low byte, so that
        // small, plausible values turn up as well as wild ones.
        for (int g = 1; g < 4; g++)
            for (uint32_t i = 0; i < per_ops(g)->state_words; i++)
                d.w(g)[i] = rng() % 4 ? rng() : rng() & 0xff;
        for (int c = 0; c < 40; c++) {
            d.pins().levels = rng();
            d.pins().known = rng();
            d.cycle();
            per_host_ops.irq_pending(g_host);
            // The vector is a random even number, mostly one that the interface never offered, and
            // must be tolerated as well.
            per_host_ops.irq_ack(g_host, int32_t(rng() & 0xfe));
            // Sixteen addresses cover the whole host block and some around it; the next read
            // covers portc and the address after it.
            d.read(0xffc0 + (rng() & 0xf));
            d.read(0xffbd + (rng() & 3));
            if (c % 8 == 0) d.write(0xffc0 + (rng() & 0xf), rng());
        }
    }
}

// An independent check of the data bus: the data pins and the strobe of
// host reads become a VCD file, and sigrok-cli's parallel decoder, clocked
// on the strobe, finds the bytes the program put in htx.
TEST(HostBusWaveform, ParallelDecoderReadsTheWordsOfHtx) {
    hp_device d;
    d.enable(0);
    const uint32_t words[] = {0xabcd, 0x1234, 0x5a0f};
    std::string in;
    for (size_t i = 0; i < std::size(words); i++)
        in += "9800#4 8e00#3 9e00#3 8f00#3 9f00#3 ";
    in += "9800#4 8a00#3 9a00"; // the decoder ends an item at the next edge
    // Each word has a stretch of 4 + 3 + 3 + 3 + 3 = 16 cycles: idle, then a strobe low and high
    // for address 6 and again for address 7. The loop below relies on this length to write htx
    // just before its stretch.
    d.input(g_host, in);
    std::vector<vcd_signal> sig;
    for (int b = 0; b < 8; b++)
        sig.push_back({"pb" + std::to_string(b), {}});
    sig.push_back({"hds", {}});
    // A level driven by the interface wins over one set from outside; a pin with neither is
    // recorded as x.
    auto record = [&](uint64_t cyc) {
        const pin_group &p = d.pins();
        for (int b = 0; b < 9; b++) {
            uint32_t m = b < 8 ? 1u << b : 0x1000u;
            char c = (p.mode_b & m)  ? ((p.mode_a & m) ? '1' : '0')
                     : (p.known & m) ? ((p.levels & m) ? '1' : '0')
                                     : 'x';
            // Only changes are stored, the first sample included, since the list is then still
            // empty.
            auto &ch = sig[size_t(b)].changes;
            if (ch.empty() || ch.back().level != c) ch.push_back({cyc, c});
        }
    };
    uint64_t cyc = 0;
    for (uint32_t word : words) {
        d.write(a_htx, word);
        for (int i = 0; i < 16; i++) {
            d.cycle();
            record(++cyc);
        }
    }
    // Eight cycles reach the end of the closing read, 4 + 3 + 1, whose falling strobe completes
    // the last item.
    for (int i = 0; i < 8; i++) {
        d.cycle();
        record(++cyc);
    }
    auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes running at the same time from sharing a file.
    std::string path = (dir / ("host_vcd_" + std::to_string(getpid()) + ".vcd")).string();
    ASSERT_TRUE(vcd_write(path, sig, cyc + 1));
    auto items = vcd_decode(path,
                            "parallel:clk=hds:d0=pb0:d1=pb1:d2=pb2:d3=pb3:d4=pb4:d5=pb5:d6=pb6:"
                            "d7=pb7:clock_edge=falling",
                            "parallel=items");
    std::filesystem::remove(path);
    // This decoder's interpreter may report a fault on its way out after
    // the annotations; only the annotations are the measure.
    std::vector<std::string> bytes;
    // Keeps only two-digit hexadecimal items, so other lines of the decoder's output do not
    // disturb the comparison.
    for (const std::string &item : items)
        if (item.size() == 2 && isxdigit(item[0]) && isxdigit(item[1])) bytes.push_back(item);
    EXPECT_EQ(bytes, (std::vector<std::string>{"ab", "cd", "12", "34", "5a", "0f"}))
        << (items.empty() ? "" : items.back());
}

} // namespace
