// Text of the decode atlas: the control-bit table, one instruction's
// decode steps with the named bits their merged words set, and the
// summaries of both sides.
#include "core/core_regs.h"
#include "core/insn_class.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_agu.h"
#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_regcode.h"

#include <cstdarg>
#include <cstdio>

namespace {

// One call appends at most 511 characters and cuts off the rest, so text of unbounded length is
// appended with += instead.
void add(std::string &s, const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    s += buf;
}

// Words are joined in array order, so {0x1, 0x20} gives 00000001:00000020.
std::string words_text(const uint32_t *w, int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        add(s, i ? ":%08x" : "%08x", w[i]);
    return s;
}

// The named bits set in a control word, one line each.
void named_bits(std::string &s, int word, const uint32_t *w) {
    // A row can cover a run of bits, and each set bit gets its own line: a row at bit 4 with count
    // 3 tests bits 4, 5 and 6.
    for (const cw_name_row &r : cw_names) {
        if (r.word != word) continue;
        for (int k = 0; k < r.count; k++) {
            if (!cw_on(w, unsigned(r.bit + k))) continue;
            if (std::string_view(r.name) == "free")
                add(s, "      M%d %-2d  (free)\n", word, r.bit + k);
            else
                add(s, "      M%d %-2d  %-11s %s\n", word, r.bit + k, r.name, r.what);
        }
    }
}

// The n forms end without a register number, which the caller appends. Displacement and extension
// offsets must be handled before this call, as they would come out as n here.
const char *offset_text(const atlas_access &a) {
    if (a.offset == atlas_off_zero) return "";
    if (a.offset == atlas_off_one) return a.subtract ? "-" : "+";
    return a.subtract ? "-n" : "+n";
}

} // namespace

// The special codes are matched before the name table because port codes reuse register numbers:
// reg_a here means the long form and not the whole accumulator.
std::string pipe_atlas_reg_name(uint32_t reg) {
    switch (reg) {
    case 0:
        return "-";
    case pipe_acc_a:
        return "a";
    case pipe_acc_b:
        return "b";
    case reg_a:
        return "a(long)";
    case reg_b:
        return "b(long)";
    case agu_reg_zero:
        return "int71=0";
    case agu_reg_one:
        return "int72=1";
    case agu_reg_two:
        return "int73=2";
    default:
        break;
    }
    // The range and both pointers are tested before the name is used; a register without a name
    // falls back to its number, so 90 would print as int90.
    if (reg < uint32_t(core_reg_count) && core_reg_tables[1] && core_reg_tables[1][reg].name)
        return core_reg_tables[1][reg].name;
    char b[16];
    snprintf(b, sizeof b, "int%u", reg);
    return b;
}

std::string pipe_atlas_access_text(const atlas_access &a) {
    static const char *const spaces[4] = {"ea ", "x:", "y:", "p:"};
    // Write is tested first; a read is told from a bare address update only by its nonzero space.
    std::string s = a.write ? "write " : a.space ? "read " : "update ";
    s += spaces[a.space & 3];
    switch (a.kind) {
    // The order of the tests matters: offset n without update prints as (r2+n2), and with update
    // as (r2)+n2 or (r2)-n2.
    case atlas_addr_reg:
        if (a.offset == atlas_off_disp)
            add(s, "(r%u+$%x)", a.rn, a.value);
        else if (a.offset == atlas_off_ext)
            add(s, "(r%u+ext)", a.rn);
        else if (a.offset == atlas_off_n && !a.update)
            add(s, "(r%u+n%u)", a.rn, a.rn);
        else if (a.offset == atlas_off_n)
            add(s, "(r%u)%s%u", a.rn, offset_text(a), a.rn);
        else
            add(s, "(r%u)%s", a.rn, offset_text(a));
        break;
    case atlas_addr_abs:
        add(s, "$%x", a.value);
        break;
    case atlas_addr_ext:
        s += "ext";
        break;
    default:
        s += "?";
        break;
    }
    return s;
}

