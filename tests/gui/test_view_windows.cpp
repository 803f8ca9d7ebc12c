// The Assembly and Stack windows on the headless back end: typing a
// program into the Assembly rows against the example's load file, the
// rows against the disassembler's own listing, and a Stack refresh that
// must leave sp, its marks and the cycle model alone.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_exec.h"
#include "gui/gui_incell.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "kernel/cmd_macro.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/value_text.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_model.h"
#include "tests/gui/windowed_fixture.h"

namespace {

class ViewWindows : public WindowedSession {
  protected:
    // Shows p:addr as the Assembly window's first row.
    void jump(uint32_t addr)
    {
        kit_item *to = item("Dv00 Assembly", "Scroll_To");
        ASSERT_NE(to, nullptr);
        char text[16];
        snprintf(text, sizeof text, "$%x", addr);
        ASSERT_TRUE(kit_drive_set_text(to, text));
        ASSERT_TRUE(kit_drive_key(to->window, to, kit_key_enter));
    }
    static uint32_t p_word(int dev, uint32_t addr)
    {
        uint32_t w[2] = {};
        dev_mem_read(dev, space_p, addr, w);
        return w[0];
    }
};

// The "asm p:$addr text" lines of the example's command file, in order.
std::vector<std::string> example_instructions()
{
    std::ifstream in(DSP_SOURCE_DIR "/examples/make_fir.cmd");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("asm p:$", 0) == 0)
            out.push_back(line.substr(line.find(' ', 4) + 1));
    return out;
}

TEST_F(ViewWindows, TypingTheFirExampleIntoTheRowsGivesTheWordsOfItsLoadFile)
{
    std::vector<std::string> program = example_instructions();
    ASSERT_EQ(program.size(), 15u);
    run("wasm");
    kit_item *list = item("Dv00 Assembly", "Asm_List");
    ASSERT_NE(list, nullptr);
    jump(0x40);
    ASSERT_EQ(kit_cells_text(list, 0, 0), "0040");

    ASSERT_TRUE(kit_drive_click_cell(list, 0, 2));
    for (const std::string &insn : program) {
        ASSERT_TRUE(incell_editing(list)) << insn;
        kit_item *field = kit_cells_edit_field(list);
        ASSERT_TRUE(kit_drive_set_text(field, insn));
        ASSERT_TRUE(kit_drive_key(field->window, field, kit_key_enter)) << insn;
        kit_drive_advance(1000000);
    }
    EXPECT_EQ(cur_dev_num, 0);

    ASSERT_TRUE(dev_create(1, "dogwood-a"));
    dev_select(1);
    run("load " DSP_SOURCE_DIR "/examples/fir.lod");
    dev_select(0);
    for (uint32_t a = 0x40; a <= 0x51; a++)
        EXPECT_EQ(p_word(0, a), p_word(1, a)) << "p:$" << std::hex << a;
}

TEST_F(ViewWindows, TheRowsAgreeWithTheDisassemblersListing)
{
    run("load " DSP_SOURCE_DIR "/examples/fir.lod");
    run("wasm");
    kit_item *list = item("Dv00 Assembly", "Asm_List");
    ASSERT_NE(list, nullptr);
    jump(0x40);
    int rows = 0;
    for (int r = 0; r < kit_cells_rows(list); r++) {
        std::string addr = kit_cells_text(list, r, 0);
        if (addr.empty() || std::stoul(addr, nullptr, 16) > 0x51)
            break;
        char listing[512];
        ASSERT_GE(dbg_disasm_line(space_p, uint32_t(std::stoul(addr, nullptr, 16)), listing, sizeof listing, 0), 1);
        std::string insn = kit_cells_text(list, r, 2);
        ASSERT_FALSE(insn.empty()) << addr;
        EXPECT_NE(std::string(listing).find(insn), std::string::npos) << addr << ": " << listing << " / " << insn;
        rows++;
    }
    EXPECT_EQ(rows, 15);
}

TEST_F(ViewWindows, ATypedInstructionIsNeverCutAndAnOverLongLineAssemblesNothing)
{
    run("wasm");
    kit_item *list = item("Dv00 Assembly", "Asm_List");
    ASSERT_NE(list, nullptr);
    jump(0x10);
    ASSERT_TRUE(kit_drive_click_cell(list, 0, 2));
    ASSERT_TRUE(incell_editing(list));
    kit_item *field = kit_cells_edit_field(list);
    // "asm p:$0010 " and 244 characters: one over the line limit.  Cut to
    // fit, the line would assemble "move #1,x0".
    std::string text = "move #1,x0" + std::string(234, ' ');
    ASSERT_TRUE(kit_drive_set_text(field, text));
    ASSERT_TRUE(kit_drive_key(field->window, field, kit_key_enter));
    EXPECT_EQ(p_word(0, 0x10), 0u);
    EXPECT_STREQ(gui_last_error, "Command line too long (255 characters at most)");
    // The edit stays on the row.
    EXPECT_TRUE(incell_editing(list));
    EXPECT_EQ(incell_of(list)->edit_row, 0);
}

TEST_F(ViewWindows, AStackRefreshLeavesSpItsMarksAndTheCycleModelAlone)
{
    int g, sp_reg;
    ASSERT_TRUE(dev_reg_find(0, "sp", &g, &sp_reg));
    // A twin device takes the same changes and no window.
    ASSERT_TRUE(dev_create(1, "dogwood-a"));
    for (int dev : {1, 0}) {
        dev_select(dev);
        run("change sp 3");
        run("change ssh $123");
        run("change sp $13");   // level 3 with the overflow bit
    }
    run("wstack");
    kit_item *list = item("Dv00 Stack", "Stack_List");
    ASSERT_NE(list, nullptr);

    const periph_ops *ops = cur_dev_type->groups[g].ops;
    std::vector<uint32_t> marks(cur_dev_debug->reg_flags[g].flags, cur_dev_debug->reg_flags[g].flags + ops->reg_count);
    gui_refresh_windows(0, 0);
    uint32_t sp[3] = {};
    dev_reg_read(0, g, sp_reg, sp);
    EXPECT_EQ(sp[0], 0x13u);
    EXPECT_EQ(std::vector<uint32_t>(cur_dev_debug->reg_flags[g].flags, cur_dev_debug->reg_flags[g].flags + ops->reg_count),
              marks);
    EXPECT_EQ(kit_cells_text(list, 12, 0), "  3");
    EXPECT_EQ(kit_cells_text(list, 12, 1), "$00000123");
    EXPECT_EQ(kit_cells_text(list, 15, 1), "$00000000");

    // A program runs on as it would without the window.
    for (int i = 0; i < 4; i++) {
        dev_select(0);
        run("step");
        dev_select(1);
        run("step");
        ASSERT_EQ(dev_states[0]->cycle_count, dev_states[1]->cycle_count) << "step " << i;
    }
}

} // namespace
