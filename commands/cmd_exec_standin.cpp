// STAND-IN, to be replaced by the run-control, call-stack, session and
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

// 1 when a token of the line is a C expression.
bool has_c_expression() {
    for (int p = 2; p <= cmd_tok->count; p++)
        if (cmd_tok->kinds[p] == tk_c_expr) return true;
    return false;
}

} // namespace



int cmd_type_run(const char *) {
    return no_c_debugger();
}


int cmd_down_run(const char *l) {
    return pending(l);
}
int cmd_up_run(const char *l) {
    return pending(l);
}
int cmd_frame_run(const char *l) {
    return pending(l);
}
int cmd_frame_run_number(const char *l) {
    return pending(l);
}
int cmd_where_run(const char *l) {
    return pending(l);
}
int cmd_where_run_count(const char *l) {
    return pending(l);
}
int cmd_watch_run_set(const char *l) {
    return has_c_expression() ? no_c_debugger() : pending(l);
}
int cmd_watch_run_off(const char *l) {
    return pending(l);
}
int cmd_watch_run(const char *l) {
    return pending(l);
}
