// The evaluate command: the value of an assembler-syntax expression in the
// radixes that the radix letter selects (all without one).  C expressions
// need the C debugger.
#include "asm/dexp.h"
#include "commands/cmd_exec.h"
#include "gui/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/value_text.h"

int cmd_evaluate_run(const char *) {
    if (cur_dev_debug) cur_dev_debug->view_mode = 0;
    int p = 2;
    int radix = -1;
    if (cmd_tok->kinds[2] == tk_radix) {
        radix = int(cmd_tok->values[2].first);
        p = 3;
    }
    if (cmd_tok->kinds[p] == tk_c_expr) {
        gui_report_error("C expressions need the C debugger, not available in this version");
        return -1;
    }
    dexp_value v;
    tok_value_to_dexp(&cmd_tok->values[p], &v);
    char text[400];
    vt_format_value(devlink->type_flags(), &v, radix, true, text, sizeof text);
    gui_echo_line(text);
    return 0;
}
