// Seeded mutation of the load files that the object file utilities read:
// romimage converting COFF and text load files, strip building the stripped
// image and replacing a file in place, loadsizes summing the sections.
//
// strip and loadsizes are called in process.  romimage ends every failure
// with exit(), so each romimage case (and each in-place strip) runs in a
// forked child of this process -- the same code under the same sanitizers,
// without a new program -- whose exit status, messages and output files are
// checked afterwards.  A child that outlives its alarm counts as a hang; the
// output files are capped in size, as a full disk would cap them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "fuzz_mutate.h"
#include "tool_run.h"
#include "tools/loadsizes.h"
#include "tools/romimage.h"
#include "tools/strip.h"

namespace {

fx::coff_section sec(uint32_t space, uint32_t address, std::vector<uint32_t> words,
                     uint32_t flags = 0x20, uint32_t repeat = 0)
{
    return tt::section(space, address, std::move(words), flags, repeat);
}

// Valid COFF load files of three processors with data, L-memory, fill,
// packed and E-memory sections, line numbers and symbols.
std::vector<std::vector<uint8_t>> coff_seeds()
{
    std::vector<std::vector<uint8_t>> out;
    fx::coff_file d;  // dogwood
    d.flags = 1;
    d.opt[5] = 0x40;
    d.sections = {sec(0, 0x40, {1, 2, 3, 4, 5, 6}),
                  sec(1, 0x10, {0xAABB, 0xCCDD}, 0x40),
                  sec(1, 0x20, {0x123456, 0x654321}, 0x4040),
                  sec(3, 0x30, {1, 2, 3, 4}, 0x40),
                  sec(0, 0x100, {0x0C0000}, 0x420, 40),
                  sec(28, 0x8000, {7, 8, 9}, 0x40)};
    d.sections[1].name = ".dat";
    d.sections[0].lines = {{0, 0, 0}, {0x40, 0, 3}, {0x42, 0, 4}};
    d.symbols = {fx::coff_sym("main", 0x40, 0, 1, 0x20, 2, 0),
                 fx::coff_sym("a_long_name", 0x10, 1, 2, 0, 2, 0, 4)};
    d.strings = std::string("a_long_name") + '\0';
    out.push_back(d.build());

    fx::coff_file a;  // alder: L pairs and an L fill
    a.magic = 709;
    a.flags = 1;
    a.sections = {sec(3, 0, {1, 2, 3, 4, 5, 6}), sec(9, 0x40, {0x11, 0x22}, 0x440, 12),
                  sec(2, 0x10, {0xABCDEF}), sec(285, 0x200, {5, 6})};
    a.symbols = {fx::coff_sym("x", 0, 0, 1, 0, 2, 0)};
    out.push_back(a.build());

    fx::coff_file h;  // hazel, 32-bit words, no optional header
    h.magic = 710;
    h.flags = 1;
    h.opt_size = 0;
    h.sections = {sec(16, 0x7FFFFFF0, {0xFFFFFFFF, 0x80000000}), sec(5, 0, {1, 2, 3, 4}),
                  sec(0, 0xFFFF00, {9})};
    out.push_back(h.build());
    return out;
}

// Damage to a COFF file: random, or words of its file and section headers
// set to counts, offsets, space codes and flags that mean something.
std::vector<uint8_t> mutate_coff(const std::vector<uint8_t> &in, fuzz_rng &rng)
{
    if (rng.below(2) || in.size() < 28)
        return fuzz_mutate(in, rng);
    std::vector<uint8_t> b = in;
    const uint32_t size = static_cast<uint32_t>(b.size());
    std::vector<uint32_t> picks = {0,      1,      2,          3,          4,          5,
                                   9,      16,     28,         60,         285,        292,
                                   300,    0x400,  0x420,      0x440,      0x4040,     0x1000,
                                   size,   size - 4, size - 8, size + 4,   0x7fffffff, 0x80000000,
                                   0xffffffff, 0xfffffffe};
    fuzz_mutate_records(b, rng, rng.below(3) ? 28 + fx::get32(b, 20) : 0, rng.below(3) ? 52 : 28,
                        picks);
    return b;
}

const char lod_seed_start[] =
    "_START MAIN 0000 0000 0000 DSPdogwood 1\n"
    "free text\n"
    "_COMMENT\n"
    "a comment\n"
    "_DATA P 0010\n"
    "000001 000002 000003\n"
    "_DATA L 0020\n"
    "000001 000002 000003 000004\n"
    "_SYMBOL P\n"
    "main I 0010\n"
    "_BLOCKDATA X 0 20 1234\n"
    "_BLOCKDATA E 100 3 AB\n"
    "_END 0010\n";

const char lod_seed_plain[] =
    "_DATA X 0\n"
    "1 2 3 4 5 6 7 8 9 A B C D E F 10 11 12\n"
    "_DATA Y FFFFFF 123456\n"
    "_BLOCKDATA L 8 4 77\n";

std::vector<uint8_t> bytes_of(const char *text)
{
    return std::vector<uint8_t>(text, text + strlen(text));
}

// Status of a forked child: its exit status, or 128 + the signal.
struct child_result {
    int rc;
    std::string err;
};

// Runs `body` in a forked child with stderr in `dir`/stderr.txt, an alarm
// and a cap on the size of the files it writes.
child_result in_child(const tt::fs::path &dir, const std::function<void()> &body,
                      rlim_t max_file = 1 << 18)
{
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen((dir / "stderr.txt").c_str(), "w", stderr))
            _exit(126);
        setvbuf(stderr, nullptr, _IONBF, 0);
        alarm(30);
        // Leave with the status as given, without the leak check of a full
        // exit (slow, and the state of a refused conversion is dropped).
        on_exit([](int status, void *) { _exit(status); }, nullptr);
        signal(SIGXFSZ, SIG_IGN);  // a write beyond the cap fails instead
        struct rlimit rl = {max_file, max_file};
        setrlimit(RLIMIT_FSIZE, &rl);
        body();
        exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    child_result r;
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = tt::slurp(dir / "stderr.txt");
    return r;
}

