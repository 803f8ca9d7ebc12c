// Jumps, calls and branches whose target comes from an address register
// that one of the three instructions just before wrote, in the cycle
// model against fast mode on the four device types.  The register (or its
// offset register) is written at distance 1, 2 or 3 in front of the jump,
// which must wait in decode until the new value can reach its address
// step; a stale value sends the run elsewhere, and with an update the
// register written back differs too.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/core_reg.h"
#include "tests/pipeline/diff_family.h"

namespace {

// The program: three one-word instructions ($40-$42, nops and the write),
// the jump at $43, the way not taken ($44-$46: inc a twice and a jump to
// the end), the target ($48-$49: inc b twice) and the closing jump to
// itself at $4a, whose turns drain the pipeline.
constexpr uint32_t jump_at = 0x43, target = 0x48;
const char *const not_taken_way[] = {"inc a", "inc a", "jmp $4a", "nop"};
const char *const target_way[] = {"inc b", "inc b", "jmp $4a"};

// How a jump reaches its target from the register and its offset
// register: `mode` with %d for the register number (twice where the
// offset register is named too); the register's value when it is the one
// written, and the offset register's (preloaded in that case); with the
// offset register written, the register's preloaded value and the offset
// written.  A form without an offset register has no such case.
struct reg_form {
    const char *mode;
    uint32_t r_written, n_preloaded;
    bool has_n;
    uint32_t r_preloaded, n_written;
};

// The target ($48) from each form.  (Rn)+Nn and (Rn)-Nn jump to the
// register itself, so a stale offset shows in the register written back
// (the family's comparison of registers at every boundary); (Rn+Nn) and
// -(Rn) form the address in a step of their own first.
const reg_form ea_forms[] = {
    {"(r%d)", target, 0, false, 0, 0},         {"(r%d)+", target, 0, false, 0, 0},
    {"(r%d)-", target, 0, false, 0, 0},        {"(r%d)+n%d", target, 4, true, target, 7},
    {"(r%d)-n%d", target, 4, true, target, 7}, {"(r%d+n%d)", target - 4, 4, true, target - 8, 8},
    {"-(r%d)", target + 1, 0, false, 0, 0},
};
// A branch through a register adds it to the branch's own address.
const reg_form rel_form = {"r%d", target - jump_at, 0, false, 0, 0};

struct jump_kind {
    const char *mnemonic;
    bool taken;
    int rn; // r1 (unit 1) or r5 (unit 2)
};

int reg_number(const char *prefix, int n) {
    static const int r[] = {reg_r0, reg_r1, reg_r2, reg_r3, reg_r4, reg_r5, reg_r6, reg_r7};
    static const int nn[] = {reg_n0, reg_n1, reg_n2, reg_n3, reg_n4, reg_n5, reg_n6, reg_n7};
    return prefix[0] == 'r' ? r[n] : nn[n];
}

std::string hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "$%x", v);
    return b;
}

// One case: `kind` through `form`, the register ('r') or its offset
// register ('n') written `distance` instructions before the jump.
diff_family_case make_case(const jump_kind &kind, const reg_form &form, char written,
                           int distance) {
    char operand[32];
    snprintf(operand, sizeof operand, form.mode, kind.rn, kind.rn);
    const std::string reg = std::string(1, written) + std::to_string(kind.rn);
    diff_family_case c;
    c.what = std::string(kind.mnemonic) + " " + operand + " behind a write of " + reg +
             " at distance " + std::to_string(distance) +
             (kind.taken ? " (taken)" : " (not taken)");
    const uint32_t value = written == 'r' ? form.r_written : form.n_written;
    for (int i = 0; i < 3; i++)
        c.lines.push_back(i == 3 - distance ? "move #" + hex(value) + "," + reg : "nop");
    c.lines.push_back(std::string(kind.mnemonic) + " " + operand);
    c.lines.insert(c.lines.end(), std::begin(not_taken_way), std::end(not_taken_way));
    c.lines.insert(c.lines.end(), std::begin(target_way), std::end(target_way));
    // The flags the conditions test: carry clear.
    c.regs = {{reg_sr, {0x300, 0, 0}}};
    if (written == 'r' && form.has_n)
        c.regs.push_back({reg_number("n", kind.rn), {form.n_preloaded, 0, 0}});
    if (written == 'n') {
        c.regs.push_back({reg_number("r", kind.rn), {form.r_preloaded, 0, 0}});
        c.regs.push_back({reg_number("n", kind.rn), {4, 0, 0}});
    }
    // jump, then inc b twice or inc a twice and the jump to the end
    c.path = 4 + (kind.taken ? 2 : 3) + diff_drain_nops;
    return c;
}

