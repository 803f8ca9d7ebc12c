// A cipher model instance on blocks of its own, for tests that call the
// schedule or single evaluators directly.
#pragma once

#include <cstdint>
#include <vector>

#include "cipher/ciph_model.h"
#include "cipher/ciph_signals.h"

// A zeroed instance with a zeroed 80-word bus record.
struct ciph_instance {
    std::vector<uint32_t> a = std::vector<uint32_t>(ciph_a_words);
    std::vector<uint32_t> b = std::vector<uint32_t>(ciph_b_words);
    std::vector<uint32_t> c = std::vector<uint32_t>(80);
    std::vector<uint32_t> d = std::vector<uint32_t>(ciph_d_words);
    uint32_t *A() { return a.data(); }
    uint32_t *B() { return b.data(); }
    uint32_t *C() { return c.data(); }
    uint32_t *D() { return d.data(); }
    uint32_t time() const { return b[ciph_b_time]; }
    void reset() { ciph_reset(A(), B(), C(), D()); }
    void advance(uint32_t target) { ciph_advance(target, A(), B(), C(), D()); }
    // One DSP cycle: the four edges with the core's bus phase.
    void cycle() {
        c[cc_phase] = 0;
        advance(time() + 3);
        advance(time() + 47);
        c[cc_phase] = 1;
        advance(time() + 3);
        advance(time() + 47);
    }
};
