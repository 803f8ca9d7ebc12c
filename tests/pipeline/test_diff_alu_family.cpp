// The cycle model against fast mode on the data-ALU, shift and field
// instructions without a parallel move and on tcc: the atlas over every
// word of the family, directed programs of every form and register choice
// with the immediates at their edges, division steps, tcc under every
// condition taken and not taken, and random programs of the family.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>

#include "core/alu_decode.h"
#include "core/core_reg.h"
#include "core/insn_cond.h"
#include "core/insn_decode.h"
#include "decode/pla.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_decode.h"
#include "pipeline/pipe_atlas_family.h"
#include "tests/fuzz_mutate.h"
#include "tests/pipeline/diff_family.h"

namespace {

const atlas_family &alu_family() { return diff_family_named("alu"); }

std::string failures(const std::vector<std::string> &v) { return diff_family_failures(v); }

// -- the atlas --

// Every word of the family agrees with the instruction-level decoder, ends
// its sequence, and the microprograms reach the states their rows expect:
// the first step (S0 with S17), S1 (second words, andi and ori) and S2
// (the last step of andi and ori).  (norm's class is undefined on every
// derivative: the merge clears "valid", and its own steps are checked on
// the decoder below.)
TEST(AluFamilyAtlas, EveryWordAgreesWithTheInstructionDecoder) {
    const diff_family_atlas_result r = diff_family_atlas(alu_family());
    EXPECT_EQ(r.check.differing, 0u) << diff_family_atlas_text(r.check);
    EXPECT_EQ(r.check.unended, 0u);
    EXPECT_GT(r.check.checked, 10000u);
    std::set<uint32_t> kinds;
    for (uint32_t s : r.states)
        kinds.insert(s & 0x27); // S0, S1, S2, S5
    const std::set<uint32_t> want = {0x01, 0x02, 0x04};
    for (uint32_t k : want)
        EXPECT_TRUE(kinds.count(k)) << "state " << std::hex << k << " reached";
}

// The steps of each form as the atlas runs them: the count of the timing
// row, raised to the words.
TEST(AluFamilyAtlas, StepsFollowTheTimingRows) {
    struct form {
        const char *what;
        uint32_t word;
        int steps, words;
    };
    const form forms[] = {
        {"andi #$12,ccr", 0x0012b9, 3, 1}, {"ori #$03,omr", 0x0003fa, 3, 1},
        {"div x0,a", 0x018040, 1, 1},
        {"inc a", 0x000008, 1, 1},         {"mpyi #xxxx,x0,a", 0x0141c0, 2, 2},
        {"add #xxxx,a", 0x0140c0, 2, 2},   {"add #$3f,b", 0x017f88, 1, 1},
        {"tcc x0,a r0,r1", 0x030401, 1, 1}, {"tcc x0,a", 0x020040, 1, 1},
        {"extract #co,a,b", 0x0c1801, 2, 2}, {"insert #co,x0,a", 0x0c1900, 2, 2},
        {"clb a,b", 0x0c1e01, 1, 1},       {"cmpu x0,a", 0x0c1ff8, 1, 1},
    };
    for (const form &f : forms) {
        atlas_start s;
        s.word = f.word;
        const atlas_run run = pipe_atlas_decode(s);
        EXPECT_TRUE(run.ended) << f.what;
        EXPECT_EQ(int(run.steps.size()), f.steps) << f.what;
        EXPECT_EQ(run.summary.two_word + 1, f.words) << f.what;
        atlas_check_result r;
        pipe_atlas_check_word(f.word, r, 4);
        EXPECT_EQ(r.differing, 0u) << f.what << "\n" << diff_family_atlas_text(r);
    }
}

// norm's microprogram on decoder b3 alone: five steps through S0, S1, S2,
// S1 with S2 and S5, each valid, the pc moving on in the first, the end
// in the last.
TEST(AluFamilyAtlas, NormTakesFiveStepsOnTheDecoder) {
    const uint32_t word = 0x01db15; // norm r3,a
    uint32_t state = 0x21001;       // S0, S12, S17: a new instruction
    int steps = 0;
    bool ended = false, seq_first = false;
    while (!ended && steps < 8) {
        const pla_word96 b3 = pla_decode_b3(word, state);
        const uint32_t w[3] = {b3.w0, b3.w1, b3.w2};
        EXPECT_TRUE(cw_on(w, cw3("valid"))) << "step " << steps + 1;
        if (steps == 0) seq_first = cw_on(w, cw3("seq_pc"));
        ended = cw_on(w, cw3("end"));
        // The next state: the sequence bits the step set, S12 and S17 kept.
        state = 0x21000 | (cw_on(w, cw3("b_seq1")) ? 2u : 0u) | (cw_on(w, cw3("b_seq2")) ? 4u : 0u) |
                (cw_on(w, cw3("b_seq5")) ? 0x20u : 0u);
        steps++;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(steps, 5);
    EXPECT_TRUE(seq_first);
}

// -- directed programs --

// The immediate field of a class inside its word (0: none); the forms
// with the immediate in the extension word take it from `ext_values`.
struct class_form {
    int cls;
    uint32_t imm_field;
    bool ext;
};
constexpr class_form alu_forms[] = {
    {95, 0xff00, false}, {96, 0xff00, false}, {102, 0, false},     {103, 0, false},
    {91, 0, false},      {92, 0, false},      {109, 0x1f00, false}, {155, 0, true},
    {170, 0x3f00, false}, {171, 0, true},     {173, 0, false},     {174, 0, false},
    {175, 0, false},     {89, 0, false},      {90, 0, false},      {156, 0, false},
    {158, 0x7e, false},  {159, 0, false},     {160, 0, true},      {161, 0x3e, false},
    {162, 0, false},     {163, 0, true},      {164, 0, false},     {166, 0, false},
    {167, 0, false},     {168, 0, false},     {169, 0, false},     {203, 0, false},
};
constexpr uint32_t ext_values[] = {0, 1, 0x7fffff, 0x800000, 0xffffff};

// The values of an immediate field: 0, 1, all ones, the top bit alone and
// all ones but the top bit.
std::vector<uint32_t> field_values(uint32_t field) {
    if (!field) return {0};
    const uint32_t low = field & ~(field - 1);
    const uint32_t top = 1u << (31 - __builtin_clz(field));
    return {0, low, field, top, field & ~top};
}

// The legal words of a form: every register choice (the bits outside the
// immediate field), each with every value of the field; a seeded sample
// where a class has more than `cap` of them.
std::vector<diff_family_insn> form_insns(const class_form &f, fuzz_rng &rng, size_t cap) {
    std::vector<diff_family_insn> out;
    std::vector<uint32_t> words;
    for (uint32_t v : field_values(f.imm_field))
        for (uint32_t w : diff_family_class_words(f.cls, f.imm_field, v))
            if (diff_family_legal(w)) words.push_back(w);
    if (words.size() > cap) {
        std::vector<uint32_t> sample = {words.front(), words.back()};
        while (sample.size() < cap)
            sample.push_back(words[rng.next() % words.size()]);
        words = sample;
    }
    size_t k = 0;
    for (uint32_t w : words) {
        diff_family_insn in;
        in.words = {w};
        if (f.ext) in.words.push_back(ext_values[k++ % std::size(ext_values)]);
        char b[32];
        snprintf(b, sizeof b, "class %d $%06x", f.cls, w);
        in.text = b;
        out.push_back(in);
    }
    return out;
}

// Every form with every register choice, the immediates at their edges,
// in programs of six instructions, on the four device types.
TEST(AluFamily, EveryFormAndRegisterChoiceInLockstep) {
    fuzz_rng rng(fuzz_seed(57));
    const size_t cap = size_t(fuzz_iterations(48));
    std::vector<diff_family_insn> all;
    for (const class_form &f : alu_forms) {
        std::vector<diff_family_insn> v = form_insns(f, rng, cap);
        // norm (class 91) is undefined on every derivative.
        EXPECT_EQ(v.empty(), f.cls == 91) << "class " << f.cls;
        all.insert(all.end(), v.begin(), v.end());
    }
    const std::vector<std::string> bad = diff_family_run(diff_family_words(all, 6, "forms"), diff_lockstep);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The register forms that the pipeline's data ALU runs itself (kind 1),
// each alone before the drain: its own register file agrees as well, sr
// with the condition codes included.
TEST(AluFamily, RegisterFormsAgreeInThePipelinesRegisterFile) {
    fuzz_rng rng(fuzz_seed(5702));
    std::vector<diff_family_insn> all;
    for (int cls : {102, 103, 173, 174, 175, 159, 162, 164, 166, 167, 168, 169, 203}) {
        std::vector<diff_family_insn> v = form_insns({cls, 0, false}, rng, 24);
        EXPECT_FALSE(v.empty()) << "class " << cls;
        all.insert(all.end(), v.begin(), v.end());
    }
    const std::vector<std::string> bad = diff_family_run(diff_family_words(all, 1, "register form"), diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The condition codes of the register forms reach the pipeline's own sr
// in time for the next instruction: div steps back to back read the carry
// the one before left, and a run of register forms between status writes
// leaves the flags fast mode leaves.
TEST(AluFamily, ConditionCodesFollowBackToBackInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "div steps", .lines = {"andi #$fe,ccr", "div x0,a", "div x0,a", "div x0,a", "div x0,a"},
         .regs = {{reg_a, {0, 0x200000, 0}}, {reg_x0, {0x600000, 0, 0}}}},
        {.what = "div steps, carry set first", .lines = {"div y0,b", "div y0,b", "div y0,b"},
         .regs = {{reg_sr, {0x301, 0, 0}}}},
        {.what = "flags of each",
         .lines = {"inc a", "dec b", "clb a,b", "cmpu x0,a", "normf x1,b", "inc b", "dec a"}},
        // clb's accumulator input is the other accumulator, never the
        // result of the operation just before into its destination.
        {.what = "clb into the accumulator just computed",
         .lines = {"dec b", "clb a,b", "inc a", "clb b,a", "dec a", "clb a,a", "normf x1,b"}},
        {.what = "a zero and a negative", .lines = {"dec a", "inc a", "dec b", "cmpu y1,b"},
         .regs = {{reg_a, {0, 0, 1}}, {reg_b, {0xff, 0x800000, 0}}}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The immediate forms (in the word and in the extension word) that the
// pipeline's data ALU now runs itself: each alone, every register choice
// sampled and the immediates at their edges, agrees in the pipeline's own
// register file and sr.
TEST(AluFamily, ImmediateFormsAgreeInThePipelinesRegisterFile) {
    fuzz_rng rng(fuzz_seed(5703));
    std::vector<diff_family_insn> all;
    for (const class_form &f : alu_forms) {
        if (f.cls != 109 && f.cls != 155 && f.cls != 158 && f.cls != 160 && f.cls != 161 &&
            f.cls != 163 && f.cls != 170 && f.cls != 171)
            continue;
        std::vector<diff_family_insn> v = form_insns(f, rng, 16);
        EXPECT_FALSE(v.empty()) << "class " << f.cls;
        all.insert(all.end(), v.begin(), v.end());
    }
    const std::vector<std::string> bad = diff_family_run(diff_family_words(all, 1, "immediate form"), diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// Chains of immediate forms and shifts by a register, each reading the
// accumulator the one before wrote, agree in full.
TEST(AluFamily, ImmediateAndShiftChainsAgreeInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "add ... eor",
         .lines = {"add #>$123456,a", "sub #$3f,a", "cmp #>$800000,a", "and #$11,a", "eor #>$ffffff,a",
                   "or #1,b", "add #>1,b"}},
        {.what = "multiplies",
         .lines = {"mpyi #>$123456,x0,a", "maci #>$7fffff,x1,a", "macri #>$800000,y0,b", "mpy x0,#3,b",
                   "mac y1,#15,b", "mpyr x1,#1,a"}},
        {.what = "fields and shifts by an immediate",
         .lines = {"extract #$008004,a,b", "insert #$004008,x0,b", "extractu #$00c000,b,a", "asl #3,a,b",
                   "lsr #5,b", "asr #23,b,a", "lsl #15,a"}},
        {.what = "shifts by a register",
         .lines = {"asl x0,a,b", "asl x0,b,a", "lsr y0,a", "lsl y0,a", "asr x0,a,b"},
         .regs = {{reg_x0, {3, 0, 0}}, {reg_y0, {5, 0, 0}}}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// andi and ori change the pipeline's own sr and omr, in time for the
// data-ALU operation right after them and after the condition codes of
// the one before: a div reads the carry they leave, a rounding multiply
// the scaling mode.
TEST(AluFamily, AndiOriReachThePipelinesStatusInFull) {
    const std::vector<diff_family_case> cases = {
        {.what = "andi then div", .lines = {"andi #$fe,ccr", "div x0,a"}, .regs = {{reg_sr, {0x301, 0, 0}}}},
        {.what = "ori then div", .lines = {"ori #$01,ccr", "div x0,a"}},
        {.what = "andi, a nop, div", .lines = {"andi #$fe,ccr", "nop", "div x0,a"},
         .regs = {{reg_sr, {0x301, 0, 0}}}},
        {.what = "scaling then rounding", .lines = {"ori #$08,mr", "mpyri #>$123456,x1,a", "andi #$f3,mr",
                                                    "ori #$04,mr", "mpyr x0,x1,b"}},
        {.what = "omr bytes", .lines = {"ori #$03,omr", "andi #$fe,omr", "ori #$01,eom", "andi #$00,eom"}},
        {.what = "every bit of eom", .lines = {"ori #$ff,eom", "andi #$f7,eom", "ori #$08,eom", "andi #$00,eom"}},
        {.what = "eom bit 3 set, then kept", .lines = {"ori #$08,eom", "nop"}},
        {.what = "every bit of the low omr byte", .lines = {"ori #$ff,omr", "andi #$00,omr"}},
        // Right after an operation whose condition codes land late: the
        // immediate goes in after them.
        {.what = "inc, andi, div", .lines = {"inc a", "andi #$00,ccr", "div x0,b"}},
        {.what = "dec, ori, div", .lines = {"dec b", "ori #$01,ccr", "div x0,a"}},
        {.what = "div, andi, div", .lines = {"div y0,b", "andi #$fe,ccr", "div y0,b", "ori #$01,ccr", "div y0,b"}},
    };
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The long immediates at 0, 1, $7fffff, $800000 and $ffffff on every
// two-word form, in assembler text as a user writes it.
TEST(AluFamily, LongImmediatesAtTheirEdgesInFull) {
    std::vector<diff_family_case> cases;
    for (const char *v : {"$000000", "$000001", "$7fffff", "$800000", "$ffffff"}) {
        const std::string i = std::string("#>") + v;
        cases.push_back({.what = std::string("immediate ") + v,
                         .lines = {"add " + i + ",a", "sub " + i + ",b", "cmp " + i + ",a",
                                   "and " + i + ",b", "or " + i + ",a", "eor " + i + ",b",
                                   "mpyi " + i + ",x0,a", "mpyri " + i + ",y1,b",
                                   "maci " + i + ",x1,a", "macri " + i + ",y0,b"}});
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A division as a straight run of 24 div steps after the usual set-up,
// and andi/ori on each of their targets around it.
TEST(AluFamily, DivisionAsAStraightRunInFull) {
    diff_family_case c{.what = "24 div steps"};
    c.lines = {"andi #$fe,ccr"};
    for (int k = 0; k < 24; k++)
        c.lines.push_back("div x0,a");
    c.lines.push_back("ori #$01,ccr");
    c.regs = {{reg_a, {0, 0x200000, 0}}, {reg_x0, {0x600000, 0, 0}}};
    diff_family_case s{.what = "status targets",
                       .lines = {"andi #$00,ccr", "ori #$0f,ccr", "andi #$fc,mr", "ori #$00,mr",
                                 "ori #$00,omr", "andi #$ff,omr"}};
    const std::vector<std::string> bad = diff_family_run({c, s}, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// tcc under each of the sixteen conditions, each taken and not taken:
// the condition-code bits loaded before it decide.
TEST(AluFamily, TccEveryConditionTakenAndNotTakenInLockstep) {
    const uint32_t ccrs[] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x0a, 0x05, 0x10, 0x20, 0x40, 0x2f};
    std::map<int, std::set<bool>> seen;
    std::vector<diff_family_case> cases;
    for (int cc = 0; cc < 16; cc++) {
        for (uint32_t ccr : ccrs) {
            // A legal word of each tcc class with this condition: the
            // form with both transfers, the data-ALU transfer alone and the
            // address-register transfer alone, from the middle of each class.
            std::vector<uint32_t> words;
            for (int cls : {89, 90, 156}) {
                std::vector<uint32_t> legal;
                for (uint32_t w : diff_family_class_words(cls, 0xf000, uint32_t(cc) << 12))
                    if (diff_family_legal(w)) legal.push_back(w);
                if (!legal.empty()) words.push_back(legal[(legal.size() * (ccr + 1)) / 0x50 % legal.size()]);
            }
            diff_family_case c;
            c.what = "cc " + std::to_string(cc) + " ccr " + std::to_string(ccr);
            c.words = words;
            c.instructions = int(words.size());
            c.regs = {{reg_sr, {0x300 | ccr, 0, 0}}};
            cases.push_back(c);
            seen[cc].insert(core_cc_true(0x300 | ccr, cc) != 0);
        }
    }
    for (auto &[cc, outcomes] : seen)
        EXPECT_EQ(outcomes.size(), 2u) << "condition " << cc << " both ways";
    for (const diff_family_case &c : cases)
        for (uint32_t w : c.words)
            EXPECT_TRUE(diff_family_legal(w)) << std::hex << w;
    const std::vector<std::string> bad = diff_family_run(cases, diff_lockstep);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// -- the checker finds faults --

// Decoder b3 with one named bit of word 3 cleared for a no-move word.
unsigned dropped_bit = 0;
void dropped_decode_b(cycle_ctx *ctx) {
    pipe_generated_decoders().b(ctx);
    cw_put(ctx->ctl_b3, dropped_bit, false);
}
void plain_decode_a(cycle_ctx *ctx) {
    pipe_generated_decoders().a(ctx);
}
constexpr pipe_decoders dropped = {.a = plain_decode_a, .b = dropped_decode_b};

// A designed term of the family taken out shows as a difference: the
// extension word run as an instruction, a step too many or too few.
TEST(AluFamily, ADroppedDesignedTermIsReported) {
    struct restore {
        ~restore() { pipe_set_decoders(nullptr); }
    } restore_decoders;
    struct drop_case {
        const char *what;
        std::vector<std::string> lines;
        unsigned bit;
    };
    const drop_case drops[] = {
        {"imm_load of mpyi", {"mpyi #>$123456,x0,a", "inc a"}, cw3("imm_load").bit},
        {"squash_req of add #long", {"add #>$123456,a", "inc a"}, cw3("squash_req").bit},
        {"b_seq1 of andi", {"andi #$fe,ccr", "inc a"}, cw3("b_seq1").bit},
        {"end of inc", {"inc a", "dec b"}, cw3("end").bit},
        {"b_seq2 of ori", {"ori #$01,ccr", "inc a"}, cw3("b_seq2").bit},
    };
    for (const drop_case &d : drops) {
        diff_family_case c{.what = d.what, .lines = d.lines};
        pipe_set_decoders(nullptr);
        EXPECT_TRUE(diff_family_run({c}, diff_lockstep).empty()) << d.what << " as designed";
        dropped_bit = d.bit;
        pipe_set_decoders(&dropped);
        EXPECT_FALSE(diff_family_run({c}, diff_lockstep).empty()) << d.what;
    }
}

// -- random programs --

// The first case that fails in full on some type, shrunk to the
// instructions that show it (empty: none fails).
std::string first_failure_shrunk(const std::vector<diff_family_case> &cases) {
    for (const char *type : diff_types) {
        for (const diff_family_case &c : cases) {
            const diff_program p = diff_family_program(c);
            const diff_result r = diff_run(type, p);
            if (r.ok()) continue;
            const diff_program small = diff_shrink(type, p, [](const diff_result &x) { return !x.ok(); });
            return std::string(type) + ":\n" + diff_program_text(p) + r.text() + "shrunk to:\n" +
                   diff_program_text(small) + diff_run(type, small).text();
        }
    }
    return "";
}

// Programs of six words of the family's classes at random (drawn from
// `pool`, with an extension word where a form takes one) under the plain,
// scaling and 16-bit modes and random condition codes; the classes drawn
// go into `drawn`.
std::vector<diff_family_case> random_cases(const std::map<int, std::vector<uint32_t>> &pool,
                                           std::set<int> &drawn) {
    fuzz_rng rng(fuzz_seed(5701));
    const int iterations = fuzz_iterations(16);
    std::vector<diff_family_case> cases;
    for (int i = 0; i < 4 * iterations; i++) {
        diff_family_case c;
        c.what = "random";
        for (int k = 0; k < 6; k++)
            drawn.insert(diff_family_draw(c, pool, rng, [](fuzz_rng &r) { return uint32_t(r.next()) & 0xffffff; }));
        const uint32_t modes[] = {0x300, 0x700, 0xb00, 0x2300};
        c.regs = {{reg_sr, {modes[rng.next() % 4] | uint32_t(rng.next() & 0xef), 0, 0}}};
        cases.push_back(c);
    }
    return cases;
}

// The legal words of each class of the family; `keep` says which enter.
template <typename Keep>
std::map<int, std::vector<uint32_t>> family_pool(Keep keep) {
    const atlas_family &f = alu_family();
    std::map<int, std::vector<uint32_t>> pool;
    for (int k = 0; k < f.class_count; k++)
        for (uint32_t w : diff_family_class_words(f.classes[k]))
            if (diff_family_legal(w) && keep(w)) pool[f.classes[k]].push_back(w);
    return pool;
}

// Random programs of every word of the family: the registers of the
// instruction-level model at every boundary, the writes and memory.
TEST(AluFamily, RandomProgramsInLockstep) {
    const auto pool = family_pool([](uint32_t) { return true; });
    std::set<int> drawn;
    const std::vector<diff_family_case> cases = random_cases(pool, drawn);
    EXPECT_EQ(drawn.size(), pool.size()) << "every class drawn";
    const std::vector<std::string> bad = diff_family_run(cases, diff_lockstep);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The same programs compared in full, the pipeline's own registers after
// the drain included (every class drawn); a failing program is shown
// shrunk.
TEST(AluFamily, RandomProgramsAgreeInFull) {
    const auto pool = family_pool([](uint32_t) { return true; });
    std::set<int> drawn;
    const std::vector<diff_family_case> cases = random_cases(pool, drawn);
    EXPECT_EQ(drawn.size(), pool.size()) << "every class drawn";
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    if (!bad.empty()) ADD_FAILURE() << first_failure_shrunk(cases);
}

// Register-form words whose operand codes the disassembler does not name,
// each right behind an instruction that writes the accumulator it reads:
// insert with a1 (b1) as its data word (qqq codes 0 and 1) takes the
// middle word just computed, and cmpu with source code 1 compares with 0,
// not with what the operand latch held from the instruction before.  The
// pipeline's own registers and sr after the drain agree with fast mode.
TEST(AluFamily, UnnamedOperandCodesBehindAWriterInFull) {
    struct word_case {
        const char *what;
        std::vector<uint32_t> words;
        int instructions;
    };
    const word_case table[] = {
        {"merge y1,b; insert b1,b1,b", {0x0c1bbf, 0x0c1b13}, 2},
        {"merge y1,b; insert y1,b1,b", {0x0c1bbf, 0x0c1b1f}, 2},
        {"merge x1,a; insert x1,a1,a", {0x0c1bbc, 0x0c1b0c}, 2},
        {"inc b; insert b1,b1,b", {0x000009, 0x0c1b13}, 2},
        {"lsr a1,b; cmpu (none),b", {0x0c1e35, 0x0c1ff3}, 2},
        {"insert x1,x0,a; cmpu (none),b", {0x0c1b4c, 0x0c1ff3}, 2},
        {"insert #$ae6378,x0,b; cmpu (none),a", {0x0c194d, 0xae6378, 0x0c1ff2}, 2},
        {"mpyuu x1,x0,b; cmpu (none),b", {0x0127e2, 0x0c1ff3}, 2},
        {"cmpu (none),a alone", {0x0c1ff2}, 1},
    };
    std::vector<diff_family_case> cases;
    for (const word_case &w : table)
        for (uint32_t sr : {0x7a7u, 0x2300u}) {
            char what[80];
            snprintf(what, sizeof what, "%s, sr $%x", w.what, sr);
            cases.push_back({.what = what, .words = w.words, .instructions = w.instructions,
                             .regs = {{reg_sr, {sr, 0, 0}}}});
        }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// A data-ALU operation right before rti runs under the status it was
// issued with, not under the one rti pops (the handler wrote the stacked
// status word: the 16-bit mode, a scaling mode, set or cleared), with
// nothing, one or two instructions between, behind a move into b2 that
// holds it a cycle: the pipeline's own accumulator after the drain agrees
// with fast mode.
TEST(AluFamily, OperationRightBeforeRtiRunsUnderItsOwnStatusInFull) {
    struct status_case {
        const char *stacked; // the status word the handler leaves on the stack
        uint32_t before;     // sr when the call is made
    };
    const status_case statuses[] = {
        {"$2300", 0x0000}, {"$0700", 0x0000}, {"$0b00", 0x0000}, {"$0000", 0x2300}, {"$0000", 0x0b00},
    };
    std::vector<std::string> bad;
    for (const status_case &st : statuses)
        for (int gap = 0; gap < 3; gap++)
            for (const char *op : {"add x0,b", "asl b", "mac x0,y0,b"}) {
                std::vector<std::string> handler = {std::string("move #") + st.stacked + ",ssl", "move #$81,b2",
                                                    "move x:(r0)+,x0", op};
                for (int k = 0; k < gap; k++) handler.push_back("nop");
                handler.push_back("rti");
                diff_program p;
                p.lines = {"jsr $60", "nop", "nop", "nop", "nop"};
                p.code = {{0x60, handler}};
                p.path = 1 + int(handler.size()) + diff_drain_nops;
                p.regs = {diff_reg{reg_b, {0, 0, 0}}, diff_reg{reg_r0, {0x20, 0, 0}},
                          diff_reg{reg_y0, {0x400000, 0, 0}}, diff_reg{reg_sr, {st.before, 0, 0}}};
                for (const char *type : diff_types) {
                    const diff_result r = diff_run(type, p);
                    if (!r.ok())
                        bad.push_back(std::string(type) + ", " + op + " then " + std::to_string(gap) +
                                      " nops, stacked " + st.stacked + ", sr " + std::to_string(st.before) +
                                      "\n" + r.text());
                }
            }
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

// The words of asl/asr's immediate class with bit 9 set ($0c1f00-$0c1fef)
// run as their twins with bit 8 clear: the data ALU's decoder and the bus
// port take bit 9 before bit 8 (lsl/lsr by an immediate with the 5-bit
// count, the register shifts, clb, normf).  Each agrees in full, and
// leaves the same registers and status as its twin, alone and read by
// the next instruction, under the plain and the 16-bit mode.
TEST(AluFamily, ImmediateShiftWithBit9RunsAsItsTwinInFull) {
    const uint32_t words[] = {0x0c1fa4, 0x0c1fe5, 0x0c1fbe, 0x0c1f80, 0x0c1f56, 0x0c1f77,
                              0x0c1f38, 0x0c1f1b, 0x0c1f02, 0x0c1f2d, 0x0c1fef};
    std::vector<diff_family_case> cases;
    for (uint32_t w : words) {
        for (uint32_t sr : {0x300u, 0x2309u}) {
            for (uint32_t word : {w, w & ~0x100u}) {
                char what[48];
                snprintf(what, sizeof what, "$%06x under sr $%x", word, sr);
                cases.push_back({.what = what, .words = {word, 0x200013}, .instructions = 2,
                                 .regs = {{reg_sr, {sr, 0, 0}}}});
            }
        }
    }
    const std::vector<std::string> bad = diff_family_run(cases, diff_full);
    EXPECT_TRUE(bad.empty()) << failures(bad);
    // The data ALU's decoder gives the word and its twin the same
    // operation and operands.
    for (uint32_t w : words) {
        alu_decoded a{}, b{};
        core_alu_decode(w, a);
        core_alu_decode(w & ~0x100u, b);
        EXPECT_NE(a.op, 0u) << std::hex << w;
        EXPECT_TRUE(a.op == b.op && a.s1 == b.s1 && a.s2 == b.s2 && a.d_in == b.d_in && a.d_out == b.d_out)
            << std::hex << w;
    }
}

// A move of a (through the limiter) right after a mac without a parallel
// move, behind an add that sets the carry and a dec b that clears it: the
// jcs after the move must not jump (with a nop in place of the move, or a
// move of b, the runs agreed already).  The move waits a cycle on a; dec
// b's late term then arrives in a held cycle together with its own carry,
// and the held evaluation of sr must take that carry as the full one does
// rather than keep the add's (the mac leaves the carry alone, so the stale
// carry reached the jcs).
TEST(AluFamily, MoveOfAAfterAMacKeepsTheMacsCarryInFull) {
    const diff_family_case c{.what = "mac, move a, jcs",
                             .lines = {"add x1,b x:(r0)+,x0", "add x1,b x:(r0)+,x0", "add x1,b x:(r0)+,x0",
                                       "add x0,a", "dec b", "mac x0,y0,a", "move a,y:(r5)+", "jcs $4a",
                                       "inc a", "jmp $49", "jmp $4a"},
                             .regs = {{reg_r5, {0x80, 0, 0}}},
                             .path = 9 + 2 * diff_drain_nops};
    const std::vector<std::string> bad = diff_family_run({c}, diff_full_untimed);
    EXPECT_TRUE(bad.empty()) << failures(bad);
}

} // namespace
