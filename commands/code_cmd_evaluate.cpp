// The evaluate command: the value of an assembler-syntax expression in the
// radixes that the radix letter selects (all without one), or the type and
// value of a C expression in braces.
#include "asm/dexp.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_parse.h"
#include "cdb/cdb_text.h"
#include "cdb/cdb_value.h"
#include "commands/cmd_exec.h"
#include "gui/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/value_text.h"

namespace {

// A target call suspends the evaluation: its result is printed when the
// call has returned.
int evaluate_c(const char *text, int radix) {
    cdb_node *tree = cdb_parse_expr(text);
    if (!tree) return -1;
    int status = cdb_eval_tree(tree);
    if (status == cdb_eval_suspended) return 0;
    if (status == cdb_eval_done) {
        cdb_node *result = cdb_pop_node();
        if (result && result->value) {
            cdb_print_typed_value(radix, result->value);
            // The evaluation may have changed the selected frame's arguments.
            cdb_refresh_frame_args(cdb_selected_frame());
        }
    }
    cdb_free_tree(tree);
    return status == cdb_eval_done ? 0 : -1;
}

} // namespace

int cmd_evaluate_run(const char *) {
    if (cur_dev_debug) cur_dev_debug->view_mode = 0;
    int p = 2;
    int radix = -1;
    if (cmd_tok->kinds[2] == tk_radix) {
        radix = int(cmd_tok->values[2].first);
        p = 3;
    }
    if (cmd_tok->kinds[p] == tk_c_expr) return evaluate_c(tok_typed(p), radix);
    dexp_value v;
    tok_value_to_dexp(&cmd_tok->values[p], &v);
    char text[400];
    vt_format_value(devlink->type_flags(), &v, radix, true, text, sizeof text);
    gui_echo_line(text);
    return 0;
}
