// Seeded mutation of the generated C program's symbols and line records,
// used through every C lookup: damaged load files read by the debug-
// information reader, and (since the reader refuses much of that) the
// C debugger's symbol copy and line records damaged directly in memory,
// with indexes, classes, counts and offsets where random bytes seldom
// hit one.  Every answer must lie within the table, and every walk must
// end.  Also: the end-to-end case's load file is the generator's.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/dexp.h"
#include "commands/sym_lookup.h"
#include "fuzz_mutate.h"
#include "sym_fixture.h"

namespace {

// The program description stays beside its built bytes because the mutations need its symbol
// count, string size and symbol offset to aim at meaningful places.
struct seed {
    cprog::program prog;
    fx::bytes bytes;
};

std::vector<seed> seeds() {
    std::vector<seed> out;
    for (cprog::options o : {cprog::options{}, cprog::options{.model = 3, .nest_depth = 4}}) {
        seed s{cprog::make(o), {}};
        s.bytes = cprog::build(s.prog);
        out.push_back(std::move(s));
    }
    return out;
}

// Collects the values that damage is drawn from: numbers that can pass for a symbol index, a code
// or a string offset, so a damaged field often leads somewhere plausible instead of being rejected
// at once.
std::vector<uint32_t> picks_of(const seed &s) {
    std::vector<uint32_t> v;
    const uint32_t n = uint32_t(s.prog.file.symbols.size());
    // Runs two past the last index: with 10 symbols it adds 0 to 11, where 10 and 11 are just
    // outside the table.
    for (uint32_t i = 0; i <= n + 1; i++)
        v.push_back(i);
    for (uint32_t c : {1u, 2u, 3u, 4u, 8u, 9u, 10u, 12u, 13u, 15u, 16u, 17u, 18u, 19u, 100u, 101u, 102u,
                       103u, 200u, 0xffffffffu, 0xfffffffeu, 0x20u, 0x24u, 0x30u, 0x34u, 0x14u, 0xf4u,
                       0x104u, 0x108u, 0x200u, 0x208u, 0x210u, 0x7fffffffu, 0x80000000u})
        v.push_back(c);
    // String offsets in COFF count from the table's 4-byte length field, hence the 4. With 20
    // bytes of strings the picks are 3, 4, 23, 24 and 25, on both sides of each end.
    const uint32_t strings = uint32_t(s.prog.file.strings.size()) + 4;
    for (uint32_t off : {3u, 4u, strings - 1, strings, strings + 1})
        v.push_back(off);
    return v;
}

const char *const names[] = {"v",     "count", "inner", "deep", "sib", "pp",   "hidden", "secret_counter",
                             "shared", "add",  "twice", "sum",  "a",   "leaf", "point",  "num",
                             "color", "green", "x",     "main", "",    "F"};
const uint32_t pcs[] = {0x100, 0x102, 0x104, 0x105, 0x107, 0x183, 0x186, 0x188, 0x190, 0, 0xffffffff};
const char *const file_texts[] = {"ma@x", "util@x", "@x", "x", "src@", "lib/util_functions.c@x"};
const int32_t classes[] = {1, 2, 3, 4, 10, 12, 13, 15, 16};

// Every C lookup on the current tables; answers lie within them.
void use_tables(const std::string &what) {
    const dbg_info *d = dbg_cur();
    const int32_t n = d ? d->nsyms : 0;
    // -1 means "none" and is accepted. Without tables n is 0, so -1 is then the one answer that
    // passes.
    auto in_table = [&](int32_t i) { return i >= -1 && i < n; };
    for (uint32_t pc : pcs) {
        cur_dev_state->pc = pc;
        for (const char *name : names) {
            // Cleared before each name, so the scope checked and passed on below cannot be left
            // over from an earlier lookup.
            cdb_scope_block = cdb_scope_func = -1;
            ASSERT_TRUE(in_table(cdb_lookup_identifier(name))) << what << name;
            ASSERT_TRUE(in_table(cdb_scope_block) && in_table(cdb_scope_func)) << what;
            cdb_scope_active(cdb_scope_func, cdb_scope_block);
            for (int32_t c : classes)
                ASSERT_TRUE(in_table(cdb_lookup_symbol_class(name, c))) << what;
            if (cdb_node *node = cdb_identifier_node(name)) (void)node;
            cdb_nodes_parse_failed();
        }
        int32_t f = cdb_function_at(pc);
        ASSERT_TRUE(in_table(f)) << what;
        // f may be -1 here; these lookups must cope with that as well as with a damaged function
        // entry.
        ASSERT_TRUE(in_table(cdb_function_bf(f)) && in_table(cdb_function_ef(f)) &&
                    in_table(cdb_function_end_entry(f)) && in_table(cdb_function_scope_at(pc)))
            << what;
        cdb_function_body_address(pc);
        // Damaged block links can form a cycle. The count turns an endless walk into a failure at
        // the 300th block, well above the 255 nested levels that the scope tests expect to work.
        int32_t depth = 0;
        for (int32_t b = cdb_block_at(pc); b != -1; b = cdb_enclosing_block(b)) {
            ASSERT_TRUE(in_table(b)) << what;
            ASSERT_LT(++depth, 300) << what;
        }
        for (uint32_t delta : {0u, 1u, 2u})
            cdb_is_line_address(pc + delta);
        for (const char *text : file_texts) {
            int file = cdb_find_file_symbol(text);
            ASSERT_TRUE(in_table(file)) << what << text;
            ASSERT_TRUE(in_table(cdb_find_function_in_file("main", file))) << what;
            ASSERT_TRUE(in_table(cdb_find_function_in_file("twice", file))) << what;
        }
        for (const char *ref : {"ma@main", "util@twice", "twice", "@add"}) {
            dexp_value v{};
            int found = coff_lookup_symbol(ref, &v); // 0: none
            // Zero needs its own test because this lookup returns it for "not found", and
            // in_table(0) is false when the table is empty.
            ASSERT_TRUE(found == 0 || in_table(found)) << what << ref;
        }
    }
    // Starts at -1 and includes n, so each lookup by index also gets the nearest invalid index on
    // either side.
    for (int32_t i = -1; i <= n; i++) {
        cdb_symbol_name(i);
        cdb_value v{};
        cdb_value_from_symbol(&v, i);
        ASSERT_TRUE(in_table(cdb_find_member(i, "x")) && in_table(cdb_next_member(i)) &&
                    in_table(cdb_enum_tag_of(i)) && in_table(cdb_enum_member_by_value(i, 5)) &&
                    in_table(cdb_enclosing_block(i)))
            << what;
        cdb_tag_size(i);
        for (int32_t j : {i, i + 1, 3, 17, 40, n - 1})
            for (cdb_type t : {8u, 9u, 10u, 0x18u})
                cdb_types_compatible(t, i, t, j);
    }
    cdb_set_data_space();
    int s = cdb_data_space();
    ASSERT_TRUE(s >= 1 && s <= 3) << what;
}

// Overwrites one to four words of the symbol copy or the line records.
void damage_in_memory(dbg_info *d, fuzz_rng &rng, const std::vector<uint32_t> &picks) {
    int rounds = 1 + int(rng.below(4));
    for (int k = 0; k < rounds; k++) {
        // About one round in five damages a line record. Without line records the round falls
        // through to a symbol, so it still changes something.
        if (rng.below(5) == 0 && d->nlines) {
            coff_lineno &l = d->lines[rng.below(d->nlines)];
            uint32_t w = picks[rng.below(picks.size())];
            // Either half of the record may be hit. A line number becomes 0 about one time in
            // three, which makes the reader take the address field for a symbol index.
            if (rng.below(2))
                l.address = w;
            else
                l.line = rng.below(3) ? w : 0;
            continue;
        }
        // Needs at least one symbol; the caller ensures this by asserting load_bytes(). Only entry
        // contents are overwritten, so the table's counts and pointers stay valid.
        coff_syment &e = d->syms_copy[rng.below(size_t(d->nsyms))];
        // Seven words in eight come from the picks, and the rest are fully random.
        uint32_t w = rng.below(8) ? picks[rng.below(picks.size())] : uint32_t(rng.next());
        dbg_set_word(&e, int(rng.below(8)), w);
    }
}

using CdbSymMutation = CdbSymTest;

TEST_F(CdbSymMutation, DamagedSymbolsAreSafeToLookUp) {
    const auto all = seeds();
    fuzz_rng rng(fuzz_seed(0x43444253));
    for (const seed &s : all) {
        ASSERT_TRUE(load_bytes(s.bytes));
        use_tables("seed");
    }
    // Damaged copies in memory, restored after each case.
    const int n = fuzz_iterations(300);
    std::vector<uint32_t> picks;
    for (int i = 0; i < n; i++) {
        // Switches seed every 50 cases: 0 to 49 use the first, 50 to 99 the second, then the first
        // again. The picks must follow, as their index and offset limits belong to one program.
        if (i % 50 == 0) {
            const seed &s = all[size_t(i / 50) % all.size()];
            ASSERT_TRUE(load_bytes(s.bytes));
            picks = picks_of(s);
        }
        dbg_info *d = dbg_cur();
        std::vector<coff_syment> syms(d->syms_copy, d->syms_copy + d->nsyms);
        std::vector<coff_lineno> lines(d->lines, d->lines + d->nlines);
        damage_in_memory(d, rng, picks);
        use_tables("memory case " + std::to_string(i));
        // Restored before the failure check, so each case starts from undamaged tables and damage
        // never accumulates between cases.
        std::copy(syms.begin(), syms.end(), d->syms_copy);
        std::copy(lines.begin(), lines.end(), d->lines);
        // A failed ASSERT inside use_tables() only leaves that helper, so the loop has to stop
        // itself.
        if (HasFatalFailure()) return;
    }
}

TEST_F(CdbSymMutation, DamagedLoadFilesAreSafeToLookUp) {
    const auto all = seeds();
    fuzz_rng rng(fuzz_seed(0x43444246));
    const int n = fuzz_iterations(150);
    for (int i = 0; i < n; i++) {
        const seed &s = all[rng.below(all.size())];
        fx::bytes b = s.bytes;
        // One case in four gets general mutation of the whole file; the others aim the picks at
        // the records from the symbol offset on.
        if (rng.below(4) == 0)
            b = fuzz_mutate(b, rng);
        else
            fuzz_mutate_records(b, rng, s.prog.file.symbol_offset, 32, picks_of(s));
        write("prog.cld", b);
        // The result is not checked, since refusing a damaged file is a valid outcome. The lookups
        // must then hold on whatever tables are current, or on none.
        coff_read_debug_info(0, path("prog.cld").c_str());
        dev_make_current(0);
        use_tables("file case " + std::to_string(i));
        if (HasFatalFailure()) return;
    }
}

// The end-to-end case loads a committed file: it must be the generator's.
TEST(CdbSymbolsEndToEnd, LoadFileIsTheGenerators) {
    // The whole file is compared, so a generator change that alters even one byte fails here until
    // the committed file is rewritten.
    auto p = cprog::make(cprog::e2e_options());
    fx::bytes want = cprog::build(p);
    EXPECT_EQ(fuzz_read_file(DSP_SOURCE_DIR "/tests/e2e/cdb_symbols.cld"), want)
        << "rewrite it with tests/cdb/make_e2e_files.cc";
}

} // namespace
