// The figures that the decoders' design gives for the original tables:
// counts, masks, tested bits and leaf lists.  The transcription test
// recomputes each from the tables in decode/tables; the structural checker
// takes the masks and tested bits as hard limits.  Counts of terms and of
// constants describe the original tables and bind only where a leaf is
// complete (closed).
#pragma once

#include <cstdint>
#include <string>

#include "decode/gen/pla_table.h"

// The braced initialisers in pla_figures name these fields, and C++ requires them in declaration
// order, so moving a field here means moving it in all the entries. A field that an entry leaves
// out becomes zero without a compile error, which would read as a real count or as an empty mask.
struct pla_decoder_figures {
    // The key that pla_find_figures compares. The entries stand in the same order as pla_names,
    // first stage before second.
    const char *name;
    // `leaves` includes the empty ones: the 116 leaves of b1 contain the ten zeros of
    // pla_b1_leaf_terms, whose entries add up to its 770 terms and peak at 28 for L32. `vectors`
    // is not a count of terms and must not be mixed up with vector_effects below: b3 has 194 of
    // the one and 2470 of the other.
    int leaves, terms, vectors, largest_leaf, empty_leaves;
    // Depth is the number of bits tested on the way to a leaf. Where both limits agree the tree is
    // full, so the leaf count follows: depth 7 gives b2 its 2^7 = 128 leaves, and depth 6 gives b3
    // its 64. Where they differ the larger one is only a ceiling, as with the 116 leaves of b1
    // against 128.
    int depth_min, depth_max;
    // Each term falls into exactly one of these four classes, so they must add up to `terms`: for
    // b1, 21 + 89 + 325 + 335 = 770. A change to one count therefore needs a matching change in
    // another class or in the total.
    int always, insn_only, state_only, both; // terms by condition
    // A second, independent split of the same terms, again adding up to the total: for b1, 453 +
    // 317 = 770.
    int one_word, vector_effects;            // terms by effect
    // A hard limit for fixed and designed rows alike. A zero third word, as in a1, a2, b1 and b2,
    // means that no row may set anything there. Clear bits inside a used word count too: w0 of b3
    // is fffffddf, so bits 5 and 9 are never set by that decoder.
    pla_effect or_mask;                      // every bit the decoder can set
    // An input bit outside this mask cannot change the result. For a1 and a2 the mask is 0fffc, so
    // I0 and I1 have no influence; the class property test confirms this by clearing both bits and
    // comparing the results.
    uint32_t insn_bits;                      // instruction input bits tested
    // The masks widen along the pipeline: three state bits for the first stage, then ten for b1,
    // sixteen for b2 and eighteen for b3.
    uint32_t state_bits;                     // state input bits tested
};

