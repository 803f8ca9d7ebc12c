// Seeded mutation of file images for robustness tests of the readers: a
// sample file is damaged in small random ways (bytes flipped or replaced
// by boundary values, runs cut, copied or inserted, the file truncated,
// decimal and hexadecimal numbers in text swapped for extreme ones) and
// handed to the reader, which must refuse or accept it without crashing,
// hanging or leaving half-applied state.  The generator is deterministic,
// so a failing case is reproduced from its seed and index.
//
// DSP_FUZZ_ITERATIONS in the environment overrides a test's default count
// for longer runs by hand; DSP_FUZZ_SEED picks other cases.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct fuzz_rng {
    uint64_t state;
    // The seed is scrambled first, so that neighbouring seeds give unrelated
    // sequences (not the same one shifted by a draw).
    explicit fuzz_rng(uint64_t seed) : state(scramble(seed)) {}
    static uint64_t scramble(uint64_t x) {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ull;
        return x ^ (x >> 33);
    }
    uint64_t next() { // splitmix64
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0)
    size_t below(size_t n) { return size_t(next() % n); }
};

inline int fuzz_iterations(int fallback) {
    const char *e = getenv("DSP_FUZZ_ITERATIONS");
    int n = e ? atoi(e) : 0;
    return n > 0 ? n : fallback;
}

// DSP_FUZZ_SEED in the environment replaces a test's seed, for runs by hand
// over other cases.
inline uint64_t fuzz_seed(uint64_t fallback) {
    const char *e = getenv("DSP_FUZZ_SEED");
    return e && *e ? strtoull(e, nullptr, 0) : fallback;
}

namespace fuzz_detail {

inline bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}
inline bool is_hex(uint8_t c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Replaces a run of digits (decimal or hexadecimal) with an extreme number.
inline void swap_number(std::vector<uint8_t> &b, fuzz_rng &r) {
    size_t at = r.below(b.size());
    size_t i = at;
    while (i < b.size() && !is_hex(b[i]))
        i++;
    if (i == b.size()) return;
    size_t j = i;
    while (j < b.size() && is_hex(b[j]))
        j++;
    static const char *const extremes[] = {"0",        "-1",         "4294967295", "2147483647",
                                           "-2147483648", "FFFFFFFF", "7FFFFFFF",  "80000000",
                                           "99999999999999999999",     "FFFFFF",    "1000000"};
    std::string x = extremes[r.below(sizeof extremes / sizeof extremes[0])];
    b.erase(b.begin() + long(i), b.begin() + long(j));
    b.insert(b.begin() + long(i), x.begin(), x.end());
}

} // namespace fuzz_detail

// One to four mutations of `in`.  Binary mutations suit load files; text
// files get their numbers swapped as well.
inline std::vector<uint8_t> fuzz_mutate(const std::vector<uint8_t> &in, fuzz_rng &r,
                                        bool text = false) {
    std::vector<uint8_t> b = in;
    int rounds = 1 + int(r.below(4));
    for (int k = 0; k < rounds; k++) {
        if (b.empty()) {
            b.push_back(uint8_t(r.next()));
            continue;
        }
        size_t at = r.below(b.size());
        switch (r.below(text ? 8 : 7)) {
        case 0: // flip a bit
            b[at] ^= uint8_t(1u << r.below(8));
            break;
        case 1: { // a boundary byte
            static const uint8_t v[] = {0x00, 0x01, 0x7f, 0x80, 0xff, 0xfe, '\n', ' ', '\\', '%'};
            b[at] = v[r.below(sizeof v)];
            break;
        }
        case 2: { // a boundary 32-bit word or an offset near the end, either byte order
            static const uint32_t v[] = {0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 0xfffffff0,
                                         0x10000, 0xffff};
            uint32_t w = v[r.below(sizeof v / sizeof v[0])];
            if (r.below(3) == 0) w = uint32_t(b.size() - r.below(16));
            if (r.below(2)) at &= ~size_t(3); // fields of binary records are aligned
            bool big = r.below(2);
            for (int i = 0; i < 4 && at + size_t(i) < b.size(); i++)
                b[at + size_t(i)] = uint8_t(big ? w >> (24 - 8 * i) : w >> (8 * i));
            break;
        }
        case 3: // truncate
            b.resize(at);
            break;
        case 4: { // cut a run
            size_t n = 1 + r.below(b.size() - at < 64 ? b.size() - at : 64);
            b.erase(b.begin() + long(at), b.begin() + long(at + n));
            break;
        }
        case 5: { // repeat a run
            size_t n = 1 + r.below(b.size() - at < 64 ? b.size() - at : 64);
            std::vector<uint8_t> run(b.begin() + long(at), b.begin() + long(at + n));
            b.insert(b.begin() + long(r.below(b.size() + 1)), run.begin(), run.end());
            break;
        }
        case 6: { // random bytes
            size_t n = 1 + r.below(16);
            for (size_t i = 0; i < n && at + i < b.size(); i++)
                b[at + i] = uint8_t(r.next());
            break;
        }
        default:
            fuzz_detail::swap_number(b, r);
            break;
        }
    }
    return b;
}

// Overwrites one to four aligned big-endian words of a table of fixed-size
// records (from byte `first`, `size` bytes each) with values of `picks`:
// counts, indexes and codes that the reader gives a meaning to, where
// random bytes seldom hit one.
inline void fuzz_mutate_records(std::vector<uint8_t> &b, fuzz_rng &r, size_t first, size_t size,
                                const std::vector<uint32_t> &picks) {
    if (first >= b.size() || size < 4 || picks.empty()) return;
    size_t records = (b.size() - first) / size;
    if (records == 0) return;
    int rounds = 1 + int(r.below(4));
    for (int k = 0; k < rounds; k++) {
        size_t at = first + r.below(records) * size + 4 * r.below(size / 4);
        uint32_t w = picks[r.below(picks.size())];
        for (int i = 0; i < 4; i++)
            b[at + size_t(i)] = uint8_t(w >> (24 - 8 * i));
    }
}

inline std::vector<uint8_t> fuzz_read_file(const std::string &path) {
    std::vector<uint8_t> b;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            b.insert(b.end(), buf, buf + n);
        fclose(f);
    }
    return b;
}

inline bool fuzz_write_file(const std::string &path, const std::vector<uint8_t> &b) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
    return fclose(f) == 0 && ok;
}
