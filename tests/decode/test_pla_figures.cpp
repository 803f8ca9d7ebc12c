// Transcription check: the figures of the decoders' design recomputed from
// the tables.  Where a table is complete (the first stage, and the closed
// leaves of the second) the figures must agree; elsewhere the designed rows
// are still to come and our counts are printed beside the design's.  Last,
// the fixed rows and the trees are locked: later work adds designed rows
// and must leave these untouched.
#include <cstdio>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "pla_figures.h"
#include "pla_fixture.h"

namespace {

// The name is borrowed from the table, so the table must outlive the figures. The minimum depth
// starts at 99 so that the first shallower leaf replaces it, while the other counts start at zero.
pla_decoder_figures ours(const pla_table &t) {
    pla_decoder_figures f{.name = t.name.c_str(), .leaves = static_cast<int>(t.leaves.size()), .depth_min = 99};
    std::set<std::vector<uint32_t>> vectors;
    // Inner nodes test bits too, so their bits are merged with those of the rows below. A bit that
    // decides the path but occurs in no row still counts as tested.
    for (const pla_node &n : t.tree)
        if (n.leaf < 0)
            (n.test.state ? f.state_bits : f.insn_bits) |= 1u << n.test.bit;
    for (const pla_leaf &leaf : t.leaves) {
        // The placed rows are counted, not the ones written under the leaf, so a within row counts
        // once in every leaf where it lands.
        int size = static_cast<int>(leaf.placed.size()), depth = static_cast<int>(leaf.path.size());
        f.terms += size;
        f.largest_leaf = std::max(f.largest_leaf, size);
        f.empty_leaves += size == 0;
        f.depth_min = std::min(f.depth_min, depth);
        f.depth_max = std::max(f.depth_max, depth);
        for (const pla_row &r : leaf.placed) {
            // A zero mask means that the row does not look at that input. The two flags sort each
            // row into exactly one of four counts; a row with both masks zero is unconditional.
            bool i = r.cond.insn_mask != 0, s = r.cond.state_mask != 0;
            (i ? (s ? f.both : f.insn_only) : (s ? f.state_only : f.always))++;
            if (pla_effect_word_count(r.effect) == 1) {
                f.one_word++;
            } else {
                // Every occurrence is counted here, while the set keeps equal constants once. That
                // is how a1 can have 78 multi-word effects but 33 distinct values.
                f.vector_effects++;
                vectors.insert({r.effect.w[0], r.effect.w[1], r.effect.w[2]});
            }
            for (int k = 0; k < 3; k++)
                f.or_mask.w[k] |= r.effect.w[k];
            f.insn_bits |= r.cond.insn_mask;
            f.state_bits |= r.cond.state_mask;
        }
    }
    f.vectors = static_cast<int>(vectors.size());
    return f;
}

// The hex flag is set for bit masks, which are unreadable as decimal counts.
struct figure {
    const char *what;
    int design, ours;
    bool hex;
};

// The texts serve as keys as well as labels: expect_figure looks them up in known_differences.
// Rewording one here without changing it there turns its exception off.
std::vector<figure> side_by_side(const pla_decoder_figures &d, const pla_decoder_figures &o) {
    return {
        {"leaves", d.leaves, o.leaves, false},
        {"terms", d.terms, o.terms, false},
        {"distinct multi-word constants", d.vectors, o.vectors, false},
        {"largest leaf", d.largest_leaf, o.largest_leaf, false},
        {"empty leaves", d.empty_leaves, o.empty_leaves, false},
        {"shallowest leaf", d.depth_min, o.depth_min, false},
        {"deepest leaf", d.depth_max, o.depth_max, false},
        {"unconditional terms", d.always, o.always, false},
        {"instruction-only terms", d.insn_only, o.insn_only, false},
        {"state-only terms", d.state_only, o.state_only, false},
        {"instruction-and-state terms", d.both, o.both, false},
        {"one-word effects", d.one_word, o.one_word, false},
        {"multi-word effects", d.vector_effects, o.vector_effects, false},
        {"instruction bits tested", static_cast<int>(d.insn_bits), static_cast<int>(o.insn_bits), true},
        {"state bits tested", static_cast<int>(d.state_bits), static_cast<int>(o.state_bits), true},
    };
}

// The OR masks are printed apart from the list because they span several words and do not fit the
// int pair of a figure.
void print_side_by_side(const pla_decoder_figures &d, const pla_decoder_figures &o, int words) {
    std::printf("decoder %s                     design     ours\n", d.name);
    for (const figure &f : side_by_side(d, o))
        std::printf(f.hex ? "  %-30s %8x %8x\n" : "  %-30s %8d %8d\n", f.what, f.design, f.ours);
    std::printf("  %-30s %s\n  %-30s %s\n", "bits set (design)", pla_format_effect(d.or_mask, words).c_str(),
                "bits set (ours)", pla_format_effect(o.or_mask, words).c_str());
}

// Where the design's figure and its own complete tables disagree, the
// tables hold; each such figure is listed with the value the tables give.
struct known_difference {
    const char *decoder, *figure;
    int ours;
    const char *why;
};
// The mask 0x3ffb is bits 0-13, or 0x3fff, without bit 2. Since a3 takes word bits from 10
// upwards, its I2 is word bit 12.
constexpr known_difference known_differences[] = {
    {"a1", "distinct multi-word constants", 33, "78 multi-word effects of 33 values; 37 counts the original table's entries"},
    {"a3", "instruction bits tested", 0x3ffb, "no leaf of a3 tests I2 (instruction bit 12); 0-13 is the range"},
};

// A listed pair is compared with its recorded value and the design's figure is then ignored. The
// exception is therefore exact: a table that drifts to a third value still fails.
void expect_figure(const char *decoder, const char *figure, int design, int ours) {
    for (const known_difference &k : known_differences)
        if (std::string(k.decoder) == decoder && std::string(k.figure) == figure) {
            EXPECT_EQ(ours, k.ours) << decoder << " " << figure << ": " << k.why;
            return;
        }
    EXPECT_EQ(ours, design) << decoder << " " << figure;
}

TEST(PlaFigures, FirstStageTablesAreCompleteTranscriptions) {
    for (const char *name : {"a1", "a2", "a3"}) {
        const pla_table &t = pla_fixture_table(name);
        // The pointer is dereferenced unchecked, so each name in the loop needs an entry among the
        // design figures.
        const pla_decoder_figures &d = *pla_find_figures(name);
        pla_decoder_figures o = ours(t);
        print_side_by_side(d, o, t.words);
        for (const figure &f : side_by_side(d, o))
            expect_figure(name, f.what, f.design, f.ours);
        // The OR mask is not among the figures of side_by_side, so it needs a check of its own.
        EXPECT_EQ(o.or_mask, d.or_mask) << name;
    }
}

TEST(PlaFigures, SecondStageTreesAndClosedLeaves) {
    for (const char *name : {"b1", "b2", "b3"}) {
        const pla_table &t = pla_fixture_table(name);
        const pla_decoder_figures &d = *pla_find_figures(name);
        pla_decoder_figures o = ours(t);
        print_side_by_side(d, o, t.words);
        // Leaf count and depths depend on the tree alone, so they must agree even while designed
        // rows are still being added. The remaining figures are printed and not compared.
        EXPECT_EQ(o.leaves, d.leaves) << name;
        EXPECT_EQ(o.depth_min, d.depth_min) << name;
        EXPECT_EQ(o.depth_max, d.depth_max) << name;
    }
}

TEST(PlaFigures, B1PathsAndLeafSizes) {
    const pla_table &t = pla_fixture_table("b1");
    // The loop indexes both t.leaves and the design's term list up to 116, so a wrong count has to
    // stop the test here.
    ASSERT_EQ(t.leaves.size(), 116u);
    int leaves_s4[2] = {0, 0}, terms_s4[2] = {0, 0}, total = 0;
    for (size_t k = 0; k < 116; k++) {
        const pla_leaf &leaf = t.leaves[k];
        EXPECT_EQ(leaf.name, "L" + std::to_string(k + 1));
        // The value of the S4 step picks the side to which the leaf and its designed terms are
        // added. A leaf whose path lacked S4 would land on neither side and make the sums below
        // fall short.
        for (const pla_step &s : leaf.path)
            if (s.state && s.bit == 4) {
                leaves_s4[s.value]++;
                terms_s4[s.value] += pla_b1_leaf_terms[k];
            }
        total += pla_b1_leaf_terms[k];
        // An open leaf may still lack designed rows, so its size is compared only once it is
        // marked closed.
        if (leaf.closed) {
            EXPECT_EQ(static_cast<int>(leaf.placed.size()), pla_b1_leaf_terms[k]) << leaf.name;
        }
    }
    // Below S4=1 lie 64 leaves with 554 terms, below S4=0 52 with 216.
    EXPECT_EQ(leaves_s4[1], 64);
    EXPECT_EQ(terms_s4[1], 554);
    EXPECT_EQ(leaves_s4[0], 52);
    EXPECT_EQ(terms_s4[0], 216);
    // The two sides make up the whole: 554 + 216 = 770 terms, as 64 + 52 = 116 leaves.
    EXPECT_EQ(total, 770);
}

TEST(PlaFigures, B2TreeAndGroups) {
    const pla_table &t = pla_fixture_table("b2");
    pla_decoder_figures o = ours(t);
    // The tree's bits are gathered separately because ours merges them with the bits of the rows,
    // which would hide a test that moved from one to the other.
    pla_cond tree;
    for (const pla_node &n : t.tree)
        if (n.leaf < 0)
            (n.test.state ? tree.state_mask : tree.insn_mask) |= 1u << n.test.bit;
    for (const pla_leaf &leaf : t.leaves)
        for (const pla_row &r : leaf.placed)
            EXPECT_EQ(r.cond.insn_mask & ~0x1ffffu, 0u) << "rows test I0-I16 only: leaf " << leaf.name;
    EXPECT_EQ(tree.insn_mask, pla_b2_tree_insn_bits);
    EXPECT_EQ(tree.state_mask, pla_b2_tree_state_bits);
    // Every inner node has two children, so 255 nodes are 127 tests and 128 leaves.
    EXPECT_EQ(t.tree.size(), 255u);
    EXPECT_EQ(o.always, 12);
    std::printf("b2 group   terms (design)   terms (ours)\n");
    for (const pla_b2_group_figures &g : pla_b2_groups) {
        // The starting values 999 and 0 lie outside the expected sizes, so the first leaf of the
        // group replaces the minimum and any nonempty leaf the maximum.
        int terms = 0, least = 999, most = 0;
        bool closed = true;
        for (const pla_leaf &leaf : t.leaves) {
            std::string bits;
            // The first three steps of the path name the group: I19=1 I18=1 I17=1 reads as 111.
            // This relies on each path having at least three steps and starting with those bits.
            for (int k = 0; k < 3; k++)
                bits += static_cast<char>('0' + leaf.path[k].value);
            if (bits != g.bits)
                continue;
            int n = static_cast<int>(leaf.placed.size());
            terms += n;
            least = std::min(least, n);
            most = std::max(most, n);
            // One open leaf is enough to leave the whole group without the closed mark.
            closed = closed && leaf.closed;
        }
        std::printf("  %s   %4d (%d-%d)   %4d (%d-%d)%s\n", g.bits, g.terms, g.least, g.most, terms, least, most,
                    closed ? " closed" : "");
        // Group 111 is the rows for every instruction and the 12-bit jumps
        // alone, term for term.  Group 001 holds the same rows as the
        // design's but not split into narrower terms, so it has fewer.
        if (std::string(g.bits) == "111") {
            EXPECT_EQ(terms, g.terms);
            EXPECT_EQ(least, g.least);
            EXPECT_EQ(most, g.most);
        }
    }
}

// The values of bits 19-16 and the state bits 10-8 that a b3 path allows,
// in the notation of the leaf figures.
std::string b3_pattern(const pla_leaf &leaf, int n) {
    // Merging the path into one mask and match makes the order of its steps irrelevant. Leaves
    // below 32 list the allowed values of bits 19-16, the others show each bit as 0, 1 or x.
    pla_cond p = pla_path_cond(leaf.path);
    if (n < 32) {
        std::string s;
        // Only values with bit 19 set are tried. A path that fixes bits 19, 18 and 17 to 1 has
        // mask and match 0xe0000, so 0xE and 0xF pass and the result is "0xE, 0xF".
        for (uint32_t v = 0x8; v <= 0xf; v++)
            if (((v << 16) & p.insn_mask & 0xf0000) == (p.insn_match & 0xf0000)) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "%s0x%X", s.empty() ? "" : ", ", v);
                s += buf;
            }
        return s;
    }
    // Bits are written from high to low, with x for one the path leaves open. State bits 10 and 8
    // fixed to 1, with bit 9 open, read as 1x1.
    auto bits = [](uint32_t mask, uint32_t match, int hi, int lo) {
        std::string s;
        for (int b = hi; b >= lo; b--)
            s += (mask >> b & 1) ? static_cast<char>('0' + (match >> b & 1)) : 'x';
        return s;
    };
    // A dash stands for a path that fixes neither bit. If a path fixed both, bit 11 would be the
    // one shown, since it is tried last.
    std::string other = "-";
    for (int b : {7, 11})
        if (p.insn_mask >> b & 1)
            other = "bit " + std::to_string(b) + " = " + std::to_string(p.insn_match >> b & 1);
    return bits(p.insn_mask, p.insn_match, 19, 16) + " " + other + " " + bits(p.state_mask, p.state_match, 10, 8);
}

