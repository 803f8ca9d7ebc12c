/*
 * Gives the decoder tests one way to reach tables and generated decoders by name. Tables are
 * parsed on first use and kept for the life of the process, while decoder calls go through a small
 * list of wrappers that bring the differing result types to one three-word effect. Errors are
 * reported as test failures and do not stop the caller.
 */
#include "pla_fixture.h"

#include <cstdio>
#include <map>

#include <gtest/gtest.h>

namespace {

template <typename W> pla_effect widen(const W &w) {
    pla_effect e;
    e.w[0] = w.w0;
    e.w[1] = w.w1;
    // Only some result types have a w2. For the others the third word keeps its default, the same
    // start that pla_ref_eval uses, so the two results stay comparable.
    if constexpr (requires { w.w2; })
        e.w[2] = w.w2;
    return e;
}

struct decoder_fn {
    const char *name;
    pla_effect (*run)(uint32_t, uint32_t);
};

// Lambdas without captures convert to plain function pointers, which gives the six decoders one
// signature.
constexpr decoder_fn decoder_fns[] = {
    {.name = "a1", .run = [](uint32_t i, uint32_t s) { return widen(pla_decode_a1(i, s)); }},
    {.name = "a2", .run = [](uint32_t i, uint32_t s) { return widen(pla_decode_a2(i, s)); }},
    {.name = "a3", .run = [](uint32_t i, uint32_t s) { return widen(pla_decode_a3(i, s)); }},
    {.name = "b1", .run = [](uint32_t i, uint32_t s) { return widen(pla_decode_b1(i, s)); }},
    {.name = "b2", .run = [](uint32_t i, uint32_t s) { return widen(pla_decode_b2(i, s)); }},
    {.name = "b3", .run = [](uint32_t i, uint32_t s) { return widen(pla_decode_b3(i, s)); }},
};

} // namespace

const pla_table &pla_fixture_table(const std::string &name) {
    static std::map<std::string, pla_table> tables;
    auto it = tables.find(name);
    if (it == tables.end()) {
        pla_table t;
        std::string err;
        bool ok = pla_load(std::string(DSP_SOURCE_DIR) + "/decode/tables/" + name + ".pla", t, err);
        EXPECT_TRUE(ok) << err;
        // Map nodes do not move, so references handed out earlier survive later insertions.
        it = tables.emplace(name, std::move(t)).first;
    }
    return it->second;
}

pla_effect pla_fixture_run(const std::string &name, uint32_t insn, uint32_t state) {
    for (const decoder_fn &d : decoder_fns)
        if (name == d.name)
            return d.run(insn, state);
    ADD_FAILURE() << "no decoder " << name;
    return {};
}

std::string pla_fixture_text(const pla_effect &e, int words) {
    char buf[40];
    // Three words need 24 digits, two colons and the terminator, 27 bytes in all. The two-word
    // format ignores the last argument.
    std::snprintf(buf, sizeof buf, words == 3 ? "%08x:%08x:%08x" : "%08x:%08x", e.w[0], e.w[1], e.w[2]);
    return buf;
}
