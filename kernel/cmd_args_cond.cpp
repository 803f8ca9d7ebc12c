// Argument checkers for conditions: register comparisons ("x0==$1f"),
// instruction addresses and truth-valued expressions, "t(...)" triggers,
// C expressions in braces (through the C debugger's parser), and the rest
// of the line as an instruction for the one-line assembler.
#include <cctype>
#include <cstring>

#include "kernel/dexp.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_args_internal.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_tokens.h"

// A number the comparison form accepts: hexadecimal or decimal digits, the
// prefix optional only in the matching default radix.
static bool comparison_number(const char *s) {
    // The default radix decides which digits may stand without a prefix.
    int radix = devlink->default_radix();
    const char *p = s;
    bool dollar = *p == '$';
    if (dollar) p++;
    // An empty rest is no number, so a lone "$" is refused here and again by the decimal test.
    bool hex = *p != 0;
    for (const char *q = p; *q; q++)
        if (!isxdigit(static_cast<unsigned char>(*q))) hex = false;
    // "$1f" passes in every radix, "1f" only when the default is 3.
    if (hex && (dollar || radix == 3)) return true;
    // Starts again from the full text, since the decimal form has its own prefix, the back quote.
    p = s;
    bool quote = *p == '`';
    if (quote) p++;
    bool dec = *p != 0;
    for (const char *q = p; *q; q++)
        if (!isdigit(static_cast<unsigned char>(*q))) dec = false;
    return dec && (quote || radix == 1 || radix == 4);
}

// Splits the token at its first operator character and checks both sides in place. For "x0==$1f"
// the operator is at 2 and two characters long, so the left side is "x0" and the right side starts
// at 4. On success the slot holds the register, the relation and the number together.
static int register_comparison(int p) {
    const char *t = tok_work(p);
    size_t at = strcspn(t, "!<>=");
    // No operator, or nothing in front of it, means this is not a register comparison.
    if (t[at] == 0 || at == 0) return 0;
    char op = t[at], next = t[at + 1];
    int rel;
    size_t oplen = 1;
    switch (op) {
    case '!':
        // A lone "!" is no relation, and the token is left to the other forms.
        if (next != '=') return 0;
        rel = rel_ne, oplen = 2;
        break;
    case '<':
        rel = next == '=' ? (oplen = 2, rel_le) : rel_lt;
        break;
    case '>':
        rel = next == '=' ? (oplen = 2, rel_ge) : rel_gt;
        break;
    default:
        rel = next == '=' ? (oplen = 2, rel_eqeq) : rel_eq;
        break;
    }
    tok_narrow n;
    tok_narrow_begin(&n, p, 0, static_cast<int>(at));
    int ok = cmd_arg_reg_plain(p);
    // The cut character has to be put back before the right side is read, because the cut falls on
    // the operator.
    tok_narrow_end(&n);
    if (!ok) return 0;
    // Saved because checking the number writes its result into the same slot.
    tok_value reg = cmd_tok->values[p];
    int skip = static_cast<int>(at + oplen);
    tok_narrow_begin(&n, p, skip, -1);
    int dummy_group, dummy_reg;
    const char *value_text = tok_work(p);
    // A register on the right, as in "r0==r1", is left to the general expression form. The name is
    // looked up first because one made only of hexadecimal digits could otherwise pass as a
    // number.
    ok = !devlink->reg_find(value_text, &dummy_group, &dummy_reg) &&
         comparison_number(value_text) && cmd_arg_int(p);
    tok_narrow_end(&n);
    if (!ok) return 0;
    tok_value &v = cmd_tok->values[p];
    // Puts the saved register back beside the number, which stays in the value words.
    v.reg = reg.reg;
    v.group = reg.group;
    v.dev = reg.dev;
    v.relation = static_cast<int16_t>(rel);
    arg_set(p, tk_compare);
    return 1;
}

// Tries the narrowest form first: a register against a number, then an address in a region that
// has flag 0x1000, then any expression with a truth result. The kind left in the slot tells
// apply_tokens which of them matched.
int cmd_arg_compare(int p) {
    if (p < 1 || p > cmd_tok->count) return cmd_arg_expr_flagged(p);
    if (register_comparison(p)) return 1;
    if (cmd_arg_mem_addr(p)) {
        // For a memory address the group field is the region's index; it is checked before it is
        // used.
        int region = cmd_tok->values[p].group;
        if (region >= 0 && region < devlink->region_count() &&
            (devlink->region_at(region)->flags & 0x1000)) {
            arg_set(p, tk_insn_addr);
            return 1;
        }
    }
    return cmd_arg_expr_flagged(p);
}

