// The text format of input files, as the readers consume it.
//
//   untimed:  value [#n]   ...      n reads return the value
//             ( values ) [#n]       a group read n times; without a count
//                                   (or closed by "))") without end
//             ; comment             to the end of the line
//   timed:    time value  ...       time: cycle number, or +delay after
//                                   the previous value
//   value "t" (a run of t): asked for at the terminal
//
// Line ends, blanks and tabs separate tokens; a carriage return is white
// space too, so that files written on Windows read the same.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/iof.h"
#include "periph/periph.h"

namespace {

constexpr int token_max = 89;

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int skip_space(FILE *s) {
    int c;
    do
        c = getc(s);
    while (is_space(c));
    return c;
}

// A decimal number after optional white space; -1 when none follows (the
// character that is not a digit is put back).
int64_t read_decimal(FILE *s) {
    int c = skip_space(s);
    if (c < '0' || c > '9') {
        if (c != EOF) ungetc(c, s);
        return -1;
    }
    int64_t n = 0;
    while (c >= '0' && c <= '9') {
        if (n < (int64_t(1) << 40)) n = n * 10 + (c - '0');
        c = getc(s);
    }
    if (c != EOF) ungetc(c, s);
    return n;
}

// An optional "#n" after white space: n, or -1 when none (nothing but
// white space consumed).
int64_t read_hash_count(FILE *s) {
    int c = skip_space(s);
    if (c != '#') {
        if (c != EOF) ungetc(c, s);
        return -1;
    }
    return read_decimal(s);
}

void end_of_input(iof_file *f) {
    f->count = -1;
    if (cur_dev_debug) cur_dev_debug->end_of_input = 1;
}

// The token in the value's place: at most 89 characters, none of them
// white space or a stop character.
void scan_token(FILE *s, const char *stops, char *out) {
    int c = skip_space(s);
    int n = 0;
    while (c != EOF && !is_space(c) && !strchr(stops, c) && n < token_max) {
        out[n++] = char(c);
        c = getc(s);
    }
    if (c != EOF) ungetc(c, s);
    out[n] = 0;
}

bool all_t(const char *t) {
    if (!*t) return false;
    for (; *t; t++)
        if (*t != 't' && *t != 'T') return false;
    return true;
}

void lower(char *t) {
    for (; *t; t++)
        *t = char(tolower(static_cast<unsigned char>(*t)));
}

// One ")" of the innermost group: repeat it or drop it.  Returns true when
// the file was positioned back at the start of the group.
bool close_group(iof_file *f) {
    if (f->depth == 0) return false; // a ")" with no open group
    if (f->depth > iof_group_depth) {
        f->depth--; // a group too deep to keep: read once
        read_hash_count(f->stream);
        return false;
    }
    iof_group &g = f->groups[f->depth - 1];
    if (!g.started) {
        g.started = 1;
        int64_t n = read_hash_count(f->stream);
        g.passes = n < 0 ? -1 : n > 1 ? int32_t(n > 0x7fffffff ? 0x7fffffff : n) - 1 : 0;
    }
    // A pass that read no value would repeat for ever: the group ends.
    if (g.passes != 0 && !g.empty) {
        if (g.passes > 0) g.passes--;
        g.empty = 1;
        fseek(f->stream, g.pos, SEEK_SET);
        return true;
    }
    f->depth--;
    read_hash_count(f->stream);
    return false;
}

} // namespace

int iof_skip_syntax(iof_file *f) {
    FILE *s = f->stream;
    if (!s) {
        end_of_input(f);
        return -1;
    }
    for (;;) {
        int c = skip_space(s);
        if (c == EOF || ferror(s)) {
            end_of_input(f);
            return -1;
        }
        if (c == ')') {
            close_group(f);
            continue;
        }
        if (c == ';') {
            while (c != '\n' && c != EOF)
                c = getc(s);
            continue;
        }
        if (c == '(') {
            // The first pass begins empty: groups that hold no value end on
            // their first pass, however deep they nest (were each to run a
            // second pass, every level would double the passes inside it).
            if (f->depth < iof_group_depth)
                f->groups[f->depth] = {.pos = ftell(s), .started = 0, .passes = 0, .empty = 1};
            f->depth++;
            continue;
        }
        ungetc(c, s);
        return 0;
    }
}

void iof_read_value(iof_file *f, int pattern) {
    char token[256];
    if (!f->stream) return;
    scan_token(f->stream, pattern == iof_timed_token ? "();" : "#();", token);
    if (all_t(token)) {
        if (iof_term_value(f, token, sizeof token) == 27) {
            f->first = 0;
            end_of_input(f);
            token[0] = 0;
        }
    }
    // A value was read: no open group is empty any more.
    for (int i = 0; i < f->depth && i < iof_group_depth; i++)
        f->groups[i].empty = 0;
    if (!token[0]) return;
    uint32_t F = dev_type_flags_of(cur_dev_type);
    switch (f->kind) {
    case iof_mem:
        iof_parse_value(token, f, cur_dev_type->regions[f->a].width & 0xff400003);
        break;
    case iof_periph:
        lower(token);
        if (per_parse_value(int(f->a), token, f)) break;
        iof_parse_value(token, f, (F & 0x16100000) | 1);
        break;
    case iof_port:
        iof_parse_value(token, f, (F & 0x16100000) | 1);
        break;
    case iof_pin:
    case iof_pins:
        lower(token);
        iof_pin_data(f->b, f->c, token, 0);
        break;
    case iof_analog:
        iof_pin_data(f->b, f->c, token, 1);
        break;
    case iof_reg: {
        const reg_desc &r = cur_dev_type->groups[f->a].ops->reg_table[f->b];
        iof_parse_value(token, f, r.attrs & 0xfffc0007);
        break;
    }
    default:
        break;
    }
}

void iof_next_value(iof_file *f) {
    if (f->count > 0) {
        f->count--;
        return;
    }
    if (f->count < 0 || !f->stream) return;
    if (iof_skip_syntax(f) < 0) return;
    iof_read_value(f, iof_untimed_token);
    if (f->count < 0) return; // left at the terminal
    int64_t n = read_hash_count(f->stream);
    f->count = n > 1 ? n - 1 : 0;
}

void iof_read_time(iof_file *f) {
    if (iof_skip_syntax(f) < 0) {
        f->first = 0;
        return;
    }
    int c = getc(f->stream);
    f->first = 1;
    if (c == '+')
        f->first = 0;
    else if (c != EOF)
        ungetc(c, f->stream);
    int64_t n = read_decimal(f->stream);
    f->count = n < 0 ? 0 : n;
}

int iof_timed_due(iof_file *f) {
    if (f->count < 0 || !f->stream) return 0;
    if (f->first && uint32_t(f->count) > cur_dev_state->cycle_count) return 0;
    if (f->first && f->count > int64_t(0xffffffff)) return 0;
    if (!f->first && f->count > 1) {
        f->count--;
        return 0;
    }
    iof_read_value(f, iof_timed_token);
    if (f->count != -1) iof_read_time(f);
    return 1;
}
