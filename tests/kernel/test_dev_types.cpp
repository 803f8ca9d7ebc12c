// The device-type tables: order and contents checked against themselves
// (names, counts, rows, overlaps), the space-code maps and the region
// search with its continuation rule.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "platform/headless.h"

namespace {

// Checks the tables of device types against literal expectations and against rules that their rows
// must keep. Nearly every test walks dev_types by index and reads the tables directly, while the
// lookups by name, space and address go through the kernel's search functions. The fixture
// installs the headless platform before building the maps, then ends the update that the build
// leaves open. Selecting a type changes the global cur_dev_type, so teardown deletes the devices
// and clears that pointer before the next test.
struct DevTypes : ::testing::Test {
    void SetUp() override {
        headless_install(false);
        dev_type_build_maps();
        fe_end_update();  // close the update that the start-up build opens
    }
    void TearDown() override {
        dev_delete_all();
        cur_dev_type = nullptr;
    }
};

TEST_F(DevTypes, FifteenTypesInTheirFixedOrder) {
    // The loop below runs to dev_type_count, so a new type needs an entry here at the same
    // position as in dev_types.
    const char *order[] = {"dogwood-a", "dogwood-d", "dogwood-p", "dogwood-m", "dogwood",
                           "dogwood-c", "dogwood-e", "dogwood-b", "dogwood-g", "dogwood-j",
                           "dogwood-f", "dogwood-q", "dogwood-h", "dogwood-i", "dogwood-k"};
    for (int t = 0; t < dev_type_count; t++) {
        EXPECT_STREQ(dev_types[t]->name, order[t]);
        // A lookup by name must return the index into dev_types, the same number that the
        // type_dogwood constants stand for.
        EXPECT_EQ(dev_type_find(order[t]), t);
    }
    // Case is ignored when matching, and an unknown name gives -1 rather than a valid index.
    EXPECT_EQ(dev_type_find("DOGWOOD-K"), type_dogwood_k);
    EXPECT_EQ(dev_type_find("dogwood-z"), -1);
}

struct type_facts {
    // Index into dev_types, not a derivative bit.
    int type;
    uint32_t deriv;
    const mem_methods *methods;
    int pin_groups, pins, ports, groups;
    uint32_t magic;
    bool pin_iface;
};

TEST_F(DevTypes, PerTypeFacts) {
    // The derivative bit does not identify a type: c and b share 0x20, and j, i and k share 0x800.
    // Rows are therefore keyed by the type index.
    const type_facts facts[] = {
        {type_dogwood_a, 0x1, &mem_methods_generic, 10, 87, 8, 14, 712, false},
        {type_dogwood_d, 0x2, &mem_methods_region_switch, 10, 91, 8, 14, 712, false},
        {type_dogwood_p, 0x4, &mem_methods_generic, 10, 87, 8, 14, 712, false},
        {type_dogwood_m, 0x8, &mem_methods_generic, 10, 87, 8, 14, 712, false},
        {type_dogwood, 0x10, &mem_methods_generic, 19, 146, 14, 3, 712, false},
        {type_dogwood_c, 0x20, &mem_methods_generic, 10, 91, 8, 14, 712, false},
        {type_dogwood_e, 0x40, &mem_methods_ram_size, 10, 91, 8, 14, 712, false},
        {type_dogwood_b, 0x20, &mem_methods_generic, 10, 91, 8, 14, 712, false},
        {type_dogwood_g, 0x200, &mem_methods_generic, 23, 91, 11, 8, 712, true},
        {type_dogwood_j, 0x800, &mem_methods_fixed_none, 23, 68, 9, 10, 712, true},
        {type_dogwood_f, 0x2000, &mem_methods_fixed_none, 24, 91, 10, 9, 712, true},
        {type_dogwood_q, 0x100, &mem_methods_fixed_nop, 23, 91, 10, 13, 709, true},
        {type_dogwood_h, 0x400, &mem_methods_generic, 23, 91, 11, 9, 712, true},
        {type_dogwood_i, 0x800, &mem_methods_fixed_none, 24, 91, 10, 10, 712, true},
        {type_dogwood_k, 0x800, &mem_methods_fixed_none, 24, 91, 10, 10, 712, true},
    };
    for (const type_facts &f : facts) {
        const dev_type *t = dev_types[f.type];
        SCOPED_TRACE(t->name);
        EXPECT_EQ(t->core_id, 714u);
        EXPECT_EQ(t->deriv_bit, f.deriv);
        EXPECT_EQ(dev_type_flags_of(t), 0x14000008u);
        EXPECT_EQ(t->methods, f.methods);
        EXPECT_EQ(t->pin_group_count, f.pin_groups);
        EXPECT_EQ(t->pin_count, f.pins);
        EXPECT_EQ(t->port_count, f.ports);
        EXPECT_EQ(t->group_count, f.groups);
        EXPECT_EQ(t->coff_magics[0], f.magic);
        EXPECT_EQ(t->coff_magics[1], 0u);
        EXPECT_EQ(dev_type_pin_iface_on(t) != 0, f.pin_iface);
        EXPECT_STREQ(t->page_base, "DSPMEM");
        EXPECT_EQ(t->sim_control_words, 32);
        // Compares two truth values: the pointer must be null for dogwood-p and set for each of
        // the other types.
        EXPECT_EQ(t->core_pin_ops == nullptr, f.type == type_dogwood_p);
        EXPECT_STREQ(t->groups[0].name, "core");
        EXPECT_STREQ(t->groups[1].name, "csim");
        // The bits of levels all lie within known. The difference, 0x5000, is two bits that are
        // set in known and clear in levels.
        EXPECT_EQ(t->pin_images[0].levels, 0x801fu);
        EXPECT_EQ(t->pin_images[0].known, 0xd01fu);
        // Group 0 alone has a start image. OR-ing both words lets one check require that neither
        // has a bit set.
        for (int i = 1; i < t->pin_group_count; i++)
            EXPECT_EQ(t->pin_images[i].levels | t->pin_images[i].known, 0u);
    }
    EXPECT_EQ(mem_methods_fixed_none.final_flag, 1u);
    EXPECT_EQ(mem_methods_fixed_none.remap, core_mem_remap_none);
    EXPECT_EQ(mem_methods_fixed_nop.remap, core_mem_remap_nop);
    EXPECT_EQ(mem_methods_generic.remap, nullptr);
}

// Rows check themselves: bounds, sizes, masks, pins within their groups,
// group names unique, priority fields 0-3 after the shift.
TEST_F(DevTypes, RowsAreConsistent) {
    for (int ti = 0; ti < dev_type_count; ti++) {
        const dev_type *t = dev_types[ti];
        SCOPED_TRACE(t->name);
        for (int i = 0; i < t->region_count; i++) {
            const mem_region &r = t->regions[i];
            SCOPED_TRACE(std::string(r.name) + " row " + std::to_string(i));
            EXPECT_LE(r.start, r.end);
            // Both bounds are inclusive, hence the + 1: a row from 0x0 to 0xff has size 0x100. A
            // size of 0 is also allowed, whatever the bounds.
            EXPECT_TRUE(r.size == 0 || r.size == r.end - r.start + 1);
            EXPECT_EQ(r.enabled, 1);
            // These three spaces keep all 32 address bits; in the others an address is cut to 16
            // bits.
            bool wide = r.space == space_em || r.space == space_e0 || r.space == space_e1;
            EXPECT_EQ(r.addr_mask, wide ? 0xffffffffu : 0xffffu);
            // A row with init set must have a size, so the zero allowed above is not accepted
            // here.
            if (r.init) {
                EXPECT_NE(r.size, 0u);
            }
        }
        std::set<std::string> names;
        for (int g = 0; g < t->group_count; g++) {
            const reg_group &grp = t->groups[g];
            // insert reports false in second when the name is already in the set, so a repeated
            // group name fails at its second row.
            EXPECT_TRUE(names.insert(grp.name).second) << grp.name;
            // Has to stop the test, because grp.ops is dereferenced a few lines further down.
            ASSERT_NE(grp.ops, nullptr) << grp.name;
            // A zero mask means no priority field and is skipped. Otherwise the shifted mask may
            // be at most 3, as with mask 0xc00 and shift 10.
            if (grp.prio_mask) {
                EXPECT_LE(grp.prio_mask >> grp.prio_shift, 3u) << grp.name;
            }
            if (grp.ops->edge_ops) {
                EXPECT_NE(grp.pin_map, nullptr) << grp.name;
            }
        }
        for (int p = 0; p < t->pin_count; p++) {
            EXPECT_LT(t->pins[p].group, t->pin_group_count) << t->pins[p].name;
            // m & (m - 1) clears the lowest set bit, so zero means at most one bit: 0x10 & 0x0f is
            // 0, but 0x18 & 0x17 leaves 0x10. An empty mask passes too.
            EXPECT_EQ(t->pins[p].mask & (t->pins[p].mask - 1), 0u) << t->pins[p].name;
        }
        for (int p = 0; p < t->port_count; p++)
            EXPECT_LT(t->ports[p].group, t->pin_group_count) << t->ports[p].name;
    }
}

TEST_F(DevTypes, SpaceMapGivesTheFirstRowOfASpace) {
    for (int ti = 0; ti < dev_type_count; ti++) {
        const dev_type *t = dev_types[ti];
        EXPECT_EQ(t->space_map[4], -1);
        for (int s = 0; s < mem_space_count; s++) {
            // Finds the first row again by a plain scan that stops at the first match. If the
            // space has no row it stays -1, which is also what the map must hold.
            int first = -1;
            for (int i = 0; i < t->region_count && first < 0; i++)
                if (t->regions[i].space == s) first = i;
            ASSERT_EQ(t->space_map[s], first) << t->name << " space " << s;
        }
    }
}

struct find_case {
    int type;
    int32_t space;
    uint32_t addr;
    uint32_t start; // start of the row expected
    // Differs from space where the search falls back to row 0, which belongs to space_p.
    int32_t row_space;
};

TEST_F(DevTypes, RegionSearch) {
    // On dogwood-i, 0xd400 lies in both the row from 0x8000 and the one from 0xd000, and the
    // earlier row wins. 0xd900 is past the end of the earlier row and reaches the later one.
    const find_case cases[] = {
        {type_dogwood_a, space_xi, 0x0800, 0x0, space_xi},
        {type_dogwood_a, space_xi, 0xff90, 0xff80, space_xi}, // through the continuation
        {type_dogwood_a, space_xi, 0x5000, 0x0, space_xi},    // in no row: the first row
        {type_dogwood_a, space_pr, 0x6500, 0x6400, space_pr},
        {type_dogwood_a, space_pe, 0x100, 0x0, space_p}, // first pe row has no continuation: row 0
        {type_dogwood_a, space_p_alias, 0x100, 0x0, space_p}, // no row of space 4: row 0
        {type_dogwood_i, space_xi, 0xd400, 0x8000, space_xi}, // overlap: the earlier row
        {type_dogwood_i, space_xi, 0xd900, 0xd000, space_xi},
        {type_dogwood_a, space_em, 0xffffffff, 0x0, space_em},
    };
    for (const find_case &c : cases) {
        const dev_type *t = dev_types[c.type];
        int r = dev_region_find_in(t, nullptr, c.space, c.addr);
        SCOPED_TRACE(std::string(t->name) + " " + std::to_string(c.space) + ":" +
                     std::to_string(c.addr));
        // The result is an index. Comparing the start and space of its row keeps row numbers out
        // of the table above.
        EXPECT_EQ(t->regions[r].start, c.start);
        EXPECT_EQ(t->regions[r].space, c.row_space);
    }
}

TEST_F(DevTypes, TypeSelectMakesTheTypeCurrent) {
    EXPECT_EQ(dev_type_select("Dogwood-H"), type_dogwood_h);
    EXPECT_EQ(cur_dev_type, dev_types[type_dogwood_h]);
    // A failed selection must leave the current type alone, so the next line still expects
    // dogwood-h.
    EXPECT_EQ(dev_type_select("nonesuch"), -1);
    EXPECT_EQ(cur_dev_type, dev_types[type_dogwood_h]);
}

TEST_F(DevTypes, SuffixesAndPinDuplicates) {
    const dev_type *j = dev_types[type_dogwood_j];
    // Pin names, unlike group names, may repeat within a type: dogwood-j lists pa22 twice, so a
    // search by name has two candidates.
    int pa22 = 0;
    for (int p = 0; p < j->pin_count; p++)
        if (std::string(j->pins[p].name) == "pa22") pa22++;
    EXPECT_EQ(pa22, 2);
    const dev_type *a = dev_types[type_dogwood_a];
    // The group's name already includes its suffix; the suffix field repeats only the final part.
    EXPECT_STREQ(a->groups[12].name, "timer1");
    EXPECT_STREQ(a->groups[12].suffix, "1");
    EXPECT_EQ(a->groups[10].prio_mask, 0u); // the prescaler raises no interrupt
    const dev_type *q = dev_types[type_dogwood_q];
    EXPECT_EQ(q->groups[0].req_a, 0x3ffu);
    EXPECT_EQ(q->groups[0].req_b, 0xfu);
    EXPECT_EQ(dev_types[type_dogwood_i]->groups[8].y_space, 1);
}

} // namespace