TEST(PlaFigures, B3PathsAndClosedLeaves) {
    const pla_table &t = pla_fixture_table("b3");
    ASSERT_EQ(t.leaves.size(), 64u);
    // Both ends of a group's range are included. Searching backwards from position 0 can match
    // only at the start, so this asks whether the path begins with the group's prefix.
    for (const pla_b3_group_figures &g : pla_b3_groups)
        for (int n = g.first; n <= g.last; n++)
            EXPECT_EQ(pla_format_path(t.leaves[n].path).rfind(g.prefix, 0), 0u) << "leaf " << n;
    std::printf("b3 leaf  terms  state-only  vectors  w0  w2   (design / ours)\n");
    for (int n = 0; n < 64; n++) {
        const pla_leaf &leaf = t.leaves[n];
        const pla_b3_leaf_figures &d = pla_b3_leaves[n];
        EXPECT_EQ(leaf.name, std::to_string(n));
        EXPECT_EQ(b3_pattern(leaf, n), d.values) << "leaf " << n;
        int state_only = 0, vectors = 0, w0 = 0, w2 = 0;
        uint32_t insn_bits = 0, state_bits = 0;
        for (const pla_row &r : leaf.placed) {
            state_only += r.cond.insn_mask == 0;
            int words = pla_effect_word_count(r.effect);
            vectors += words > 1;
            // One-word effects are split by the word they set. Those in w1 are counted in neither
            // column, so vectors, w0 and w2 need not add up to the terms.
            w0 += words == 1 && r.effect.w[0];
            w2 += words == 1 && r.effect.w[2];
            insn_bits |= r.cond.insn_mask;
            state_bits |= r.cond.state_mask;
        }
        int terms = static_cast<int>(leaf.placed.size());
        std::printf("  %2d   %3d/%-3d   %3d/%-3d   %3d/%-3d  %2d/%-2d %2d/%-2d%s\n", n, d.terms, terms, d.state_only,
                    state_only, d.vectors, vectors, d.w0, w0, d.w2, w2, leaf.closed ? " closed" : "");
        // The line is printed for every leaf to show progress, but an open leaf is not compared
        // with the design.
        if (!leaf.closed)
            continue;
        SCOPED_TRACE("leaf " + leaf.name);
        EXPECT_EQ(terms, d.terms);
        // A negative design figure turns this one comparison off for the leaf.
        if (d.state_only >= 0) {
            EXPECT_EQ(state_only, d.state_only);
        }
        EXPECT_EQ(vectors, d.vectors);
        EXPECT_EQ(w0, d.w0);
        EXPECT_EQ(w2, d.w2);
        // These masks hold the bits of the rows alone, without those the path has already fixed,
        // unlike the masks that ours builds.
        EXPECT_EQ(insn_bits, d.insn_bits);
        EXPECT_EQ(state_bits, d.state_bits);
    }
}

