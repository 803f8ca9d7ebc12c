// Conditions and effects of decoder terms: combining, comparing, and the
// canonical text in which the table files write them.
#include <cstdio>

#include "decode/gen/pla_table.h"

// Treats a condition as one mask and match per input, so that joining, contradiction and
// implication become bit operations, and writes conditions, effects, paths and rows back as the
// text the table parser reads. The comparisons rely on match bits lying inside their mask. Nothing
// is kept between calls; a row's text is put together from the condition and effect formatters.
pla_cond pla_path_cond(const std::vector<pla_step> &path) {
    pla_cond c;
    for (const pla_step &st : path) {
        uint32_t bit = 1u << st.bit;
        (st.state ? c.state_mask : c.insn_mask) |= bit;
        // A test for 0 enters the mask only: I19=1 S4=0 gives insn 80000/80000 and state 10/0.
        if (st.value)
            (st.state ? c.state_match : c.insn_match) |= bit;
    }
    return c;
}

// Two conditions contradict when they want different values of a bit both test: 201/201 and
// 201/001 differ in 200, which both masks hold. On false, out is left untouched.
bool pla_cond_and(const pla_cond &a, const pla_cond &b, pla_cond &out) {
    if ((a.insn_match ^ b.insn_match) & a.insn_mask & b.insn_mask)
        return false;
    if ((a.state_match ^ b.state_match) & a.state_mask & b.state_mask)
        return false;
    out.insn_mask = a.insn_mask | b.insn_mask;
    out.insn_match = a.insn_match | b.insn_match;
    out.state_mask = a.state_mask | b.state_mask;
    out.state_match = a.state_match | b.state_match;
    return true;
}

// b may test no bit that a leaves open, and a must agree on the bits b tests: 201/201 implies
// 200/200, but not the reverse. A b with empty masks is implied by every a.
bool pla_cond_implies(const pla_cond &a, const pla_cond &b) {
    return (b.insn_mask & ~a.insn_mask) == 0 && (b.state_mask & ~a.state_mask) == 0 &&
           (a.insn_match & b.insn_mask) == b.insn_match && (a.state_match & b.state_mask) == b.state_match;
}

bool pla_effect_covers(const pla_effect &big, const pla_effect &small) {
    for (int k = 0; k < 3; k++)
        if (small.w[k] & ~big.w[k])
            return false;
    return true;
}

int pla_effect_word_count(const pla_effect &e) { return (e.w[0] != 0) + (e.w[1] != 0) + (e.w[2] != 0); }

namespace {

// Mask and match, the match padded to the mask's digits: "2800/0800".
std::string mask_match(const char *input, uint32_t mask, uint32_t match) {
    char m[16], buf[48];
    int digits = std::snprintf(m, sizeof m, "%x", mask);
    std::snprintf(buf, sizeof buf, "%s %s/%0*x", input, m, digits, match);
    return buf;
}

} // namespace

std::string pla_format_cond(const pla_cond &c) {
    std::string s;
    if (c.insn_mask)
        s = mask_match("I", c.insn_mask, c.insn_match);
    if (c.state_mask)
        s += (s.empty() ? "" : " and ") + mask_match("S", c.state_mask, c.state_match);
    // Both masks empty means no test at all, which parse_cond reads back from this word.
    return s.empty() ? "always" : s;
}

std::string pla_format_effect(const pla_effect &e, int words) {
    char buf[40];
    // The short form names the single word in use; with two or more words set, the whole constant
    // is written, w0 first.
    if (pla_effect_word_count(e) == 1) {
        int k = e.w[0] ? 0 : e.w[1] ? 1 : 2;
        std::snprintf(buf, sizeof buf, "w%d %08x", k, e.w[k]);
        return buf;
    }
    std::string s;
    for (int k = 0; k < words; k++) {
        std::snprintf(buf, sizeof buf, "%s%08x", k ? ":" : "", e.w[k]);
        s += buf;
    }
    return s;
}

std::string pla_format_path(const std::vector<pla_step> &path) {
    std::string s;
    for (const pla_step &st : path)
        s += (s.empty() ? "" : " ") + std::string(st.state ? "S" : "I") + std::to_string(st.bit) + "=" +
             std::to_string(st.value);
    return s;
}

std::string pla_format_row(const pla_row &r, int words) {
    return std::string(r.fixed ? "fixed " : "designed ") + pla_format_cond(r.cond) + " -> " +
           pla_format_effect(r.effect, words);
}
