// The C expression lexer: the brace check, the token loop over the
// scanner rules, the keyword table and the resolution of identifiers
// against the symbols visible from the view pc.
//
// The text between the braces holds at most 255 characters: a longer one
// (from a watch, a breakpoint or a state file; typed lines are shorter)
// is refused whole, never cut.
#include "cdb/cdb_lex.h"

#include <cstring>

#include "cdb/cdb_lex_const.h"
#include "cdb/cdb_lex_scan.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

cdb_token_value cdb_lex_value;

namespace {

char expr_text[cdb_expr_text_size];
size_t read_pos;
char token_text[cdb_expr_text_size];
int error_column;

struct keyword_row {
    const char *name;
    int32_t token;
};

// Only sizeof and the type keywords serve the grammar; the others are
// tokens so that using them as names is a syntax error.
constexpr keyword_row keywords[] = {
    {.name = "accum", .token = cdb_tok_accum},       {.name = "auto", .token = cdb_tok_auto},
    {.name = "break", .token = cdb_tok_break},       {.name = "case", .token = cdb_tok_case},
    {.name = "char", .token = cdb_tok_char},         {.name = "const", .token = cdb_tok_const},
    {.name = "continue", .token = cdb_tok_continue}, {.name = "default", .token = cdb_tok_default},
    {.name = "do", .token = cdb_tok_do},             {.name = "double", .token = cdb_tok_double},
    {.name = "else", .token = cdb_tok_else},         {.name = "enum", .token = cdb_tok_enum},
    {.name = "extern", .token = cdb_tok_extern},     {.name = "float", .token = cdb_tok_float},
    {.name = "for", .token = cdb_tok_for},           {.name = "frac", .token = cdb_tok_frac},
    {.name = "goto", .token = cdb_tok_goto},         {.name = "if", .token = cdb_tok_if},
    {.name = "int", .token = cdb_tok_int},           {.name = "long", .token = cdb_tok_long},
    {.name = "register", .token = cdb_tok_register}, {.name = "return", .token = cdb_tok_return},
    {.name = "short", .token = cdb_tok_short},       {.name = "signed", .token = cdb_tok_signed},
    {.name = "sizeof", .token = cdb_tok_sizeof},     {.name = "static", .token = cdb_tok_static},
    {.name = "struct", .token = cdb_tok_struct},     {.name = "switch", .token = cdb_tok_switch},
    {.name = "typedef", .token = cdb_tok_typedef},   {.name = "union", .token = cdb_tok_union},
    {.name = "unsigned", .token = cdb_tok_unsigned}, {.name = "void", .token = cdb_tok_void},
    {.name = "volatile", .token = cdb_tok_volatile}, {.name = "while", .token = cdb_tok_while},
};
static_assert(sizeof keywords / sizeof keywords[0] == 34);

char *copy_name(const char *text) {
    size_t n = strlen(text);
    auto *name = static_cast<char *>(cdb_alloc(n + 1));
    if (name) memcpy(name, text, n + 1);
    return name;
}

// Rule 7: keyword, then enumeration constant, then typedef, then a plain
// identifier.  A visible enumeration constant wins over every variable.
int32_t resolve_word(const char *name) {
    if (int32_t k = cdb_keyword_token(name)) return k;
    int32_t i = cdb_find_enum_constant(name);
    if (i >= 0) {
        cdb_lex_value.node = cdb_enum_constant_node(i);
        return cdb_tok_enum_constant;
    }
    i = cdb_find_typedef(name);
    if (i >= 0) {
        cdb_lex_value.node = cdb_typedef_node(i);
        return cdb_tok_typedef_name;
    }
    cdb_lex_value.name = copy_name(name);
    return cdb_tok_identifier;
}

} // namespace

int32_t cdb_keyword_token(const char *name) {
    for (const keyword_row &k : keywords)
        if (strcmp(k.name, name) == 0) return k.token;
    return 0;
}

int cdb_lex_begin(const char *text) {
    error_column = 0;
    read_pos = 0;
    expr_text[0] = 0;
    token_text[0] = 0;
    if (!text || text[0] != '{') return 0;
    // The last non-space character (only the space counts as blank here)
    // and how many characters are not spaces.
    size_t n = strlen(text);
    size_t last = 0, nonspace = 0;
    for (size_t i = 1; i < n; i++) {
        if (text[i] == ' ') continue;
        last = i;
        nonspace++;
    }
    if (last == 0 || text[last] != '}') {
        error_column = static_cast<int>(n);
        cdb_set_error("incomplete C expression");
        return 0;
    }
    if (nonspace < 2) {
        cdb_set_error("empty C expression");
        return 0;
    }
    size_t len = last - 1;
    if (len >= cdb_expr_text_size) {
        error_column = static_cast<int>(cdb_expr_text_size);
        cdb_set_error("C expression too long");
        return 0;
    }
    memcpy(expr_text, text + 1, len);
    expr_text[len] = 0;
    return 1;
}

int cdb_lex() {
    cdb_lex_value = {};
    for (;;) {
        const char *at = expr_text + read_pos;
        if (!*at) {
            token_text[0] = 0;
            return cdb_tok_end;
        }
        size_t len = 0;
        int32_t token = cdb_scan(at, &len);
        read_pos += len;
        if (token == cdb_scan_blank) continue;
        memcpy(token_text, at, len);
        token_text[len] = 0;
        error_column = static_cast<int>(read_pos - len + 1);
        switch (token) {
        case cdb_tok_int_constant:
            cdb_lex_value.node = cdb_int_constant_node(token_text);
            return token;
        case cdb_tok_float_constant:
            cdb_lex_value.node = cdb_float_constant_node(token_text);
            return token;
        case cdb_tok_char_constant:
            cdb_lex_value.node = cdb_char_constant_node(token_text);
            return token;
        case cdb_tok_register_name:
            cdb_lex_value.name = copy_name(token_text + 1);
            return token;
        case cdb_scan_word:
            return resolve_word(token_text);
        default:
            return token;
        }
    }
}

const char *cdb_token_text() {
    return token_text;
}

int cdb_error_column() {
    return error_column;
}
