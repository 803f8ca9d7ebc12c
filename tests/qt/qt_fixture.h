// The windowed front end on the Qt back end, for the Qt tests: the kit
// started on Qt (whatever platform the program chose), device 0 of
// dogwood-a, the main window open (inside it the other windows, or with
// top-level windows), and helpers that let Qt's queued work happen.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_exec.h"
#include "gui/gui_main.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "gui/gui_start.h"
#include "kernel/cmd_macro.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "platform/kit/kit_loop.h"
#include "platform/kit/kit_model.h"
#include "platform/kit/kit_prefs.h"
#include "platform/qt/kit_qt.h"

class qt_fixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::string why;
        kit_settings settings;
        settings.mdi = mdi;
        ASSERT_TRUE(kit_qt_start("dspsim", settings, &why)) << why;
        gui_register_resources();
        fe_windowed_install(false);
        gui_active = 1;
        gui_quitting = 0;
        gui_wait_pending = 0;
        dev_type_build_maps();
        ASSERT_TRUE(dev_create(0, "dogwood-a"));
        dev_select(0);
        gui_open_main_window();
        ASSERT_NE(gui_main_window(), nullptr);
        dir = std::filesystem::temp_directory_path() / ("qt_windows_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        pump();
    }
    void TearDown() override
    {
        gui_close_windows(-2);
        gui_cancel_polling();
        kit_shutdown();
        kit_prefs_close();
        cmd_macro_close_all();
        dev_delete_all();
        gui_active = 0;
        fe_install_backend(nullptr);
        kit_qt_collect();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Lets paints and Qt's queued work happen, as the loop's turns do.
    static void pump()
    {
        for (int i = 0; i < 4; i++) {
            kit_flush_paints();
            QCoreApplication::processEvents();
        }
    }
    // The window a command line opens, found by its title.
    static kit_window *opened(const char *line, const char *title)
    {
        if (gui_execute_command(line) != 1)
            return nullptr;
        pump();
        return kit_find_window(title);
    }
    static QWidget *widget(kit_window *w, const char *item) { return kit_qt_item_widget(kit_find(w, item)); }
    // Runs `answer` from Qt's loop once the modal run that follows has
    // started turning.
    static void when_modal(std::function<void()> answer) { QTimer::singleShot(0, std::move(answer)); }

    std::filesystem::path dir;
    bool mdi = true;
};
