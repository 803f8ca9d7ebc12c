// The structural checker: the rules that every decoder table keeps, fixed
// and designed rows alike.  Each violation is one message naming the
// decoder, the leaf and the row's line.
#include "pla_check.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "pla_figures.h"

namespace {

// Gathers violations while the check functions below walk one table. They read the table through t
// and append to out, so a violation does not end the checks and one row can draw several messages.
// The table is held by reference and must outlive the checker.
struct checker {
    const pla_table &t;
    std::vector<std::string> out;

    void fault(const pla_leaf *leaf, int line, const std::string &msg) {
        std::string s = t.name;
        if (leaf)
            s += " leaf " + leaf->name;
        if (line)
            s += " line " + std::to_string(line);
        out.push_back(s + ": " + msg);
    }
};

// ---- rules every decoder keeps ----

bool paths_disjoint(const pla_leaf &a, const pla_leaf &b) {
    // One bit tested with opposite values is enough to separate two paths. Paths that test
    // different bits can both be met by one input, and an empty path is disjoint from nothing.
    for (const pla_step &x : a.path)
        for (const pla_step &y : b.path)
            if (x.state == y.state && x.bit == y.bit && x.value != y.value)
                return true;
    return false;
}

// The leaves partition the input space: no input meets two paths, and the
// regions add up to the whole space.
void check_partition(checker &c) {
    double covered = 0;
    for (size_t a = 0; a < c.t.leaves.size(); a++) {
        // A path of n distinct tests admits 1/2^n of the inputs: seven tests add 1/128.
        covered += std::ldexp(1.0, -static_cast<int>(c.t.leaves[a].path.size()));
        for (size_t b = a + 1; b < c.t.leaves.size(); b++)
            if (!paths_disjoint(c.t.leaves[a], c.t.leaves[b]))
                c.fault(&c.t.leaves[a], 0, "its path overlaps the path of leaf " + c.t.leaves[b].name);
    }
    // Sums of such powers of two are exact in a double at depths like six or seven, so no
    // tolerance is needed. The sum proves coverage only together with the overlap test: two leaves
    // sharing the same one-test path also add up to 1.
    if (covered != 1.0)
        c.fault(nullptr, 0, "the leaves do not cover the input space exactly");
}

void check_rows(checker &c, const pla_decoder_figures &f) {
    pla_cond tree_bits;
    // A negative leaf number marks an inner node; only those contribute a tested bit.
    for (const pla_node &n : c.t.tree)
        if (n.leaf < 0)
            (n.test.state ? tree_bits.state_mask : tree_bits.insn_mask) |= 1u << n.test.bit;
    if ((tree_bits.insn_mask & ~f.insn_bits) || (tree_bits.state_mask & ~f.state_bits))
        c.fault(nullptr, 0, "the tree tests a bit that the decoder never tests");
    for (const pla_leaf &leaf : c.t.leaves) {
        for (size_t k = 0; k < leaf.placed.size(); k++) {
            const pla_row &r = leaf.placed[k];
            if ((r.cond.insn_mask & ~f.insn_bits) || (r.cond.state_mask & ~f.state_bits))
                c.fault(&leaf, r.line, "the row tests a bit that the decoder never tests");
            if (!pla_effect_covers(f.or_mask, r.effect))
                c.fault(&leaf, r.line, "the effect sets a bit outside the decoder's bits");
            if (!r.fixed && leaf.closed)
                c.fault(&leaf, r.line, "a designed row in a closed leaf");
            // Looking only at earlier rows reports a repeated pair once, at the later row.
            for (size_t j = 0; j < k; j++)
                if (leaf.placed[j].cond == r.cond && leaf.placed[j].effect == r.effect)
                    c.fault(&leaf, r.line, "the leaf holds this row twice");
        }
    }
}

// ---- per decoder ----

void check_first_stage(checker &c) {
    for (const pla_leaf &leaf : c.t.leaves) {
        if (!leaf.closed)
            c.fault(&leaf, leaf.line, "every leaf of a first-stage decoder is closed");
        for (const pla_row &r : leaf.placed)
            if (!r.fixed)
                c.fault(&leaf, r.line, "every row of a first-stage decoder is fixed");
    }
    if (!c.t.scopes.empty())
        c.fault(nullptr, c.t.scopes[0].line, "a first-stage decoder has no within rows");
}

// Goes by leaf name; a listed name that the table does not hold draws no message.
void must_close(checker &c, const std::vector<std::string> &names) {
    for (const pla_leaf &leaf : c.t.leaves)
        if (std::find(names.begin(), names.end(), leaf.name) != names.end() && !leaf.closed)
            c.fault(&leaf, leaf.line, "this leaf is given in full and must be closed");
}

void check_b1(checker &c) {
    std::vector<std::string> empty;
    // The figures are indexed from 0 but the names count from 1, so entry 0 speaks for "L1". The
    // bound of 116 limits the reads of pla_b1_leaf_terms.
    for (size_t k = 0; k < c.t.leaves.size() && k < 116; k++)
        if (pla_b1_leaf_terms[k] == 0)
            empty.push_back("L" + std::to_string(k + 1));
    for (const pla_leaf &leaf : c.t.leaves)
        if (std::find(empty.begin(), empty.end(), leaf.name) != empty.end() && !leaf.placed.empty())
            c.fault(&leaf, leaf.placed[0].line, "an empty leaf holds rows");
    std::vector<std::string> closed = empty;
    closed.insert(closed.end(), {"L21", "L32", "L71", "L99", "L103"});
    must_close(c, closed);
}

void check_b2(checker &c) {
    for (const pla_node &n : c.t.tree)
        if (n.leaf < 0 && !((n.test.state ? pla_b2_tree_state_bits : pla_b2_tree_insn_bits) & (1u << n.test.bit)))
            c.fault(nullptr, 0, "the tree tests a bit outside I5-I7, I10, I12-I19, S0, S3-S8 and S12");
    for (const pla_leaf &leaf : c.t.leaves) {
        if (leaf.path.size() != 7)
            c.fault(&leaf, leaf.line, "every path of the tree is seven tests long");
        // The values of the first three tests as digits: a path starting 1, 1, 1 gives "111". A
        // path shorter than three tests gives a shorter string and matches neither group.
        std::string group;
        for (size_t k = 0; k < 3 && k < leaf.path.size(); k++)
            group += static_cast<char>('0' + leaf.path[k].value);
        if ((group == "111" || group == "001") && !leaf.closed)
            c.fault(&leaf, leaf.line, "the leaves of group " + group + " are given in full and must be closed");
        // A bit required by the path binds every row of the leaf, so the state rules below look at
        // path and row combined.
        pla_cond path = pla_path_cond(leaf.path);
        for (const pla_row &r : leaf.placed) {
            if (r.cond.insn_mask & ~0x1ffffu)
                c.fault(&leaf, r.line, "rows test instruction bits 0-16 only");
            pla_cond whole;
            pla_cond_and(path, r.cond, whole);
            // Fixed rows that test no instruction bit are exempt. For the others mask & match & 7
            // keeps the low state bits required set: mask 5 with match 4 leaves S2 and passes,
            // mask 1 with match 0 leaves nothing and is a fault.
            bool needs_s012 = !r.fixed || r.cond.insn_mask != 0;
            if (needs_s012 && (whole.state_mask & whole.state_match & 7) == 0)
                c.fault(&leaf, r.line, "the row must require S0, S1 or S2 set");
            if (!r.fixed && (r.effect.w[0] & 0x08000000))
                c.fault(&leaf, r.line, "only the movep rows set w0 bit 27");
            // Together with the rule above, this leaves a designed row only S0 or S2 to require
            // set.
            if (!r.fixed && (whole.state_mask & 2))
                c.fault(&leaf, r.line, "only the fixed rows test S1");
        }
    }
    if (c.t.leaves.size() == 128) {
        static const char *const top[3] = {"I19", "I18", "I17"};
        for (int k = 0; k < 3; k++) {
            const pla_step &s = c.t.leaves[0].path[k];
            if (s.state || s.bit != 19 - k)
                c.fault(nullptr, 0, std::string("the tree tests ") + top[k] + " at level " + std::to_string(k + 1));
        }
    }
}

// b3: what every row of each half keeps.
struct b3_half {
    pla_effect bits;          // bits its rows may set
    uint32_t set_only;        // state bits only ever required set
    uint32_t clear_only;      // state bits only ever required clear
    uint32_t w2_single[3];    // the values a single-word w2 effect may take
};
// This half allows a single w2 value, repeated to fill the array that the lookup scans in full.
constexpr b3_half b3_upper = {.bits = {{0xf9fffddf, 0xf57ff4f9, 0x001ffe7f}},
                              .set_only = 0x2c801, // S0, S11, S14, S15, S17
                              .clear_only = 0,
                              .w2_single = {0x4, 0x4, 0x4}};
constexpr b3_half b3_lower = {.bits = {{0xfffffdde, 0xfdfffffd, 0x000fffff}},
                              .set_only = 0x20000, // S17
                              .clear_only = 0x10000, // S16
                              .w2_single = {0x4, 0x80, 0x100}};

void check_b3_row(checker &c, const pla_leaf &leaf, int n, const pla_row &r) {
    // Leaves 0-31 are the upper half, where I19 is required set; check_b3 verifies that numbering.
    const b3_half &h = n < 32 ? b3_upper : b3_lower;
    const pla_b3_leaf_figures &f = pla_b3_leaves[n];
    const pla_cond &k = r.cond;
    if (k.insn_mask == 0 && k.state_mask == 0)
        c.fault(&leaf, r.line, "no row is unconditional");
    if ((k.insn_mask & ~f.insn_bits) || (k.state_mask & ~f.state_bits))
        c.fault(&leaf, r.line, "the row tests a bit that this leaf's rows never test");
    if (!pla_effect_covers(h.bits, r.effect))
        c.fault(&leaf, r.line, "the effect sets a bit that this half never sets");
    // A tested bit whose match bit is 0 is required clear: mask 0x4000 with match 0 requires S14
    // clear and is a fault in the upper half.
    if (k.state_mask & h.set_only & ~k.state_match)
        c.fault(&leaf, r.line, "a state bit that this half only requires set is required clear");
    // Only the lower half has a bit in clear_only, which is why the message can name S16.
    if (k.state_mask & h.clear_only & k.state_match)
        c.fault(&leaf, r.line, "S16 is only required clear");
    int words = pla_effect_word_count(r.effect);
    if (words == 1 && r.effect.w[1])
        c.fault(&leaf, r.line, "no single-word effect goes into w1");
    if (words == 1 && r.effect.w[2] &&
        std::find(std::begin(h.w2_single), std::end(h.w2_single), r.effect.w[2]) == std::end(h.w2_single))
        c.fault(&leaf, r.line, "a single-word w2 effect of this value");
    // The rules from here on hold for the upper half only.
    if (n >= 32)
        return;
    // A row without state tests passes the state part; one with state tests must have S15 among
    // the bits it requires set.
    if (words == 1 && r.effect.w[2] &&
        (k.insn_mask == 0 || (k.state_mask && !(k.state_mask & k.state_match & 0x8000))))
        c.fault(&leaf, r.line, "w2 bit 2 alone needs an instruction condition and no state condition but S15");
    if (words > 1 && (r.effect.w[2] & 4) && k.insn_mask)
        c.fault(&leaf, r.line, "a constant with w2 bit 2 goes with no instruction condition");
    uint32_t s = k.state_mask & k.state_match;
    // 0x1001 is S0 and S12. Required-set bits of 0x21000 (S17, S12) pass, while 0x20000 alone is a
    // fault.
    if ((r.effect.w[0] & 0x80) && (words > 1 || r.effect.w[0] != 0x80 || !(s & 0x20000) || !(s & 0x1001)))
        c.fault(&leaf, r.line, "w0 bit 7 is set alone, with S17 and S0 or S12 required set");
}

// The state-only rows of leaves 32-63 follow the state path: one set where
// S10 and S9 are set (leaf 36's), one where S10 is set and S9 clear,
// leaves 54 and 55 both with S9 added; and two rows where S10 is clear.
using row_set = std::set<std::string>;

// Rows become text in a set, so their order and repeats do not affect the comparison between
// leaves.
row_set state_only(const pla_table &t, int n, uint32_t add_mask = 0, uint32_t add_match = 0) {
    row_set s;
    for (const pla_row &r : t.leaves[static_cast<size_t>(n)].placed)
        if (r.cond.insn_mask == 0) {
            // Works on a copy, leaving the table unchanged. Adding 0x200/0x200 makes the row also
            // require S9 set; 0x200/0 adds S9 required clear.
            pla_cond k = r.cond;
            k.state_mask |= add_mask;
            k.state_match |= add_match;
            s.insert(pla_format_cond(k) + " -> " + pla_format_effect(r.effect, 3));
        }
    return s;
}

void check_b3_state_sets(checker &c) {
    const pla_table &t = c.t;
    // Leaves 36 and 34 serve as the references for the other leaves with S10 set.
    row_set nine_set = state_only(t, 36), nine_clear = state_only(t, 34);
    for (int n : {32, 33, 37, 48, 50, 52})
        if (state_only(t, n) != nine_set)
            c.fault(&t.leaves[n], 0, "its state-only rows differ from those of leaf 36");
    for (int n : {35, 38, 39, 49, 51, 53})
        if (state_only(t, n) != nine_clear)
            c.fault(&t.leaves[n], 0, "its state-only rows differ from those of leaf 34");
    // Leaves 54 and 55 must hold both reference sets, each row narrowed by the S9 value under
    // which it applies.
    row_set both = state_only(t, 36, 0x200, 0x200), with_clear = state_only(t, 34, 0x200, 0);
    both.insert(with_clear.begin(), with_clear.end());
    for (int n : {54, 55})
        if (state_only(t, n) != both)
            c.fault(&t.leaves[n], 0, "its state-only rows are not those of leaves 36 and 34 with S9 added");
    for (int n = 32; n < 64; n++) {
        bool s10_clear = (n >= 40 && n < 48) || n >= 56;
        row_set s = state_only(t, n);
        // Further state-only rows are allowed here. The literals must equal the text of
        // pla_format_cond and pla_format_effect, so a change of that format has to be carried over
        // to them.
        if (s10_clear && (!s.count("S 2800/2800 -> 007a7000:40000000:00000004") ||
                          !s.count("S 4800/4800 -> 017c3000:40000000:00000004")))
            c.fault(&t.leaves[n], 0, "a leaf with S10 clear lacks one of the two rows they all hold");
    }
}

void check_b3(checker &c) {
    // The checks below index leaves and figures by number up to 63, so any other count ends here.
    if (c.t.leaves.size() != 64) {
        c.fault(nullptr, 0, "the tree has 64 leaves");
        return;
    }
    for (int n = 0; n < 64; n++) {
        const pla_leaf &leaf = c.t.leaves[static_cast<size_t>(n)];
        if (leaf.path.size() != 6 || leaf.path[0].state || leaf.path[0].bit != 19 || leaf.path[0].value != (n < 32))
            c.fault(&leaf, leaf.line, "every path tests six bits, I19 first");
        for (const pla_row &r : leaf.placed)
            check_b3_row(c, leaf, n, r);
    }
    must_close(c, {"0", "2", "12", "36"});
    check_b3_state_sets(c);
}

} // namespace

std::vector<std::string> pla_check(const pla_table &t) {
    checker c{.t = t};
    const pla_decoder_figures *f = pla_find_figures(t.name);
    // An unknown name must be turned away first: the figures are dereferenced below, and the last
    // branch takes whatever name is left as b3.
    if (!f)
        return {t.name + ": no such decoder"};
    check_partition(c);
    check_rows(c, *f);
    if (t.name[0] == 'a')
        check_first_stage(c);
    else if (t.name == "b1")
        check_b1(c);
    else if (t.name == "b2")
        check_b2(c);
    else
        check_b3(c);
    // An empty list means that no rule was broken.
    return c.out;
}
