// Reading and writing C objects on the target: memory objects by type and
// space, frame-relative objects at a test frame pointer, bit fields
// (checked against a plain 64-bit reference on seeded random fields),
// structure copies, register variables and named device registers, and
// the failures of each.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <random>

#include "cdb/cdb_frame.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_object_access.h"
#include "cdb/cdb_parse.h"
#include "kernel/cmd_tokens.h"
#include "core/core_support_impl.h"
#include "expr_fixture.h"
#include "kernel/dev_access.h"

namespace {

// Drives cdb_fetch_value and cdb_store_value with values whose type, storage class and location
// are set up by each test, then compares the result with raw memory or register words. CdbObjects
// supplies the frame pointer and the raw access helpers. The fixtures derived from it replace one
// layer each: the memory methods, the register groups or the loaded symbols. The fakes keep their
// state in globals, because the tables that call them hold plain function pointers, and that state
// is set afresh for the tests that use it. The three constants are the space numbers of X, Y and
// L.
constexpr int32_t sx = 1, sy = 2, sl = 3;

uint32_t test_fp = 0;
uint32_t read_test_fp() { return test_fp; }
// The table takes a plain function, which cannot reach a fixture member, so the frame pointer it
// reports lives in the global test_fp.
constexpr cdb_frame_ops test_frame_ops = {.read_fp = read_test_fp};

struct CdbObjects : CdbExprTest {
    // Saved when the fixture is constructed, before SetUp installs the test table. TearDown can
    // therefore restore it even after a test has set the pointer to null.
    const cdb_frame_ops *installed = core_cdb_frame_ops;
    void SetUp() override {
        CdbExprTest::SetUp();
        test_fp = 0x200;
        core_cdb_frame_ops = &test_frame_ops;
    }
    void TearDown() override {
        core_cdb_frame_ops = installed;
        CdbExprTest::TearDown();
    }

