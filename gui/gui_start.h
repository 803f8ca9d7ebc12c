// Start-up and shut-down of the windowed front end: the kit, device 0 and
// the banner, then a timed chain of kit events (the splash for 5 seconds,
// the saved layout or the Session and Command windows 1 second later, the
// start-up command 2 seconds after that), the event loop, and the quit
// that saves the layout, closes every window and leaves the loop.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit/kit_loop.h"

struct kit_item;
struct kit_combo_metrics;

// How the program starts the kit: its back end, the user's script and the
// preference file.  `main` fills it before gui_main.
struct gui_launch_options {
    // Starts the kit with its back end; false with a reason.
    bool (*start_kit)(const char *app_name, const kit_settings &settings, std::string *error);
    const char *prefs_path;    // the preference file; null: none
    bool session_to_stdout;    // session lines also on standard output
    kit_settings settings;
    // The program's windowed start-up (argc, argv); null: gui_main.
    int (*entry)(int argc, char **argv);
};
extern gui_launch_options gui_launch;

// Exit status when the event loop found nothing more to do (a scripted
// run whose script is spent, with nothing due).
constexpr int gui_exit_idle = 3;

// The program name: argv[0]'s base name up to its first ".".
std::string gui_program_name(const char *argv0);

int gui_main(int argc, char **argv);
// The banner the splash and About show (the simulator's unless the
// program's start-up sets another).
extern const char *gui_banner;
// Runs the program; returns its exit status: exit_code when "quit e" is in
// force, else 0; gui_exit_idle when nothing could happen any more.
int gui_start(int argc, char **argv, const char *default_type);
// Starts the window kit for program `app`; reports on standard error and
// returns false when it cannot start.
bool gui_start_kit(const std::string &app);
// The windowed session's common start: resources, preferences, the
// session output, the user break and the front end's state.
void gui_session_begin();

// The start-up sequence, one kit event each: the splash has shown its
// time (the splash closes itself through this); the layout is restored;
// the start-up command runs.
void gui_splash_done(struct kit_window *splash);
// Cancels the start-up and quit events still pending (end of the loop).
void gui_cancel_start_events();
int gui_restore_session(kit_event *ev);
int gui_run_startup_file(kit_event *ev);
// The start-up line kept by the splash; empty when none.
extern std::string gui_startup_file;

// The windowed quit: closes the macro files at once and posts the rest
// (saving the layout when asked to, closing every window, leaving the
// event loop), so that its callers unwind first.
void gui_quit_save_prefs();
// Asks "Are you sure you want to quit?"; OK runs "quit" and gives 0, any
// other answer 1.
int gui_confirm_quit();

// The family word of a core id in the quit confirmation's second button.
const char *gui_quit_family_word(uint32_t core_id);

// The preferred size of combo boxes in every dialog.
void gui_combo_size_rule(const kit_item *combo, const kit_combo_metrics &m, int *w, int *h);
