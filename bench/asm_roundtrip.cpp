// Exhaustive round trip of the disassembler and the assembler over the
// whole opcode space: every word that the disassembler shows as an
// instruction (with each of a few following words) is assembled from its
// text, and the words assembled must disassemble to the same text.
// Prints the number of words shown, the failures per instruction class with
// one example each, and exits with status 1 when any word fails.
//
// Usage: bench_asm_roundtrip [stride]   (default 1: every word)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "asm/asm_roundtrip.h"
#include "core/insn_class.h"

int main(int argc, char **argv) {
    uint32_t stride = argc > 1 ? static_cast<uint32_t>(strtoul(argv[1], nullptr, 0)) : 1;
    if (stride == 0) stride = 1;
    static constexpr uint32_t next_words[] = {0x001234, 0x000000, 0x00fffe, 0x000080};
    static long fails[insn_class_count];
    static std::string example[insn_class_count];
    long shown = 0, failed = 0, checked = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (uint32_t w = 0; w <= 0xffffff; w += stride) {
        for (uint32_t next : next_words) {
            asm_roundtrip_result r = asm_roundtrip_word(w, next, 0);
            checked++;
            shown += r.shown;
            if (r.ok) continue;
            failed++;
            int c = core_insn_class(w);
            if (fails[c]++ == 0) {
                char buf[64];
                snprintf(buf, sizeof buf, "$%06x (next $%x): ", w, next);
                example[c] = buf + r.text + " -> " + r.again;
            }
        }
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("checked %ld word pairs, %ld shown as instructions, %ld failed (%.1f s)\n", checked,
           shown, failed, secs);
    for (int c = 0; c < insn_class_count; c++)
        if (fails[c]) printf("class %3d: %8ld failed, e.g. %s\n", c, fails[c], example[c].c_str());
    return failed ? 1 : 0;
}
