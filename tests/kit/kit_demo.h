// A demo application of the window kit for its tests: one dialog with an
// item of every kind, a main window with menus, palette, status bar and
// an MDI area, and handlers that log every note they receive.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit/kit_box.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_dump.h"
#include "platform/kit/kit_font.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_menu.h"
#include "platform/kit/kit_model.h"

// Notes received by the demo's handlers, as "item kind value".
extern std::vector<std::string> demo_log;

// Registers the demo layouts (once per process).
void demo_register();
// Opens the demo dialog with its handlers installed.
kit_window *demo_open();
// Opens the demo main window with its command space.
kit_window *demo_open_main();
// Commands run through the command space, by name.
extern std::vector<std::string> demo_commands_run;

// Starts the headless kit with the demo layouts; shuts it down after.
class KitTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    int faults_at_start = 0;
};