// clang-format off
inline constexpr pla_decoder_figures pla_figures[] = {
    {.name = "a1", .leaves = 41,  .terms = 104,  .vectors = 37,  .largest_leaf = 14,  .empty_leaves = 10, .depth_min = 2, .depth_max = 7,
     .always = 14, .insn_only = 80,  .state_only = 8,    .both = 2,    .one_word = 26,   .vector_effects = 78,
     .or_mask = {{0xbdfbef82, 0x00003f9d, 0}},          .insn_bits = 0x0fffc, .state_bits = 0x7},
    {.name = "a2", .leaves = 26,  .terms = 45,   .vectors = 3,   .largest_leaf = 4,   .empty_leaves = 6,  .depth_min = 1, .depth_max = 7,
     .always = 15, .insn_only = 20,  .state_only = 10,   .both = 0,    .one_word = 37,   .vector_effects = 8,
     .or_mask = {{0x11e00402, 0x00000078, 0}},          .insn_bits = 0x0fffc, .state_bits = 0x7},
    {.name = "a3", .leaves = 40,  .terms = 92,   .vectors = 5,   .largest_leaf = 5,   .empty_leaves = 1,  .depth_min = 3, .depth_max = 7,
     .always = 70, .insn_only = 10,  .state_only = 12,   .both = 0,    .one_word = 65,   .vector_effects = 27,
     .or_mask = {{0x000002e1, 0x42000002, 0x00001004}}, .insn_bits = 0x03fff, .state_bits = 0x7},
    {.name = "b1", .leaves = 116, .terms = 770,  .vectors = 45,  .largest_leaf = 28,  .empty_leaves = 10, .depth_min = 4, .depth_max = 7,
     .always = 21, .insn_only = 89,  .state_only = 325,  .both = 335,  .one_word = 453,  .vector_effects = 317,
     .or_mask = {{0xfffffffd, 0x00003f77, 0}},          .insn_bits = 0xffcf0, .state_bits = 0x3ff},
    {.name = "b2", .leaves = 128, .terms = 1432, .vectors = 48,  .largest_leaf = 44,  .empty_leaves = 0,  .depth_min = 7, .depth_max = 7,
     .always = 12, .insn_only = 33,  .state_only = 896,  .both = 491,  .one_word = 629,  .vector_effects = 803,
     .or_mask = {{0xfffffffd, 0x0000007f, 0}},          .insn_bits = 0xfffff, .state_bits = 0xffff},
    {.name = "b3", .leaves = 64,  .terms = 3647, .vectors = 194, .largest_leaf = 124, .empty_leaves = 0,  .depth_min = 6, .depth_max = 6,
     .always = 0,  .insn_only = 583, .state_only = 1405, .both = 1659, .one_word = 1177, .vector_effects = 2470,
     .or_mask = {{0xfffffddf, 0xfdfffffd, 0x001fffff}}, .insn_bits = 0xfffff, .state_bits = 0x3ffff},
};
// clang-format on

inline const pla_decoder_figures *pla_find_figures(const std::string &name) {
    // The comparison is by content, since `name` is a std::string, so any spelling of the key
    // works whatever its storage. The entries are static, so the returned pointer stays valid and
    // must not be freed.
    for (const pla_decoder_figures &f : pla_figures)
        if (name == f.name)
            return &f;
    // An unknown name is not reported here; the caller has to test for null before using the
    // result.
    return nullptr;
}

// b1: terms per leaf, L1 to L116 (0 marks the empty leaves).
inline constexpr int pla_b1_leaf_terms[116] = {
    2, 7, 1, 2, 4, 9, 2, 2, 2, 7, 1, 2, 3, 8, 3, 1, 0, 1, 2, 2, 3, 0, 16, 6, 15, 5, 4, 4, 2, 4, 21, 28,
    15, 6, 9, 8, 2, 4, 16, 15, 14, 4, 16, 7, 19, 9, 10, 10, 9, 9, 3, 3, 4, 0, 17, 16, 5, 9, 15, 14, 9,
    3, 9, 8, 3, 0, 14, 3, 20, 15, 14, 6, 13, 5, 1, 0, 6, 3, 15, 5, 22, 17, 9, 8, 2, 4, 8, 2, 10, 4, 9,
    7, 2, 3, 2, 2, 3, 3, 1, 1, 0, 9, 11, 2, 4, 8, 10, 2, 3, 2, 0, 0, 4, 0, 7, 0};

