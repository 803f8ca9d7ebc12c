// The evaluate command: the value of an assembler-syntax expression in the
// radixes that the radix letter selects (all without one), or the type and
// value of a C expression in braces, which may call functions of the
// program under test (the device runs them; the step monitor hands the
// evaluation back here when a call has returned).
#include "kernel/dexp.h"
#include "cdb/cdb_call.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_parse.h"
#include "cdb/cdb_text.h"
#include "cdb/cdb_value.h"
#include "commands/cmd_exec.h"
#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/value_text.h"

namespace {

// The evaluation that waits for a call of a target function: `evaluate`
// owns its tree until the call has come back, a new evaluation abandons
// it, or the run of its device ends another way (a stop, a reset, a load,
// the device's deletion).
struct suspended_evaluation {
    cdb_node *tree;
    const dev_state *device; // whose run carries the call
};
suspended_evaluation suspended = {.tree = nullptr, .device = nullptr};

void drop_suspended() {
    if (!suspended.tree) return;
    // The debugger's node stack still points into the tree.
    cdb_eval_context *previous = cdb_use_eval_context(nullptr);
    cdb_clear_node_stack();
    cdb_use_eval_context(previous);
    cdb_free_tree(suspended.tree);
    suspended = {.tree = nullptr, .device = nullptr};
}

// A finished evaluation: its result is printed in the radix asked for.
void show_result(int radix) {
    cdb_node *result = cdb_pop_node();
    if (result && result->value) {
        cdb_print_typed_value(radix, result->value);
        // The evaluation may have changed the selected frame's arguments.
        cdb_refresh_frame_args(cdb_selected_frame());
    }
}

// A target call suspends the evaluation: its result is printed when the
// call has returned.
int evaluate_c(const char *text, int radix) {
    drop_suspended();
    cdb_node *tree = cdb_parse_expr(text);
    if (!tree) return -1;
    int status = cdb_save_call_state(radix) ? cdb_eval_tree(tree) : cdb_eval_failed;
    if (status == cdb_eval_suspended) {
        // A target that could not start the call has reported it.
        if (cur_dev_debug && cur_dev_debug->running) {
            suspended = {.tree = tree, .device = cur_dev_state};
            return 0;
        }
        status = cdb_eval_failed;
    }
    if (status == cdb_eval_done) show_result(radix);
    cdb_free_tree(tree);
    return status == cdb_eval_done ? 0 : -1;
}

} // namespace

int cmd_evaluate_call_returned() {
    if (!suspended.tree || suspended.device != cur_dev_state) return 0;
    int radix = -1;
    const int status = cdb_finish_target_call(&radix) ? cdb_resume_eval() : cdb_eval_failed;
    if (status == cdb_eval_suspended) return 1;
    if (status == cdb_eval_done) show_result(radix);
    drop_suspended();
    return 0;
}

void cmd_evaluate_drop_call() {
    if (suspended.device == cur_dev_state) drop_suspended();
}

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
