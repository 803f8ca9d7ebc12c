// Throughput of the instruction classifier, the legality check and the
// decoder over a mixed stream of opcode words (a pseudo-random program with
// short loops, so the classifier's last-word cache hits about as often as in
// real code).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/insn_check.h"
#include "core/insn_class.h"
#include "core/insn_decode.h"

namespace {

std::vector<uint32_t> make_stream(size_t count) {
    std::vector<uint32_t> words;
    words.reserve(count);
    uint32_t x = 12345;
    while (words.size() < count) {
        x = x * 1664525u + 1013904223u;
        uint32_t w = x >> 8;
        // A word repeats now and then, as in a tight loop or a rep.
        int repeat = (x & 7) == 0 ? 4 : 1;
        for (int i = 0; i < repeat && words.size() < count; i++)
            words.push_back(w);
    }
    return words;
}

template <typename F> double ns_per_word(const std::vector<uint32_t> &words, int rounds, F f) {
    auto start = std::chrono::steady_clock::now();
    uint64_t sink = 0;
    for (int r = 0; r < rounds; r++)
        for (uint32_t w : words)
            sink += uint64_t(f(w));
    auto end = std::chrono::steady_clock::now();
    if (sink == 1) std::printf(" ");
    double ns = std::chrono::duration<double, std::nano>(end - start).count();
    return ns / double(words.size() * size_t(rounds));
}

} // namespace

int main() {
    std::vector<uint32_t> words = make_stream(1 << 16);
    const int rounds = 40;
    double t_class = ns_per_word(words, rounds, [](uint32_t w) { return core_insn_class(w); });
    double t_check =
        ns_per_word(words, rounds, [](uint32_t w) { return int(core_insn_check(w, 0, 0, 0)); });
    double t_decode = ns_per_word(words, rounds, [](uint32_t w) {
        decoded_insn d{};
        d.opcode = int32_t(w);
        d.ext_word = 0x1234;
        uint32_t illegal = 0;
        return core_decode_insn(d, 0, 0, &illegal) + d.kind;
    });
    std::printf("insn_class   %6.1f ns/word\n", t_class);
    std::printf("insn_check   %6.1f ns/word\n", t_check);
    std::printf("insn_decode  %6.1f ns/word\n", t_decode);
    return 0;
}
