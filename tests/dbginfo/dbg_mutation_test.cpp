// Seeded mutation of the symbol table, string table and line-number records
// of a generated program (now and then of the whole file), read as debug
// information and then used as a user would: symbols by name from several
// pcs and by address, the source file and line of an address, line
// references.  A refused file leaves the device without tables and an error
// pending; an accepted one answers every lookup within its own tables.
#include <gtest/gtest.h>

#include <chrono>

#include "kernel/dexp.h"
#include "commands/dbg_info.h"
#include "commands/src_ref.h"
#include "commands/src_view.h"
#include "commands/sym_lookup.h"
#include "dbg_fixture.h"
#include "fuzz_mutate.h"

using dbgt::DbgTest;

namespace {

struct seed {
    std::vector<uint8_t> bytes;
    size_t tables = 0;  // offset of the line records; the debug tables follow
    size_t symbols = 0; // offset of the symbol table
    size_t sections = 0; // offset of the section headers
    std::vector<uint32_t> picks; // indexes, counts, offsets and codes of the file
    bool elf = false;
};

seed seed_of(dbgt::program p)
{
    seed s;
    s.bytes = p.syms.finish(p.file);
    s.tables = p.file.line_offset;
    s.symbols = p.file.symbol_offset;
    s.sections = 28 + p.file.opt_size;
    const uint32_t nsyms = static_cast<uint32_t>(p.file.symbols.size());
    for (uint32_t i = 0; i <= nsyms + 1; i++)
        s.picks.push_back(i);
    for (uint32_t c : {13u, 101u, 103u, 106u, 200u, 201u, 202u, 203u, 210u, 211u, 212u, 213u,
                       214u, 215u, 0x20u, 0x30u, 0x400u, 0x800u, 0x1000u, 0x1820u})
        s.picks.push_back(c);
    const uint32_t strings = static_cast<uint32_t>(p.file.strings.size()) + 4;
    for (uint32_t v : {strings - 1, strings, strings + 1, p.file.line_offset,
                       p.file.line_offset + 12, p.file.symbol_offset, 0x100u, 0x105u, 0x200u,
                       0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu})
        s.picks.push_back(v);
    return s;
}

std::vector<seed> seeds()
{
    std::vector<seed> out;
    out.push_back(seed_of(dbgt::make_program()));

    // An overlay section with a macro expansion and a nested scope, and a
    // source file named through the string table.
    auto p = dbgt::make_program();
    fx::coff_section s6{.name = ".txt", .address = 0x180, .flags = 0x1820};
    s6.words.assign(4, 0);
    s6.lines = {{0, 0, 0}, {0x180, 0, 1}, {0x182, 0, 2}};
    p.file.sections.push_back(s6);
    auto &t = p.syms;
    t.file("a_source_file_with_a_long_name.asm");
    t.begin_scope("MAC");
    t.sym(".bm", t.str("mymacro"), 0, 0, 0, 203);
    t.sym("", 0, 0, 6, 0, 202);
    t.sym(".es", 0, 0, 0, 0, 202);
    t.function("mfun", 0x180, 0, 6, 213, 5, 2, 0);
    t.sym("mlab", 0x182, 0, 6, 0, 215);
    t.sym(".em", 0, 0, 0, 0, 203);
    t.begin_scope("INNER"); // a scope within a scope
    t.sym("inner", 0x183, 0, 6, 0, 213);
    t.sym("l1", 0x183, 0, 6, 0, 214);
    t.end_scope();
    t.end_scope();
    out.push_back(seed_of(p));

    // ELF symbols with a file symbol, read with the device's ELF flag.
    fx::elf_file e;
    e.segments.push_back({.vaddr = 0x40, .data = {1, 2, 3, 4}, .memsz = 4});
    e.symbols = {{.name = "main.asm", .value = 0, .bind = 0, .type = 4},
                 {.name = "main", .value = 0x40, .bind = 1, .type = 2},
                 {.name = "a_long_elf_symbol", .value = 0x42, .bind = 1, .type = 1},
                 {.name = "loop", .value = 0x43, .bind = 0, .type = 0}};

    seed es;
    es.bytes = e.build();
    es.elf = true;
    out.push_back(es);
    return out;
}

// Whole-file damage now and then; mostly damage to the tables: random
// bytes, or words of the symbol, line and section records set to values
// that mean something to the reader.
std::vector<uint8_t> mutate(const seed &s, fuzz_rng &rng)
{
    if (s.elf || rng.below(4) == 0)
        return fuzz_mutate(s.bytes, rng);
    std::vector<uint8_t> b = s.bytes;
    switch (rng.below(4)) {
    case 0:
        fuzz_mutate_records(b, rng, s.symbols, 32, s.picks);
        break;
    case 1:
        fuzz_mutate_records(b, rng, s.tables, 12, s.picks);
        fuzz_mutate_records(b, rng, s.symbols, 32, s.picks);
        break;
    case 2: {
        std::vector<uint8_t> tail(b.begin() + long(s.tables), b.end());
        b.resize(s.tables);
        tail = fuzz_mutate(tail, rng);
        b.insert(b.end(), tail.begin(), tail.end());
        break;
    }
    default: {
        // Line counts and offsets of the section headers.
        std::vector<uint8_t> head(b.begin(), b.begin() + long(s.tables));
        fuzz_mutate_records(head, rng, s.sections, 52, s.picks);
        std::copy(head.begin(), head.end(), b.begin());
        break;
    }
    }
    return b;
}

constexpr const char *names[] = {
    "start", "loop", "MAIN@loop", "UTIL@loop", "global@loop", "@loop", "helper", "shared",
    "buf", "_l1", "_mlab", "mfun", "konst", "MAC@mlab", "nosuch", "a_very_long_global_name",
    "", "@", "_", "MAIN@", "inner", "INNER@inner", "MAC@inner",
};
constexpr uint32_t pcs[] = {0x100, 0x106, 0x181, 0x200, 0x204, 0x300, 0};
constexpr const char *line_refs[] = {
    "main.asm@11", "12", "@13", "util.asm@4", "a_source_file_with_a_long_name.asm@6", "@999999999"};

// The lookups of a session on the tables just read; every answer lies
// within the tables.
void use_tables(const std::string &what)
{
    dbg_info *d = dbg_cur();
    ASSERT_NE(d, nullptr) << what;
    for (uint32_t pc : pcs) {
        cur_dev_state->pc = pc;
        for (const char *n : names) {
            dexp_value v{};
            int found = coff_lookup_symbol(n, &v);
            ASSERT_TRUE(found == 0 || found == 1) << what << n;
        }
        for (int32_t space : {0, 1}) {
            for (uint32_t delta : {0u, 1u, 3u, 0x10u}) {
                uint32_t a = (space ? 0x10 : pc) + delta;
                const char *text = coff_format_symbolic_address(space, a);
                ASSERT_LT(strlen(text), 300u) << what;
                int f = coff_source_file_index_at(a, space);
                ASSERT_TRUE(f >= -1 && f < d->nfiles) << what << f;
                ASSERT_NE(coff_source_file_name_at(a, space), nullptr) << what;
                int li = coff_line_index_at_address(a, space);
                ASSERT_TRUE(li >= -1 && li < static_cast<int64_t>(d->nlines)) << what << li;
                coff_line_at_address(a, space);
            }
        }
        for (const char *ref : line_refs) {
            dexp_value v{};
            uint32_t line = 0;
            src_line_to_address(ref, &v, &line);
        }
        for (int n = -1; n < 4; n++)
            src_file_path(n);
        for (int sec = 0; sec < 9; sec++)
            coff_section_block_symbol(sec);
        coff_find_global_symbol("helper");
        // The views that follow the pc.
        for (int mode : {1, 2}) {
            if (pc != 0x106 && pc != 0x181)
                break;
            cur_dev_debug->view_mode = mode;
            for (int scroll : {src_view_show_pc, 5, -40})
                src_show_current_line_status(scroll);
        }
    }
}

} // namespace

