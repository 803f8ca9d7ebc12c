// The watch command: the current device's list of watch items (registers,
// assembler-syntax and C expressions re-evaluated whenever they are shown).
// A C item keeps its parsed expression and the scope it was parsed in; it
// is evaluated only while that scope is live, with the C debugger's
// messages silenced.
#include "commands/watch_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/dexp.h"
#include "cdb/cdb_eval.h"
#include "cdb/cdb_parse.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_text.h"
#include "cdb/cdb_util.h"
#include "commands/cmd_exec.h"
#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/value_text.h"

namespace {

constexpr int value_column = 40;
constexpr char radix_letters[] = "bdfhu";

watch_list *device_watches() {
    return cur_dev_debug ? &cur_dev_debug->watches : nullptr;
}

void register_value(const watch_entry *e, char *out, size_t size) {
    int group = 0;
    int reg = 0;
    if (!dev_reg_find(dev_working(), e->text, &group, &reg)) {
        snprintf(out, size, "Invalid Expression");
        return;
    }
    int format = e->radix < 0 || e->radix == 0 ? fmt_hex : e->radix;
    char text[160];
    if (!dbg_fmt_reg(group, reg, format, text, sizeof text)) {
        snprintf(out, size, "Error reading register");
        return;
    }
    snprintf(out, size, "%s", text[0] == ' ' ? text + 1 : text);
}

// Shows the watch list after every stop; frees the parsed C expressions
// of items that are deleted.
const bool hook_installed = (dbg_print_watches = cmd_watch_show_all, dbg_watch_free_tree = cdb_free_tree, true);

} // namespace

std::string cmd_watch_c_value(const watch_entry *e) {
    if (!e->cexpr) return "Error evaluating C expression";
    if (!cdb_scope_active(e->scope[1], e->scope[0])) return "Expression out of scope";
    // Quiet through the text too: a read that fails while the value is
    // formatted must not print a message at every stop.
    int was_quiet = cdb_quiet;
    cdb_set_quiet(1);
    std::string text = "Error evaluating C expression";
    cdb_node *result = nullptr;
    if (cdb_eval_aside(e->cexpr, &result) == cdb_eval_done && result->value)
        text = cdb_value_text(result->value, e->radix);
    cdb_set_quiet(was_quiet);
    return text;
}

void cmd_watch_format_value(const watch_entry *e, char *out, size_t size) {
    // Evaluating at display time must not leave a command error behind.
    std::string pending = cmd_error_msg ? cmd_error_msg : "";
    bool had_error = cmd_error_msg != nullptr;
    char text[watch_text_max];
    snprintf(text, sizeof text, "%s", e->text);
    sv_optr = text;
    dexp_value *v = dexp_eval(devlink->type_flags());
    bool ok = v && *sv_optr == 0;
    cmd_set_error(had_error ? pending.c_str() : nullptr);
    if (!ok) {
        if (v) dexp_free(v);
        snprintf(out, size, "Invalid Expression");
        return;
    }
    uint32_t mode = devlink->type_flags();
    dexp_fill_value(mode, v);
    // Without a radix letter the value is shown in hexadecimal only.
    int radix = e->radix < 0 ? fmt_hex : e->radix;
    vt_format_value(mode, v, radix, false, out, size);
    dexp_free(v);
}

void cmd_watch_show_item(const watch_entry *e) {
    char header[watch_text_max + 32];
    char radix = e->radix >= 0 && e->radix <= 4 ? radix_letters[e->radix] : ' ';
    snprintf(header, sizeof header, "#%d %c %s", e->number, radix, e->text);
    std::string value;
    if (e->kind == watch_c_expr) {
        value = cmd_watch_c_value(e);
    } else {
        char text[512];
        if (e->kind == watch_register)
            register_value(e, text, sizeof text);
        else
            cmd_watch_format_value(e, text, sizeof text);
        value = text;
    }
    // A long header puts the value on the next line, at the value column.
    std::string line = header;
    if (line.size() > size_t(value_column))
        line += '\n';
    else
        line.append(value_column - line.size(), ' ');
    line += value;
    cdb_print_wrapped(line.c_str(), "", "", value_column, 1);
}

void cmd_watch_show_all() {
    watch_list *list = device_watches();
    if (!list) return;
    for (const watch_entry *e = list->next; e; e = e->next)
        cmd_watch_show_item(e);
}

int cmd_watch_set_item(watch_list *list, int p) {
    int number = 0;
    if (cmd_tok->kinds[p] == tk_watch) {
        number = int(cmd_tok->values[p].first);
        p++;
    }
    int radix = -1;
    if (cmd_tok->kinds[p] == tk_radix) {
        radix = int(cmd_tok->values[p].first);
        p++;
    }
    watch_entry *e = number ? dbg_watch_find(list, number) : nullptr;
    bool fresh = e == nullptr;
    if (fresh) {
        if (!number) number = dbg_watch_free_number(list);
        if (number < 1 || number > 255) {
            gui_report_error("No free watch number");
            return -1;
        }
        e = static_cast<watch_entry *>(gui_dsp_alloc(sizeof(watch_entry), 1));
        if (!e) return -1;
        e->number = number;
    } else if (e->cexpr) {
        if (dbg_watch_free_tree) dbg_watch_free_tree(e->cexpr);
        e->cexpr = nullptr;
    }
    e->radix = radix;
    snprintf(e->text, sizeof e->text, "%s", tok_typed(p));
    if (cmd_tok->kinds[p] == tk_c_expr) {
        e->kind = watch_c_expr;
        e->cexpr = cdb_parse_expr(e->text);
        int32_t fn = -1, block = -1;
        cdb_last_scope(&fn, &block);
        e->scope[0] = block;
        e->scope[1] = fn;
    } else if (cmd_tok->kinds[p] == tk_reg)
        e->kind = watch_register;
    else if (cmd_tok->kinds[p] == tk_float || (cmd_tok->values[p].flags & dexp_floating))
        e->kind = watch_float;
    else
        e->kind = watch_asm_expr;
    if (fresh) dbg_watch_insert(list, e);
    return 0;
}

int cmd_watch_run_set(const char *) {
    watch_list *list = device_watches();
    return list ? cmd_watch_set_item(list, 2) : -1;
}

int cmd_watch_run_off(const char *) {
    watch_list *list = device_watches();
    if (!list) return -1;
    if (cmd_tok->kinds[2] == tk_watch)
        dbg_watch_delete(list, int(cmd_tok->values[2].first));
    else
        dbg_watch_clear(list);
    return 0;
}

int cmd_watch_run(const char *) {
    watch_list *list = device_watches();
    if (!list) return -1;
    cur_dev_debug->view_mode = 0;
    if (cmd_tok->kinds[2] == tk_watch) {
        const watch_entry *e = dbg_watch_find(list, int(cmd_tok->values[2].first));
        if (e) {
            cmd_watch_show_item(e);
            return 0;
        }
    }
    cmd_watch_show_all();
    return 0;
}
