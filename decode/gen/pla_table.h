// The decoder tables as data: what pla_gen turns into the C++ decoders of
// decode/pla.h, and what the tests check and evaluate on their own.
//
// One decoder per file; "#" starts a comment.
//
//   decoder b1              the C++ names become pla_decode_b1 and pla_or_b1
//   result 64               result width: 64 or 96 bits
//   insn 20                 width of the instruction input in bits
//   state 10                width of the state input in bits
//
//   leaf L21 I19=1 I18=1 S4=0 I17=0 I15=1 I14=0 I7=0 closed
//     fixed S 201/201 -> w1 00000400
//     fixed I 2800/2800 and S 201/001 -> w0 00000001
//     designed I 40/00 and S 200/200 -> 00000008:00000040
//
//   group 001 S12, I10, S5 (0: I7; 1: S4) closed
//
//   within I 80000/00000 and S 600/600
//     fixed S 1ee/000 -> w0 00601800
//
// In is bit n of the instruction input, Sn bit n of the state input.  A
// condition is "always", "I mask/match", "S mask/match" or both joined by
// "and"; it holds when (input AND mask) equals match.  An effect ORs one
// word ("w1 00000400") or a whole constant (words joined by ":", w0 first).
//
// A tree is given by its leaves' paths, in tree order (at every test the
// leaves with the bit set come before those with it clear), or, for a
// decoder whose first three levels test I19, I18 and I17 on every path, by
// one group line per value of those bits in nested notation:
//   "A, B"            test A, then B on both branches
//   "A (0: x; 1: y)"  test A, then go on with x where clear and y where set
// Group leaves are named L1, L2, ... in tree order.
//
// A leaf's own rows follow its leaf line.  Rows under "within" hold wherever
// scope and row both hold: each is placed in every leaf whose path does not
// contradict it, restricted to the bits the path leaves open; a placement
// that another row of the same leaf already covers is left out.
//
// "fixed" rows are given with the decoder's design and never change;
// "designed" rows are added instruction family by family.  "closed" marks
// a leaf (or every leaf of a group) whose rows are all given: no designed
// row may join it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A term condition, or a path as a condition.  Match bits lie in the mask.
struct pla_cond {
    uint32_t insn_mask = 0, insn_match = 0;
    uint32_t state_mask = 0, state_match = 0;
    friend bool operator==(const pla_cond &, const pla_cond &) = default;
};

// A constant ORed into the result: w[0..2], w[2] unused in 64-bit decoders.
struct pla_effect {
    uint32_t w[3] = {0, 0, 0};
    friend bool operator==(const pla_effect &, const pla_effect &) = default;
};

struct pla_row {
    pla_cond cond;
    pla_effect effect;
    bool fixed = false; // given with the design, as opposed to designed
    int line = 0;       // line in the data file
    int scope = -1;     // -1: written under its leaf; else the within block
};

// One test on a path: bit `bit` of the state (or instruction) input has
// the value `value`.
struct pla_step {
    bool state = false;
    int bit = 0;
    int value = 0;
    friend bool operator==(const pla_step &, const pla_step &) = default;
};

struct pla_leaf {
    std::string name;
    std::vector<pla_step> path; // tests from the root, in tree order
    bool closed = false;
    int line = 0;
    std::vector<pla_row> rows;   // written under the leaf
    std::vector<pla_row> placed; // its own rows, then the within rows placed here
};

struct pla_scope {
    pla_cond cond;
    int line = 0;
    std::vector<pla_row> rows; // conditions as written (without the scope)
};

// Tree node: an internal node tests one bit (child[1] where set, child[0]
// where clear); a leaf node has leaf >= 0.
struct pla_node {
    int leaf = -1;
    pla_step test; // value unused
    int child[2] = {-1, -1};
};

struct pla_table {
    std::string name;   // decoder name: a1 ... b3
    std::string file;   // where it was read from, for messages
    int words = 0;      // 2 or 3 result words
    int insn_width = 0; // packed input widths in bits
    int state_width = 0;
    std::vector<pla_leaf> leaves; // in tree order
    std::vector<pla_scope> scopes;
    std::vector<pla_node> tree; // tree[0] is the root
};

// Parse a table from text, build its tree and place its within rows.
// Returns false with "file:line: message" in err on any fault; the table is
// then unusable.
bool pla_parse(const std::string &text, const std::string &file, pla_table &t, std::string &err);
bool pla_load(const std::string &path, pla_table &t, std::string &err);

// Condition helpers.
pla_cond pla_path_cond(const std::vector<pla_step> &path);
bool pla_cond_and(const pla_cond &a, const pla_cond &b, pla_cond &out); // false: contradictory
bool pla_cond_implies(const pla_cond &a, const pla_cond &b);          // every input meeting a meets b
bool pla_effect_covers(const pla_effect &big, const pla_effect &small);
int pla_effect_word_count(const pla_effect &e); // words with a bit set

// Canonical text, as written in the data files.
std::string pla_format_cond(const pla_cond &c);
std::string pla_format_effect(const pla_effect &e, int words);
std::string pla_format_path(const std::vector<pla_step> &path);
std::string pla_format_row(const pla_row &r, int words); // "fixed <cond> -> <effect>"
