// The `break` command: its table row with syntax and help, and the parse
// function that picks one of the six actions from the arguments.
#include <cstring>

#include "kernel/brk_point.h"
#include "kernel/cmd_args.h"

namespace {

// Matches the slots of cmd_tok against the forms of the command and returns the table entry to
// run, or nullptr when no form fits. The checkers do double duty: they test a token and also leave
// its kind and values in the slot, where the chosen action later reads them. parse therefore tries
// the forms in a fixed order, and a later checker may overwrite what a failed one left. Most forms
// share end_or_action for their tail. The entries must stay in the order of the enum below, which
// indexes them.
constexpr cmd_action break_actions[6] = {
    {.run = brk_create, .flags = 0}, {.run = brk_modify, .flags = 0},
    {.run = brk_delete, .flags = 0}, {.run = brk_list, .flags = 0},
    {.run = brk_enable, .flags = 0}, {.run = brk_disable, .flags = 0},
};
enum { act_create, act_modify, act_delete, act_list, act_enable, act_disable };

// off, e, d -> delete, enable, disable; -1 for anything else.
int switch_word(int p) {
    // The two arrays run in parallel: the index of the matched word picks the action. The match
    // also marks the slot tk_keyword, which for_listed takes in slot 2 as "all breakpoints".
    static constexpr const char *words[] = {"off", "e", "d"};
    static constexpr int acts[] = {act_delete, act_enable, act_disable};
    if (p < 2 || p > cmd_tok->count) return -1;
    int i = cmd_arg_choice(p, words, tk_keyword, 3);
    return i < 0 ? -1 : acts[i];
}

// The end of the line, or an action: h, i1-i4, n or s and the end, or x
// and at least one further word (the command).
int end_or_action(int p) {
    if (p > cmd_tok->count) return cmd_expect_end(p);
    if (!cmd_arg_brk_action(p)) return 0;
    // Only the first word of the command is required here; apply_tokens copies the rest of the
    // line from it unchecked.
    if (cmd_tok->values[p].first == uint32_t(brk_exec)) return cmd_arg_present(p + 1);
    return cmd_expect_end(p + 1);
}

// A condition (register comparison, instruction address, expression) or a
// C expression in braces at p, then the end or an action.
int condition(int p) {
    if (cmd_tok->count < p) return 0;
    // An opening brace settles the choice: a C expression that fails is not tried again as an
    // assembler expression.
    if (tok_work(p)[0] == '{') return cmd_arg_c_expr_brk(p) && end_or_action(p + 1);
    return cmd_arg_compare(p) && end_or_action(p + 1);
}

int access_form(int p) {
    if (!cmd_arg_access(p)) return 0;
    // The register is tried first, so a name that would fit both is taken as a register.
    if (!cmd_arg_reg(p + 1) && !cmd_arg_mem_range(p + 1)) return 0;
    return end_or_action(p + 2);
}

int dma_form(int p) {
    // Unlike access_form, this takes memory only; a register is refused.
    return cmd_arg_dma_access(p) && cmd_arg_mem_range(p + 1) && end_or_action(p + 2);
}

bool is_word(int p, const char *const *words, int n) {
    // Compares whole words and writes nothing to the slot, so it can be used to pick a form before
    // any checker runs.
    if (p > cmd_tok->count) return false;
    for (int i = 0; i < n; i++)
        if (strcmp(tok_work(p), words[i]) == 0) return true;
    return false;
}

const cmd_action *parse() {
    static constexpr const char *access_words[] = {"r", "rw", "w"};
    static constexpr const char *dma_words[] = {"dr", "drw", "dw"};
    int n = cmd_tok->count;
    // The count includes the command name, so this is a bare "break", which lists everything.
    if (n < 2) return &break_actions[act_list];

    if (tok_work(2)[0] == '#') {
        if (cmd_arg_brk_number(2)) {
            // for_listed reads each number slot as a range, so a single number needs both ends:
            // "#2 e" enables 2 to 2.
            cmd_tok->values[2].second = cmd_tok->values[2].first;
            if (n == 2) return &break_actions[act_list];
            if (n == 3) {
                // Tested before the condition, so in "#2 e" the e means enable and is not looked
                // up as an expression.
                int a = switch_word(3);
                if (a >= 0) return &break_actions[a];
            }
            // Once an access word is seen the form is fixed: a bad operand refuses the line
            // instead of trying the word as an expression.
            if (is_word(3, access_words, 3))
                return access_form(3) ? &break_actions[act_modify] : nullptr;
            if (is_word(3, dma_words, 3)) return dma_form(3) ? &break_actions[act_modify] : nullptr;
            // An expression has precedence over an action. "#2 i1" reaches the next test only if
            // i1 does not pass as a condition.
            if (condition(3)) return &break_actions[act_modify];
            // At least three tokens are present here, so this accepts an action alone, which
            // changes the breakpoint and leaves its expression.
            if (end_or_action(3)) return &break_actions[act_modify];
            return nullptr;
        }
        // One number that is refused keeps the reason ("Range of Break
        // Number is 1-99"); only lists ("#1,3", "#1..5") go on to the
        // switch form below.
        if (!strchr(tok_work(2), ',') && !strstr(tok_work(2), "..")) return nullptr;
    }
    if (is_word(2, access_words, 3)) return access_form(2) ? &break_actions[act_create] : nullptr;
    if (is_word(2, dma_words, 3)) return dma_form(2) ? &break_actions[act_create] : nullptr;
    // Without a number, the switch words act on all breakpoints, and only when nothing follows
    // them.
    if (n == 2) {
        int a = switch_word(2);
        if (a >= 0) return &break_actions[a];
    }
    // There is no create form with an action alone; a new breakpoint needs a condition or an
    // access.
    if (condition(2)) return &break_actions[act_create];
    if (n == 3) {
        int a = switch_word(3);
        // The switch word must be checked first. cmd_arg_brk_numbers spreads its list over slot 2
        // and those after it, so for "#1,3 off" slot 3 ends up holding the number 3; in the other
        // order the keyword would overwrite it.
        if (a >= 0 && cmd_arg_brk_numbers(2)) return &break_actions[a];
    }
    return nullptr;
}

// The same forms are repeated at the top of break_help, so a change to the syntax has to be made
// in both. The closing nullptr marks the end, as the row stores no count.
constexpr const char *break_syntax[] = {
    "{B}REAK [{#}bn] [expression/{${}c_expression{$}}] [break_action]",
    "  [break_action] = [{H}(halt)/{In}(increment CNTn)/{N}(note)/{S}(show)/{X} [command]]",
    "{B}REAK [{#}bn] {R}(read)/{W}(write)/{RW}(access) reg/addr[_block] [break_action]]",
    "{B}REAK [{#}bn[,bn,...]] {OFF}/{E}(enable)/{D}(disable)",
    "{B}REAK [{#}bn] {DR}(dma read)/{DW}(dma write)/{DRW}(dma access) addr[_block] [break_action]",
    nullptr,
};

constexpr const char *break_help[] = {
    "{----------- BREAK: Set, Modify, or Clear Breakpoint -----------}",
    "  {B}REAK [{#}bn] [expression/{${}c_expression{$}}] [break_action]",
    "    [break_action] = [{H}(halt)/{In}(increment CNTn)/{N}(note)/{S}(show)/{X} [command]]",
    "  {B}REAK [{#}bn] {R}(read)/{W}(write)/{RW}(access) reg/addr[_block] [break_action]]",
    "  {B}REAK [{#}bn[,bn,...]] {OFF}/{E}(enable)/{D}(disable)",
    "  {B}REAK [{#}bn] {DR}(dma read)/{DW}(dma write)/{DRW}(dma access) addr[_block] "
    "[break_action]",
    "",
    "The expression may be any logical expression valid for the DSP macro",
    "assembler, using the operators:",
    "    !  ~  -          logical not, complement, negation",
    "    *  /  %          multiplication, division, remainder",
    "    +  -             addition, subtraction",
    "    <<  >>           shifts",
    "    <  <=  >  >=     relations",
    "    ==  !=           equality",
    "    &  ^  |          bitwise and, exclusive or, or",
    "    &&  ||           logical and, or",
    "{eof} is true on an end of file in an input file, {jump} on a jump",
    "change of flow.",
    "",
    "{----------- Breakpoint Actions -----------}",
    "  {H}      halt the simulation (default)",
    "  {I1}-{I4}  increment the counter CNT1-CNT4 and continue",
    "  {N}      note: print the breakpoint and continue",
    "  {S}      show: print the breakpoint, refresh the displays and continue",
    "  {X} cmd  execute the command cmd and halt",
    "",
    "{----------- Examples -----------}",
    "  break",
    "  break off",
    "  break #1,3,4 off",
    "  break #1..5 d",
    "  break #2 e",
    "  break e",
    "  break lab_d",
    "  break main",
    "  break 20",
    "  break pc>=$500 ",
    "  break (lc<10)&&(pc>100)",
    "  break ${i == 30$}",
    "  break jump note",
    "  break eof||pc>$fff",
    "  break r0==r1",
    "  break lc>0&&jump i1",
    "  break r r0",
    "  break w lc",
    "  break rw p:30..40 s",
    nullptr,
};

} // namespace

// Gives the parser, which is local to this file, the external name that the header declares and
// the command row points to.
const cmd_action *cmd_break_parse() {
    return parse();
}

const cmd_row cmd_row_break = {.name = "break",
                               .abbrev = "b",
                               .topic = "break",
                               .syntax = break_syntax,
                               .help = break_help,
                               .parse = cmd_break_parse,
                               .dev_list_mode = 2,
                               .while_running = 0};
