// A bounded, deterministic mutation run over every reader of untrusted
// load files: valid seeds, mutated by bit flips, byte and word overwrites
// with boundary values, truncation and splicing.  The libFuzzer targets in
// fuzz/ run the same entries for as long as one likes.
#include <gtest/gtest.h>

#include <random>

#include "fuzz_targets.h"

namespace {

constexpr int rounds = 1500;

fx::bytes mutate(fx::bytes b, std::mt19937 &rng)
{
    static const uint32_t words[] = {0, 1, 2, 4, 12, 28, 52, 60, 0x7f, 0x80, 0xff, 0x400,
                                     0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff};
    int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; i++) {
        if (b.empty())
            b.push_back(static_cast<uint8_t>(rng()));
        size_t at = rng() % b.size();
        switch (rng() % 7) {
        case 0:
            b[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1:
            b[at] = static_cast<uint8_t>(rng());
            break;
        case 2:
        case 3: {
            at &= ~size_t{3};
            if (at + 4 <= b.size()) {
                uint32_t w = words[rng() % (sizeof words / sizeof words[0])];
                if (rng() % 3 == 0)
                    w = static_cast<uint32_t>(b.size() - rng() % 16);
                fx::set32(b, at, w);
            }
            break;
        }
        case 4:
            b.resize(at);
            break;
        case 5: {
            size_t len = rng() % 64;
            size_t from = rng() % b.size();
            fx::bytes chunk(b.begin() + from, b.begin() + std::min(b.size(), from + len));
            b.insert(b.begin() + at, chunk.begin(), chunk.end());
            break;
        }
        default:
            b.insert(b.begin() + at, static_cast<uint8_t>(" _\n0f"[rng() % 5]));
            break;
        }
    }
    return b;
}

template <class F>
void run(const std::vector<fx::bytes> &seeds, F target, unsigned seed)
{
    std::mt19937 rng(seed);
    for (const auto &s : seeds)
        target(s.data(), s.size());
    for (int i = 0; i < rounds; i++) {
        fx::bytes b = mutate(seeds[rng() % seeds.size()], rng);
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

TEST(ObjfileMutation, Appending)
{
    std::string t = testing::TempDir() + "objfuzzXXXXXX";
    std::string dir = mkdtemp(t.data());
    auto seeds = fuzz::coff_seeds();
    for (auto &s : fuzz::omf_seeds())
        seeds.push_back(s);
    std::mt19937 rng(4);
    for (const auto &s : seeds)
        fuzz::append(s.data(), s.size(), dir);
    for (int i = 0; i < rounds / 5; i++) {
        fx::bytes b = mutate(seeds[rng() % seeds.size()], rng);
        fuzz::append(b.data(), b.size(), dir);
    }
    rmdir(dir.c_str());
}
