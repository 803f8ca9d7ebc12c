// STAND-IN, to be replaced by the main window and splash task: no main
// window opens (so there is no view area, status bar or menu), and the
// splash is only its timer, which continues the start-up sequence after
// 5 seconds.
#include "gui/gui_main.h"

#include "gui/gui_start.h"
#include "platform/kit/kit_loop.h"

static kit_event splash_event;

static int splash_shown(kit_event *)
{
    gui_splash_done(nullptr);
    return 1;
}

void gui_splash(const char *startup)
{
    gui_startup_file = startup ? startup : "";
    splash_event.callback = splash_shown;
    kit_post(&splash_event, 5, 0);
}

void gui_open_main_window() {}
kit_window *gui_main_window() { return nullptr; }
kit_item *gui_main_view() { return nullptr; }
