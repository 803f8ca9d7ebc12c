// Command rows of the run-control commands: go, step, next, trace, until,
// finish and history, with the parse functions that pick their forms.
//
//   step/trace/next [count] [cy|li|in] [h]    the count always comes first
//   go [start|r] [#bn] [:count]                the three parts in this order
#include "commands/cmd_exec.h"
#include "commands/cmd_rows_util.h"
#include "commands/help_texts.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"

namespace {

// One form of step, trace or next: the unit keyword and the halt keyword
// (either may be absent) after the optional count.
struct unit_form {
    // Null stands for an absent keyword. With both null the form is the bare one, which matches
    // when the line ends right after the optional count.
    const char *unit;
    const char *halt;
};

// Index of the form whose keywords follow the optional leading count; -1.
template <int N> int pick_unit_form(const unit_form (&forms)[N]) {
    // Token 1 is the command word, so arguments start at position 2.
    int first = 2;
    // A token 2 that does not pass as a count is left to be matched as a keyword. In "step 5 li h"
    // the keywords are looked for from position 3, in "step li" from position 2.
    if (cmd_tok->count >= 2 && cmd_arg_count(2)) first = 3;
    // cmd_words_end also demands the end of the line, so at most one form of a table without
    // duplicates matches and the order of the forms does not affect the choice.
    for (int i = 0; i < N; i++)
        if (cmd_words_end(first, forms[i].unit ? forms[i].unit : forms[i].halt,
                          forms[i].unit ? forms[i].halt : nullptr))
            return i;
    // Reached for an unknown keyword, a word too many, or the halt word before the unit as in
    // "step h li". The parse functions turn it into nullptr.
    return -1;
}

// Parallel to step_actions: the index found here selects the action there, so any change of order
// or length must be made in both. "step 5 li h" matches index 7, cmd_step_run_lines_halt.
constexpr unit_form step_forms[] = {
    {"cy", nullptr}, {nullptr, nullptr}, {"in", nullptr}, {"li", nullptr},
    {"cy", "h"},     {nullptr, "h"},     {"in", "h"},     {"li", "h"},
};
const cmd_action step_actions[] = {
    {.run = cmd_step_run_cycles, .flags = 0},      {.run = cmd_step_run, .flags = 0},
    {.run = cmd_step_run_inst, .flags = 0},        {.run = cmd_step_run_lines, .flags = 0},
    {.run = cmd_step_run_cycles_halt, .flags = 0}, {.run = cmd_step_run_halt, .flags = 0},
    {.run = cmd_step_run_inst_halt, .flags = 0},   {.run = cmd_step_run_lines_halt, .flags = 0},
};
const cmd_action *step_parse() {
    int f = pick_unit_form(step_forms);
    return f < 0 ? nullptr : &step_actions[f];
}

// Parallel to trace_actions, but ordered differently from the step tables: "cy h" is index 2 here
// and index 4 in step_forms.
constexpr unit_form trace_forms[] = {
    {"cy", nullptr}, {nullptr, nullptr}, {"cy", "h"},     {nullptr, "h"},
    {"li", nullptr}, {"li", "h"},        {"in", nullptr}, {"in", "h"},
};
const cmd_action trace_actions[] = {
    {.run = cmd_trace_run_cycles, .flags = 0},      {.run = cmd_trace_run, .flags = 0},
    {.run = cmd_trace_run_cycles_halt, .flags = 0}, {.run = cmd_trace_run_halt, .flags = 0},
    {.run = cmd_trace_run_lines, .flags = 0},       {.run = cmd_trace_run_lines_halt, .flags = 0},
    {.run = cmd_trace_run_inst, .flags = 0},        {.run = cmd_trace_run_inst_halt, .flags = 0},
};
const cmd_action *trace_parse() {
    int f = pick_unit_form(trace_forms);
    return f < 0 ? nullptr : &trace_actions[f];
}

// No form has "cy", so "next 3 cy" is refused.
constexpr unit_form next_forms[] = {
    {nullptr, nullptr}, {nullptr, "h"}, {"li", nullptr}, {"li", "h"}, {"in", nullptr}, {"in", "h"},
};
const cmd_action next_actions[] = {
    {.run = cmd_next_run, .flags = 0},       {.run = cmd_next_run_halt, .flags = 0},
    {.run = cmd_next_run_lines, .flags = 0}, {.run = cmd_next_run_lines_halt, .flags = 0},
    {.run = cmd_next_run_inst, .flags = 0},  {.run = cmd_next_run_inst_halt, .flags = 0},
};
const cmd_action *next_parse() {
    int f = pick_unit_form(next_forms);
    return f < 0 ? nullptr : &next_actions[f];
}

const cmd_action go_action = {.run = cmd_go_run, .flags = 0};
// Each part that is present moves p on by one, and an absent part leaves it for the next test. For
// "go #3 :2" the start is skipped, p goes from 2 to 3 to 4, and the line must end there.
const cmd_action *go_parse() {
    int p = 2;
    // The bound lets a bare "go" through, since a missing start must not be tested as an address.
    // The two character tests keep a break number or count from being read as one.
    if (p <= cmd_tok->count && !cmd_tok_starts(p, '#') && !cmd_tok_starts(p, ':')) {
        // The keyword is tried before the address, so a lone "r" is the reset form.
        if (!cmd_arg_keyword(p, "r") && !cmd_arg_address(p)) return nullptr;
        p++;
    }
    // cmd_tok_starts yields 0 past the last token, so no bound is needed here or for the colon.
    if (cmd_tok_starts(p, '#')) {
        if (!cmd_arg_brk_number(p)) return nullptr;
        p++;
    }
    if (cmd_tok_starts(p, ':')) {
        if (!cmd_arg_colon_count(p)) return nullptr;
        p++;
    }
    // Parts in the wrong order are caught here: in "go :2 #3" the count is taken at position 2 and
    // the token at 3 is left over.
    return cmd_expect_end(p) ? &go_action : nullptr;
}

// until_parse picks by literal index: 0 without the halt word, 1 with it.
const cmd_action until_actions[] = {
    {.run = cmd_until_run, .flags = 0},
    {.run = cmd_until_run_halt, .flags = 0},
};
const cmd_action *until_parse() {
    // The address is mandatory, so a bare "until" has no form.
    if (!cmd_arg_mem_addr(2)) return nullptr;
    if (cmd_expect_end(3)) return &until_actions[0];
    return cmd_words_end(3, "h") ? &until_actions[1] : nullptr;
}

const cmd_action finish_action = {.run = cmd_finish_run, .flags = 0};
// Takes no arguments; any further word makes it return nullptr.
const cmd_action *finish_parse() {
    return cmd_expect_end(2) ? &finish_action : nullptr;
}

const cmd_action history_action = {.run = cmd_history_run, .flags = 0};
const cmd_action *history_parse() {
    return cmd_expect_end(2) ? &history_action : nullptr;
}

} // namespace

// clang-format off
// name, abbreviation, topic, syntax, help, parse, device-list mode, while running
const cmd_row cmd_row_finish = {.name = "finish", .abbrev = "f", .topic = "finish", .syntax = syntax_finish, .help = help_finish, .parse = finish_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_go = {.name = "go", .abbrev = "g", .topic = "go", .syntax = syntax_go, .help = help_go, .parse = go_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_history = {.name = "history", .abbrev = "hi", .topic = "history", .syntax = syntax_history, .help = help_history, .parse = history_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_next = {.name = "next", .abbrev = "n", .topic = "next", .syntax = syntax_next, .help = help_next, .parse = next_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_step = {.name = "step", .abbrev = "st", .topic = "step", .syntax = syntax_step, .help = help_step, .parse = step_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_trace = {.name = "trace", .abbrev = "t", .topic = "trace", .syntax = syntax_trace, .help = help_trace, .parse = trace_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_until = {.name = "until", .abbrev = "u", .topic = "until", .syntax = syntax_until, .help = help_until, .parse = until_parse, .dev_list_mode = 2, .while_running = 0};
// clang-format on