// b2: its groups (values of I19-I17), the bits its tree tests, and the
// terms per group: in all, and the fewest and most in one leaf.
struct pla_b2_group_figures {
    // The three digits are I19, I18 and I17 in that order, and the entries are sorted by them, so
    // the index of an entry equals its value: "101" stands at index 5.
    const char *bits;
    // `least` and `most` bound a single leaf, while `terms` covers the whole group. A full tree of
    // depth 7 leaves four more tests below the three group bits, hence 16 leaves in a group. Group
    // 111 shows how the figures fit: 16 leaves with 1 to 5 terms can hold 16 to 80, and it has 52.
    int terms, least, most;
};
// The groups cover all of b2, so their terms must add up to its total: 149 + 128 + 200 + 266 + 257
// + 225 + 155 + 52 = 1432. The largest `most`, 44 in group 011, is the decoder's largest_leaf, and
// no `least` is zero, in agreement with its empty_leaves of 0.
inline constexpr pla_b2_group_figures pla_b2_groups[] = {
    {.bits = "000", .terms = 149, .least = 2, .most = 28}, {.bits = "001", .terms = 128, .least = 2, .most = 11},
    {.bits = "010", .terms = 200, .least = 6, .most = 29}, {.bits = "011", .terms = 266, .least = 2, .most = 44},
    {.bits = "100", .terms = 257, .least = 2, .most = 37}, {.bits = "101", .terms = 225, .least = 2, .most = 42},
    {.bits = "110", .terms = 155, .least = 2, .most = 26}, {.bits = "111", .terms = 52, .least = 1, .most = 5},
};
// A union over all groups, not the tests of one path: it has twelve bits and the state mask below
// eight more, while a single path tests seven. The rows may test further bits, so this mask is
// narrower than the insn_bits of b2, which is fffff.
inline constexpr uint32_t pla_b2_tree_insn_bits = 0xff4e0;  // I5-I7, I10, I12-I19
// S1 and S2 are absent, so the tree cannot separate inputs by them; only the conditions of rows
// can.
inline constexpr uint32_t pla_b2_tree_state_bits = 0x11f9;  // S0, S3-S8, S12

