// Seeded mutation of what a running device reads from outside: input files
// (memory, pins, ports, peripherals and registers, timed and untimed, read
// cycle by cycle while the core runs), macro files run by the debugger, and
// the request words a target program hands the host-I/O service.  Every
// case must end without a crash, leave no assignment, macro or host file
// behind, and finish in bounded time.  DSP_FUZZ_ITERATIONS lengthens the
// runs by hand.
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "../fuzz_mutate.h"
#include "cdb/cdb_symbols.h"
#include "core/core_regs.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_records.h"
#include "kernel/dev_step.h"
#include "kernel/hio.h"
#include "kernel/mem_store.h"
#include "kernel/reg_group.h"
#include "pipeline/cycle_ctx.h"
#include "periph/periph.h"
#include "pipeline/pipe_mem.h"
#include "test_iof_fixture.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A generous bound for one case: a reader that loops on its file would
// never come back, and one that re-reads a huge count would take minutes.
constexpr auto case_budget = std::chrono::seconds(20);

std::vector<uint8_t> bytes_of(const std::string &s) {
    return {s.begin(), s.end()};
}

int open_host_fds() {
    int n = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator("/proc/self/fd"))
        n++;
    return n;
}

// ------------------------------------------------------------ input files

// clang-format off
const char *const untimed_seeds[] = {
    "1 2 #3 ( 4 5 ) #2 6",
    "((1 2)#2 3)#2 9 ; tail\n( 7 ))",
    "`12 %101 $1f -1 $-10 zz 65535",
    "0.5 -0.5 1e3 -2.25 $1.5 0.125",
    "10x 01\r\n px nh ; pins\n(1 0 l h)#3 x",
    "( ) 4 ( 1 ) #0 2 5 # 2 6",
    "1 t 3",
};

// Texts that stress the limits: groups nested beyond what a file keeps,
// repeat counts beyond 32 bits, tokens longer than a value can be.
std::string stress_seed(fuzz_rng &r) {
    switch (r.below(3)) {
    case 0:
        return std::string(40, '(') + "1 2" + std::string(20, ')') + "#3" + std::string(20, ')') + " 4";
    case 1:
        return "1 #99999999999 (2 3)#4294967297 ((4))) 5";
    default:
        return std::string(200, '7') + " " + std::string(120, 'h') + " $" + std::string(100, 'f');
    }
}
const char *const timed_seeds[] = {
    "10 5 +3 6 ; done\n20 7",
    "+0 1 +1 2 +2 3",
    "2 1 +3 0 +1 1",
    "(+2 1 +2 0)#3 40 1",
    "0 $ff 1 %101 2 `9 3 0.5 +1 10x",
};
const char *const radixes[] = {"", "-rb", "-rd", "-rf", "-rh", "-ru"};
// clang-format on

// Two core reads of the memory input within a cycle.
void read_memory_input(cycle_ctx *ctx) {
    ctx->phase = phase_1100;
    uint32_t r = 0;
    pipe_read_memory(ctx, 1, 0x11, &r);
    pipe_read_memory(ctx, 1, 0x11, &r);
}

