// tbdebug entry point: the windowed hardware debugger.
//
//   tbdebug [--windows] [--prefs FILE] [--single-document] [-d ADDRESS] [command-file]
//   tbdebug --windows=virtual [--ui-script FILE] [--prefs FILE] [-d ADDRESS] [command-file]
//   tbdebug --headless [-d ADDRESS] [command-file]
//
// Real windows when the program has a window back end and a display to
// show it on; --windows=virtual runs the same windows on the kit's
// virtual back end, a driver script playing the user; --headless (or no
// display) runs the console debugger's text mode.  ADDRESS is "LOCAL:" or
// "SERVER:host[:port]".
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/con_main.h"
#include "gui/gui_args.h"
#include "gui/gui_hw.h"
#include "gui/gui_start.h"
#include "platform/temp_files.h"
#if DSP_WITH_QT
#include "platform/qt/kit_qt.h"
#endif

static bool display_named()
{
    const char *x = getenv("DISPLAY"), *wl = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

static int tbdebug_entry(int argc, char **argv) { return hw_start(argc, argv, con_default_type); }

static constexpr const char *usage_text =
    "Usage: tbdebug [options] [command-file]\n"
    "Options:\n"
    "  -d ADDRESS         the Relay: LOCAL: or SERVER:host[:port] (default: a Relay on this machine)\n"
    "  --headless         text mode: the console debugger on standard input and output\n"
    "  --windows          real windows (the default with a display and a window back end)\n"
    "  --windows=virtual  the windows on the kit's virtual back end, a script playing the user\n"
    "  --ui-script FILE   the driver script of --windows=virtual\n"
    "  --prefs FILE       the windows' preference file (default ~/.config/tbdebug/prefs.json)\n"
    "  --single-document  every window in a frame of its own, not inside the main window\n"
    "  --help             print this text and exit\n"
    "  --version          print the version and exit\n"
    "  --                 ends the options: the next word is the command file\n";

int main(int argc, char **argv)
{
    // A save cut short by SIGTERM or SIGHUP leaves no partial file.
    plat_temp_install_cleanup();
    dspsim_args args;
    std::string error;
    bool have_windows = DSP_WITH_QT + 0 != 0;
    if (!dspsim_parse_args(argc, argv, &args, &error, have_windows && display_named(), 1, true)) {
        fprintf(stderr, "tbdebug: %s\n%s", error.c_str(), usage_text);
        return 2;
    }
    if (args.help || args.version) {
        fputs(args.help ? usage_text : con_banner, stdout);
        if (args.version)
            fputc('\n', stdout);
        return 0;
    }
    gui_launch.entry = tbdebug_entry;
#if DSP_WITH_QT
    return gui_program_dispatch(args, "tbdebug", kit_qt_start, con_main);
#else
    return gui_program_dispatch(args, "tbdebug", nullptr, con_main);
#endif
}
