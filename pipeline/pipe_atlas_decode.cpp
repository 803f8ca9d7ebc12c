// The decode side of the atlas: one instruction word through the decode
// stage and the merge, step by step, on a scratch context, and what the
// merged words ask for read through the named control bits.
//
// The word enters decode as a new instruction after a flush (every merged
// group cleared, the idle bits set) unless explicit state words are given.
// Each step merges from the decoder that the word selects, runs the
// register-code ports, rewrites M2's unit bits as the second half does and
// makes the address-unit selection on the word; the sequence state of the
// merged words feeds the next step until a step ends the instruction.
#include "core/insn_check.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_agu.h"
#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_decode.h"
#include "pipeline/pipe_regcode.h"
#include "pipeline/pipe_stage.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

// The merge's legality question without a device (the answer 2 does not
// depend on the derivative or omr).
int atlas_insn_check(uint32_t word) {
    return core_insn_check(word, 0, 0, 0);
}

// What the stages carry from one step to the next beside the context.
struct atlas_carry {
    uint8_t m2_b20_term = 0, m2_b21_term = 0;
    uint8_t merged_b2_27 = 0;
    uint8_t dec_b_sel_d = 0;
    uint8_t ext_address = 0; // a unit word took the extension word
    atlas_access last[2] = {}; // each unit's last access (a kept address repeats it)
    // The address each unit formed with a displacement, and the units
    // whose step after it accesses that address (bit 0 unit 1).
    atlas_access disp[2] = {};
    uint8_t disp_due = 0;
};

void reset_context(cycle_ctx *ctx) {
    memset(&ctx->sig.dec, 0, sizeof ctx->sig.dec);
    memset(&ctx->sig.code, 0, sizeof ctx->sig.code);
    memset(&ctx->sig.agu, 0, sizeof ctx->sig.agu);
    memset(&ctx->sig.flow, 0, sizeof ctx->sig.flow);
    memset(&ctx->lat.dec, 0, sizeof ctx->lat.dec);
    memset(&ctx->dec_in, 0, sizeof ctx->dec_in);
    pipe_clear_decode_words(ctx);
    for (uint32_t *w : {ctx->ctl_m1, ctx->ctl_m2})
        w[0] = w[1] = 0;
    ctx->ctl_m3[0] = ctx->ctl_m3[1] = ctx->ctl_m3[2] = 0;
    // After a flush.
    cw_put(ctx->ctl_m1, cw1("idle"), true);
    cw_put(ctx->ctl_m2, cw2("idle"), true);
    cw_put(ctx->ctl_m3, cw3("idle"), true);
}

void unpack_state(cycle_decode_signals &s, const uint32_t *st) {
    auto bit = [](uint32_t w, int n) -> uint8_t { return (w >> n) & 1; };
    s.aseq1_0 = bit(st[0], 0);
    s.aseq1_1 = bit(st[0], 1);
    s.predec_a1 = bit(st[0], 2);
    s.aseq2_0 = bit(st[1], 0);
    s.predec_a2 = bit(st[1], 1);
    s.predec_a2x = bit(st[1], 2);
    s.aseq3_1 = bit(st[2], 1);
    s.predec_a3 = bit(st[2], 2);
    for (int i = 0; i < 5; i++)
        s.bseq1[i] = bit(st[3], i);
    s.dcond_3 = bit(st[3], 5);
    s.dcond_2 = bit(st[3], 6);
    s.omr16_sample = bit(st[3], 7);
    s.dcond_1 = bit(st[3], 8);
    s.predec_b1 = bit(st[3], 9);
    for (int i = 0; i < 8; i++)
        s.bseq2[i] = bit(st[4], i);
    s.predec_b2 = bit(st[4], 8);
    s.predec_b2x = bit(st[4], 9);
    s.dcond_4 = bit(st[4], 13);
    for (int i = 0; i < 11; i++)
        s.bseq3[i] = bit(st[5], i);
    s.dec_b_cont = bit(st[5], 11);
    s.predec_b3 = bit(st[5], 12);
}