// Runs the cases on every type: each must agree in full, keep the timing
// rules and go the way it names (the target's inc b after a taken jump,
// the inc a after it otherwise), so a case that lands elsewhere in both
// models does not pass for a right one.  The failures, one a case.
std::string run_cases(const std::vector<diff_family_case> &cases) {
    std::vector<std::string> bad;
    for (const char *type : diff_types)
        for (const diff_family_case &c : cases) {
            const diff_result r = diff_run(type, diff_family_program(c));
            const std::string where = std::string(type) + ", " + c.what + ": ";
            if (!r.ok()) bad.push_back(where + "\n" + r.text());
            if (r.instructions != c.path)
                bad.push_back(where + std::to_string(r.instructions) + " boundaries, not " +
                              std::to_string(c.path));
            for (const std::string &broken : diff_check_timing(r.timing))
                bad.push_back(where + broken);
            const bool taken = c.path == 6 + diff_drain_nops;
            const uint32_t way = taken ? target : jump_at + 1;
            const auto &at = r.timing.retired;
            if (at.size() < 5 || at[4] != way)
                bad.push_back(where + "the instruction after the jump is not at " + hex(way));
        }
    return diff_family_failures(bad);
}

std::vector<diff_family_case> cases_for(const std::vector<jump_kind> &kinds,
                                        const std::vector<reg_form> &forms) {
    std::vector<diff_family_case> cases;
    for (const jump_kind &k : kinds)
        for (const reg_form &f : forms)
            for (char written : {'r', 'n'}) {
                if (written == 'n' && !f.has_n) continue;
                for (int distance = 1; distance <= 3; distance++)
                    cases.push_back(make_case(k, f, written, distance));
            }
    return cases;
}

} // namespace

// The fault this guards against: a taken jcc or jscc through r1 right
// behind a move into r1 (or one further back) jumped to $0, and with a
// post-update the pipeline's own r1 missed the new value, while jsr and
// jmp went right.  The register forms' first step did not mark the use of
// the register, so the interlock let the jump into decode at once.
TEST(RegisterJumps, ConditionalJumpsAndCallsWaitForTheWrittenRegister) {
    const std::vector<jump_kind> kinds = {
        {"jcc", true, 1},   {"jcs", false, 1}, {"jscc", true, 5},
        {"jscs", false, 5}, {"jcc", true, 5},  {"jscs", false, 1},
    };
    const std::vector<diff_family_case> cases =
        cases_for(kinds, std::vector<reg_form>(std::begin(ea_forms), std::end(ea_forms)));
    EXPECT_EQ(run_cases(cases), "");
}

TEST(RegisterJumps, JumpsAndCallsWaitForTheWrittenRegister) {
    const std::vector<jump_kind> kinds = {{"jmp", true, 1}, {"jsr", true, 5}};
    const std::vector<diff_family_case> cases =
        cases_for(kinds, std::vector<reg_form>(std::begin(ea_forms), std::end(ea_forms)));
    EXPECT_EQ(run_cases(cases), "");
}

// bra, bsr, bcc and bscc through a register: the register is the
// displacement from the branch's own address.
TEST(RegisterJumps, BranchesWaitForTheWrittenRegister) {
    const std::vector<jump_kind> kinds = {
        {"bra", true, 1},  {"bsr", true, 5},  {"bcc", true, 1},
        {"bcs", false, 5}, {"bscc", true, 5}, {"bscs", false, 1},
    };
    EXPECT_EQ(run_cases(cases_for(kinds, {rel_form})), "");
}

