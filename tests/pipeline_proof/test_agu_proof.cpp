// A proof, by the z3 solver, that the modulo step of the address
// arithmetic -- the very template the simulator runs, instantiated on bit
// vectors -- keeps every address of a modulo buffer inside its buffer:
// for every modifier m of 1-0x7fff, every address a inside its buffer and
// every offset n up to the modulus m + 1 (below 0x8000 with 16-bit
// offsets, whose sign is bit 15), adding or subtracting gives
// base + (a - base +- n) mod (m + 1).  An offset equal to a modulus that
// is a power of two is a whole block: the address moves to the
// neighbouring block, as linear arithmetic moves it.
#include <gtest/gtest.h>

#include <z3++.h>

#include "pipeline/pipe_agu.h"
#include "pipeline/pipe_agu_arith.h"

namespace {

struct agu_ops_z3 {
    using word = z3::expr;
    using cond = z3::expr;
    z3::context &c;
    word k(uint32_t v) const { return c.bv_val(v, 32); }
    cond gt(const word &x, const word &y) const { return z3::ugt(x, y); }
    word sel(const cond &b, const word &x, const word &y) const { return z3::ite(b, x, y); }
    word shr(const word &x, int n) const { return z3::lshr(x, k(uint32_t(n))); }
    cond nz(const word &x) const { return x != k(0); }
    cond either(const cond &a, const cond &b) const { return a || b; }
};

// Whether some input breaks the claim (with an example in `example`).
// `skew` is added to the modifier the step sees (0 for the claim itself).
bool counterexample(bool subtract, bool sixteen, std::string &example, uint32_t skew = 0) {
    z3::context c;
    agu_ops_z3 o{c};
    z3::expr a = c.bv_const("a", 32), n = c.bv_const("n", 32), m = c.bv_const("m", 32);
    z3::expr p = c.bv_const("block", 32);
    const uint32_t width = sixteen ? 0xffff : 0xffffff;
    const z3::expr modulus = m + o.k(1);
    const z3::expr base = a & ~(p - o.k(1));
    const z3::expr pos = a - base;

    z3::solver s(c);
    s.add(z3::uge(m, o.k(1)) && z3::ule(m, o.k(0x7fff)));
    // The block: the smallest power of two above m.
    s.add((p & (p - o.k(1))) == o.k(0) && z3::ugt(p, m) && z3::ule(z3::lshr(p, o.k(1)), m));
    s.add(z3::ule(a, o.k(width)) && z3::ule(pos, m)); // inside its buffer
    s.add(z3::ule(n, modulus));
    // 16-bit offsets have their sign in bit 15: 0x8000 is a negative one.
    if (sixteen) s.add(z3::ult(n, o.k(0x8000)));

    const z3::expr d = o.k(subtract ? 1 : 0);
    const z3::expr np = subtract ? (n ^ o.k(0xffffff)) : n;
    z3::expr got = agu_modulo_step(o, a, np, d, m + o.k(skew), sixteen ? 0x8000 : 0x800000).pick & o.k(width);

    // pos + n and pos - n lie within one modulus of the buffer.
    const z3::expr sum = pos + n, diff = pos - n;
    const z3::expr wrapped = subtract ? z3::ite(z3::uge(pos, n), diff, diff + modulus)
                                      : z3::ite(z3::uge(sum, modulus), sum - modulus, sum);
    const z3::expr whole_block = n == modulus && p == modulus;
    const z3::expr linear = (subtract ? a - n : a + n) & o.k(width);
    const z3::expr want = z3::ite(whole_block, linear, base + wrapped);
    s.add(got != want);
    if (s.check() == z3::unsat) return false;
    z3::model mod = s.get_model();
    example = "a " + mod.eval(a).to_string() + " n " + mod.eval(n).to_string() + " m " +
              mod.eval(m).to_string() + " gives " + mod.eval(got).to_string() + ", not " +
              mod.eval(want).to_string();
    return true;
}

TEST(AguProof, ModuloUpdatesStayInTheirBuffer) {
    for (bool subtract : {false, true})
        for (bool sixteen : {false, true}) {
            std::string example;
            EXPECT_FALSE(counterexample(subtract, sixteen, example))
                << (subtract ? "subtract" : "add") << (sixteen ? ", 16-bit" : ", 24-bit") << ": "
                << example;
        }
}

// The same question about a step that misreads its modifier by one finds
// the fault, so the claim above is not empty.
TEST(AguProof, AWrongModulusIsRefuted) {
    std::string example;
    EXPECT_TRUE(counterexample(false, false, example, 1));
    EXPECT_FALSE(example.empty());
}

// The proof is about the step the simulator calls: the same words come
// out of pipe_agu_add.
TEST(AguProof, TheProvedStepIsTheSimulatorsStep) {
    for (uint32_t m : {1u, 9u, 0x3ffu, 0x7fffu})
        for (uint32_t a = 0; a < 0x400; a += 3)
            for (uint32_t n : {0u, 1u, m, m + 1})
                for (int sub = 0; sub < 2; sub++) {
                    uint32_t np = sub ? n ^ 0xffffff : n;
                    uint32_t step = agu_modulo_step(agu_ops_u32{}, a, np, uint32_t(sub), m, 0x800000).pick;
                    EXPECT_EQ(pipe_agu_add(a, n, m, sub, 0, 0, 0, 0), step);
                }
}

} // namespace
