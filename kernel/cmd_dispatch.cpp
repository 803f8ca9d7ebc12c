// Command lookup, dispatch and the line runner.  A line is tokenised, its
// first token looked up in the command table (exact name, then exact
// abbreviation, then a prefix at least as long as the row's abbreviation)
// and the row's parse function chooses the form; a comment line gives the
// no-op action and a single unknown word a macro call.
//
// The hardware debuggers' check pass (check 1) takes a device list off the
// line and checks the line for each listed device; see cmd_table.h.
#include <cstring>

#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"

int cmd_nop(const char *) {
    return 0;
}

const cmd_action cmd_action_nop = {.run = cmd_nop, .flags = 0};
const cmd_action cmd_action_macro = {.run = cmd_macro_exec, .flags = 0};

int cmd_lookup(int pos) {
    if (pos < 1 || pos > cmd_tok->count) return 0;
    const char *t = tok_work(pos);
    int found = -1;
    for (int i = 0; i < cmd_table_count && found < 0; i++)
        if (strcmp(cmd_table[i]->name, t) == 0) found = i;
    for (int i = 0; i < cmd_table_count && found < 0; i++)
        if (strcmp(cmd_table[i]->abbrev, t) == 0) found = i;
    size_t len = strlen(t);
    for (int i = 0; i < cmd_table_count && found < 0; i++)
        if (len >= strlen(cmd_table[i]->abbrev) && strncmp(cmd_table[i]->name, t, len) == 0)
            found = i;
    if (found < 0) return 0;
    cmd_tok->kinds[pos] = 'c';
    cmd_tok->values[pos].first = static_cast<uint32_t>(found);
    return 1;
}

const cmd_device_ops *cmd_device_ops_in_use;

void cmd_device_ops_install(const cmd_device_ops *ops) {
    cmd_device_ops_in_use = ops;
}

namespace {

// A line that names no command: a comment or a macro call, or nothing.
const cmd_action *dispatch_no_row() {
    if (cmd_tok->count >= 1 && cmd_tok->kinds[1] == ';') return &cmd_action_nop;
    if (cmd_arg_word(1) && cmd_expect_end(2)) return &cmd_action_macro;
    return nullptr;
}

void list_current_device() {
    cmd_tok->dev_count = 1;
    cmd_tok->devs[0] = cur_dev_num;
}

// Token 2 as the row's device argument (mode 1: one device, mode 2: a
// list); 1 when it is one, with the list set.
int take_device_token(const cmd_row *row) {
    if (cmd_tok->count < 2 || !cmd_device_ops_in_use) return 0;
    if (row->dev_list_mode == 1) return cmd_arg_device(2);
    if (row->dev_list_mode == 2) return cmd_device_ops_in_use->parse_device_list(2);
    return 0;
}

const cmd_action *check_pass(const char *line) {
    cmd_tokens *t = cmd_tok;
    if (cmd_device_ops_in_use && cmd_device_ops_in_use->line_begin)
        cmd_device_ops_in_use->line_begin();
    t->run_line = nullptr;
    size_t len = strnlen(line, cmd_text_max);
    if (len < cmd_text_max) memcpy(t->saved_line, line, len + 1);
    else t->saved_line[0] = 0;
    if (!cmd_tokenize_checked(line)) return nullptr;
    if (!cmd_lookup(1)) return dispatch_no_row();
    const cmd_row *row = cmd_table[t->values[1].first];
    memcpy(t->checked, line, len + 1);
    t->run_line = t->checked;
    t->line = t->checked;
    list_current_device();
    // Where the device token was cut out and how many characters went
    // (the token and the blanks after it), to move error columns back.
    int cut_at = -1, removed = 0;
    if (take_device_token(row)) {
        cut_at = t->offsets[2];
        int next = t->count >= 3 ? t->offsets[3] : static_cast<int>(len);
        removed = next - cut_at;
        memmove(t->checked + cut_at, line + next, len - static_cast<size_t>(next) + 1);
    }
    // Parse functions may name devices themselves (cmd_arg_device sets the
    // list): the list of the line is kept aside and put back afterwards.
    int count = t->dev_count;
    int devs[cmd_dev_list_max];
    memcpy(devs, t->devs, sizeof devs);
    // A "dv" token that names no device ("dv40", "dvx") left the list empty.
    if (count == 0) cmd_set_error("Invalid device number");
    const cmd_device_ops *ops = cmd_device_ops_in_use;
    int before = cur_dev_num;
    const cmd_action *result = nullptr;
    for (int i = 0; i < count; i++) {
        if (ops && !ops->select_device(devs[i])) {
            result = nullptr;
            break;
        }
        t->line = t->checked;
        cmd_tokenize_checked(t->checked);
        cmd_lookup(1);
        result = row->parse();
        if (!result) {
            if (cut_at >= 0 && t->error_col >= cut_at) t->error_col += removed;
            break;
        }
    }
    if (ops && cur_dev_num != before) ops->select_device(before);
    t->dev_count = count;
    memcpy(t->devs, devs, sizeof devs);
    return result;
}

} // namespace

const cmd_action *cmd_dispatch(const char *line, int check) {
    cmd_tok->line = line;
    if (check) return check_pass(line);
    if (!cmd_tokenize_checked(line)) return nullptr;
    if (cmd_lookup(1)) return cmd_table[cmd_tok->values[1].first]->parse();
    return dispatch_no_row();
}

static int (*line_runner)(int dev, const char *line);

void cmd_run_line_install(int (*runner)(int dev, const char *line)) {
    line_runner = runner;
}

int cmd_run_line(int dev, const char *line) {
    if (line_runner) return line_runner(dev, line);
    if (!devlink->dev_exists(dev)) {
        int prompt_dev = cur_dev_num;
        dev_select(dev);
        cur_dev_num = prompt_dev;
    } else {
        devlink->dev_point_at(dev);
    }
    const cmd_action *action = cmd_dispatch(line);
    more_line_count = 0;
    fe_begin_update();
    gui_echo_line(line, cmd_macro_depth ? 1 : 0);
    if (action) action->run(line);
    if (cmd_macro_depth) gui_screen_repaint();
    return 1;
}
