// STAND-IN, to be replaced by the run-control, session and
// code-command tasks: the executors of the commands whose forms are parsed
// by the command rows but whose work is not built yet.  They accept the
// line and do nothing, except quit (ends the program), evaluate (prints
// an assembler-syntax value) and the C-expression forms, which report
// that C expressions need the C debugger.
#include <cstdio>
#include <cstdlib>

#include "commands/cmd_exec.h"
#include "gui/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_tokens.h"

namespace {

int pending(const char *) {
    return 0;
}

int no_c_debugger() {
    gui_report_error("C expressions need the C debugger, not available in this version");
    return -1;
}

} // namespace



int cmd_type_run(const char *) {
    return no_c_debugger();
}