    // Two words are passed because an access to L takes a pair, low word first. A failing ASSERT
    // leaves only this helper, and the calling test carries on.
    static void poke(int32_t space, uint32_t addr, uint32_t w0, uint32_t w1 = 0) {
        const uint32_t w[2] = {w0, w1};
        ASSERT_EQ(dev_mem_write(0, space, addr, w), 1);
    }
    // EXPECT is used because ASSERT needs a function that returns void. The second word gives an L
    // access room for its pair.
    static uint32_t peek(int32_t space, uint32_t addr) {
        uint32_t w[2] = {0, 0};
        EXPECT_EQ(dev_mem_read(0, space, addr, w), 1);
        return w[0];
    }
    // Makes an object without a symbol behind it. lvalue has to be set: without it a fetch
    // succeeds but leaves the value as it is, and a store fails.
    static cdb_value object(cdb_type type, int32_t sclass, uint32_t loc, int32_t space = sy) {
        cdb_value v{};
        v.type = type;
        v.sclass = sclass;
        v.loc = loc;
        v.space = space;
        for (uint32_t &d : v.dims)
            d = 1;
        v.lvalue = 1;
        return v;
    }
    static cdb_value memory(cdb_type type, uint32_t loc, int32_t space = sy) {
        return object(type, cdb_class_extern, loc, space);
    }
};

TEST_F(CdbObjects, LongWordOrderAndPairAccess) {
    poke(sx, 0x10, 0x1234);
    poke(sx, 0x11, 0x5678);
    // Outside L the low word of a long is at the lower address, so x:$10 becomes ival[0] and x:$11
    // becomes ival[1].
    cdb_value v = memory(cdb_t_long, 0x10, sx);
    ASSERT_EQ(cdb_fetch_value(&v), 1);
    EXPECT_EQ(v.ival[0], 0x1234u);
    EXPECT_EQ(v.ival[1], 0x5678u);
    EXPECT_EQ(v.lvalue, 1);

    // In L one access gives the low word from Y and the high word from X;
    // the word after it is not read.
    poke(sy, 0x10, 0xaaaa);
    // A marker: if the long were read as two successive locations, this word would show up in the
    // result, and a store that ran too far would overwrite it.
    poke(sy, 0x11, 0xdead);
    v = memory(cdb_t_long, 0x10, sl);
    ASSERT_EQ(cdb_fetch_value(&v), 1);
    EXPECT_EQ(v.ival[0], 0xaaaau);
    EXPECT_EQ(v.ival[1], 0x1234u);

    v.ival[0] = 0x0102;
    v.ival[1] = 0x0304;
    ASSERT_EQ(cdb_store_value(&v), 1);
    EXPECT_EQ(peek(sy, 0x10), 0x0102u);
    EXPECT_EQ(peek(sx, 0x10), 0x0304u);
    EXPECT_EQ(peek(sx, 0x11), 0x5678u);
    EXPECT_EQ(peek(sy, 0x11), 0xdeadu);
}

TEST_F(CdbObjects, FloatHalvesMatchTheHostSingle) {
    poke(sy, 0x20, 0x0000);
    poke(sy, 0x21, 0x3f80);
    // 1.0f has the bit pattern 0x3f800000, so its low half 0x0000 is at $20 and its high half
    // 0x3f80 at $21.
    cdb_value v = memory(cdb_t_float, 0x20);
    ASSERT_EQ(cdb_fetch_value(&v), 1);
    EXPECT_EQ(v.fval, 1.0f);

    for (float f : {-2.5f, 3.0e-20f, 65504.25f}) {
        v.fval = f;
        ASSERT_EQ(cdb_store_value(&v), 1);
        const uint32_t bits = std::bit_cast<uint32_t>(f);
        EXPECT_EQ(peek(sy, 0x20), bits & 0xffff) << f;
        EXPECT_EQ(peek(sy, 0x21), bits >> 16) << f;
        // Cleared so that the comparison below can succeed only with a value read back from
        // memory.
        v.fval = 0;
        ASSERT_EQ(cdb_fetch_value(&v), 1);
        EXPECT_EQ(v.fval, f);
    }
    // A double is a single on this core; in L its halves are Y and X.
    v = memory(cdb_t_double, 0x22, sl);
    // -0.75f is 0xbf400000: y:$22 gets 0x0000 and x:$22 gets 0xbf40.
    v.fval = -0.75f;
    ASSERT_EQ(cdb_store_value(&v), 1);
    EXPECT_EQ(peek(sy, 0x22), std::bit_cast<uint32_t>(-0.75f) & 0xffff);
    EXPECT_EQ(peek(sx, 0x22), std::bit_cast<uint32_t>(-0.75f) >> 16);
}

// The words each type occupies: a fetch after a store gives the words
// back, and the store leaves the word after the object alone.
TEST_F(CdbObjects, EachTypeOccupiesItsWords) {
    struct row {
        cdb_type type;
        int words;
    } rows[] = {
        {cdb_t_char, 1},  {cdb_t_uint, 1},   {cdb_t_enum, 1},   {cdb_t_frac, 1},
        {cdb_t_ulong, 2}, {cdb_t_lfrac, 2},  {cdb_t_accum, 2},  {cdb_t_laccum, 3},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.type);
        // Fills four words with a marker, one more than the largest type needs. For the three-word
        // type the marker checked afterwards is the one at $33.
        for (uint32_t a = 0x30; a < 0x34; a++)
            poke(sy, a, 0x7777);
        cdb_value v = memory(r.type, 0x30);
        v.ival[0] = 0x1111;
        v.ival[1] = r.words > 1 ? 0x2222 : 0;
        v.ival[2] = r.words > 2 ? 0x33 : 0;
        ASSERT_EQ(cdb_store_value(&v), 1);
        EXPECT_EQ(peek(sy, 0x30 + uint32_t(r.words)), 0x7777u);
        cdb_value back = memory(r.type, 0x30);
        // Stale contents in the upper slots make the loop below also prove that a fetch clears the
        // slots its type does not use.
        back.ival[1] = back.ival[2] = 0x9999;
        ASSERT_EQ(cdb_fetch_value(&back), 1);
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(back.ival[k], v.ival[k]) << k;
    }
    // A pointer keeps its address word and takes the data space.
    poke(sy, 0x30, 0x1234);
    cdb_value p = memory(cdb_t_int | 0x10, 0x30);
    ASSERT_EQ(cdb_fetch_value(&p), 1);
    EXPECT_EQ(p.ival[0], 0x1234u);
    EXPECT_EQ(p.ival[1], uint32_t(cdb_data_space()));
}

TEST_F(CdbObjects, FrameRelativeObjectsUseTheFramePointer) {
    // The offset is negative and held as an unsigned number; adding it to the frame pointer wraps
    // round, giving $200 - 3 = $1fd.
    cdb_value v = object(cdb_t_int, cdb_class_auto, uint32_t(-3));
    poke(sy, 0x1fd, 0x4321);
    ASSERT_EQ(cdb_fetch_value(&v), 1);
    EXPECT_EQ(v.ival[0], 0x4321u);
    EXPECT_EQ(v.loc, uint32_t(-3)); // the value keeps its frame offset
    EXPECT_EQ(v.sclass, cdb_class_auto);

    // Arguments are addressed from the same frame pointer: $200 + 4 = $204 for the low word and
    // $205 for the high one.
    cdb_value arg = object(cdb_t_long, cdb_class_argument, 4);
    arg.ival[0] = 0xabcd;
    arg.ival[1] = 0x0001;
    ASSERT_EQ(cdb_store_value(&arg), 1);
    EXPECT_EQ(peek(sy, 0x204), 0xabcdu);
    EXPECT_EQ(peek(sy, 0x205), 0x0001u);

    // Without frame operations the frame pointer is r6.
    core_cdb_frame_ops = nullptr;
    int g = 0, r = 0;
    ASSERT_EQ(dev_reg_find(0, "r6", &g, &r), 1);
    const uint32_t r6[3] = {0x300, 0, 0};
    dev_reg_write(0, g, r, r6);
    EXPECT_EQ(cdb_frame_pointer(), 0x300u);
    // v still holds the offset -3 and not a resolved address, so the same value now leads to $300
    // - 3 = $2fd.
    poke(sy, 0x2fd, 0x0042);
    ASSERT_EQ(cdb_fetch_value(&v), 1);
    EXPECT_EQ(v.ival[0], 0x42u);
}

