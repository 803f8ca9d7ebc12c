// Memory methods of every device type: classification of logical
// addresses, internal RAM and ROM rows, peripheral areas, the two-word
// spaces, external memory with the unified modes, em and its e0/e1 views,
// packed values and the per-device remaps.
#include <gtest/gtest.h>

#include <string>

#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_store.h"
#include "platform/headless.h"

namespace {

// The fixture runs every test headless and deletes all devices afterwards, so each test may create
// devices 0, 1 and 2 without clashing with an earlier one. The helpers below work on device 0
// only; tests with several devices call dev_mem_read and dev_mem_write themselves.
struct MemMethods : ::testing::Test {
    void SetUp() override { headless_install(false); }
    void TearDown() override { dev_delete_all(); }
    // Creates device 0 of a type and makes it current.
    void use(int type) {
        // Creation goes by name and dev_select answers with the type index, so the pair also
        // checks that the name leads back to the same type. The table tests call this in a loop
        // without deleting device 0, so creating it again must return 1 too. A failed ASSERT
        // leaves only this helper, not the calling test.
        ASSERT_EQ(dev_create(0, dev_types[type]->name), 1);
        ASSERT_EQ(dev_select(0), type);
    }
    uint32_t rd(int32_t space, uint32_t addr, int *status = nullptr) {
        // The filler 0xdead shows up if a read stores nothing. Cases that expect 0 with status 0,
        // such as the missing xe memory, therefore require a failed read to store 0. Only the
        // first word is returned, so tests of both halves of a two-word space use their own
        // buffer.
        uint32_t w[2] = {0xdead, 0xdead};
        int s = dev_mem_read(0, space, addr, w);
        if (status) *status = s;
        return w[0];
    }
    int wr(int32_t space, uint32_t addr, uint32_t v) {
        // Two-word spaces take a pair, so the buffer always has two words; the second one is
        // written as 0.
        uint32_t w[2] = {v, 0};
        return dev_mem_write(0, space, addr, w);
    }
};

// One write followed by one read at the same address, where only the space may differ. A status of
// 0 means that nothing answered; otherwise it is 1, or the number of bytes moved for the e0 (2)
// and e1 (3) views.
struct rw_case {
    int type;
    int32_t wspace;
    uint32_t addr;
    uint32_t value;
    int wstatus;     // status of the write
    int32_t rspace;  // read back through this space
    uint32_t expect; // value read
    int rstatus;
    const char *what;
};

// Writing through a logical space and reading through a physical one shows which row took the word
// and how many bits it kept: 0x123456 written to x comes back from xi as 0x3456, but from pi
// whole. A write status of 1 does not mean that the word was stored, since read-only rows answer 1
// and then read back as 0.
TEST_F(MemMethods, ReadWriteTable) {
    const rw_case cases[] = {
        {type_dogwood_a, space_x, 0x10, 0x123456, 1, space_xi, 0x3456, 1, "x RAM holds 16 bits"},
        {type_dogwood_a, space_y, 0x10, 0x123456, 1, space_yi, 0x3456, 1, "y RAM"},
        {type_dogwood_a, space_p, 0x100, 0x123456, 1, space_pi, 0x123456, 1, "p RAM holds 24 bits"},
        {type_dogwood_a, space_p, 0x250, 0x111111, 1, space_pr, 0, 1, "boot ROM ignores writes"},
        {type_dogwood_a, space_p, 0x500, 0x222222, 1, space_pr, 0x222222, 1, "writable ROM row"},
        {type_dogwood_a, space_p, 0x8000, 0x333333, 1, space_pe, 0x333333, 1, "external p"},
        {type_dogwood_a, space_p_alias, 0x8001, 0x444444, 1, space_p, 0x444444, 1, "space 4 is p"},
        {type_dogwood_a, space_x, 0x1800, 0xabcd, 1, space_xr, 0xabcd, 1, "writable x ROM row"},
        {type_dogwood_a, space_x, 0x5000, 0xabcd, 1, space_xr, 0, 1, "read-only x ROM"},
        {type_dogwood_a, space_y, 0x3000, 0xabcd, 1, space_y, 0, 1, "read-only y ROM"},
        {type_dogwood_a, space_x, 0xff90, 0xabcd, 1, space_x, 0, 1,
         "peripheral area: no group answers"},
        {type_dogwood_a, space_xe, 0x10, 0x1, 0, space_xe, 0, 0, "no xe memory: write fails"},
        {type_dogwood_a, space_pi, 0x300, 0x1, 0, space_pi, 0, 0, "outside the pi row"},
        {type_dogwood_a, space_li, 0x10, 0x1, 1, space_li, 0x1, 1, "li: y word first"},
        {type_dogwood_a, space_em, 0x12345, 0xab, 1, space_em, 0xab, 1, "em"},
        {type_dogwood_a, space_e1, 0x40, 0x123456, 3, space_e1, 0x123456, 3, "e1: three bytes"},
        {type_dogwood_a, space_e0, 0x40, 0x123456, 2, space_e0, 0x3456, 2, "e0: two bytes"},
        {type_dogwood_d, space_x, 0x2100, 0x5555, 0, space_xi, 0, 1,
         "d: upper X RAM off after reset"},
        {type_dogwood_d, space_p, 0x4700, 0x5555, 1, space_pi, 0x5555, 1,
         "d: upper P RAM on after reset"},
        {type_dogwood_d, space_pr, 0x450, 0x5555, 1, space_pr, 0x5555, 1, "d: image row"},
        {type_dogwood_p, space_p, 0xd000, 0x777777, 1, space_pi, 0x777777, 1, "p: paged pi row"},
        {type_dogwood_m, space_y, 0xf000, 0x1234, 1, space_yi, 0x1234, 1, "m: large y RAM"},
        {type_dogwood, space_x, 0x20, 0x9, 1, space_xi, 0x9, 1, "dogwood"},
        {type_dogwood_c, space_x, 0x8000, 0x123456, 1, space_xe, 0x123456, 1, "c: external x"},
        {type_dogwood_c, space_x, 0xff00, 0x42, 1, space_xe, 0x42, 1,
         "c: xe below the peripheral area"},
        {type_dogwood_c, space_xe, 0xffff, 0x42, 0, space_xe, 0, 0, "c: beyond the xe row"},
        {type_dogwood_e, space_p, 0x4fff, 0x10, 1, space_pi, 0x10, 1,
         "e: pi up to 4fff after reset"},
        {type_dogwood_e, space_p, 0x5000, 0x10, 0, space_pi, 0, 0, "e: pi beyond 4fff"},
        {type_dogwood_b, space_x, 0x1300, 0x10, 1, space_xi, 0, 1, "b: read-only xi row"},
        {type_dogwood_g, space_p, 0xf000, 0x10, 1, space_pi, 0, 1, "g: read-only pi row"},
        {type_dogwood_g, space_y, 0x3000, 0x10, 1, space_yi, 0x10, 1, "g: yi"},
        {type_dogwood_j, space_pc, 0x8000, 0x123456, 1, space_pc, 0x123456, 1, "j: program page c"},
        {type_dogwood_f, space_pd, 0xa000, 0x654321, 1, space_pd, 0x654321, 1, "f: program page d"},
        {type_dogwood_q, space_pr, 0xf000, 0x1, 1, space_pr, 0x1, 1, "q: image row"},
        {type_dogwood_h, space_pa, 0x8000, 0x5, 1, space_pa, 0x5, 1, "h: program page a"},
        {type_dogwood_i, space_x, 0xd400, 0x77, 1, space_xi, 0x77, 1,
         "i: overlap, the earlier row"},
        {type_dogwood_k, space_x, 0xd900, 0x78, 1, space_xr, 0x78, 1, "k: x ROM up to dfff"},
    };
    // A row that is switched off behaves differently from a missing one. On dogwood_d the write to
    // x 0x2100 returns 0, yet reading xi at that address still returns status 1 with the value 0.
    for (const rw_case &c : cases) {
        SCOPED_TRACE(std::string(dev_types[c.type]->name) + ": " + c.what);
        // Each case writes before it reads, so none depends on a word left by an earlier case and
        // rows can be added or moved freely.
        use(c.type);
        EXPECT_EQ(wr(c.wspace, c.addr, c.value), c.wstatus);
        int s = -1;
        EXPECT_EQ(rd(c.rspace, c.addr, &s), c.expect);
        EXPECT_EQ(s, c.rstatus);
    }
}

// A change made to a writable image row must not survive a reset. The 0x99 stored in between is
// what gives the last check its meaning: without it, the 0 from the first load would be enough to
// pass.
TEST_F(MemMethods, FreshROMImagesAreLoaded) {
    use(type_dogwood_d);
    int s;
    EXPECT_EQ(rd(space_pr, 0x400, &s), 0u);
    EXPECT_EQ(s, 1);
    ASSERT_EQ(wr(space_pr, 0x400, 0x99), 1); // pr 400-5ff is writable
    dev_reset(0, 0);
    EXPECT_EQ(rd(space_pr, 0x400), 0u); // reloaded from the image
}

// Classification turns a logical space and address into the physical space that serves it. On
// dogwood_a, p 0x100 is RAM, 0x300 is ROM, and 0x9000 falls through to external memory. Spaces
// such as l and em have no such split and come back unchanged.
TEST_F(MemMethods, Classify) {
    struct {
        int type;
        int32_t space;
        uint32_t addr;
        int32_t expect;
    } cases[] = {
        {type_dogwood_a, space_p, 0x100, space_pi},  {type_dogwood_a, space_p, 0x300, space_pr},
        {type_dogwood_a, space_p, 0x9000, space_pe}, {type_dogwood_a, space_x, 0x10, space_xi},
        {type_dogwood_a, space_x, 0xffc0, space_xi}, {type_dogwood_a, space_x, 0x1000, space_xr},
        {type_dogwood_a, space_y, 0x2800, space_yr}, {type_dogwood_m, space_x, 0xff80, space_xi},
        {type_dogwood_e, space_x, 0x3000, space_xe}, {type_dogwood_c, space_y, 0x4000, space_ye},
        {type_dogwood_a, space_l, 0x10, space_l},    {type_dogwood_a, space_em, 0x10, space_em},
    };
    for (const auto &c : cases) {
        use(c.type);
        // core_mem_classify takes no device number and looks at the current device, so use() has
        // to come first.
        EXPECT_EQ(core_mem_classify(c.space, c.addr), c.expect)
            << dev_types[c.type]->name << " " << c.space << ":" << c.addr;
    }
    // Selected again so that these checks don't depend on which type the table happens to end
    // with. The peripheral address 0xff90 must answer 1 and plain RAM 0.
    use(type_dogwood_a);
    EXPECT_EQ(core_mem_is_mapped_x(space_x, 0xff90), 1);
    EXPECT_EQ(core_mem_is_mapped_x(space_x, 0x10), 0);
}

TEST_F(MemMethods, TwoWordSpacesYFirst) {
    use(type_dogwood_a);
    ASSERT_EQ(wr(space_y, 0x10, 0x1111), 1);
    ASSERT_EQ(wr(space_x, 0x10, 0x2222), 1);
    uint32_t w[2] = {0, 0};
    EXPECT_EQ(dev_mem_read(0, space_l, 0x10, w), 1);
    EXPECT_EQ(w[0], 0x1111u);
    EXPECT_EQ(w[1], 0x2222u);
    // A different address from the one read above, so the words checked next can only come from
    // this paired write.
    uint32_t in[2] = {0x3333, 0x4444};
    EXPECT_EQ(dev_mem_write(0, space_l, 0x20, in), 1);
    EXPECT_EQ(rd(space_y, 0x20), 0x3333u);
    EXPECT_EQ(rd(space_x, 0x20), 0x4444u);
    uint32_t v = 0;
    // Packing takes the low 16 bits from y and the low 8 bits of x above them: 0x1111 and 0x22 out
    // of 0x2222 give 0x221111.
    EXPECT_EQ(core_mem_read_packed(space_l, 0x10, &v, 0), 1);
    EXPECT_EQ(v, 0x221111u);
}

// em holds one byte per address, and e0 and e1 join two or three of those bytes with the lowest
// address as the lowest byte. Bytes 0x34 and 0x12 read through e0 as 0x1234; with 0x56 after them,
// e1 reads 0x561234.
TEST_F(MemMethods, EmViews) {
    use(type_dogwood_a);
    ASSERT_EQ(wr(space_em, 0x1000, 0x34), 1);
    ASSERT_EQ(wr(space_em, 0x1001, 0x12), 1);
    int s;
    EXPECT_EQ(rd(space_e0, 0x1000, &s), 0x1234u);
    EXPECT_EQ(s, 2);
    ASSERT_EQ(wr(space_em, 0x1002, 0x56), 1);
    EXPECT_EQ(rd(space_e1, 0x1000, &s), 0x561234u);
    EXPECT_EQ(s, 3);
    ASSERT_EQ(wr(space_em, 0x1003, 0x78), 1);
    uint32_t v = 0;
    // A 24-bit value needs two e0 units, so four bytes are consumed although the fourth, 0x78,
    // doesn't reach the result. Through e1 the same value takes exactly three bytes.
    EXPECT_EQ(core_mem_read_packed(space_e0, 0x1000, &v, 0), 4);
    EXPECT_EQ(v, 0x561234u);
    EXPECT_EQ(core_mem_read_packed(space_e1, 0x1000, &v, 0), 3);
    EXPECT_EQ(v, 0x561234u);
    // The write is the mirror image: 0xef, 0xcd, 0xab, and then a fourth byte that is set to 0
    // rather than left alone.
    EXPECT_EQ(core_mem_write_packed(space_e0, 0x2000, 0xabcdef, 0), 4);
    EXPECT_EQ(rd(space_em, 0x2000), 0xefu);
    EXPECT_EQ(rd(space_em, 0x2001), 0xcdu);
    EXPECT_EQ(rd(space_em, 0x2002), 0xabu);
    EXPECT_EQ(rd(space_em, 0x2003), 0x00u);
    EXPECT_EQ(core_mem_write_packed(space_e1, 0x3000, 0xabcdef, 0), 3);
    EXPECT_EQ(rd(space_e1, 0x3000), 0xabcdefu);
}

// A packed value is 24 bits spread over as many addresses as the space needs, low part first. The
// return value is that number of addresses: two for 16-bit x or y words, one for p or an l pair,
// three when byte-wide, and 0 on failure. A caller can thus step its address by the result.
TEST_F(MemMethods, PackedValues) {
    use(type_dogwood_a);
    ASSERT_EQ(wr(space_x, 0x20, 0x3456), 1);
    ASSERT_EQ(wr(space_x, 0x21, 0x12), 1);
    uint32_t v = 0;
    // The word at 0x20 gives bits 0 to 15 and the word at 0x21 gives bits 16 to 23, so 0x3456 and
    // 0x12 make 0x123456.
    EXPECT_EQ(core_mem_read_packed(space_x, 0x20, &v, 0), 2);
    EXPECT_EQ(v, 0x123456u);
    EXPECT_EQ(core_mem_write_packed(space_y, 0x30, 0xabcdef, 0), 2);
    EXPECT_EQ(rd(space_y, 0x30), 0xcdefu);
    EXPECT_EQ(rd(space_y, 0x31), 0xabu);
    // One l address is enough because its y word takes 0xcdef and its x word the remaining 0xab.
    EXPECT_EQ(core_mem_write_packed(space_l, 0x40, 0xabcdef, 0), 1);
    EXPECT_EQ(rd(space_y, 0x40), 0xcdefu);
    EXPECT_EQ(rd(space_x, 0x40), 0xabu);
    EXPECT_EQ(core_mem_write_packed(space_l, 0x50, 0x123456, 1), 3); // byte-wide: l as y
    EXPECT_EQ(rd(space_y, 0x50), 0x56u);
    EXPECT_EQ(rd(space_y, 0x51), 0x34u);
    EXPECT_EQ(rd(space_y, 0x52), 0x12u);
    EXPECT_EQ(core_mem_read_packed(space_l, 0x50, &v, 1), 3);
    EXPECT_EQ(v, 0x123456u);
    EXPECT_EQ(core_mem_write_packed(space_p, 0x10, 0x876543, 0), 1);
    EXPECT_EQ(core_mem_read_packed(space_p_alias, 0x10, &v, 0), 1);
    EXPECT_EQ(v, 0x876543u);
    EXPECT_EQ(core_mem_read_packed(space_xe, 0x10, &v, 0), 0); // no xe memory
}

TEST_F(MemMethods, UnifiedExternalModes) {
    use(type_dogwood_c);
    // The mode is set directly in the device state and must take effect on the next access,
    // without any remap call.
    cur_dev_state->sim->unified = 1;
    ASSERT_EQ(wr(space_pe, 0x9900, 0x111111), 1);
    EXPECT_EQ(rd(space_ye, 0x9900), 0x111111u);
    EXPECT_EQ(rd(space_xe, 0x9900), 0x111111u);
    ASSERT_EQ(wr(space_xe, 0xff90, 0x222222), 1);
    // Going back to separate memories between the write and the reads reveals which store really
    // holds the word. While the mode is still on, the reads could only show that the views agree.
    cur_dev_state->sim->unified = 0;
    EXPECT_EQ(rd(space_ye, 0xff90), 0x222222u); // stored in ye
    EXPECT_EQ(rd(space_xe, 0xff90), 0u);
    // In mode 2 the word written through ye is visible through xe. After the return to mode 0 it
    // is gone from ye, so ye was not the store behind the shared view.
    cur_dev_state->sim->unified = 2;
    ASSERT_EQ(wr(space_ye, 0x100, 0x333333), 1);
    EXPECT_EQ(rd(space_xe, 0x100), 0x333333u);
    cur_dev_state->sim->unified = 0;
    EXPECT_EQ(rd(space_ye, 0x100), 0u);
    EXPECT_EQ(rd(space_pe, 0x9900), 0x111111u); // pe stayed apart
}

TEST_F(MemMethods, RegionSwitchRemapIsPerDevice) {
    // Two devices of one type share the type's static rows, so a remap that changed those rows
    // would show up on device 2.
    ASSERT_EQ(dev_create(1, "dogwood-d"), 1);
    ASSERT_EQ(dev_create(2, "dogwood-d"), 1);
    uint32_t w[2] = {0x55, 0};
    // After a reset (omr 0): P RAM 3c00-4fff on, X/Y RAM 2000-29ff off.
    EXPECT_EQ(dev_mem_write(1, space_x, 0x2100, w), 0);
    EXPECT_EQ(dev_mem_write(1, space_p, 0x3c01, w), 1);
    // Memory accesses name their device, but the remap functions act on the current one. Without
    // this call the switch would not be sure to reach device 1.
    dev_make_current(1);
    core_mem_remap_regions(0x4000); // trade P RAM for X/Y RAM
    EXPECT_EQ(dev_mem_write(1, space_x, 0x2100, w), 1);
    EXPECT_EQ(dev_mem_write(1, space_y, 0x2100, w), 1);
    // 0x3c01 and 0x4601 both lie in the P RAM that was traded away, so both are refused, while
    // 0x1001 below that range stays writable.
    EXPECT_EQ(dev_mem_write(1, space_p, 0x3c01, w), 0);
    EXPECT_EQ(dev_mem_write(1, space_p, 0x4601, w), 0);
    EXPECT_EQ(dev_mem_write(1, space_p, 0x1001, w), 1);
    // The other device of the type keeps its own map.
    EXPECT_EQ(dev_mem_write(2, space_x, 0x2100, w), 0);
    EXPECT_EQ(dev_mem_write(2, space_p, 0x3c01, w), 1);
    dev_make_current(1);
    core_mem_remap_regions(0);
    EXPECT_EQ(dev_mem_write(1, space_x, 0x2100, w), 0);
    EXPECT_EQ(dev_mem_write(1, space_p, 0x3c01, w), 1);
}

TEST_F(MemMethods, RamSizeRemapGrowsTheStoreOfOneDevice) {
    ASSERT_EQ(dev_create(1, "dogwood-e"), 1);
    ASSERT_EQ(dev_create(2, "dogwood-e"), 1);
    uint32_t w[2] = {0x123456, 0};
    EXPECT_EQ(dev_mem_write(1, space_p, 0x5800, w), 0);
    dev_make_current(1);
    core_mem_remap_ram_size(0x2000);
    // Filled with 9 so that a read that stores nothing can't pass for zeroed memory. The read at
    // 0x59ff comes before any write to the grown part.
    uint32_t r[2] = {9, 9};
    EXPECT_EQ(dev_mem_read(1, space_p, 0x59ff, r), 1);
    EXPECT_EQ(r[0], 0u); // the grown part starts zeroed
    EXPECT_EQ(dev_mem_write(1, space_p, 0x5800, w), 1);
    EXPECT_EQ(dev_mem_read(1, space_pi, 0x5800, r), 1);
    EXPECT_EQ(r[0], 0x123456u);
    EXPECT_EQ(dev_mem_write(1, space_x, 0x1800, w), 0); // xi now ends at 15ff
    EXPECT_EQ(dev_mem_write(2, space_p, 0x5800, w), 0); // other device: old map
    EXPECT_EQ(dev_mem_write(2, space_x, 0x1800, w), 1);
    const dev_type *e = dev_types[type_dogwood_e];
    // With no device state given, the search uses the type's own rows. Their end, 0x55ff, is
    // neither the 0x4fff limit after a reset nor an end that would cover 0x59ff, so a remap that
    // wrote into the shared row would be noticed here.
    int row = dev_region_find_in(e, nullptr, space_pi, 0x1000);
    EXPECT_EQ(e->regions[row].end, 0x55ffu); // the static table is untouched
    dev_make_current(1);
    // The opposite trade: P RAM now ends below 0x3c00 while X RAM reaches 0x2900. Size 0 then
    // brings P RAM back up to 0x4fff, so sizes can change in either direction.
    core_mem_remap_ram_size(0x4000);
    EXPECT_EQ(dev_mem_read(1, space_p, 0x3c00, r), 0);
    EXPECT_EQ(dev_mem_write(1, space_x, 0x2900, w), 1);
    core_mem_remap_ram_size(0);
    EXPECT_EQ(dev_mem_read(1, space_p, 0x4fff, r), 1);
}

} // namespace

