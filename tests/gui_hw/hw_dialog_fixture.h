// tbdebug's windowed session on the headless back end against relaysim:
// the hardware tables and hooks installed as tbdebug installs them, device
// 0 (a dogwood-a) current and in debug mode, and the helpers of the
// dialog tests (open a dialog, make settings as a user does, confirm).
// A program of its own, since the hardware tables stay installed for the
// whole process.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "console/con_main.h"
#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_dialog.h"
#include "gui/gui_exec.h"
#include "gui/gui_hw.h"
#include "gui/gui_hw_dialogs.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_macro.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "platform/kit/kit_box.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_model.h"
#include "platform/relay/relaysim_child.h"
#include "tests/gui/dialog_settings.h"

// Every line the command seam is given, with the device it runs on:
// tbdebug's flavour with its line check wrapped.
struct served_line {
    int device;
    std::string line;
    bool operator==(const served_line &) const = default;
};
inline std::vector<served_line> lines_served;
inline int record_line(const char *line)
{
    lines_served.push_back({cur_dev_num, line});
    return hw_gui_flavour.refuse_line ? hw_gui_flavour.refuse_line(line) : 0;
}
inline gui_flavour recording_flavour;

inline void PrintTo(const served_line &s, std::ostream *os) { *os << "Dv" << s.device << " " << s.line; }

class HwDialogs : public ::testing::Test {
  protected:
    relaysim_child sim;
    bool kit_up = false;
    char dir[64] = "";

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(relaysim_child_start(sim, DSP_BINARY_DIR "/relaysim", {}, &error, DSP_BINARY_DIR)) << error;
        kit_headless_start("tbdebug");
        kit_up = true;
        hw_gui_install();
        recording_flavour = hw_gui_flavour;
        recording_flavour.refuse_line = record_line;
        gui_install_flavour(&recording_flavour);
        gui_register_resources();
        fe_windowed_install(false);
        gui_active = 1;
        gui_quitting = 0;
        quit_on_error = 0;
        ASSERT_EQ(hw_connect_relay(("SERVER:127.0.0.1:" + std::to_string(sim.port)).c_str()), 1);
        dev_type_build_maps();
        ASSERT_TRUE(hw_create_device(0, "dogwood-a"));
        cur_dev_num = 0;
        dev_make_current(0);
        dev_debugs[0]->running = 0;
        ASSERT_EQ(hw_check_registers(0), 1);
        snprintf(dir, sizeof dir, "/tmp/hwdlg_XXXXXX");
        ASSERT_NE(mkdtemp(dir), nullptr);
        snprintf(cur_dev_state->work_dir, sizeof cur_dev_state->work_dir, "%s/", dir);
        forget();
    }

    void TearDown() override
    {
        if (kit_up) {
            gui_close_windows(-2);
            gui_cancel_polling();
            kit_shutdown();
            cmd_macro_close_all();
            hw_close_relay();
            for (int d = 0; d < dev_max; d++)
                hw_delete_device(d);
            hw_memblock_clear();
            gui_active = 0;
            fe_install_backend(nullptr);
        }
        EXPECT_EQ(relaysim_child_stop(sim), 0);
        if (dir[0]) {
            std::string rm = std::string("rm -rf ") + dir;
            (void)!system(rm.c_str());
        }
    }

    // Opens a dialog through its opener (closing one left open first).
    kit_window *open(void (*opener)(), const char *resource, bool fresh = true)
    {
        if (fresh)
            if (kit_window *w = kit_find_window(resource))
                kit_drive_close(w);
        opener();
        kit_window *w = kit_find_window(resource);
        EXPECT_NE(w, nullptr) << resource;
        return w;
    }

    void apply(kit_window *w, const setting &s) { apply_setting(w, s); }

    void ok(kit_window *w)
    {
        ASSERT_TRUE(kit_drive_click(kit_find(w, "OK"))) << kit_drive_error();
        kit_drive_advance(200000000);
    }

    // The dialog's confirm, with its answer.
    static int confirm(kit_window *w) { return gui_dialog_ok(static_cast<gui_dialog_rec *>(w->user_data)); }

    // Runs a line as typed.
    void run(const std::string &line)
    {
        ASSERT_EQ(gui_execute_command(line.c_str()), 1) << line << ": " << gui_last_error;
        kit_drive_advance(200000000);
    }

    // The lines run since the last forget(), oldest first.
    static std::vector<std::string> lines_run()
    {
        std::vector<std::string> out;
        for (int i = cmd_history_count - 1; i >= 0; i--)
            if (cmd_history[i][0])
                out.emplace_back(cmd_history[i]);
        return out;
    }
    static void forget()
    {
        memset(cmd_history, 0, sizeof cmd_history);
        gui_last_error[0] = 0;
        kit_boxes_clear();
        lines_served.clear();
    }
    // The messages reported since the last forget(), oldest first.
    static std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (const kit_box_log_entry &e : kit_boxes_shown())
            out.push_back(e.text);
        return out;
    }

    static int windows_of(const char *resource)
    {
        int n = 0;
        for (kit_window *w : kit_windows())
            n += w->resource == resource;
        return n;
    }

    void write_file(const char *name, const char *text)
    {
        std::string path = std::string(dir) + "/" + name;
        FILE *f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
    }
};
