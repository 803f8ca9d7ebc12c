// The family checker (see diff_family.h).
#include "tests/pipeline/diff_family.h"

#include <cstdio>
#include <iterator>
#include <gtest/gtest.h>

#include "asm/asm.h"
#include "core/core_reg.h"
#include "core/insn_class.h"
#include "core/insn_class_table.h"
#include "core/insn_decode.h"

// Turns instruction cases into harness programs, runs them on the device types, and gives back
// failures as text, an empty list meaning success. Cases come from source lines or from opcode
// words, which helpers here enumerate by class, draw at random or assemble with patched bits. Most
// runs start from the register values set here, to which a case adds its own. Separate helpers
// check the decoding atlas word by word without running a program, and sweep an interrupt request
// across a range of cycles.
std::vector<diff_reg> diff_family_regs() {
    return {
        {reg_r0, {0x10, 0, 0}},  {reg_r1, {0x30, 0, 0}},       {reg_r4, {0x20, 0, 0}},
        {reg_r5, {0x50, 0, 0}},  {reg_n0, {2, 0, 0}},          {reg_n4, {3, 0, 0}},
        {reg_x0, {0x400000, 0, 0}}, {reg_y0, {0xc00000, 0, 0}}, {reg_x1, {0x123456, 0, 0}},
        {reg_y1, {0x0fedcb, 0, 0}}, {reg_a, {0x12, 0x345678, 0x9abcde}},
        {reg_b, {0xff, 0xc00000, 0x000001}},
    };
}

diff_program diff_family_program(const diff_family_case &c) {
    diff_program p;
    p.lines = c.lines;
    p.words = c.words;
    p.path = c.path;
    p.regs = diff_family_regs();
    // The case's registers go after the common ones and duplicates are not removed, so a case that
    // sets r0 leaves two entries for it, its own being the later. The origin keeps its default.
    p.regs.insert(p.regs.end(), c.regs.begin(), c.regs.end());
    p.edits = c.edits;
    return p;
}

namespace {

std::string words_text(const std::vector<uint32_t> &w) {
    std::string s;
    for (uint32_t v : w) {
        char b[12];
        snprintf(b, sizeof b, " $%06x", v);
        s += b;
    }
    return s;
}

} // namespace

std::vector<std::string> diff_family_run(const std::vector<diff_family_case> &cases,
                                         diff_family_level level) {
    std::vector<std::string> out;
    for (const char *type : diff_types) {
        for (const diff_family_case &c : cases) {
            if (c.needs_models && std::string(type) == "dogwood") continue;
            const diff_result r = diff_run(type, diff_family_program(c));
            const std::string where = std::string(type) + ", " + c.what +
                                      (c.lines.empty() ? words_text(c.words) : std::string()) + ": ";
            bool ok = level == diff_full || level == diff_full_untimed ? r.ok() : r.lockstep_ok();
            // At this level the lockstep comparison must pass and the drained state may differ,
            // but only in sr: one difference in another register fails the case. The space after
            // the name keeps longer names that begin with "sr" from matching.
            if (level == diff_full_but_sr && ok)
                for (const std::string &d : r.drained)
                    ok = ok && d.find("register sr ") != std::string::npos;
            if (!ok) out.push_back(where + "\n" + r.text());
            const int want = c.path ? c.path
                                    : (c.lines.empty() ? c.instructions : int(c.lines.size())) + diff_drain_nops;
            if (r.instructions != want)
                out.push_back(where + std::to_string(r.instructions) + " boundaries, not " +
                              std::to_string(want));
            // Timing rules are checked at every level but diff_full_untimed, even when the
            // comparison has already failed, so one case can add several failures.
            if (level != diff_full_untimed)
                for (const std::string &broken : diff_check_timing(r.timing))
                    out.push_back(where + broken);
        }
    }
    return out;
}

