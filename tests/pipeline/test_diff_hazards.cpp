// The cycle model against fast mode on programs that write each register
// right before they use it: the hazard generator's programs, and the
// directed cases it found.
//
// The generator's default run is a few programs on each device type of the
// harness; DSP_FUZZ_ITERATIONS sets the programs per type, DSP_FUZZ_SEED
// the first seed and DSP_FUZZ_TYPES the types ("all" for every one), for
// long runs by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core_reg.h"
#include "tests/fuzz_mutate.h"
#include "tests/pipeline/diff_family.h"
#include "tests/pipeline/diff_hazards.h"

namespace {

std::string failures(const std::vector<std::string> &v) { return diff_family_failures(v); }

} // namespace

TEST(Hazards, GeneratedProgramsAgree) {
    const int count = fuzz_iterations(3);
    const uint64_t seed = fuzz_seed(1);
    std::vector<std::string> bad;
    for (const char *type : diff_types) {
        const std::vector<std::string> b = diff_hazard_run(type, seed, count);
        bad.insert(bad.end(), b.begin(), b.end());
    }
    std::string seeds;
    for (const std::string &b : bad)
        seeds += " " + b.substr(0, b.find(':'));
    EXPECT_TRUE(bad.empty()) << bad.size() << " failing:" << seeds << "\n" << failures(bad);
}

// DSP_HAZARD_SHRINK=type:seed prints that program made small (a tool for
// the failures of the run above; skipped otherwise).
TEST(Hazards, ShrinkByHand) {
    const char *e = getenv("DSP_HAZARD_SHRINK");
    if (!e || !strchr(e, ':')) GTEST_SKIP() << "DSP_HAZARD_SHRINK not set";
    const std::string s(e);
    const std::string type = s.substr(0, s.find(':'));
    const uint64_t seed = strtoull(s.c_str() + s.find(':') + 1, nullptr, 0);
    printf("%s", diff_hazard_shrink(type.c_str(), seed).c_str());
}
