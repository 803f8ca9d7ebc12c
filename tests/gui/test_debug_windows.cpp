// The Command, Memory and Register windows on the headless back end:
// what end-to-end transcripts cannot show -- the cells a refresh rewrites
// or redraws, lines over 255 characters, the register layout of every
// device type, and the clamp of a Register window's height.
#include <gtest/gtest.h>

#include <string>

#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_command_window.h"
#include "gui/gui_exec.h"
#include "gui/gui_incell.h"
#include "gui/gui_register_layout.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "kernel/cmd_macro.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_model.h"
#include "tests/gui/windowed_fixture.h"

namespace {

class DebugWindows : public WindowedSession {
  protected:
    uint32_t x_word(uint32_t addr)
    {
        uint32_t w[2] = {};
        core_mem_read(space_x, addr, w);
        return w[0];
    }
};

// Cells whose write (or redraw) count is not zero, as "row,col".
std::string touched(kit_item *list, bool redraws)
{
    std::string out;
    for (int r = 0; r < kit_cells_rows(list); r++)
        for (int c = 0; c < kit_cells_cols(list); c++)
            if (redraws ? kit_cells_redraws(list, r, c) : kit_cells_writes(list, r, c))
                out += (out.empty() ? "" : " ") + std::to_string(r) + "," + std::to_string(c);
    return out;
}

TEST(CoreLayout, EveryDeviceTypeFitsTheGridAndNamesItsRegisters)
{
    int rows, slots;
    gui_core_layout_extent(&rows, &slots);
    EXPECT_LE(rows, reg_layout_rows);
    EXPECT_LE(slots, reg_layout_slots);
    for (int t = 0; t < dev_type_count; t++) {
        int cells[reg_layout_rows][reg_layout_slots];
        int widest;
        int used = gui_core_layout_build(t, cells, &widest);
        EXPECT_EQ(used, rows) << dev_types[t]->name;
        EXPECT_LE(widest, reg_layout_slots) << dev_types[t]->name;
        int named = 0;
        const periph_ops *ops = dev_types[t]->groups[0].ops;
        for (int r = 0; r < used; r++)
            for (int s = 0; s < reg_layout_slots && cells[r][s] != reg_slot_row_end; s++)
                if (cells[r][s] >= 0) {
                    ASSERT_LT(cells[r][s], int(ops->reg_count)) << dev_types[t]->name;
                    named++;
                }
        // x y a b, the address registers, pc sr omr: never left empty.
        EXPECT_GE(named, 30) << dev_types[t]->name;
    }
    int cells[reg_layout_rows][reg_layout_slots];
    int widest;
    EXPECT_EQ(gui_core_layout_build(dev_type_count, cells, &widest), 0);
}

TEST_F(DebugWindows, AMemoryRefreshRewritesOnlyTheCellsWhoseValueChanged)
{
    run("wmemory x $100");
    kit_item *list = item("Dv00 Memory Win1 x", "Memory_List");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(kit_cells_text(list, 0, 0), "x:$0100");
    kit_cells_reset_counts(list);
    run("change x:$106 $5");
    EXPECT_EQ(touched(list, false), "1,3");

    // A step that stores a word rewrites that word's cell alone.
    run("change x0 $9");
    run("asm p:$8000 move x0,x:$105");
    kit_cells_reset_counts(list);
    run("step");
    EXPECT_EQ(x_word(0x105), 9u);
    EXPECT_EQ(touched(list, false), "1,2");
    EXPECT_EQ(kit_cells_text(list, 1, 2), "$0009");

    // Scrolling rewrites every shown cell.
    kit_cells_reset_counts(list);
    ASSERT_TRUE(kit_drive_scroll(item("Dv00 Memory Win1 x", "Mem_Scroll"), 0x104));
    EXPECT_EQ(kit_cells_writes(list, 0, 0), 1);
    EXPECT_EQ(kit_cells_text(list, 0, 2), "$0009");
    EXPECT_EQ(kit_cells_writes(list, 5, 4), 1);
}

TEST_F(DebugWindows, TypedTextIsNeverCutAndALineOver255CharactersRunsNothing)
{
    run("wmemory x $100");
    kit_item *list = item("Dv00 Memory Win1 x", "Memory_List");
    ASSERT_TRUE(kit_drive_click_cell(list, 0, 1));
    kit_item *field = kit_cells_edit_field(list);
    ASSERT_TRUE(incell_editing(list));
    // Cut at 29 characters this would run a different value; whole, it
    // is one line too long to run.
    std::string value = "$1";
    while (value.size() < 300)
        value += "+1";
    ASSERT_TRUE(kit_drive_set_text(field, value));
    gui_last_error[0] = 0;
    ASSERT_TRUE(kit_drive_key(list->window, field, kit_key_enter));
    EXPECT_STREQ(gui_last_error, "Command line too long (255 characters at most)");
    EXPECT_EQ(x_word(0x100), 0u);
    EXPECT_TRUE(incell_editing(list));
    EXPECT_EQ(incell_of(list)->edit_column, 1);

    // The Command window refuses it the same way and keeps the text.
    run("wcommand");
    kit_item *line = item("Command", "Command_Line");
    ASSERT_NE(line, nullptr);
    std::string typed = "change x:$100 " + value;
    ASSERT_TRUE(kit_drive_set_text(line, typed));
    ASSERT_TRUE(kit_drive_key(line->window, line, kit_key_enter));
    EXPECT_EQ(kit_text(line), typed);
    EXPECT_EQ(x_word(0x100), 0u);
    EXPECT_STREQ(gui_last_error, "Command line too long (255 characters at most)");
}

TEST_F(DebugWindows, ARegisterThatStopsChangingIsRedrawnOnceInBlack)
{
    run("asm p:$8000 move #$12,x0");
    run("wregister");
    kit_item *list = item("Dv00 Register Win1 core", "Register_List");
    ASSERT_NE(list, nullptr);
    // x0 sits in row 2, slot 3: its value in column 7.
    ASSERT_EQ(kit_cells_text(list, 2, 6), "x0");
    run("step");
    EXPECT_EQ(kit_cells_text(list, 2, 7), "$1200");
    EXPECT_EQ(kit_cells_drawn_colour(list, 2, 7), kit_red);

    kit_cells_reset_counts(list);
    run("step");
    EXPECT_EQ(kit_cells_drawn_colour(list, 2, 7), kit_black);
    EXPECT_EQ(kit_cells_redraws(list, 2, 7), 1);
    EXPECT_EQ(kit_cells_writes(list, 2, 7), 0);
    EXPECT_EQ(kit_cells_writes(list, 2, 6), 0);   // names only on relayout

    kit_cells_reset_counts(list);
    run("step");
    EXPECT_EQ(kit_cells_redraws(list, 2, 7), 0);
    // A memory-mapped register is formatted on every refresh.
    EXPECT_EQ(kit_cells_text(list, 11, 4), "bcr");
    EXPECT_GE(kit_cells_writes(list, 11, 5), 1);
}

TEST_F(DebugWindows, ARegisterWindowKeepsAtLeast25PixelsOfHeight)
{
    run("wregister");
    kit_window *w = kit_find_window("Dv00 Register Win1 core");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(kit_drive_resize(w, 300, 10));
    EXPECT_GE(w->rect.h, 25);
    EXPECT_EQ(w->rect.w, 300);
}

} // namespace
