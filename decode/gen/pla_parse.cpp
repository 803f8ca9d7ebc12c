// Reading a decoder table file (format: decode/gen/pla_table.h).  Every
// fault names the file and line; nothing is half-read into a usable table.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "decode/gen/pla_table.h"
#include "decode/gen/pla_tree.h"

namespace {

// Reads a decoder table line by line into a pla_table, then expands group lines, builds the tree
// and places the rows. pla_load hands the file's text to pla_parse, which passes each line to
// parse_line; that picks a parser by the first word. The parsers share one parse_state: it holds
// the line number for messages, what has been seen so far, and the row list that the latest leaf
// or within line opened. The first fault writes its message through fail, whose false result
// travels up and ends the parse.
struct parse_state {
    pla_table *t;
    std::string *err;
    int line = 0;
    // Set by the first line that is not a header line; header lines are refused from then on.
    bool header_done = false;
    bool have_leaves = false, have_groups = false;
    std::vector<pla_row> *rows = nullptr; // where rows go: a leaf's or a scope's
    // Held back until the whole text is read, then expanded by pla_parse.
    std::vector<pla_group_line> groups;
};

// Returns false so that a parser can report and give up in one return statement.
bool fail(parse_state &ps, const std::string &msg) {
    *ps.err = ps.t->file + ":" + std::to_string(ps.line) + ": " + msg;
    return false;
}

std::vector<std::string> split_words(const std::string &s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Accepts one to eight digits with an optional 0x, so the value fits 32 bits. A bare "0x" keeps
// its prefix and fails on the x.
bool parse_hex(const std::string &s, uint32_t &v) {
    std::string d = s;
    if (d.size() > 2 && d[0] == '0' && (d[1] == 'x' || d[1] == 'X'))
        d = d.substr(2);
    if (d.empty() || d.size() > 8)
        return false;
    for (char c : d)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    v = static_cast<uint32_t>(std::strtoul(d.c_str(), nullptr, 16));
    return true;
}

// The limit of three digits keeps atoi from overflowing. v is written even when the range check
// then fails.
bool parse_dec(const std::string &s, int lo, int hi, int &v) {
    if (s.empty() || s.size() > 3)
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    v = std::atoi(s.c_str());
    return v >= lo && v <= hi;
}

// A shift by 32 would be undefined, hence the separate case; width 20 gives fffff.
uint32_t width_mask(int width) { return width >= 32 ? 0xffffffffu : (1u << width) - 1; }

// "I f8/08" or "S 2/2": one input's mask and match.
bool parse_mask_match(parse_state &ps, const std::string &input, const std::string &mm, pla_cond &c) {
    size_t slash = mm.find('/');
    uint32_t mask, match;
    if (slash == std::string::npos || !parse_hex(mm.substr(0, slash), mask) ||
        !parse_hex(mm.substr(slash + 1), match))
        return fail(ps, "expected mask/match in hexadecimal, found \"" + mm + "\"");
    // A condition without tests has its own spelling, "always".
    if (mask == 0)
        return fail(ps, "empty mask in \"" + input + " " + mm + "\"");
    // Keeps the rule that match bits lie in the mask, on which pla_cond_and and pla_cond_implies
    // depend: 40/41 is refused.
    if (match & ~mask)
        return fail(ps, "match bits outside the mask in \"" + input + " " + mm + "\"");
    bool state = input == "S";
    if (mask & ~width_mask(state ? ps.t->state_width : ps.t->insn_width))
        return fail(ps, "\"" + input + " " + mm + "\" tests a bit beyond the input's width");
    (state ? c.state_mask : c.insn_mask) = mask;
    (state ? c.state_match : c.insn_match) = match;
    return true;
}

// always | I m/v | S m/v | I m/v and S m/v
bool parse_cond(parse_state &ps, const std::vector<std::string> &w, pla_cond &c) {
    c = pla_cond{};
    if (w.size() == 1 && w[0] == "always")
        return true;
    if (w.size() == 2 && (w[0] == "I" || w[0] == "S"))
        return parse_mask_match(ps, w[0], w[1], c);
    if (w.size() == 5 && w[0] == "I" && w[2] == "and" && w[3] == "S")
        return parse_mask_match(ps, w[0], w[1], c) && parse_mask_match(ps, w[3], w[4], c);
    return fail(ps, "expected a condition: always, I m/v, S m/v or I m/v and S m/v");
}

// "w1 00000400" or "00000008:00000040[:...]"
bool parse_effect(parse_state &ps, const std::vector<std::string> &w, pla_effect &e) {
    e = pla_effect{};
    int words = ps.t->words;
    if (w.size() == 2 && w[0].size() == 2 && w[0][0] == 'w') {
        // Any character other than a digit in range falls outside 0 to words - 1, so "wx" is
        // refused here too.
        int k = w[0][1] - '0';
        if (k < 0 || k >= words)
            return fail(ps, "no word " + w[0] + " in a " + std::to_string(32 * words) + "-bit result");
        if (!parse_hex(w[1], e.w[k]))
            return fail(ps, "bad constant \"" + w[1] + "\"");
    } else if (w.size() == 1) {
        std::vector<std::string> parts;
        std::stringstream in(w[0]);
        std::string p;
        while (std::getline(in, p, ':'))
            parts.push_back(p);
        // All words must be written out, zero ones included: two for a 64-bit result, three for a
        // 96-bit one.
        if (static_cast<int>(parts.size()) != words)
            return fail(ps, "a constant of this decoder has " + std::to_string(words) + " words");
        for (int k = 0; k < words; k++)
            if (!parse_hex(parts[k], e.w[k]))
                return fail(ps, "bad constant word \"" + parts[k] + "\"");
    } else {
        return fail(ps, "expected an effect: wN value, or words joined by \":\"");
    }
    if (pla_effect_word_count(e) == 0)
        return fail(ps, "the effect sets no bit");
    return true;
}

bool parse_row(parse_state &ps, const std::vector<std::string> &w) {
    // No list is open before the first leaf or within line, nor directly after a group line.
    if (!ps.rows)
        return fail(ps, "a row must follow a leaf or within line");
    size_t arrow = 0;
    while (arrow < w.size() && w[arrow] != "->")
        arrow++;
    if (arrow == w.size())
        return fail(ps, "expected \"->\" between condition and effect");
    pla_row r;
    r.fixed = w[0] == "fixed";
    r.line = ps.line;
    // The words between the keyword and the arrow are the condition, the rest the effect. The row
    // is stored only once both have parsed; its scope stays -1 here, even under a within line.
    if (!parse_cond(ps, {w.begin() + 1, w.begin() + static_cast<long>(arrow)}, r.cond) ||
        !parse_effect(ps, {w.begin() + static_cast<long>(arrow) + 1, w.end()}, r.effect))
        return false;
    ps.rows->push_back(r);
    return true;
}

// "I15=1" or "S0=0"
bool parse_step(parse_state &ps, const std::string &s, pla_step &st) {
    size_t eq = s.find('=');
    int bit = 0;
    // The order of these checks matters: the length and the position of "=" are settled before the
    // character after it is read. For "I15=1", "=" is at 3 and the size is 5, so exactly one digit
    // follows.
    if (s.size() < 4 || (s[0] != 'I' && s[0] != 'S') || eq == std::string::npos || eq + 2 != s.size() ||
        (s[eq + 1] != '0' && s[eq + 1] != '1') || !parse_dec(s.substr(1, eq - 1), 0, 31, bit))
        return fail(ps, "expected a test such as I15=1 or S0=0, found \"" + s + "\"");
    st.state = s[0] == 'S';
    st.bit = bit;
    st.value = s[eq + 1] - '0';
    if (bit >= (st.state ? ps.t->state_width : ps.t->insn_width))
        return fail(ps, "\"" + s + "\" tests a bit beyond the input's width");
    return true;
}

// Takes the words by value because a trailing "closed" is removed before the rest are read as
// tests.
bool parse_leaf(parse_state &ps, std::vector<std::string> w) {
    if (ps.have_groups)
        return fail(ps, "leaf lines and group lines do not mix");
    ps.have_leaves = true;
    if (w.size() < 2)
        return fail(ps, "expected: leaf NAME tests... [closed]");
    pla_leaf leaf;
    leaf.name = w[1];
    for (char c : leaf.name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return fail(ps, "a leaf name is letters, digits and \"_\"");
    leaf.line = ps.line;
    if (w.back() == "closed") {
        leaf.closed = true;
        w.pop_back();
    }
    // One bit set per input, since I4 and S4 are different tests; a second test of the same bit on
    // a path is refused.
    uint32_t seen_i = 0, seen_s = 0;
    for (size_t k = 2; k < w.size(); k++) {
        pla_step st;
        if (!parse_step(ps, w[k], st))
            return false;
        uint32_t &seen = st.state ? seen_s : seen_i;
        if (seen & (1u << st.bit))
            return fail(ps, "the path tests " + w[k].substr(0, w[k].find('=')) + " twice");
        seen |= 1u << st.bit;
        leaf.path.push_back(st);
    }
    for (const pla_leaf &other : ps.t->leaves)
        if (other.name == leaf.name)
            return fail(ps, "leaf " + leaf.name + " named twice");
    ps.t->leaves.push_back(leaf);
    // Points into the vector element just added, so the leaves must not move while rows are being
    // read; pla_parse reserves the space for that.
    ps.rows = &ps.t->leaves.back().rows;
    return true;
}

bool parse_group(parse_state &ps, const std::string &line, std::vector<std::string> w) {
    if (ps.have_leaves)
        return fail(ps, "leaf lines and group lines do not mix");
    ps.have_groups = true;
    if (w.size() < 3 || w[1].size() != 3 || w[1].find_first_not_of("01") != std::string::npos)
        return fail(ps, "expected: group BITS tree [closed], BITS the values of I19, I18, I17");
    pla_group_line g;
    g.bits = w[1];
    g.line = ps.line;
    // The notation is cut from the line itself, not rebuilt from words. "group" holds no 0 or 1,
    // so the search finds BITS: "group 001 S12, I10 closed" leaves " S12, I10 closed", and
    // dropping six characters removes the keyword.
    std::string rest = line.substr(line.find(w[1]) + 3);
    size_t end = rest.find_last_not_of(" \t");
    rest = rest.substr(0, end + 1);
    if (w.back() == "closed") {
        g.closed = true;
        rest = rest.substr(0, rest.size() - 6);
    }
    g.notation = rest;
    ps.groups.push_back(g);
    // Group leaves do not exist yet, so a row directly below has nowhere to go and is refused.
    ps.rows = nullptr;
    return true;
}

// Allowed beside both leaf and group lines; the rows that follow go to this scope until another
// leaf, group or within line.
bool parse_within(parse_state &ps, const std::vector<std::string> &w) {
    pla_scope s;
    s.line = ps.line;
    if (!parse_cond(ps, {w.begin() + 1, w.end()}, s.cond))
        return false;
    ps.t->scopes.push_back(s);
    ps.rows = &ps.t->scopes.back().rows;
    return true;
}

bool parse_header(parse_state &ps, const std::vector<std::string> &w) {
    if (ps.header_done)
        return fail(ps, "\"" + w[0] + "\" belongs before the first leaf, group or within line");
    if (w.size() != 2)
        return fail(ps, "expected: " + w[0] + " VALUE");
    pla_table &t = *ps.t;
    if (w[0] == "decoder") {
        for (char c : w[1])
            if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) &&
                c != '_')
                return fail(ps, "a decoder name is lower-case letters, digits and \"_\"");
        t.name = w[1];
        return true;
    }
    int v = 0;
    if (w[0] == "result") {
        // The range lets through values between the two widths, so both are compared exactly as
        // well. 64 gives 2 words, 96 gives 3.
        if (!parse_dec(w[1], 64, 96, v) || (v != 64 && v != 96))
            return fail(ps, "result is 64 or 96");
        t.words = v / 32;
        return true;
    }
    if (!parse_dec(w[1], 1, 32, v))
        return fail(ps, w[0] + " is a width from 1 to 32");
    (w[0] == "insn" ? t.insn_width : t.state_width) = v;
    return true;
}

// Runs at the first non-header line and again at the end of the text. An empty name or a zero
// means that the header line has not been seen, and later parsers need the widths and word count
// for their checks.
bool end_header(parse_state &ps) {
    if (ps.header_done)
        return true;
    const pla_table &t = *ps.t;
    if (t.name.empty() || t.words == 0 || t.insn_width == 0 || t.state_width == 0)
        return fail(ps, "decoder, result, insn and state come first");
    ps.header_done = true;
    return true;
}

bool parse_line(parse_state &ps, const std::string &raw) {
    std::string line = raw.substr(0, raw.find('#'));
    // The file is read in binary, so a carriage return can remain. Splitting into words would drop
    // it, but parse_group takes its notation from the line and trims only blanks and tabs.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::vector<std::string> w = split_words(line);
    if (w.empty())
        return true;
    const std::string &k = w[0];
    if (k == "decoder" || k == "result" || k == "insn" || k == "state")
        return parse_header(ps, w);
    if (!end_header(ps))
        return false;
    if (k == "leaf")
        return parse_leaf(ps, w);
    if (k == "group")
        return parse_group(ps, line, w);
    if (k == "within")
        return parse_within(ps, w);
    if (k == "fixed" || k == "designed")
        return parse_row(ps, w);
    return fail(ps, "unknown line \"" + k + "\"");
}

} // namespace

