// The hardware debuggers' `break` command: syntax and help lines, and the
// parse function that walks the arguments with the interpreter's checkers
// (which mark each token for the create walk) and picks one of the six
// actions.
//
//   first      [tmp] eof [#fn] tail | access after-access | bus after-bus
//              | relation addr after-address | condition addr after-address
//              | addr after-address
//   after-access   bus after-bus | relation addr after-address | addr after-address
//   after-bus      relation addr after-address | addr after-address
//   after-address  end | relation addr after-address
//              | and/or/then (access after-access | relation addr ... | addr ...)
//              | tail
//   tail       [t(condition)] [count] [h/i1-i4/n/s/x command...]
#include <cstring>

#include "hwtarget/hw_brk.h"
#include "kernel/cmd_args.h"
#include "kernel/iof_cmd.h"

namespace {

// Checks the arguments of `break` by recursive descent. The grammar functions take the index p of
// a token, let a checker mark it in cmd_tok and hand the next index on; they return nonzero when
// the rest of the line fits and 0 when it does not. parse() tells listing, switching, modifying
// and creating apart by the first arguments and returns a row of break_actions, or nullptr for a
// refused line. The chosen action later reads the same marks, so the slot numbers used on both
// sides must agree.
constexpr cmd_action break_actions[6] = {
    {.run = hw_brk_create, .flags = 0}, {.run = hw_brk_modify, .flags = 0},
    {.run = hw_brk_delete, .flags = 0}, {.run = hw_brk_list, .flags = 0},
    {.run = hw_brk_enable, .flags = 0}, {.run = hw_brk_disable, .flags = 0},
};
// These values index break_actions, so both must keep the same order.
enum { act_create, act_modify, act_delete, act_list, act_enable, act_disable };

// False for an index past the last token or for the command word itself, so callers may ask about
// p + 1 without checking the count. Words must match whole.
bool word_in(int p, const char *const *words, int n) {
    if (p < 2 || p > cmd_tok->count) return false;
    for (int i = 0; i < n; i++)
        if (strcmp(tok_work(p), words[i]) == 0) return true;
    return false;
}

constexpr const char *access_words[] = {"r", "rw", "w"};
constexpr const char *dma_words[] = {"dr", "drw", "dw"};
constexpr const char *relation_words[] = {"!=", "==", "<", ">"};
constexpr const char *conj_words[] = {"and", "or", "then"};
constexpr const char *bus_words[] = {"pa", "xa", "ya"};
constexpr const char *action_words[] = {"h", "i1", "i2", "i3", "i4", "n", "s", "x"};

bool is_access(int p) {
    return word_in(p, access_words, 3) || word_in(p, dma_words, 3);
}

// off, e, d as the last word: delete, enable, disable; -1 otherwise.
int switch_word(int p) {
    // The two arrays run in parallel: the index found in `words` selects the action in `acts`.
    static constexpr const char *words[] = {"off", "e", "d"};
    static constexpr int acts[] = {act_delete, act_enable, act_disable};
    // The word must be the last one on the line; elsewhere "e" or "d" goes on to the other
    // checkers. So "break e" enables all, while "break e 5" is read as the description of a new
    // breakpoint.
    if (p != cmd_tok->count || !word_in(p, words, 3)) return -1;
    int i = cmd_arg_choice(p, words, tk_keyword, 3);
    return i < 0 ? -1 : acts[i];
}

int address(int p) {
    return cmd_arg_mem_range(p);
}

// An optional condition, count and action, then the end.
int tail(int p) {
    // Each part is optional, so running out of tokens is success here and after each part below.
    if (p > cmd_tok->count) return 1;
    if (strncmp(tok_work(p), "t(", 2) == 0) {
        const char *t = tok_work(p);
        // The create walk cuts off the last character as the closing parenthesis, so it has to be
        // one. The "t(" just matched guarantees at least two characters, which keeps the index in
        // range.
        if (t[strlen(t) - 1] != ')') {
            cmd_set_error("Invalid parameter");
            return 0;
        }
        if (!cmd_arg_trigger(p)) return 0;
        if (++p > cmd_tok->count) return 1;
    }
    // Action words are tried first, so that "h" or "i1" is not read as a count. In "t(x>3) 5 h"
    // the 5 goes to the count checker and h is left for the action.
    if (!word_in(p, action_words, 8)) {
        if (!cmd_arg_count(p)) return 0;
        if (++p > cmd_tok->count) return 1;
    }
    if (!cmd_arg_brk_action(p)) return 0;
    // Action 7 is x: what follows is free text, so only its first token is checked and the create
    // walk copies the rest. Any other action must end the line.
    if (cmd_tok->values[p].first == 7) return cmd_arg_present(p + 1);
    return cmd_expect_end(p + 1);
}

int after_address(int p);

// The chain stops at the first failing checker, so later tokens are not looked at after an error.
// It calls itself through after_address, and p grows at each step, which ends the recursion.
int relation_address(int p) {
    return cmd_arg_relop(p) && address(p + 1) && after_address(p + 2);
}

int after_bus(int p) {
    if (word_in(p, relation_words, 4)) return relation_address(p);
    return address(p) && after_address(p + 1);
}

// The bus word is optional; without it the relation or address follows directly.
int after_access(int p) {
    if (word_in(p, bus_words, 3)) return cmd_arg_bus(p) && after_bus(p + 1);
    return after_bus(p);
}

int access_word(int p) {
    return word_in(p, dma_words, 3) ? cmd_arg_dma_access(p) : cmd_arg_access(p);
}

// A second relation may follow without and, or or then, as in "> p:10 < p:20". Nothing here counts
// the addresses; apply_tokens refuses a third one.
int after_address(int p) {
    if (p > cmd_tok->count) return 1;
    if (word_in(p, relation_words, 4)) return relation_address(p);
    if (word_in(p, conj_words, 3)) {
        if (!cmd_arg_conj(p)) return 0;
        if (is_access(p + 1)) return access_word(p + 1) && after_access(p + 2);
        return after_bus(p + 1);
    }
    return tail(p);
}

int first_word(int p) {
    if (p <= cmd_tok->count && strcmp(tok_work(p), "tmp") == 0) {
        cmd_arg_keyword(p, "tmp");
        p++;
    }
    if (!cmd_arg_present(p)) return 0;
    if (strcmp(tok_work(p), "eof") == 0) {
        cmd_arg_keyword(p, "eof");
        // The file number is optional: "eof #2 h" continues at the action, two tokens on, and "eof
        // h" one token on.
        if (p + 1 <= cmd_tok->count && tok_work(p + 1)[0] == '#') {
            if (!iof_hash_number(p + 1)) {
                cmd_set_error("Invalid parameter");
                return 0;
            }
            return tail(p + 2);
        }
        return tail(p + 1);
    }
    if (is_access(p)) return access_word(p) && after_access(p + 1);
    if (word_in(p, relation_words, 4)) return relation_address(p);
    if (word_in(p, bus_words, 3)) return cmd_arg_bus(p) && after_bus(p + 1);
    // Reserved words are tried before addresses, so a label named like a condition, such as "eq",
    // is taken as the condition. "break eq p:20" marks the code in slot 2 and the address in slot
    // 3.
    if (word_in(p, hw_cond_names, hw_cond_count))
        return cmd_arg_cond_code(p) && address(p + 1) && after_address(p + 2);
    return address(p) && after_address(p + 1);
}

const cmd_action *parse() {
    int n = cmd_tok->count;
    if (n < 2) return &break_actions[act_list];
    if (tok_work(2)[0] == '#') {
        // A list or range of numbers can only be switched, not listed or redefined, so exactly one
        // more word must follow and be off, e or d.
        if (strchr(tok_work(2), ',') || strstr(tok_work(2), "..")) {
            int a = n == 3 ? switch_word(3) : -1;
            if (a < 0) {
                cmd_set_error("Invalid parameter");
                return nullptr;
            }
            return cmd_arg_brk_numbers(2) ? &break_actions[a] : nullptr;
        }
        if (!cmd_arg_brk_number(2)) return nullptr;
        // A number alone lists that one breakpoint; hw_brk_list finds it by the mark in slot 2.
        if (n == 2) return &break_actions[act_list];
        int a = switch_word(3);
        if (a >= 0) return &break_actions[a];
        // The description starts at token 3 here and at token 2 for a new breakpoint, the same
        // starts that hw_brk_modify and hw_brk_create pass to create_from.
        return first_word(3) ? &break_actions[act_modify] : nullptr;
    }
    int a = switch_word(2);
    if (a >= 0) return &break_actions[a];
    return first_word(2) ? &break_actions[act_create] : nullptr;
}

} // namespace

