// STAND-IN, to be deleted by the debugger-commands task: the command rows
// of the debugger commands with provisional parse functions, and the
// symbol, source-line and help services the interpreter calls.  A generic
// stand-in form accepts any arguments and does nothing; quit, evaluate and
// the interactive forms of asm and change behave as their commands will,
// so that command files can be run end to end.
#include <cstdio>
#include <cstdlib>

#include "asm/dexp.h"
#include "asm/dexp_link.h"
#include "gui/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"

// Ignores its argument and returns 0, the same result the other run functions here give after
// doing their work.
static int standin_run(const char *) { return 0; }
// One action object is shared by all rows that use standin_parse, so a flag set here would apply
// to every one of them.
static const cmd_action standin_action = {.run = standin_run, .flags = 0};
// Never looks at the tokens and never returns nullptr, so no argument of these commands is
// refused, however malformed.
static const cmd_action *standin_parse() { return &standin_action; }

// quit [e|d]
static int quit_run(const char *)
{
    // Has to come before exit, which does not return to the caller: clean-up placed after it would
    // not run.
    cmd_macro_close_all();
    // Pushes out buffered output before exit starts running exit handlers and static destructors.
    fflush(stdout);
    // exit_code reaches the calling process only while quit_on_error is set. With exit_code 3 the
    // status is 3 after "quit e", but 0 after "quit d".
    exit(quit_on_error ? exit_code : 0);
}
// Does not end the program; it sets the flag that a later bare "quit" reads to choose the exit
// status.
static int quit_run_enable(const char *)
{
    quit_on_error = 1;
    return 0;
}
// Clears the same flag, so a later bare "quit" ends with status 0 whatever exit_code holds.
static int quit_run_disable(const char *)
{
    quit_on_error = 0;
    return 0;
}
// quit_parse picks by literal index: 0 ends the program, 1 and 2 only switch quit_on_error.
static const cmd_action quit_actions[] = {
    {.run = quit_run, .flags = 0},
    {.run = quit_run_enable, .flags = 0},
    {.run = quit_run_disable, .flags = 0},
};
static const cmd_action *quit_parse()
{
    // A bare "quit" is the one form that ends the program, so it is accepted only when nothing
    // follows the command word.
    if (cmd_expect_end(2))
        return &quit_actions[0];
    // The keyword must also be the last word: "quit e x" fails here, fails the "d" test as well
    // and is refused.
    if (cmd_arg_keyword(2, "e") && cmd_expect_end(3))
        return &quit_actions[1];
    if (cmd_arg_keyword(2, "d") && cmd_expect_end(3))
        return &quit_actions[2];
    return nullptr;
}

// evaluate value: prints the value in hexadecimal and decimal.
static int evaluate_run(const char *)
{
    // Relies on evaluate_parse having accepted token 2 as a value first; the run function does no
    // checking of its own.
    const tok_value &v = cmd_tok->values[2];
    // The token kind decides which member holds the result: fval for a float, first for the rest.
    // An integer is printed twice from the same bits, in hexadecimal and as a signed 32-bit
    // number, so 255 gives "$ff 255" and 0xfffffff0 gives "$fffffff0 -16".
    if (cmd_tok->kinds[2] == tk_float)
        gui_printf("%.10g", v.fval);
    else
        gui_printf("$%x %d", v.first, static_cast<int32_t>(v.first));
    return 0;
}
static const cmd_action evaluate_action = {.run = evaluate_run, .flags = 0};
// Takes exactly one value: a missing value or a second argument gives nullptr, and evaluate_run is
// not reached.
static const cmd_action *evaluate_parse()
{
    if (cmd_arg_value(2) && cmd_expect_end(3))
        return &evaluate_action;
    return nullptr;
}

