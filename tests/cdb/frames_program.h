// A "compiled C" program for the tests of the backtrace (and the end-to-end
// case cdb_frames, whose load file CdbFramesEndToEnd.WriteOrCheckLoadFile
// checks).  Its code is written as a C compiler for the default core lays
// out frames, and assembled with the project's one-line assembler:
//
//   r6 is the C stack pointer, growing upward, in x memory (model 2);
//   return addresses go on the hardware stack (jsr); the first two
//   arguments travel in a1 and b1, the others on the stack (pushed before
//   the call); the result comes back in a1.  After the prologue r6 is the
//   frame pointer: parameters and locals lie below it.
//
//   frames.c                                 code
//    1 int f(int x, int y, int z);           start   r6 = $40; jsr main
//    2 int g(int n, int m);                  prolog  r6 += n6 (locals); the
//    3 int h(int a, int b);                          return address to (r6)+;
//    4 int rec(int n);                               8 saved words
//    5 int main()                            epilog  undoes prolog; rts
//    6 {                                     main    1 local
//    7     int r;                            f       n6 = 3; jsr prolog;
//    8     r = f(1, 2, 3);                           frame base 12
//    9     r = r + rec(4);                   rec     pushes ssh and n
//   10     for (;;) ;                        g       pushes n, m, s; calls h
//   11 }                                             in a hardware do loop
//   12 int f(int x, int y, int z)            h       a leaf: a1 + b1
//   13 {
//   14     int t = x + y;                    frames, fp = r6 after the prologue:
//   15     return g(t, z);                   main  r      fp-1
//   16 }                                     f     z fp-13, x fp-12, y fp-11,
//   17 int rec(int n)                              t fp-10 (return address fp-9)
//   18 {                                     rec   return address fp-2, n fp-1
//   19     if (n > 0)                        g     n fp-3, m fp-2, s fp-1
//   20         return rec(n - 1) + 1;        h     a in a1, b in b1 (registers)
//   21     return 0;
//   22 }
//   23 int g(int n, int m)
//   24 {
//   25     int s = 0, i;
//   26     for (i = 0; i < n; i++)
//   27         s = h(s, m);
//   28     return s;
//   29 }
//   30 int h(int a, int b)
//   31 {
//   32     return a + b;
//   33 }
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "asm/asm.h"
#include "objfile/fixture_gen_c.h"

