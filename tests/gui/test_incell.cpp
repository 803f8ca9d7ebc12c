// In-place editing of a cell list: the click rule, the field over its
// cell, ending an edit without storing, and the hooks a window supplies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_incell.h"
#include "gui/gui_resources.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_loop.h"

namespace {

std::vector<std::pair<int, int>> begun;   // cells the edit-begin hook saw
std::vector<std::string> entered;         // texts Enter reported

// The hook takes the place of the normal start, so it calls incell_edit_begin itself; otherwise
// the click would be noted but no field would open.
void record_begin(kit_item *list, int row, int col)
{
    begun.push_back({row, col});
    incell_edit_begin(list, row, col);
}

// Column 0 is never edited, like the address column of a memory grid.
void skip_first_column(kit_item *list, int row, int col)
{
    if (col == 0) {
        // Editing is switched off before returning, so a click on column 0 leaves the list without
        // an open edit.
        incell_set_editing(list, 0);
        return;
    }
    incell_edit_begin(list, row, col);
}

// Enter is noted with the field's text at that moment. Nothing is stored in the cell here; that
// waits for incell_commit_edit.
int on_field(kit_item *field, const kit_note *note)
{
    if (note->kind == kit_note_enter)
        entered.push_back(kit_text(field));
    return 1;
}

const incell_class recording = {.name = "testincell", .edit_begin = record_begin, .draw_cell = nullptr};
const incell_class first_column_fixed = {.name = "testincell", .edit_begin = skip_first_column, .draw_cell = nullptr};

class InCell : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The kit has to be running and the resources registered before kit_load can find "Memory"
        // by name.
        kit_headless_start("incell");
        gui_register_resources();
        w = kit_load("Memory");
        ASSERT_NE(w, nullptr);
        kit_window_show(w);
        list = kit_find(w, "Memory_List");
        kit_cells_set_size(list, 4, 3);
        // Each cell's text names its place, row 2 column 1 being "2.1", so a wrong cell shows up
        // in the comparison.
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 3; c++)
                kit_cells_set_text(list, r, c, std::to_string(r) + "." + std::to_string(c));
        incell_attach(list, &recording, on_field, nullptr);
        field = kit_cells_edit_field(list);
        // Both lists outlive a single test, so they are emptied here to keep earlier records out
        // of the checks.
        begun.clear();
        entered.clear();
    }
    void TearDown() override
    {
        // Detaching comes first, while the list still exists; kit_shutdown then ends the kit it
        // belongs to.
        incell_detach(list);
        kit_shutdown();
    }
    kit_window *w = nullptr;
    kit_item *list = nullptr;
    kit_item *field = nullptr;
};

TEST_F(InCell, OnlyAClickThatMovesLessThanFivePixelsStartsAnEdit)
{
    // The limit holds for each axis by itself, in both directions. A move of (-4, 4) still edits
    // although its length is about 5.7 pixels, while 5 along one axis is too much.
    struct {
        int dx, dy;
        bool edits;
    } cases[] = {
        {0, 0, true}, {4, 0, true}, {0, -4, true}, {-4, 4, true},
        {5, 0, false}, {0, 5, false}, {-5, 0, false}, {0, -5, false},
    };
    for (const auto &c : cases) {
        // Closes the edit left by the previous case, so the state read below comes from this
        // click.
        incell_set_editing(list, 0);
        begun.clear();
        ASSERT_TRUE(kit_drive_click_cell(list, 1, 1, c.dx, c.dy));
        EXPECT_EQ(incell_editing(list), c.edits) << c.dx << "," << c.dy;
        EXPECT_EQ(begun.size(), c.edits ? 1u : 0u) << c.dx << "," << c.dy;
    }
}