// The hold: a jump through a register written just before waits in decode
// three cycles, one fewer for each instruction between, each cycle
// reported as "agu"; the conditional forms, whose address step comes a
// step later, wait as jmp and bra do, taken or not.
TEST(RegisterJumps, TheHoldShortensWithDistance) {
    const jump_kind kinds[] = {{"jmp", true, 1},  {"jsr", true, 5},  {"jcc", true, 1},
                               {"jcs", false, 5}, {"jscc", true, 5}, {"jscs", false, 1},
                               {"bra", true, 1},  {"bscc", true, 5}};
    for (const char *type : diff_types)
        for (const jump_kind &k : kinds)
            for (const reg_form *f : {&ea_forms[0], &ea_forms[3], &ea_forms[5], &rel_form}) {
                if ((f == &rel_form) != (k.mnemonic[0] == 'b')) continue;
                for (int distance = 1; distance <= 3; distance++) {
                    const diff_family_case c = make_case(k, *f, 'r', distance);
                    const diff_result r = diff_run(type, diff_family_program(c));
                    EXPECT_TRUE(r.ok()) << type << ", " << c.what << ":\n" << r.text();
                    int agu = 0;
                    for (const std::string &w : r.timing.report_words)
                        agu += w == "agu";
                    EXPECT_EQ(diff_hazard_cycles(r.timing), 4 - distance) << type << ", " << c.what;
                    EXPECT_EQ(agu, 4 - distance)
                        << type << ", " << c.what << ": each held cycle reports";
                }
            }
}

// The register written in other ways than by an immediate: from a data
// register or accumulator (also beside a data-ALU operation), by an
// address update of its own (lua, a parallel move's update, a memory
// access's post-update) and by lua from another register.
TEST(RegisterJumps, OtherWritesOfTheRegister) {
    struct writer {
        const char *line;
        std::vector<diff_reg> regs;
    };
    const writer writers[] = {
        {"move x0,r1", {{reg_x0, {target, 0, 0}}}},
        {"tfr y0,a x0,r1", {{reg_x0, {target, 0, 0}}}},
        {"move a1,r1", {{reg_a, {0, target, 0}}}},
        {"move (r1)+n1", {{reg_r1, {target - 8, 0, 0}}, {reg_n1, {8, 0, 0}}}},
        {"lua (r1)+n1,r1", {{reg_r1, {target - 8, 0, 0}}, {reg_n1, {8, 0, 0}}}},
        {"lua (r2)+n2,r1", {{reg_r2, {target - 8, 0, 0}}, {reg_n2, {8, 0, 0}}}},
        {"move x:(r1)+n1,x0", {{reg_r1, {target - 8, 0, 0}}, {reg_n1, {8, 0, 0}}}},
    };
    const jump_kind kinds[] = {{"jcc", true, 1}, {"jcs", false, 1}, {"jscc", true, 1},
                               {"jmp", true, 1}, {"jsr", true, 1},  {"bra", true, 1}};
    std::vector<diff_family_case> cases;
    for (const writer &w : writers)
        for (const jump_kind &k : kinds)
            for (int distance = 1; distance <= 3; distance++) {
                const reg_form &f = k.mnemonic[0] == 'b' ? rel_form : ea_forms[1];
                diff_family_case c = make_case(k, f, 'r', distance);
                c.lines[size_t(3 - distance)] = w.line;
                c.what += std::string(", written by ") + w.line;
                c.regs.insert(c.regs.end(), w.regs.begin(), w.regs.end());
                // a branch adds the register to its own address
                if (k.mnemonic[0] == 'b')
                    for (diff_reg &r : c.regs)
                        if (r.reg != reg_sr && r.reg != reg_n1 && r.reg != reg_n2)
                            r.value[r.reg == reg_a ? 1 : 0] -= jump_at;
                cases.push_back(c);
            }
    EXPECT_EQ(run_cases(cases), "");
}

// The modifier register written before a jump with a post-update: the
// update of (r1)- from $48 wraps to $4f in a buffer of eight words (m1 =
// 7), where the linear update left $47.
TEST(RegisterJumps, ModifierWrittenBeforeAnUpdatingJump) {
    const jump_kind kinds[] = {{"jcc", true, 1},   {"jcs", false, 1}, {"jscc", true, 1},
                               {"jscs", false, 1}, {"jmp", true, 1},  {"jsr", true, 1}};
    std::vector<diff_family_case> cases;
    for (const jump_kind &k : kinds)
        for (int distance = 1; distance <= 3; distance++) {
            diff_family_case c = make_case(k, ea_forms[2], 'r', distance);
            c.lines[size_t(3 - distance)] = "move #7,m1";
            c.what = std::string(k.mnemonic) + " (r1)- behind a write of m1 at distance " +
                     std::to_string(distance);
            c.regs.push_back({reg_r1, {target, 0, 0}});
            cases.push_back(c);
        }
    EXPECT_EQ(run_cases(cases), "");
}
