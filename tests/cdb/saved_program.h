// A "compiled C" program whose callee saves a register that holds its
// caller's register variable (the end-to-end case cdb_saved, whose load
// file CdbSavedEndToEnd.WriteOrCheckLoadFile checks).  Laid out as in
// frames_program.h: r6 the C stack pointer in x memory, return addresses
// on the hardware stack, results in a1.
//
//   saved.c                                 code
//    1 int leaf(void);                      main  r lives in r1
//    2 int main()                           leaf  q lives in r1 too: the
//    3 {                                          prologue pushes r1 to
//    4     register int r = 5;                    x:(r6)+, the epilogue
//    5     r = r + leaf();                        pops it back
//    6     for (;;) ;
//    7 }
//    8 int leaf()
//    9 {
//   10     register int q = 9;
//   11     return q;
//   12 }
#pragma once

#include "frames_program.h"

namespace csaved {

using cframes::code_line;

// clang-format off
inline const std::vector<code_line> &listing() {
    static const std::vector<code_line> rows = {
        {.label = "start",  .text = "move #>$40,r6",      .line = 0},
        {.label = nullptr,  .text = "jsr >@main",         .line = 0},
        {.label = "stop",   .text = "jmp @stop",          .line = 0},
        {.label = "main",   .text = "move #>5,r1",        .line = 4},
        {.label = nullptr,  .text = "jsr >@leaf",         .line = 5},
        {.label = "main_r", .text = "move r1,x0",         .line = 5},
        {.label = nullptr,  .text = "add x0,a",           .line = 5},
        {.label = nullptr,  .text = "move a1,r1",         .line = 5},
        {.label = "main_l", .text = "jmp @main_l",        .line = 6},
        {.label = "leaf",   .text = "move r1,x:(r6)+",    .line = 8},
        {.label = "leaf_b", .text = "move #>9,r1",        .line = 10},
        {.label = "leaf_r", .text = "move r1,a",          .line = 11},
        {.label = nullptr,  .text = "move (r6)-",         .line = 12},
        {.label = nullptr,  .text = "move x:(r6),r1",     .line = 12},
        {.label = nullptr,  .text = "rts",                .line = 12},
        {.label = "end",    .text = nullptr,              .line = 0},
    };
    return rows;
}
// clang-format on

inline const char source[] =
    "int leaf(void);\n"
    "int main()\n"
    "{\n"
    "    register int r = 5;\n"
    "    r = r + leaf();\n"
    "    for (;;) ;\n"
    "}\n"
    "int leaf()\n"
    "{\n"
    "    register int q = 9;\n"
    "    return q;\n"
    "}\n";

constexpr uint32_t reg_r1 = 7; // register number of r1 on this core

inline cframes::program make(const std::string &source_name = "saved.c") {
    using namespace fx;
    cframes::program p;
    cframes::assemble(p, listing());
    p.file.opt[5] = cframes::origin;
    // Two data sections, as in frames_program.h: the line lookups by
    // address find code from section 3 on.
    coff_section data{.name = ".dat", .address = 0x10, .space = 1, .flags = 0x40};
    data.words = {0};
    coff_section data2{.name = ".dat", .address = 0x11, .space = 1, .flags = 0x40};
    data2.words = {0};
    coff_section text{.name = ".txt", .address = cframes::origin};
    text.words = p.words;
    const cframes::function_rows functions[] = {
        {.name = "main", .first = "main", .body = "main", .next = "leaf", .first_line = 2, .last_line = 7},
        {.name = "leaf", .first = "leaf", .body = "leaf_b", .next = "end", .first_line = 8, .last_line = 12},
    };
    const std::vector<size_t> first_record = cframes::add_line_records(p, listing(), functions, text);
    auto &t = p.syms;
    t.c_file(source_name, 2);
    t.section_sym(".txt", 3, static_cast<uint32_t>(text.lines.size()));
    std::vector<int> entries;
    for (size_t k = 0; k < 2; k++) {
        const cframes::function_rows &fn = functions[k];
        const uint32_t start = p.at[fn.first];
        entries.push_back(t.begin_function(fn.name, start, 3, ct_int, cs_extern, p.at[fn.next] - start,
                                           p.at[fn.body], fn.first_line, uint32_t(first_record[k])));
        t.begin_block(p.at[fn.body]);
        t.var(k == 0 ? "r" : "q", reg_r1, 0, 0, ct_int, cs_register);
        t.end_block(p.at[fn.next] - 1);
        t.end_function(p.at[fn.next] - 1, fn.last_line - fn.first_line + 1, p.at[fn.next]);
    }
    t.sym("start", p.at["start"], 0, 3, 0, cs_extern);
    for (size_t k = 0; k < first_record.size(); k++)
        text.lines[first_record[k]][0] = uint32_t(entries[k]);
    p.file.sections = {data, data2, text};
    return p;
}

} // namespace csaved
