// Start-up and shut-down of tbdebug: the steps of the simulator's
// windowed start-up around the hardware ones (the Relay connection, device
// 0 checked on its chip, the testbed banner), then the same timed chain of
// kit events and the event loop; after the loop the connection is closed.
#include "gui/gui_hw.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/con_main.h"
#include "fe/fe_output.h"
#include "gui/fe_windowed.h"
#include "gui/gui_main.h"
#include "gui/gui_registry.h"
#include "gui/gui_resources.h"
#include "gui/gui_start.h"
#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/cmd_macro.h"
#include "kernel/device.h"
#include "platform/kit/kit_model.h"
#include "platform/kit/kit_prefs.h"

void hw_gui_install_poll();
void hw_gui_install_menus();
void hw_gui_install_windows();

namespace {

constexpr const char *known_families[] = {"alder", "birch", "cedar", "dogwood", "ginkgo", "hazel"};

// Device 0 at start-up: a chip that was reset runs its user program;
// otherwise it is prepared and asked whether it is in debug mode.
void check_default_device()
{
    dev_debug *db = dev_debugs[0];
    if (hw_reset_check(0)) {
        db->running = 1;
        return;
    }
    // A core that does not say is left in an unknown state, asked again
    // at the next command.
    if (!hw_reset_device(0) || !hw_learn_state(0))
        gui_report_error("Unable to communicate with default device");
}

// What the program says before its windows exist.
void say(const char *text)
{
    fputs(text, stdout);
    fflush(stdout);
}

} // namespace

bool hw_family_known(const char *type_name)
{
    if (!type_name)
        return false;
    for (const char *f : known_families)
        if (strncmp(type_name, f, strlen(f)) == 0)
            return true;
    return false;
}

hw_start_args hw_start_parse_args(int argc, char **argv, const char *default_relay)
{
    hw_start_args a = {.relay = default_relay, .file = nullptr};
    int n = argc - 1;
    if (n >= 2 && strcmp(argv[1], "-d") == 0) {
        a.relay = argv[2];
        if (n == 3)
            a.file = argv[3];
    } else if (n == 1) {
        a.file = argv[1];
    }
    return a;
}

void hw_gui_install()
{
    hw_types_install();
    hw_cmd_table_install();
    hw_gui_install_poll();
    hw_gui_install_menus();
    hw_gui_install_windows();
    fe_hardware_build = 1;
    hw_windowed_build = 1;
    gui_banner = con_banner;
}

int hw_start(int argc, char **argv, const char *default_type)
{
    std::string app = gui_program_name(argc > 0 ? argv[0] : nullptr);
    if (!gui_start_kit(app))
        return 2;
    hw_start_args args = hw_start_parse_args(argc, argv, con_default_relay);
    if (!hw_family_known(default_type)) {
        char text[128];
        snprintf(text, sizeof text, "Unknown device type: %s\n", default_type ? default_type : "");
        say(text);
        kit_shutdown();
        return 1;
    }
    hw_gui_install();
    gui_session_begin();
    int status;
    if (!hw_connect_relay(args.relay)) {
        hw_say_open_failure([](const char *line) {
            say(line);
            say("\n");
        });
        status = 1;
    } else {
        dev_type_build_maps();
        if (!hw_create_device(0, default_type)) {
            say("Cannot create the default device\n");
            hw_close_relay();
            status = 1;
        } else {
            cur_dev_num = 0;
            dev_make_current(0);
            dev_debugs[0]->running = 0;
            check_default_device();
            gui_print_line(con_banner, 1);
            kit_set_combo_size_rule(gui_combo_size_rule);
            gui_splash(args.file);
            if (kit_run() == kit_run_idle) {
                fprintf(stderr, "%s: nothing is left to happen (no user input and no event due): ending\n",
                        app.c_str());
                status = gui_exit_idle;
            } else {
                status = quit_on_error ? exit_code : 0;
            }
            fflush(stdout);
            gui_close_windows(-2);
            gui_cancel_polling();
            gui_cancel_start_events();
            hw_close_relay();
            hw_memblock_clear();
            for (int d = 0; d < dev_max; d++)
                hw_delete_device(d);
        }
    }
    kit_shutdown();
    kit_prefs_close();
    cmd_macro_close_all();
    gui_active = 0;
    fe_install_backend(nullptr);
    return status;
}
