// tbdebug's windows on the Qt back end without a display (Qt's offscreen
// platform), against relaysim: the main window with the hardware menus,
// the Session window with the testbed banner, and Register and Memory
// windows that show the chip's own values.  A program of its own, because
// it installs the hardware debugger's tables for the whole process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include "console/con_main.h"
#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_exec.h"
#include "gui/gui_hw.h"
#include "gui/gui_hw_dialogs.h"
#include "gui/gui_main.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_macro.h"
#include "kernel/device.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_model.h"
#include "platform/kit/kit_prefs.h"
#include "platform/qt/kit_qt.h"
#include "platform/relay/relaysim_child.h"

// Offscreen, unless DSP_SHOTS names a folder for pictures of the dialogs
// (taken on a display: tests/gui/screens_tbdebug_dialogs.sh runs this
// program under Xvfb).
static const int offscreen = getenv("DSP_SHOTS") ? 0 : setenv("QT_QPA_PLATFORM", "offscreen", 1);

extern "C" const char *__lsan_default_options()
{
    return "suppressions=" DSP_SOURCE_DIR "/tests/qt_hw/lsan.supp";
}

namespace {

void pump()
{
    for (int i = 0; i < 4; i++) {
        kit_flush_paints();
        QCoreApplication::processEvents();
    }
}

// The cell of a Register window's list right of the register's name.
std::string register_cell(kit_item *list, const std::string &name)
{
    for (int r = 0; r < kit_cells_rows(list); r++)
        for (int c = 0; c + 1 < kit_cells_cols(list); c += 2)
            if (kit_cells_text(list, r, c) == name)
                return kit_cells_text(list, r, c + 1);
    return "<none>";
}

} // namespace

// Ends the session and relaysim however the test ends.
struct session_end {
    relaysim_child *sim;
    bool kit = false;
    ~session_end()
    {
        if (kit) {
            gui_close_windows(-2);
            gui_cancel_polling();
            kit_shutdown();
            hw_close_relay();
            for (int d = 0; d < dev_max; d++)
                hw_delete_device(d);
            gui_active = 0;
            fe_install_backend(nullptr);
            kit_qt_collect();
        }
        EXPECT_EQ(relaysim_child_stop(*sim), 0);
    }
};

TEST(QtTbdebug, MainSessionRegisterAndMemoryWindowsShowTheChip)
{
    relaysim_child sim;
    std::string error;
    ASSERT_TRUE(relaysim_child_start(sim, DSP_BINARY_DIR "/relaysim", {}, &error, DSP_BINARY_DIR)) << error;
    session_end end = {.sim = &sim};
    kit_settings settings;
    ASSERT_TRUE(kit_qt_start("tbdebug", settings, &error)) << error;
    end.kit = true;
    hw_gui_install();
    gui_register_resources();
    fe_windowed_install(false);
    gui_active = 1;
    gui_quitting = 0;
    ASSERT_EQ(hw_connect_relay(("SERVER:127.0.0.1:" + std::to_string(sim.port)).c_str()), 1);
    dev_type_build_maps();
    ASSERT_TRUE(hw_create_device(0, con_default_type));
    cur_dev_num = 0;
    dev_make_current(0);
    dev_debugs[0]->running = 0;
    ASSERT_EQ(hw_check_registers(0), 1);
    gui_print_line(con_banner, 1);

    // Values put on the chip behind the debugger's back.
    EXPECT_EQ(relaysim_child_command(sim, "poke x 10 1234 BEEF").substr(0, 2), "ok");
    ASSERT_EQ(gui_execute_command("change r0 $77"), 1);

    gui_open_main_window();
    kit_window *main = gui_main_window();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(kit_try_find(main, "Main_Menu_Bar/CCMenu/M_CC_CDisplay"), nullptr);
    EXPECT_EQ(kit_try_find(main, "Main_Menu_Bar/FileMenu/M_File_Load/M_File_Load_ELF"), nullptr);
    ASSERT_EQ(gui_execute_command("wsession"), 1);
    ASSERT_EQ(gui_execute_command("wregister"), 1);
    ASSERT_EQ(gui_execute_command("wmemory x $10"), 1);
    pump();

    // Inside the main window the Session window is titled without its device.
    kit_window *session = kit_find_window("Session");
    ASSERT_NE(session, nullptr);
    QWidget *session_widget = kit_qt_window_widget(session);
    ASSERT_NE(session_widget, nullptr);
    EXPECT_TRUE(session_widget->isVisible());

    kit_window *mem = kit_find_window("Dv00 Memory Win1 x");
    ASSERT_NE(mem, nullptr);
    kit_item *cells = kit_find(mem, "Memory_List");
    EXPECT_EQ(kit_cells_text(cells, 0, 0), "x:$0010");
    EXPECT_EQ(kit_cells_text(cells, 0, 1), "$1234");
    EXPECT_EQ(kit_cells_text(cells, 0, 2), "$beef");
    EXPECT_TRUE(kit_qt_window_widget(mem)->isVisible());

    kit_window *regs = kit_find_window("Dv00 Register Win1 core");
    ASSERT_NE(regs, nullptr);
    kit_item *list = kit_find(regs, "Register_List");
    EXPECT_EQ(register_cell(list, "r0"), "$0077");

    // A chip that runs leaves the windows as they were.
    ASSERT_EQ(gui_execute_command("go $100"), 1);
    EXPECT_EQ(relaysim_child_command(sim, "poke x 10 5555").substr(0, 2), "ok");
    gui_refresh_windows(-2, 0);
    pump();
    EXPECT_EQ(kit_cells_text(cells, 0, 1), "$1234");
    ASSERT_EQ(gui_execute_command("force b"), 1);
    gui_refresh_windows(-2, 0);
    pump();
    EXPECT_EQ(kit_cells_text(cells, 0, 1), "$5555");

}