// The merge selects of a step that neither stops nor stalls.
void select_merge(cycle_ctx *ctx, const atlas_carry &c) {
    cycle_decode_signals &s = ctx->sig.dec;
    bool b = s.dec_b_insn || s.dec_b_cont;
    s.msel_flush = s.msel_tail_set = s.msel_tail_clear = s.msel_valid_set = 0;
    s.msel_b = s.msel_b_main = s.msel_b_ext = s.msel_b_tail = b;
    s.msel_a = s.msel_a_main = s.msel_a_tail = !b;
    s.msel_a_hold = !b && c.dec_b_sel_d;
}

// M2's unit bits after the merge, and the carried bits of the merge, as
// the second half makes them.
void after_merge(cycle_ctx *ctx, atlas_carry &c) {
    cycle_flow_signals &f = ctx->sig.flow;
    f.m2_b20_term = c.m2_b20_term;
    f.m2_b21_term = c.m2_b21_term;
    pipe_merge_carried_bits(ctx);
    pipe_rewrite_m2_units(ctx);
    c.merged_b2_27 = f.merged_b2_27;
    // What the next first half latches for the next rewrite.
    c.m2_b20_term = c.merged_b2_27;
    c.m2_b21_term = cw_m(ctx, cw2("word1_load"));
    c.dec_b_sel_d = ctx->sig.dec.msel_b;
}

// The address-unit selection of the second half on the word.
void select_units(cycle_ctx *ctx, uint32_t word, atlas_step &st) {
    cycle_agu_signals &a = ctx->sig.agu;
    const bool k10 = word & 0x400;
    pipe_agu_mode_flags(ctx, k10, false, pipe_dp_long_disp(ctx), false);
    pipe_agu_select(ctx, word);
    const bool both = (word & 0x800000) || cw_m(ctx, cw3("agu_const"));
    st.unit_active[0] = (a.agu_ea && !k10) || cw_m(ctx, cw2("unit1")) || both;
    st.unit_active[1] = (a.agu_ea && k10) || cw_m(ctx, cw2("unit2")) || both;
    st.agu_rn[0] = a.agu1_rn;
    st.agu_rn[1] = a.agu2_rn;
    st.agu_nsel[0] = a.agu1_nsel;
    st.agu_nsel[1] = a.agu2_nsel;
    st.agu_update[0] = a.agu1_update;
    st.agu_update[1] = a.agu2_update;
    st.agu_sub[0] = a.agu1_sub;
    st.agu_sub[1] = a.agu2_sub;
}

// The immediate operand word the bus port forms from the instruction word
// (sr bit 17 clear), and whether it comes from the extension word.
struct atlas_imm {
    bool any, ext, high;
    uint32_t word;
};
atlas_imm immediate_of(const cycle_ctx *ctx, uint32_t op) {
    atlas_imm r{};
    const bool load = cw_m(ctx, cw1("imm_next")) || cw_m(ctx, cw3("imm_load"));
    const bool wide = cw_m(ctx, cw3("imm_wide")) || cw_m(ctx, cw3("imm_wide2"));
    const bool neg = !(op & 0x40);
    if (cw_m(ctx, cw3("imm_shift")) && !load) {
        r.any = true;
        r.word = (op & 0x10000) ? (op >> 8) & 0x3f : (op & 0x200) ? (op >> 1) & 0x1f : (op >> 1) & 0x3f;
    }
    if (cw_m(ctx, cw1("imm_8"))) r = {true, false, false, (op >> 8) & 0xff};
    if (cw_m(ctx, cw1("imm_hi"))) r = {true, false, true, (op & 0xff00) << 8};
    if (cw_m(ctx, cw1("imm_12"))) r = {true, false, false, ((op << 8) & 0xfff) | ((op >> 8) & 0xff)};
    if (wide && ((op ^ (op >> 1)) & 1))
        r = {true, false, false, ((op >> 8) & 0xff) | (neg ? 0xffff00 : 0)};
    if (wide && !((op ^ (op >> 1)) & 1))
        r = {true, false, false, (op & 0xff00) | (neg ? 0xff00ff : 0)};
    if (load) {
        r.any = r.ext = true;
        r.high = false;
    }
    return r;
}

