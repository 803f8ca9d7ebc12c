// The atlas check: the decode side against the instruction side, field
// by field, for one opcode word.
#include "core/insn_check.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_atlas_family.h"
#include "pipeline/pipe_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::string access_list(const std::vector<atlas_access> &v) {
    std::string s;
    for (const atlas_access &a : v) {
        if (!s.empty()) s += ", ";
        s += pipe_atlas_access_text(a);
    }
    return s.empty() ? "none" : s;
}

std::string num(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%u", v);
    return b;
}

std::string hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "$%x", v);
    return b;
}

} // namespace

std::vector<std::string> pipe_atlas_compare(const atlas_summary &dec, const atlas_summary &ins) {
    std::vector<std::string> out;
    auto differ = [&](const char *what, const std::string &a, const std::string &b) {
        out.push_back(std::string(what) + ": decode " + a + ", instruction " + b);
    };
    // With one move, the decoders may route it through either pair of
    // ports (a Y move with an absolute address uses the second pair).
    const bool one_move = (!ins.port[0] && !ins.port[1]) || (!ins.port[2] && !ins.port[3]);
    const uint32_t swapped[4] = {ins.port[2], ins.port[3], ins.port[0], ins.port[1]};
    const bool ports_swapped = one_move && std::equal(dec.port, dec.port + 4, swapped);
    for (int k = 0; k < 4 && !ports_swapped; k++) {
        if (dec.port[k] == ins.port[k]) continue;
        std::string what = "port " + num(uint32_t(k + 1));
        differ(what.c_str(), pipe_atlas_reg_name(dec.port[k]), pipe_atlas_reg_name(ins.port[k]));
    }
    if (dec.access != ins.access) differ("memory", access_list(dec.access), access_list(ins.access));
    if (dec.imm != ins.imm || dec.imm_ext != ins.imm_ext ||
        (dec.imm && !dec.imm_ext && dec.imm_value != ins.imm_value)) {
        auto imm = [](const atlas_summary &s) {
            return !s.imm ? std::string("none") : s.imm_ext ? std::string("#ext") : "#" + hex(s.imm_value);
        };
        differ("immediate", imm(dec), imm(ins));
    }
    if (dec.alu != ins.alu) differ("data ALU", dec.alu ? "yes" : "no", ins.alu ? "yes" : "no");
    if (dec.cond_lsb != ins.cond_lsb) {
        auto cond = [](int8_t c) { return c < 0 ? std::string("none") : "bits " + num(uint32_t(c)) + "-" + num(uint32_t(c + 3)); };
        differ("condition", cond(dec.cond_lsb), cond(ins.cond_lsb));
    }
    if (dec.two_word != ins.two_word)
        differ("words", dec.two_word ? "2" : "1", ins.two_word ? "2" : "1");
    if (dec.steps != ins.steps) differ("steps", num(dec.steps), num(ins.steps));
    if (dec.sequential != ins.sequential)
        differ("sequential pc", dec.sequential ? "yes" : "no", ins.sequential ? "yes" : "no");
    if (dec.request != ins.request) {
        auto req = [](uint8_t r) { return r == 0x10 ? std::string("trap") : r == 0x4 ? std::string("illegal") : r ? "$" + hex(r) : std::string("none"); };
        differ("exception request", req(dec.request), req(ins.request));
    }
    return out;
}

namespace {

// Classes with an effective-address field in bits 8-13.
bool has_ea_field(insn_class c) {
    return c == 1 || c == 3 || c == 5 || c == 7 || c == 9 || c == 18 || c == 20 || c == 21 ||
           c == 62 || c == 63 || c == 64 || c == 68 || // an accumulator to memory, x0/y0 into it
           c == 79 || c == 80 || c == 194 || c == 195 || // movec x:ea / y:ea
           c == 69 ||                                    // movem p:ea
           c == 44 || c == 45 || c == 27 || c == 26 ||   // jcc ea, jmp ea, jsr ea, jscc ea
           (c >= 36 && c <= 39) || (c >= 54 && c <= 57) || // the bit instructions at ea
           c == 153 || c == 154;                          // punlock, plock
}

bool is_ea_jump(insn_class c) {
    return c == 44 || c == 45 || c == 27 || c == 26;
}

} // namespace

