// Commands of the hardware debuggers whose hardware forms are not built
// yet.  Their lines are checked as the simulator checks them (so device
// lists, addresses and registers are judged already), and running one
// answers "Not available yet".  Each row leaves this file when its
// hardware form arrives.
#include "gui/fe_output.h"
#include "hwtarget/hw_cmd_rows.h"

namespace {

int not_available(const char *) {
    gui_report_error("Not available yet");
    return -1;
}

const cmd_action action_not_available = {.run = not_available, .flags = 0};

// Rows of the hardware debuggers only: any arguments.
const cmd_action *any_not_available() {
    return &action_not_available;
}

} // namespace

// clang-format off
const hw_cmd_standin hw_cmd_standins[] = {
    {.name = "cchange",     .parse = any_not_available},
    {.name = "cdisplay",    .parse = any_not_available},
    {.name = "cforce",      .parse = any_not_available},
    {.name = "cgo",         .parse = any_not_available},
    {.name = "cload",       .parse = any_not_available},
    {.name = "csave",       .parse = any_not_available},
    {.name = "cstep",       .parse = any_not_available},
    {.name = "ctrace",      .parse = any_not_available},
};
// clang-format on
const int hw_cmd_standin_count = sizeof hw_cmd_standins / sizeof hw_cmd_standins[0];
