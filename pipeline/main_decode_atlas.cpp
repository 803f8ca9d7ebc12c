// decode_atlas: what the cycle model's control words ask for, word by
// word, beside the instruction-level decoder; and the check of the two
// over opcode words.
//
//     decode_atlas WORD [a1=S] [a2=S] [a3=S] [b1=S] [b2=S] [b3=S] [--prev-b WORD]
//     decode_atlas --bits
//     decode_atlas --check [--from WORD] [--to WORD] [--stride N] [--show N] [--prev-b WORD] [--by-class]
//
// Words and state words are hexadecimal ("$" or "0x" may lead), the
// stride and the number of differences shown decimal.  Without state words the
// word enters decode as a new instruction; with them the first step
// decodes with those state words (unnamed ones 0).
#include "asm/dis.h"
#include "pipeline/pipe_atlas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Command-line front end to the decode atlas. The first argument picks the job: print the bits
// text, check a range of opcode words, or decode one word and print its run. The check passes the
// words of its range one by one to a checker that adds its counts to one shared result, then walks
// the stack-extension sequences and, on request, breaks the undesigned and set-apart words down by
// instruction class. The exit status is 0 on success, 1 when the check finds something wrong and 2
// for bad arguments.
const char usage[] =
    "usage: decode_atlas WORD [a1=S a2=S a3=S b1=S b2=S b3=S] [--prev-b WORD]\n"
    "       decode_atlas --bits\n"
    "       decode_atlas --check [--from WORD] [--to WORD] [--stride N] [--show N] [--prev-b WORD] [--by-class]\n"
    "words and the packed decoder state words S are hexadecimal; N decimal\n";

// Accepts the text only if strtoul consumes it to the end and the value fits 32 bits. The test for
// an empty string is needed because strtoul would return 0 for it with nothing left over. On
// refusal `out` keeps its old value.
bool parse_dec(const char *t, uint32_t &out) {
    char *end = nullptr;
    unsigned long v = strtoul(t, &end, 10);
    if (!*t || *end || v > 0xffffffffUL) return false;
    out = uint32_t(v);
    return true;
}