// The register form of unit u (0, 1) as the selection of the step gives it.
atlas_access register_access(const atlas_step &st, int u) {
    atlas_access a{};
    a.kind = atlas_addr_reg;
    a.rn = uint8_t((st.agu_rn[u] - reg_r0) & 7);
    uint8_t n = st.agu_nsel[u];
    a.offset = n == agu_reg_zero ? atlas_off_zero : n == agu_reg_one ? atlas_off_one : atlas_off_n;
    a.update = st.agu_update[u];
    a.subtract = st.agu_sub[u];
    return a;
}

// The address form of unit u (0, 1) in this step.
atlas_access unit_access(const cycle_ctx *ctx, const atlas_step &st, int u, uint32_t word,
                         const atlas_carry &c) {
    atlas_access a{};
    const bool k10 = word & 0x400;
    auto bits = [&](int lo, int hi) { return (word >> lo) & ((1u << (hi - lo + 1)) - 1); };
    int abs = 0;
    uint32_t v = 0;
    if (u == 0) {
        if (cw_m(ctx, cw2("abs_6"))) abs = 1, v = bits(8, 13);
        if (cw_m(ctx, cw2("abs_12"))) abs = 1, v = bits(0, 11);
        if (cw_m(ctx, cw2("io_high"))) abs = 1, v = bits(8, 13) | bits(19, 19) << 6 | 0xffff80;
        if (cw_m(ctx, cw2("io_low")) && k10) abs = 1, v = bits(0, 5) | bits(19, 19) << 6 | 0xffff80;
    } else {
        if (cw_m(ctx, cw2("io_low")) && !k10) abs = 1, v = bits(0, 5) | bits(19, 19) << 6 | 0xffff80;
        if (cw_m(ctx, cw2("io_unit2"))) abs = 1, v = bits(0, 4) | bits(6, 6) << 5 | 0xffff80;
        if (cw_m(ctx, cw2("rel_9"))) abs = 1, v = bits(0, 4) | bits(6, 9) << 5 | (bits(9, 9) ? 0xfffe00 : 0);
    }
    if (c.ext_address && u == 0) {
        a.kind = atlas_addr_ext;
    } else if (abs) {
        a.kind = atlas_addr_abs;
        a.value = v & 0xffff;
    } else {
        a = register_access(st, u);
    }
    return a;
}

