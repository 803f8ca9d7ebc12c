// STAND-IN, to be replaced when the C debugger arrives: the type command,
// which reports that C expressions need the C debugger.
#include "commands/cmd_exec.h"
#include "gui/fe_output.h"

namespace {

int no_c_debugger() {
    gui_report_error("C expressions need the C debugger, not available in this version");
    return -1;
}

} // namespace

int cmd_type_run(const char *) {
    return no_c_debugger();
}
