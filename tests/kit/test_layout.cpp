// Layout tables: every registered table passes the checks, broken tables
// name their rows, and the contract rows of the demo hold.
#include "kit_demo.h"

#include "platform/kit/kit_contract.h"
#include "platform/kit/kit_layout.h"

namespace {

// A plain TEST without the KitTest fixture: tables can be registered and checked without starting
// the headless kit.
TEST(KitLayout, EveryRegisteredTableIsSound)
{
    demo_register();
    // Without this check an empty registry would pass, since the loop would have nothing to test.
    ASSERT_FALSE(kit_all_resources().empty());
    for (const kit_resource *res : kit_all_resources()) {
        std::vector<std::string> problems = kit_check_resource(*res);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
}

TEST(KitLayout, BrokenTablesNameTheirRows)
{
    // Rows count from 0, and depth places a row under the nearest earlier row one level up. Rows
    // 0, 1 and 5 are sound in themselves; they serve as the parents or the namesake that later
    // rows clash with.
    static constexpr kit_item_def items[] = {
        {.depth = 0, .name = "A", .kind = kit_exclusive},
        {.depth = 1, .name = "One", .kind = kit_toggle},
        {.depth = 1, .name = "Two", .kind = kit_button},
        {.depth = 1, .name = "One", .kind = kit_toggle},
        {.depth = 3, .name = "Deep", .kind = kit_label},
        {.depth = 0, .name = "L", .kind = kit_label},
        {.depth = 1, .name = "Inside", .kind = kit_label},
        {.depth = 0, .name = "R", .kind = kit_ruler, .init = "10 x"},
        {.depth = 0, .name = "M", .kind = kit_menu_item},
        {.depth = 0, .name = "a/b", .kind = kit_label, .role = kit_role_ok},
        {.depth = 0, .name = "", .kind = kit_label},
    };
    // This table is handed straight to the checker and not registered, so it cannot spoil the test
    // that walks all registered tables.
    static constexpr kit_resource res = {.name = "Broken", .kind = kit_res_dialog, .width = 10, .height = 10, .items = items};
    // Problems come in row order, and one row can give several: row 9 has both a slash in its name
    // and a role on a label.
    std::vector<std::string> expected = {
        "Broken row 2 (Two): a exclusive cannot hold a button",
        "Broken row 3 (One): name repeated among its siblings",
        "Broken row 4 (Deep): depth 3 skips a level",
        "Broken row 6 (Inside): a label holds no items",
        "Broken row 7 (R): init is no list of numbers",
        "Broken row 8 (M): menus belong in a menu bar",
        "Broken row 9 (a/b): a name holds no \"/\"",
        "Broken row 9 (a/b): only buttons have roles",
        "Broken row 10 (): empty name",
    };
    EXPECT_EQ(kit_check_resource(res), expected);
}

TEST(KitLayout, ResourcesAndDictionariesAreRegisteredOnce)
{
    demo_register();
    // The size of 1 x 1 differs from the demo's own, so the width read later shows which of the
    // two tables was kept.
    static constexpr kit_resource again[] = {{.name = "Demo", .kind = kit_res_dialog, .width = 1, .height = 1}};
    // Only the difference is checked, so faults counted earlier in the process do not matter.
    int faults = kit_fault_count();
    // Capturing has to begin before the refused call, which writes its message to stderr.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(kit_add_resources(again));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kit: resource \"Demo\" is registered twice\n");
    EXPECT_EQ(kit_fault_count(), faults + 1);
    // The first registration stands: 880, not 1.
    EXPECT_EQ(kit_find_resource("Demo")->width, 880);
    EXPECT_STREQ(kit_dict_lookup("Filter Types", "Default"), "*");
    // A missing key and a missing dictionary give the same null answer.
    EXPECT_EQ(kit_dict_lookup("Filter Types", "COFF"), nullptr);
    EXPECT_EQ(kit_dict_lookup("Nothing", "Default"), nullptr);
}

// The contract rows of the demo, as each window and dialog lists its own.
constexpr kit_contract_item demo_contract_items[] = {
    {.resource = "Demo", .path = "Count", .kind = kit_int_field},
    {.resource = "Demo", .path = "Mem", .kind = kit_group},
    {.resource = "Demo", .path = "Mem/Space", .kind = kit_combo},
    {.resource = "Demo", .path = "Mem/Start", .kind = kit_text_field},
    {.resource = "Demo", .path = "Grid", .kind = kit_cells},
    {.resource = "DemoMain", .path = "Menu_Bar/FileMenu/Cmd_Log/Cmd_Log_Off", .kind = kit_menu_item},
    {.resource = "DemoMain", .path = "View", .kind = kit_mdi_area},
};

// Members are joined with "|" in layout order, and the order is part of the contract.
constexpr kit_contract_members demo_contract_members[] = {
    {.resource = "Demo", .group = "Radix", .members = "Decimal|Hexadecimal|Unsigned|Binary"},
};

TEST(KitLayout, DemoContractHolds)
{
    demo_register();
    // Item rows and member rows are checked in one call and share one list of problems.
    std::vector<std::string> problems = kit_contract_check(demo_contract_items, demo_contract_members);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(KitLayout, BrokenContractRowsAreNamed)
{
    demo_register();
    // One row for each way an item can fail: a nested item named without its group, a path that
    // exists with another kind, and an unknown resource.
    static constexpr kit_contract_item items[] = {
        {.resource = "Demo", .path = "Space", .kind = kit_combo},
        {.resource = "Demo", .path = "Mem/Space", .kind = kit_list},
        {.resource = "Nope", .path = "X", .kind = kit_label},
    };
    // The first row has the right names with two swapped, which must fail because a group reports
    // its choice by position. The second names a group that exists but is not exclusive.
    static constexpr kit_contract_members members[] = {
        {.resource = "Demo", .group = "Radix", .members = "Hexadecimal|Decimal|Unsigned|Binary"},
        {.resource = "Demo", .group = "Mem", .members = "Space|Start"},
    };
    // Item problems come first, then member problems, each in the order of its table.
    std::vector<std::string> expected = {
        "Demo: no item Space",
        "Demo: Mem/Space is a combo, not a list",
        "no resource Nope",
        "Demo: Radix members are Decimal|Hexadecimal|Unsigned|Binary, not Hexadecimal|Decimal|Unsigned|Binary",
        "Demo: no exclusive group Mem",
    };
    EXPECT_EQ(kit_contract_check(items, members), expected);
}

} // namespace