// What the step adds to the instruction's summary.
void summarize_step(const cycle_ctx *ctx, const atlas_step &st, uint32_t word, atlas_carry &c,
                    atlas_summary &sum, bool unit_used[2]) {
    for (int k = 0; k < 4; k++)
        if (st.code[k]) sum.port[k] = pipe_port_reg(k + 1, st.code[k]);

    struct request {
        uint8_t space, write;
        bool on;
        cw2_bit by1, by2;
    };
    // movem's request rides the X terms into program memory.
    const uint8_t x_space = cw_m(ctx, cw3("p_space")) ? 3 : 1;
    const request reqs[4] = {
        {x_space, 0, cw_m(ctx, cw1("x_read")), cw2("unit1_x"), cw2("unit2_x")},
        {x_space, 1, cw_m(ctx, cw1("x_write")), cw2("unit1_x"), cw2("unit2_x")},
        {2, 0, cw_m(ctx, cw1("y_read")), cw2("unit1_y"), cw2("unit2_y")},
        {2, 1, cw_m(ctx, cw1("y_write")), cw2("unit1_y"), cw2("unit2_y")},
    };
    // A kept address: the unit, idle, leaves the address of its access
    // before on the bus, and its register is not updated again.  The
    // access after a displacement step: the unit, idle, takes the address
    // that step formed.
    const bool keep = cw_m(ctx, cw2("addr_keep"));
    bool fwd[2];
    for (int u = 0; u < 2; u++)
        fwd[u] = (c.disp_due >> u & 1) && !st.unit_active[u];
    for (const request &r : reqs) {
        if (!r.on) continue;
        int found = 0;
        for (int u = 0; u < 2; u++) {
            if (!(st.unit_active[u] || keep || fwd[u]) || !cw_m(ctx, u == 0 ? r.by1 : r.by2)) continue;
            atlas_access a = fwd[u] ? c.disp[u] : keep ? c.last[u] : unit_access(ctx, st, u, word, c);
            if (keep) a.update = a.subtract = 0;
            a.space = r.space;
            a.write = r.write;
            sum.access.push_back(a);
            c.last[u] = a;
            unit_used[u] = true;
            found++;
        }
        if (!found) sum.access.push_back({.space = r.space, .write = r.write});
    }
    // Program space through a unit.
    for (int u = 0; u < 2; u++) {
        if (!st.unit_active[u] || !cw_m(ctx, u == 0 ? cw2("unit1_p") : cw2("unit2_p"))) continue;
        // A jump to a long address: unit 1 puts the extension word on the
        // fetch as its word takes it.
        atlas_access a = unit_access(ctx, st, u, word, c);
        if (u == 0 && cw_m(ctx, cw2("word1_load"))) a = {.kind = atlas_addr_ext};
        a.space = 3;
        a.write = cw_m(ctx, cw1("p_xfer"));
        sum.access.push_back(a);
        unit_used[u] = true;
    }

    // A displacement step: each running unit forms its register plus the
    // displacement for the step after it.
    c.disp_due = 0;
    const bool disp_short = cw_m(ctx, cw2("disp_long")), disp_ext = pipe_dp_long_disp(ctx);
    if (disp_short || disp_ext)
        for (int u = 0; u < 2; u++) {
            if (!st.unit_active[u]) continue;
            atlas_access a = register_access(st, u);
            a.offset = disp_ext ? atlas_off_ext : atlas_off_disp;
            a.update = a.subtract = 0;
            if (disp_short)
                a.value = ((word >> 6) & 1) | ((word >> 11) & 0x3f) << 1 | ((word >> 16) & 1 ? 0xff80 : 0);
            c.disp[u] = a;
            c.disp_due |= uint8_t(1u << u);
            unit_used[u] = true;
        }

    atlas_imm imm = immediate_of(ctx, word);
    if (imm.any) {
        sum.imm = 1;
        sum.imm_ext |= imm.ext;
        if (!imm.ext) sum.imm_value = imm.high ? (imm.word >> 8) : imm.word;
    }
    if (cw_m(ctx, cw3("alu_byte")) && (word & 0xff)) sum.alu = 1;
    if (cw_m(ctx, cw3("cc_a_high"))) sum.cond_lsb = 12;
    if (ctx->sig.dec.merge_a3_33) sum.cond_lsb = 8;
    if (cw_m(ctx, cw3("cc_b_low"))) sum.cond_lsb = 0;
    if (imm.ext) sum.two_word = 1;
    if (cw_m(ctx, cw2("word1_load")) || cw_m(ctx, cw2("addr_next"))) {
        sum.two_word = 1;
        c.ext_address = 1;
    }
    sum.sequential = cw_m(ctx, cw3("seq_pc"));
    if (cw_m(ctx, cw3("core_irq"))) sum.request |= 0x4;
    if (cw_m(ctx, cw3("trap"))) sum.request |= 0x10;
}

} // namespace

