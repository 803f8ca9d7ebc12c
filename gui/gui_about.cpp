// The splash and the About dialog: one resource, `About`, of the dialog
// class AboutMainDialog, showing the version banner over three lines and
// titled with the program word and the family word of the current device
// type.  The About dialog counts the keys pressed in it; every fourth
// shows the team and the credits.
#include <cstring>
#include <string>

#include "gui/gui_main.h"
#include "gui/gui_start.h"
#include "gui/sim_start.h"
#include "kernel/device.h"
#include "platform/kit/kit_loop.h"

namespace {

constexpr const char *team_line = "\nQuillon Testbed Development Team";
constexpr const char *credits_text = "Simulator, debuggers and tools for the dogwood family";

kit_window *splash_win;
kit_event splash_event;
bool splash_posted;
int about_keys;   // keys pressed in About dialogs, for the whole run

uint32_t current_core() { return cur_dev_type ? cur_dev_type->core_id : 0; }

kit_window *open_about_resource(const std::string &title)
{
    kit_window *w = kit_load("About");
    if (!w)
        return nullptr;
    kit_window_set_title(w, title);
    char banner[256];
    gui_about_banner(gui_banner, banner, sizeof banner);
    kit_set_text(kit_find(w, "About_Version"), banner);
    kit_window_place(w, kit_place_center);
    return w;
}

// ---- the splash ----

int splash_time_up(kit_event *)
{
    kit_window *w = splash_win;
    splash_win = nullptr;
    gui_splash_done(w);
    return 1;
}

int splash_close_clicked(kit_item *item, const kit_note *)
{
    // The start-up sequence goes on when the splash's time is up.
    if (item->window == splash_win)
        splash_win = nullptr;
    kit_window_destroy(item->window);
    return 1;
}

// The first notification starts the splash's time.  The handler stays
// only to forget the splash when its close box ends it early.
int gui_splash_notify(kit_window *w, const kit_note *note)
{
    if (note->kind == kit_note_close_request) {
        if (w == splash_win)
            splash_win = nullptr;
        kit_window_destroy(w);
        return 1;
    }
    if (!splash_posted) {
        splash_posted = true;
        kit_window_place(w, kit_place_center);
        splash_event.callback = splash_time_up;
        kit_post(&splash_event, 5, 0);
    }
    return 0;
}

// ---- About ----

int about_close_clicked(kit_item *item, const kit_note *)
{
    kit_window_destroy(item->window);
    return 1;
}

int gui_about_notify(kit_window *w, const kit_note *note)
{
    if (note->kind == kit_note_key)
        return gui_about_key(w, note);
    if (note->kind == kit_note_close_request) {
        kit_window_destroy(w);
        return 1;
    }
    return 0;
}

} // namespace

void gui_about_banner(const char *banner, char *out, int outsize)
{
    if (outsize <= 0)
        return;
    std::string text = banner ? banner : "";
    size_t colon = text.find(':');
    if (colon != std::string::npos)
        text.replace(colon, colon + 1 < text.size() ? 2 : 1, "\n\n");
    snprintf(out, size_t(outsize), "%s", text.c_str());
}

void gui_splash(const char *startup)
{
    gui_startup_file = startup ? startup : "";
    kit_window *w = open_about_resource(std::string("Zuz") + gui_family_word(current_core(), 1));
    if (!w) {
        // Without its dialog the start-up sequence still goes on in time.
        splash_event.callback = splash_time_up;
        kit_post(&splash_event, 5, 0);
        return;
    }
    splash_win = w;
    splash_posted = false;
    kit_item_set_handler(kit_find(w, "Close"), splash_close_clicked);
    kit_window_set_handler(w, gui_splash_notify);
    kit_window_show(w);
}

void gui_about()
{
    kit_window *w = open_about_resource(std::string("About Zuz") + gui_family_word(current_core(), 0));
    if (!w)
        return;
    kit_item_set_handler(kit_find(w, "Close"), about_close_clicked);
    kit_window_set_handler(w, gui_about_notify);
    kit_window_show(w);
}

int gui_about_key(kit_window *w, const kit_note *)
{
    about_keys++;
    if (about_keys % 4 == 0) {
        kit_set_text(kit_find(w, "About_Version"), team_line);
        kit_set_text(kit_find(w, "About_Credits"), credits_text);
    }
    // The dialog's own key handling goes on.
    return 0;
}
