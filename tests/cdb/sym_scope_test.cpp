// C scopes on the generated two-file program (c_program.h), loaded with
// the load command: names by C scope rules from the view pc with the
// scope they record, whether a recorded scope is live, functions and
// blocks by address, deep nesting, and line starts.
#include <gtest/gtest.h>

#include <set>

#include "sym_fixture.h"

namespace {

struct CdbScopes : CdbSymTest {
    cprog::program p = cprog::make();
    void SetUp() override {
        CdbSymTest::SetUp();
        ASSERT_TRUE(load(p));
    }
};

// One table: pc, name, the entry found, and the scope recorded by that
// one lookup (block, function scope).
TEST_F(CdbScopes, IdentifiersFollowCScopeRules) {
    const int none = -1;
    struct row {
        uint32_t pc;
        const char *name;
        int cprog::program::*entry; // null: not found
        int cprog::program::*block;
        int cprog::program::*func;
    };
    using P = cprog::program;
    const row rows[] = {
        // A local over a parameter over a global.
        {0x104, "v", &P::l_v, &P::b_inner, &P::main_bf},
        {0x102, "v", &P::p_v, nullptr, &P::main_bf},
        {0x183, "v", &P::g_v, nullptr, nullptr},
        // A name found only in an outer block records that block.
        {0x104, "inner", &P::l_inner, &P::b_inner, &P::main_bf},
        {0x104, "count", &P::l_count, &P::b_body, &P::main_bf},
        {0x104, "deep", &P::l_deep, &P::b_deep, &P::main_bf}, // static local
        {0x104, "r", &P::l_r, &P::b_body, &P::main_bf},       // register variable
        {0x105, "sib", &P::l_sib, &P::b_sib, &P::main_bf},
        {0x104, "sib", nullptr, nullptr, nullptr}, // a sibling block's local
        {0x106, "inner", nullptr, nullptr, nullptr},
        {0x100, "pp", &P::p_pp, nullptr, &P::main_bf}, // register parameter, in the prologue
        {0x183, "count", &P::g_count, nullptr, nullptr},
        // Statics of the pc's file only; externals of every file.
        {0x104, "hidden", &P::g_hidden, nullptr, nullptr},
        {0x183, "hidden", &P::u_hidden, nullptr, nullptr},
        {0x104, "secret_counter", nullptr, nullptr, nullptr},
        {0x183, "secret_counter", &P::u_secret, nullptr, nullptr},
        {0x104, "shared", &P::u_shared, nullptr, nullptr},
        {0x104, "add", &P::f_add, nullptr, nullptr},
        {0x104, "twice", nullptr, nullptr, nullptr},
        {0x183, "twice", &P::f_twice, nullptr, nullptr},
        // Fixed-address entries: a local needs section -1, a parameter not.
        {0x183, "sum", &P::l_sum, &P::b_add, &P::add_bf},
        {0x183, "ghost", nullptr, nullptr, nullptr},
        {0x183, "b", &P::p_b, nullptr, &P::add_bf},
        {0x183, "a", &P::p_a, nullptr, &P::add_bf},
        // Past add's end entry ($185) but inside its range ($180-$187): no
        // function scope, so no parameters.
        {0x186, "a", nullptr, nullptr, nullptr},
        // A function without size or next entry holds no address: its
        // parameter is out of reach.
        {0x188, "x", nullptr, nullptr, nullptr},
        // Enum constants, members, tags and typedefs are no identifiers.
        {0x104, "green", nullptr, nullptr, nullptr},
        {0x104, "point_t", nullptr, nullptr, nullptr},
        {0x104, "Fv", nullptr, nullptr, nullptr},
        {0x104, "", nullptr, nullptr, nullptr},
    };
    for (const row &r : rows) {
        at(r.pc);
        clear_scope();
        SCOPED_TRACE(testing::Message() << r.name << " at $" << std::hex << r.pc);
        EXPECT_EQ(cdb_lookup_identifier(r.name), r.entry ? p.*r.entry : none);
        EXPECT_EQ(cdb_scope_block, r.block ? p.*r.block : none);
        EXPECT_EQ(cdb_scope_func, r.func ? p.*r.func : none);
    }
}

// The scope of one expression is the deepest over its identifiers,
// whatever their order; a parameter does not lower a block's scope.
TEST_F(CdbScopes, TheDeepestScopeOfAnExpressionIsKept) {
    at(0x104);
    for (auto names : {std::vector<const char *>{"count", "inner", "v"}, {"inner", "count"},
                       {"shared", "deep", "r"}}) {
        clear_scope();
        for (const char *n : names)
            ASSERT_GE(cdb_lookup_identifier(n), 0) << n;
        int32_t fn, block;
        cdb_last_scope(&fn, &block);
        EXPECT_EQ(fn, p.main_bf);
        EXPECT_EQ(block, names[0] == std::string("shared") ? p.b_deep : p.b_inner);
    }
    at(0x102);
    clear_scope();
    cdb_lookup_identifier("count");
    cdb_lookup_identifier("v"); // the parameter
    EXPECT_EQ(cdb_scope_block, p.b_body);
    EXPECT_EQ(cdb_scope_func, p.main_bf);
}

TEST_F(CdbScopes, RecordedScopesAreLiveFromTheViewPc) {
    struct row {
        int32_t fn, block;
        uint32_t pc;
        int live;
    };
    const row rows[] = {
        {-1, -1, 0x300, 1},          // file level: always
        {p.main_bf, p.b_inner, 0x104, 1},
        {p.main_bf, p.b_inner, 0x105, 1}, // a sibling block after it
        {p.main_bf, p.b_inner, 0x106, 0}, // only the enclosing body block
        {p.main_bf, p.b_inner, 0x102, 0},
        {p.main_bf, p.b_inner, 0x183, 0}, // another function
        {p.main_bf, -1, 0x106, 1},
        {p.main_bf, -1, 0x100, 1},
        {p.main_bf, -1, 0x108, 0},
        {p.add_bf, -1, 0x186, 0}, // past add's end entry
    };
    for (const row &r : rows) {
        at(r.pc);
        EXPECT_EQ(cdb_scope_active(r.fn, r.block), r.live) << std::hex << r.pc;
    }
}

TEST_F(CdbScopes, FunctionsAndBlocksByAddress) {
    struct row {
        uint32_t addr;
        int function, scope, block;
        uint32_t body;
    };
    const row rows[] = {
        {0x0ff, -1, -1, -1, 0},
        {0x100, p.f_main, p.main_bf, -1, 0x102},
        {0x102, p.f_main, p.main_bf, p.b_body, 0x102},
        {0x104, p.f_main, p.main_bf, p.b_deep, 0x102},
        {0x105, p.f_main, p.main_bf, p.b_sib, 0x102},
        {0x107, p.f_main, p.main_bf, p.b_body, 0x102},
        {0x108, -1, -1, -1, 0},
        {0x180, p.f_add, p.add_bf, -1, 0x182},
        {0x184, p.f_add, p.add_bf, p.b_add, 0x182},
        // add ends where the next function entry (twice) starts, past its
        // end entry ($185).
        {0x187, p.f_add, -1, -1, 0x182},
        {0x188, -1, -1, -1, 0},
        {0x189, -1, -1, -1, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.addr);
        EXPECT_EQ(cdb_function_at(r.addr), r.function);
        EXPECT_EQ(cdb_function_scope_at(r.addr), r.scope);
        EXPECT_EQ(cdb_block_at(r.addr), r.block);
        EXPECT_EQ(cdb_function_body_address(r.addr), r.body);
    }
    EXPECT_EQ(cdb_enclosing_block(p.b_deep), p.b_inner);
    EXPECT_EQ(cdb_enclosing_block(p.b_inner), p.b_body);
    EXPECT_EQ(cdb_enclosing_block(p.b_sib), p.b_body);
    EXPECT_EQ(cdb_enclosing_block(p.b_body), -1);
    EXPECT_EQ(cdb_enclosing_block(-1), -1);
    EXPECT_EQ(cdb_function_bf(p.f_main), p.main_bf);
    EXPECT_EQ(cdb_function_ef(p.f_main), p.main_ef);
    EXPECT_EQ(cdb_function_end_entry(p.f_main), p.main_end);
    EXPECT_EQ(cdb_function_bf(p.f_twice), p.twice_bf);
    EXPECT_EQ(cdb_function_bf(-3), -1);
}

// A routine typed as a function but without a ".bf" (written in
// assembler) takes neither the next function's body nor its scope.
TEST_F(CdbScopes, AFunctionWithoutBodyEntryIsItsOwnScope) {
    fx::c_symtab t;
    fx::coff_file f;
    f.sections = p.file.sections;
    t.c_file("a.c", 0);
    int asm_fn = t.sym("Fasm", 0x100, 0, 3, fx::c_fn(fx::ct_int), fx::cs_extern, {{0, 4, 0, 0, 0, 0, 0, 0}});
    int c_fn = t.begin_function("cfn", 0x104, 3, fx::ct_int, fx::cs_extern, 4, 0x106, 1, 0);
    t.end_function(0x107, 2, 0x108);
    ASSERT_TRUE(load_bytes(t.finish(f)));
    EXPECT_EQ(cdb_function_bf(asm_fn), -1);
    EXPECT_EQ(cdb_function_scope_at(0x101), asm_fn);
    EXPECT_EQ(cdb_function_body_address(0x101), 0u);
    EXPECT_EQ(cdb_function_scope_at(0x105), c_fn + 2);
}

TEST_F(CdbScopes, BlocksNestedMoreThan255DeepHoldNothing) {
    for (int depth : {255, 256}) {
        auto q = cprog::make({.nest_depth = depth});
        ASSERT_TRUE(load(q));
        at(0x190);
        clear_scope();
        SCOPED_TRACE(depth);
        if (depth == 255) {
            EXPECT_EQ(cdb_block_at(0x190), q.innermost);
            EXPECT_GE(cdb_lookup_identifier("leaf"), 0);
            EXPECT_EQ(cdb_scope_block, q.innermost);
        } else {
            EXPECT_EQ(cdb_block_at(0x190), -1);
            EXPECT_EQ(cdb_lookup_identifier("leaf"), -1);
        }
        // The lookups of the blocks before it are not disturbed.
        EXPECT_EQ(cdb_block_at(0x104), q.b_deep);
    }
}

// Line starts against a scan of the records; the search steps over the
// line-0 records, which hold symbol indexes, not addresses.
TEST_F(CdbScopes, LineStartsAgreeWithTheRecords) {
    const dbg_info *d = dbg_cur();
    std::set<uint32_t> starts;
    for (uint32_t i = 0; i < d->nlines; i++)
        if (d->lines[i].line) starts.insert(d->lines[i].address);
    EXPECT_EQ(starts, (std::set<uint32_t>{0x100, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x180, 0x182,
                                          0x183, 0x184, 0x188, 0x189}));
    for (uint32_t a = 0; a < 0x300; a++)
        EXPECT_EQ(cdb_is_line_address(a), starts.count(a) ? 1 : 0) << std::hex << a;
}

TEST_F(CdbScopes, LineStartsWithoutSymbolsOrRecords) {
    // Symbols without line records: no address starts a line.
    auto q = cprog::make();
    for (auto &s : q.file.sections)
        s.lines.clear();
    ASSERT_TRUE(load(q));
    EXPECT_EQ(cdb_is_line_address(0x100), 0);
    // An empty symbol table: every address does, and every lookup fails.
    fx::coff_file bare = p.file;
    bare.symbols.clear();
    bare.strings.clear();
    ASSERT_FALSE(load_bytes(bare.build()));
    for (uint32_t a : {0u, 0x101u, 0xffffffu})
        EXPECT_EQ(cdb_is_line_address(a), 1);
    at(0x104);
    EXPECT_EQ(cdb_lookup_identifier("v"), -1);
    EXPECT_EQ(cdb_function_at(0x104), -1);
    EXPECT_EQ(cdb_block_at(0x104), -1);
    EXPECT_EQ(cdb_find_file_symbol("ma@x"), -1);
    EXPECT_EQ(cdb_data_space(), 2);
}

} // namespace