std::string pipe_atlas_summary_text(const atlas_summary &sum) {
    std::string s;
    add(s, "    ports      1 %s  2 %s  3 %s  4 %s\n", pipe_atlas_reg_name(sum.port[0]).c_str(),
        pipe_atlas_reg_name(sum.port[1]).c_str(), pipe_atlas_reg_name(sum.port[2]).c_str(),
        pipe_atlas_reg_name(sum.port[3]).c_str());
    s += "    memory     ";
    if (sum.access.empty()) s += "none";
    for (size_t i = 0; i < sum.access.size(); i++)
        s += (i ? ", " : "") + pipe_atlas_access_text(sum.access[i]);
    s += "\n";
    if (!sum.imm)
        s += "    immediate  none\n";
    else if (sum.imm_ext)
        s += "    immediate  the extension word\n";
    else
        add(s, "    immediate  #$%x\n", sum.imm_value);
    add(s, "    data ALU   %s\n", sum.alu ? "operation in bits 0-7" : "none");
    // The stored value is the lowest bit of a four-bit field, so 12 prints as bits 12-15.
    if (sum.cond_lsb < 0)
        s += "    condition  none\n";
    else
        add(s, "    condition  bits %d-%d\n", sum.cond_lsb, sum.cond_lsb + 3);
    add(s, "    words %d, steps %d, pc %s\n", sum.two_word ? 2 : 1, sum.steps,
        sum.sequential ? "sequential" : "changes");
    // Requests are bits, and only a value equal to one known bit gets its name; any other nonzero
    // value prints as several.
    if (sum.request)
        add(s, "    request    %s\n", sum.request == 0x10 ? "trap" : sum.request == 0x4 ? "illegal instruction" : "several");
    return s;
}

