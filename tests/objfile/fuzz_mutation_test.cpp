// A bounded, deterministic mutation run over every reader of untrusted
// load files: valid seeds, mutated by bit flips, byte and word overwrites
// with boundary values and offsets near the end, truncation, cuts and
// repeated runs (tests/fuzz_mutate.h).  The libFuzzer targets in
// fuzz/ run the same entries for as long as one likes.
#include <gtest/gtest.h>

#include "fuzz_mutate.h"
#include "fuzz_targets.h"

namespace {

constexpr int rounds = 1500;

template <class F>
void run(const std::vector<fx::bytes> &seeds, F target, unsigned seed)
{
    fuzz_rng rng(fuzz_seed(0) * 16 + seed);
    for (const auto &s : seeds)
        target(s.data(), s.size());
    for (int i = 0; i < fuzz_iterations(rounds); i++) {
        fx::bytes b = fuzz_mutate(seeds[rng.below(seeds.size())], rng);
        target(b.data(), b.size());
    }
}

} // namespace

TEST(ObjfileMutation, CoffLoader)
{
    run(fuzz::coff_seeds(), fuzz::coff_load, 1);
}

TEST(ObjfileMutation, ElfLoader)
{
    run(fuzz::elf_seeds(), fuzz::elf_load, 2);
}

TEST(ObjfileMutation, OmfLoader)
{
    run(fuzz::omf_seeds(), fuzz::omf_load, 3);
}

TEST(ObjfileMutation, ProfilerReading)
{
    uint32_t kept = prof_coff_max_section_words;
    run(fuzz::prof_setup_seeds(), fuzz::prof_setup_read, 5);
    prof_coff_max_section_words = kept;
}

TEST(ObjfileMutation, Appending)
{
    std::string t = testing::TempDir() + "objfuzzXXXXXX";
    std::string dir = mkdtemp(t.data());
    auto seeds = fuzz::coff_seeds();
    for (auto &s : fuzz::omf_seeds())
        seeds.push_back(s);
    fuzz_rng rng(fuzz_seed(0) * 16 + 4);
    for (const auto &s : seeds)
        fuzz::append(s.data(), s.size(), dir);
    for (int i = 0; i < fuzz_iterations(rounds) / 5; i++) {
        fx::bytes b = fuzz_mutate(seeds[rng.below(seeds.size())], rng);
        fuzz::append(b.data(), b.size(), dir);
    }
    rmdir(dir.c_str());
}
