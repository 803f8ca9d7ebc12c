// The main window and the splash, as the rest of the front end sees them:
// the window that frames the others (its view area and status bar) and
// the first seconds of the program.
#pragma once

#include "platform/kit/kit_model.h"

// Opens the main window (the restore step of start-up).
void gui_open_main_window();
// The open main window; nullptr when it is not open.
kit_window *gui_main_window();
// Its item that holds the other windows; nullptr when not open.
kit_item *gui_main_view();

// Shows the splash and keeps the start-up line (`startup`, may be null)
// until the start-up command runs; posts the splash's closing, which the
// start-up sequence continues (gui_splash_done).
void gui_splash(const char *startup);
