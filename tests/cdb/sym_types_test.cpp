// Tags, members, typedefs and enumerations of the generated program, type
// compatibility, values made from entries, entry names and the string
// table, file and function references before "@", and the memory space
// of C data per memory model and core.
#include <gtest/gtest.h>

#include "kernel/dexp.h"
#include "commands/sym_lookup.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_tokens.h"
#include "kernel/interp_link.h"
#include "sym_fixture.h"

namespace {

struct CdbTypes : CdbSymTest {
    cprog::program p = cprog::make();
    void SetUp() override {
        CdbSymTest::SetUp();
        ASSERT_TRUE(load(p));
        at(0x104);
    }
};

TEST_F(CdbTypes, TagsMembersAndEnumerations) {
    int x = cdb_find_member(p.point, "x");
    EXPECT_EQ(x, p.point + 2);
    EXPECT_EQ(cdb_find_member(p.point, "y"), x + 1);
    EXPECT_EQ(cdb_next_member(x), x + 1);
    EXPECT_EQ(cdb_next_member(x + 1), -1); // the end-of-struct entry follows
    EXPECT_EQ(cdb_find_member(p.point, "z"), -1);
    EXPECT_EQ(cdb_find_member(p.flags, "b"), p.flags_b);
    EXPECT_EQ(cdb_find_member(0, "x"), -1);
    EXPECT_EQ(cdb_find_member(-5, "x"), -1);

    EXPECT_EQ(cdb_tag_size(p.point), 2u);
    EXPECT_EQ(cdb_tag_size(p.flags), 1u);
    EXPECT_EQ(cdb_tag_size(0), 1u);
    EXPECT_EQ(cdb_tag_size(-1), 1u);

    EXPECT_EQ(cdb_enum_tag_of(p.green), p.color);
    EXPECT_EQ(cdb_enum_tag_of(p.red), p.color);
    EXPECT_EQ(cdb_enum_tag_of(p.g_count), -1);
    EXPECT_EQ(cdb_enum_member_by_value(p.color, 5), p.green);
    EXPECT_EQ(cdb_enum_member_by_value(p.color, 0), p.red);
    EXPECT_EQ(cdb_enum_member_by_value(p.color, 7), -1);

    // By class: blocks outward, then the first at file level in any file.
    EXPECT_EQ(cdb_find_typedef("point_t"), p.point_t);
    EXPECT_EQ(cdb_find_typedef("point"), -1);
    EXPECT_EQ(cdb_lookup_symbol_class("point", 10), p.point);
    EXPECT_EQ(cdb_lookup_symbol_class("num", 12), p.num);
    EXPECT_EQ(cdb_lookup_symbol_class("hue", 15), p.hue);
    EXPECT_EQ(cdb_lookup_symbol_class("inner", 1), p.l_inner);
    EXPECT_EQ(cdb_lookup_symbol_class("pp", 17), -1); // parameters are not searched
    EXPECT_EQ(cdb_find_enum_constant("green"), p.green);
    EXPECT_EQ(cdb_find_enum_constant("nosuch"), -1);
}

TEST_F(CdbTypes, TypeCompatibility) {
    const cdb_type s = 8, u = 9, e = 10;
    struct row {
        cdb_type t1;
        int tag1;
        cdb_type t2;
        int tag2;
        bool compatible;
    };
    const row rows[] = {
        {4, 0, 4, 0, true},
        {4, 0, 14, 0, false},
        {0x14, 0, 0x14, 0, true},
        {0x54, 0, 0x14, 0, false},        // levels differ after the pointers
        {0x34, 0, 0x34, 0, false},        // arrays, even equal ones
        {0x14, 0, 0x34, 0, false},
        {s, p.point, s, p.point, true},
        {s, p.point, s, p.point2, true},   // same members in order
        {s, p.point, s, p.pointr, false},  // same members, other order
        {0x18, p.point, 0x18, p.point2, true},
        {s, p.point, u, p.num, false},
        {u, p.num, u, p.num2, true},       // union members in any order
        {u, p.num, u, p.other, false},     // different members
        {e, p.color, e, p.hue, true},
        {e, p.color, e, p.shade, false},   // a member with another value
        {s, p.link, s, p.link2, true},     // recursive through a pointer
        {s, p.point, s, 100000, false},    // a tag outside the table
        {s, 100000, s, 100000, true},
    };
    for (const row &r : rows) {
        EXPECT_EQ(cdb_types_compatible(r.t1, r.tag1, r.t2, r.tag2), r.compatible)
            << std::hex << r.t1 << " " << r.tag1 << " / " << r.t2 << " " << r.tag2;
        EXPECT_EQ(cdb_types_compatible(r.t2, r.tag2, r.t1, r.tag1), r.compatible);
    }
}

TEST_F(CdbTypes, ValuesFromEntries) {
    struct row {
        const char *name;
        cdb_type type;
        uint32_t loc;
        int32_t space, sclass, tag;
        uint32_t dims[4];
    };
    const row rows[] = {
        {"matrix", 0xf4, 0x12, 2, 2, 0, {2, 3, 1, 1}},
        {"cube", 0xff4, 0x1b, 2, 2, 0, {1, 2, 3, 4}},
        {"fl", 8, 0x18, 2, 2, p.flags, {1, 1, 1, 1}},
        {"pp", 0x18, 1, 0, 17, p.point, {1, 1, 1, 1}},
        {"r", 4, 2, 0, 4, 0, {1, 1, 1, 1}},
        {"count", 4, 1, 2, 1, 0, {1, 1, 1, 1}},
    };
    at(0x104);
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        cdb_node *n = cdb_identifier_node(r.name);
        ASSERT_NE(n, nullptr);
        const cdb_value &v = *n->value;
        EXPECT_EQ(n->op, 0);
        EXPECT_EQ(v.type, r.type);
        EXPECT_EQ(v.loc, r.loc);
        EXPECT_EQ(v.space, r.space);
        EXPECT_EQ(v.sclass, r.sclass);
        EXPECT_EQ(v.tag, r.tag);
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(v.dims[k], r.dims[k]) << k;
        EXPECT_EQ(v.lvalue, 1);
    }
    cdb_nodes_parse_failed();

