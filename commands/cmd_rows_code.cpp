// Command rows of the code and expression commands: asm, disassemble,
// evaluate, type and list.
//
//   asm [b] [addr] [instruction]     no instruction: the interactive form
//   evaluate [radix] value/{c}
#include <cstring>

#include "commands/cmd_exec.h"
#include "commands/cmd_rows_util.h"
#include "commands/help_texts.h"
#include "commands/src_ref.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

const cmd_action asm_actions[] = {
    {.run = cmd_asm_run, .flags = cmd_action_interactive},
    {.run = cmd_asm_run_line, .flags = 0},
};

// The pc of the current device, where a line without an address goes.
uint32_t current_pc() {
    int group = 0, reg = 0;
    uint32_t v[3] = {0, 0, 0};
    if (cur_dev_state && dev_reg_find(cur_dev_state->dev_num, "pc", &group, &reg))
        dev_reg_read(cur_dev_state->dev_num, group, reg, v);
    return v[0];
}

const cmd_action *asm_parse() {
    int p = 2;
    if (cmd_tok->count >= 2 && strcmp(tok_work(2), "b") == 0) {
        cmd_arg_keyword(2, "b");
        p = 3;
    }
    if (cmd_expect_end(p)) return &asm_actions[0];
    if (cmd_arg_mem_addr(p)) {
        if (cmd_expect_end(p + 1)) return &asm_actions[0];
        // the assembler reads the location from the value of token 2
        cmd_tok->values[2].first = cmd_tok->values[p].first;
        return cmd_arg_asm(p + 1) ? &asm_actions[1] : nullptr;
    }
    cmd_tok->values[2].first = current_pc();
    return cmd_arg_asm(p) ? &asm_actions[1] : nullptr;
}

const cmd_action disassemble_action = {.run = cmd_disassemble_run, .flags = 0};
const cmd_action *disassemble_parse() {
    int p = 2;
    if (cmd_tok->count >= 2 && strcmp(tok_work(2), "b") == 0) {
        cmd_arg_keyword(2, "b");
        p = 3;
    }
    if (cmd_expect_end(p)) return &disassemble_action;
    return cmd_arg_mem_range(p) && cmd_expect_end(p + 1) ? &disassemble_action : nullptr;
}

const cmd_action evaluate_action = {.run = cmd_evaluate_run, .flags = 0};
// value or C expression (function calls allowed) at p, then the end.
int value_or_c(int p) {
    int ok = cmd_tok_starts(p, '{') ? cmd_arg_c_expr(p) : cmd_arg_value(p);
    return ok && cmd_expect_end(p + 1);
}
const cmd_action *evaluate_parse() {
    // With a further token a leading radix letter can only be the radix:
    // the value forms end after one token.
    const char *t = tok_work(2);
    if (cmd_tok->count >= 3 && t[0] && !t[1] && strchr("bdfhu", t[0]))
        return cmd_arg_radix(2) && value_or_c(3) ? &evaluate_action : nullptr;
    return value_or_c(2) ? &evaluate_action : nullptr;
}

const cmd_action type_action = {.run = cmd_type_run, .flags = 0};
const cmd_action *type_parse() {
    return cmd_arg_c_expr_type(2) && cmd_expect_end(3) ? &type_action : nullptr;
}

const cmd_action list_actions[] = {
    {.run = cmd_list_run, .flags = 0},         {.run = cmd_list_run_back, .flags = 0},
    {.run = cmd_list_run_forward, .flags = 0}, {.run = cmd_list_run_line, .flags = 0},
    {.run = cmd_list_run_addr, .flags = 0},
};
// A source file reference: a file of the load file's source table, with or
// without "@line", or a line of the current file; anything else is taken
// as an address.
// A word with "@" or a file extension can only be a source reference.
bool names_source(int p) {
    const char *t = tok_work(p);
    const char *dot = strrchr(t, '.');
    return strchr(t, '@') || (dot && dot != t && dot[1]);
}
int source_file_ref(int p) {
    if (p > cmd_tok->count || strchr(tok_work(p), ':')) return 0;
    return src_parse_file_line_token(p);
}
const cmd_action *list_parse() {
    if (cmd_expect_end(2) || cmd_words_end(2, ".")) return &list_actions[0];
    if (cmd_words_end(2, "-")) return &list_actions[1];
    if (cmd_words_end(2, "+")) return &list_actions[2];
    if (source_file_ref(2)) return cmd_expect_end(3) ? &list_actions[3] : nullptr;
    if (cmd_tok->count >= 2 && !strchr(tok_work(2), ':') && names_source(2)) return nullptr;
    return cmd_arg_mem_addr(2) && cmd_expect_end(3) ? &list_actions[4] : nullptr;
}

} // namespace

// clang-format off
// name, abbreviation, topic, syntax, help, parse, device-list mode, while running
const cmd_row cmd_row_asm = {.name = "asm", .abbrev = "a", .topic = "assemble", .syntax = syntax_asm, .help = help_asm, .parse = asm_parse, .dev_list_mode = 1, .while_running = 0};
const cmd_row cmd_row_disassemble = {.name = "disassemble", .abbrev = "di", .topic = "disassemble", .syntax = syntax_disassemble, .help = help_disassemble, .parse = disassemble_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_evaluate = {.name = "evaluate", .abbrev = "e", .topic = "evaluate", .syntax = syntax_evaluate, .help = help_evaluate, .parse = evaluate_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_list = {.name = "list", .abbrev = "li", .topic = "list", .syntax = syntax_list, .help = help_list, .parse = list_parse, .dev_list_mode = 0, .while_running = 0};
const cmd_row cmd_row_type = {.name = "type", .abbrev = "ty", .topic = "type", .syntax = syntax_type, .help = help_type, .parse = type_parse, .dev_list_mode = 2, .while_running = 0};
// clang-format on