// The steps and both summaries are printed in every case; the verdict after them has early returns
// for runs that cannot be compared.
std::string pipe_atlas_run_text(const atlas_start &start, const atlas_run &run) {
    std::string s;
    const uint32_t w = start.word & 0xffffff;
    add(s, "word $%06x  class %d  %s\n", w, core_insn_class(w),
        pipe_atlas_parallel(w)        ? "parallel move (decode A)"
        : pipe_atlas_exchange_move(w) ? "parallel move (decode B)"
                                      : "no parallel move (decode A and B)");
    for (size_t k = 0; k < run.steps.size(); k++) {
        const atlas_step &st = run.steps[k];
        add(s, "  step %zu  state a1 %x a2 %x a3 %x", k + 1, st.state[0], st.state[1], st.state[2]);
        // The decode B state and words are printed only for a step that has them, while the merged
        // M words appear for each step.
        if (st.decode_b) add(s, "  b1 %03x b2 %04x b3 %05x", st.state[3], st.state[4], st.state[5]);
        s += "\n";
        add(s, "    A1 %s  A2 %s  A3 %s\n", words_text(st.a1, 2).c_str(), words_text(st.a2, 2).c_str(),
            words_text(st.a3, 3).c_str());
        if (st.decode_b)
            add(s, "    B1 %s  B2 %s  B3 %s\n", words_text(st.b1, 2).c_str(),
                words_text(st.b2, 2).c_str(), words_text(st.b3, 3).c_str());
        add(s, "    M1 %s  M2 %s  M3 %s\n", words_text(st.m1, 2).c_str(), words_text(st.m2, 2).c_str(),
            words_text(st.m3, 3).c_str());
        s += "    ports ";
        // Ports are numbered from 1 in the text and in pipe_port_reg, but from 0 in the code
        // array. The raw code is shown beside the register because its meaning depends on the
        // port.
        for (int p = 0; p < 4; p++)
            add(s, " %d %s (code $%02x)", p + 1, pipe_atlas_reg_name(pipe_port_reg(p + 1, st.code[p])).c_str(),
                st.code[p]);
        s += "\n";
        for (int u = 0; u < 2; u++) {
            if (!st.unit_active[u]) continue;
            // With an extension address no address register is involved, so the register, offset
            // and update fields are not printed for unit 1.
            if (u == 0 && st.unit1_ext) {
                s += "    unit 1     address from the extension word\n";
                continue;
            }
            // agu_rn holds a full register number, hence the subtraction of reg_r0. The offset
            // goes through the register names, so a constant step of one shows as int72=1.
            add(s, "    unit %d     address r%d, offset %s, %s, %s\n", u + 1, st.agu_rn[u] - reg_r0,
                pipe_atlas_reg_name(st.agu_nsel[u]).c_str(), st.agu_update[u] ? "update" : "no update",
                st.agu_sub[u] ? "subtract" : "add");
        }
        named_bits(s, 1, st.m1);
        named_bits(s, 2, st.m2);
        named_bits(s, 3, st.m3);
        add(s, "    %s\n", st.ends ? "ends the instruction"
                           : st.squash_req ? "continues; the next step ends the instruction"
                                           : "continues");
    }
    if (!run.ended) add(s, "  no step ended the instruction within %d steps\n", atlas_max_steps);
    s += "  decode summary\n" + pipe_atlas_summary_text(run.summary);
    atlas_summary ins = pipe_atlas_insn(w);
    s += "  instruction-level decoder\n" + pipe_atlas_summary_text(ins);
    // This test precedes the one for designed rows, so a run with given state words reports that
    // reason even when its family is also undesigned.
    if (start.explicit_state) {
        s += "  not compared: the first step started from the given state words\n";
        return s;
    }
    if (!pipe_atlas_designed(w)) {
        s += "  not compared: the decode rows of this word's family are not designed yet\n";
        return s;
    }
    // What the atlas check compares: a mode-6 field of no register as the
    // check reads it.
    atlas_summary dec = run.summary;
    // The comparison works on dec, a copy, so the decode summary printed above stays as the run
    // produced it.
    const uint32_t as = pipe_atlas_compared_word(w, dec);
    // A different word means the instruction side must be summarized again from that word. The
    // register shown is bits 8-10 of it, so $000500 would name register 5.
    if (as != w) {
        ins = pipe_atlas_insn(as);
        add(s, "  compared with the instruction-level summary of $%06x (the field of register %u)\n", as,
            (as >> 8) & 7);
    } else if (dec.access.size() != run.summary.access.size() || dec.imm != run.summary.imm) {
        s += "  compared without the extension word and the addresses the decoders form for no access\n";
    }
    // Differences of such a word are still listed, but worded as information and not as a
    // mismatch.
    if (!pipe_cycle_model_carries(w)) {
        s += "  not compared: counted apart by its family\n";
        for (const std::string &line : pipe_atlas_compare(dec, ins))
            s += "  (would differ in " + line + ")\n";
        return s;
    }
    std::vector<std::string> d = pipe_atlas_compare(dec, ins);
    if (d.empty()) s += "  the two agree\n";
    for (const std::string &line : d)
        s += "  differs in " + line + "\n";
    return s;
}

// The table is printed in its own order. A free row spanning several bits shows its range, so bit
// 4 with count 3 prints as 4-6, and the separating blanks appear only when there is a description.
std::string pipe_atlas_bits_text() {
    std::string s;
    for (const cw_name_row &r : cw_names) {
        if (std::string_view(r.name) == "free") {
            if (r.count == 1)
                add(s, "M%d %-5d free%s%s\n", r.word, r.bit, *r.what ? "  " : "", r.what);
            else
                add(s, "M%d %d-%d free%s%s\n", r.word, r.bit, r.bit + r.count - 1, *r.what ? "  " : "", r.what);
            continue;
        }
        add(s, "M%d %-5d %-11s %s\n         read by: %s\n", r.word, r.bit, r.name, r.what, r.readers);
    }
    return s;
}