    cmd_set_error(nullptr);
    EXPECT_EQ(cdb_identifier_node("nosuch"), nullptr);
    ASSERT_NE(cmd_error_msg, nullptr);
    EXPECT_STREQ(cmd_error_msg, "Undeclared identifier nosuch");
    EXPECT_EQ(cdb_node_list_count(), 0);

    // Members and bit fields: class 2 (or 18) in the C data space.
    cdb_value v{};
    cdb_value_from_symbol(&v, p.flags_b);
    EXPECT_EQ(v.sclass, 18);
    EXPECT_EQ(v.loc, 3u);           // bit offset
    EXPECT_EQ(v.dims[0], 4u);       // width
    EXPECT_EQ(v.space, 2);
    EXPECT_EQ(v.type, 4u);
    cdb_value_from_symbol(&v, p.l_count);
    EXPECT_EQ(v.sclass, 2);
    EXPECT_EQ(v.dims[0], 1u);
    cdb_value before = v;
    cdb_value_from_symbol(&v, 1 << 20);
    cdb_value_from_symbol(&v, -1);
    EXPECT_EQ(memcmp(&v, &before, sizeof v), 0);
}

// Names inline and from the string table; an offset equal to the table's
// size, below 4, or of a string that does not end inside the table is
// invalid: an empty name and "invalid string table offset".
TEST_F(CdbTypes, EntryNamesAndStringTableOffsets) {
    EXPECT_STREQ(cdb_symbol_string(p.g_count), "Fcount");
    EXPECT_STREQ(cdb_symbol_name(p.g_count), "count");
    EXPECT_STREQ(cdb_symbol_name(p.u_secret), "secret_counter"); // string table
    EXPECT_STREQ(cdb_symbol_name(p.main_bf), ".bf");
    EXPECT_STREQ(cdb_symbol_name(p.point_t), "point_t");         // eight characters inline
    EXPECT_TRUE(cdb_is_c_name("point_t", p.point_t));
    EXPECT_FALSE(cdb_is_c_name("point", p.point_t));
    EXPECT_TRUE(cdb_symbol_name_is(".bf", p.main_bf));
    EXPECT_STREQ(cdb_symbol_name(-1), "");

    // A table whose last string lacks its NUL.
    fx::c_symtab t;
    t.c_file("a.c", 0);
    uint32_t good = t.str("Fgood_long_name");
    uint32_t tail = 4 + uint32_t(t.strings.size());
    t.strings += "Ftail";
    uint32_t size = 4 + uint32_t(t.strings.size());
    struct row {
        uint32_t offset;
        const char *name;
    };
    const row rows[] = {{good, "Fgood_long_name"}, {good + 1, "good_long_name"}, {tail, ""},
                        {size, ""}, {size + 8, ""}, {3, ""}, {0xffffffff, ""}};
    std::vector<int> entry;
    for (const row &r : rows) {
        entry.push_back(int(t.entries.size()));
        t.entries.push_back(fx::coff_sym("", 0, 2, 1, 4, 2, 0, r.offset));
    }
    fx::coff_file f;
    f.sections = p.file.sections;
    for (auto &s : f.sections)
        s.lines.clear();
    ASSERT_TRUE(load_bytes(t.finish(f)));
    for (size_t i = 0; i < entry.size(); i++) {
        dexp_error("");
        EXPECT_STREQ(cdb_symbol_string(entry[i]), rows[i].name) << i;
        EXPECT_STREQ(dexp_last_error, rows[i].name[0] ? "" : "invalid string table offset") << i;
    }
}