int cmd_arg_trigger(int p) {
    if (p < 1 || p > cmd_tok->count) return 0;
    const char *t = tok_work(p);
    size_t len = strlen(t);
    if (len < 3 || strncmp(t, "t(", 2) != 0 || t[len - 1] != ')') return 0;
    tok_narrow n;
    // Hides the "t(" and the ")" from the checkers: in "t(x0==1)", 8 characters long, the cut is
    // at 7 and the skip is 2, which leaves "x0==1".
    tok_narrow_begin(&n, p, 2, static_cast<int>(len - 1));
    int ok = 0;
    if (cmd_arg_compare(p)) {
        // Replaces whichever kind cmd_arg_compare left, so all its forms become one trigger kind.
        arg_set(p, tk_trigger_cmp);
        ok = 1;
    } else if (tok_work(p)[0] == '{' && cmd_arg_c_expr_brk(p)) {
        arg_set(p, tk_trigger_c);
        ok = 1;
    } else {
        // The narrowing is undone before the column is taken; adding 2 then points just past "t(".
        tok_narrow_end(&n);
        cmd_tok->error_col = arg_col(p) + 2;
        return 0;
    }
    tok_narrow_end(&n);
    return ok;
}

// Looks only at the opening brace; the expression inside is not parsed.
int cmd_arg_brace(int p) {
    if (!cmd_arg_present(p)) return 0;
    if (tok_work(p)[0] != '{') {
        cmd_tok->error_col = arg_col(p);
        return 0;
    }
    arg_set(p, tk_c_expr);
    return 1;
}

// Parses the expression only to test it. The tree is freed again, and apply_tokens parses the text
// anew when a breakpoint is made. Returns 1 when accepted, 0 on a parse error and -1 for a
// forbidden call.
int cmd_arg_c_expr_check(int p, int no_calls) {
    if (!cmd_arg_present(p)) return 0;
    cdb_node *tree = cdb_parse_expr(tok_typed(p));
    if (!tree) {
        cmd_tok->error_col = arg_col(p) + cdb_error_column();
        return 0;
    }
    // Has to be asked while the tree still exists.
    bool call = cdb_tree_has_call(tree);
    cdb_free_tree(tree);
    if (no_calls && call) {
        cmd_tok->error_col = arg_col(p);
        return -1;
    }
    arg_set(p, tk_c_expr);
    return 1;
}

int cmd_arg_c_expr(int p) {
    return cmd_arg_c_expr_check(p, 0) == 1;
}

static int c_expr_no_calls(int p, const char *message) {
    int r = cmd_arg_c_expr_check(p, 1);
    // Only a call gets this message; after a parse error the parser's own stays in place.
    if (r == -1) cdb_set_error(message);
    return r == 1;
}

int cmd_arg_c_expr_brk(int p) {
    return c_expr_no_calls(p, "breakpoint expressions cannot contain function calls");
}

int cmd_arg_c_expr_type(int p) {
    return c_expr_no_calls(p, "type expressions cannot contain function calls");
}

int cmd_arg_c_expr_watch(int p) {
    return c_expr_no_calls(p, "watch expressions cannot contain function calls");
}

int cmd_arg_asm(int p) {
    if (!cmd_arg_present(p) || !cmd_tok->line) return 0;
    char text[cmd_text_max];
    // Takes the line from this token to its end, spaces included, because an instruction spans
    // several tokens. Text beyond the buffer is cut off.
    size_t n = strnlen(cmd_tok->line + arg_col(p), sizeof text - 1);
    memcpy(text, cmd_tok->line + arg_col(p), n);
    text[n] = 0;
    // Slot 2 must already hold the checked address, which is where the instruction is assembled.
    uint32_t location = cmd_tok->values[2].first;
    dexp_location = location;
    asm_assemble_line(text, location);
    if (asm_result.status < 0) {
        if (asm_result.message) cmd_set_error(asm_result.message);
        cmd_tok->error_col = arg_col(p);
        return 0;
    }
    arg_set(p, tk_mode);
    return 1;
}