TEST_F(CdbObjects, StructValuesAreAddressesAndCopiesWriteTheirSize) {
    cdb_value pt{};
    cdb_value_from_symbol(&pt, p.g_pt); // struct point at y:$3b, two words
    ASSERT_EQ(cdb_fetch_value(&pt), 1);
    EXPECT_EQ(pt.ival[0], 0x3bu);
    EXPECT_EQ(pt.ival[1], uint32_t(sy));

    poke(sy, 0x50, 0x0011);
    poke(sy, 0x51, 0x0022);
    poke(sy, 0x52, 0x0033);
    poke(sy, 0x3d, 0x7777); // the word after pt
    // For a structure, ival names the source (address, then space) while loc remains the
    // destination. The store copies two words from y:$50 to y:$3b, and the 0x33 at $52 must not
    // reach $3d.
    pt.ival[0] = 0x50;
    pt.ival[1] = sy;
    ASSERT_EQ(cdb_store_value(&pt), 1);
    EXPECT_EQ(peek(sy, 0x3b), 0x11u);
    EXPECT_EQ(peek(sy, 0x3c), 0x22u);
    EXPECT_EQ(peek(sy, 0x3d), 0x7777u);
}

TEST_F(CdbObjects, NonLvaluesAndUnknownClasses) {
    // Not an lvalue: left alone, nothing read.
    cdb_value v = memory(cdb_t_int, 0x10);
    v.lvalue = 0;
    v.ival[0] = 0x55;
    // Memory and value differ on purpose: if the fetch did read, ival[0] would turn from 0x55 into
    // 0x99.
    poke(sy, 0x10, 0x99);
    headless_clear();
    EXPECT_EQ(cdb_fetch_value(&v), 1);
    EXPECT_EQ(v.ival[0], 0x55u);
    EXPECT_TRUE(headless_transcript().empty());

    // Storing a non-lvalue, or an object of an unknown class, is an
    // internal error and a failure.
    EXPECT_EQ(cdb_store_value(&v), 0);
    EXPECT_NE(last_line().find("internal error"), std::string::npos);
    // Storage class 7 is one the object code does not handle, so both the fetch and the store have
    // to fail.
    cdb_value odd = object(cdb_t_int, 7, 0x10);
    headless_clear();
    EXPECT_EQ(cdb_fetch_value(&odd), 0);
    EXPECT_NE(last_line().find("internal error"), std::string::npos);
    EXPECT_EQ(cdb_store_value(&odd), 0);
}

TEST_F(CdbObjects, Core715ObjectsAreRefused) {
    use_core(715);
    cdb_value v = memory(cdb_t_int, 0x10, 0);
    headless_clear();
    EXPECT_EQ(cdb_fetch_value(&v), 0);
    EXPECT_EQ(last_line(), "{C error: unable to read memory}");
    EXPECT_EQ(cdb_store_value(&v), 0);
    EXPECT_EQ(last_line(), "{C error: unable to write memory}");
}

// Cores with wider words, on a memory of 32-bit words per space (L is
// the Y:X pair) that fails above $1000.
std::map<std::pair<int32_t, uint32_t>, uint32_t> wide;

// Looking up a missing key with [] creates it with the value 0. A later wide.count() of 0
// therefore means that the address was neither written nor read.
int wide_read(int32_t space, uint32_t addr, uint32_t *out) {
    if (addr >= 0x1000) return 0;
    if (space == sl) {
        out[0] = wide[{sy, addr}];
        out[1] = wide[{sx, addr}];
    } else {
        out[0] = wide[{space, addr}];
    }
    return 1;
}

int wide_write(int32_t space, uint32_t addr, const uint32_t *in) {
    if (addr >= 0x1000) return 0;
    if (space == sl) {
        wide[{sy, addr}] = in[0];
        wide[{sx, addr}] = in[1];
    } else {
        wide[{space, addr}] = in[0];
    }
    return 1;
}

// Runs the object code for a wider core against the map above. The method table is copied after
// use_core, so everything but the two word accessors stays as that core has it. The copy is a
// member because type_copy keeps pointing at it.
struct CdbWideObjects : CdbObjects {
    mem_methods methods{};
    void use_wide_core(uint32_t core) {
        use_core(core);
        methods = *type_copy.methods;
        methods.read_word = wide_read;
        methods.write_word = wide_write;
        type_copy.methods = &methods;
        wide.clear();
    }
};