atlas_run pipe_atlas_decode(const atlas_start &start) {
    static cycle_ctx scratch;
    cycle_ctx *ctx = &scratch;
    reset_context(ctx);
    pipe_set_insn_check(atlas_insn_check);

    const uint32_t word = start.word & 0xffffff;
    const bool b_class = !(word & 0xf00000);
    cycle_decode_latches &l = ctx->lat.dec;
    l.pdb = l.dec_word_a = word;
    l.dec_word_b = b_class ? word : start.prev_b_word & 0xffffff;
    l.dec_check_word = (word & 0xffff00) | (l.dec_word_b & 0xff);
    ctx->sig.dec.dec_b_insn = b_class;
    if (start.explicit_state) {
        unpack_state(ctx->sig.dec, start.state);
    } else {
        pipe_seq_terms t{};
        t.enter = 1;
        t.enter_b = b_class;
        t.t_word = pipe_predecode_t(word);
        t.u_word = pipe_predecode_u(word);
        pipe_decode_inputs(ctx, t);
    }

    atlas_run run;
    atlas_carry carry;
    atlas_summary &sum = run.summary;
    sum = {};
    sum.cond_lsb = -1;
    bool unit_used[2] = {false, false}, unit_seen[2] = {false, false};
    bool squash_next = false;
    for (int k = 0; k < atlas_max_steps; k++) {
        atlas_step st{};
        pipe_decode_stage(ctx);
        const cycle_decode_inputs &in = ctx->dec_in;
        const uint32_t states[6] = {in.dec_a1_state, in.dec_a2_state, in.dec_a3_state,
                                    in.dec_b1_state, in.dec_b2_state, in.dec_b3_state};
        std::copy(states, states + 6, st.state);
        st.decode_b = ctx->sig.dec.dec_b_insn || ctx->sig.dec.dec_b_cont;
        select_merge(ctx, carry);
        pipe_merge_control_words(ctx);
        after_merge(ctx, carry);

        cycle_code_signals &cs = ctx->sig.code;
        cs.code_default_off = 0;
        cs.mcdis1_carry_s = 0;
        for (uint8_t &p : cs.lit_prev)
            p = 1;
        pipe_register_code_ports(ctx);
        const uint32_t codes[4] = {l.rcode_1, l.rcode_2, l.rcode_3, l.rcode_4};
        std::copy(codes, codes + 4, st.code);
        select_units(ctx, word, st);
        st.unit1_ext = carry.ext_address;

        std::copy(ctx->ctl_a1, ctx->ctl_a1 + 2, st.a1);
        std::copy(ctx->ctl_a2, ctx->ctl_a2 + 2, st.a2);
        std::copy(ctx->ctl_a3, ctx->ctl_a3 + 3, st.a3);
        std::copy(ctx->ctl_b1, ctx->ctl_b1 + 2, st.b1);
        std::copy(ctx->ctl_b2, ctx->ctl_b2 + 2, st.b2);
        std::copy(ctx->ctl_b3, ctx->ctl_b3 + 3, st.b3);
        std::copy(ctx->ctl_m1, ctx->ctl_m1 + 2, st.m1);
        std::copy(ctx->ctl_m2, ctx->ctl_m2 + 2, st.m2);
        std::copy(ctx->ctl_m3, ctx->ctl_m3 + 3, st.m3);

        summarize_step(ctx, st, word, carry, sum, unit_used);
        for (int u = 0; u < 2; u++)
            unit_seen[u] |= st.unit_active[u] != 0;

        const cycle_decode_signals &s = ctx->sig.dec;
        st.ends = s.cw_a3_7 || s.cw_b3_7 || squash_next;
        st.squash_req = cw_m(ctx, cw3("squash_req"));
        run.steps.push_back(st);
        if (st.ends) {
            run.ended = true;
            break;
        }
        squash_next = st.squash_req;

        pipe_seq_terms t{};
        t.keep = 1;
        t.keep_b = s.dec_b_insn || s.dec_b_cont;
        t.q = pipe_seq_q(ctx, 0);
        pipe_decode_inputs(ctx, t);
    }
    pipe_set_insn_check(nullptr);

    // A unit that forms an address no memory access uses updates its
    // register only.
    // The relative form of an address computation (lra) reads the register
    // as its operand, whatever its mode field says, or the extension word
    // that the unit-1 word took.
    const cw2_bit agu_out = cw2("agu_out"), pc_rel = cw2("pc_rel");
    for (int u = 0; u < 2; u++) {
        if (!unit_seen[u] || unit_used[u]) continue;
        for (const atlas_step &st : run.steps) {
            if (!st.unit_active[u]) continue;
            atlas_access a = register_access(st, u);
            if (cw_on(st.m2, agu_out) && cw_on(st.m2, pc_rel)) {
                a.offset = atlas_off_zero;
                a.update = a.subtract = 0;
            }
            if (u == 0 && carry.ext_address) a = {.kind = atlas_addr_ext};
            sum.access.push_back(a);
            break;
        }
    }
    auto key = [](const atlas_access &a) {
        return std::tuple(a.space, a.write, a.kind, a.rn, a.offset, a.update, a.subtract, a.value);
    };
    std::sort(sum.access.begin(), sum.access.end(),
              [&](const atlas_access &x, const atlas_access &y) { return key(x) < key(y); });
    sum.access.erase(std::unique(sum.access.begin(), sum.access.end()), sum.access.end());
    sum.steps = uint8_t(run.steps.size());
    return run;
}