class IoMutation : public IofRunning {
  protected:
    // One device cycle in the driver's order, with two core reads of the
    // memory input.
    void device_cycle() { IofRunning::device_cycle(read_memory_input); }
    // The input targets of the current device's type: memory, a few pins
    // and a run of pins both ways, the first port and register and every
    // peripheral that take an input file, untimed and timed.
    std::vector<std::string> targets() {
        std::vector<std::string> t;
        write("probe.io", "1");
        auto take = [&](const std::string &name) {
            run("input " + name + " probe");
            current();
            bool ok = cur_dev_debug->iof_in_untimed != nullptr;
            run("input off");
            current();
            if (ok) {
                t.push_back(name);
                t.push_back("t " + name);
            }
            return ok;
        };
        take("x:$11");
        const dev_type *type = cur_dev_type;
        int pins = 0;
        for (int p = 0; p < type->pin_count && pins < 3; p++)
            pins += take(type->pins[p].name);
        for (int p = 0; p + 3 < type->pin_count; p++) {
            std::string a = type->pins[p].name, b = type->pins[p + 3].name;
            if (type->pins[p].group == type->pins[p + 3].group && take(a + ".." + b)) {
                take(b + ".." + a);
                break;
            }
        }
        for (int p = 0; p < type->port_count; p++)
            if (take(type->ports[p].name)) break;
        for (int g = 0; g < type->group_count; g++)
            take(type->groups[g].name);
        bool reg = false;
        for (int g = 0; g < type->group_count && !reg; g++) {
            const periph_ops *ops = type->groups[g].ops;
            for (uint32_t r = 0; ops && r < ops->reg_count && !reg; r++) {
                std::string name = ops->reg_table[r].name;
                if (type->groups[g].suffix) name += type->groups[g].suffix;
                reg = (ops->reg_table[r].attrs & 0x800) && take(name);
            }
        }
        headless_clear();
        return t;
    }
    // Device 0 anew, of the type.
    void make_device(const char *type) {
        dev_delete(0);
        ASSERT_EQ(dev_create(0, type), 1);
        dev_select(0);
        cur_dev_debug->default_radix = 3;
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s", dir.c_str());
        cur_dev_state->sim->fast_mode = 1;
        ctx = cycle_ctx_of(cur_dev_state->reg_blocks[0]);
        ctx->regs[reg_bcr] = 0;
    }
};

TEST_F(IoMutation, InputFilesReadByARunningDevice) {
    fuzz_rng rng(fuzz_seed(0x10f1));
    int n = fuzz_iterations(300);
    std::vector<std::string> where;
    // Every device type in turn, for its pins, ports and peripherals.
    for (int i = 0; i < n; i++) {
        if (i % ((n + dev_type_count - 1) / dev_type_count) == 0) {
            const char *type = dev_types[(i * dev_type_count / n) % dev_type_count]->name;
            make_device(type);
            where = targets();
            ASSERT_GE(where.size(), 6u) << type;
        }
        auto start = clock_type::now();
        // Two or three targets read the same damaged text at once.
        bool timed_text = rng.below(2);
        std::string seed = timed_text ? timed_seeds[rng.below(std::size(timed_seeds))]
                                      : untimed_seeds[rng.below(std::size(untimed_seeds))];
        if (rng.below(4) == 0) seed = stress_seed(rng);
        std::vector<uint8_t> text = fuzz_mutate(bytes_of(seed), rng, true);
        ASSERT_TRUE(fuzz_write_file((dir / "fz.io").string(), text));
        ASSERT_TRUE(fuzz_write_file((dir / "fz.tio").string(), text));
        int count = 2 + int(rng.below(2));
        for (int k = 0; k < count; k++) {
            const std::string &t = where[rng.below(where.size())];
            run("input " + t + " fz " + radixes[rng.below(std::size(radixes))]);
            current();
        }
        ASSERT_TRUE(cur_dev_debug->iof_in_untimed || cur_dev_debug->iof_in_timed) << i;
        // The peripherals take input values, as their models ask for them
        // when the program enables them (some by handshake).
        std::vector<uint32_t> io(size_t(cur_dev_type->group_count));
        for (int g = 0; g < cur_dev_type->group_count; g++) {
            io[size_t(g)] = cur_dev_debug->reg_flags[g].io_flags;
            cur_dev_debug->reg_flags[g].io_flags |=
                per_io_accept | (rng.below(2) ? per_io_model_timed : 0);
        }
        for (int c = 0; c < 60; c++)
            device_cycle();
        for (int g = 0; g < cur_dev_type->group_count; g++)
            cur_dev_debug->reg_flags[g].io_flags = io[size_t(g)];
        for (iof_file *lists : {cur_dev_debug->iof_in_untimed, cur_dev_debug->iof_in_timed})
            for (iof_file *f = lists; f; f = f->next) {
                EXPECT_GE(f->depth, 0) << i;
                EXPECT_GE(f->count, -1) << i;
            }
        run("input off");
        current();
        EXPECT_FALSE(cur_dev_debug->iof_in_untimed) << i;
        EXPECT_FALSE(cur_dev_debug->iof_in_timed) << i;
        cur_dev_debug->end_of_input = 0;
        headless_clear();
        ASSERT_LT(clock_type::now() - start, case_budget) << "case " << i;
    }
}