// Every line is an S-record with the right count and checksum, and the
// file ends with an end record.
std::string srec_fault(const std::string &text)
{
    if (text.empty())
        return "empty output";
    size_t at = 0;
    std::string last;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            return "unterminated line";
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        last = line;
        if (line.size() < 6 || line[0] != 'S' || line.size() % 2)
            return "malformed record " + line;
        for (size_t i = 2; i < line.size(); i++)
            if (!isxdigit(static_cast<unsigned char>(line[i])) || islower(line[i]))
                return "bad digit in " + line;
        unsigned count = std::stoul(line.substr(2, 2), nullptr, 16);
        if (line.size() != 4 + 2 * count)
            return "count of " + line;
        unsigned sum = 0;
        for (size_t i = 2; i + 3 < line.size(); i += 2)
            sum += std::stoul(line.substr(i, 2), nullptr, 16);
        if (std::stoul(line.substr(line.size() - 2), nullptr, 16) != (~sum & 0xFF))
            return "checksum of " + line;
    }
    if (last[1] != '7' && last[1] != '8' && last[1] != '9')
        return "no end record";
    return "";
}

// Option sets of the conversion runs.
struct rom_opts {
    int b, c, l, m, r, s, u, x;
};
constexpr rom_opts rom_option_sets[] = {
    {.b = 0, .c = 0, .l = 0, .m = 0, .r = 0, .s = 0, .u = 0, .x = 0},
    {.b = 0, .c = 0, .l = 0, .m = 0, .r = 0, .s = 0, .u = 1, .x = 1},
    {.b = 0, .c = 0, .l = 0, .m = 1, .r = 0, .s = 0, .u = 0, .x = 0},
    {.b = 1, .c = 0, .l = 1, .m = 0, .r = 1, .s = 1, .u = 0, .x = 0},
    {.b = 0, .c = 1, .l = 0, .m = 0, .r = 0, .s = 0, .u = 1, .x = 0},
};