namespace {

// The region search and the classification as the row tables define them,
// computed afresh for every address: the kept answers of the simulator
// must always agree with these.
int reference_row(const dev_type *type, const dev_state *st, int32_t space, uint32_t addr) {
    int first = -1;
    for (int i = 0; i < type->region_count && first < 0; i++)
        if (type->regions[i].space == space) first = i;
    // Row 0 stands for "no row of this space" and may belong to another space, so callers must
    // compare the row's space before they use it.
    if (first < 0) return 0;
    bool short_addr = (dev_type_flags_of(type) & type_flag_addr16) != 0;
    auto holds = [&](int i) {
        // The start comes from the type and the end from the device, because a remap moves the
        // ends per device. Types with 16-bit addresses compare only the low 16 bits of all three
        // values.
        uint32_t lo = type->regions[i].start, hi = st->regions[i].end, a = addr;
        if (short_addr) lo &= 0xffff, hi &= 0xffff, a &= 0xffff;
        return a >= lo && a <= hi;
    };
    if (holds(first)) return first;
    // The two kinds of miss differ. Without region_more only the first row counts and a miss gives
    // row 0; with it the later rows are tried, and a miss gives the first row of the space. A
    // returned row is therefore no proof that it holds the address.
    if (!(type->regions[first].flags & region_more)) return 0;
    for (int i = first + 1; i < type->region_count; i++)
        if (type->regions[i].space == space && holds(i)) return i;
    return first;
}

int32_t reference_class(const dev_type *type, const dev_state *st, int32_t space, uint32_t addr) {
    auto row_of = [&](int32_t s) {
        int r = reference_row(type, st, s, addr);
        // Filters out the row 0 that reference_row returns for a space without rows; -1 then fails
        // every later test.
        return type->regions[r].space == s ? r : -1;
    };
    auto holds = [&](int r) {
        return r >= 0 && addr >= type->regions[r].start && addr <= st->regions[r].end;
    };
    // The disabled mark counts for RAM rows only; ROM rows are tested with holds alone.
    auto usable = [&](int r) { return holds(r) && !st->regions[r].disabled; };
    int32_t ram, rom, ext;
    switch (space) {
    case space_p:
        // For p, ROM goes before RAM. For x and y the order is reversed, so there a ROM row shows
        // through only where RAM is absent, too short or switched off.
        if (holds(row_of(space_pr))) return space_pr;
        return usable(row_of(space_pi)) ? space_pi : space_pe;
    case space_x:
        ram = space_xi, rom = space_xr, ext = space_xe;
        break;
    default:
        ram = space_yi, rom = space_yr, ext = space_ye;
        break;
    }
    if (usable(row_of(ram))) return ram;
    if (holds(row_of(rom))) return rom;
    // The external space is also the answer when the device has no memory there, so the result
    // names a space and doesn't promise that an access will succeed.
    return ext;
}

// Every address of p, x and y, in an order that jumps between spaces and
// blocks, on the current device.
void expect_matches_reference(const char *what) {
    // Everything is compared on the current device, so callers must select or make current the one
    // they mean.
    const dev_type *type = cur_dev_type;
    const dev_state *st = cur_dev_state;
    int bad = 0;
    for (uint32_t k = 0; k < 0x10000 && bad < 5; k++) {
        // Steps such as 0x9e37 and then 0x3c6e land far apart, so an answer kept from the previous
        // lookup seldom fits the next one. An ascending walk would stay in one block and could
        // hide a stale answer.
        uint32_t addr = (k * 0x9e37u) & 0xffff; // odd step: each address once
        for (int32_t space : {space_p, space_x, space_y}) {
            int32_t want = reference_class(type, st, space, addr);
            int32_t got = core_mem_classify(space, addr);
            int want_row = reference_row(type, st, want, addr);
            // The row is looked up with the expected class, not the returned one, so a wrong class
            // doesn't also cause a misleading row mismatch.
            int got_row = dev_region_find(want, addr);
            if (got != want || got_row != want_row) {
                ADD_FAILURE() << what << " " << type->name << " space " << space << " addr 0x"
                              << std::hex << addr << ": class " << got << " row " << got_row
                              << ", expected " << want << " row " << want_row;
                bad++;
            }
        }
    }
}

} // namespace

