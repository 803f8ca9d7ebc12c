// Command rows of the session commands: more, path, quit, redirect, reset,
// streams, system, view and wait.
#include <cstring>

#include "commands/cmd_exec.h"
#include "commands/cmd_rows_util.h"
#include "commands/help_texts.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"

namespace {

// more_parse picks by literal index: 0 for the bare command, 1 for "off".
const cmd_action more_actions[] = {
    {.run = cmd_more_run, .flags = 0},
    {.run = cmd_more_run_off, .flags = 0},
};
const cmd_action *more_parse() {
    if (cmd_expect_end(2)) return &more_actions[0];
    return cmd_words_end(2, "off") ? &more_actions[1] : nullptr;
}

// path_parse picks by literal index, and the order here is not the order of its tests: 0 is the
// bare command, 1 a single word, 2 "-" and 3 "+" with a word.
const cmd_action path_actions[] = {
    {.run = cmd_path_run, .flags = 0},
    {.run = cmd_path_run_set, .flags = 0},
    {.run = cmd_path_run_clear, .flags = 0},
    {.run = cmd_path_run_add, .flags = 0},
};
const cmd_action *path_parse() {
    if (cmd_expect_end(2)) return &path_actions[0];
    // The "-" and "+" forms are tested before the plain word so that neither sign is taken for a
    // path name.
    if (cmd_words_end(2, "-")) return &path_actions[2];
    // Once "+" is seen this branch returns either way, so a "+" without an acceptable word after
    // it is refused and does not fall through to the set form.
    if (cmd_arg_keyword(2, "+"))
        return cmd_arg_word(3) ? &path_actions[3] : nullptr; // further words unchecked
    // Exactly one word is taken here: "path a b" is refused, while "path + a b" passes.
    if (cmd_arg_word(2) && cmd_expect_end(3)) return &path_actions[1];
    return nullptr;
}

const cmd_action quit_actions[] = {
    {.run = cmd_quit_run, .flags = 0},
    {.run = cmd_quit_run_enable, .flags = 0},
    {.run = cmd_quit_run_disable, .flags = 0},
};
// Each form includes the end of the line, so "quit e x" matches none of them and is refused.
const cmd_action *quit_parse() {
    if (cmd_expect_end(2)) return &quit_actions[0];
    if (cmd_words_end(2, "e")) return &quit_actions[1];
    return cmd_words_end(2, "d") ? &quit_actions[2] : nullptr;
}

// redirect_parse uses index 2 for the bare command and for a stream alone, index 1 for "off" with
// or without a stream, and index 0 once a file is given. The action alone therefore does not tell
// whether a stream was named.
const cmd_action redirect_actions[] = {
    {.run = cmd_redirect_run_file, .flags = 0},
    {.run = cmd_redirect_run_off, .flags = 0},
    {.run = cmd_redirect_run, .flags = 0},
};
const cmd_action *redirect_parse() {
    if (cmd_expect_end(2)) return &redirect_actions[2];
    // Tested before the stream, because "off" may stand in its place.
    if (cmd_words_end(2, "off")) return &redirect_actions[1];
    if (!cmd_arg_stream(2)) return nullptr;
    if (cmd_expect_end(3)) return &redirect_actions[2];
    // Tested before the file name, so "off" as the last word after a stream ends redirection and
    // does not name a file.
    if (cmd_words_end(3, "off")) return &redirect_actions[1];
    if (!cmd_arg_word(3)) return nullptr;
    if (cmd_expect_end(4)) return &redirect_actions[0];
    // stdin takes no file option
    if (strcmp(tok_work(2), "stdin") != 0 && cmd_arg_file_mode(4) && cmd_expect_end(5))
        return &redirect_actions[0];
    // Reached when a fourth word follows the file for stdin, is no valid file option, or is itself
    // followed by more words.
    return nullptr;
}

const cmd_action reset_action = {.run = cmd_reset_run, .flags = 0};
// The kind is mandatory, as no end-of-line test comes before it. Both kinds, with or without a
// mode, share one action.
const cmd_action *reset_parse() {
    static constexpr const char *kinds[] = {"d", "s"};
    // The last argument equals the number of words in kinds, so adding a word means changing both.
    // A negative result means no match.
    if (cmd_arg_choice(2, kinds, tk_keyword, 2) < 0) return nullptr;
    if (cmd_expect_end(3)) return &reset_action;
    return cmd_arg_reset_mode(3) && cmd_expect_end(4) ? &reset_action : nullptr;
}

const cmd_action streams_actions[] = {
    {.run = cmd_streams_run_enable, .flags = 0},
    {.run = cmd_streams_run_disable, .flags = 0},
    {.run = cmd_streams_run, .flags = 0},
};
// Each switch is accepted in a long and a short spelling. The bare form is index 2, although it is
// the plainest one.
const cmd_action *streams_parse() {
    if (cmd_words_end(2, "enable") || cmd_words_end(2, "e")) return &streams_actions[0];
    if (cmd_words_end(2, "disable") || cmd_words_end(2, "d")) return &streams_actions[1];
    return cmd_expect_end(2) ? &streams_actions[2] : nullptr;
}

const cmd_action system_actions[] = {
    {.run = cmd_system_run, .flags = 0},
    {.run = cmd_system_run_command, .flags = 0},
    {.run = cmd_system_run_c, .flags = 0},
};
const cmd_action *system_parse() {
    if (cmd_expect_end(2)) return &system_actions[0];
    // The switch form needs a third token. With "system -c" alone the test fails and "-c" goes on
    // to the plain command test below.
    if (cmd_tok->count >= 3 && cmd_arg_keyword(2, "-c") && cmd_arg_word(3))
        return &system_actions[2];
    // There is no end-of-line test after the first word, so a command may carry any number of
    // parameters.
    return cmd_arg_word(2) ? &system_actions[1] : nullptr;
}

const cmd_action view_action = {.run = cmd_view_run, .flags = 0};
const cmd_action *view_parse() {
    static constexpr const char *modes[] = {"a", "s", "r"};
    if (cmd_expect_end(2)) return &view_action;
    // The result is compared with 0 because index 0, the word "a", is a valid choice.
    return cmd_arg_choice(2, modes, tk_keyword, 3) >= 0 && cmd_expect_end(3) ? &view_action
                                                                             : nullptr;
}

const cmd_action wait_action = {.run = cmd_wait_run, .flags = 0};
const cmd_action *wait_parse() {
    // Without a count the line must end at position 2, with one at position 3, so "wait 5 6" is
    // refused.
    return cmd_expect_end(2) || (cmd_arg_count(2) && cmd_expect_end(3)) ? &wait_action : nullptr;
}

} // namespace