bool pla_parse(const std::string &text, const std::string &file, pla_table &t, std::string &err) {
    t = pla_table{};
    t.file = file;
    parse_state ps;
    ps.t = &t;
    ps.err = &err;
    // Rows point into the leaf and scope vectors; reserve so that they stay put.
    size_t lines = 1;
    // Each line adds at most one leaf or scope, and a text with n line ends has at most n + 1
    // lines, so neither vector grows past its reserve while rows are read.
    for (char c : text)
        lines += c == '\n';
    t.leaves.reserve(lines);
    t.scopes.reserve(lines);
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        ps.line++;
        if (!parse_line(ps, raw))
            return false;
    }
    // Faults found at the end of the text are reported one line past the last.
    ps.line++;
    if (!end_header(ps))
        return false;
    if (!ps.have_leaves && !ps.have_groups)
        return fail(ps, "no leaf or group lines");
    // Expansion waits until here, when no further row will be stored through ps.rows.
    if (ps.have_groups && !pla_expand_groups(t, ps.groups, err))
        return false;
    // The tree comes first; if it cannot be built, no rows are placed.
    return pla_build_tree(t, err) && pla_place_rows(t, err);
}

bool pla_load(const std::string &path, pla_table &t, std::string &err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = path + ": cannot open";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Messages from the parser carry the bare file name. Without a slash, npos + 1 wraps to 0 and
    // the whole path is kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    return pla_parse(text.str(), name, t, err);
}
