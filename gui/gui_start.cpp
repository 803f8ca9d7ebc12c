// Start-up and shut-down of the windowed front end (see gui_start.h).
#include "gui/gui_start.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_exec.h"
#include "gui/gui_main.h"
#include "gui/gui_modal.h"
#include "gui/gui_prefs.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "gui/sim_start.h"
#include "kernel/cmd_macro.h"
#include "kernel/device.h"
#include "platform/kit/kit_box.h"
#include "platform/kit/kit_model.h"
#include "platform/kit/kit_prefs.h"

// Start-up and quit both run as kit events: a step sets the callback of one of three static
// events, posts it and returns to the loop. gui_start prepares the kit, the session and device 0,
// then stays in kit_run while gui_splash_done, gui_restore_session and gui_run_startup_file follow
// one another. gui_quit_save_prefs raises gui_quitting, which turns start-up steps still due into
// no-ops, and posts finish_quit to save and stop the loop. Control then returns to gui_start,
// which takes everything down.
gui_launch_options gui_launch;
std::string gui_startup_file;
const char *gui_banner = sim_banner;

namespace {

// Posted and cancelled by address, so they must outlive the functions that post them.
kit_event restore_event, startup_event, quit_event;

// The SavePos entry of the open store: present and not 0.
bool save_pos_on()
{
    if (!kit_prefs_available())
        return false;
    const nlohmann::json &root = kit_prefs();
    auto it = root.find("SavePos");
    // Only a JSON integer counts: a missing entry, the string "1" or the boolean true all read as
    // off.
    return it != root.end() && it->is_number_integer() && it->get<long long>() != 0;
}

int finish_quit(kit_event *)
{
    try {
        // Saving comes before gui_close_windows, while the windows whose layout is stored still
        // exist. A failed save throws into the same handler as an error in the two savers, so the
        // quit goes on after one message.
        if (save_pos_on()) {
            gui_save_device_prefs(kit_prefs());
            gui_save_window_prefs(kit_prefs());
            std::string why;
            if (!kit_prefs_save(&why))
                throw why;
        }
    } catch (...) {
        gui_report_error("Error saving window positions");
    }
    gui_close_windows(-2);
    kit_loop_stop();
    return 1;
}

} // namespace

std::string gui_program_name(const char *argv0)
{
    std::string name = argv0 ? argv0 : "";
    // The directory goes first, since a dot may stand in it: "./sim.v2.exe" becomes "sim.v2.exe",
    // then "sim". Cutting at the dot first would leave nothing. A null argv0, "bin/" or ".sim"
    // ends up empty and gives the fallback name.
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name.empty() ? "dspsim" : name;
}

int gui_main(int argc, char **argv) { return gui_start(argc, argv, sim_default_type); }

bool gui_start_kit(const std::string &app)
{
    std::string why;
    if (!gui_launch.start_kit || !gui_launch.start_kit(app.c_str(), gui_launch.settings, &why)) {
        fprintf(stderr, "%s: %s\n", app.c_str(), why.empty() ? "cannot start the window kit" : why.c_str());
        return false;
    }
    return true;
}

void gui_session_begin()
{
    gui_register_resources();
    if (gui_launch.prefs_path)
        kit_prefs_open(gui_launch.prefs_path);
    fe_windowed_install(gui_launch.session_to_stdout);
    kit_set_break_hook(gui_user_break);
    gui_active = 1;
    gui_wait_pending = 0;
    // Left at 1 from an earlier session, this would make the start-up steps and
    // gui_quit_save_prefs return at once.
    gui_quitting = 0;
}

