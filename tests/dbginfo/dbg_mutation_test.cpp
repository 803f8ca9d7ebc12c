// Seeded mutation of the symbol table, string table and line-number records
// of a generated program (now and then of the whole file), read as debug
// information and then used as a user would: symbols by name from several
// pcs and by address, the source file and line of an address, line
// references.  A refused file leaves the device without tables and an error
// pending; an accepted one answers every lookup within its own tables.
#include <gtest/gtest.h>

#include <chrono>

#include "asm/dexp.h"
#include "commands/dbg_info.h"
#include "commands/src_ref.h"
#include "commands/sym_lookup.h"
#include "dbg_fixture.h"
#include "fuzz_mutate.h"

using dbgt::DbgTest;

namespace {

struct seed {
    std::vector<uint8_t> bytes;
    size_t tables; // offset of the line records; the debug tables follow
    bool elf = false;
};

seed seed_of(dbgt::program p)
{
    seed s;
    s.bytes = p.syms.finish(p.file);
    s.tables = p.file.line_offset;
    return s;
}

std::vector<seed> seeds()
{
    std::vector<seed> out;
    out.push_back(seed_of(dbgt::make_program()));

    // A macro expansion section and a source file named through the
    // string table.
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
    t.end_scope();
    out.push_back(seed_of(p));

    // ELF symbols with a file symbol, read with the device's ELF flag.
    fx::elf_file e;
    e.segments.push_back({.vaddr = 0x40, .data = {1, 2, 3, 4}, .memsz = 4});
    e.symbols = {{.name = "main.asm", .value = 0, .bind = 0, .type = 4},
                 {.name = "main", .value = 0x40, .bind = 1, .type = 2},
                 {.name = "a_long_elf_symbol", .value = 0x42, .bind = 1, .type = 1},
                 {.name = "loop", .value = 0x43, .bind = 0, .type = 0}};
    out.push_back({.bytes = e.build(), .tables = 0, .elf = true});
    return out;
}

std::vector<uint8_t> mutate(const seed &s, fuzz_rng &rng)
{
    if (rng.below(4) == 0 || s.tables == 0 || s.tables >= s.bytes.size())
        return fuzz_mutate(s.bytes, rng);
    std::vector<uint8_t> head(s.bytes.begin(), s.bytes.begin() + long(s.tables));
    std::vector<uint8_t> tail(s.bytes.begin() + long(s.tables), s.bytes.end());
    tail = fuzz_mutate(tail, rng);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

constexpr const char *names[] = {
    "start", "loop", "MAIN@loop", "UTIL@loop", "global@loop", "@loop", "helper", "shared",
    "buf", "_l1", "_mlab", "mfun", "konst", "MAC@mlab", "nosuch", "a_very_long_global_name",
    "", "@", "_", "MAIN@",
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
            ASSERT_TRUE(found >= 0 && found < d->nsyms) << what << n;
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
    }
}

} // namespace

TEST_F(DbgTest, MutatedTablesAreRefusedOrSafeToUse) {
    const auto all = seeds();
    // The seeds themselves read and answer.
    for (const seed &s : all) {
        dev_set_elf_flag(0, s.elf);
        write("prog.cld", s.bytes);
        ASSERT_EQ(coff_read_debug_info(0, path("prog.cld").c_str()), 0) << dexp_last_error;
        use_tables("seed");
    }
    fuzz_rng rng(0x444247);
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
        int r = coff_read_debug_info(0, path("prog.cld").c_str());
        if (r != 0) {
            // Refused: no tables left behind, and the reason is pending.
            ASSERT_EQ(r, -1) << what;
            ASSERT_EQ(dbg_cur(), nullptr) << what;
            ASSERT_TRUE(dexp_last_error[0] || !headless_transcript().empty())
                << what << transcript();
        } else if (dbg_cur()) {
            use_tables(what);
        }
        if (HasFatalFailure()) {
            write("failing_case.cld", b);
            return;
        }
        // A generous bound: a damaged table must not make a walk run on.
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_LT(secs, 5.0) << what;
    }
}
