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

#include <sys/stat.h>

#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/iof.h"
#include "kernel/mem_store.h"
#include "kernel/per_hooks.h"

// The read-ahead of an input file: its whole text (a file of at most
// text_max bytes), read once where the readers first look, and their
// place in it, which stands for the stream's position (iof_tell).  The
// readers take the same characters from it as from the stream, without a
// library call each; a value token at a place they have parsed before
// (a repeat group reads its values over and over) is taken from a few
// kept results, and so is a whole untimed read from a place where it met
// no group syntax (the value, its repeat count and where it ended).  When the text runs out at the end of the input, a file
// that has grown since is read on from the stream at the same place.
struct iof_text {
    char *data;
    long size;
    long pos;
    struct parsed {
        long at = -1; // where the token starts; -1 none
        long end;     // just after it
        int pattern;
        dexp_value value;
    };
    static constexpr int kept = 64;
    parsed memo[kept];
    struct read {
        long from = -1; // where the read began; -1 none
        long to;        // where it ended
        int64_t count;  // the repeats left
        dexp_value value;
    };
    read reads[kept];
    int only_text = -1; // iof_text_only's answer, once asked
};

int iof_read_ahead_enabled = 1;

namespace {

constexpr int token_max = 89;
constexpr long text_max = 1L << 22;

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The file's text, read ahead at the stream's position on first use
// (never for a file larger than text_max or one that cannot be read).
void read_ahead(iof_file *f) {
    FILE *s = f->stream;
    struct stat info {};
    long pos = ftell(s);
    if (pos < 0 || fstat(fileno(s), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > text_max)
        return;
    auto *t = new iof_text;
    t->size = long(info.st_size);
    t->data = static_cast<char *>(malloc(size_t(t->size) + 1));
    if (!t->data || fseek(s, 0, SEEK_SET) != 0 ||
        fread(t->data, 1, size_t(t->size), s) != size_t(t->size)) {
        free(t->data);
        delete t;
        fseek(s, pos, SEEK_SET);
        clearerr(s);
        return;
    }
    t->pos = pos;
    f->text = t;
}

// Back to the stream at the read-ahead's place.
void drop_text(iof_file *f) {
    iof_text *t = f->text;
    if (!t) return;
    if (f->stream) {
        clearerr(f->stream);
        fseek(f->stream, t->pos, SEEK_SET);
    }
    free(t->data);
    delete t;
    f->text = nullptr;
}

// The characters of a file, from its read-ahead or its stream.
struct source {
    iof_file *f;
    iof_text *t;
    bool grouped = false; // a "(" or ")" was met
    explicit source(iof_file *file) : f(file) {
        if (!f->text && f->stream && iof_read_ahead_enabled) read_ahead(f);
        t = f->text;
    }
    int get() {
        if (!t) return getc(f->stream);
        if (t->pos >= 0 && t->pos < t->size) return static_cast<unsigned char>(t->data[t->pos++]);
        return EOF;
    }
    // Puts back the character just taken (never EOF).
    void unget(int c) {
        if (t)
            t->pos--;
        else
            ungetc(c, f->stream);
    }
    long tell() const {
        return t ? t->pos : ftell(f->stream);
    }
    void seek(long pos) {
        if (!t) {
            fseek(f->stream, pos, SEEK_SET);
        } else if (pos >= 0) {
            t->pos = pos < t->size ? pos : t->size;
        }
    }
    bool error() const {
        return !t && ferror(f->stream);
    }
    // At the end of the text: whether the file grew since it was read (the
    // stream then takes over at the same place).
    bool grown() {
        struct stat info {};
        if (!t || fstat(fileno(f->stream), &info) != 0 || info.st_size <= t->size) return false;
        drop_text(f);
        t = nullptr;
        return true;
    }
};

int skip_space(source &s) {
    int c;
    do
        c = s.get();
    while (is_space(c));
    return c;
}

// A decimal number after optional white space; -1 when none follows (the
// character that is not a digit is put back).
int64_t read_decimal(source &s) {
    int c = skip_space(s);
    if (c < '0' || c > '9') {
        if (c != EOF) s.unget(c);
        return -1;
    }
    int64_t n = 0;
    while (c >= '0' && c <= '9') {
        if (n < (int64_t(1) << 40)) n = n * 10 + (c - '0');
        c = s.get();
    }
    if (c != EOF) s.unget(c);
    return n;
}

// An optional "#n" after white space: n, or -1 when none (nothing but
// white space consumed).
int64_t read_hash_count(source &s) {
    int c = skip_space(s);
    if (c != '#') {
        if (c != EOF) s.unget(c);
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
void scan_token(source &s, const char *stops, char *out) {
    int c = skip_space(s);
    int n = 0;
    while (c != EOF && !is_space(c) && !strchr(stops, c) && n < token_max) {
        out[n++] = char(c);
        c = s.get();
    }
    if (c != EOF) s.unget(c);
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
bool close_group(iof_file *f, source &s) {
    if (f->depth == 0) return false; // a ")" with no open group
    if (f->depth > iof_group_depth) {
        f->depth--; // a group too deep to keep: read once
        read_hash_count(s);
        return false;
    }
    iof_group &g = f->groups[f->depth - 1];
    if (!g.started) {
        g.started = 1;
        int64_t n = read_hash_count(s);
        g.passes = n < 0 ? -1 : n > 1 ? int32_t(n > 0x7fffffff ? 0x7fffffff : n) - 1 : 0;
    }
    // A pass that read no value would repeat for ever: the group ends.
    if (g.passes != 0 && !g.empty) {
        if (g.passes > 0) g.passes--;
        g.empty = 1;
        s.seek(g.pos);
        return true;
    }
    f->depth--;
    read_hash_count(s);
    return false;
}

} // namespace

long iof_tell(const iof_file *f) {
    if (f->text) return f->text->pos;
    return f->stream ? ftell(f->stream) : 0;
}

void iof_close_stream(iof_file *f) {
    if (iof_text *t = f->text) {
        free(t->data);
        delete t;
        f->text = nullptr;
    }
    if (f->stream) fclose(f->stream);
    f->stream = nullptr;
}

namespace {

int skip_syntax(iof_file *f, source &s) {
    if (!f->stream) {
        end_of_input(f);
        return -1;
    }
    for (;;) {
        int c = skip_space(s);
        if (c == EOF && s.grown()) continue;
        if (c == EOF || s.error()) {
            end_of_input(f);
            return -1;
        }
        if (c == ')') {
            s.grouped = true;
            close_group(f, s);
            continue;
        }
        if (c == ';') {
            while (c != '\n' && c != EOF)
                c = s.get();
            continue;
        }
        if (c == '(') {
            s.grouped = true;
            // The first pass begins empty: groups that hold no value end on
            // their first pass, however deep they nest (were each to run a
            // second pass, every level would double the passes inside it).
            if (f->depth < iof_group_depth)
                f->groups[f->depth] = {.pos = s.tell(), .started = 0, .passes = 0, .empty = 1};
            f->depth++;
            continue;
        }
        s.unget(c);
        return 0;
    }
}

// Whether a token's value depends on nothing but its text (it is kept in
// the read-ahead): the number targets, not pins or the terminal.
bool pure_kind(int32_t kind) {
    return kind == iof_mem || kind == iof_periph || kind == iof_port || kind == iof_reg;
}

// Returns whether the value depends on nothing but the text read.
bool read_value(iof_file *f, source &s, int pattern) {
    char token[256];
    if (!f->stream) return false;
    // A token parsed at this place before.
    iof_text::parsed *kept = nullptr;
    if (s.t && pure_kind(f->kind)) {
        int c = skip_space(s);
        if (c != EOF) s.unget(c);
        kept = &s.t->memo[size_t(s.t->pos) % iof_text::kept];
        if (kept->at == s.t->pos && kept->pattern == pattern) {
            s.t->pos = kept->end;
            for (int i = 0; i < f->depth && i < iof_group_depth; i++)
                f->groups[i].empty = 0;
            f->value = kept->value;
            return true;
        }
        kept->at = -1;
    }
    const long at = s.tell();
    scan_token(s, pattern == iof_timed_token ? "();" : "#();", token);
    if (all_t(token)) {
        kept = nullptr;
        if (iof_term_value(f, token, sizeof token) == 27) {
            f->first = 0;
            end_of_input(f);
            token[0] = 0;
        }
    }
    // A value was read: no open group is empty any more.
    for (int i = 0; i < f->depth && i < iof_group_depth; i++)
        f->groups[i].empty = 0;
    if (!token[0]) return false;
    uint32_t F = dev_type_flags_of(cur_dev_type);
    switch (f->kind) {
    case iof_mem:
        iof_parse_value(token, f, cur_dev_type->regions[f->a].width & 0xff400003);
        break;
    case iof_periph:
        lower(token);
        if (per_parse_value(int(f->a), token, f)) {
            kept = nullptr;
            break;
        }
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
    if (!kept || !s.t || f->text != s.t) return false;
    kept->at = at;
    kept->end = s.t->pos;
    kept->pattern = pattern;
    kept->value = f->value;
    return true;
}

void read_time(iof_file *f, source &s) {
    if (skip_syntax(f, s) < 0) {
        f->first = 0;
        return;
    }
    int c = s.get();
    f->first = 1;
    if (c == '+')
        f->first = 0;
    else if (c != EOF)
        s.unget(c);
    int64_t n = read_decimal(s);
    f->count = n < 0 ? 0 : n;
}

} // namespace

int iof_skip_syntax(iof_file *f) {
    if (!f->stream) {
        end_of_input(f);
        return -1;
    }
    source s(f);
    return skip_syntax(f, s);
}

void iof_read_value(iof_file *f, int pattern) {
    if (!f->stream) return;
    source s(f);
    read_value(f, s, pattern);
}

void iof_next_value(iof_file *f) {
    if (f->count > 0) {
        f->count--;
        return;
    }
    if (f->count < 0 || !f->stream) return;
    source s(f);
    iof_text *t = s.t;
    iof_text::read *kept = nullptr;
    const long from = t ? t->pos : -1;
    if (t && from >= 0 && pure_kind(f->kind)) {
        kept = &t->reads[size_t(from) % iof_text::kept];
        if (kept->from == from) {
            t->pos = kept->to;
            for (int i = 0; i < f->depth && i < iof_group_depth; i++)
                f->groups[i].empty = 0;
            f->value = kept->value;
            f->count = kept->count;
            return;
        }
    }
    if (skip_syntax(f, s) < 0) return;
    bool pure = read_value(f, s, iof_untimed_token);
    if (f->count < 0) return; // left at the terminal
    int64_t n = read_hash_count(s);
    f->count = n > 1 ? n - 1 : 0;
    if (kept && pure && !s.grouped && s.t == t && f->text == t)
        *kept = {.from = from, .to = t->pos, .count = f->count, .value = f->value};
}

bool iof_text_only(const iof_file *f) {
    iof_text *t = f->text;
    if (!t || !f->stream) return false;
    if (t->only_text < 0) {
        // A token of t's alone asks the terminal; comments are taken as
        // tokens too (a "t" there only costs the answer).
        t->only_text = 1;
        long i = 0;
        while (i < t->size) {
            while (i < t->size && (is_space(t->data[i]) || strchr("#();", t->data[i]))) i++;
            long from = i;
            while (i < t->size && !is_space(t->data[i]) && !strchr("#();", t->data[i])) i++;
            bool all = i > from;
            for (long k = from; k < i && all; k++)
                all = t->data[k] == 't' || t->data[k] == 'T';
            if (all) t->only_text = 0;
        }
    }
    return t->only_text == 1;
}

int64_t iof_values_ahead(const iof_file *f) {
    // An ended file, or one without a stream, keeps its last value and
    // never reports the end again.
    if (f->count < 0 || !f->stream) return INT64_MAX;
    // A group that has been closed once with no count repeats for ever:
    // its first pass read a value (an empty pass ends a group), and every
    // pass reads the same text.
    for (int i = 0; i < f->depth && i < iof_group_depth; i++)
        if (f->groups[i].started && f->groups[i].passes < 0) return INT64_MAX;
    return f->count;
}

void iof_read_time(iof_file *f) {
    if (!f->stream) {
        end_of_input(f);
        f->first = 0;
        return;
    }
    source s(f);
    read_time(f, s);
}

int iof_timed_due(iof_file *f) {
    if (f->count < 0 || !f->stream) return 0;
    if (f->first && uint32_t(f->count) > cur_dev_state->cycle_count) return 0;
    if (f->first && f->count > int64_t(0xffffffff)) return 0;
    if (!f->first && f->count > 1) {
        f->count--;
        return 0;
    }
    source s(f);
    read_value(f, s, iof_timed_token);
    if (f->count != -1) read_time(f, s);
    return 1;
}
