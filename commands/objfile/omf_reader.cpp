// The OMF text reader (see omf_reader.h).
#include "commands/objfile/omf_reader.h"

#include <cctype>
#include <cstring>

// Parses OMF text into a load plan and, through omf_load_image, applies it. omf_next_token splits
// the stream into tokens, omf_plan_image looks up each keyword in this table, and a record handler
// consumes the fields. A handler that succeeds returns with the next keyword, or the end of the
// file, as the current token, which is where the main loop picks up. The table must stay sorted
// for the lookup and in the order of enum omf_keyword for the switch.
const char *const omf_keywords[6] = {"blockdata", "comment", "data", "end", "start", "symbol"};

int obj_name_cmp(const char *a, const char *b)
{
    for (;; a++, b++) {
        // Taken as unsigned char because tolower is undefined for negative values other than EOF.
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca != cb) {
            ca = tolower(ca);
            cb = tolower(cb);
            if (ca != cb)
                return ca - cb;
        }
        if (!ca)
            return 0;
    }
}

int lod_lookup_keyword(const char *word, const char *const *table, int count)
{
    for (int i = 0; i < count; i++) {
        int c = obj_name_cmp(table[i], word);
        // The table is sorted, so the first entry not below the word settles it: "eof" passes
        // "end" and stops at "start" with -1.
        if (c >= 0)
            return c == 0 ? i : -1;
    }
    return -1;
}

int omf_parse_hex(const char *text, uint32_t *value)
{
    uint64_t v = 0;
    if (!*text)
        return 0;
    for (const char *p = text; *p; p++) {
        if (!isxdigit(static_cast<unsigned char>(*p)))
            return 0;
        int d = isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (tolower(*p) - 'a' + 10);
        v = (v << 4) | static_cast<uint64_t>(d);
        // Checked after each digit, so the 64-bit sum can't overflow. "100000000" is refused,
        // while leading zeros are fine at any length.
        if (v > 0xffffffffu)
            return 0;
    }
    *value = static_cast<uint32_t>(v);
    return 1;
}

int omf_next_token(omf_lexer *lx)
{
    int c;
    do
        c = fgetc(lx->f);
    while (c != EOF && isspace(c));
    if (c == EOF) {
        lx->tok[0] = 0;
        return 0;
    }
    // The first character has already been read, so the position is one back.
    lx->tok_pos = ftell(lx->f) - 1;
    int n = 0;
    while (c != EOF && !isspace(c)) {
        lx->tok[n++] = static_cast<char>(c);
        // Stops before reading another character, so the 91st of a long run begins the next token
        // and tok keeps room for its terminator.
        if (n == omf_token_max)
            break;
        c = fgetc(lx->f);
    }
    lx->tok[n] = 0;
    return 1;
}

