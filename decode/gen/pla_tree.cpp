// A decoder's tree: group lines in nested notation expanded into leaf
// paths, the paths checked to form one complete binary tree in tree order,
// and the within rows placed in the leaves whose paths they fit.
#include <algorithm>
#include <cctype>

#include "decode/gen/pla_tree.h"

namespace {

// Three passes work on one pla_table: expanding group lines appends to t.leaves, building turns
// the leaves into t.tree, and placing fills each leaf's placed rows. The builder reads the leaves
// by position, so the expander emits them in the order the builder demands, set branch before
// clear branch. Errors in the input go through fail_at, which puts file, line and message into
// err, and the first one ends the pass, leaving the table partly filled.
bool fail_at(const pla_table &t, int line, const std::string &msg, std::string &err) {
    err = t.file + ":" + std::to_string(line) + ": " + msg;
    return false;
}

// ---- nested notation ----

struct nest_item {
    // The value of the test stays open here; expand fills it in once for each way.
    pla_step test;
    bool branches = false;
    std::vector<nest_item> zero, one; // what follows where clear / set
};

// Recursive descent: seq reads items, and item calls seq again for each branch. The text and the
// table are held by reference and must outlive the parser.
struct nest_parser {
    const std::string &s;
    size_t pos = 0;
    const pla_table &t;
    std::string msg;

    void skip() {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
            pos++;
    }
    // Spaces are skipped before a token but not inside it, so "0 :" does not match "0:". On a
    // mismatch pos has passed the spaces only.
    bool eat(const char *tok) {
        skip();
        size_t n = std::char_traits<char>::length(tok);
        if (s.compare(pos, n, tok) != 0)
            return false;
        pos += n;
        return true;
    }
    bool item(nest_item &it) {
        skip();
        if (pos >= s.size() || (s[pos] != 'I' && s[pos] != 'S'))
            return bad("expected a bit such as I16 or S5");
        it.test.state = s[pos++] == 'S';
        int bit = 0, digits = 0;
        // Three digits at most keep the number below 1000. A fourth stays unread: "I0161" gives
        // bit 16, and the left-over 1 then fails as unexpected text.
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && digits < 3) {
            bit = bit * 10 + (s[pos++] - '0');
            digits++;
        }
        // Valid bits run from 0 to width - 1, so a width of 20 ends at I19.
        if (digits == 0 || bit >= (it.test.state ? t.state_width : t.insn_width))
            return bad("bit number missing or beyond the input's width");
        it.test.bit = bit;
        // Without a bracket both ways of the test go on with the next item of the sequence.
        if (!eat("("))
            return true;
        it.branches = true;
        // The clear branch must be written first, and neither may be empty, because seq needs at
        // least one item.
        if (!eat("0:") || !seq(it.zero) || !eat(";") || !eat("1:") || !seq(it.one) || !eat(")"))
            return bad("expected (0: ...; 1: ...)");
        return true;
    }
    bool seq(std::vector<nest_item> &out) {
        do {
            // The item is added before it is parsed, so a failed parse leaves a half-filled last
            // item; the caller drops the whole list then.
            out.emplace_back();
            if (!item(out.back()))
                return false;
        } while (eat(","));
        return true;
    }
    // The first message wins. The innermost failure is met first, so the outer calls that fail
    // after it do not replace its more exact text.
    bool bad(const std::string &m) {
        if (msg.empty())
            msg = m + " at column " + std::to_string(pos + 1) + " of the tree";
        return false;
    }
};

// Paths of `items`, set branch first: the first item's test, then its
// branch (if any) followed by the rest of the sequence.
void expand(const std::vector<nest_item> &items, size_t k, std::vector<pla_step> &path,
            std::vector<std::vector<pla_step>> &out) {
    // The end of the sequence is a leaf, and the path so far is its full list of tests.
    if (k == items.size()) {
        out.push_back(path);
        return;
    }
    const nest_item &it = items[k];
    // Value 1 comes first to give the order that build checks. For "I16(0: S1; 1: S2), S3" the
    // paths start I16=1, S2=1, S3=1, then S3=0, and there are 8 in all.
    for (int v = 1; v >= 0; v--) {
        pla_step st = it.test;
        st.value = v;
        path.push_back(st);
        if (it.branches) {
            // A branch is continued by the items after the bracket, so both are joined into a new
            // list that is walked from its start.
            std::vector<nest_item> cont = v ? it.one : it.zero;
            cont.insert(cont.end(), items.begin() + static_cast<long>(k) + 1, items.end());
            expand(cont, 0, path, out);
        } else {
            expand(items, k + 1, path, out);
        }
        // The path is shared by the whole recursion and must be as it was before the other value
        // is tried.
        path.pop_back();
    }
}