// asm [addr] [instruction]: without an instruction the interactive form.
static const cmd_action asm_actions[] = {
    {.run = standin_run, .flags = cmd_action_interactive},
    {.run = standin_run, .flags = 0},
};
// Both actions run the same function and differ only in cmd_action_interactive, so the choice made
// here is what marks the line as interactive or complete.
static const cmd_action *asm_parse()
{
    // The address is optional in this form: "asm" alone and "asm" with just an address both select
    // the interactive action.
    if (cmd_expect_end(2) || (cmd_arg_mem_addr(2) && cmd_expect_end(3)))
        return &asm_actions[0];
    // The address is tested again because the first condition also fails when words follow it. An
    // instruction is looked for at position 3 only, so it needs an address in front of it.
    if (cmd_arg_mem_addr(2) && cmd_arg_asm(3))
        return &asm_actions[1];
    return nullptr;
}

// change [target [value]]...: without a value the interactive forms.
static const cmd_action change_actions[] = {
    {.run = standin_run, .flags = cmd_action_interactive},
    {.run = standin_run, .flags = 0},
};
// Chooses between the interactive action and the complete one, which again differ only in their
// flag. A lone target is interactive; from two arguments on, the line must consist of target and
// value pairs.
static const cmd_action *change_parse()
{
    // Has to be tested before the loop, which would refuse a lone target for its missing value.
    if (cmd_expect_end(2) || (cmd_arg_reg_or_mem(2) && cmd_expect_end(3)))
        return &change_actions[0];
    int p = 2;
    // With two pairs there are five tokens: p takes the values 2 and 4, then 6 ends the loop. With
    // a target left over at position 4, the value test looks at position 5, past the last token.
    while (p <= cmd_tok->count) {
        // One bad pair refuses the whole line, including the pairs already checked.
        if (!cmd_arg_reg_or_mem(p) || !cmd_arg_value(p + 1))
            return nullptr;
        // Steps over the target and its value together, so p stands on a target at the start of
        // each pass.
        p += 2;
    }
    // At least one complete pair has been checked by now, because the bare command returned before
    // the loop.
    return &change_actions[1];
}