std::vector<std::string> diff_family_measured(const diff_family_case &c, const std::vector<int> &cycles) {
    std::vector<std::string> out;
    for (const char *type : diff_types) {
        if (c.needs_models && std::string(type) == "dogwood") continue;
        const diff_result r = diff_run(type, diff_family_program(c));
        const std::string where = std::string(type) + ", " + c.what + ": ";
        if (!r.ok()) out.push_back(where + "\n" + r.text());
        const diff_timing &t = r.timing;
        if (!t.report_cycles.empty()) out.push_back(where + std::to_string(t.report_cycles.size()) + " stall reports");
        for (size_t k = 0; k < cycles.size(); k++) {
            if (cycles[k] < 0) continue;
            // Interval k lies between completions k and k+1, so it needs k+2 entries. With
            // completions at cycles 10, 12 and 17, intervals 0 and 1 are 2 and 5, and asking for
            // interval 2 is reported as never measured. A negative expectation skips its interval.
            if (k + 1 >= t.done_cycles.size()) {
                out.push_back(where + "completion " + std::to_string(k) + " never measured");
                break;
            }
            const int took = t.done_cycles[k + 1] - t.done_cycles[k];
            if (took != cycles[k])
                out.push_back(where + "completion " + std::to_string(k) + " took " + std::to_string(took) +
                              " cycles, not " + std::to_string(cycles[k]));
        }
    }
    return out;
}