bool parse_hex(const char *t, uint32_t &out) {
    if (*t == '$')
        t++;
    else if (t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t += 2;
    // Tested after the prefix is stripped, so that a bare "$" or "0x" is refused instead of being
    // read as 0.
    if (!*t) return false;
    char *end = nullptr;
    unsigned long v = strtoul(t, &end, 16);
    if (*end || v > 0xffffffffUL) return false;
    out = uint32_t(v);
    return true;
}

int fail(const char *what, const char *arg) {
    fprintf(stderr, "decode_atlas: %s: %s\n%s", what, arg, usage);
    return 2;
}

// Takes the whole command line, so its options start at argv[2], behind --check. The report goes
// to stdout and the result becomes the exit status.
int run_check(int argc, char **argv) {
    uint32_t from = 0, to = 0xffffff, stride = 1, show = 20, prev_b = 0;
    bool by_class = false;
    for (int i = 2; i < argc; i++) {
        if (!strcmp(argv[i], "--by-class")) {
            by_class = true;
            continue;
        }
        uint32_t *target = !strcmp(argv[i], "--from")     ? &from
                           : !strcmp(argv[i], "--to")     ? &to
                           : !strcmp(argv[i], "--stride") ? &stride
                           : !strcmp(argv[i], "--show")   ? &show
                           : !strcmp(argv[i], "--prev-b") ? &prev_b
                                                          : nullptr;
        if (!target) return fail("unknown option", argv[i]);
        // The stride and the show limit are decimal, the word options hexadecimal: "--stride 10"
        // steps by ten, while "--to 10" ends at $000010.
        bool count = target == &stride || target == &show;
        if (i + 1 >= argc || !(count ? parse_dec : parse_hex)(argv[i + 1], *target))
            return fail("bad number after", argv[i]);
        i++;
    }
    // A stride of 0 would never leave the loops below, and the words must fit 24 bits.
    if (stride == 0 || to > 0xffffff || from > to || prev_b > 0xffffff)
        return fail("bad range", "--from/--to/--stride/--prev-b");
    atlas_check_result r;
    // The counter has 64 bits so that a large stride cannot wrap. With 32 bits, word 1 plus a
    // stride of 4294967295 would come back to 0 and the loop would not end.
    for (uint64_t w = from; w <= to; w += stride)
        pipe_atlas_check_word(uint32_t(w), r, show, prev_b);
    for (const atlas_difference &d : r.first)
        for (const std::string &f : d.fields)
            printf("$%06x %s\n", d.word, f.c_str());
    printf("checked %llu designed words (parallel moves, nop and the designed families): %llu differ, %llu do not end\n",
           (unsigned long long)r.checked, (unsigned long long)r.differing,
           (unsigned long long)r.unended);
    printf("of them undefined: %llu; refused by the instruction-level legality check "
           "(run there as nop, not compared): %llu, of which %llu have control words "
           "that differ from their decoded fields\n",
           (unsigned long long)r.undefined, (unsigned long long)r.illegal,
           (unsigned long long)r.illegal_differing);
    printf("with an absolute or immediate address field of register 1-3 or 5-7 "
           "(compared as they stand where the operand is dropped, else as register 0 or 4): %llu\n",
           (unsigned long long)r.reserved_ea);
    printf("designed but counted apart by their family (not compared): %llu\n",
           (unsigned long long)r.reserved_reg);
    printf("not yet designed: %llu words\n", (unsigned long long)r.undesigned);
    // The stack extension's transfer sequences over every latched word of
    // the range that the decoders tell apart (bits 0-19).
    uint64_t ext_walked = 0, ext_wrong = 0;
    // Three walks per word: spills of one and two entries and a fill of one. A range that starts
    // at $100000 or above walks nothing, and the summary line is then left out.
    for (uint64_t w = from; w <= to && w < 0x100000; w += stride)
        for (const auto &[out, entries] : {std::pair{true, 1}, std::pair{true, 2}, std::pair{false, 1}}) {
            ext_walked++;
            // A null result means the sequence is right, otherwise it is the reason to print. Each
            // wrong one is counted, but only the first `show` are listed.
            if (const char *why = pipe_atlas_check_stack_ext(uint32_t(w), out, entries)) {
                if (ext_wrong++ < show)
                    printf("$%06x stack-extension %s of %d: %s\n", uint32_t(w), out ? "spill" : "fill", entries,
                           why);
            }
        }
    // The walks are divided by 3 to give words, so a range of 10 words makes 30 walks and prints
    // 10. The wrong count stays in sequences, and one word can add up to 3 to it.
    if (ext_walked)
        printf("stack-extension sequences (spills of 1 and 2 entries, a fill of 1) on %llu latched words: %llu wrong\n",
               (unsigned long long)(ext_walked / 3), (unsigned long long)ext_wrong);
    if (by_class) {
        // The disassembler's view of the undesigned words: most are words
        // that decode to no instruction on the core at all.
        static uint64_t decodable[insn_class_count];
        static uint32_t first_decodable[insn_class_count];
        for (uint64_t w = from; w <= to; w += stride) {
            insn_class c = core_insn_class(uint32_t(w));
            // The class number is range-checked before it indexes the tables. Designed words are
            // passed over, so that only undesigned ones enter the decodable count.
            if (c < 0 || c >= insn_class_count || !r.undesigned_by_class[c] || pipe_atlas_designed(uint32_t(w)))
                continue;
            uint32_t words[2] = {uint32_t(w), 0};
            char text[128];
            // The count rises only when the disassembler accepts the word, and the old count of 0
            // marks the first such word of the class.
            if (dis_disassemble(words, text, 0, 0, nullptr) && !decodable[c]++) first_decodable[c] = uint32_t(w);
        }
        for (int c = 0; c < insn_class_count; c++) {
            if (!r.undesigned_by_class[c]) continue;
            printf("  class %3d: %8llu undesigned ($%06x-$%06x), %llu of them decodable", c,
                   (unsigned long long)r.undesigned_by_class[c], r.undesigned_first[c], r.undesigned_last[c],
                   (unsigned long long)decodable[c]);
            if (decodable[c]) {
                uint32_t words[2] = {first_decodable[c], 0};
                char text[128] = "";
                dis_disassemble(words, text, 0, 0, nullptr);
                printf(", first $%06x %s", words[0], text);
            }
            printf("\n");
        }
        // Words counted apart get their own list, with the first of each class as a sample.
        for (int c = 0; c < insn_class_count; c++) {
            if (!r.apart_by_class[c]) continue;
            uint32_t words[2] = {r.apart_first[c], 0};
            char text[128] = "";
            if (!dis_disassemble(words, text, 0, 0, nullptr)) strcpy(text, "(undecodable)");
            printf("  class %3d: %8llu counted apart, first $%06x %s\n", c,
                   (unsigned long long)r.apart_by_class[c], words[0], text);
        }
    }
    // Only differences, words that do not end and wrong stack-extension sequences fail the check.
    // The undefined, refused, reserved and undesigned counts are reported without affecting the
    // status.
    return r.differing || r.unended || ext_wrong ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fputs(usage, stderr);
        return 2;
    }
    if (!strcmp(argv[1], "--bits")) {
        fputs(pipe_atlas_bits_text().c_str(), stdout);
        return 0;
    }
    if (!strcmp(argv[1], "--check")) return run_check(argc, argv);
    if (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        fputs(usage, stdout);
        return 0;
    }

    atlas_start start;
    if (!parse_hex(argv[1], start.word) || start.word > 0xffffff)
        return fail("not a 24-bit word", argv[1]);
    // These names, the widths below and `start.state` share one index, so their order must agree.
    // Each name is three characters long, which the comparison and the `+ 3` that finds the value
    // rely on.
    static const char *const names[6] = {"a1=", "a2=", "a3=", "b1=", "b2=", "b3="};
    for (int i = 2; i < argc; i++) {
        if (!strcmp(argv[i], "--prev-b")) {
            if (i + 1 >= argc || !parse_hex(argv[i + 1], start.prev_b_word) || start.prev_b_word > 0xffffff)
                return fail("bad word after", argv[i]);
            i++;
            continue;
        }
        int k = 0;
        while (k < 6 && strncmp(argv[i], names[k], 3) != 0)
            k++;
        if (k == 6) return fail("unknown argument", argv[i]);
        static const uint32_t widths[6] = {3, 3, 3, 10, 16, 18};
        // The shift leaves something only if the value is too wide: a1=7 fits its 3 bits, while
        // a1=8 gives 8 >> 3 = 1 and is refused.
        if (!parse_hex(argv[i] + 3, start.state[k]) || start.state[k] >> widths[k])
            return fail("bad state word", argv[i]);
        // Set even for a value of 0, so a1=0 still differs from giving no state word. --prev-b
        // alone does not set it.
        start.explicit_state = true;
    }
    atlas_run run = pipe_atlas_decode(start);
    fputs(pipe_atlas_run_text(start, run).c_str(), stdout);
    return 0;
}