TEST_F(InCell, AnEditShowsTheCellsTextSelectedInAFieldOverTheCellAndLeavesTheCellUndrawn)
{
    ASSERT_TRUE(kit_drive_click_cell(list, 2, 1));
    ASSERT_TRUE(incell_editing(list));
    EXPECT_TRUE(kit_item_visible(field));
    EXPECT_EQ(kit_text(field), "2.1");
    int a, b;
    kit_field_selection(field, &a, &b);
    // The selection runs from 0 up to but not including 3, which is all three characters of "2.1".
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 3);
    kit_rect cell = kit_cells_cell_rect(list, 2, 1);
    kit_cells_data *c = kit_cells_of(list);
    // The field reaches over the cell's spacing and frame above and below, but not sideways. It
    // therefore starts grow pixels higher and is 2 * grow taller, at the cell's own x and width.
    int grow = c->spacing + c->frame;
    EXPECT_EQ(field->rect, (kit_rect{cell.x, cell.y - grow, cell.w, cell.h + 2 * grow}));
    EXPECT_TRUE(kit_cells_undrawn(list, 2, 1));
    EXPECT_FALSE(kit_cells_undrawn(list, 2, 2));

    // A wider first column moves the field with its cell.
    kit_cells_set_width(list, 0, kit_cells_width(list, 0) + 30);
    EXPECT_EQ(field->rect.x, kit_cells_cell_rect(list, 2, 1).x);

    incell_cancel_edit(list);
    EXPECT_FALSE(kit_item_visible(field));
    EXPECT_FALSE(kit_cells_undrawn(list, 2, 1));
}

TEST_F(InCell, EndingAnEditStoresNothingAndOnlyCommitStores)
{
    ASSERT_TRUE(kit_drive_click_cell(list, 0, 2));
    ASSERT_TRUE(kit_drive_set_text(field, "typed"));
    // A press outside the field ends the edit; the list handles the press.
    ASSERT_TRUE(kit_drive_click_cell(list, 3, 1));
    // The typed text is dropped, and the same click opens a new edit on the cell it hit.
    EXPECT_EQ(kit_cells_text(list, 0, 2), "0.2");
    EXPECT_TRUE(incell_editing(list));
    EXPECT_EQ(kit_text(field), "3.1");
    EXPECT_TRUE(kit_cells_selected(list, 3, 1));

    // Switching editing off hides the field without storing; clicks then
    // start nothing until it is on again.
    ASSERT_TRUE(kit_drive_set_text(field, "lost"));
    incell_enable_editing(list, 0);
    EXPECT_FALSE(incell_editing(list));
    EXPECT_EQ(kit_cells_text(list, 3, 1), "3.1");
    ASSERT_TRUE(kit_drive_click_cell(list, 1, 1));
    EXPECT_FALSE(incell_editing(list));
    incell_enable_editing(list, 1);

    // Escape in the field ends the edit unstored and reaches no Enter.
    ASSERT_TRUE(kit_drive_click_cell(list, 1, 1));
    ASSERT_TRUE(kit_drive_set_text(field, "gone"));
    ASSERT_TRUE(kit_drive_key(w, field, kit_key_escape));
    EXPECT_FALSE(incell_editing(list));
    EXPECT_EQ(kit_cells_text(list, 1, 1), "1.1");

    ASSERT_TRUE(kit_drive_click_cell(list, 1, 1));
    // The whole old text is selected when an edit starts, so typing replaces "1.1" instead of
    // adding to it. The line break acts as Enter.
    ASSERT_TRUE(kit_drive_type(field, "kept\n"));
    // The list holds exactly one text, which also shows that the Escape above reported no Enter.
    EXPECT_EQ(entered, std::vector<std::string>{"kept"});
    incell_commit_edit(list);
    EXPECT_EQ(kit_cells_text(list, 1, 1), "kept");
    EXPECT_FALSE(incell_editing(list));
}

TEST_F(InCell, TheClassDecidesWhichCellsAreEditedAndValuesWithoutACellAreNothing)
{
    // Attaching again to the same list swaps the class, so the clicks below go through
    // skip_first_column.
    incell_attach(list, &first_column_fixed, on_field, nullptr);
    std::string value = "untouched";
    // With no cell edited yet the call fails and leaves the caller's string as it was.
    EXPECT_FALSE(incell_get_value(list, &value));
    EXPECT_EQ(value, "untouched");
    incell_set_value(list, "nowhere");
    incell_set_editing(list, 1);   // no cell yet: an empty field at most
    incell_set_editing(list, 0);

    ASSERT_TRUE(kit_drive_click_cell(list, 1, 0));
    EXPECT_FALSE(incell_editing(list));
    ASSERT_TRUE(kit_drive_click_cell(list, 1, 2));
    EXPECT_TRUE(incell_editing(list));
    EXPECT_EQ(incell_of(list)->edit_row, 1);
    EXPECT_EQ(incell_of(list)->edit_column, 2);
    // Checks all twelve cells, so neither "nowhere" nor the switching on and off without a cell
    // may have written anywhere.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(kit_cells_text(list, r, c), std::to_string(r) + "." + std::to_string(c));
}

} // namespace