// Each syntax list ends with nullptr, which is what stops the walk in cmd_help_list_commands; a
// list without it would be read past its end. The braces around the first letters of a command
// mark its abbreviation, as {A} here and {CO} for copy, so they must agree with the abbrev field
// of the row.
static constexpr const char *asm_syntax[] = {"{A}SM [{B}(byte wide)] [(beginning at) addr] [assembler_mnemonic]", nullptr};
static constexpr const char *change_syntax[] = {"{C}HANGE [reg[_block]/addr[_block] [expression]]...", nullptr};
static constexpr const char *copy_syntax[] = {"{CO}PY (from) addr[_block] (to) addr", nullptr};
static constexpr const char *device_syntax[] = {"{DE}VICE {DVn} [device_type/{ON}/{OFF}/{X}]", nullptr};
static constexpr const char *disassemble_syntax[] = {"{DI}SASSEMBLE [{B}(byte wide)] [addr[_block]]", nullptr};
static constexpr const char *display_syntax[] = {"{D}ISPLAY [{ON}/{OFF}/{R}/{W}/{RW}] [reg[_block/_group]/addr[_block]]...", nullptr};
static constexpr const char *down_syntax[] = {"{DO}WN [n]", nullptr};
static constexpr const char *evaluate_syntax[] = {"{E}VALUATE [{B}(bin)/{D}(dec)/{F}(frc or flt)/{H}(hex)/{U}(unsigned)] expression/{${}c_expression{$}}", nullptr};
static constexpr const char *finish_syntax[] = {"{F}INISH ", nullptr};
static constexpr const char *frame_syntax[] = {"{FR}AME [{#}fn]", nullptr};
static constexpr const char *go_syntax[] = {"{G}O [(from)location/{R}(reset)] [(to break number){#}bn] [(occurrence){:}count]", nullptr};
static constexpr const char *help_syntax[] = {"{H}ELP [command/reg/topic]", nullptr};
static constexpr const char *history_syntax[] = {"{HI}STORY", nullptr};
static constexpr const char *list_syntax[] = {"{LI}ST [{+}/{-}/{.}/addr]", nullptr};
static constexpr const char *more_syntax[] = {"{M}ORE [{OFF}]", nullptr};
static constexpr const char *next_syntax[] = {"{N}EXT [count][{LI}(lines)/{IN}(inst)] [{H}(halt at breakpoints)]", nullptr};
static constexpr const char *path_syntax[] = {"{P}ATH [pathname]", nullptr};
static constexpr const char *quit_syntax[] = {"{Q}UIT [{E}(enable)/{D}(disable)]", nullptr};
static constexpr const char *radix_syntax[] = {"{R}ADIX [{B}(bin)/{D}(dec)/{F}(frc or flt)/{H}(hex)/{U}(uns)] [reg[_block]/addr[_block]]...", nullptr};
static constexpr const char *redirect_syntax[] = {"{RED}IRECT [{OFF}]", nullptr};
static constexpr const char *reset_syntax[] = {"{RE}SET {S}(state)/{D}(device) [{M}n]", nullptr};
static constexpr const char *step_syntax[] = {"{ST}EP [count] [{CY}(cycles)/{LI}(lines)/{IN}(inst)] [{H}(halt at breakpoints)]", nullptr};
static constexpr const char *streams_syntax[] = {"{STR}EAMS [{E}(enable)/{D}(disable)]", nullptr};
static constexpr const char *system_syntax[] = {"{SY}STEM [[{-c}] system_command [parameter_list]]", nullptr};
static constexpr const char *trace_syntax[] = {"{T}RACE [count] [{CY}(cycles)/{LI}(lines)/{IN}(inst)] [{H}(halt at breakpoints)]", nullptr};
static constexpr const char *type_syntax[] = {"{TY}PE {${}c_expression{$}}", nullptr};
static constexpr const char *until_syntax[] = {"{U}NTIL line/addr [{H}(halt at breakpoints)]", nullptr};
static constexpr const char *up_syntax[] = {"{UP} [n]", nullptr};
static constexpr const char *view_syntax[] = {"{V}IEW [{A}(assembly)/{S}(source)/{R}(register)]", nullptr};
static constexpr const char *wait_syntax[] = {"{W}AIT [count(seconds)]", nullptr};
static constexpr const char *watch_syntax[] = {"{WAT}CH [{#}wn] [radix] reg/addr/expression/{${}c_expression{$}}", nullptr};
static constexpr const char *where_syntax[] = {"{WH}ERE [[+/-]n]", nullptr};
// Holds just the terminator, so a row can point to a valid list that has no lines.
static constexpr const char *no_help[] = {nullptr};

