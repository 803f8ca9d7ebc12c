// Peripheral models under the FIR loop of bench_fast_fir: per scenario, in
// simulated DSP cycles per second, the per-cycle driver (every group
// clocked in every cycle, wall time) and dev_run_cycles as a run goes (the
// fast run's tight loop, and the driver's bursts that owe the waiting
// groups their clock calls; CPU time of the thread), the latter also with
// the owing switched off; then the cost of single model calls.
//
//   bench_periph [part of a scenario name]
//
// DSP_BENCH_RUN_ONLY set in the environment measures the fast run alone
// (for profilers: the driver's figures then read 0); with an argument it
// also leaves out the reference and the types at reset, so that a profile
// holds the chosen scenarios alone.
//
// Scenarios: dogwood (no peripherals, the reference), dogwood-a with every
// model at reset, dogwood-a with its three timers toggling TIO and
// interrupting (a two-word fast handler per timer), dogwood-a with rsi0
// sending to rsi1 over a pin link while the timers interrupt, dogwood-a
// with every model at work (the timers and the rsi link as before, the
// host interface enabled and reading its input file, the loop writing
// each result to pdrc),
// dogwood-q at reset, dogwood-q with its baseband interface transmitting
// on a clock from a pin input file and receiving words from another into
// its buffer, dogwood-g at reset and with its `bbp` port sending and
// receiving without pause (internal clock, PM 0, 16-bit words, both data
// interrupts), dogwood-q with its dsc link running and sending a message
// in every frame, dogwood-f at reset and with its `dma` channel storing
// every word `bbp` receives (DAUTO).  Later models add their scenarios to
// the table.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include <time.h>
#include <unistd.h>

#include "bench/fir_bench.h"
#include "kernel/dev_run.h"
#include "kernel/group_ops.h"
#include "kernel/interp_link.h"
#include "periph/bbif.h"
#include "periph/timer.h"
#include "platform/headless.h"