TEST_F(MemMethods, KeptAnswersAgreeWithTheRowTablesOnEveryType) {
    for (int t = 0; t < dev_type_count; t++) {
        use(t);
        expect_matches_reference("fresh");
    }
}

TEST_F(MemMethods, KeptAnswersFollowRemapsAndDevices) {
    // dogwood-d trades P RAM for X/Y RAM; dogwood-e moves the RAM ends.
    ASSERT_EQ(dev_create(1, "dogwood-d"), 1);
    ASSERT_EQ(dev_create(2, "dogwood-e"), 1);
    dev_make_current(1);
    expect_matches_reference("omr 0");
    core_mem_remap_regions(0x4000);
    expect_matches_reference("omr $4000");
    dev_make_current(2);
    // Growing, trading and going back all run on one device, so answers kept for one size have to
    // be dropped at the next.
    for (uint32_t omr : {0x2000u, 0x4000u, 0x0u}) {
        core_mem_remap_ram_size(omr);
        expect_matches_reference("ram size");
    }
    // Back on the first device, its own remapped map still holds.
    dev_make_current(1);
    // Under omr 0 this address is not usable X RAM, so the check fails if device 1 lost its remap
    // or picked up answers kept for device 2.
    EXPECT_EQ(core_mem_classify(space_x, 0x2100), space_xi);
    // The reset must undo the 0x4000 remap and also drop the answers kept under it.
    dev_reset(1, 0);
    dev_make_current(1);
    expect_matches_reference("after reset");
}