TEST_F(CdbTypes, FilesAndFunctionsBeforeTheAtSign) {
    struct row {
        const char *text;
        uint32_t pc;
        int file;
    };
    const row rows[] = {
        {"ma@x", 0x183, p.main_file}, // the base name after the last slash
        {"m@x", 0x183, p.main_file},  // the first file that matches
        {"main.c@x", 0x183, p.main_file},
        {"util@x", 0x104, p.util_file},
        {"util_functions.c@", 0x104, p.util_file}, // a name in the string table
        {"src@x", 0x104, -1},
        {"main.cc@x", 0x104, -1},
        {"@x", 0x104, p.main_file}, // the view pc's file
        {"x", 0x183, p.util_file},
        {"", 0x300, -1},
    };
    for (const row &r : rows) {
        at(r.pc);
        EXPECT_EQ(cdb_find_file_symbol(r.text), r.file) << r.text;
    }
    EXPECT_EQ(cdb_find_function_in_file("main", p.main_file), p.main_bf);
    EXPECT_EQ(cdb_find_function_in_file("add", p.main_file), p.add_bf); // an external
    EXPECT_EQ(cdb_find_function_in_file("twice", p.main_file), -1);   // a static elsewhere
    EXPECT_EQ(cdb_find_function_in_file("twice", p.util_file), p.twice_bf);
    EXPECT_EQ(cdb_find_function_in_file("count", p.main_file), -1);   // no function
    EXPECT_EQ(cdb_find_function_in_file("nosuch", p.util_file), -1);

    // Symbol references of the command language.
    struct ref {
        const char *text;
        uint32_t pc;
        int entry;
        uint32_t addr;
    };
    const ref refs[] = {
        {"util@twice", 0x104, p.twice_bf, 0x188},
        {"main@main", 0x183, p.main_bf, 0x102},
        {"ma@twice", 0x104, 0, 0},
        {"twice", 0x183, p.twice_bf, 0x188}, // visible from the pc's file
        {"twice", 0x104, 0, 0},
    };
    for (const ref &r : refs) {
        at(r.pc);
        dexp_value v{};
        EXPECT_EQ(coff_lookup_symbol(r.text, &v), r.entry ? 1 : 0) << r.text;
        if (r.entry) {
            EXPECT_EQ(v.addr, r.addr) << r.text;
        }
    }
}