// A null pointer ends this list and the help below, since neither is declared with a length.
const char *const hw_break_syntax[] = {
    "{B}REAK [dev_list] [#bn[,bn,...]] [{OFF}/{E}(enable)/{D}(disable)]",
    "{B}REAK [dev_list] [#bn] {EOF} [#fn] [{t(}expression{)} [count] [break_action]",
    "{B}REAK [dev_list] [#bn] [access] [hwbp_type] addr[_block] [{t(}expression{)} [count] "
    "[break_action]",
    "{B}REAK [dev_list] [#bn] swbp_type addr [{t(}expression{)} [count] [break_action]",
    "  [break_action] = [{H}(halt)/{In}(increment CNTn)/{N}(note)/{S}(show)/{X} [command]]",
    nullptr,
};

const char *const hw_break_help[] = {
    "{----------- BREAK: Set, Modify, or Clear Breakpoint -----------}",
    "",
    "  {B}REAK [dev_list] [#bn[,bn,...]] [{OFF}/{E}(enable)/{D}(disable)]",
    "  {B}REAK [dev_list] [#bn] {EOF} [#fn] [{t(}expression{)} [count] [break_action]",
    "  {B}REAK [dev_list] [#bn] [access] [hwbp_type] addr[_block] [{t(}expression{)} [count] "
    "[break_action]",
    "  {B}REAK [dev_list] [#bn] swbp_type addr [{t(}expression{)} [count] [break_action]",
    "    [break_action] = [{H}(halt)/{In}(increment CNTn)/{N}(note)/{S}(show)/{X} [command]]",
    "",
    "  [access]    = {R}(read)/{W}(write)/{RW}(read or write)",
    "  [hwbp_type] = {PA}(program address bus)/{XA}(x address bus)/{YA}(y address bus)",
    "  swbp_type   = {AL}/{CC}/{CS}/{EC}/{EQ}/{ES}/{GE}/{GT}/{LC}/{LE}/{LS}/{LT}/{MI}/{NE}/{PL}/{NR}/{NN}",
    "",
    "  The expression may use the operators:",
    "    <, <=, ==, >=, >, !=, +, -, /, &&, ||, !, &, |, ~, ^, <<, >>",
    "",
    "  {eof}  Is TRUE if an end-of-file condition occurs in an input file",
    "",
    "  {H }    Halt execution.  This is the default.",
    "  {In}    Increment the counter CNTn (n = 1 to 4) and continue.",
    "  {N }    Note: print the breakpoint and continue.",
    "  {S }    Show: print the breakpoint, refresh the displays and continue.",
    "  {X }    Execute the command that follows and halt.",
    "",
    "  {break}",
    "  List all breakpoints.",
    "",
    "  {break off}",
    "  Delete all breakpoints.",
    "",
    "  {break #1,3,4 off}",
    "  Delete breakpoints 1, 3 and 4.",
    "",
    "  {break #1..5 d}",
    "  Disable breakpoints 1 through 5.",
    "",
    "  {break #2 e}",
    "  Enable breakpoint 2.",
    "",
    "  {break e}",
    "  Enable all breakpoints.",
    "",
    "  {break lab_d}",
    "  Break at the label lab_d.",
    "",
    "  {break main}",
    "  Break at the C function main.",
    "",
    "  {break 20}",
    "  Break at the address 20.",
    "",
    "  {break file.c@20}",
    "  Break at line 20 of the source file file.c.",
    nullptr,
};

// The position of a name is the condition index kept in the kind word, and hw_cond_opcode's table
// follows the same order; moving a name means moving its code too.
const char *const hw_cond_names[hw_cond_count] = {"al", "cc", "cs", "ec", "eq", "es",
                                                  "ge", "gt", "lc", "le", "ls", "lt",
                                                  "mi", "ne", "pl", "nr", "nn"};

uint32_t hw_cond_opcode(int index) {
    // The DEBUGcc condition code of each name, in the order of the names.
    static constexpr uint8_t codes[hw_cond_count] = {0,  0, 8,  5,  10, 13, 1,  7, 6,
                                                     15, 14, 9, 11, 2,  3,  12, 4};
    // Index 0 (al) needs no condition and gives plain DEBUG, as does an index out of range.
    // Otherwise the code is added to $000300: index 16 (nn) has code 4 and gives $000304.
    if (index <= 0 || index >= hw_cond_count) return hw_op_debug;
    return hw_op_debugcc + codes[index];
}

const cmd_action *hw_break_parse() {
    return parse();
}
