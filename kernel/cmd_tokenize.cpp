// The tokeniser: splits a command line into the token record.  Tokens are
// separated by blanks and tabs; a double-quoted string is one token; a
// semicolon ends the line (a comment); a word that contains "{" runs in
// brace mode until the matching "}", so that a C expression with blanks
// and semicolons stays one token.
//
//   work:  line split at the separators, lower-cased
//   typed: the same split text as typed (symbols and file names keep case)
#include <cctype>
#include <cstring>

#include "kernel/dexp.h"
#include "kernel/cmd_tokens.h"

cmd_tokens cmd_token_record;
cmd_tokens *const cmd_tok = &cmd_token_record;

static char error_text[256];
const char *cmd_error_msg;

void cmd_set_error(const char *text) {
    if (!text) {
        cmd_error_msg = nullptr;
        return;
    }
    if (text != error_text) {
        size_t n = strnlen(text, sizeof error_text - 1);
        memmove(error_text, text, n);
        error_text[n] = 0;
    }
    cmd_error_msg = error_text;
}

void tok_value_from_dexp(tok_value *tv, const dexp_value *v) {
    tv->fval = v->fval;
    tv->first = v->low;
    tv->second = v->mid;
    tv->third = v->ext;
    tv->addr = v->addr;
    tv->space = v->space;
    tv->flags = v->flags;
    tv->group = v->region;
}

void tok_value_to_dexp(const tok_value *tv, dexp_value *v) {
    *v = dexp_value{};
    v->fval = tv->fval;
    v->low = tv->first;
    v->mid = tv->second;
    v->ext = tv->third;
    v->addr = tv->addr;
    v->space = tv->space;
    v->flags = tv->flags;
    v->region = tv->group;
}

// An absent token reads as an empty text.
static char empty_text[1];

const char *tok_work(int n) {
    if (n < 1 || n > cmd_tok->count) {
        empty_text[0] = 0;
        return empty_text;
    }
    return cmd_tok->work + cmd_tok->offsets[n];
}

char *tok_typed(int n) {
    if (n < 1 || n > cmd_tok->count) {
        empty_text[0] = 0;
        return empty_text;
    }
    return cmd_tok->typed + cmd_tok->offsets[n];
}

// Starts token n at offset off; false when the record is full.
static bool start_token(int off, char kind) {
    if (cmd_tok->count >= cmd_tok_max) return false;
    int n = ++cmd_tok->count;
    cmd_tok->offsets[n] = off;
    cmd_tok->kinds[n] = kind;
    memset(&cmd_tok->values[n], 0, sizeof(tok_value));
    return true;
}

// Scans a word from i; returns the offset after it.
static int scan_word(char *w, int i) {
    bool brace = false, sq = false, dq = false;
    for (;; i++) {
        char c = w[i];
        if (c == 0) return i;
        if (!brace) {
            if (c == ' ' || c == '\t' || c == ';') return i;
            if (c == '{') brace = true;
            continue;
        }
        if (c == '\\') {
            if (w[i + 1] == 0) return i + 1;
            i++;
        } else if (c == '\'') {
            sq = !sq;
        } else if (c == '"') {
            dq = !dq;
        } else if (c == '}' && !sq && !dq) {
            brace = false;
        }
    }
}

// Returns 0 when the line does not fit the record (message set).
int cmd_tokenize_checked(const char *line) {
    cmd_tokens *t = cmd_tok;
    t->count = 0;
    t->kinds[0] = 'u';
    t->offsets[0] = 0;
    size_t len = strlen(line);
    if (len > cmd_text_max - 1) {
        t->work[0] = t->typed[0] = 0;
        t->kinds[1] = 'e';
        t->offsets[1] = 0;
        t->error_col = cmd_text_max - 1;
        cmd_set_error("Command line too long (255 characters at most)");
        return 0;
    }
    char *w = t->work;
    memcpy(w, line, len + 1);
    int i = 0;
    while (w[i] == ' ' || w[i] == '\t')
        i++;
    bool full = false;
    while (w[i] && !full) {
        char c = w[i];
        if (c == ' ' || c == '\t') {
            while (w[i] == ' ' || w[i] == '\t')
                w[i++] = 0;
        } else if (c == '"') {
            w[i++] = 0;
            if (!start_token(i, 'u')) {
                full = true;
                break;
            }
            while (w[i] && w[i] != '"')
                i++;
            if (!w[i]) break;
            w[i++] = 0;
        } else if (c == ';') {
            w[i] = 0;
            if (t->count == 0) start_token(i, ';');
            break;
        } else {
            if (!start_token(i, 'u')) {
                full = true;
                break;
            }
            i = scan_word(w, i);
        }
    }
    int n = t->count + 1;
    t->offsets[n] = static_cast<int>(len);
    t->kinds[n] = 'e';
    memset(&t->values[n], 0, sizeof(tok_value));
    memcpy(t->typed, w, len + 1);
    for (size_t k = 0; k < len; k++)
        w[k] = static_cast<char>(tolower(static_cast<unsigned char>(w[k])));
    if (full) {
        t->error_col = i;
        cmd_set_error("Too many parameters (at most 126 tokens on a line)");
        return 0;
    }
    return 1;
}

void cmd_tokenize(const char *line) {
    cmd_tokenize_checked(line);
}