// Converts `file` in a child as the driver would, with a fresh run state.
child_result romimage_case(const tt::fs::path &dir, const std::vector<uint8_t> &file, bool text,
                           const rom_opts &o)
{
    const tt::fs::path in = dir / (text ? "in.lod" : "in.cld");
    fuzz_write_file(in, file);
    return in_child(dir, [&] {
        rom = romimage_run{};
        rom.opt.q = 1;
        rom.opt.b = o.b, rom.opt.c = o.c, rom.opt.l = o.l, rom.opt.m = o.m;
        rom.opt.r = o.r, rom.opt.s = o.s, rom.opt.u = o.u, rom.opt.x = o.x;
        rom.in.kind = text ? 1 : 2;
        rom.in.base = (dir / "out").string();
        FILE *f = fopen(in.c_str(), text ? "r" : "rb");
        if (!f)
            _exit(125);
        if (text)
            romimage_convert_lod(f);
        else
            romimage_convert_coff(f);
        fclose(f);
    });
}

void remove_outputs(const tt::fs::path &dir)
{
    for (const auto &e : tt::fs::directory_iterator(dir))
        if (e.path().stem() == "out")
            tt::fs::remove(e.path());
}

// After a case: a clean exit with well-formed outputs, or exit -1 with one
// message line.
void check_romimage(const tt::fs::path &dir, const child_result &r, const std::string &what)
{
    if (r.rc == 255) {
        ASSERT_EQ(r.err.rfind("romimage: ", 0), 0u) << what << r.err;
        ASSERT_EQ(r.err.find('\n'), r.err.size() - 1) << what << r.err;
        return;
    }
    ASSERT_EQ(r.rc, 0) << what << r.err;
    ASSERT_EQ(r.err, "") << what;
    for (const auto &e : tt::fs::directory_iterator(dir)) {
        if (e.path().stem() != "out")
            continue;
        std::string fault = srec_fault(tt::slurp(e.path()));
        ASSERT_EQ(fault, "") << what << e.path().filename();
    }
}

TEST(ToolsMutation, RomimageConvertsOrRefuses)
{
    auto dir = tt::scratch("mut_romimage");
    std::vector<std::pair<std::vector<uint8_t>, bool>> seeds;
    for (auto &s : coff_seeds())
        seeds.push_back({s, false});
    seeds.push_back({bytes_of(lod_seed_start), true});
    seeds.push_back({bytes_of(lod_seed_plain), true});
    // The seeds themselves convert under every option set.
    for (size_t k = 0; k < seeds.size(); k++)
        for (const rom_opts &o : rom_option_sets) {
            remove_outputs(dir);
            auto r = romimage_case(dir, seeds[k].first, seeds[k].second, o);
            ASSERT_EQ(r.rc, 0) << "seed " << k << "\n" << r.err;
            check_romimage(dir, r, "seed " + std::to_string(k));
        }
    fuzz_rng rng(fuzz_seed(0x524f4d));
    const int n = fuzz_iterations(120);
    for (int i = 0; i < n; i++) {
        size_t k = rng.below(seeds.size());
        const bool text = seeds[k].second;
        auto b = text ? fuzz_mutate(seeds[k].first, rng, true)
                      : mutate_coff(seeds[k].first, rng);
        const rom_opts &o = rom_option_sets[rng.below(std::size(rom_option_sets))];
        remove_outputs(dir);
        auto r = romimage_case(dir, b, text, o);
        check_romimage(dir, r, "case " + std::to_string(i) + " seed " + std::to_string(k) + ": ");
        if (HasFatalFailure()) {
            fuzz_write_file(dir / "failing_case", b);
            return;
        }
    }
}