// clang-format off
// name, abbreviation, topic, syntax, help, parse, device-list mode, while running
const cmd_row cmd_row_more = {.name = "more", .abbrev = "m", .topic = "more", .syntax = syntax_more, .help = help_more, .parse = more_parse, .dev_list_mode = 0, .while_running = 1};
const cmd_row cmd_row_path = {.name = "path", .abbrev = "p", .topic = "path", .syntax = syntax_path, .help = help_path, .parse = path_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_quit = {.name = "quit", .abbrev = "q", .topic = "quit", .syntax = syntax_quit, .help = help_quit, .parse = quit_parse, .dev_list_mode = 0, .while_running = 1};
const cmd_row cmd_row_redirect = {.name = "redirect", .abbrev = "red", .topic = "redirect", .syntax = syntax_redirect, .help = help_redirect, .parse = redirect_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_reset = {.name = "reset", .abbrev = "re", .topic = "reset", .syntax = syntax_reset, .help = help_reset, .parse = reset_parse, .dev_list_mode = 2, .while_running = 1};
// This row and view are the two in this group with while_running 0; the others have 1.
const cmd_row cmd_row_streams = {.name = "streams", .abbrev = "str", .topic = "streams", .syntax = syntax_streams, .help = help_streams, .parse = streams_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_system = {.name = "system", .abbrev = "sy", .topic = "system", .syntax = syntax_system, .help = help_system, .parse = system_parse, .dev_list_mode = 0, .while_running = 1};
const cmd_row cmd_row_view = {.name = "view", .abbrev = "v", .topic = "view", .syntax = syntax_view, .help = help_view, .parse = view_parse, .dev_list_mode = 0, .while_running = 0};
const cmd_row cmd_row_wait = {.name = "wait", .abbrev = "w", .topic = "wait", .syntax = syntax_wait, .help = help_wait, .parse = wait_parse, .dev_list_mode = 0, .while_running = 1};
// clang-format on