namespace {

void put_x(int dev, uint32_t addr, uint32_t value) {
    bench_put(dev, space_x, addr, value);
}

// Three timers in toggle mode with reload, each interrupting at level 3
// through a two-word fast handler (nop, nop) at its vector.
bool timers_interrupting(int dev) {
    for (uint32_t v : {0x24u, 0x28u, 0x2cu}) {
        bench_put(dev, space_p, v, 0);
        bench_put(dev, space_p, v + 1, 0);
    }
    uint32_t sr[3] = {0, 0, 0};
    dev_reg_write(dev, 0, reg_sr, sr); // interrupt mask 0
    put_x(dev, 0xfffe, 0x300);         // IPR-P: timers at level 3
    const uint32_t bases[] = {0xff8c, 0xff88, 0xff84};
    const uint32_t periods[] = {199, 299, 499}; // compares every 400, 600, 1000 cycles
    for (int i = 0; i < 3; i++) {
        put_x(dev, bases[i] + 1, periods[i]); // tcpr
        put_x(dev, bases[i] + 2, 0);          // tlr
        put_x(dev, bases[i] + 3, 0x225);      // tcsr: TE, TCIE, TC 2, TRM
    }
    return true;
}

// Two-word fast handlers of one instruction word each (then a nop), and
// the interrupt mask opened.
void serial_handlers(int dev, std::initializer_list<std::pair<uint32_t, uint32_t>> handlers) {
    for (auto [vector, word] : handlers) {
        bench_put(dev, space_p, vector, word);
        bench_put(dev, space_p, vector + 1, 0);
    }
    uint32_t sr[3] = {0, 0, 0};
    dev_reg_write(dev, 0, reg_sr, sr);
}

// bbp of dogwood-g in synchronous mode on its internal clock (PM 0, a
// 16-cycle bit), 16-bit words back to back with a bit-long frame sync,
// every pin serial; the transmit and receive data interrupts at level 3
// go to two-word fast handlers that write TX and read RX.
bool bbp_transferring(int dev) {
    const uint32_t movep_rx = 0x044fca; // movep x:$ffaa,b  (bbp rxb)
    const uint32_t movep_tx = 0x04c4cc; // movep x0,x:$ffac (bbp txb)
    serial_handlers(dev, {{0x50, movep_rx}, {0x58, movep_tx}});
    put_x(dev, 0xfffe, 0xc);    // IPR-P: bbp at level 3
    put_x(dev, 0xffa6, 0x4000); // crab: WL 2, PM 0
    put_x(dev, 0xffa8, 0x1031); // crcb: SYN, SCKD, SCD2, FSL0
    put_x(dev, 0xffa7, 0x0f00); // crbb: TE, RE, TIE, RIE
    put_x(dev, 0xffaf, 0xbf);   // pcrb: every pin serial, outputs on
    return true;
}

// rsi0 of dogwood-a sending to rsi1 over the link of srd1 to std0, both in
// synchronous mode on their internal clocks (PM 0, 16-bit words, a
// bit-long generated frame sync, every pin serial); rsi0's transmit data
// interrupt ($36) and rsi1's receive data interrupt ($40), at level 3 with
// whatever IPR-P already holds, go to two-word fast handlers.
bool rsi_link(int dev, uint32_t iprp) {
    const uint32_t movep_tx0 = 0x04c4dc; // movep x0,x:$ffbc (rsi0 tx)
    const uint32_t movep_rx1 = 0x044fca; // movep x:$ffaa,b  (rsi1 rx)
    serial_handlers(dev, {{0x36, movep_tx0}, {0x40, movep_rx1}});
    put_x(dev, 0xfffe, iprp | 0x3c);
    for (uint32_t base : {0xffb6u, 0xffa6u}) {
        put_x(dev, base, 0x4000);     // cra: WL 2, PM 0
        put_x(dev, base + 2, 0x1031); // crc: SYN, SCKD, SCD2, FSL0
    }
    put_x(dev, 0xffb7, 0x0500); // rsi0 crb: TE, TIE
    put_x(dev, 0xffa7, 0x0a00); // rsi1 crb: RE, RIE
    put_x(dev, 0xffbf, 0xbf);   // pcrc: rsi0 on every pin, outputs on
    put_x(dev, 0xffaf, 0xbf);   // pcrd: rsi1 likewise
    dev_make_current(dev);
    return cmd_run_line(dev, "input srd1 std0") >= 0;
}

bool rsi_link_timers(int dev) {
    return timers_interrupting(dev) && rsi_link(dev, 0x300);
}

// The host's input file: the host reads rxh and rxl over and over (single
// strobe), so the interface moves a word whenever the program's writes of
// htx give it one.
std::string host_input_path() {
    auto dir = std::filesystem::temp_directory_path();
    return (dir / ("bench_periph_host_" + std::to_string(getpid()))).string();
}

// The timers, rsi0 sending to rsi1, the host interface and portc at work:
// the loop writes its result to pdrc (every pin an output, all of them
// left to rsi0) in place of x:$30.
bool all_models(int dev) {
    if (!rsi_link_timers(dev)) return false;
    std::string path = host_input_path();
    FILE *f = fopen((path + ".io").c_str(), "w");
    if (!f) return false;
    fputs("(9800#3 8e00 9e00 8f00 9f00)\n", f);
    fclose(f);
    put_x(dev, 0xffbe, 0x3f);                // prrc: every pin an output
    put_x(dev, 0xffc4, 0x40);                // hpcr: HEN
    bench_put(dev, space_p, 0x4c, 0x547000); // move a1,x:>$ffbd
    bench_put(dev, space_p, 0x4d, 0xffbd);
    bench_put(dev, space_p, 0x4e, 0x0c0048); // jmp <$48
    dev_make_current(dev);
    bool opened = cmd_run_line(dev, ("input host " + path).c_str()) >= 0;
    std::filesystem::remove(path + ".io");
    return opened && dev_debugs[dev]->iof_in_untimed;
}

// The baseband interface of dogwood-q busy on both sides: l1en high and
// clkx toggling every cycle from pin input files (a word sent every 32
// cycles), and words framed on dr, fsr and clkr received into a 16-word
// buffer in Y memory with a request every 4 words (IPR-P leaves them
// untaken).  Each file repeats a long group: a pass of a group rewinds
// the file, a system call, which a two-value group would pay every other
// cycle.
bool bbif_busy(int dev) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bench_bbif_" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto write = [&](const char *name, const std::string &text) {
        std::ofstream(dir / name) << text << "\n";
        return (dir / name).string();
    };
    std::string clock = "(";
    for (int i = 0; i < 2048; i++)
        clock += " 0 1";
    // dr fsr clkr: clkr high then low per bit, fsr with the first bit.
    std::string frames = "(";
    for (uint32_t word = 0xa5c3; word < 0xa5c3 + 64; word++)
        for (int bit = 15; bit >= 0; bit--) {
            char data = ((word >> bit) & 1) ? '1' : '0';
            char sync = bit == 15 ? '1' : '0';
            frames += std::string(" ") + data + sync + '1' + ' ' + data + sync + '0';
        }
    std::string lines[] = {
        "input l1en " + write("bbif_en.io", "1"),
        "input clkx " + write("bbif_clk.io", clock + " )"),
        "input dr..clkr " + write("bbif_rx.io", frames + " )"),
    };
    bool ok = true;
    for (const std::string &line : lines)
        ok = ok && cmd_run_line(dev, line.c_str()) != 0;
    fs::remove_all(dir);              // the files stay open
    put_x(dev, 0xffa7, 0x5a5a);       // dxr
    put_x(dev, 0xffa5, 0x400);        // ar (and rca)
    put_x(dev, 0xffa4, 15);           // bk
    put_x(dev, 0xffa1, 4);            // iwc
    put_x(dev, 0xffa3, 0x80c | 0x10); // spc: BRE
    dev_make_current(dev);
    return ok;
}