// An address field of mode 6 with a register field other than 0 and 4 is
// an absolute address (register bit 2 clear) or an immediate (set) to the
// decoders; the instruction-level decoder leaves it empty.  Such a word is
// compared with the word of its plain field, unless it is a parallel move
// whose memory move the merge drops (the move of one register, or the
// memory move beside a register move): that one is compared as it stands,
// less what is left of the decoders' form (the extension word taken as an
// immediate, or as an address that the unit forms for no access and no
// register).  movep with such a field moves nothing (the merge drops its
// requests): what is left there is the extension word, taken as an
// immediate or by the unit-1 word, and addresses formed for no access.
// So do vsl with an absolute field of register 1-3, and btst, bset, bclr
// and bchg with such a field.
uint32_t pipe_atlas_compared_word(uint32_t word, atlas_summary &s) {
    word &= 0xffffff;
    if (pipe_empty_movep(word) || pipe_empty_bit_op(word)) {
        s.imm = s.imm_ext = 0;
        s.imm_value = 0;
        std::erase_if(s.access, [](const atlas_access &a) { return a.space == 0; });
        return word;
    }
    // vsl with such a field stores nothing (the merge drops its stores);
    // what is left is the address formed for no access.
    if (pipe_vsl_kin(word) == pipe_vsl_kin_stores) {
        std::erase_if(s.access, [](const atlas_access &a) { return a.space == 0 && a.kind == atlas_addr_ext; });
        return word;
    }
    if (!has_ea_field(core_insn_class(word)) || ((word >> 11) & 7) != 6 || !(word & 0x300)) return word;
    // A jump's target is the extension word at every register field (the
    // instruction-level model jumps there too).
    if (is_ea_jump(core_insn_class(word))) return word & ~0x700u;
    // plock and punlock form the extension word's address for no access
    // at every register field: compared as they stand.
    if (core_insn_class(word) == 153 || core_insn_class(word) == 154) return word;
    if (!pipe_reserved_ea_move(word)) return word & ~0x300u;
    if (s.imm_ext) s.imm = s.imm_ext = 0, s.imm_value = 0;
    std::erase_if(s.access, [](const atlas_access &a) { return a.space == 0 && a.kind == atlas_addr_ext; });
    return word;
}

