// Two devices in one session: a program that runs on a device other than
// the prompt's must give what it gives on that device alone -- the display
// at its stop (registers or its disassembly view), its I/O files, its host
// I/O and its breakpoint actions.
// Every case runs the real dspsim twice on a generated command file: once
// with the device alone, once beside a prompt device that loops (of the
// same type and of another type), and the two sessions and files are
// compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;

struct pair_case {
    const char *name;
    const char *setup;   // lines for the program's device, pc at 0
    const char *observe; // lines after the run
    std::vector<std::string> files;
};

const pair_case pair_cases[] = {
    {.name = "stop_display",
     .setup = "change fast_mode 1\n"
              "asm p:0 move #>$1234,x0\n"
              "asm p:2 move (r0)+\n"
              "asm p:3 jmp $2\n"
              "break #1 cyc>=`200\n",
     .observe = "display\n",
     .files = {}},
    {.name = "io_files",
     .setup = "asm p:0 move (r0)+\n"
              "asm p:1 move r0,x:$10\n"
              "asm p:2 jmp $0\n"
              "output history hist\n"
              "output t x:$10 xw\n"
              "break #1 cyc>=`256\n",
     .observe = "display\n",
     .files = {"hist.io", "xw.tio"}},
    // Host-I/O request blocks live in the C data space: y on these types
    // when the program carries no memory model.
    {.name = "host_io",
     .setup = "load hio\n"
              "change pc 0\n"
              "asm p:0 move #>$400,a1\n"
              "asm p:2 move #>3,b1\n"
              "asm p:4 jsr $100\n"
              "asm p:5 move #>$410,a1\n"
              "asm p:7 move #>2,b1\n"
              "asm p:9 jsr $100\n"
              "asm p:$a jmp $a\n"
              "change y:$400 3\n"
              "change y:$401 1\n"
              "change y:$402 2\n"
              "change y:$410 $68\n"
              "change y:$411 $69\n"
              "redirect stdout out\n"
              "break #1 pc==$a\n",
     .observe = "evaluate y:$500\n",
     .files = {"out.cio"}},
    {.name = "view_at_stop",
     .setup = "asm p:0 move (r0)+\n"
              "asm p:1 jmp $0\n"
              "break #1 cyc>=`50\n"
              "view a\n",
     .observe = "list\n",
     .files = {}},
    {.name = "break_actions",
     .setup = "asm p:0 move (r0)+\n"
              "asm p:1 jmp $0\n"
              "break #1 pc==$1 i1\n"
              "break #2 pc==$1 x change x:$20 r0\n"
              "break #3 pc==$1 n\n"
              "break #4 cyc>=`60\n",
     .observe = "display x:$20\ndisplay cnt1\n",
     .files = {}},
};

struct type_pair {
    const char *program, *other;
};
constexpr type_pair type_pairs[] = {
    {.program = "dogwood-a", .other = "dogwood-a"},
    {.program = "dogwood", .other = "dogwood-a"},
    {.program = "dogwood-a", .other = "dogwood-q"},
};

// A load file with the host-I/O entry routines: __send at $100 (an rts)
// and __receive at $180 (both in program RAM).
void write_hio_program(const fs::path &dir) {
    fx::coff_file c;
    c.sections.push_back(tt::section(0, 0x100, {0x00000c}, 0x20));
    c.sections.push_back(tt::section(0, 0x180, {0x00000c}, 0x20));
    fx::coff_symtab t;
    t.file("hio.asm");
    t.sym("__send", 0x100, 0, 1, 0, 2);
    t.sym("__receive", 0x180, 0, 2, 0, 2);
    tt::write_file(dir / "hio.cld", t.finish(c));
}

// The program alone on dv1.
std::string alone_script(const pair_case &c, const type_pair &t) {
    return std::string("device dv1 ") + t.program + "\ndevice dv1\ndevice dv0 x\nchange pc 0\n" +
           c.setup + "go\n" + c.observe + "quit\n";
}

// The program on dv1 beside dv0, which loops and holds the prompt while
// the run goes.
std::string pair_script(const pair_case &c, const type_pair &t) {
    return std::string("device dv0 ") + t.other +
           "\nchange pc 0\nasm p:0 move (r0)+\nasm p:1 jmp $0\n"
           "device dv1 " +
           t.program + "\ndevice dv1\nchange pc 0\n" + c.setup + "device dv0\ngo\n" + c.observe +
           "quit\n";
}

// The session from the run command on, without the line that says which
// device became current (only the pair has a switch to report).
std::string from_go(const std::string &out) {
    size_t at = out.find("\ngo\n");
    std::string rest = at == std::string::npos ? "" : out.substr(at + 1);
    std::string kept;
    size_t p = 0;
    while (p < rest.size()) {
        size_t e = rest.find('\n', p);
        if (e == std::string::npos) e = rest.size();
        std::string line = rest.substr(p, e - p);
        if (line.rfind("Current device:", 0) != 0) kept += line + "\n";
        p = e + 1;
    }
    return kept;
}

struct session {
    std::string text;
    std::vector<std::string> files;
};

session run_case(const pair_case &c, const std::string &tag, const std::string &script) {
    fs::path dir = tt::scratch(std::string("two_device_") + c.name + "_" + tag);
    write_hio_program(dir);
    tt::write_file(dir / "case.cmd", script);
    tt::result r = tt::run("dspsim", {"case.cmd"}, dir);
    EXPECT_EQ(r.rc, 0) << tag << "\n" << r.out << r.err;
    session s{from_go(r.out), {}};
    for (const auto &f : c.files) s.files.push_back(tt::slurp(dir / f));
    return s;
}

TEST(TwoDevices, ProgramBesideThePromptDeviceGivesWhatItGivesAlone) {
    for (const pair_case &c : pair_cases) {
        for (const type_pair &t : type_pairs) {
            std::string tag = std::string(t.program) + "_" + t.other;
            SCOPED_TRACE(std::string(c.name) + " " + tag);
            session alone = run_case(c, "alone_" + tag, alone_script(c, t));
            session pair = run_case(c, "pair_" + tag, pair_script(c, t));
            ASSERT_NE(alone.text, "");
            EXPECT_EQ(pair.text, alone.text);
            for (size_t i = 0; i < c.files.size(); i++) {
                EXPECT_NE(alone.files[i], "") << c.files[i];
                EXPECT_EQ(pair.files[i], alone.files[i]) << c.files[i];
            }
        }
    }
}

} // namespace