// name, abbreviation, topic, syntax, help, parse, device-list mode, while running
const cmd_row cmd_row_asm = {.name = "asm", .abbrev = "a", .topic = "assemble", .syntax = asm_syntax, .help = no_help, .parse = asm_parse, .dev_list_mode = 1, .while_running = 0};
// The asm, change, evaluate and quit rows have parse functions of their own; the other rows share
// standin_parse. The topic equals the command name except for asm, whose topic is "assemble".
const cmd_row cmd_row_change = {.name = "change", .abbrev = "c", .topic = "change", .syntax = change_syntax, .help = no_help, .parse = change_parse, .dev_list_mode = 2, .while_running = 0};
// With standin_parse the syntax text is not enforced: it is shown in the command listing, but
// arguments that contradict it are still accepted.
const cmd_row cmd_row_copy = {.name = "copy", .abbrev = "co", .topic = "copy", .syntax = copy_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 1, .while_running = 0};
const cmd_row cmd_row_device = {.name = "device", .abbrev = "de", .topic = "device", .syntax = device_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 0, .while_running = 1};
const cmd_row cmd_row_disassemble = {.name = "disassemble", .abbrev = "di", .topic = "disassemble", .syntax = disassemble_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
// The single letter "d" belongs to display, so device, disassemble and down have two-letter
// abbreviations. A new row needs an abbreviation that no other row uses.
const cmd_row cmd_row_display = {.name = "display", .abbrev = "d", .topic = "display", .syntax = display_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_down = {.name = "down", .abbrev = "do", .topic = "down", .syntax = down_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_evaluate = {.name = "evaluate", .abbrev = "e", .topic = "evaluate", .syntax = evaluate_syntax, .help = no_help, .parse = evaluate_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_finish = {.name = "finish", .abbrev = "f", .topic = "finish", .syntax = finish_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_frame = {.name = "frame", .abbrev = "fr", .topic = "frame", .syntax = frame_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_go = {.name = "go", .abbrev = "g", .topic = "go", .syntax = go_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
// The "h" belongs to help, which is why history is abbreviated "hi".
const cmd_row cmd_row_help = {.name = "help", .abbrev = "h", .topic = "help", .syntax = help_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 1, .while_running = 1};
const cmd_row cmd_row_history = {.name = "history", .abbrev = "hi", .topic = "history", .syntax = history_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_list = {.name = "list", .abbrev = "li", .topic = "list", .syntax = list_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 0, .while_running = 0};
const cmd_row cmd_row_more = {.name = "more", .abbrev = "m", .topic = "more", .syntax = more_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 0, .while_running = 1};
const cmd_row cmd_row_next = {.name = "next", .abbrev = "n", .topic = "next", .syntax = next_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_path = {.name = "path", .abbrev = "p", .topic = "path", .syntax = path_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_quit = {.name = "quit", .abbrev = "q", .topic = "quit", .syntax = quit_syntax, .help = no_help, .parse = quit_parse, .dev_list_mode = 0, .while_running = 1};
// Three rows share their first letters: radix has "r", reset "re" and redirect "red".
const cmd_row cmd_row_radix = {.name = "radix", .abbrev = "r", .topic = "radix", .syntax = radix_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_redirect = {.name = "redirect", .abbrev = "red", .topic = "redirect", .syntax = redirect_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_reset = {.name = "reset", .abbrev = "re", .topic = "reset", .syntax = reset_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_step = {.name = "step", .abbrev = "st", .topic = "step", .syntax = step_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_streams = {.name = "streams", .abbrev = "str", .topic = "streams", .syntax = streams_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_system = {.name = "system", .abbrev = "sy", .topic = "system", .syntax = system_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 0, .while_running = 1};
const cmd_row cmd_row_trace = {.name = "trace", .abbrev = "t", .topic = "trace", .syntax = trace_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_type = {.name = "type", .abbrev = "ty", .topic = "type", .syntax = type_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_until = {.name = "until", .abbrev = "u", .topic = "until", .syntax = until_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
// The abbreviation equals the full name, as the shorter "u" is taken by until.
const cmd_row cmd_row_up = {.name = "up", .abbrev = "up", .topic = "up", .syntax = up_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_view = {.name = "view", .abbrev = "v", .topic = "view", .syntax = view_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 0, .while_running = 0};
const cmd_row cmd_row_wait = {.name = "wait", .abbrev = "w", .topic = "wait", .syntax = wait_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 0, .while_running = 1};
const cmd_row cmd_row_watch = {.name = "watch", .abbrev = "wat", .topic = "watch", .syntax = watch_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_where = {.name = "where", .abbrev = "wh", .topic = "where", .syntax = where_syntax, .help = no_help, .parse = standin_parse, .dev_list_mode = 2, .while_running = 0};

// Gives the same answer for every topic, including the topics named in the rows above. The cast to
// void only keeps the compiler from warning about the unused parameter.
void cmd_help_show_topic(const char *topic)
{
    (void)topic;
    gui_print_line("{Help topic not found}");
}
// Prints the syntax lines of all commands in the order of cmd_table, without sorting them.
void cmd_help_list_commands()
{
    // The inner test covers both a row whose syntax pointer is null and the nullptr that ends a
    // list. A row with one syntax text prints one line, a row with two would print two.
    for (int i = 0; i < cmd_table_count; i++)
        for (const char *const *s = cmd_table[i]->syntax; s && *s; s++)
            gui_print_line(*s);
}
// Callers can use it like a working function, but it has no effect. The parameter is left unnamed
// because it is not used.
void src_show_current_line(int) {}