namespace cframes {

constexpr uint32_t origin = 0x100;
constexpr uint32_t stack_base = 0x40;

// One line of code: an optional label, the instruction (labels written
// "@name"), and the C source line it belongs to (0: none).
struct code_line {
    const char *label;
    const char *text;
    uint32_t line;
};

// clang-format off
inline const std::vector<code_line> &listing() {
    static const std::vector<code_line> rows = {
        {.label = "start",  .text = "move #>$40,r6",      .line = 0},
        {.label = nullptr,  .text = "jsr >@main",         .line = 0},
        {.label = "stop",   .text = "jmp @stop",          .line = 0},
        {.label = "prolog", .text = "move (r6)+n6",       .line = 0},
        {.label = nullptr,  .text = "movec ssh,r1",       .line = 0},
        {.label = nullptr,  .text = "movec ssh,x:(r6)+",  .line = 0},
        {.label = nullptr,  .text = "move #8,n6",         .line = 0},
        {.label = nullptr,  .text = "move (r6)+n6",       .line = 0},
        {.label = nullptr,  .text = "movec r1,ssh",       .line = 0},
        {.label = nullptr,  .text = "rts",                .line = 0},
        {.label = "epilog", .text = "lua (r6-8),r6",      .line = 0},
        {.label = nullptr,  .text = "move (r6)-",         .line = 0},
        {.label = nullptr,  .text = "movec x:(r6),ssh",   .line = 0},
        {.label = nullptr,  .text = "move (r6)-n6",       .line = 0},
        {.label = nullptr,  .text = "rts",                .line = 0},
        {.label = "main",   .text = "move (r6)+",         .line = 5},
        {.label = "main_b", .text = "move #>3,x0",        .line = 8},
        {.label = nullptr,  .text = "move x0,x:(r6)+",    .line = 8},
        {.label = nullptr,  .text = "move #>1,a",         .line = 8},
        {.label = nullptr,  .text = "move #>2,b",         .line = 8},
        {.label = nullptr,  .text = "jsr >@f",            .line = 8},
        {.label = "main_r1",.text = "move (r6)-",         .line = 8},
        {.label = nullptr,  .text = "move a1,x:(r6-1)",   .line = 8},
        {.label = nullptr,  .text = "move #>4,a",         .line = 9},
        {.label = nullptr,  .text = "jsr >@rec",          .line = 9},
        {.label = "main_r2",.text = "move x:(r6-1),b",    .line = 9},
        {.label = nullptr,  .text = "add b,a",            .line = 9},
        {.label = nullptr,  .text = "move a1,x:(r6-1)",   .line = 9},
        {.label = "main_l", .text = "jmp @main_l",        .line = 10},
        {.label = "f",      .text = "move #3,n6",         .line = 12},
        {.label = nullptr,  .text = "jsr >@prolog",       .line = 12},
        {.label = "f_b",    .text = "move a1,x:(r6-$c)",  .line = 14},
        {.label = nullptr,  .text = "move b1,x:(r6-$b)",  .line = 14},
        {.label = nullptr,  .text = "add b,a",            .line = 14},
        {.label = nullptr,  .text = "move a1,x:(r6-$a)",  .line = 14},
        {.label = "f_c",    .text = "move x:(r6-$d),b",   .line = 15},
        {.label = nullptr,  .text = "jsr >@g",            .line = 15},
        {.label = "f_r",    .text = "move #3,n6",         .line = 15},
        {.label = nullptr,  .text = "jmp >@epilog",       .line = 16},
        {.label = "rec",    .text = "movec ssh,x:(r6)+",  .line = 17},
        {.label = nullptr,  .text = "move a1,x:(r6)+",    .line = 17},
        {.label = "rec_b",  .text = "move x:(r6-1),a",    .line = 19},
        {.label = nullptr,  .text = "tst a",              .line = 19},
        {.label = nullptr,  .text = "jle @rec_0",         .line = 19},
        {.label = nullptr,  .text = "move #>1,x0",        .line = 20},
        {.label = nullptr,  .text = "sub x0,a",           .line = 20},
        {.label = nullptr,  .text = "jsr >@rec",          .line = 20},
        {.label = "rec_r",  .text = "move #>1,x0",        .line = 20},
        {.label = nullptr,  .text = "add x0,a",           .line = 20},
        {.label = nullptr,  .text = "jmp @rec_x",         .line = 20},
        {.label = "rec_0",  .text = "clr a",              .line = 21},
        {.label = "rec_x",  .text = "move (r6)-",         .line = 22},
        {.label = nullptr,  .text = "move (r6)-",         .line = 22},
        {.label = nullptr,  .text = "movec x:(r6),ssh",   .line = 22},
        {.label = nullptr,  .text = "rts",                .line = 22},
        {.label = "g",      .text = "move a1,x:(r6)+",    .line = 23},
        {.label = nullptr,  .text = "move b1,x:(r6)+",    .line = 23},
        {.label = nullptr,  .text = "move (r6)+",         .line = 23},
        {.label = "g_b",    .text = "clr a",              .line = 25},
        {.label = nullptr,  .text = "move a1,x:(r6-1)",   .line = 25},
        {.label = nullptr,  .text = "move x:(r6-3),x0",   .line = 26},
        {.label = nullptr,  .text = "do x0,@g_e",         .line = 26},
        {.label = "g_l",    .text = "move x:(r6-1),a",    .line = 27},
        {.label = nullptr,  .text = "move x:(r6-2),b",    .line = 27},
        {.label = nullptr,  .text = "jsr >@h",            .line = 27},
        {.label = "g_r",    .text = "move a1,x:(r6-1)",   .line = 27},
        {.label = "g_e",    .text = "move x:(r6-1),a",    .line = 28},
        {.label = nullptr,  .text = "move (r6)-",         .line = 29},
        {.label = nullptr,  .text = "move (r6)-",         .line = 29},
        {.label = nullptr,  .text = "move (r6)-",         .line = 29},
        {.label = nullptr,  .text = "rts",                .line = 29},
        {.label = "h",      .text = "add b,a",            .line = 32},
        {.label = nullptr,  .text = "rts",                .line = 33},
        {.label = "end",    .text = nullptr,              .line = 0},
    };
    return rows;
}
// clang-format on

inline const char source[] =
    "int f(int x, int y, int z);\n"
    "int g(int n, int m);\n"
    "int h(int a, int b);\n"
    "int rec(int n);\n"
    "int main()\n"
    "{\n"
    "    int r;\n"
    "    r = f(1, 2, 3);\n"
    "    r = r + rec(4);\n"
    "    for (;;) ;\n"
    "}\n"
    "int f(int x, int y, int z)\n"
    "{\n"
    "    int t = x + y;\n"
    "    return g(t, z);\n"
    "}\n"
    "int rec(int n)\n"
    "{\n"
    "    if (n > 0)\n"
    "        return rec(n - 1) + 1;\n"
    "    return 0;\n"
    "}\n"
    "int g(int n, int m)\n"
    "{\n"
    "    int s = 0, i;\n"
    "    for (i = 0; i < n; i++)\n"
    "        s = h(s, m);\n"
    "    return s;\n"
    "}\n"
    "int h(int a, int b)\n"
    "{\n"
    "    return a + b;\n"
    "}\n";

struct program {
    fx::coff_file file;
    fx::c_symtab syms;
    std::map<std::string, uint32_t> at; // label addresses
    std::vector<uint32_t> words;
    std::vector<uint32_t> address_of_row; // per listing row
};

inline std::string substitute(const char *text, const std::map<std::string, uint32_t> &at) {
    std::string out;
    for (const char *p = text; *p; p++) {
        if (*p != '@') {
            out += *p;
            continue;
        }
        std::string name;
        while (isalnum(static_cast<unsigned char>(p[1])) || p[1] == '_')
            name += *++p;
        auto it = at.find(name);
        char hex[16];
        snprintf(hex, sizeof hex, "$%x", it == at.end() ? origin : it->second);
        out += hex;
    }
    return out;
}

// Assembles a listing at `origin` on the current device (two passes:
// the second with every label known).
inline void assemble(program &p, const std::vector<code_line> &rows = listing()) {
    for (int pass = 0; pass < 2; pass++) {
        p.words.clear();
        p.address_of_row.clear();
        uint32_t addr = origin;
        for (const code_line &l : rows) {
            if (l.label) p.at[l.label] = addr;
            p.address_of_row.push_back(addr);
            if (!l.text) continue;
            std::string text = substitute(l.text, p.at);
            asm_assemble_line(text.c_str(), addr);
            EXPECT_GT(asm_result.status, 0) << text << ": " << (asm_result.message ? asm_result.message : "");
            if (asm_result.status <= 0) return;
            p.words.push_back(asm_result.word0);
            if (asm_result.status > 1) p.words.push_back(asm_result.word1);
            addr += uint32_t(asm_result.status);
        }
    }
}

// One C function of the program: its listing labels and source lines.
struct function_rows {
    const char *name;
    const char *first, *body, *next; // labels: start, body start, the code after it
    uint32_t first_line, last_line;
};

// Line records of the functions: per function a record of line 0 (its
// symbol index, patched once known), then one per source line that has
// code.  Gives the index of each function's first record.
template <size_t N>
std::vector<size_t> add_line_records(program &p, const std::vector<code_line> &rows,
                                     const function_rows (&functions)[N], fx::coff_section &text) {
    std::vector<size_t> first_record;
    for (const function_rows &fn : functions) {
        first_record.push_back(text.lines.size());
        text.lines.push_back({0, 0, 0});
        uint32_t last = 0;
        for (size_t k = 0; k < rows.size(); k++) {
            const uint32_t a = p.address_of_row[k];
            if (!rows[k].text || a < p.at[fn.first] || a >= p.at[fn.next] || rows[k].line == last) continue;
            last = rows[k].line;
            text.lines.push_back({a, 0, last - fn.first_line + 1});
        }
    }
    return first_record;
}

// A file of an end-to-end case in tests/e2e: written with
// DSP_WRITE_E2E_FILES=1, and compared with the content either way.
inline void write_or_check_e2e_file(const std::string &name, const std::string &content) {
    const std::string path = std::string(DSP_SOURCE_DIR) + "/tests/e2e/" + name;
    if (getenv("DSP_WRITE_E2E_FILES")) std::ofstream(path, std::ios::binary) << content;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), content) << name;
}

