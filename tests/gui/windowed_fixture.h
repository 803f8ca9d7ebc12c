// A windowed session on the headless back end with one dogwood-a device
// (device 0, selected), for the tests of the debug windows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_exec.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "kernel/cmd_macro.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_model.h"

class WindowedSession : public ::testing::Test {
  protected:
    void SetUp() override
    {
        kit_headless_start("dspsim");
        gui_register_resources();
        fe_windowed_install(false);
        gui_active = 1;
        gui_quitting = 0;
        quit_on_error = 0;
        dev_type_build_maps();
        ASSERT_TRUE(dev_create(0, "dogwood-a"));
        dev_select(0);
    }
    void TearDown() override
    {
        gui_close_windows(-2);
        gui_cancel_polling();
        kit_shutdown();
        cmd_macro_close_all();
        dev_delete_all();
        gui_active = 0;
        fe_install_backend(nullptr);
    }
    // Runs a line and lets a run it starts come to its end.
    void run(const std::string &line)
    {
        ASSERT_EQ(gui_execute_command(line.c_str()), 1) << line;
        kit_drive_advance(2000000000);
    }
    kit_item *item(const char *title, const char *name)
    {
        kit_window *w = kit_find_window(title);
        return w ? kit_try_find(w, name) : nullptr;
    }
};