namespace {

// State shared by the record handlers: the token in lx counts only while have is nonzero, and
// values go straight into plan.
struct omf_reader {
    omf_lexer lx;
    int have;  // the current token is valid
    const obj_target *t;
    obj_plan *plan;
    uint32_t values;  // data values read so far, for the break poll
};

bool is_keyword(const omf_reader *r)
{
    return r->have && r->lx.tok[0] == '_';
}

void advance(omf_reader *r)
{
    r->have = omf_next_token(&r->lx);
}

// The next token as a hexadecimal number; 0 when it is missing, a keyword
// or not a number.
int take_hex(omf_reader *r, uint32_t *v)
{
    advance(r);
    // A keyword here means the record is too short.
    if (!r->have || is_keyword(r))
        return 0;
    return omf_parse_hex(r->lx.tok, v);
}

// The next token as a space name.
int take_space(omf_reader *r, uint32_t *space, int *wpv)
{
    advance(r);
    if (!r->have || is_keyword(r))
        return 0;
    *wpv = 1;
    return r->t->space_find(r->t->ctx, r->lx.tok, space, wpv);
}

// A value of one or two tokens (two-word spaces: second word first).
int take_value(omf_reader *r, int wpv, uint32_t *value)
{
    value[1] = 0;
    // The && fixes the reading order: tokens "12 34" give value[1] = 0x12 and value[0] = 0x34.
    if (wpv == 2)
        return take_hex(r, &value[1]) && take_hex(r, &value[0]);
    return take_hex(r, &value[0]);
}

void skip_record(omf_reader *r)
{
    // Steps before testing, because the current token may be the keyword of the record being
    // skipped.
    do
        advance(r);
    while (r->have && !is_keyword(r));
}

int read_data(omf_reader *r)
{
    uint32_t space, address;
    int wpv;
    if (!take_space(r, &space, &wpv) || !take_hex(r, &address))
        return 0;
    // Planned before any value is seen, so a _DATA record without values leaves a run with count
    // 0.
    obj_plan_run(r->plan, space, address, false, false);
    for (;;) {
        advance(r);
        if (!r->have || is_keyword(r))
            return 1;
        // A long file is read in a while: the user may break it off.  The
        // count runs over the whole file, so many short records poll too.
        if ((++r->values & 0xffff) == 0 && obj_target_break(r->t)) {
            // Tells a user break from a bad record, as both return 0.
            r->plan->interrupted = true;
            return 0;
        }
        uint32_t value[2] = {0, 0};
        if (wpv == 2) {
            // The loop has already fetched the first token, so it is parsed in place and only the
            // second is taken from the file. A lone first word makes the record bad.
            if (!omf_parse_hex(r->lx.tok, &value[1]) || !take_hex(r, &value[0]))
                return 0;
        } else if (!omf_parse_hex(r->lx.tok, &value[0])) {
            return 0;
        }
        obj_plan_value(r->plan, value[0], value[1]);
    }
}

int read_blockdata(omf_reader *r)
{
    uint32_t space, address, count, value[2];
    int wpv;
    if (!take_space(r, &space, &wpv) || !take_hex(r, &address) || !take_hex(r, &count) ||
        !take_value(r, wpv, value))
        return 0;
    // A count of 0 plans nothing, though the value must still be present and valid.
    if (count)
        obj_plan_fill(r->plan, space, address, count, value[0], value[1], false, false);
    // Passes over extra tokens up to the next keyword.
    skip_record(r);
    return 1;
}

int read_end(omf_reader *r)
{
    for (;;) {
        advance(r);
        if (!r->have || is_keyword(r))
            return 1;
        uint32_t pc;
        // Tokens that are not numbers are passed over, and the last valid number becomes the pc.
        // Without one, has_pc stays as it was.
        if (!omf_parse_hex(r->lx.tok, &pc))
            continue;
        r->plan->has_pc = true;
        r->plan->pc = pc;
    }
}

} // namespace

int omf_plan_image(FILE *f, const obj_target *t, obj_plan *p)
{
    omf_reader r{};
    r.lx.f = f;
    r.t = t;
    r.plan = p;
    p->pc_error = "Error writing register";
    if (fseek(f, 0, SEEK_SET) != 0)
        return 0;
    advance(&r);
    // The first token must begin with "_", which turns away most files of other kinds early.
    if (!is_keyword(&r))
        return 0;
    int kind = -1;
    int ok = 1;
    while (ok && r.have) {
        if (is_keyword(&r)) {
            // Skips the underscore, which the table entries lack. An unknown keyword fails the
            // whole file.
            kind = lod_lookup_keyword(r.lx.tok + 1, omf_keywords, 6);
            if (kind < 0)
                return 0;
        }
        switch (kind) {
        case omf_data:
            ok = read_data(&r);
            break;
        case omf_blockdata:
            ok = read_blockdata(&r);
            break;
        case omf_end:
            ok = read_end(&r);
            break;
        default:
            skip_record(&r);
            break;
        }
    }
    return ok;
}

int omf_load_image(FILE *f, const obj_target *t)
{
    obj_plan p;
    if (!omf_plan_image(f, t, &p))
        return 0;
    // Reached only when the whole file parsed, so a bad record at the end still leaves the target
    // unwritten.
    return obj_plan_apply(&p, t) == 0 ? 1 : 0;
}