// The dsc link at the full bit rate, let run by the controller's registers;
// the time-slot handler ($24, level 3) asks for the next DSP message in
// every frame, so the transmitter is always busy.
bool dsc_messages(int dev) {
    int g = 0, r = 0;
    const std::pair<const char *, uint32_t> regs[] = {{"ctrl1", 1}, {"ctrl3", 0}, {"ctrl0", 0}};
    for (auto [name, value] : regs) {
        if (!dev_reg_find(dev, name, &g, &r)) return false;
        uint32_t v[3] = {value, 0, 0};
        dev_reg_write(dev, g, r, v);
    }
    bench_put(dev, space_p, 0x24, 0x08f4ac); // movep #$d,x:$ffec (dtxh)
    bench_put(dev, space_p, 0x25, 0x00000d);
    uint32_t sr[3] = {0, 0, 0};
    dev_reg_write(dev, 0, reg_sr, sr);
    put_x(dev, 0xfffe, 0x30);
    for (uint32_t i = 0; i < 3; i++)
        put_x(dev, 0xffed + i, 0x1111 * (i + 1)); // dtd0-dtd2
    put_x(dev, 0xffec, 0xd);                       // dtxh: the first message
    return true;
}

// bbp of dogwood-f receiving without pause (internal clock, PM 0, 16-bit
// words, RE alone) and dma storing each word into a 16-word buffer at
// Y:$300 block after block (DAUTO, PRQ 0 from rxb); no interrupts.
bool bbp_feeding_dma(int dev) {
    put_x(dev, 0xffa6, 0x4000); // crab: WL 2, PM 0
    put_x(dev, 0xffa8, 0x1031); // crcb: SYN, SCKD, SCD2, FSL0
    put_x(dev, 0xffa7, 0x0200); // crbb: RE
    put_x(dev, 0xffaf, 0xbf);   // pcrb: every pin serial, outputs on
    put_x(dev, 0xff9e, 0x300);  // dbar
    put_x(dev, 0xff9b, 15);     // dbsr
    put_x(dev, 0xff9f, 0xc82a); // dcra: DPE, TE, DAUTO, PRQ 0, PA $2a (rxb)
    return true;
}

struct scenario {
    const char *name;
    const char *type;
    bool (*setup)(int dev); // after the FIR set-up; null: none
};

constexpr scenario scenarios[] = {
    {.name = "dogwood", .type = "dogwood", .setup = nullptr},
    {.name = "dogwood-a at reset", .type = "dogwood-a", .setup = nullptr},
    {.name = "dogwood-a 3 timers interrupting", .type = "dogwood-a", .setup = timers_interrupting},
    {.name = "dogwood-a rsi0 to rsi1, 3 timers", .type = "dogwood-a", .setup = rsi_link_timers},
    {.name = "dogwood-a all models at work", .type = "dogwood-a", .setup = all_models},
    {.name = "dogwood-q at reset", .type = "dogwood-q", .setup = nullptr},
    {.name = "dogwood-g at reset", .type = "dogwood-g", .setup = nullptr},
    {.name = "dogwood-g bbp transferring", .type = "dogwood-g", .setup = bbp_transferring},
    {.name = "dogwood-q bbif sending, receiving", .type = "dogwood-q", .setup = bbif_busy},
    {.name = "dogwood-q dsc messages", .type = "dogwood-q", .setup = dsc_messages},
    {.name = "dogwood-f at reset", .type = "dogwood-f", .setup = nullptr},
    {.name = "dogwood-f bbp feeding dma", .type = "dogwood-f", .setup = bbp_feeding_dma},
};

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Rounds of dev_run_cycles in bursts of 1000 cycles; the fastest round in
// simulated cycles per second of the thread's CPU time (other work on a
// shared machine disturbs it less than the wall time).
double run_rounds(int dev) {
    double best = 0;
    int per_round = bench_calls() / 5;
    for (int round = 0; round < 5; round++) {
        const dev_state *st = dev_states[dev];
        uint32_t c0 = st->cycle_count;
        double t0 = thread_seconds();
        for (int done = 0; done < per_round && dev_debugs[dev]->running;)
            done += dev_run_cycles(dev, 1000);
        double t = thread_seconds() - t0;
        double cycles = double(st->cycle_count - c0);
        if (t > 0 && cycles / t > best) best = cycles / t;
    }
    return best;
}

bool prepare(const scenario &s, int dev) {
    if (!bench_fir_setup(dev, s.type)) return false;
    return !s.setup || s.setup(dev);
}