TEST(ToolsMutation, StripImageBuildsAValidCopyOrRefuses)
{
    auto seeds = coff_seeds();
    fuzz_rng rng(fuzz_seed(0x535452));
    const int n = fuzz_iterations(2000);
    for (int i = 0; i < n; i++) {
        size_t k = rng.below(seeds.size());
        auto in = mutate_coff(seeds[k], rng);
        std::vector<uint8_t> out;
        std::string msg;
        const std::string what = "case " + std::to_string(i);
        if (!strip_image(in, "in.cld", &out, &msg)) {
            ASSERT_FALSE(msg.empty()) << what;
            continue;
        }
        // The copy has the input's headers, no symbols and every section's
        // raw data within it; stripping it again is refused as done.
        ASSERT_GE(out.size(), 28u) << what;
        ASSERT_EQ(fx::get32(out, 0), fx::get32(in, 0)) << what;
        ASSERT_EQ(fx::get32(out, 16), 0u) << what;
        const uint32_t nsec = fx::get32(out, 4), opt = fx::get32(out, 20);
        const uint64_t scn = 28 + uint64_t{opt};
        ASSERT_LE(scn + 52 * uint64_t{nsec}, out.size()) << what;
        for (uint32_t s = 0; s < nsec; s++) {
            size_t at = static_cast<size_t>(scn + 52 * s);
            uint32_t size = fx::get32(out, at + 24), raw = fx::get32(out, at + 28);
            ASSERT_EQ(fx::get32(out, at + 40), 0u) << what;
            ASSERT_EQ(fx::get32(out, at + 44), 0u) << what;
            if (raw && size) {
                ASSERT_LE(uint64_t{raw} + 4 * uint64_t{size}, out.size()) << what;
            }
        }
        std::vector<uint8_t> again;
        ASSERT_FALSE(strip_image(out, "x", &again, &msg)) << what;
        ASSERT_EQ(msg, "x: already stripped") << what;
    }
}

// strip run on a file: either the file is replaced by exactly the stripped
// copy, or it stays as it was; no temporary file is left in either case.
TEST(ToolsMutation, StripInPlaceReplacesWholeOrNothing)
{
    auto dir = tt::scratch("mut_strip");
    auto seeds = coff_seeds();
    fuzz_rng rng(fuzz_seed(0x535450));
    const int n = fuzz_iterations(40);
    for (int i = 0; i < n; i++) {
        auto in = mutate_coff(seeds[rng.below(seeds.size())], rng);
        std::vector<uint8_t> want;
        std::string msg;
        const bool ok = strip_image(in, "f.cld", &want, &msg);
        // Every fourth case may write at most a part of the copy, as on a
        // full disk.
        rlim_t cap = rng.below(4) == 0 && want.size() > 1 ? want.size() / 2 : 1 << 18;
        const tt::fs::path file = dir / "f.cld";
        fuzz_write_file(file, in);
        auto r = in_child(
            dir,
            [&] {
                std::string arg0 = "strip", q = "-q", name = file.string();
                char *argv[] = {arg0.data(), q.data(), name.data(), nullptr};
                exit(strip_main(3, argv));
            },
            cap);
        const std::string what = "case " + std::to_string(i) + "\n" + r.err;
        auto now = fuzz_read_file(file);
        if (ok && cap >= want.size()) {
            ASSERT_EQ(r.rc, 0) << what;
            ASSERT_TRUE(now == want) << what;
        } else {
            ASSERT_EQ(r.rc, 1) << what;
            ASSERT_EQ(r.err.rfind("strip: ", 0), 0u) << what;
            ASSERT_TRUE(now == in) << what;
        }
        for (const auto &e : tt::fs::directory_iterator(dir))
            ASSERT_TRUE(e.path().filename() == "f.cld" || e.path().filename() == "stderr.txt")
                << what << e.path();
    }
}

TEST(ToolsMutation, LoadsizesSumsOrRefuses)
{
    auto dir = tt::scratch("mut_loadsizes");
    auto seeds = coff_seeds();
    fuzz_rng rng(fuzz_seed(0x4c4f41));
    const int n = fuzz_iterations(2000);
    const tt::fs::path file = dir / "f.cld";
    // Messages of the refusals go to a file, not the test's output.
    fflush(stderr);
    int saved = dup(2);
    ASSERT_TRUE(freopen((dir / "stderr.txt").c_str(), "w", stderr));
    for (int i = 0; i < n; i++) {
        auto in = mutate_coff(seeds[rng.below(seeds.size())], rng);
        fuzz_write_file(file, in);
        FILE *f = fopen(file.c_str(), "rb");
        ASSERT_TRUE(f);
        loadsizes_totals t;
        int rc = loadsizes_collect(f, "f.cld", &t);
        fclose(f);
        EXPECT_TRUE(rc == 0 || rc == -2 || rc == -3 || rc == -5) << "case " << i << " rc " << rc;
        if (rc == 0) {
            EXPECT_EQ(t.has_start, in.size() >= 24 && fx::get32(in, 20) == 60) << "case " << i;
        }
    }
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    clearerr(stderr);
}

}  // namespace