// b3, per leaf.  `values`: for leaves 0-31 the values of instruction bits
// 19-16 that reach the leaf; for leaves 32-63 the pattern of bits 19-16, the
// other instruction bit tested and the pattern of state bits 10-8.
// state_only is -1 where not given.  insn_bits and state_bits: the bits
// that the leaf's rows may test.
struct pla_b3_leaf_figures {
    // Equal to the position in pla_b3_leaves, so the array can be indexed by leaf number as long
    // as the entries stay sorted and complete.
    int leaf;
    // In the pattern form x marks a bit the path leaves open and a dash means that no other
    // instruction bit is tested. Each pattern fixes six bits, the depth of the tree: "0000 bit 7 =
    // 1 1xx" fixes I19-I16, I7 and S10. In the list form two values show the open bit: 0xD and 0xF
    // for leaf 18 differ in I17, which its rows may then test.
    const char *values;
    // Here `vectors` does count terms: those whose effect is not a single word w0 or w2. The three
    // parts add up to `terms`, as 29 + 4 + 13 = 46 in leaf 4, and the `terms` of all 64 leaves add
    // up to the 3647 of b3. A state_only of -1 has to be skipped, not compared as a count.
    int terms, state_only, vectors, w0, w2;
    // Tighter than the masks of the whole decoder, and without the bits that the path has already
    // settled. Leaf 4 is reached only with I19-I16 = 1101, and its insn_bits f8c0 holds none of
    // those four. An open bit need not appear either: leaf 12 is reached by 0x8 and 0x9, but 4cc0
    // lacks bit 16, so its rows may not tell the two apart.
    uint32_t insn_bits, state_bits;
};
// clang-format off
inline constexpr pla_b3_leaf_figures pla_b3_leaves[64] = {
    {.leaf = 0, .values = "0xE, 0xF", .terms = 16, .state_only = 12, .vectors = 14, .w0 = 0, .w2 = 2, .insn_bits = 0x10000, .state_bits = 0x28ef},
    {.leaf = 1, .values = "0xE, 0xF", .terms = 11, .state_only = 7, .vectors = 5, .w0 = 4, .w2 = 2, .insn_bits = 0x10000, .state_bits = 0x00ef},
    {.leaf = 2, .values = "0xE, 0xF", .terms = 6, .state_only = 2, .vectors = 4, .w0 = 0, .w2 = 2, .insn_bits = 0x10000, .state_bits = 0x00e3},
    {.leaf = 3, .values = "0xE, 0xF", .terms = 19, .state_only = 15, .vectors = 12, .w0 = 5, .w2 = 2, .insn_bits = 0x10000, .state_bits = 0x80ef},
    {.leaf = 4, .values = "0xD", .terms = 46, .state_only = 19, .vectors = 29, .w0 = 4, .w2 = 13, .insn_bits = 0xf8c0, .state_bits = 0x39ef},
    {.leaf = 5, .values = "0xD", .terms = 44, .state_only = 17, .vectors = 26, .w0 = 5, .w2 = 13, .insn_bits = 0xf8c0, .state_bits = 0x91ef},
    {.leaf = 6, .values = "0xC", .terms = 47, .state_only = 19, .vectors = 27, .w0 = 9, .w2 = 11, .insn_bits = 0xfff0, .state_bits = 0x239ef},
    {.leaf = 7, .values = "0xC", .terms = 45, .state_only = 17, .vectors = 24, .w0 = 10, .w2 = 11, .insn_bits = 0xfff0, .state_bits = 0x291ef},
    {.leaf = 8, .values = "0xA, 0xB", .terms = 71, .state_only = 36, .vectors = 51, .w0 = 10, .w2 = 10, .insn_bits = 0x10cff, .state_bits = 0x2bbef},
    {.leaf = 9, .values = "0xA, 0xB", .terms = 42, .state_only = 36, .vectors = 30, .w0 = 9, .w2 = 3, .insn_bits = 0x10080, .state_bits = 0xabef},
    {.leaf = 10, .values = "0xA, 0xB", .terms = 37, .state_only = 19, .vectors = 25, .w0 = 5, .w2 = 7, .insn_bits = 0x17c80, .state_bits = 0x39ef},
    {.leaf = 11, .values = "0xA, 0xB", .terms = 35, .state_only = 17, .vectors = 22, .w0 = 6, .w2 = 7, .insn_bits = 0x17c80, .state_bits = 0x91ef},
    {.leaf = 12, .values = "0x8, 0x9", .terms = 28, .state_only = 12, .vectors = 22, .w0 = 2, .w2 = 4, .insn_bits = 0x4cc0, .state_bits = 0x238ef},
    {.leaf = 13, .values = "0x8, 0x9", .terms = 23, .state_only = 7, .vectors = 13, .w0 = 6, .w2 = 4, .insn_bits = 0x4cc0, .state_bits = 0x210ef},
    {.leaf = 14, .values = "0x8, 0x9", .terms = 18, .state_only = 2, .vectors = 12, .w0 = 2, .w2 = 4, .insn_bits = 0x4cc0, .state_bits = 0x210e3},
    {.leaf = 15, .values = "0x8, 0x9", .terms = 31, .state_only = 15, .vectors = 20, .w0 = 7, .w2 = 4, .insn_bits = 0x4cc0, .state_bits = 0x290ef},
    {.leaf = 16, .values = "0xE, 0xF", .terms = 56, .state_only = 52, .vectors = 32, .w0 = 22, .w2 = 2, .insn_bits = 0x10000, .state_bits = 0xe8ff},
    {.leaf = 17, .values = "0xC, 0xD", .terms = 107, .state_only = 52, .vectors = 56, .w0 = 27, .w2 = 24, .insn_bits = 0x1fff0, .state_bits = 0x2f8ff},
    {.leaf = 18, .values = "0xD, 0xF", .terms = 52, .state_only = 17, .vectors = 38, .w0 = 0, .w2 = 14, .insn_bits = 0x2f8c0, .state_bits = 0x78e7},
    {.leaf = 19, .values = "0xC, 0xE", .terms = 53, .state_only = 17, .vectors = 36, .w0 = 5, .w2 = 12, .insn_bits = 0x2fff0, .state_bits = 0x278e7},
    {.leaf = 20, .values = "0xA, 0xB", .terms = 112, .state_only = 52, .vectors = 68, .w0 = 24, .w2 = 20, .insn_bits = 0x1fcff, .state_bits = 0x2f8ff},
    {.leaf = 21, .values = "0x8, 0x9", .terms = 69, .state_only = 52, .vectors = 41, .w0 = 24, .w2 = 4, .insn_bits = 0x7cc0, .state_bits = 0x2f8ff},
    {.leaf = 22, .values = "0xA, 0xB", .terms = 92, .state_only = 8, .vectors = 70, .w0 = 2, .w2 = 20, .insn_bits = 0x1fcff, .state_bits = 0x2f8e7},
    {.leaf = 23, .values = "0x8, 0x9", .terms = 49, .state_only = 8, .vectors = 43, .w0 = 2, .w2 = 4, .insn_bits = 0x17cc0, .state_bits = 0x278e7},
    {.leaf = 24, .values = "0xD, 0xF", .terms = 79, .state_only = 16, .vectors = 64, .w0 = 1, .w2 = 14, .insn_bits = 0x2fcc0, .state_bits = 0x78ef},
    {.leaf = 25, .values = "0xD, 0xF", .terms = 55, .state_only = 14, .vectors = 39, .w0 = 2, .w2 = 14, .insn_bits = 0x2fcc0, .state_bits = 0x78e7},
    {.leaf = 26, .values = "0xC, 0xE", .terms = 74, .state_only = 16, .vectors = 56, .w0 = 6, .w2 = 12, .insn_bits = 0x2fff0, .state_bits = 0x278ef},
    {.leaf = 27, .values = "0xC, 0xE", .terms = 56, .state_only = 14, .vectors = 37, .w0 = 7, .w2 = 12, .insn_bits = 0x2fff0, .state_bits = 0x278e7},
    {.leaf = 28, .values = "0xA, 0xB", .terms = 124, .state_only = 8, .vectors = 101, .w0 = 3, .w2 = 20, .insn_bits = 0x1fcff, .state_bits = 0x2f8ef},
    {.leaf = 29, .values = "0x8, 0x9", .terms = 81, .state_only = 8, .vectors = 74, .w0 = 3, .w2 = 4, .insn_bits = 0x17cc0, .state_bits = 0x278ef},
    {.leaf = 30, .values = "0xA, 0xB", .terms = 86, .state_only = 14, .vectors = 62, .w0 = 4, .w2 = 20, .insn_bits = 0x1fcff, .state_bits = 0x2f8e7},
    {.leaf = 31, .values = "0x8, 0x9", .terms = 43, .state_only = 14, .vectors = 35, .w0 = 4, .w2 = 4, .insn_bits = 0x7cc0, .state_bits = 0x278e7},
    {.leaf = 32, .values = "0111 - 11x", .terms = 35, .state_only = -1, .vectors = 27, .w0 = 4, .w2 = 4, .insn_bits = 0x04c80, .state_bits = 0x039ef},
    {.leaf = 33, .values = "0101 - 11x", .terms = 38, .state_only = -1, .vectors = 24, .w0 = 7, .w2 = 7, .insn_bits = 0x04ca0, .state_bits = 0x239ef},
    {.leaf = 34, .values = "0111 - 10x", .terms = 33, .state_only = -1, .vectors = 24, .w0 = 5, .w2 = 4, .insn_bits = 0x04c80, .state_bits = 0x091ef},
    {.leaf = 35, .values = "0101 - 10x", .terms = 36, .state_only = -1, .vectors = 21, .w0 = 8, .w2 = 7, .insn_bits = 0x04ca0, .state_bits = 0x291ef},
    {.leaf = 36, .values = "0011 - 11x", .terms = 24, .state_only = -1, .vectors = 17, .w0 = 5, .w2 = 2, .insn_bits = 0x00080, .state_bits = 0x229ef},
    {.leaf = 37, .values = "0001 - 11x", .terms = 46, .state_only = -1, .vectors = 26, .w0 = 9, .w2 = 11, .insn_bits = 0x0fff7, .state_bits = 0x229ef},
    {.leaf = 38, .values = "0011 - 10x", .terms = 22, .state_only = -1, .vectors = 14, .w0 = 6, .w2 = 2, .insn_bits = 0x00080, .state_bits = 0x281ef},
    {.leaf = 39, .values = "0001 - 10x", .terms = 44, .state_only = -1, .vectors = 23, .w0 = 10, .w2 = 11, .insn_bits = 0x0fff7, .state_bits = 0x281ef},
    {.leaf = 40, .values = "01x1 - 011", .terms = 88, .state_only = -1, .vectors = 52, .w0 = 25, .w2 = 11, .insn_bits = 0x27ca0, .state_bits = 0x2f8ff},
    {.leaf = 41, .values = "00x1 - 011", .terms = 84, .state_only = -1, .vectors = 43, .w0 = 28, .w2 = 13, .insn_bits = 0x2fff7, .state_bits = 0x2e8ff},
    {.leaf = 42, .values = "01x1 - 010", .terms = 63, .state_only = -1, .vectors = 49, .w0 = 3, .w2 = 11, .insn_bits = 0x27ce0, .state_bits = 0x278e7},
    {.leaf = 43, .values = "00x1 - 010", .terms = 59, .state_only = -1, .vectors = 40, .w0 = 6, .w2 = 13, .insn_bits = 0x2fff7, .state_bits = 0x268e7},
    {.leaf = 44, .values = "01x1 - 001", .terms = 89, .state_only = -1, .vectors = 74, .w0 = 4, .w2 = 11, .insn_bits = 0x27ce0, .state_bits = 0x278ef},
    {.leaf = 45, .values = "00x1 - 001", .terms = 85, .state_only = -1, .vectors = 65, .w0 = 7, .w2 = 13, .insn_bits = 0x2fff7, .state_bits = 0x278ef},
    {.leaf = 46, .values = "01x1 - 000", .terms = 62, .state_only = -1, .vectors = 46, .w0 = 5, .w2 = 11, .insn_bits = 0x27ca0, .state_bits = 0x278e7},
    {.leaf = 47, .values = "00x1 - 000", .terms = 58, .state_only = -1, .vectors = 37, .w0 = 8, .w2 = 13, .insn_bits = 0x2fff7, .state_bits = 0x268e7},
    {.leaf = 48, .values = "0110 - 11x", .terms = 46, .state_only = -1, .vectors = 30, .w0 = 4, .w2 = 12, .insn_bits = 0x0c8b0, .state_bits = 0x139ef},
    {.leaf = 49, .values = "0110 - 10x", .terms = 44, .state_only = -1, .vectors = 27, .w0 = 5, .w2 = 12, .insn_bits = 0x0c8b0, .state_bits = 0x191ef},
    {.leaf = 50, .values = "0100 - 11x", .terms = 40, .state_only = -1, .vectors = 24, .w0 = 7, .w2 = 9, .insn_bits = 0x0e0e0, .state_bits = 0x229ef},
    {.leaf = 51, .values = "0100 - 10x", .terms = 38, .state_only = -1, .vectors = 21, .w0 = 8, .w2 = 9, .insn_bits = 0x0e0e0, .state_bits = 0x281ef},
    {.leaf = 52, .values = "0010 - 11x", .terms = 27, .state_only = -1, .vectors = 18, .w0 = 6, .w2 = 3, .insn_bits = 0x00880, .state_bits = 0x229ef},
    {.leaf = 53, .values = "0010 - 10x", .terms = 25, .state_only = -1, .vectors = 15, .w0 = 7, .w2 = 3, .insn_bits = 0x00880, .state_bits = 0x281ef},
    {.leaf = 54, .values = "0000 bit 7 = 1 1xx", .terms = 48, .state_only = -1, .vectors = 33, .w0 = 9, .w2 = 6, .insn_bits = 0x0ff7f, .state_bits = 0x0abef},
    {.leaf = 55, .values = "0000 bit 7 = 0 1xx", .terms = 77, .state_only = -1, .vectors = 43, .w0 = 16, .w2 = 18, .insn_bits = 0x0ff7f, .state_bits = 0x3bbef},
    {.leaf = 56, .values = "0xx0 bit 7 = 1 011", .terms = 82, .state_only = -1, .vectors = 44, .w0 = 24, .w2 = 14, .insn_bits = 0x6ff7f, .state_bits = 0x3e8ff},
    {.leaf = 57, .values = "0xx0 bit 7 = 1 010", .terms = 53, .state_only = -1, .vectors = 37, .w0 = 2, .w2 = 14, .insn_bits = 0x6ff7f, .state_bits = 0x368e7},
    {.leaf = 58, .values = "01x0 bit 7 = 0 01x", .terms = 108, .state_only = -1, .vectors = 70, .w0 = 23, .w2 = 15, .insn_bits = 0x2f870, .state_bits = 0x3f9ff},
    {.leaf = 59, .values = "00x0 bit 7 = 0 01x", .terms = 121, .state_only = -1, .vectors = 70, .w0 = 31, .w2 = 20, .insn_bits = 0x2ff7f, .state_bits = 0x3f9ff},
    {.leaf = 60, .values = "01x0 - 001", .terms = 96, .state_only = -1, .vectors = 71, .w0 = 4, .w2 = 21, .insn_bits = 0x2fcf0, .state_bits = 0x378ef},
    {.leaf = 61, .values = "01x0 - 000", .terms = 75, .state_only = -1, .vectors = 49, .w0 = 5, .w2 = 21, .insn_bits = 0x2fcf0, .state_bits = 0x378e7},
    {.leaf = 62, .values = "00x0 bit 11 = 1 00x", .terms = 74, .state_only = -1, .vectors = 65, .w0 = 4, .w2 = 5, .insn_bits = 0x2c4fc, .state_bits = 0x279ef},
    {.leaf = 63, .values = "00x0 bit 11 = 0 00x", .terms = 120, .state_only = -1, .vectors = 83, .w0 = 11, .w2 = 26, .insn_bits = 0x2f7ff, .state_bits = 0x3f9ef},
};
// clang-format on