void pipe_atlas_check_word(uint32_t word, atlas_check_result &r, size_t keep, uint32_t prev_b_word) {
    word &= 0xffffff;
    if (!pipe_atlas_designed(word)) {
        r.undesigned++;
        insn_class c = core_insn_class(word);
        if (c >= 0 && c < insn_class_count) {
            if (!r.undesigned_by_class[c]++) r.undesigned_first[c] = word;
            r.undesigned_last[c] = word;
        }
        return;
    }
    if (!pipe_cycle_model_carries(word)) {
        r.reserved_reg++;
        insn_class c = core_insn_class(word);
        if (c >= 0 && c < insn_class_count && !r.apart_by_class[c]++) r.apart_first[c] = word;
        return;
    }
    r.checked++;
    atlas_start start;
    start.word = word;
    start.prev_b_word = prev_b_word;
    atlas_run run = pipe_atlas_decode(start);
    // Decode takes a refused word as nop: whether the decoders' walk of
    // the word itself ends does not matter.
    if (!run.ended && core_insn_check(word, 0, 0, 0) != insn_check_illegal) r.unended++;
    if (has_ea_field(core_insn_class(word)) && ((word >> 11) & 7) == 6 && (word & 0x300)) r.reserved_ea++;
    const uint32_t as = pipe_atlas_compared_word(word, run.summary);
    std::vector<std::string> d;
    switch (core_insn_check(as, 0, 0, 0)) {
    case insn_check_undefined:
        // The merge's legality check marks the instruction invalid.  A
        // word of the undefined opcodes then walks the invalid sequence
        // to the illegal-instruction request; norm's word (undefined too)
        // runs its own first steps before it, and is checked for the
        // valid bit alone.
        r.undefined++;
        if (run.steps.empty() || cw_on(run.steps.back().m3, cw3("valid")))
            d.push_back("valid: decode yes, instruction undefined");
        if (pipe_atlas_family_of(word) == pipe_atlas_family_named("undef")) {
            std::vector<std::string> more = pipe_atlas_compare(run.summary, pipe_atlas_insn(as));
            d.insert(d.end(), more.begin(), more.end());
        }
        break;
    case insn_check_illegal:
        // The instruction-level model runs it as a nop; the cycle model has
        // no such check.  Counted apart, not a fault of either reader.
        r.illegal++;
        if (!pipe_atlas_compare(run.summary, pipe_atlas_insn(as)).empty()) r.illegal_differing++;
        return;
    default:
        d = pipe_atlas_compare(run.summary, pipe_atlas_insn(as));
        break;
    }
    if (d.empty()) return;
    r.differing++;
    if (r.first.size() < keep) r.first.push_back({word, std::move(d)});
}

const char *pipe_atlas_check_stack_ext(uint32_t word, bool out, int entries) {
    static cycle_ctx ctx; // (the walk uses only the decode signals and control words)
    cycle_decode_signals &s = ctx.sig.dec;
    memset(&s, 0, sizeof s);
    memset(ctx.ctl_m1, 0, sizeof ctx.ctl_m1);
    memset(ctx.ctl_m2, 0, sizeof ctx.ctl_m2);
    memset(ctx.ctl_m3, 0, sizeof ctx.ctl_m3);
    ctx.lat.dec.dec_word_a = ctx.lat.dec.dec_word_b = word;
    s.dec_b_insn = (word >> 13) & 1; // either, as the word before left it
    int owed = entries, steps = 0;
    pipe_seq_terms t{};
    t.enter = t.enter_b = 1;
    for (; steps < 12; steps++) {
        t.limit = out && owed > 0;
        t.extend = !out && owed > 0;
        s.dcond_3 = t.limit;
        s.dcond_2 = t.extend;
        t.idle1 = cw_m(&ctx, cw2("ep_addr")) && cw_m(&ctx, cw2("idle"));
        t.hold1 = cw_m(&ctx, cw2("ep_addr")) && !cw_m(&ctx, cw2("idle"));
        pipe_decode_inputs(&ctx, t);
        pipe_decode_stage(&ctx);
        memcpy(ctx.ctl_m1, ctx.ctl_b1, sizeof ctx.ctl_m1);
        memcpy(ctx.ctl_m2, ctx.ctl_b2, sizeof ctx.ctl_m2);
        memcpy(ctx.ctl_m3, ctx.ctl_b3, sizeof ctx.ctl_m3);
        if (!cw_m(&ctx, cw2("ep_addr"))) return "a step without unit 1 on ep";
        if (ctx.ctl_m1[0] | ctx.ctl_m1[1]) return "a step with word 1 not empty";
        if (cw_m(&ctx, cw3("stack_hold"))) owed--;
        t = pipe_seq_terms{};
        t.keep = t.keep_b = 1;
        if (!cw_m(&ctx, cw3("b_cont"))) break;
    }
    if (steps + 1 != (out ? 1 + 2 * entries : 2 * entries)) return "another number of steps";
    if (!(cw_m(&ctx, cw2("idle")) && cw_m(&ctx, cw3("idle")))) return "words 2 and 3 not idle at the end";
    if (owed) return "entries left owed";
    return nullptr;
}