std::vector<diff_family_case> diff_family_words(const std::vector<diff_family_insn> &insns,
                                                int per_program, const std::string &what) {
    std::vector<diff_family_case> out;
    // The last program takes what remains: 7 instructions at 3 per program give programs of 3, 3
    // and 1. per_program must be positive, or the loop would not advance properly.
    for (size_t k = 0; k < insns.size(); k += size_t(per_program)) {
        diff_family_case c;
        c.what = what;
        for (size_t j = k; j < insns.size() && j < k + size_t(per_program); j++) {
            c.words.insert(c.words.end(), insns[j].words.begin(), insns[j].words.end());
            c.instructions++;
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<uint32_t> diff_family_class_words(int cls, uint32_t fixed_mask, uint32_t fixed_value) {
    std::vector<uint32_t> out;
    for (const insn_class_row &row : insn_class_rows) {
        if (row.cls != cls) continue;
        // Bits that neither the row nor the caller fixes. Each one doubles the words tried for the
        // row, so a caller narrows a wide class through fixed_mask.
        const uint32_t free_bits = ~(row.mask | fixed_mask) & 0xffffff;
        // Walk the subsets of the free bits.
        uint32_t w = 0;
        for (;;) {
            const uint32_t word = row.match | (fixed_value & ~row.mask) | w;
            // A word can match this row and still be classified elsewhere, so the classifier has
            // the final say.
            if (core_insn_class(word) == cls) out.push_back(word);
            if (w == free_bits) break;
            // Filling the non-free positions with ones lets the carry pass over them to the next
            // free bit. With free bits 101 the walk is 000, 001, 100, 101. The exit test comes
            // before this step because the next value would wrap to 0; with no free bits the row
            // yields one candidate.
            w = ((w | ~free_bits) + 1) & free_bits;
        }
    }
    return out;
}

int diff_family_draw(diff_family_case &c, const std::map<int, std::vector<uint32_t>> &pool,
                     fuzz_rng &rng, uint32_t (*ext)(fuzz_rng &)) {
    auto it = pool.begin();
    // The class is drawn first and a word within it second, so a class with few words comes up
    // about as often as a large one. Neither the pool nor any of its lists may be empty, as both
    // sizes are divisors.
    std::advance(it, long(rng.next() % pool.size()));
    const uint32_t w = it->second[rng.next() % it->second.size()];
    c.words.push_back(w);
    decoded_insn d{};
    d.opcode = int32_t(w);
    uint32_t illegal = 0;
    core_decode_insn_on(d, 0x300, 0, 0x1, &illegal);
    // The extension generator is called only for two-word instructions, so it uses up random
    // numbers only then. Both words still count as one instruction below.
    if (d.flags & insn_flag_two_word) c.words.push_back(ext(rng));
    c.instructions++;
    return it->first;
}

bool diff_family_legal(uint32_t word, uint32_t ext) {
    decoded_insn d{};
    d.opcode = int32_t(word);
    d.ext_word = int32_t(ext);
    uint32_t illegal = 0;
    return core_decode_insn_on(d, 0x300, 0, 0x1, &illegal) != 0;
}

diff_family_atlas_result diff_family_atlas(const atlas_family &f) {
    diff_family_atlas_result r;
    for (int k = 0; k < f.class_count; k++) {
        for (uint32_t w : diff_family_class_words(f.classes[k])) {
            // Words with any of the top four of their 24 bits set are left out of both the count
            // and the check.
            if (w & 0xf00000) continue;
            r.words++;
            pipe_atlas_check_word(w, r.check, 30);
            atlas_start s;
            s.word = w;
            for (const atlas_step &st : pipe_atlas_decode(s).steps)
                r.states.insert(st.state[5]);
        }
    }
    return r;
}

std::string diff_family_atlas_text(const atlas_check_result &r) {
    std::string s;
    for (const atlas_difference &d : r.first)
        for (const std::string &f : d.fields) {
            char w[16];
            snprintf(w, sizeof w, "$%06x ", d.word);
            s += w + f + "\n";
        }
    return s;
}

const atlas_family &diff_family_named(const char *name) {
    const atlas_family *f = pipe_atlas_family_named(name);
    EXPECT_NE(f, nullptr);
    return *f;
}

std::string diff_family_failures(const std::vector<std::string> &v) {
    std::string s;
    // Eight failures are shown and the rest counted: 11 give eight lines and "... 3 more". An
    // empty list gives an empty string.
    for (size_t k = 0; k < v.size() && k < 8; k++)
        s += v[k] + "\n";
    if (v.size() > 8) s += "... " + std::to_string(v.size() - 8) + " more\n";
    return s;
}

std::vector<std::string> diff_family_irqa_at_every_cycle(const std::vector<uint32_t> &words, int instructions,
                                                         const std::vector<std::string> &handler, int first,
                                                         int last, const std::vector<diff_reg> &more_regs,
                                                         int *entered) {
    const uint32_t pend_irqa = 0x100, iprc_irqa_level1 = 0x5;
    std::vector<std::string> bad;
    *entered = 0;
    for (const char *type : {"dogwood-a", "dogwood-g"})
        for (int cycle = first; cycle < last; cycle++) {
            diff_program p;
            p.words = words;
            p.code = {{0x10, handler}};
            // The path is the same for every request cycle: 5 instructions give 7 plus the drain
            // nops, wherever the interrupt falls.
            p.path = instructions + 2 + diff_drain_nops;
            p.regs = diff_family_regs();
            p.regs.insert(p.regs.end(), more_regs.begin(), more_regs.end());
            p.regs.push_back({reg_iprc, {iprc_irqa_level1, 0, 0}});
            p.regs.push_back({reg_sr, {0, 0, 0}});
            // The last field repeats the address at which the handler was placed above; the two
            // must agree.
            p.irqs = {diff_irq{pend_irqa, cycle, 0x10}};
            const diff_result r = diff_run(type, p);
            const std::string where = std::string(type) + ", cycle " + std::to_string(cycle);
            if (!r.ok()) bad.push_back(where + ":\n" + r.text());
            // Each run must take exactly one request. The counter then rises only for a
            // nonnegative entry value, so over cycles 0 to 19 on two types it can reach 40 at
            // most.
            if (r.irq_entries.size() != 1)
                bad.push_back(where + ": " + std::to_string(r.irq_entries.size()) + " requests taken");
            else
                *entered += r.irq_entries[0] >= 0;
        }
    return bad;
}

std::vector<uint32_t> diff_family_words_with_bits(const std::vector<std::string> &lines,
                                                  const std::vector<std::pair<size_t, uint32_t>> &bits) {
    std::vector<uint32_t> words;
    // Assembly starts at the harness's default origin and advances by the words each line
    // produced, so address-dependent lines are right only for a program run from there.
    uint32_t at = diff_program{}.origin;
    for (size_t k = 0; k < lines.size(); k++) {
        asm_assemble_line(lines[k].c_str(), at);
        EXPECT_GT(asm_result.status, 0) << lines[k];
        if (asm_result.status <= 0) return {};
        uint32_t w0 = asm_result.word0;
        // Replaces the low five bits of the first word only: one ending in $25 with bits 3 ends in
        // $23. If a line is listed twice, the later entry wins.
        for (const auto &b : bits)
            if (b.first == k) w0 = (w0 & ~0x1fu) | (b.second & 0x1f);
        words.push_back(w0);
        if (asm_result.status > 1) words.push_back(asm_result.word1);
        at += uint32_t(asm_result.status);
    }
    return words;
}