// ---- the lock on fixed rows and trees ----

uint64_t fnv(const std::string &s, uint64_t h = 0xcbf29ce484222325ull) {
    // Taking bytes as unsigned keeps values above 0x7f from spreading sign bits into the hash.
    // Passing an earlier digest as h continues from it, so two texts can be chained into one
    // digest.
    for (unsigned char c : s)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// The digest covers formatted text, so a change to the format of rows, paths or conditions alters
// it even when the tables stay the same.
struct lock_entry {
    const char *decoder;
    const char *block; // "tree", "leaf NAME" or "within N" (counted from 1)
    int fixed_rows;
    uint64_t digest;
};

#include "pla_lock.inc"

// Every block of a table that holds fixed rows, and the tree, as lock
// entries of the current tables.
std::vector<lock_entry> current_locks(const pla_table &t, std::vector<std::string> &names) {
    // The entries and names grow in step and are matched by index. Decoder and block stay null in
    // these entries, so readers must take the block from names.
    std::vector<lock_entry> out;
    auto add = [&](const std::string &block, int rows, uint64_t digest) {
        names.push_back(block);
        out.push_back({.decoder = nullptr, .block = nullptr, .fixed_rows = rows, .digest = digest});
    };
    std::string tree;
    // The closed mark is part of the hashed text, so closing a leaf changes the tree digest and
    // needs a new lock, although no path has moved.
    for (const pla_leaf &leaf : t.leaves)
        tree += leaf.name + " " + pla_format_path(leaf.path) + (leaf.closed ? " closed\n" : "\n");
    add("tree", 0, fnv(tree));
    // Designed rows are skipped, so adding them leaves the digest alone. The order of the fixed
    // rows matters, because their texts are joined before hashing.
    auto rows_digest = [&](const std::vector<pla_row> &rows, int &count) {
        std::string s;
        count = 0;
        for (const pla_row &r : rows)
            if (r.fixed) {
                s += pla_format_row(r, t.words) + "\n";
                count++;
            }
        return fnv(s);
    };
    for (const pla_leaf &leaf : t.leaves) {
        int count;
        // The rows written under the leaf are hashed here, not the placed ones. Otherwise a fixed
        // within row would alter the digest of every leaf it reaches.
        uint64_t d = rows_digest(leaf.rows, count);
        if (count)
            add("leaf " + leaf.name, count, d);
    }
    for (size_t k = 0; k < t.scopes.size(); k++) {
        int count;
        uint64_t d = rows_digest(t.scopes[k].rows, count);
        // The condition is hashed on top of the row digest, so moving the same rows under another
        // condition is noticed. Blocks are numbered by position, so inserting a within block
        // renames those after it.
        if (count)
            add("within " + std::to_string(k + 1), count, fnv(pla_format_cond(t.scopes[k].cond), d));
    }
    return out;
}

TEST(PlaFigures, FixedRowsAndTreesAreUnchanged) {
    for (const char *name : pla_names) {
        std::vector<std::string> blocks;
        std::vector<lock_entry> now = current_locks(pla_fixture_table(name), blocks);
        size_t locked = 0;
        for (const lock_entry &e : pla_locks) {
            if (std::string(e.decoder) != name)
                continue;
            locked++;
            size_t k = 0;
            while (k < blocks.size() && blocks[k] != e.block)
                k++;
            // Without this exit the comparison below would read past the end of now.
            if (k == blocks.size()) {
                ADD_FAILURE() << name << " " << e.block << ": its fixed rows are gone";
                continue;
            }
            EXPECT_TRUE(now[k].fixed_rows == e.fixed_rows && now[k].digest == e.digest)
                << name << " " << e.block << ": fixed rows or tree changed";
        }
        // The loop above finds locks whose block is gone or changed. Comparing the counts finds
        // the opposite case, a block with fixed rows that has no lock.
        EXPECT_EQ(locked, now.size()) << name << ": fixed rows in a block that is not locked";
        // Setting the variable, even to an empty value, prints the current entries as initialisers
        // of lock_entry, with the block names that now itself does not carry.
        if (std::getenv("PLA_PRINT_LOCKS"))
            for (size_t k = 0; k < now.size(); k++)
                std::printf("    {\"%s\", \"%s\", %d, 0x%016llxull},\n", name, blocks[k].c_str(), now[k].fixed_rows,
                            static_cast<unsigned long long>(now[k].digest));
    }
}

} // namespace