TEST_F(CdbWideObjects, SplitFloatsAndLongsOn709) {
    use_wide_core(709);
    // A split float is its exponent word, then its mantissa word.
    wide[{sy, 0x20}] = 8192;
    wide[{sy, 0x21}] = 0x400000;
    // On this core the two words stay in ival as they are; they are not combined into fval.
    cdb_value f = memory(cdb_t_float, 0x20);
    ASSERT_EQ(cdb_fetch_value(&f), 1);
    EXPECT_EQ(f.ival[0], 8192u);
    EXPECT_EQ(f.ival[1], 0x400000u);
    f = memory(cdb_t_double, 0x30, sl);
    f.ival[0] = 8191;
    f.ival[1] = 0x600000;
    // In L the exponent word goes to Y and the mantissa word to X, both at $30, so y:$31 must not
    // even be touched.
    ASSERT_EQ(cdb_store_value(&f), 1);
    EXPECT_EQ((wide[{sy, 0x30}]), 8191u);
    EXPECT_EQ((wide[{sx, 0x30}]), 0x600000u);
    EXPECT_EQ(wide.count({sy, 0x31}), 0u);

    // A long accum reads its third word outside L.
    wide[{sx, 0x40}] = 0x111111;
    wide[{sx, 0x41}] = 0x222222;
    wide[{sx, 0x42}] = 0x33;
    cdb_value la = memory(cdb_t_laccum, 0x40, sx);
    ASSERT_EQ(cdb_fetch_value(&la), 1);
    EXPECT_EQ(la.ival[0], 0x111111u);
    EXPECT_EQ(la.ival[1], 0x222222u);
    EXPECT_EQ(la.ival[2], 0x33u);

    // A failed access stops the store with the message.
    cdb_value l = memory(cdb_t_long, 0xfff, sx);
    headless_clear();
    // The long starts at $fff, so its second word falls on $1000, the first address that
    // wide_write and wide_read reject.
    EXPECT_EQ(cdb_store_value(&l), 0);
    EXPECT_EQ(last_line(), "{C error: unable to write memory}");
    EXPECT_EQ(cdb_fetch_value(&l), 0);
    EXPECT_EQ(last_line(), "{C error: unable to read memory}");
}

TEST_F(CdbWideObjects, DoublesAndLongsOn710) {
    use_wide_core(710);
    // A double takes two 32-bit words here. Outside L their order is the reverse of the word order
    // of a long on the 16-bit core, where the low word comes first.
    const uint64_t bits = std::bit_cast<uint64_t>(-1.25e-3);
    // Outside L the high half comes first; in L the low half is Y.
    wide[{sy, 0x20}] = uint32_t(bits >> 32);
    wide[{sy, 0x21}] = uint32_t(bits);
    cdb_value d = memory(cdb_t_double, 0x20);
    ASSERT_EQ(cdb_fetch_value(&d), 1);
    EXPECT_EQ(d.dval, -1.25e-3);
    d = memory(cdb_t_double, 0x30, sl);
    // 6.5 is 0x401a000000000000, so Y gets 0 and X gets 0x401a0000.
    d.dval = 6.5;
    ASSERT_EQ(cdb_store_value(&d), 1);
    EXPECT_EQ((wide[{sy, 0x30}]), uint32_t(std::bit_cast<uint64_t>(6.5)));
    EXPECT_EQ((wide[{sx, 0x30}]), uint32_t(std::bit_cast<uint64_t>(6.5) >> 32));

    // A float is one word; a long is one word and its store goes to Y.
    wide[{sy, 0x40}] = std::bit_cast<uint32_t>(0.1f);
    cdb_value f = memory(cdb_t_float, 0x40);
    ASSERT_EQ(cdb_fetch_value(&f), 1);
    EXPECT_EQ(f.fval, 0.1f);
    cdb_value l = memory(cdb_t_long, 0x50, sl);
    l.ival[0] = 0x89abcdef;
    ASSERT_EQ(cdb_store_value(&l), 1);
    EXPECT_EQ((wide[{sy, 0x50}]), 0x89abcdefu);
    EXPECT_EQ(wide.count({sy, 0x51}), 0u);
    EXPECT_EQ(wide.count({sx, 0x50}), 0u);
}

// Named registers of the wider cores, in a test register group added to
// the device's type: 710's floating registers (one in the extended
// format) and a 712 register whose 32-bit word holds two target words.
uint32_t test_regs[4][3];

// The group argument is ignored, since these functions serve a single group. All three words are
// copied whatever the register's width, so callers need room for three.
int get_test_reg(int, int reg, uint32_t *out) {
    for (int k = 0; k < 3; k++)
        out[k] = test_regs[reg][k];
    return 1;
}

int set_test_reg(int, int reg, const uint32_t *value) {
    for (int k = 0; k < 3; k++)
        test_regs[reg][k] = value[k];
    return 1;
}

