// The load, save and log commands on a simulated device, through the
// command interpreter: the extension search, round trips of every save
// format through load (new files and appends), refusals, and the logs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "commands/log_cmd.h"
#include "fixture_gen.h"
#include "hostile_files.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/headless.h"

namespace {

struct LoadCmd : ::testing::Test {
    std::string dir;

    void SetUp() override
    {
        headless_install(false);
        headless_clear();
        ASSERT_EQ(dev_create(0, "dogwood-a"), 1);
        dev_select(0);
        std::string t = testing::TempDir() + "loadcmdXXXXXX";
        dir = mkdtemp(t.data());
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s/", dir.c_str());
    }
    void TearDown() override
    {
        run("log off");
        dev_delete_all();
        (void)system(("rm -rf " + dir).c_str());
    }

    void run(const std::string &line) { cmd_run_line(0, line.c_str()); }

    std::string path(const std::string &name) const { return dir + "/" + name; }

    void write(const std::string &name, const std::string &text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    void write(const std::string &name, const fx::bytes &b) const
    {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    uint32_t mem(int32_t space, uint32_t addr) const
    {
        uint32_t v[2] = {0, 0};
        dev_mem_read(0, space, addr, v);
        return v[0];
    }
    void poke(int32_t space, uint32_t addr, uint32_t value) const
    {
        uint32_t v[2] = {value, 0};
        dev_mem_write(0, space, addr, v);
    }
    // The pc, or ~0 when the device has no register "pc" yet.
    uint32_t pc() const
    {
        int g, r;
        uint32_t v[4] = {~0u, 0, 0, 0};
        if (dev_reg_find(0, "pc", &g, &r))
            dev_reg_read(0, g, r, v);
        return v[0];
    }
    bool printed(const std::string &text) const
    {
        for (const auto &l : headless_transcript())
            if (l == text)
                return true;
        return false;
    }
};

fx::bytes coff_with(uint32_t addr, uint32_t value, uint32_t entry)
{
    fx::coff_file c;
    c.opt[5] = entry;
    fx::coff_section s;
    s.address = addr;
    s.words = {value};
    c.sections.push_back(s);
    return c.build();
}

} // namespace

TEST_F(LoadCmd, ExtensionSearchOrder)
{
    write("prog.lod", "_DATA p 10 111 _END 10");
    write("prog.cld", coff_with(0x10, 0x222, 0x10));
    fx::elf_file e;
    e.entry = 0x10;
    e.segments.push_back({1, 0x10, {0x33}, 1});
    write("prog.eld", e.build());
    run("load prog");
    EXPECT_EQ(mem(0, 0x10), 0x111u);
    EXPECT_TRUE(printed("Loading file:" + dir + "/prog.lod"));
    remove(path("prog.lod").c_str());
    run("load prog");
    EXPECT_EQ(mem(0, 0x10), 0x222u);
    EXPECT_EQ(dev_states[0]->elf_flag, 0);
    remove(path("prog.cld").c_str());
    run("l prog");
    EXPECT_EQ(mem(0, 0x10), 0x33u);
    EXPECT_EQ(dev_states[0]->elf_flag, 1);
    EXPECT_STREQ(dev_debugs[0]->load_path, (dir + "/prog.eld").c_str());
}

TEST_F(LoadCmd, FormsAndRefusals)
{
    write("p.cld", coff_with(0x20, 0x1234, 0x20));
    run("load m p.cld");
    EXPECT_EQ(mem(0, 0x20), 0x1234u);
    if (pc() != ~0u) {
        EXPECT_EQ(pc(), 0x20u);
    }
    run("load nosuch");  // every name tried is named
    EXPECT_TRUE(printed("{Error reading input file: no file " + path("nosuch.lod") + ", " +
                        path("nosuch.cld") + " or " + path("nosuch.eld") + "}"));
    run("load m nosuch.cld");
    EXPECT_TRUE(printed("{Error reading input file: no file " + path("nosuch.cld") + "}"));
    // Another family's COFF file, and a damaged one, are not loaded.
    fx::bytes other = coff_with(0x30, 1, 0);
    fx::set32(other, 0, 709);
    write("other.cld", other);
    run("load other.cld");
    EXPECT_EQ(mem(0, 0x30), 0u);
    fx::bytes bad = coff_with(0x30, 1, 0);
    fx::set32(bad, 88 + 28, 0xfffffff0);
    write("bad.cld", bad);
    headless_clear();
    run("load bad.cld");
    EXPECT_TRUE(printed("{Error reading input file}"));
    EXPECT_EQ(mem(0, 0x30), 0u);
    // An ELF file of another machine says so, then fails as a load.
    fx::elf_file e;
    e.machine = 3;
    write("m.eld", e.build());
    headless_clear();
    run("load m.eld");
    EXPECT_TRUE(printed("{Error reading ELF, unknown device}"));
    EXPECT_TRUE(printed("{Error reading input file}"));
    // Features of later tasks say so.
    headless_clear();
    run("load s lunch");
    EXPECT_TRUE(printed("Loading State file:" + dir + "/lunch.sim"));
}

// A refused file leaves memory, pc and debug information exactly as they
// were, wherever in the file the fault lies: in a count, in a record after
// good ones, in the symbol table, or in a write the device cannot take.
TEST_F(LoadCmd, RefusedFilesLeaveTheDeviceAsItWas)
{
    fx::coff_file good;
    good.opt[5] = 0x40;
    fx::coff_section text;
    text.address = 0x40;
    text.words = {0x555};
    good.sections.push_back(text);
    good.symbols = {fx::coff_sym("start", 0x40, 0, 1, 0, 2, 0),
                    fx::coff_sym("main", 0x40, 0, 1, 0, 2, 0)};
    write("good.cld", good.build());
    run("load good.cld");
    ASSERT_NE(dev_debugs[0]->debug_info, nullptr);
    const dbg_info *info = dev_debugs[0]->debug_info;
    const std::string load_path = dev_debugs[0]->load_path;
    poke(0, 0x40, 0x555);
    poke(1, 0x10, 0x666);
    const uint32_t pc_before = pc();

    fx::coff_file bad_syms;  // good sections, symbol table beyond the file
    bad_syms.opt[5] = 0x10;
    fx::coff_section sec;
    sec.address = 0x40;
    sec.words = {0x777};
    bad_syms.sections.push_back(sec);
    bad_syms.symbols = {fx::coff_sym("main", 0x40, 0, 1, 0, 2, 0)};
    fx::bytes syms = bad_syms.build();
    fx::set32(syms, 16, 0x7fffffff);
    struct {
        const char *name;
        fx::bytes file;
        const char *message;
        bool count;  // refused for a count beyond the space
    } cases[] = {
        {"runaway.lod", hostile::omf_runaway(), "Error reading input file", true},
        {"fill.cld", hostile::coff_fill(0xffffffff), "Error reading input file", true},
        {"memsz.eld", hostile::elf_memsz(0xfffffff0), "Error reading input file", true},
        {"late.lod", fx::bytes(), "Error reading input file", false},
        {"syms.cld", syms, "Error reading symbols", false},
    };
    const char *late = "_DATA p 40 1 2 3\n_DATA x 10 4\n_END 10\n_DATA y 0 zz\n";
    cases[3].file.assign(late, late + strlen(late));
    for (auto &k : cases) {
        SCOPED_TRACE(k.name);
        write(k.name, k.file);
        headless_clear();
        run(std::string("load ") + k.name);
        EXPECT_TRUE(printed(std::string("{") + k.message + "}"));
        EXPECT_EQ(printed("{Damaged load file: a count reaches beyond its memory space}"), k.count);
        EXPECT_EQ(mem(0, 0x40), 0x555u);
        EXPECT_EQ(mem(1, 0x10), 0x666u);
        EXPECT_EQ(pc(), pc_before);
        EXPECT_EQ(dev_debugs[0]->debug_info, info);
        EXPECT_EQ(dev_debugs[0]->load_path, load_path);
    }
}

// A fill of the large byte-addressed memory may cover the whole space: it
// is within the space, and it is stored as runs, not word by word.
TEST_F(LoadCmd, WholeSpaceFillsOfTheLargeMemoryAreQuick)
{
    write("em.lod", "_BLOCKDATA em 0 ffffffff 5\n_BLOCKDATA e0 10 7ffffff0 101\n_END\n");
    headless_clear();
    run("load em");
    EXPECT_FALSE(printed("{Error reading input file}"));
    EXPECT_EQ(mem(28, 0), 5u);
    EXPECT_EQ(mem(28, 0xf), 5u);
    EXPECT_EQ(mem(28, 0x10), 1u);
    EXPECT_EQ(mem(28, 0xffffffef), 1u);  // e0's two bytes a value end here
    EXPECT_EQ(mem(28, 0xfffffff0), 5u);
    EXPECT_EQ(mem(29, 0x10), 0x101u);
}

// Writes that would land where the device type has no memory are found
// before the first one is made, and the message names the first address
// and the type's memory map.
TEST_F(LoadCmd, WritesIntoNoMemoryAreRefusedWhole)
{
    ASSERT_EQ(dev_create(1, "dogwood-d"), 1);
    dev_select(1);
    snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s/", dir.c_str());
    uint32_t v[2] = {0x555, 0};
    dev_mem_write(1, 0, 0x40, v);
    write("hole.lod", "_DATA p 40 1\n_BLOCKDATA x 0 10000 5\n_END 40\n");
    headless_clear();
    cmd_run_line(1, "load hole");
    EXPECT_TRUE(printed("{x:$2000 is not writable: no memory there in the memory map of dogwood-d}"));
    EXPECT_TRUE(printed("{Error reading input file}"));
    uint32_t out[2] = {0, 0};
    dev_mem_read(1, 0, 0x40, out);
    EXPECT_EQ(out[0], 0x555u);
}

// A load is all or nothing: a user break while the file is read (a large
// text file, or between the sections of a COFF file) stops it with "load
// interrupted" before anything is written; memory and pc stay as they were.
TEST_F(LoadCmd, ABreakWhileTheFileIsReadLoadsNothing)
{
    // The reader looks for a break every 64K values of the file: here in
    // nine records over the same $2000 words of x RAM.
    std::string big;
    for (int r = 0; r < 9; r++) {
        big += "_DATA x 0";
        for (int i = 0; i < 0x2000; i++)
            big += " 7";
        big += "\n";
    }
    write("big.lod", big + "_DATA p 40 5\n_END 40\n");
    fx::coff_file c;
    c.opt[5] = 0x40;
    for (uint32_t a : {0x40u, 0x50u}) {
        fx::coff_section s;
        s.address = a;
        s.words = {9, 9};
        c.sections.push_back(s);
    }
    write("two.cld", c.build());
    run("change pc $77");
    for (const char *file : {"big.lod", "two.cld"}) {
        SCOPED_TRACE(file);
        headless_clear();
        user_break_flag = 1;
        run(std::string("load ") + file);
        EXPECT_TRUE(printed("{load interrupted}"));
        EXPECT_FALSE(printed("{Error reading input file}"));
        EXPECT_EQ(mem(1, 0), 0u);
        EXPECT_EQ(mem(0, 0x40), 0u);
        EXPECT_EQ(cur_dev_state->pc, 0x77u);
        // Without the break the same file loads whole.
        cur_dev_state->user_break = 0;
        headless_clear();
        run(std::string("load ") + file);
        EXPECT_FALSE(printed("interrupted"));
        EXPECT_NE(mem(0, 0x40), 0u);
        EXPECT_EQ(cur_dev_state->pc, 0x40u);
        run("change p:$40 0 x:0 0 pc $77");
    }
}

// A FIFO named as a load, state, macro or input file is refused at once
// with a message, instead of blocking in open() until a writer comes.
TEST_F(LoadCmd, FifosAreRefusedWithoutWaiting)
{
    for (const char *n : {"pipe.lod", "pipe.sim", "pipe.cmd", "pipe.io", "pipe.cld"})
        ASSERT_EQ(mkfifo(path(n).c_str(), 0600), 0) << n;
    alarm(60);  // a blocked open ends the test program instead of hanging it
    struct {
        const char *line;
        std::string message;
    } cases[] = {
        {"load pipe", "{Error reading input file: not a regular file:" + path("pipe.lod") + "}"},
        {"load m pipe.cld",
         "{Error reading input file: not a regular file:" + path("pipe.cld") + "}"},
        {"load s pipe", "{Error reading file:" + path("pipe.sim") + ": not a regular file}"},
        {"input x:0 pipe", "{Not a regular file:" + path("pipe.io") + "}"},
        {"pipe", "{Error opening macro file: not a regular file:" + path("pipe.cmd") + "}"},
    };
    for (auto &k : cases) {
        headless_clear();
        run(k.line);
        EXPECT_TRUE(printed(k.message)) << k.line;
    }
    alarm(0);
}

TEST_F(LoadCmd, SaveRoundTrips)
{
    for (uint32_t a = 0x100; a <= 0x10f; a++)
        poke(0, a, 0x10000 + a);
    for (uint32_t a = 0; a <= 3; a++)
        poke(1, a, 0x40 + a);
    const char *names[] = {"img.lod", "img.cld"};
    for (const char *n : names) {
        SCOPED_TRACE(n);
        remove(path(n).c_str());
        run(std::string("save p:$100..$10f x:$0..$3 ") + n);
        for (uint32_t a = 0x100; a <= 0x10f; a++)
            poke(0, a, 0);
        poke(1, 2, 0);
        run(std::string("load ") + n);
        EXPECT_EQ(mem(0, 0x100), 0x10100u);
        EXPECT_EQ(mem(0, 0x10f), 0x1010fu);
        EXPECT_EQ(mem(1, 2), 0x42u);
        if (pc() != ~0u) {
            EXPECT_EQ(pc(), 0x100u);
        }
    }
    EXPECT_EQ(read("img.lod"), "\n_DATA p 100\n 10100 10101 10102 10103 10104 10105 10106 10107\n"
                               " 10108 10109 1010a 1010b 1010c 1010d 1010e 1010f\n"
                               "\n_DATA x 0\n 40 41 42 43\n_END 100 \n");
}

TEST_F(LoadCmd, SaveAppends)
{
    poke(0, 0x180, 0xaaa);
    poke(0, 0x80, 0xbbb);
    for (const char *ext : {".lod", ".cld"}) {
        SCOPED_TRACE(ext);
        std::string f = std::string("app") + ext;
        run("save p:$180 " + f);
        run("save p:$80 " + f + " -a");
        poke(0, 0x180, 0);
        poke(0, 0x80, 0);
        run("load " + f);
        EXPECT_EQ(mem(0, 0x180), 0xaaau);
        EXPECT_EQ(mem(0, 0x80), 0xbbbu);
        if (pc() != ~0u) {
            EXPECT_EQ(pc(), 0x80u);
        }
        // -c leaves an existing file alone; -o replaces it.
        std::string before = read(f);
        run("save p:$90 " + f + " -c");
        EXPECT_EQ(read(f), before);
        run("save p:$90 " + f + " -o");
        EXPECT_NE(read(f), before);
    }
    // Appending to a COFF file of another family fails and keeps it.
    fx::bytes other = coff_with(0x30, 1, 0);
    fx::set32(other, 0, 710);
    write("fam.cld", other);
    headless_clear();
    run("save p:$80 fam.cld -a");
    EXPECT_TRUE(printed("{Error saving file.}"));
    EXPECT_EQ(read("fam.cld"), std::string(other.begin(), other.end()));
}

TEST_F(LoadCmd, SaveDataFile)
{
    for (uint32_t a = 0; a <= 3; a++)
        poke(1, a, 0xfff0 + a);
    run("save m x:$0..$3 data -rh");
    EXPECT_EQ(read("data.mat"), "fff0\nfff1\nfff2\nfff3\n");
    run("save m x:$0..$1 data -rd -a");
    EXPECT_EQ(read("data.mat"), "fff0\nfff1\nfff2\nfff3\n-0016\n-0015\n");
    run("save m x:$0 data -ru -o");
    EXPECT_EQ(read("data.mat"), "65520\n");
    run("save m x:$1 data -rb -o");
    EXPECT_EQ(read("data.mat"), "1111111111110001\n");
    run("save m x:$0 data -rf -o");
    EXPECT_EQ(read("data.mat"), "-0.0004883\n");
}

TEST_F(LoadCmd, LogsOpenAndClose)
{
    run("log c cmds");
    ASSERT_NE(cmd_log_file, nullptr);
    EXPECT_EQ(std::string(cmd_log_path), dir + "/cmds.cmd");
    run("log s sess");
    ASSERT_NE(dev_debugs[0]->dev_log, nullptr);
    headless_clear();
    run("log");
    EXPECT_TRUE(printed("Logging commands to:{" + dir + "/cmds.cmd}"));
    EXPECT_TRUE(printed("Logging session to:{" + dir + "/sess.log}"));
    // A name that is not the open log's closes nothing.
    run("log off s other");
    EXPECT_NE(dev_debugs[0]->dev_log, nullptr);
    run("log off s sess");
    EXPECT_EQ(dev_debugs[0]->dev_log, nullptr);
    run("log off c");
    EXPECT_EQ(cmd_log_file, nullptr);
    EXPECT_NE(read("sess.log").find("log off s other"), std::string::npos);

    // -a appends to the end; a failed open leaves no log of the kind open.
    write("more.cmd", "old line\n");
    run("log c more -a");
    gui_print_line("new line", 0);
    run("log off");
    EXPECT_EQ(read("more.cmd"), "old line\nnew line\nlog off\n");
    run("log c nodir/x");
    EXPECT_EQ(cmd_log_file, nullptr);
    EXPECT_TRUE(printed("{Error opening file.}"));

    run("log v");
    EXPECT_EQ(dev_debugs[0]->log_status_line, 1);
    run("log off v");
    EXPECT_EQ(dev_debugs[0]->log_status_line, 0);
    headless_clear();
    run("log p prof");
    EXPECT_TRUE(printed("{Profiler not available in this simulator}"));
}
