// The scanner rules of C expressions (see cdb_lex_scan.h): each rule is a
// matcher that gives the length of its longest match at the position, 0
// when it has none; the longest wins, the earlier rule on a tie.
#include "cdb/cdb_lex_scan.h"

#include "cdb/cdb_lex.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

size_t digits(const char *s) {
    size_t n = 0;
    while (is_digit(s[n]))
        n++;
    return n;
}

// At most one l or L and at most one u or U, in either order.
size_t int_suffix(const char *s) {
    bool l = false, u = false;
    size_t n = 0;
    for (; n < 2; n++) {
        char c = s[n];
        if ((c == 'l' || c == 'L') && !l)
            l = true;
        else if ((c == 'u' || c == 'U') && !u)
            u = true;
        else
            break;
    }
    return n;
}

size_t match_hex(const char *s) {
    if (s[0] != '0' || s[1] != 'x' || !is_hex(s[2])) return 0;
    size_t n = 3;
    while (is_hex(s[n]))
        n++;
    return n + int_suffix(s + n);
}

size_t match_octal(const char *s) {
    if (s[0] != '0') return 0;
    size_t n = 1;
    while (is_octal(s[n]))
        n++;
    return n + int_suffix(s + n);
}

size_t match_decimal(const char *s) {
    if (s[0] < '1' || s[0] > '9') return 0;
    size_t n = 1 + digits(s + 1);
    return n + int_suffix(s + n);
}

size_t match_exponent(const char *s) {
    if (s[0] != 'e' && s[0] != 'E') return 0;
    size_t n = 1;
    if (s[n] == '+' || s[n] == '-') n++;
    size_t d = digits(s + n);
    return d ? n + d : 0;
}

size_t float_suffix(const char *s) {
    char c = s[0];
    return c == 'f' || c == 'F' || c == 'l' || c == 'L';
}

size_t match_float(const char *s) {
    size_t best = 0;
    size_t whole = digits(s);
    if (whole) {
        size_t e = match_exponent(s + whole);
        if (e) best = whole + e + float_suffix(s + whole + e);
    }
    if (s[whole] == '.') {
        size_t frac = digits(s + whole + 1);
        if (whole || frac) {
            size_t n = whole + 1 + frac;
            n += match_exponent(s + n);
            n += float_suffix(s + n);
            if (n > best) best = n;
        }
    }
    return best;
}

bool simple_escape(char c) {
    switch (c) {
    case '\'': case '"': case '?': case '\\': case 'a': case 'b': case 'f':
    case 'n': case 'r': case 't': case 'v':
        return true;
    default:
        return is_octal(c);
    }
}

// The escape form runs an automaton over the items after the backslash:
// a quote can be an item and can close the constant, so the match ends at
// the last quote that follows a complete item.
size_t match_char(const char *s) {
    if (s[0] != '\'') return 0;
    if (s[1] != '\\') {
        size_t n = 1;
        while (s[n] && s[n] != '\\' && s[n] != '\'' && s[n] != '\n')
            n++;
        return n > 1 && s[n] == '\'' ? n + 1 : 0;
    }
    enum { start, item, need_hex, hex_run } state = start;
    size_t best = 0;
    for (size_t n = 2; s[n]; n++) {
        char c = s[n];
        if (c == '\'' && (state == item || state == hex_run)) best = n + 1;
        if (state == need_hex) {
            if (!is_hex(c)) break;
            state = hex_run;
        } else if (state == hex_run && is_hex(c)) {
            state = hex_run;
        } else if (simple_escape(c)) {
            state = item;
        } else if (c == 'x') {
            state = need_hex;
        } else {
            break;
        }
    }
    return best;
}

size_t match_register(const char *s) {
    if (s[0] != '$' || !is_letter(s[1])) return 0;
    size_t n = 2;
    while (is_letter(s[n]) || is_digit(s[n]) || s[n] == '.')
        n++;
    return n;
}

size_t match_word(const char *s) {
    if (!is_letter(s[0]) && s[0] != '_') return 0;
    size_t n = 1;
    while (is_letter(s[n]) || is_digit(s[n]) || s[n] == '_')
        n++;
    return n;
}

size_t match_blanks(const char *s) {
    size_t n = 0;
    while (s[n] == ' ' || s[n] == '\t' || s[n] == '\n')
        n++;
    return n;
}

struct op_row {
    const char *text;
    int32_t token;
};

// Rules 8 to 29; the three-character operators first, so the first row
// that matches is the longest.
constexpr op_row op_rows[] = {
    {.text = "...", .token = cdb_tok_ellipsis},   {.text = "<<=", .token = cdb_tok_shl_assign},
    {.text = ">>=", .token = cdb_tok_shr_assign}, {.text = "->", .token = cdb_tok_arrow},
    {.text = "++", .token = cdb_tok_inc},         {.text = "--", .token = cdb_tok_dec},
    {.text = "<<", .token = cdb_tok_shl},         {.text = ">>", .token = cdb_tok_shr},
    {.text = "<=", .token = cdb_tok_le},          {.text = ">=", .token = cdb_tok_ge},
    {.text = "==", .token = cdb_tok_eq},          {.text = "!=", .token = cdb_tok_ne},
    {.text = "&&", .token = cdb_tok_and_and},     {.text = "||", .token = cdb_tok_or_or},
    {.text = "*=", .token = cdb_tok_mul_assign},  {.text = "/=", .token = cdb_tok_div_assign},
    {.text = "%=", .token = cdb_tok_mod_assign},  {.text = "+=", .token = cdb_tok_add_assign},
    {.text = "-=", .token = cdb_tok_sub_assign},  {.text = "&=", .token = cdb_tok_and_assign},
    {.text = "^=", .token = cdb_tok_xor_assign},  {.text = "|=", .token = cdb_tok_or_assign},
};
static_assert(sizeof op_rows / sizeof op_rows[0] == 22);

size_t match_op(const char *s, int32_t *token) {
    for (const op_row &r : op_rows) {
        size_t n = 0;
        while (r.text[n] && s[n] == r.text[n])
            n++;
        if (!r.text[n]) {
            *token = r.token;
            return n;
        }
    }
    return 0;
}

} // namespace

int32_t cdb_scan(const char *text, size_t *len) {
    // Rules in order; a later rule replaces the best only when longer.
    size_t best = 0;
    int32_t token = 0;
    auto take = [&](size_t n, int32_t t) {
        if (n > best) {
            best = n;
            token = t;
        }
    };
    take(match_hex(text), cdb_tok_int_constant);
    take(match_octal(text), cdb_tok_int_constant);
    take(match_decimal(text), cdb_tok_int_constant);
    take(match_float(text), cdb_tok_float_constant);
    take(match_char(text), cdb_tok_char_constant);
    take(match_register(text), cdb_tok_register_name);
    take(match_word(text), cdb_scan_word);
    int32_t op = 0;
    size_t n = match_op(text, &op);
    take(n, op);
    take(match_blanks(text), cdb_scan_blank);
    take(1, static_cast<unsigned char>(text[0]));
    *len = best;
    return token;
}