// The position of a row is the register number and also its index into test_regs. The tests use
// the numbers 0 to 3 directly, so the order of the rows, reg_count and the size of test_regs have
// to agree.
constexpr reg_desc test_reg_rows[] = {
    {.name = "d0", .writable = 0xffffffff, .attrs = 0x80004},
    {.name = "d1", .writable = 0xffffffff, .attrs = 0x2},
    {.name = "d2.s", .writable = 0xffffffff, .attrs = 0x1},
    {.name = "pair", .writable = 0xffffffff, .attrs = 0x2000002},
};

constexpr periph_ops test_reg_ops = {
    .get_reg = get_test_reg,
    .set_reg = set_test_reg,
    .reg_count = 4,
    .reg_table = test_reg_rows,
};

// Gives a core additional registers by extending its group table. The vector belongs to the
// fixture and has to live as long as type_copy points into it.
struct CdbTestRegisters : CdbObjects {
    std::vector<reg_group> groups;
    int group = 0;

    void use_core_with_registers(uint32_t core) {
        use_core(core);
        groups.assign(type_copy.groups, type_copy.groups + type_copy.group_count);
        groups.push_back({.name = "test", .ops = &test_reg_ops});
        // Taken before the count is raised: the new group goes last, so its index is the old count
        // and the existing groups keep their numbers.
        group = type_copy.group_count;
        // The pointer is taken only after push_back, which may move the vector's storage.
        type_copy.groups = groups.data();
        type_copy.group_count = int32_t(groups.size());
        memset(test_regs, 0, sizeof test_regs);
    }
    void TearDown() override {
        // The device goes back to its own type before it is deleted.
        if (cur_dev_state) cur_dev_state->type_override = nullptr;
        CdbObjects::TearDown();
    }
    // Reports a missing node or a wrong type without ending the test, so callers check the result
    // for null before they use it.
    cdb_node *reg(const char *name, cdb_type want) {
        cdb_node *n = cdb_register_node(name);
        EXPECT_NE(n, nullptr) << name;
        if (n) {
            EXPECT_EQ(n->value->type, want) << name;
        }
        return n;
    }
};

TEST_F(CdbTestRegisters, FloatingRegistersOf710) {
    use_core_with_registers(710);
    cdb_node *ext = reg("d0", cdb_t_double);
    ASSERT_NE(ext, nullptr);
    uint32_t w[3];
    cdb_double_to_ext(-3.5, w);
    set_test_reg(group, 0, w);
    ASSERT_EQ(cdb_fetch_value(ext->value), 1);
    EXPECT_EQ(ext->value->dval, -3.5);
    // 0.15625 is 1.25 times 2^-3: the exponent is 1023 - 3 = 0x3fc, and the mantissa word is
    // 0xa0000000 with its integer bit on top.
    ext->value->dval = 0.15625;
    ASSERT_EQ(cdb_store_value(ext->value), 1);
    EXPECT_EQ(test_regs[0][2], 0x3fcu); // biased exponent of 2^-3
    EXPECT_EQ(test_regs[0][1] >> 31, 1u);
    EXPECT_EQ(cdb_ext_to_double(test_regs[0]), 0.15625);

    cdb_node *plain = reg("d1", cdb_t_double);
    ASSERT_NE(plain, nullptr);
    // A register in the plain format holds the host's bit pattern, low half first: 2.0 is
    // 0x4000000000000000.
    plain->value->dval = 2.0;
    ASSERT_EQ(cdb_store_value(plain->value), 1);
    EXPECT_EQ(test_regs[1][0], 0u);
    EXPECT_EQ(test_regs[1][1], 0x40000000u);

    // The table spells this name in lower case, so the lookup has to ignore case.
    cdb_node *single = reg("D2.S", cdb_t_float);
    ASSERT_NE(single, nullptr);
    test_regs[2][0] = std::bit_cast<uint32_t>(-0.5f);
    ASSERT_EQ(cdb_fetch_value(single->value), 1);
    EXPECT_EQ(single->value->fval, -0.5f);
    cdb_nodes_parse_failed();
}

TEST_F(CdbTestRegisters, TwoWordRegisterOf712) {
    use_core_with_registers(712);
    cdb_node *n = reg("pair", cdb_t_ulong);
    ASSERT_NE(n, nullptr);
    // The low 24 bits become ival[0] and the top 8 bits ival[1]. The store below joins them again:
    // 0xcd above 0x654321 gives 0xcd654321.
    test_regs[3][0] = 0xab123456;
    ASSERT_EQ(cdb_fetch_value(n->value), 1);
    EXPECT_EQ(n->value->ival[0], 0x123456u);
    EXPECT_EQ(n->value->ival[1], 0xabu);
    n->value->ival[0] = 0x654321;
    n->value->ival[1] = 0xcd;
    ASSERT_EQ(cdb_store_value(n->value), 1);
    EXPECT_EQ(test_regs[3][0], 0xcd654321u);
    EXPECT_EQ(test_regs[3][1], 0u);
    cdb_nodes_parse_failed();
}

