// A "compiled C" program of two source files for the end-to-end cases of
// C run control, frames and profiles on a multi-file program (cdb_multi,
// whose load file CdbMultiEndToEnd.WriteOrCheckLoadFile checks).  Laid out
// as in frames_program.h: r6 the C stack pointer in x memory (model 2),
// return addresses on the hardware stack, the first argument in a1, the
// result in a1.  Each file ends with a function that calls others, and
// the last function of the table is recursive:
//
//   cdb_multi_main.c                   cdb_multi_util.c
//    1 int total(int n);                1 int twice(int v);
//    2 int scale(int v);                2 int scale(int v)
//    3 int count;                       3 {
//    4 int main()                       4     return v + v;
//    5 {                                5 }
//    6     int r;                       6 int total(int n)
//    7     r = total(3);                7 {
//    8     count = r;                   8     int s;
//    9     for (;;) ;                   9     if (n > 0)
//   10 }                               10         s = total(n - 1) + twice(n);
//   11 int twice(int v)                11     else
//   12 {                               12         s = 0;
//   13     int t = scale(v);           13     return s;
//   14     return t + scale(v);        14 }
//   15 }
//
//   main   1 local (r fp-1)
//   twice  pushes ssh, v and t: return address fp-3, v fp-2, t fp-1
//   scale  a leaf, v in a1
//   total  n6 = 2; jsr prolog: n fp-11, s fp-10, return address fp-9;
//          leaves through epilog
//
// Sections: 1 and 2 .dat x:$10 (count) and x:$11; 3 .txt p:$100 the
// start-up code, the run-time routines and cdb_multi_main.c; 4 .txt right
// after it, cdb_multi_util.c.  main() leaves count = total(3) = 24.
#pragma once

#include "frames_program.h"