// The arguments of the input and output commands, typed wrong, and the
// device running a few cycles with whatever they assigned.
TEST_F(IoMutation, CommandArguments) {
    write("fz.io", "1 2 (3)#2");
    write("fz.tio", "1 1 +2 0");
    // clang-format off
    const char *const seeds[] = {
        "input x:$11 fz", "input t x:$12..$14 fz -rd", "input tio0 fz", "input pd3..pd0 fz -rb",
        "input #3 t tio1 fz", "input tio0 dv1:tio1 pullup", "input x:$3 dv1:y:$7", "input #2 off",
        "input tio2 fz -rf", "output x:$10 fo -rd", "output #2 t x:$10..$12 fo -rs -o",
        "output t history fo -a", "output pd0..pd3 fo -c", "output t tio0 term", "output #2 off",
    };
    // clang-format on
    ASSERT_EQ(dev_create(1, "dogwood-a"), 1);
    current();
    // Names with a drive letter are taken as they stand: keep them here.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    fuzz_rng rng(fuzz_seed(0x1c0d));
    int n = fuzz_iterations(300);
    for (int i = 0; i < n; i++) {
        std::string seed = seeds[rng.below(std::size(seeds))];
        size_t blank = seed.find(' ');
        std::vector<uint8_t> args = fuzz_mutate(bytes_of(seed.substr(blank + 1)), rng, true);
        std::string line = seed.substr(0, blank + 1) + std::string(args.begin(), args.end());
        // File names stay inside the working directory.
        if (line.find('/') != std::string::npos || line.find('\\') != std::string::npos) continue;
        run(line);
        for (int c = 0; c < 8; c++)
            device_cycle();
        run("input off");
        run("output off");
        current();
        EXPECT_FALSE(iof_any()) << line;
        headless_clear();
    }
    EXPECT_EQ(chdir(cwd), 0);
}

// ------------------------------------------------------------ macro files

class MacroMutation : public IofDevice {
  protected:
    void TearDown() override {
        cmd_macro_close_all();
        IofDevice::TearDown();
    }
    // Runs the macro to its end: macro calls and `evaluate` lines run, all
    // other accepted lines are only read (they act on files and devices).
    // Returns the lines taken, or -1 when the macro did not end.
    int run_macro(const std::string &name) {
        std::string path = (dir / name).string();
        if (!cmd_macro_push(path.c_str())) return 0;
        char line[256];
        int taken = 0;
        while (cmd_macro_depth) {
            const cmd_action *a = cmd_macro_next(0, line, sizeof line);
            if (!a) break;
            EXPECT_LT(strlen(line), sizeof line);
            if (++taken > 5000) {
                cmd_macro_close_all();
                return -1;
            }
            bool evaluate = cmd_tok->count >= 1 && cmd_tok->kinds[1] == 'c' &&
                            strcmp(cmd_table[cmd_tok->values[1].first]->name, "evaluate") == 0;
            if (a->run == cmd_macro_exec || evaluate) cmd_run_line(0, line);
        }
        return taken;
    }
};

TEST_F(MacroMutation, DamagedMacroFilesEndCleanly) {
    // The callers' names cannot be made from each other by a few changes,
    // so no damaged file calls itself.
    const std::string outer = "evaluate h `1\n; a note\nqinnerfile\nasm p:$10\nchange x:$5\n"
                              "evaluate\th `5\r\nqinnerfile\nasm p:$10 nop\nevaluate h `7";
    const std::string inner = "\n\n   evaluate h `3\nevaluate h 1+2\n; " + std::string(250, 'x') +
                              "\nevaluate d $ffffff*$ffffff\n";
    fuzz_rng rng(fuzz_seed(0x3ac0));
    int n = fuzz_iterations(400);
    for (int i = 0; i < n; i++) {
        auto start = clock_type::now();
        int which = int(rng.below(3));
        auto o = which != 1 ? fuzz_mutate(bytes_of(outer), rng, true) : bytes_of(outer);
        auto in = which != 0 ? fuzz_mutate(bytes_of(inner), rng, true) : bytes_of(inner);
        ASSERT_TRUE(fuzz_write_file((dir / "mzouterfile.cmd").string(), o));
        ASSERT_TRUE(fuzz_write_file((dir / "qinnerfile.cmd").string(), in));
        int taken = run_macro("mzouterfile.cmd");
        EXPECT_GE(taken, 0) << "case " << i << " did not end";
        EXPECT_EQ(cmd_macro_depth, 0) << i;
        user_break_flag = 0;
        current();
        cur_dev_state->user_break = 0;
        headless_clear();
        ASSERT_LT(clock_type::now() - start, case_budget) << "case " << i;
    }
}