// Bit fields.

// The struct `bits` whose members are the given fields.
struct field_spec {
    // The offset counts bits from the low end of the structure's first 16-bit word and may exceed
    // 15; bit 16 is the lowest bit of the second word.
    uint32_t offset, width, type;
};

// Loads a symbol table with just one structure and remembers the symbol index of each member, so
// that field(k) stands for the k-th entry of the list given to load_fields.
struct CdbBitFields : CdbObjects {
    std::vector<int> members;

    void load_fields(const std::vector<field_spec> &fields) {
        using namespace fx;
        coff_file f;
        coff_section d{.name = ".dat", .address = 0x10, .space = 2, .flags = 0x40};
        d.words.assign(4, 0);
        f.sections = {d};
        c_symtab t;
        t.c_file("bits.c", 0);
        t.tag("bits", cs_struct_tag, 3);
        members.clear();
        for (size_t k = 0; k < fields.size(); k++)
            members.push_back(t.bit_field("f" + std::to_string(k), fields[k].offset, fields[k].type,
                                          fields[k].width));
        t.end_tag(3);
        ASSERT_TRUE(load_bytes(t.finish(f), "bits.cld"));
    }
    // Makes the value that a member access would give: tag leads to the field's symbol, and loc is
    // the start of the structure, not the word that holds the field.
    cdb_value field(size_t k, uint32_t struct_at = 0x80) const {
        cdb_value v{};
        cdb_value_from_symbol(&v, members[k]);
        v.tag = members[k];
        v.loc = struct_at;
        v.space = sy;
        return v;
    }
};

TEST_F(CdbBitFields, FieldAcrossTwoWords) {
    load_fields({{14, 4, cdb_t_int}, {14, 4, cdb_t_uint}, {5, 3, cdb_t_int}, {5, 3, cdb_t_uint}});
    // The field takes bits 14 and 15 of the first word (3) and bits 0 and 1 of the second (3 << 2
    // = 12), together 15. As a signed 4-bit number that is -1, hence 0xffff.
    poke(sy, 0x80, 0xc000);
    poke(sy, 0x81, 0x0003);
    cdb_value s = field(0), u = field(1);
    ASSERT_EQ(cdb_fetch_value(&s), 1);
    EXPECT_EQ(s.ival[0], 0xffffu);
    ASSERT_EQ(cdb_fetch_value(&u), 1);
    EXPECT_EQ(u.ival[0], 15u);

    // Storing 5 into a 3-bit field at bit 5 changes only those bits; the
    // value then holds what the field holds.
    poke(sy, 0x80, 0xffff);
    cdb_value three = field(3);
    // 5 is binary 101. Clearing bits 5 to 7 of 0xffff gives 0xff1f, and 5 << 5 = 0xa0 makes it
    // 0xffbf.
    three.ival[0] = 5;
    ASSERT_EQ(cdb_store_value(&three), 1);
    EXPECT_EQ(peek(sy, 0x80), 0xffbfu);
    EXPECT_EQ(three.ival[0], 5u);
    cdb_value signed3 = field(2);
    signed3.ival[0] = 5;
    ASSERT_EQ(cdb_store_value(&signed3), 1);
    EXPECT_EQ(signed3.ival[0], 0xfffdu); // -3
}

TEST_F(CdbBitFields, FieldsBeyondThreeWordsAreRefused) {
    // The first field ends at bit 14 + 40 = 54, beyond the 48 bits of three words. The second has
    // no width at all and is refused too.
    load_fields({{14, 40, cdb_t_uint}, {0, 0, cdb_t_uint}});
    cdb_value v = field(0);
    headless_clear();
    EXPECT_EQ(cdb_fetch_value(&v), 0);
    EXPECT_EQ(last_line(), "{C error: unable to read memory}");
    EXPECT_EQ(cdb_store_value(&v), 0);
    EXPECT_EQ(last_line(), "{C error: unable to write memory}");
    v = field(1);
    EXPECT_EQ(cdb_fetch_value(&v), 0);
}