int gui_start(int argc, char **argv, const char *default_type)
{
    std::string app = gui_program_name(argc > 0 ? argv[0] : nullptr);
    if (!gui_start_kit(app))
        return 2;
    gui_session_begin();
    dev_type_build_maps();
    dev_create(0, default_type);
    dev_select(0);
    gui_print_line(sim_banner, 1);
    kit_set_combo_size_rule(gui_combo_size_rule);
    gui_splash(argc > 1 ? argv[1] : nullptr);

    int status;
    if (kit_run() == kit_run_idle) {
        fprintf(stderr, "%s: nothing is left to happen (no user input and no event due): ending\n", app.c_str());
        status = gui_exit_idle;
    } else {
        status = quit_on_error ? exit_code : 0;
    }
    fflush(stdout);
    // finish_quit has already done this on a normal quit, but a loop that ends idle arrives here
    // without it.
    gui_close_windows(-2);
    gui_cancel_polling();
    gui_cancel_start_events();
    kit_shutdown();
    kit_prefs_close();
    cmd_macro_close_all();
    dev_delete_all();
    gui_active = 0;
    fe_install_backend(nullptr);
    return status;
}

void gui_cancel_start_events()
{
    kit_cancel(&restore_event);
    kit_cancel(&startup_event);
    kit_cancel(&quit_event);
}

// ---- the start-up sequence ----

void gui_splash_done(kit_window *splash)
{
    if (kit_window_alive(splash))
        kit_window_destroy(splash);
    restore_event.callback = gui_restore_session;
    kit_post(&restore_event, 1, 0);
}

// The first layout (none saved) takes the screen: the main window grows
// to it, so that tiling keeps the Session's 80 columns and more beside the
// Command window, and later windows have room.
static void fit_main_window()
{
    const kit_settings &s = kit_get_settings();
    if (gui_main_view() && s.mdi)
        gui_grow_main_window(s.screen_w, s.screen_h);
}

int gui_restore_session(kit_event *)
{
    // A quit during the wait does not cancel this event, so it can still fire.
    if (gui_quitting)
        return 1;
    gui_open_main_window();
    try {
        if (save_pos_on()) {
            gui_load_device_prefs(kit_prefs());
            gui_load_window_prefs(kit_prefs());
        } else {
            gui_execute_command("wsession");
            gui_execute_command("wcommand");
            if (kit_get_settings().mdi) {
                fit_main_window();
                gui_tile_windows();
            }
        }
    } catch (...) {
        // A broken layout leaves the windows that opened so far.
    }
    // Outside the try block, so the start-up command is still scheduled after a layout that failed
    // to load.
    startup_event.callback = gui_run_startup_file;
    kit_post(&startup_event, 2, 0);
    return 1;
}

int gui_run_startup_file(kit_event *)
{
    if (gui_quitting)
        return 1;
    // A line kept by the splash replaces the search for startup.cmd; the two never both run.
    if (!gui_startup_file.empty()) {
        gui_run_checked_line(gui_startup_file.c_str());
        return 1;
    }
    char path[cmd_macro_path_max + 8];
    if (!dbg_path_find("startup", ".cmd", path))
        return 1;
    // Quoted, so that a directory with blanks stays one word.
    std::string line = strchr(path, '"') ? std::string(path) : "\"" + std::string(path) + "\"";
    gui_run_checked_line(line.c_str());
    return 1;
}

// ---- quit ----

void gui_quit_save_prefs()
{
    // A repeated quit must not post quit_event a second time.
    if (gui_quitting)
        return;
    gui_quitting = 1;
    cmd_macro_close_all();
    gui_cancel_polling();
    quit_event.callback = finish_quit;
    kit_post(&quit_event, 0, 1);
}

const char *gui_quit_family_word(uint32_t core_id) { return gui_family_word(core_id, 1); }

int gui_confirm_quit()
{
    std::string other = std::string("Zuz") + gui_quit_family_word(cur_dev_type ? cur_dev_type->core_id : 0);
    if (gui_run_modal(kit_box_new(kit_box_ok_other, "Are you sure you want to quit?", "", other)) != kit_role_ok)
        return 1;
    gui_execute_command("quit");
    return 0;
}

// With content 100, button 20, natural width 150 and side margin 8, the width is max(160, 166) =
// 166. The height is written only for look 3, where 21 becomes 31 (31.5 truncated); otherwise the
// caller's value stands.
void gui_combo_size_rule(const kit_item *, const kit_combo_metrics &m, int *w, int *h)
{
    *w = std::max(m.content_width + 40 + m.button_width, m.natural_width + 2 * m.side_margin);
    if (kit_get_settings().look == 3)
        *h = int(1.5 * m.natural_height);
}