// ---- tree ----

bool same_test(const pla_step &a, const pla_step &b) { return a.state == b.state && a.bit == b.bit; }

std::string test_name(const pla_step &s) { return (s.state ? "S" : "I") + std::to_string(s.bit); }

// Node for leaves [lo, hi), which share their first `depth` tests.
int build(pla_table &t, size_t lo, size_t hi, size_t depth, std::string &err) {
    // The range must hold at least one leaf; the split check below ensures this for the recursive
    // calls.
    const pla_leaf &first = t.leaves[lo];
    // The node is kept as an index because the recursion grows t.tree and may move its elements. A
    // parent is added before its children, so the root is node 0.
    int node = static_cast<int>(t.tree.size());
    t.tree.emplace_back();
    // The other leaves share this whole path, so they would lie inside this leaf's region.
    if (first.path.size() == depth) {
        if (hi - lo != 1) {
            fail_at(t, t.leaves[lo + 1].line,
                    "leaf " + t.leaves[lo + 1].name + " lies in the region of leaf " + first.name, err);
            return -1;
        }
        t.tree[node].leaf = static_cast<int>(lo);
        return node;
    }
    const pla_step &test = first.path[depth];
    size_t split = lo;
    for (size_t k = lo; k < hi; k++) {
        const pla_leaf &l = t.leaves[k];
        // The length is checked first, since a path that ends here has no step at this depth to
        // compare.
        if (l.path.size() <= depth || !same_test(l.path[depth], test)) {
            fail_at(t, l.line,
                    "leaf " + l.name + " must test " + test_name(test) + " here, as leaf " + first.name + " does",
                    err);
            return -1;
        }
        if (l.path[depth].value == 1) {
            // Leaves with the bit set must form an unbroken front part. With values 1, 1, 0, 1
            // from lo = 4, split stops at 6, and the set leaf at 7 no longer matches it.
            if (split != k) {
                fail_at(t, l.line, "leaf " + l.name + " is out of tree order (set branch first)", err);
                return -1;
            }
            split = k + 1;
        }
    }
    // Each inner node needs leaves on both sides; an empty side is a gap in the tree.
    if (split == lo || split == hi) {
        fail_at(t, first.line,
                "no leaf where " + test_name(test) + (split == lo ? " is set" : " is clear") +
                    " below this path: the leaves do not cover every input",
                err);
        return -1;
    }
    int one = build(t, lo, split, depth + 1, err);
    if (one < 0)
        return -1;
    int zero = build(t, split, hi, depth + 1, err);
    if (zero < 0)
        return -1;
    t.tree[node].test = test;
    t.tree[node].child[1] = one;
    t.tree[node].child[0] = zero;
    return node;
}

// Sharing a tested bit is enough, whatever value each side wants.
bool tests_bit(const pla_cond &c, const pla_cond &fixed) {
    return (c.insn_mask & fixed.insn_mask) || (c.state_mask & fixed.state_mask);
}

// The match bits go together with the mask bits: mask 1100 and match 0100 without mask 0100 leave
// mask 1000 and match 0000. A match bit left outside the mask could never be met. Values are not
// compared, so the two conditions must already agree.
pla_cond without(const pla_cond &c, const pla_cond &fixed) {
    return {.insn_mask = c.insn_mask & ~fixed.insn_mask,
            .insn_match = c.insn_match & ~fixed.insn_mask,
            .state_mask = c.state_mask & ~fixed.state_mask,
            .state_match = c.state_match & ~fixed.state_mask};
}

// A placed within row adds nothing when another row of the leaf fires
// whenever it does and sets at least its bits.
bool covered(const std::vector<pla_row> &rows, size_t k) {
    for (size_t j = 0; j < rows.size(); j++) {
        if (j == k || !pla_cond_implies(rows[k].cond, rows[j].cond) ||
            !pla_effect_covers(rows[j].effect, rows[k].effect))
            continue;
        // Identical rows cover each other, so position decides: the earlier copy covers the later
        // one and stays.
        bool same = pla_cond_implies(rows[j].cond, rows[k].cond) && rows[j].effect == rows[k].effect;
        if (!same || j < k || rows[j].scope < 0)
            return true;
    }
    return false;
}

} // namespace