// Seeded random fields against a plain reference: the three words as one
// 48-bit number, the field extracted, sign-extended as C does for the
// type, and inserted leaving every other bit alone.
TEST_F(CdbBitFields, RandomFieldsMatchAPlainReference) {
    // The fixed seed repeats the same fields and contents on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(78);
    constexpr cdb_type types[] = {cdb_t_int, cdb_t_uint, cdb_t_long, cdb_t_ulong, cdb_t_char};
    std::vector<field_spec> fields;
    for (int k = 0; k < 60; k++) {
        uint32_t offset = rng() % 40;
        // The width is limited to what the offset leaves of 48 bits: at offset 39 it is 1 to 9. No
        // field is therefore refused for its size.
        uint32_t width = 1 + rng() % (48 - offset);
        fields.push_back({offset, width, types[rng() % 5]});
    }
    load_fields(fields);
    for (size_t k = 0; k < fields.size(); k++) {
        const field_spec &f = fields[k];
        SCOPED_TRACE(testing::Message() << "offset " << f.offset << " width " << f.width
                                        << " type " << f.type);
        uint64_t words = (uint64_t(rng()) << 32 | rng()) & 0xffffffffffffull;
        for (uint32_t a = 0; a < 3; a++)
            poke(sy, 0x80 + a, uint32_t(words >> (16 * a)) & 0xffff);
        // The width is at most 48, so the shift stays within 64 bits.
        const uint64_t mask = (uint64_t(1) << f.width) - 1;
        auto expected = [&](uint64_t content) {
            uint64_t x = (content >> f.offset) & mask;
            // Up to 16 bits, all types but the unsigned ones are extended, and only within the low
            // word: a 10-bit long field full of ones gives 0xffff and a high word of 0. Above 16
            // bits only long is extended, so a 20-bit int field is not.
            bool extend = f.width > 16 ? f.type == cdb_t_long : f.type != cdb_t_uint && f.type != cdb_t_ulong;
            if (extend && (x >> (f.width - 1)) & 1) x |= ~mask;
            return std::pair<uint32_t, uint32_t>(uint32_t(x) & 0xffff,
                                                 f.width > 16 ? uint32_t(x >> 16) & 0xffff : 0);
        };
        cdb_value v = field(k);
        ASSERT_EQ(cdb_fetch_value(&v), 1);
        auto [low, high] = expected(words);
        EXPECT_EQ(v.ival[0], low);
        EXPECT_EQ(v.ival[1], high);

        const uint64_t value = uint64_t(rng()) << 16 | (rng() & 0xffff);
        v.ival[0] = uint32_t(value) & 0xffff;
        v.ival[1] = uint32_t(value >> 16) & 0xffff;
        ASSERT_EQ(cdb_store_value(&v), 1);
        // Only the 32 bits held in ival are stored. In a field of 40 bits, the upper 8 become 0.
        const uint64_t field_bits = ((value & 0xffffffff) << f.offset) & (mask << f.offset);
        const uint64_t want = (words & ~(mask << f.offset)) | field_bits;
        for (uint32_t a = 0; a < 3; a++)
            EXPECT_EQ(peek(sy, 0x80 + a), uint32_t(want >> (16 * a)) & 0xffff) << a;
        // After a store the value has to equal what a fetch of the new contents would give, sign
        // extension included.
        auto [low2, high2] = expected(want);
        EXPECT_EQ(v.ival[0], low2);
        EXPECT_EQ(v.ival[1], high2);
    }
}

// Registers.

TEST_F(CdbObjects, RegisterVariablesReadTheirRegister) {
    cdb_value r{};
    cdb_value_from_symbol(&r, p.l_r); // register int #2: x0 on this core
    // Class and location are set by hand, so the access depends on register number 2 and not on
    // what the symbol records.
    r.sclass = cdb_class_register;
    r.loc = 2;
    int g = 0, reg = 0;
    ASSERT_EQ(dev_reg_find(0, "x0", &g, &reg), 1);
    const uint32_t w[3] = {0x1357, 0, 0};
    dev_reg_write(0, g, reg, w);
    ASSERT_EQ(cdb_fetch_value(&r), 1);
    EXPECT_EQ(r.ival[0], 0x1357u);
    r.ival[0] = 0x2468;
    ASSERT_EQ(cdb_store_value(&r), 1);
    uint32_t back[3] = {0, 0, 0};
    dev_reg_read(0, g, reg, back);
    EXPECT_EQ(back[0], 0x2468u);
}

TEST_F(CdbObjects, NamedRegisterTypesAndAccess) {
    // r3 is expected as a pointer to unsigned int, in either case of its name. The accumulator a
    // is wider than a word and becomes an unsigned long.
    struct row {
        const char *name;
        cdb_type type;
    } rows[] = {
        {"r3", cdb_t_uint | 0x10}, {"R3", cdb_t_uint | 0x10}, {"ictr", cdb_t_uint},
        {"cyc", cdb_t_uint},       {"cnt1", cdb_t_uint},      {"a", cdb_t_ulong},
        {"x0", cdb_t_uint},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        cdb_node *n = cdb_register_node(r.name);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->value->type, r.type);
        EXPECT_EQ(n->value->sclass, cdb_class_device_register);
        EXPECT_EQ(n->value->lvalue, 1);
        cdb_nodes_parse_failed();
    }

    // Writing stores the register and reads it back.
    cdb_node *n = cdb_register_node("r3");
    ASSERT_NE(n, nullptr);
    n->value->ival[0] = 0x1234;
    ASSERT_EQ(cdb_store_value(n->value), 1);
    int g = 0, reg = 0;
    ASSERT_EQ(dev_reg_find(0, "r3", &g, &reg), 1);
    uint32_t w[3] = {0, 0, 0};
    dev_reg_read(0, g, reg, w);
    EXPECT_EQ(w[0], 0x1234u);
    // Only ival[0] was set above. The space appears in ival[1] because the store reads the
    // register back as a pointer.
    EXPECT_EQ(n->value->ival[1], uint32_t(cdb_data_space()));

    // A wide register gives its two parts.
    cdb_node *a = cdb_register_node("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(dev_reg_find(0, "a", &g, &reg), 1);
    // An unsigned long has room for two words, so the third word of the accumulator does not
    // appear in the value.
    const uint32_t acc[3] = {0x1111, 0x2222, 0x33};
    dev_reg_write(0, g, reg, acc);
    ASSERT_EQ(cdb_fetch_value(a->value), 1);
    EXPECT_EQ(a->value->ival[0], 0x1111u);
    EXPECT_EQ(a->value->ival[1], 0x2222u);
    cdb_nodes_parse_failed();
}