// ------------------------------------------------------------ host I/O

// A target program's session with the service as a byte image: each event
// is a tag byte (even: __send, odd: __receive), the 16-bit X address of its
// words, and for a send the count register (32 bits), the number of words
// placed in memory (8 bits) and the words (32 bits each), little end first.
struct hio_event {
    bool send;
    uint32_t addr;
    uint32_t count;
    std::vector<uint32_t> words;
};

void put32(std::vector<uint8_t> &b, uint32_t w) {
    for (int i = 0; i < 4; i++)
        b.push_back(uint8_t(w >> (8 * i)));
}

std::vector<uint8_t> encode(const std::vector<hio_event> &events) {
    std::vector<uint8_t> b;
    for (const auto &e : events) {
        b.push_back(e.send ? 0 : 1);
        b.push_back(uint8_t(e.addr));
        b.push_back(uint8_t(e.addr >> 8));
        if (!e.send) continue;
        put32(b, e.count);
        b.push_back(uint8_t(e.words.size()));
        for (uint32_t w : e.words)
            put32(b, w);
    }
    return b;
}

std::vector<hio_event> decode(const std::vector<uint8_t> &b) {
    std::vector<hio_event> out;
    size_t p = 0;
    auto get32 = [&](uint32_t &w) {
        if (p + 4 > b.size()) return false;
        w = uint32_t(b[p]) | uint32_t(b[p + 1]) << 8 | uint32_t(b[p + 2]) << 16 |
            uint32_t(b[p + 3]) << 24;
        p += 4;
        return true;
    };
    while (p + 3 <= b.size()) {
        hio_event e{};
        e.send = !(b[p] & 1);
        e.addr = uint32_t(b[p + 1]) | uint32_t(b[p + 2]) << 8;
        p += 3;
        if (e.send) {
            if (!get32(e.count) || p >= b.size()) break;
            size_t n = b[p++];
            for (size_t i = 0; i < n; i++) {
                uint32_t w;
                if (!get32(w)) break;
                // Names stay inside the working directory.
                if ((w & 0xff) == '/') w = (w & ~0xffu) | '_';
                e.words.push_back(w);
            }
        }
        out.push_back(e);
    }
    return out;
}

class HioMutation : public IofDevice {
  protected:
    void SetUp() override {
        IofDevice::SetUp();
        char *c = getcwd(cwd, sizeof cwd);
        ASSERT_TRUE(c);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(cwd), 0);
        IofDevice::TearDown();
    }
    void set_reg(const char *name, uint32_t v) {
        int g, r;
        ASSERT_TRUE(dev_reg_find(0, name, &g, &r)) << name;
        uint32_t w[3] = {v, 0, 0};
        ASSERT_TRUE(dev_reg_write(0, g, r, w));
    }
    void play(const hio_event &e) {
        for (size_t i = 0; i < e.words.size(); i++) {
            uint32_t w[2] = {e.words[i], 0};
            dev_mem_write(0, 1, e.addr + uint32_t(i), w);
        }
        set_reg("a1", e.addr);
        if (e.send) set_reg("b1", e.count);
        dev_make_current(0);
        cur_dev_state->pc = e.send ? send_at : recv_at;
        int r = hio_service();
        EXPECT_TRUE(r == 1 || r == -1) << r;
        const hio_state &h = cur_dev_debug->hio;
        EXPECT_LE(h.send.count, h.send.capacity);
        EXPECT_LE(h.recv.count, h.recv.capacity);
        EXPECT_LE(h.desc_count, hio_desc_max);
        EXPECT_LE(h.send.capacity, hio_buffer_limit);
        EXPECT_LE(h.recv.capacity, hio_buffer_limit);
    }
    static std::vector<uint32_t> text(const std::string &s) { return {s.begin(), s.end()}; }
    static constexpr uint32_t send_at = 0x100, recv_at = 0x200;
    char cwd[4096];
};