bool pla_expand_groups(pla_table &t, const std::vector<pla_group_line> &groups, std::string &err) {
    if (t.insn_width < 20)
        return fail_at(t, groups[0].line, "group lines test I19-I17: the instruction input needs 20 bits", err);
    // Groups may be written in any order; their leaves go in tree order.
    std::vector<const pla_group_line *> order;
    for (const pla_group_line &g : groups)
        order.push_back(&g);
    // For three binary digits, descending text order is set branch first: "111" leads and "000"
    // ends. Equal groups keep their written order.
    std::stable_sort(order.begin(), order.end(),
                     [](const pla_group_line *a, const pla_group_line *b) { return a->bits > b->bits; });
    for (const pla_group_line *gp : order) {
        const pla_group_line &g = *gp;
        nest_parser p{.s = g.notation, .t = t};
        std::vector<nest_item> items;
        bool ok = p.seq(items);
        p.skip();
        // A parse can succeed and still stop early; then msg is empty and the left-over text is
        // the error.
        if (!ok || p.pos != g.notation.size())
            return fail_at(t, g.line, p.msg.empty() ? "unexpected text after the tree" : p.msg, err);
        std::vector<pla_step> prefix;
        // The first digit is I19: "101" gives I19=1, I18=0, I17=1.
        for (int k = 0; k < 3; k++)
            prefix.push_back({.state = false, .bit = 19 - k, .value = g.bits[k] - '0'});
        std::vector<std::vector<pla_step>> paths;
        expand(items, 0, prefix, paths);
        for (const std::vector<pla_step> &path : paths) {
            // The prefix is part of the path, so testing I19, I18 or I17 again in the notation is
            // refused too. A repeated test would otherwise yield paths that want one bit both set
            // and clear.
            for (size_t a = 0; a < path.size(); a++)
                for (size_t b = a + 1; b < path.size(); b++)
                    if (same_test(path[a], path[b]))
                        return fail_at(t, g.line, "a path tests " + test_name(path[a]) + " twice", err);
            pla_leaf leaf;
            leaf.name = "L" + std::to_string(t.leaves.size() + 1);
            leaf.path = path;
            leaf.closed = g.closed;
            leaf.line = g.line;
            t.leaves.push_back(leaf);
        }
    }
    return true;
}

// Success is node 0, the root's index in the tree just cleared; a failure gives -1.
bool pla_build_tree(pla_table &t, std::string &err) {
    t.tree.clear();
    return build(t, 0, t.leaves.size(), 0, err) == 0;
}

bool pla_place_rows(pla_table &t, std::string &err) {
    // Rows get their scope index before any leaf is filled, because the copies made below carry it
    // along.
    for (size_t s = 0; s < t.scopes.size(); s++) {
        pla_scope &sc = t.scopes[s];
        for (pla_row &r : sc.rows) {
            if (tests_bit(r.cond, sc.cond))
                return fail_at(t, r.line, "the row tests a bit that its within line fixes", err);
            r.scope = static_cast<int>(s);
        }
    }
    for (pla_leaf &leaf : t.leaves) {
        pla_cond path = pla_path_cond(leaf.path);
        for (const pla_row &r : leaf.rows)
            if (tests_bit(r.cond, path))
                return fail_at(t, r.line, "the row tests a bit that the path of leaf " + leaf.name + " fixes", err);
        leaf.placed = leaf.rows;
        // The leaf's own rows stay in front, and this count marks where the droppable within rows
        // begin.
        size_t own = leaf.placed.size();
        for (const pla_scope &sc : t.scopes)
            for (const pla_row &r : sc.rows) {
                pla_cond whole, here;
                // The result needs no test: the first loop has shown that the row and its within
                // line share no bit.
                pla_cond_and(sc.cond, r.cond, whole);
                // A row whose condition contradicts the path can never fire in this leaf.
                if (!pla_cond_and(whole, path, here))
                    continue;
                pla_row p = r;
                // Reaching the leaf already proves the path's bits, so only the remaining ones are
                // kept to test.
                p.cond = without(whole, path);
                leaf.placed.push_back(p);
            }
        // Walking backwards keeps the indexes still to come valid after an erase. With 5 placed
        // rows and 2 own ones, k takes 4, 3 and 2.
        for (size_t k = leaf.placed.size(); k-- > own;)
            if (covered(leaf.placed, k))
                leaf.placed.erase(leaf.placed.begin() + static_cast<long>(k));
    }
    return true;
}