// b3: the tests on the way into each group of leaves, in tree order.
struct pla_b3_group_figures {
    // Both ends belong to the group. Its size follows from the prefix: four tests out of six leave
    // two, hence 4 leaves, and three tests leave 8, as for leaves 32-39.
    int first, last;
    // The order of the tests matters, not just their set: for leaves 0-31 the tree asks S10 right
    // after I19 and before I18 and I17, so sorting the text by bit number would describe another
    // tree.
    const char *prefix;
};
// The ranges follow each other without gap or overlap from 0 to 63: ten groups of 4 leaves and
// three of 8. A changed prefix moves the border of its group and so that of a neighbour as well.
inline constexpr pla_b3_group_figures pla_b3_groups[] = {
    {.first = 0,  .last = 3,  .prefix = "I19=1 S10=1 I18=1 I17=1"}, {.first = 4,  .last = 7,  .prefix = "I19=1 S10=1 I18=1 I17=0"},
    {.first = 8,  .last = 11, .prefix = "I19=1 S10=1 I18=0 I17=1"}, {.first = 12, .last = 15, .prefix = "I19=1 S10=1 I18=0 I17=0"},
    {.first = 16, .last = 19, .prefix = "I19=1 S10=0 S9=1 I18=1"},  {.first = 20, .last = 23, .prefix = "I19=1 S10=0 S9=1 I18=0"},
    {.first = 24, .last = 27, .prefix = "I19=1 S10=0 S9=0 I18=1"},  {.first = 28, .last = 31, .prefix = "I19=1 S10=0 S9=0 I18=0"},
    {.first = 32, .last = 39, .prefix = "I19=0 I16=1 S10=1"},       {.first = 40, .last = 47, .prefix = "I19=0 I16=1 S10=0"},
    {.first = 48, .last = 55, .prefix = "I19=0 I16=0 S10=1"},       {.first = 56, .last = 59, .prefix = "I19=0 I16=0 S10=0 S9=1"},
    {.first = 60, .last = 63, .prefix = "I19=0 I16=0 S10=0 S9=0"},
};
