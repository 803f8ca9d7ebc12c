// dspsim entry point.  Text mode prints the session on standard output:
// the command file given on the command line (or "startup.cmd" when
// present) runs, then command lines are read from standard input until it
// ends or "quit" is given.  With a window back end built in and a display
// to show it on (or with --windows) the windowed front end runs on real
// windows; --headless keeps text mode.  With --windows=virtual the
// windowed front end runs on the kit's virtual back end, a driver script
// (--ui-script) playing the user.  The Qt back end is a module beside the
// program, loaded only when real windows open: text mode never loads Qt.
// In text mode at a terminal the typed lines are edited with libedit
// (prompt, history); piped input is read as it comes.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/gui_args.h"
#include "gui/sim_start.h"
#include "pipeline/sim_mode.h"
#include "platform/edit/line_edit.h"
#include "platform/temp_files.h"
#include "profiler/prof.h"
#if DSP_WITH_QT
#include "platform/install_path.h"
#include "platform/qt/module/kit_qt_module.h"
#endif

// A display to open windows on: an X server or a Wayland compositor named
// in the environment.
static bool display_named()
{
    const char *x = getenv("DISPLAY"), *wl = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

#if DSP_WITH_QT
// kit_qt_start of the module in the program's folder, loaded on first use.
static bool start_qt_module(const char *app, const kit_settings &settings, std::string *error)
{
    static kit_qt_start_fn start = nullptr;
    if (!start) {
        std::string path = plat_installed_file(kit_qt_module_file, PLAT_MODULE);
        if (path.empty()) {
            *error = std::string("cannot find the window back end ") + kit_qt_module_file +
                     " beside the program or in its lib/dogwood folder";
            return false;
        }
        void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        void *entry = module ? dlsym(module, kit_qt_module_entry) : nullptr;
        if (!entry) {
            const char *why = dlerror();
            *error = std::string("cannot load the window back end: ") + (why ? why : "no entry");
            return false;
        }
        start = reinterpret_cast<kit_qt_start_fn (*)()>(entry)();
    }
    return start(app, settings, error);
}
#endif

// Typed lines at a terminal are edited with libedit.
static constexpr sim_line_editor terminal_editor = {
    .read_line = line_edit_read,
    .remember = line_edit_remember,
};

static constexpr const char *usage_text =
    "Usage: dspsim [options] [command-file]\n"
    "       dspsim --windows [options] [line]\n"
    "       dspsim --windows=virtual [options] [line]\n"
    "Options:\n"
    "  --headless         text mode: the session on standard output, lines from standard input\n"
    "  --windows          real windows (the default with a display and a window back end)\n"
    "  --windows=virtual  the windows on the kit's virtual back end, a script playing the user\n"
    "  --ui-script FILE   the driver script of --windows=virtual\n"
    "  --prefs FILE       the windows' preference file (default ~/.config/dspsim/prefs.json)\n"
    "  --single-document  every window in a frame of its own, not inside the main window\n"
    "  --help             print this text and exit\n"
    "  --version          print the version and exit\n"
    "  --                 ends the options: the next word is the command file or line\n";

int main(int argc, char **argv)
{
    // A save cut short by SIGTERM or SIGHUP leaves no partial file.
    plat_temp_install_cleanup();
    prof_available = 1;
    // Simulation mode 0 (the default after every reset) runs the
    // eight-phase cycle model on every opcode word; modes 1 and 2 run the
    // instruction-level step.
    pipe_cycle_model_present = 1;
    dspsim_args args;
    std::string error;
    bool have_windows = DSP_WITH_QT + 0 != 0;
    if (!dspsim_parse_args(argc, argv, &args, &error, have_windows && display_named())) {
        fprintf(stderr, "dspsim: %s\n%s", error.c_str(), usage_text);
        return 2;
    }
    if (args.help || args.version) {
        fputs(args.help ? usage_text : sim_banner, stdout);
        if (args.version)
            fputc('\n', stdout);
        return 0;
    }
    // Standard input and output at a terminal: a person types the lines.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && line_edit_open("dspsim", stdin, stdout))
        sim_use_line_editor(&terminal_editor);
#if DSP_WITH_QT
    return gui_program_dispatch(args, "dspsim", start_qt_module, sim_headless_main);
#else
    return gui_program_dispatch(args, "dspsim", nullptr, sim_headless_main);
#endif
}
