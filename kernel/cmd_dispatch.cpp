// Command lookup, dispatch and the line runner.  A line is tokenised, its
// first token looked up in the command table (exact name, then exact
// abbreviation, then a prefix at least as long as the row's abbreviation)
// and the row's parse function chooses the form; a comment line gives the
// no-op action and a single unknown word a macro call.
#include <cstring>

#include "gui/fe_output.h"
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

const cmd_action *cmd_dispatch(const char *line) {
    cmd_tok->line = line;
    if (!cmd_tokenize_checked(line)) return nullptr;
    if (cmd_lookup(1)) return cmd_table[cmd_tok->values[1].first]->parse();
    if (cmd_tok->count >= 1 && cmd_tok->kinds[1] == ';') return &cmd_action_nop;
    if (cmd_arg_word(1) && cmd_expect_end(2)) return &cmd_action_macro;
    return nullptr;
}

int cmd_run_line(int dev, const char *line) {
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