TEST_F(HioMutation, DamagedRequestsAreAnsweredWithAStatus) {
    write("stdin.txt", "typed input\nsecond line\n");
    write("old.txt", "0123456789abcdef");
    constexpr uint32_t q = 0x400, d = 0x440, r = 0x500;
    auto snd = [](uint32_t addr, std::vector<uint32_t> w) {
        return hio_event{true, addr, uint32_t(w.size()), std::move(w)};
    };
    hio_event rcv{false, r, 0, {}};
    // clang-format off
    const std::vector<hio_event> session = {
        snd(q, {0, 0x19, 5}), snd(d, text("a.txt")), rcv,             // open a.txt for writing
        snd(q, {3, 3, 6}), snd(d, text("hello\n")), rcv,              // write
        snd(q, {4, 3, 0xffff, 1}), rcv,                               // lseek back one
        snd(q, {1, 3}), rcv,                                          // close
        snd(q, {0, 0, 7}), snd(d, text("old.txt")), rcv,              // open for reading
        snd(q, {2, 3, 10}), rcv, rcv,                                 // read ten characters
        snd(q, {0, 0x3a, 5}), snd(d, text("b.bin")), rcv,             // binary, read and write
        snd(q, {3, 4, 3}), snd(d, {0x1234, 0xabcd, 1}), rcv,
        snd(q, {4, 4, 1, 0}), rcv, snd(q, {2, 4, 2}), rcv, rcv,
        snd(q, {6, 7}), snd(d, text("old.txt")), snd(d, text("new.txt")), rcv,  // rename
        snd(q, {7, 8, 7}), snd(d, text("new.txt")), rcv,              // access
        snd(q, {5, 7}), snd(d, text("new.txt")), rcv,                 // remove
        snd(q, {3, 1, 3}), snd(d, text("hi\n")), rcv,                 // standard output
        snd(q, {2, 0, 8}), rcv, rcv,                                  // standard input
        snd(q, {9, 1}), rcv,                                          // no such request
    };
    // clang-format on
    const std::vector<uint8_t> image = encode(session);
    ASSERT_EQ(decode(image).size(), session.size());
    const int fds = open_host_fds();
    fuzz_rng rng(fuzz_seed(0x4105));
    int n = fuzz_iterations(300);
    // Case -1 plays the session undamaged: the service must carry it out.
    for (int i = -1; i < n; i++) {
        auto start = clock_type::now();
        write("old.txt", "0123456789abcdef");
        dev_delete(0);
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_select(0);
        cdb_set_data_space_code(1); // a program whose C data lies in X
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s", dir.c_str());
        hio_state &h = cur_dev_debug->hio;
        h.send_entry = send_at;
        h.recv_entry = recv_at;
        h.redir[0] = fopen("stdin.txt", "rb");
        h.redir_on[0] = 1;
        hio_word_bytes = i < 0 ? 2 : 1 + int(rng.below(4));
        for (const hio_event &e : decode(i < 0 ? image : fuzz_mutate(image, rng)))
            play(e);
        if (i < 0) {
            EXPECT_EQ(read("a.txt"), "hello\n");
            EXPECT_EQ(read("b.bin"), std::string("\x12\x34\xab\xcd\x00\x01", 6));
            EXPECT_FALSE(std::filesystem::exists(dir / "old.txt"));
            EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
            EXPECT_NE(session_text().find("hi"), std::string::npos);
            const hio_buffer &r = cur_dev_debug->hio.recv;
            ASSERT_EQ(r.count, 2); // the answer to the unknown request
            EXPECT_EQ(r.data[0], 0xffffffffu);
        }
        dev_delete(0);
        EXPECT_EQ(open_host_fds(), fds) << "case " << i << ": host files left open";
        for (const auto &e : std::filesystem::directory_iterator(dir))
            if (e.path().filename() != "stdin.txt") std::filesystem::remove_all(e.path());
        headless_clear();
        ASSERT_LT(clock_type::now() - start, case_budget) << "case " << i;
    }
    hio_word_bytes = 2;
    ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
    dev_select(0);
}

} // namespace
