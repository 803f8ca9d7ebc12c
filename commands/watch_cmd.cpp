// The watch command: the current device's list of watch items (registers
// and assembler-syntax expressions re-evaluated whenever they are shown).
// C expressions need the C debugger, which this version does not have.
#include "commands/watch_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "asm/dexp.h"
#include "commands/cmd_exec.h"
#include "gui/fe_output.h"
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

int no_c_debugger() {
    gui_report_error("C expressions need the C debugger, not available in this version");
    return -1;
}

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

// Shows the watch list after every stop.
const bool hook_installed = (dbg_print_watches = cmd_watch_show_all, true);

} // namespace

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
    char value[512];
    if (e->kind == watch_register)
        register_value(e, value, sizeof value);
    else if (e->kind == watch_c_expr)
        snprintf(value, sizeof value, "Expression out of scope");
    else
        cmd_watch_format_value(e, value, sizeof value);
    size_t len = strlen(header);
    if (len > size_t(value_column)) {
        gui_print_line(header);
        std::string line(value_column, ' ');
        line += value;
        gui_print_line(line.c_str());
        return;
    }
    std::string line = header;
    line.append(value_column - len, ' ');
    line += value;
    gui_print_line(line.c_str());
}

void cmd_watch_show_all() {
    watch_list *list = device_watches();
    if (!list) return;
    for (const watch_entry *e = list->next; e; e = e->next)
        cmd_watch_show_item(e);
}

int cmd_watch_run_set(const char *) {
    watch_list *list = device_watches();
    if (!list) return -1;
    int p = 2;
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
    if (cmd_tok->kinds[p] == tk_c_expr) return no_c_debugger();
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
    if (cmd_tok->kinds[p] == tk_reg)
        e->kind = watch_register;
    else if (cmd_tok->kinds[p] == tk_float || (cmd_tok->values[p].flags & dexp_floating))
        e->kind = watch_float;
    else
        e->kind = watch_asm_expr;
    if (fresh) dbg_watch_insert(list, e);
    return 0;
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