// The figures of the type at reset, for the scenarios that load its models.
struct idle_figure {
    const char *type;
    double driver, run;
};
idle_figure idle_figures[8];
int idle_count;

const idle_figure *idle_of(const char *type) {
    for (int i = 0; i < idle_count; i++)
        if (std::string(idle_figures[i].type) == type) return &idle_figures[i];
    return nullptr;
}

// dev_run_cycles with the driver's owing switched on or off.
double run_with_owing(const scenario &s, int dev, int owing) {
    dev_burst_owing_enabled = owing;
    double f = 0;
    if (prepare(s, dev)) f = run_rounds(dev);
    dev_delete(dev);
    dev_burst_owing_enabled = 1;
    return f;
}

void measure(const scenario &s, double *reference) {
    const int dev = 0;
    if (!prepare(s, dev)) {
        printf("%s: cannot set up the device\n", s.name);
        return;
    }
    // DSP_BENCH_RUN_ONLY (for profilers): the fast run alone.
    const bool run_only = getenv("DSP_BENCH_RUN_ONLY") != nullptr;
    double driver = run_only ? 0 : bench_fir_rounds(dev).cycles_per_s;
    uint32_t ictr = run_only ? 1 : dev_states[dev]->insn_count;
    dev_delete(dev);
    double old_run = run_only ? 0 : run_with_owing(s, dev, 0);
    double run = run_with_owing(s, dev, 1);
    if (!*reference) *reference = run;
    printf("%-34s driver %5.1f  run %5.1f M cycles/s (%3.0f%%)  owing off %5.1f%s\n", s.name,
           driver / 1e6, run / 1e6, 100 * run / *reference, old_run / 1e6,
           ictr ? "" : "  (no instructions ran)");
    const idle_figure *idle = idle_of(s.type);
    if (!s.setup && !idle && idle_count < 8)
        idle_figures[idle_count++] = {s.type, driver, run};
    else if (s.setup && idle)
        printf("%-34s run %3.0f%%, driver %3.0f%% of %s at reset\n", "", 100 * run / idle->run,
               100 * driver / idle->driver, s.type);
}

// Nanoseconds per call of a model operation on the current device.
template <typename F> double per_call(F f) {
    const int n = 2000000;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++)
        f();
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return t / n * 1e9;
}

void call_costs() {
    const int dev = 0;
    if (!bench_fir_setup(dev, "dogwood-a") || !timers_interrupting(dev)) return;
    dev_make_current(dev);
    const int g = 11; // timer0 of dogwood-a
    printf("timer clock, counting        %6.1f ns/call\n", per_call([] { timer_clock(g); }));
    printf("timer clock_idle, counting   %6.1f ns/call\n",
           per_call([] { (void)timer_clock_idle(g); }));
    printf("timer irq_pending            %6.1f ns/call\n",
           per_call([] { (void)per_timer_ops.irq_pending(g); }));
    uint32_t stop[3] = {0, 0, 0};
    dev_reg_write(dev, g, timer_tcsr, stop);
    dev_make_current(dev);
    printf("timer clock, stopped         %6.1f ns/call\n", per_call([] { timer_clock(g); }));
    dev_delete(dev);
    // The baseband interface of dogwood-q (group 10): both clocks still,
    // then clkx toggled before every call (a bit sent every other call).
    if (!bench_fir_setup(dev, "dogwood-q") || !bbif_busy(dev)) return;
    dev_make_current(dev);
    const int b = 10;
    bbif_clock(b);
    printf("bbif clock, clocks still     %6.1f ns/call\n", per_call([] { bbif_clock(b); }));
    printf("bbif clock, clkx toggling    %6.1f ns/call\n", per_call([] {
               per_pins(19)->levels ^= bbif_pin_clkx;
               bbif_clock(b);
           }));
    printf("bbif irq_pending             %6.1f ns/call\n",
           per_call([] { (void)bbif_irq_pending(b); }));
    dev_delete(dev);
}

} // namespace

int main(int argc, char **argv) {
    headless_install(false);
    // An argument picks the scenarios whose names contain it (for
    // profilers), with the reference and their types at reset.
    const char *only = argc > 1 ? argv[1] : nullptr;
    const bool alone = only && getenv("DSP_BENCH_RUN_ONLY") != nullptr;
    auto wanted = [&](const scenario &s) {
        if (!only || strstr(s.name, only)) return true;
        if (alone) return false;
        if (&s == scenarios) return true;
        if (s.setup) return false;
        for (const scenario &t : scenarios)
            if (strstr(t.name, only) && !strcmp(t.type, s.type)) return true;
        return false;
    };
    double reference = 0;
    for (const scenario &s : scenarios)
        if (wanted(s)) measure(s, &reference);
    if (!only) call_costs();
    dev_delete_all();
    return 0;
}