// The load file: data words in sections 1 and 2, code in section 3 (p:$100),
// the C symbols of frames.c, the run-time routines as plain labels.
// Without `runtime_symbols` the routines "prolog" and "epilog" have no
// symbols (calls of them are plain calls to the frame analysis).
inline program make(const std::string &source_name = "frames.c", bool runtime_symbols = true) {
    using namespace fx;
    program p;
    assemble(p);
    p.file.opt[5] = origin;
    // Sections 1 and 2, a word of data each: the line lookups by address
    // find code from section 3 on.
    coff_section data{.name = ".dat", .address = 0x10, .space = 1, .flags = 0x40};
    data.words = {0};
    coff_section data2{.name = ".dat", .address = 0x11, .space = 1, .flags = 0x40};
    data2.words = {0};
    coff_section text{.name = ".txt", .address = origin};
    text.words = p.words;

    // Line records: per function a record of line 0 (its symbol index,
    // patched below), then one per source line that has code.
    const function_rows functions[] = {
        {.name = "main", .first = "main", .body = "main_b", .next = "f", .first_line = 5, .last_line = 11},
        {.name = "f", .first = "f", .body = "f_b", .next = "rec", .first_line = 12, .last_line = 16},
        {.name = "rec", .first = "rec", .body = "rec_b", .next = "g", .first_line = 17, .last_line = 22},
        {.name = "g", .first = "g", .body = "g_b", .next = "h", .first_line = 23, .last_line = 29},
        {.name = "h", .first = "h", .body = "h", .next = "end", .first_line = 30, .last_line = 33},
    };
    const std::vector<size_t> first_record = add_line_records(p, listing(), functions, text);

    auto &t = p.syms;
    t.c_file(source_name, 2);
    t.section_sym(".txt", 3, static_cast<uint32_t>(text.lines.size()));
    std::vector<int> entries;
    auto begin = [&](const function_rows &fn, size_t k) {
        uint32_t start = p.at[fn.first];
        int e = t.begin_function(fn.name, start, 3, ct_int, cs_extern, p.at[fn.next] - start,
                                 p.at[fn.body], fn.first_line, uint32_t(first_record[k]));
        entries.push_back(e);
    };
    auto end = [&](const function_rows &fn) {
        t.end_function(p.at[fn.next] - 1, fn.last_line - fn.first_line + 1, p.at[fn.next]);
    };
    // main: r at fp-1
    begin(functions[0], 0);
    t.begin_block(p.at["main_b"]);
    t.var("r", 0xffffffff, 1, 0, ct_int, cs_auto);
    t.end_block(p.at["f"] - 1);
    end(functions[0]);
    // f: z, x, y at fp-13, -12, -11; t at fp-10
    begin(functions[1], 1);
    t.var("x", uint32_t(-12), 1, 0, ct_int, cs_argument);
    t.var("y", uint32_t(-11), 1, 0, ct_int, cs_argument);
    t.var("z", uint32_t(-13), 1, 0, ct_int, cs_argument);
    t.begin_block(p.at["f_b"]);
    t.var("t", uint32_t(-10), 1, 0, ct_int, cs_auto);
    t.end_block(p.at["rec"] - 1);
    end(functions[1]);
    // rec: n at fp-1
    begin(functions[2], 2);
    t.var("n", uint32_t(-1), 1, 0, ct_int, cs_argument);
    t.begin_block(p.at["rec_b"]);
    t.end_block(p.at["g"] - 1);
    end(functions[2]);
    // g: n, m at fp-3, fp-2; s at fp-1 (i lives in the loop counter)
    begin(functions[3], 3);
    t.var("n", uint32_t(-3), 1, 0, ct_int, cs_argument);
    t.var("m", uint32_t(-2), 1, 0, ct_int, cs_argument);
    t.begin_block(p.at["g_b"]);
    t.var("s", uint32_t(-1), 1, 0, ct_int, cs_auto);
    t.end_block(p.at["h"] - 1);
    end(functions[3]);
    // h: a and b in registers 0 and 1 (a1, b1)
    begin(functions[4], 4);
    t.var("a", 0, 0, 0, ct_int, cs_register_param);
    t.var("b", 1, 0, 0, ct_int, cs_register_param);
    t.begin_block(p.at["h"]);
    t.end_block(p.at["end"] - 1);
    end(functions[4]);

    // The start-up code and the run-time routines: plain labels, after the
    // last function.
    t.sym("start", p.at["start"], 0, 3, 0, cs_extern);
    if (runtime_symbols) {
        t.sym("prolog", p.at["prolog"], 0, 3, 0, cs_extern);
        t.sym("epilog", p.at["epilog"], 0, 3, 0, cs_extern);
    }

    for (size_t k = 0; k < first_record.size(); k++)
        text.lines[first_record[k]][0] = uint32_t(entries[k]);
    p.file.sections = {data, data2, text};
    return p;
}

inline fx::bytes build(program &p) {
    return p.syms.finish(p.file);
}

} // namespace cframes