namespace {

// A picture of a dialog's window into DSP_SHOTS, when it is set.
void shoot(kit_window *w, const char *name)
{
    const char *dir = getenv("DSP_SHOTS");
    if (!dir)
        return;
    pump();
    QWidget *widget = kit_qt_window_widget(w);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->grab().save(QString::fromUtf8(dir) + "/" + name + ".png"));
}

} // namespace

TEST(QtTbdebug, TwoConditionBreakpointDialogOnRealWidgets)
{
    relaysim_child sim;
    std::string error;
    ASSERT_TRUE(relaysim_child_start(sim, DSP_BINARY_DIR "/relaysim", {}, &error, DSP_BINARY_DIR)) << error;
    session_end end = {.sim = &sim};
    kit_settings settings;
    ASSERT_TRUE(kit_qt_start("tbdebug", settings, &error)) << error;
    end.kit = true;
    hw_gui_install();
    gui_register_resources();
    fe_windowed_install(false);
    gui_active = 1;
    gui_quitting = 0;
    ASSERT_EQ(hw_connect_relay(("SERVER:127.0.0.1:" + std::to_string(sim.port)).c_str()), 1);
    dev_type_build_maps();
    ASSERT_TRUE(hw_create_device(0, con_default_type));
    cur_dev_num = 0;
    dev_make_current(0);
    dev_debugs[0]->running = 0;
    ASSERT_EQ(hw_check_registers(0), 1);
    gui_open_main_window();
    ASSERT_EQ(gui_execute_command("break al p:$100"), 1);
    pump();

    hw_open_set_hw_break_cedar_dialog();
    pump();
    kit_window *w = kit_find_window("Set_HW_Break_cedar");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(kit_qt_window_widget(w)->isVisible());

    // The widgets show what the dialog filled and enabled.
    auto *number = qobject_cast<QSpinBox *>(kit_qt_item_widget(kit_find(w, "Number")));
    auto *bus = qobject_cast<QComboBox *>(kit_qt_item_widget(kit_find(w, "Type/Bp_Type")));
    QWidget *second = kit_qt_item_widget(kit_find(w, "Second_Condition"));
    ASSERT_NE(bus, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->value(), 2);
    EXPECT_EQ(bus->count(), 3);
    EXPECT_EQ(bus->itemText(0).toStdString(), "pa");
    EXPECT_FALSE(second->isEnabled());
    ASSERT_TRUE(kit_drive_select_member(kit_find(w, "Option"), 0)); // And
    pump();
    EXPECT_TRUE(second->isEnabled());

    ASSERT_TRUE(kit_drive_set_text(kit_find(w, "Type/Bp_Space"), "p"));
    ASSERT_TRUE(kit_drive_set_text(kit_find(w, "First_Condition/Addr"), "$100"));
    ASSERT_TRUE(kit_drive_select_member(kit_find(w, "Second_Condition/Qualifier"), 2)); // >
    ASSERT_TRUE(kit_drive_set_text(kit_find(w, "Second_Condition/Addr"), "$180"));
    pump();
    shoot(w, "set_hw_break_cedar");
    cmd_history[0][0] = 0;
    ASSERT_TRUE(kit_drive_click(kit_find(w, "OK"))) << kit_drive_error();
    pump();
    EXPECT_STREQ(cmd_history[0], "break #`2 r pa == p:$100 and r > p:$180  `1 h ") << gui_last_error;
    EXPECT_EQ(number->value(), 3);

    // Go_Testbed offers the enabled breakpoints.
    hw_open_go_dialog();
    pump();
    kit_window *go = kit_find_window("Go_Testbed");
    ASSERT_NE(go, nullptr);
    auto *breaks = qobject_cast<QComboBox *>(kit_qt_item_widget(kit_find(go, "To/Break_Num")));
    ASSERT_NE(breaks, nullptr);
    EXPECT_EQ(breaks->count(), 2);
    ASSERT_TRUE(kit_drive_toggle(kit_find(go, "Go_Break"), true));
    ASSERT_TRUE(kit_drive_set_text(kit_find(go, "From/Address"), "$100"));
    ASSERT_TRUE(kit_drive_list(kit_find(go, "Device/Devices"), 0, true));
    pump();
    EXPECT_TRUE(kit_qt_item_widget(kit_find(go, "To"))->isEnabled());
    shoot(go, "go_testbed");
}
