// Text input of the state files: section headers, decimal and hexadecimal
// numbers and caret text lines, read from the file held in memory.  Every
// read is bounded by the end of the text and by the caller's limits.
#include <cctype>
#include <cstring>

#include "commands/sim_state.h"

namespace {

// Newlines count as blanks, so the line end left by a header or text read is passed over by the
// next read.
void skip_blanks(sim_in *in) {
    while (in->p < in->end && isspace(static_cast<unsigned char>(*in->p)))
        in->p++;
}

// The next blank-separated token (at most 24 characters).
bool token(sim_in *in, char *out, size_t size) {
    if (in->error) return false;
    skip_blanks(in);
    size_t n = 0;
    while (in->p < in->end && !isspace(static_cast<unsigned char>(*in->p))) {
        // With the callers' 24-byte buffers 23 characters fit; a longer token refuses the file
        // instead of being cut short and read as another number.
        if (n + 1 >= size) return sim_in_fail(in, "Number too long in state file");
        out[n++] = *in->p++;
    }
    out[n] = '\0';
    if (n == 0) return sim_in_fail(in, "State file ends early");
    return true;
}

} // namespace

// Once error is set the number and text readers return false without moving on, so callers may
// chain reads with || or test in->error after a loop.
bool sim_in_fail(sim_in *in, const char *why) {
    if (!in->error) in->error = why;
    return false;
}

// Checks only for the opening bracket: the section's name is not compared, so writer and reader
// must keep the sections in the same order.
bool sim_in_header(sim_in *in) {
    if (in->error) return false;
    skip_blanks(in);
    if (in->p >= in->end || *in->p != '[')
        return sim_in_fail(in, "Section header missing in state file");
    while (in->p < in->end && *in->p != '\n')
        in->p++;
    return true;
}

bool sim_in_version_header(sim_in *in) {
    skip_blanks(in);
    const char *start = in->p;
    if (!sim_in_header(in)) return false;
    // The number just before the closing bracket.
    const char *close = start;
    while (close < in->p && *close != ']')
        close++;
    const char *digits = close;
    while (digits > start && digits[-1] >= '0' && digits[-1] <= '9')
        digits--;
    // "[dspsim state file 3]" leaves digits on the 3 with a space before it, giving version 3;
    // "[dspsim state file]" has no digit before the bracket and falls back to version 1.
    if (digits == close || digits == start || digits[-1] != ' ') {
        in->version = 1;
        return true;
    }
    int64_t n = 0;
    // Stops once n passes the current version, so a long run of digits cannot overflow: 45 stops
    // at 4, already above 3.
    for (const char *d = digits; d < close && n <= sim_state_version; d++)
        n = n * 10 + (*d - '0');
    if (n < 1 || n > sim_state_version)
        return sim_in_fail(in, "State file written by a newer version");
    in->version = int32_t(n);
    return true;
}

bool sim_in_dec(sim_in *in, int64_t lo, int64_t hi, int64_t *out) {
    char tok[24];
    if (!token(in, tok, sizeof tok)) return false;
    const char *s = tok;
    bool neg = false;
    if (*s == '-' || *s == '+') neg = *s++ == '-';
    // Nineteen digits stay below 10^19, which fits 64 unsigned bits; with the 2^62 limit below, v
    // cannot wrap and its negation fits int64_t.
    if (!*s || strlen(s) > 19) return sim_in_fail(in, "Invalid number in state file");
    uint64_t v = 0;
    for (; *s; s++) {
        if (*s < '0' || *s > '9') return sim_in_fail(in, "Invalid number in state file");
        v = v * 10 + uint64_t(*s - '0');
        if (v > (uint64_t(1) << 62)) return sim_in_fail(in, "Number out of range in state file");
    }
    int64_t r = neg ? -int64_t(v) : int64_t(v);
    if (r < lo || r > hi) return sim_in_fail(in, "Number out of range in state file");
    *out = r;
    return true;
}

bool sim_in_int(sim_in *in, int32_t lo, int32_t hi, int32_t *out) {
    int64_t v;
    if (!sim_in_dec(in, lo, hi, &v)) return false;
    *out = int32_t(v);
    return true;
}

bool sim_in_hex(sim_in *in, uint32_t *out) {
    char tok[24];
    if (!token(in, tok, sizeof tok)) return false;
    // Eight digits fill the 32-bit word exactly, so the shifts below lose nothing. A sign or an 0x
    // prefix is refused as an invalid digit.
    if (strlen(tok) > 8) return sim_in_fail(in, "Number out of range in state file");
    uint32_t v = 0;
    for (const char *s = tok; *s; s++) {
        int c = tolower(static_cast<unsigned char>(*s));
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return sim_in_fail(in, "Invalid number in state file");
        v = v << 4 | uint32_t(d);
    }
    *out = v;
    return true;
}

bool sim_in_text(sim_in *in, char *out, size_t size) {
    if (in->error) return false;
    skip_blanks(in);
    if (in->p >= in->end || *in->p != '^')
        return sim_in_fail(in, "Text line missing in state file");
    in->p++;
    const char *start = in->p;
    while (in->p < in->end && *in->p != '\n')
        in->p++;
    size_t n = size_t(in->p - start);
    if (n > 0 && start[n - 1] == '\r') n--; // written on Windows
    // n + 1 counts the NUL: a 256-byte buffer takes 255 characters. out is written only after this
    // test and the next have passed.
    if (n + 1 > size) return sim_in_fail(in, "Text too long in state file");
    if (memchr(start, '\0', n)) return sim_in_fail(in, "Invalid text in state file");
    memcpy(out, start, n);
    out[n] = '\0';
    return true;
}