namespace cmulti {

using cframes::code_line;

// clang-format off
inline const std::vector<code_line> &listing() {
    static const std::vector<code_line> rows = {
        {.label = "start",   .text = "move #>$40,r6",      .line = 0},
        {.label = nullptr,   .text = "jsr >@main",         .line = 0},
        {.label = "stop",    .text = "jmp @stop",          .line = 0},
        {.label = "prolog",  .text = "move (r6)+n6",       .line = 0},
        {.label = nullptr,   .text = "movec ssh,r1",       .line = 0},
        {.label = nullptr,   .text = "movec ssh,x:(r6)+",  .line = 0},
        {.label = nullptr,   .text = "move #8,n6",         .line = 0},
        {.label = nullptr,   .text = "move (r6)+n6",       .line = 0},
        {.label = nullptr,   .text = "movec r1,ssh",       .line = 0},
        {.label = nullptr,   .text = "rts",                .line = 0},
        {.label = "epilog",  .text = "lua (r6-8),r6",      .line = 0},
        {.label = nullptr,   .text = "move (r6)-",         .line = 0},
        {.label = nullptr,   .text = "movec x:(r6),ssh",   .line = 0},
        {.label = nullptr,   .text = "move (r6)-n6",       .line = 0},
        {.label = nullptr,   .text = "rts",                .line = 0},
        // cdb_multi_main.c
        {.label = "main",    .text = "move (r6)+",         .line = 4},
        {.label = "main_b",  .text = "move #>3,a",         .line = 7},
        {.label = nullptr,   .text = "jsr >@total",        .line = 7},
        {.label = "main_r",  .text = "move a1,x:(r6-1)",   .line = 7},
        {.label = nullptr,   .text = "move a1,x:>$10",     .line = 8},
        {.label = "main_l",  .text = "jmp @main_l",        .line = 9},
        {.label = "twice",   .text = "movec ssh,x:(r6)+",  .line = 11},
        {.label = nullptr,   .text = "move a1,x:(r6)+",    .line = 11},
        {.label = nullptr,   .text = "move (r6)+",         .line = 11},
        {.label = "twice_b", .text = "move x:(r6-2),a",    .line = 13},
        {.label = nullptr,   .text = "jsr >@scale",        .line = 13},
        {.label = "twice_r", .text = "move a1,x:(r6-1)",   .line = 13},
        {.label = nullptr,   .text = "move x:(r6-2),a",    .line = 14},
        {.label = nullptr,   .text = "jsr >@scale",        .line = 14},
        {.label = "twice_s", .text = "move x:(r6-1),b",    .line = 14},
        {.label = nullptr,   .text = "add b,a",            .line = 14},
        {.label = nullptr,   .text = "move (r6)-",         .line = 15},
        {.label = nullptr,   .text = "move (r6)-",         .line = 15},
        {.label = nullptr,   .text = "move (r6)-",         .line = 15},
        {.label = nullptr,   .text = "movec x:(r6),ssh",   .line = 15},
        {.label = nullptr,   .text = "rts",                .line = 15},
        // cdb_multi_util.c
        {.label = "scale",   .text = "move a1,x0",         .line = 4},
        {.label = nullptr,   .text = "add x0,a",           .line = 4},
        {.label = nullptr,   .text = "rts",                .line = 5},
        {.label = "total",   .text = "move #2,n6",         .line = 6},
        {.label = nullptr,   .text = "jsr >@prolog",       .line = 6},
        {.label = "total_b", .text = "move a1,x:(r6-$b)",  .line = 9},
        {.label = nullptr,   .text = "tst a",              .line = 9},
        {.label = nullptr,   .text = "jle @total_0",       .line = 9},
        {.label = nullptr,   .text = "move #>1,x0",        .line = 10},
        {.label = nullptr,   .text = "sub x0,a",           .line = 10},
        {.label = nullptr,   .text = "jsr >@total",        .line = 10},
        {.label = "total_r", .text = "move a1,x:(r6-$a)",  .line = 10},
        {.label = nullptr,   .text = "move x:(r6-$b),a",   .line = 10},
        {.label = nullptr,   .text = "jsr >@twice",        .line = 10},
        {.label = "total_t", .text = "move x:(r6-$a),b",   .line = 10},
        {.label = nullptr,   .text = "add b,a",            .line = 10},
        {.label = nullptr,   .text = "move a1,x:(r6-$a)",  .line = 10},
        {.label = nullptr,   .text = "jmp @total_x",       .line = 10},
        {.label = "total_0", .text = "clr a",              .line = 12},
        {.label = nullptr,   .text = "move a1,x:(r6-$a)",  .line = 12},
        {.label = "total_x", .text = "move x:(r6-$a),a",   .line = 13},
        {.label = nullptr,   .text = "move #2,n6",         .line = 14},
        {.label = nullptr,   .text = "jmp >@epilog",       .line = 14},
        {.label = "end",     .text = nullptr,              .line = 0},
    };
    return rows;
}
// clang-format on

inline const char main_source[] =
    "int total(int n);\n"
    "int scale(int v);\n"
    "int count;\n"
    "int main()\n"
    "{\n"
    "    int r;\n"
    "    r = total(3);\n"
    "    count = r;\n"
    "    for (;;) ;\n"
    "}\n"
    "int twice(int v)\n"
    "{\n"
    "    int t = scale(v);\n"
    "    return t + scale(v);\n"
    "}\n";

inline const char util_source[] =
    "int twice(int v);\n"
    "int scale(int v)\n"
    "{\n"
    "    return v + v;\n"
    "}\n"
    "int total(int n)\n"
    "{\n"
    "    int s;\n"
    "    if (n > 0)\n"
    "        s = total(n - 1) + twice(n);\n"
    "    else\n"
    "        s = 0;\n"
    "    return s;\n"
    "}\n";

inline cframes::program make(const std::string &main_name = "cdb_multi_main.c",
                             const std::string &util_name = "cdb_multi_util.c") {
    using namespace fx;
    cframes::program p;
    const std::vector<code_line> &rows = listing();
    cframes::assemble(p, rows);
    p.file.opt[5] = cframes::origin;
    coff_section data{.name = ".dat", .address = 0x10, .space = 1, .flags = 0x40};
    data.words = {0};
    coff_section data2{.name = ".dat", .address = 0x11, .space = 1, .flags = 0x40};
    data2.words = {0};
    const uint32_t split = p.at["scale"];
    coff_section text3{.name = ".txt", .address = cframes::origin};
    coff_section text4{.name = ".txt", .address = split};
    text3.words.assign(p.words.begin(), p.words.begin() + (split - cframes::origin));
    text4.words.assign(p.words.begin() + (split - cframes::origin), p.words.end());

    const cframes::function_rows main_fns[] = {
        {.name = "main", .first = "main", .body = "main_b", .next = "twice", .first_line = 4, .last_line = 10},
        {.name = "twice", .first = "twice", .body = "twice_b", .next = "scale", .first_line = 11, .last_line = 15},
    };
    const cframes::function_rows util_fns[] = {
        {.name = "scale", .first = "scale", .body = "scale", .next = "total", .first_line = 2, .last_line = 5},
        {.name = "total", .first = "total", .body = "total_b", .next = "end", .first_line = 6, .last_line = 14},
    };
    const std::vector<size_t> main_records = cframes::add_line_records(p, rows, main_fns, text3);
    const std::vector<size_t> util_records = cframes::add_line_records(p, rows, util_fns, text4);

    auto &t = p.syms;
    std::vector<int> main_entries, util_entries;
    auto begin = [&](const cframes::function_rows &fn, int section, uint32_t first_record,
                     std::vector<int> &entries) {
        const uint32_t start = p.at[fn.first];
        entries.push_back(t.begin_function(fn.name, start, section, ct_int, cs_extern, p.at[fn.next] - start,
                                           p.at[fn.body], fn.first_line, first_record));
    };
    auto end = [&](const cframes::function_rows &fn) {
        t.end_function(p.at[fn.next] - 1, fn.last_line - fn.first_line + 1, p.at[fn.next]);
    };

    t.c_file(main_name, 2);
    t.section_sym(".txt", 3, static_cast<uint32_t>(text3.lines.size()));
    t.var("count", 0x10, 1, 1, ct_int, cs_extern);
    // main: r at fp-1
    begin(main_fns[0], 3, uint32_t(main_records[0]), main_entries);
    t.begin_block(p.at["main_b"]);
    t.var("r", uint32_t(-1), 1, 0, ct_int, cs_auto);
    t.end_block(p.at["twice"] - 1);
    end(main_fns[0]);
    // twice: v at fp-2, t at fp-1
    begin(main_fns[1], 3, uint32_t(main_records[1]), main_entries);
    t.var("v", uint32_t(-2), 1, 0, ct_int, cs_argument);
    t.begin_block(p.at["twice_b"]);
    t.var("t", uint32_t(-1), 1, 0, ct_int, cs_auto);
    t.end_block(p.at["scale"] - 1);
    end(main_fns[1]);

    t.c_file(util_name, 2);
    t.section_sym(".txt", 4, static_cast<uint32_t>(text4.lines.size()));
    // scale: v in a1 (register 0)
    begin(util_fns[0], 4, uint32_t(util_records[0]), util_entries);
    t.var("v", 0, 0, 0, ct_int, cs_register_param);
    t.begin_block(p.at["scale"]);
    t.end_block(p.at["total"] - 1);
    end(util_fns[0]);
    // total: n at fp-11, s at fp-10
    begin(util_fns[1], 4, uint32_t(util_records[1]), util_entries);
    t.var("n", uint32_t(-11), 1, 0, ct_int, cs_argument);
    t.begin_block(p.at["total_b"]);
    t.var("s", uint32_t(-10), 1, 0, ct_int, cs_auto);
    t.end_block(p.at["end"] - 1);
    end(util_fns[1]);

    // The start-up code and the run-time routines: plain labels.
    t.sym("start", p.at["start"], 0, 3, 0, cs_extern);
    t.sym("prolog", p.at["prolog"], 0, 3, 0, cs_extern);
    t.sym("epilog", p.at["epilog"], 0, 3, 0, cs_extern);

    for (size_t k = 0; k < main_records.size(); k++)
        text3.lines[main_records[k]][0] = uint32_t(main_entries[k]);
    for (size_t k = 0; k < util_records.size(); k++)
        text4.lines[util_records[k]][0] = uint32_t(util_entries[k]);
    p.file.sections = {data, data2, text3, text4};
    return p;
}

} // namespace cmulti