// Read-only registers are read but not assignable; write-only ones and
// unknown names are refused when the expression is parsed.
TEST_F(CdbObjects, RegisterAccessRules) {
    // The registers are looked up in the device's own tables, so the test depends on no particular
    // name. The two bits under 0x60 decide: 0x20 alone is read-only, 0x40 alone write-only. Some
    // groups may have no operations, hence the check of ops.
    const reg_desc *read_only = nullptr, *write_only = nullptr;
    int ro_group = 0, ro_reg = 0;
    for (int g = 0; g < cur_dev_type->group_count; g++) {
        const periph_ops *ops = cur_dev_type->groups[g].ops;
        for (uint32_t r = 0; ops && r < ops->reg_count; r++) {
            const reg_desc &d = ops->reg_table[r];
            if ((d.attrs & 0x60) == 0x20 && !read_only) {
                read_only = &d;
                ro_group = g;
                ro_reg = int(r);
            }
            if ((d.attrs & 0x60) == 0x40 && !write_only) write_only = &d;
        }
    }
    ASSERT_NE(read_only, nullptr);
    ASSERT_NE(write_only, nullptr);

    cdb_node *n = cdb_register_node(read_only->name);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->value->lvalue, 0);
    EXPECT_TRUE(uint32_t(n->value->tag) & 0x10000000); // its width bits
    uint32_t w[3] = {0, 0, 0};
    dev_reg_read(0, ro_group, ro_reg, w);
    // The complement differs from the register in each bit, so the value can match only if the
    // fetch really replaced it.
    n->value->ival[0] = ~w[0];
    ASSERT_EQ(cdb_fetch_value(n->value), 1);
    EXPECT_EQ(n->value->ival[0], w[0]);
    cdb_nodes_parse_failed();

    // Cleared first, so that the message examined below comes from this parse.
    cmd_set_error(nullptr);
    EXPECT_EQ(cdb_parse_expr((std::string("{$") + write_only->name + "}").c_str()), nullptr);
    ASSERT_NE(cmd_error_msg, nullptr);
    EXPECT_EQ(std::string(cmd_error_msg),
              std::string("Register ") + std::string(write_only->name).substr(0, 10) + " is write-only");

    cmd_set_error(nullptr);
    EXPECT_EQ(cdb_parse_expr("{$nosuchregister}"), nullptr);
    ASSERT_NE(cmd_error_msg, nullptr);
    // Messages quote at most ten characters of a register name, which is why the name breaks off
    // here.
    EXPECT_STREQ(cmd_error_msg, "Register nosuchregi unknown");
}

// 710's extended-format registers against the host's bit patterns.
TEST(CdbExtendedFormat, MatchesTheHostDouble) {
    // The values cover both signs, a fraction that uses the low bits, exponents far from zero in
    // both directions, and zero, which has no integer bit.
    for (double x : {1.0, -1.5, 3.141592653589793, 1e-300, -2.5e300, 0.0}) {
        SCOPED_TRACE(x);
        const uint64_t bits = std::bit_cast<uint64_t>(x);
        uint32_t w[3];
        cdb_double_to_ext(x, w);
        EXPECT_EQ(w[2] >> 31, uint32_t(bits >> 63));
        EXPECT_EQ(w[2] & 0x7ff, uint32_t(bits >> 52) & 0x7ff);
        EXPECT_EQ(w[1] >> 31, x != 0.0 ? 1u : 0u); // the explicit integer bit
        // The 52 fraction bits follow it, from bit 30 of w1 down into w0.
        const uint64_t fraction = (uint64_t(w[1] & 0x7fffffff) << 21) | (w[0] >> 11);
        // The 31 bits below the integer bit and the top 21 bits of w[0] make up the 52 fraction
        // bits of a double; the 11 bits left over must be 0.
        EXPECT_EQ(fraction, bits & 0xfffffffffffffull);
        EXPECT_EQ(w[0] & 0x7ff, 0u);
        EXPECT_EQ(std::bit_cast<uint64_t>(cdb_ext_to_double(w)), bits);
    }
}

} // namespace
