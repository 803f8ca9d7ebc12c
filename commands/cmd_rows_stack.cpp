// Command rows of the call-stack and watch commands: down, up, frame,
// where and watch.
//
//   watch [#wn] [radix] reg/addr/value/{c}     set or modify an item
//   watch [#wn] off                            remove one or all items
//   watch [#wn]                                show one or all items
#include <cstdio>
#include <cstdlib>

#include "cdb/cdb_calls.h"
#include "commands/cmd_exec.h"
#include "commands/cmd_rows_util.h"
#include "commands/help_texts.h"
#include "commands/stack_frames.h"
#include "commands/watch_cmd.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

// end; or an integer, end
int optional_int_end() {
    return cmd_expect_end(2) || (cmd_arg_int_any(2) && cmd_expect_end(3));
}

const cmd_action down_action = {.run = cmd_down_run, .flags = 0};
const cmd_action *down_parse() {
    return optional_int_end() ? &down_action : nullptr;
}

const cmd_action up_action = {.run = cmd_up_run, .flags = 0};
const cmd_action *up_parse() {
    return optional_int_end() ? &up_action : nullptr;
}

const cmd_action frame_actions[] = {
    {.run = cmd_frame_run, .flags = 0},
    {.run = cmd_frame_run_number, .flags = 0},
};
const cmd_action *frame_parse() {
    if (cmd_expect_end(2)) return &frame_actions[0];
    return cmd_arg_frame(2) && cmd_expect_end(3) ? &frame_actions[1] : nullptr;
}

const cmd_action where_actions[] = {
    {.run = cmd_where_run, .flags = 0},
    {.run = cmd_where_run_count, .flags = 0},
};
const cmd_action *where_parse() {
    if (cmd_expect_end(2)) return &where_actions[0];
    if (!cmd_arg_int_any(2) || !cmd_expect_end(3)) return nullptr;
    // Without a call stack the count form prints nothing, as `where` does.
    int frames = cdb_frame_count();
    if (frames == 0) return &where_actions[1];
    long n = labs(stack_where_count(cmd_tok->values[2].first));
    if (n > frames) {
        char msg[64];
        snprintf(msg, sizeof msg, "There aren't %ld frames", n);
        cmd_set_error(msg);
        return nullptr;
    }
    return &where_actions[1];
}

const cmd_action watch_actions[] = {
    {.run = cmd_watch_run_set, .flags = 0},
    {.run = cmd_watch_run_off, .flags = 0},
    {.run = cmd_watch_run, .flags = 0},
};

const cmd_action *watch_parse() {
    if (cmd_expect_end(2)) return &watch_actions[2];
    if (cmd_tok_starts(2, '#')) {
        if (!cmd_arg_watch_number(2)) return nullptr;
        if (cmd_expect_end(3)) return &watch_actions[2];
        if (cmd_watch_item_args(3)) return &watch_actions[0];
        return cmd_words_end(3, "off") ? &watch_actions[1] : nullptr;
    }
    if (cmd_words_end(2, "off")) return &watch_actions[1];
    return cmd_watch_item_args(2) ? &watch_actions[0] : nullptr;
}

} // namespace

// [radix] expression end, from position p.
int cmd_watch_item_args(int p) {
    if (p + 1 <= cmd_tok->count && cmd_arg_radix(p)) p++;
    int ok = cmd_tok_starts(p, '{') ? cmd_arg_c_expr_watch(p)
                                    : cmd_arg_reg(p) || cmd_arg_mem_addr(p) || cmd_arg_value(p);
    return ok && cmd_expect_end(p + 1);
}

// clang-format off
// name, abbreviation, topic, syntax, help, parse, device-list mode, while running
const cmd_row cmd_row_down = {.name = "down", .abbrev = "do", .topic = "down", .syntax = syntax_down, .help = help_down, .parse = down_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_frame = {.name = "frame", .abbrev = "fr", .topic = "frame", .syntax = syntax_frame, .help = help_frame, .parse = frame_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_up = {.name = "up", .abbrev = "up", .topic = "up", .syntax = syntax_up, .help = help_up, .parse = up_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_watch = {.name = "watch", .abbrev = "wat", .topic = "watch", .syntax = syntax_watch, .help = help_watch, .parse = watch_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_where = {.name = "where", .abbrev = "wh", .topic = "where", .syntax = syntax_where, .help = help_where, .parse = where_parse, .dev_list_mode = 2, .while_running = 0};
// clang-format on
