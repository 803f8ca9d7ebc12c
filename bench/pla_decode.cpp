// Cost of the six decoders, which the cycle model calls up to six times a
// cycle: the generated code, against one evaluator that walks the same
// tables as data (node array, then the leaf's terms in a loop).  A third
// figure walks tables whose leaves are filled with random rows to the
// original tables' sizes, for what the data form would cost once every row
// is designed.  Two input streams: random inputs (every tree test a coin
// toss for the branch predictor), and a program-like stream in which a loop
// of 24 instruction words runs over and over, each word decoded in two
// cycles with a few state bits changing between them.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "decode/gen/pla_table.h"
#include "decode/pla.h"

namespace {

struct walk_term {
    uint32_t im, iv, sm, sv, e[3];
};
struct walk_node {
    uint32_t state, bit; // internal node
    int32_t child[2];    // child index, or ~first-term for a leaf
    uint32_t terms;      // leaf: term count
};
struct walker {
    std::vector<walk_node> nodes;
    std::vector<walk_term> terms;
};

walker make_walker(const pla_table &t, int pad_to = 0, std::mt19937 *rng = nullptr) {
    auto r32 = [&] { return uint32_t((*rng)()); };
    walker w;
    for (const pla_node &n : t.tree) {
        walk_node wn{uint32_t(n.test.state), uint32_t(n.test.bit), {n.child[0], n.child[1]}, 0};
        if (n.leaf >= 0) {
            const pla_leaf &l = t.leaves[size_t(n.leaf)];
            wn.child[0] = int32_t(w.terms.size());
            for (const pla_row &r : l.placed)
                w.terms.push_back({r.cond.insn_mask, r.cond.insn_match, r.cond.state_mask, r.cond.state_match,
                                   {r.effect.w[0], r.effect.w[1], r.effect.w[2]}});
            // Random rows up to the original leaf size.
            for (int k = int(l.placed.size()); rng && k < pad_to; k++) {
                uint32_t im = r32() & r32() & 0xfffff, sm = r32() & r32() & 0x3ffff;
                w.terms.push_back({im, im & r32(), sm, sm & r32(), {r32(), r32(), r32()}});
            }
            wn.terms = uint32_t(w.terms.size()) - uint32_t(wn.child[0]);
            wn.state = 2;
        }
        w.nodes.push_back(wn);
    }
    return w;
}

pla_word96 walk(const walker &w, uint32_t in, uint32_t st) {
    const walk_node *n = &w.nodes[0];
    while (n->state != 2)
        n = &w.nodes[size_t(n->child[((n->state ? st : in) >> n->bit) & 1])];
    pla_word96 r = {};
    const walk_term *t = &w.terms[size_t(n->child[0])], *end = t + n->terms;
    for (; t != end; t++)
        if ((in & t->im) == t->iv && (st & t->sm) == t->sv) {
            r.w0 |= t->e[0];
            r.w1 |= t->e[1];
            r.w2 |= t->e[2];
        }
    return r;
}

struct input {
    uint32_t in, st;
};

template <typename F> double ns_per_call(const std::vector<input> &inputs, int rounds, F f) {
    auto start = std::chrono::steady_clock::now();
    uint32_t sink = 0;
    for (int r = 0; r < rounds; r++)
        for (const input &x : inputs)
            sink += f(x.in, x.st);
    auto end = std::chrono::steady_clock::now();
    if (sink == 1)
        std::printf(" ");
    return std::chrono::duration<double, std::nano>(end - start).count() / double(inputs.size() * size_t(rounds));
}

struct decoder {
    const char *name;
    uint32_t (*run)(uint32_t, uint32_t); // folds the result to one word
    uint32_t insn_mask, state_mask;
    int full_leaf_size; // largest leaf of the original table, for the padded walk
};

constexpr decoder decoders[] = {
    {"a1", [](uint32_t i, uint32_t s) { pla_word64 r = pla_decode_a1(i, s); return r.w0 ^ r.w1; }, 0xffff, 7, 14},
    {"a2", [](uint32_t i, uint32_t s) { pla_word64 r = pla_decode_a2(i, s); return r.w0 ^ r.w1; }, 0xffff, 7, 4},
    {"a3", [](uint32_t i, uint32_t s) { pla_word96 r = pla_decode_a3(i, s); return r.w0 ^ r.w1 ^ r.w2; }, 0x3fff, 7, 5},
    {"b1", [](uint32_t i, uint32_t s) { pla_word64 r = pla_decode_b1(i, s); return r.w0 ^ r.w1; }, 0xfffff, 0x3ff, 28},
    {"b2", [](uint32_t i, uint32_t s) { pla_word64 r = pla_decode_b2(i, s); return r.w0 ^ r.w1; }, 0xfffff, 0xffff, 44},
    {"b3", [](uint32_t i, uint32_t s) { pla_word96 r = pla_decode_b3(i, s); return r.w0 ^ r.w1 ^ r.w2; }, 0xfffff, 0x3ffff, 124},
};

std::vector<input> random_stream(std::mt19937 &rng, const decoder &d) {
    std::vector<input> v(1 << 16);
    for (input &x : v)
        x = {uint32_t(rng()) & d.insn_mask, uint32_t(rng()) & d.state_mask};
    return v;
}

std::vector<input> loop_stream(std::mt19937 &rng, const decoder &d) {
    std::vector<uint32_t> loop(24);
    for (uint32_t &w : loop)
        w = uint32_t(rng()) & d.insn_mask;
    uint32_t base = uint32_t(rng()) & d.state_mask;
    std::vector<input> v;
    while (v.size() < (1 << 16))
        for (uint32_t w : loop)
            for (uint32_t step = 0; step < 2; step++)
                v.push_back({w, (base ^ (step ? 0x5 : 0x2)) & d.state_mask});
    return v;
}

} // namespace

int main() {
    std::mt19937 rng(48);
    const int rounds = 50;
    for (int loop = 0; loop < 2; loop++) {
        double total_gen = 0, total_walk = 0, total_full = 0;
        std::printf("%s inputs\ndecoder  generated   table walk   table walk at the original sizes\n",
                    loop ? "program-like" : "random");
        for (const decoder &d : decoders) {
            pla_table t;
            std::string err;
            if (!pla_load(std::string(DSP_SOURCE_DIR) + "/decode/tables/" + d.name + ".pla", t, err)) {
                std::fprintf(stderr, "%s\n", err.c_str());
                return 1;
            }
            std::vector<input> inputs = loop ? loop_stream(rng, d) : random_stream(rng, d);
            walker w = make_walker(t), full = make_walker(t, d.full_leaf_size, &rng);
            double g = ns_per_call(inputs, rounds, d.run);
            double tw = ns_per_call(inputs, rounds, [&](uint32_t i, uint32_t s) {
                pla_word96 r = walk(w, i, s);
                return r.w0 ^ r.w1 ^ r.w2;
            });
            double tf = ns_per_call(inputs, rounds / 5, [&](uint32_t i, uint32_t s) {
                pla_word96 r = walk(full, i, s);
                return r.w0 ^ r.w1 ^ r.w2;
            });
            std::printf("%-7s %7.2f ns   %7.2f ns   %7.2f ns\n", d.name, g, tw, tf);
            total_gen += g;
            total_walk += tw;
            total_full += tf;
        }
        std::printf("all six %7.2f ns   %7.2f ns   %7.2f ns  per cycle\n\n", total_gen, total_walk, total_full);
    }
    return 0;
}
