// The `input` and `output` commands: their rows, help texts and the
// grammar their parse functions check.  The executors are in
// iof_cmd_run.cpp.
//
//   output [#n] [t] target off|term|file [-rX] [-a|-c|-o]
//   output [#n] [t] history|ehistory|dhistory|dsp_trace_buffer off|term|file [-a|-c|-o]
//   input  [#n] [t] target off|term|file [-rX]
//   input  [#n] pin [dvN:]pin [pullup]
//   input  [#n] addr [dvN:]addr
#include <cstring>

#include "kernel/cmd_args.h"
#include "kernel/cmd_args_internal.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/iof_cmd.h"

namespace {

// Positions count from 1, and one past the end of the line simply doesn't match. The parse
// functions can therefore ask about optional words without checking the length first.
bool word_is(int p, const char *w) {
    return p >= 1 && p <= cmd_tok->count && strcmp(tok_work(p), w) == 0;
}

// Indexed by the act_ values below, so the order of the entries must follow that enum. Terminal
// and file output share one executor, which has to tell them apart itself.
const cmd_action output_actions[] = {
    {.run = cmd_output_run, .flags = 0},
    {.run = cmd_output_run_off, .flags = 0},
    {.run = cmd_output_run_file, .flags = 0},
    {.run = cmd_output_run_file, .flags = 0},
};
// Same order as output_actions, but typed input has its own executor in the last place.
const cmd_action input_actions[] = {
    {.run = cmd_input_run, .flags = 0},
    {.run = cmd_input_run_off, .flags = 0},
    {.run = cmd_input_run_file, .flags = 0},
    {.run = cmd_input_run_term, .flags = 0},
};
// Indexes into both action tables. file_form returns these values too, which lets its result
// select the action directly.
enum { act_list, act_off, act_file, act_term };

// off / term / file word at p: the form, or -1.
int file_form(int p) {
    if (word_is(p, "off")) {
        cmd_arg_keyword(p, "off");
        return act_off;
    }
    if (!cmd_arg_word(p)) return -1;
    return word_is(p, "term") ? act_term : act_file;
}

// Returns the action to run, or null when the line doesn't fit the grammar. The optional #n and t
// each move the later positions by one: in `output #3 t x:$0 f -rd`, n and t are both 1, so the
// target is token 4, the file token 5, and the radix token 6.
const cmd_action *cmd_output_parse() {
    if (cmd_expect_end(2)) return &output_actions[act_list];
    int n = iof_hash_number(2) ? 1 : 0;
    int t = word_is(2 + n, "t") ? 1 : 0;
    if (t) cmd_arg_keyword(2 + n, "t");
    int p = 2 + n + t;
    // Here off stands where the target would be, as in `output #3 off`. An off after a target is
    // left to file_form.
    if (word_is(p, "off") && cmd_arg_keyword(p, "off"))
        return cmd_expect_end(p + 1) ? &output_actions[act_off] : nullptr;
    // Trace targets are recognised before cmd_arg_out_target is tried, and they follow a shorter
    // grammar: no radix is accepted, and a file mode only after a file name, not after off or
    // term.
    if (iof_trace_word(tok_work(p)) >= 0) {
        cmd_arg_keyword(p, tok_work(p));
        int form = file_form(p + 1);
        if (form < 0) return nullptr;
        if (cmd_expect_end(p + 2)) return &output_actions[form];
        if (form == act_file && cmd_arg_file_mode(p + 2) && cmd_expect_end(p + 3))
            return &output_actions[form];
        return nullptr;
    }
    if (!cmd_arg_out_target(p)) return nullptr;
    int form = file_form(p + 1);
    if (form < 0) return nullptr;
    int q = p + 2;
    if (cmd_expect_end(q)) return &output_actions[form];
    // A mode may follow the file directly, but then the line must end. The order is fixed as radix
    // before mode, so `-rd -a` is accepted and `-a -rd` is refused.
    if (word_is(q, "-a") || word_is(q, "-c") || word_is(q, "-o"))
        return cmd_arg_file_mode(q) && cmd_expect_end(q + 1) ? &output_actions[form] : nullptr;
    // What is left at q has to be a radix, with at most a file mode after it.
    if (!cmd_arg_out_radix(q)) return nullptr;
    if (cmd_expect_end(q + 1)) return &output_actions[form];
    return cmd_arg_file_mode(q + 1) && cmd_expect_end(q + 2) ? &output_actions[form] : nullptr;
}

// Works like the output parser, but also accepts links, where the second operand is another pin or
// address in place of a file. The forms are tried in turn, and the first whose leading words fit
// decides the result. Unlike there, t is not counted into p, so the timed branch shifts its own
// positions by one.
const cmd_action *cmd_input_parse() {
    if (cmd_expect_end(2)) return &input_actions[act_list];
    int n = iof_hash_number(2) ? 1 : 0;
    int p = 2 + n;
    // Deletes without naming a target, as in `input #3 off`.
    if (word_is(p, "off") && cmd_arg_keyword(p, "off"))
        return cmd_expect_end(p + 1) ? &input_actions[act_off] : nullptr;
    // A memory link: an address of this device read from any device's.
    if (cmd_arg_mem_addr(p) && cmd_arg_mem_addr_any(p + 1) && cmd_expect_end(p + 2))
        return &input_actions[act_file];
    // Timed input takes a target, a file form and at most a radix. Links and pullup belong to the
    // untimed forms, so a timed line with them gets no match.
    if (word_is(p, "t")) {
        cmd_arg_keyword(p, "t");
        if (!cmd_arg_in_target(p + 1)) return nullptr;
        int form = file_form(p + 2);
        if (form < 0) return nullptr;
        if (cmd_expect_end(p + 3)) return &input_actions[form];
        return cmd_arg_in_radix(p + 3) && cmd_expect_end(p + 4) ? &input_actions[form] : nullptr;
    }
    // Whether the target is a pin is remembered, because only a pin may be linked to another pin
    // further down. Other targets go through the general check.
    bool pin = cmd_arg_pin_dev(p, dev_working());
    if (!pin && !cmd_arg_in_target(p)) return nullptr;
    int q = p + 2;
    // The end of the line is checked before the word in the middle: nothing, or exactly one word
    // that is pullup or a radix. In `input pd0 pd1 pullup`, p is 2 and q is 4, so pullup must be
    // the last token.
    bool tail =
        cmd_expect_end(q) ||
        ((word_is(q, "pullup") ? cmd_arg_pullup(q) : cmd_arg_in_radix(q)) && cmd_expect_end(q + 1));
    if (!tail) return nullptr;
    // The word off is tested ahead of the pin and file forms, so it removes an assignment and is
    // not taken as a source.
    if (word_is(p + 1, "off") && cmd_arg_keyword(p + 1, "off")) return &input_actions[act_off];
    // Pin links, memory links and plain files all return the same action, so the executor must
    // work out from the tokens which one it was given.
    if (pin && cmd_arg_pin(p + 1)) return &input_actions[act_file];
    int form = file_form(p + 1);
    return form < 0 ? nullptr : &input_actions[form];
}

// The row stores no length for this list; the closing nullptr marks its end, so new lines go
// before it.
constexpr const char *output_syntax[] = {
    "{O}UTPUT [#n] [{T}] addr/port/pin[_group] {OFF}/{TERM}/file [{-RD}/{-RF}/{-RH}/{-RU}/{-RS}] "
    "[{-A}/{-O}/{-C}]",
    "{O}UTPUT [#n] [{T}] history {OFF}/{TERM}/file [{-A}/{-O}/{-C}]",
    "{O}UTPUT [#n] [{T}] ehistory {OFF}/{TERM}/file [{-A}/{-O}/{-C}]",
    nullptr,
};
constexpr const char *output_help[] = {
    "{----------- OUTPUT: Assign Output File -----------}",
    "",
    "  {O}UTPUT [#n] [{T}] addr/port/pin[_group] {OFF}/{TERM}/file [{-RD}/{-RF}/{-RH}/{-RU}/{-RS}] "
    "[{-A}/{-O}/{-C}]",
    "  {O}UTPUT [#n] [{T}] history {OFF}/{TERM}/file [{-A}/{-O}/{-C}]",
    "  {O}UTPUT [#n] [{T}] ehistory {OFF}/{TERM}/file [{-A}/{-O}/{-C}]",
    "",
    "  {output x:$0 xfile}",
    "  Store values written to memory location x:0 in output file 'xfile.io'.",
    "",
    "  {output host hfile -a}",
    "  Store values from the Host peripheral to output file 'hfile.io'.",
    "  Append to the file if it already exists.",
    "",
    "  {output pd0..pd7 adfile}",
    "  Store output values for pins PD0 through PD7 to output file 'adfile.io'.",
    "",
    "  {output rw rwfile -o}",
    "  Output values for the RW pin to file 'rwfile.io'.",
    "  Overwrite the file if it already exists.",
    "",
    "  {output t bg term}",
    "  Output time and data pairs from the device BG pin to the terminal.",
    "",
    "  {output t dbus dfile -rf}",
    "  Output time and data pairs from Port A data bus to file 'adfile.tio'.",
    "  The data portion of the time-data pair will be output in floating point.",
    "",
    "  {output t x:$ffcf xfile -rd}",
    "  Output time and data pairs for memory location X:$FFCF to 'xfile.tio'.",
    "  The data portion of the time-data pair will be output in decimal form.",
    "",
    "  {output history histfile}",
    "  Output execution history to file 'histfile.io' .",
    "",
    "  {output t ehistory histfile}",
    "  Output extended execution history to timed file 'histfile.tio' .",
    "  The output may include additional information relating to wait",
    "  states or pipeline stalls.",
    "",
    "  {output #3 off}",
    " Delete output file assignment number 3.",
    "",
    nullptr,
};

// The string radix -RS of the output command is absent here, because that radix exists for outputs
// only.
constexpr const char *input_syntax[] = {
    "{I}NPUT [#n] [{T}(timed)] addr/port/pin[_group] {OFF}/{TERM}/file [{-RD}/{-RF}/{-RH}/{-RU}]",
    "{I}NPUT [#n] pin [{DVn:}]pin",
    "{I}NPUT [#n] addr [{DVn:}]addr",
    nullptr,
};
constexpr const char *input_help[] = {
    "  {----------- INPUT: Assign Input File -----------}",
    "",
    "  {I}NPUT [#n] [{T}(timed)] addr/port/pin[_group] {OFF}/{TERM}/file [{-RD}/{-RF}/{-RH}/{-RU}]",
    "  {I}NPUT [#n] pin [{DVn:}]pin",
    "  {I}NPUT [#n] addr [{DVn:}]addr",
    "",
    "  {input x:$0 xfile}",
    "  Get values for memory location x:0 from input file 'xfile.io'.",
    "",
    "  {input host hfile}",
    "  Get values for the Host peripheral from input file 'hfile.io'.",
    "",
    "  {input reset term}",
    "  Input values for the RESET pin from the terminal.",
    "",
    "  {input t irqa term}",
    "  Input time and data pairs from the terminal for the device IRQA pin.",
    "",
    "  {input t x:$ffcf xfile -rd}",
    "  Input time and data pairs for memory location X:$FFCF from 'xfile.tio'.",
    "  The data portion of the time-data pair will be read as a decimal integer.",
    "",
    "  {input #3 off}",
    "  The input file assignment number 3 is deleted.",
    "",
    nullptr,
};

} // namespace

// clang-format off
const cmd_row cmd_row_output = {.name = "output", .abbrev = "o", .topic = "output", .syntax = output_syntax, .help = output_help, .parse = cmd_output_parse, .dev_list_mode = 2, .while_running = 0};
// The rows are the way into this code: the parse functions, action tables and texts above have
// internal linkage and are reached through the pointers stored here.
const cmd_row cmd_row_input  = {.name = "input",  .abbrev = "i", .topic = "input",  .syntax = input_syntax,  .help = input_help,  .parse = cmd_input_parse,  .dev_list_mode = 2, .while_running = 0};
// clang-format on