struct CdbDataSpace : CdbSymTest {
    // The current type with another core id, keeping the loaded program.
    void retype(uint32_t core) {
        if (!saved_type) saved_type = cur_dev_type;
        type_copy = *saved_type;
        type_copy.core_id = core;
        cur_dev_type = &type_copy;
    }
};

TEST_F(CdbDataSpace, PerMemoryModelAndCore) {
    const uint32_t cores[] = {709, 710, 711, 712, 713, 714, 715, 716};
    const int p = 0, x = 1, y = 2, l = 3;
    const struct {
        uint32_t model;
        int space[8];
    } rows[] = {
        {1, {y, y, x, y, x, y, p, y}},
        {2, {x, x, x, x, x, x, p, x}},
        {3, {l, l, l, l, l, l, p, l}},
        {0, {y, l, x, y, x, y, p, x}},
        {7, {y, l, x, y, x, y, p, x}},
    };
    for (const auto &r : rows) {
        auto prog = cprog::make({.model = r.model});
        ASSERT_TRUE(load(prog));
        for (int i = 0; i < 8; i++) {
            retype(cores[i]);
            cdb_set_data_space();
            EXPECT_EQ(cdb_data_space(), r.space[i]) << "model " << r.model << " core " << cores[i];
        }
        cur_dev_type = saved_type;
    }
    // The load computes it; a reset recomputes it without symbols.
    auto prog = cprog::make({.model = 2});
    ASSERT_TRUE(load(prog));
    EXPECT_EQ(cdb_data_space(), x);
    dev_reset(0, 0);
    dev_make_current(0);
    EXPECT_EQ(cdb_data_space(), y);
}

// Only a class-103 ".file" with its auxiliary entry names a model.
TEST_F(CdbDataSpace, WithoutACModelTheCoreDecides) {
    fx::coff_file f = cprog::make().file;
    for (auto &s : f.sections)
        s.lines.clear();
    fx::c_symtab assembler;
    assembler.file("a.asm"); // class 200
    assembler.var("count", 0x10, 2, 1, fx::ct_int, fx::cs_extern);
    fx::coff_file fa = f;
    ASSERT_TRUE(load_bytes(assembler.finish(fa)));
    retype(713);
    cdb_set_data_space();
    EXPECT_EQ(cdb_data_space(), 1);
    cur_dev_type = saved_type;

    fx::c_symtab cut; // the ".file" entry claims an auxiliary entry past the table
    cut.var("count", 0x10, 2, 1, fx::ct_int, fx::cs_extern);
    int file = cut.sym(".file", 2, 0, -2, 0, fx::cs_file);
    cut.entries[size_t(file)][31] = 1;
    fx::coff_file fc = f;
    ASSERT_TRUE(load_bytes(cut.finish(fc, true)));
    EXPECT_EQ(cdb_data_space(), 2);

    // ELF programs keep C data in p.
    fx::elf_file e;
    e.segments.push_back({.vaddr = 0x40, .data = {1, 2, 3}, .memsz = 3});
    e.symbols = {{.name = "main", .value = 0x40, .bind = 1, .type = 2}};
    write("prog.eld", e.build());
    cmd_run_line(0, ("load " + path("prog.eld")).c_str());
    dev_make_current(0);
    ASSERT_TRUE(dbg_cur() && dbg_cur()->is_elf);
    EXPECT_EQ(cdb_data_space(), 0);
}

} // namespace