TEST_F(DbgTest, MutatedTablesAreRefusedOrSafeToUse) {
    const auto all = seeds();
    gui_screen_reset(12, 80, 10);
    // The seeds themselves read and answer.
    for (const seed &s : all) {
        dev_set_elf_flag(0, s.elf);
        write("prog.cld", s.bytes);
        ASSERT_EQ(coff_read_debug_info(0, path("prog.cld").c_str()), 0) << dexp_last_error;
        use_tables("seed");
    }
    fuzz_rng rng(fuzz_seed(0x444247));
    const int n = fuzz_iterations(600);
    for (int i = 0; i < n; i++) {
        const seed &s = all[rng.below(all.size())];
        auto b = mutate(s, rng);
        dev_set_elf_flag(0, s.elf);
        write("prog.cld", b);
        const std::string what = "case " + std::to_string(i) + ": ";
        dexp_last_error[0] = 0;
        headless_clear();
        auto t0 = std::chrono::steady_clock::now();
        const dbg_info *before = dbg_cur();
        int r = coff_read_debug_info(0, path("prog.cld").c_str());
        if (r != 0) {
            // Refused: the tables read before stay, and the reason is pending.
            ASSERT_EQ(r, -1) << what;
            ASSERT_EQ(dbg_cur(), before) << what;
            ASSERT_TRUE(dexp_last_error[0] || !headless_transcript().empty())
                << what << transcript();
        } else if (dbg_cur()) {
            use_tables(what);
        }
        if (HasFatalFailure()) {
            write("failing_case.cld", b);
            break;
        }
        // A generous bound: a damaged table must not make a walk run on.
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(secs, 5.0) << what;
    }
    gui_screen_reset(24, 80, 21);
}
