// The register-code ports of the first half: candidate codes cut from the
// operand word under the port's patterns, the selected candidate taken
// into the port, or the literal code of M1 when the port does not cut;
// then the classification of the codes the later stages test.
#include "pipeline/pipe_regcode.h"

#include "pipeline/cw_bits.h"

namespace {

// Bits lo..hi of w as an unsigned number.
constexpr uint32_t f(uint32_t w, int lo, int hi) {
    return (w >> lo) & ((1u << (hi - lo + 1)) - 1);
}
constexpr uint32_t b(uint32_t w, int n) {
    return (w >> n) & 1;
}

// x0, x1, a, b (codes 4, 5, 14, 15) by bits 19:18.
constexpr uint32_t xab(uint32_t w) {
    return 4 + b(w, 18) + 2 * b(w, 19) + 8 * b(w, 19);
}
// y0, y1, a, b (codes 6, 7, 14, 15) by bits 17:16.
constexpr uint32_t yab(uint32_t w) {
    return 6 + b(w, 16) + 8 * b(w, 17);
}

// Port 1 (patterns M1 7, 8, 9) and port 2 (13, 14, 15).
void cut_port1(cycle_ctx *ctx, uint32_t w) {
    cycle_decode_latches &l = ctx->lat.dec;
    if (cw_m(ctx, cw1("p1_pat_1"))) {
        l.code_cand_1a = xab(w);
        l.code_cand_1b = f(w, 16, 20);
        l.code_cand_1c = f(w, 0, 5);
    }
    if (cw_m(ctx, cw1("p1_pat_2"))) {
        l.code_cand_1a = 4 + b(w, 18);
        l.code_cand_1b = f(w, 8, 12);
        l.code_cand_1c = 0x10 + f(w, 0, 2);
    }
    if (cw_m(ctx, cw1("p1_pat_3"))) {
        l.code_cand_1a = f(w, 16, 18) + 8 * f(w, 20, 21);
        l.code_cand_1b = f(w, 8, 13);
        l.code_cand_1c = f(w, 0, 3) + 16 * f(w, 18, 19);
    }
}

void cut_port2(cycle_ctx *ctx, uint32_t w) {
    cycle_decode_latches &l = ctx->lat.dec;
    if (cw_m(ctx, cw1("p2_pat_1"))) {
        l.code_cand_2a = xab(w);
        l.code_cand_2b = f(w, 13, 17);
        l.code_cand_2c = 0x10 + f(w, 8, 10);
    }
    if (cw_m(ctx, cw1("p2_pat_2"))) {
        l.code_cand_2a = 0xe + b(w, 19);
        l.code_cand_2b = f(w, 8, 13);
        l.code_cand_2c = f(w, 0, 3) + 16 * f(w, 18, 19);
    }
    if (cw_m(ctx, cw1("p2_pat_3"))) {
        l.code_cand_2a = f(w, 16, 18) + 8 * f(w, 20, 21);
        l.code_cand_2b = f(w, 0, 5);
    }
}

void cut_port3(cycle_ctx *ctx, uint32_t w) {
    cycle_decode_latches &l = ctx->lat.dec;
    if (cw_m(ctx, cw1("p3_pat_1"))) l.code_cand_3a = f(w, 16, 18) + 8 * b(w, 20);
    if (cw_m(ctx, cw1("p3_pat_2"))) {
        l.code_cand_3a = 6 + b(w, 16);
        l.code_cand_3b = f(w, 8, 11);
    }
    if (cw_m(ctx, cw1("p3_pat_3"))) {
        l.code_cand_3a = yab(w);
        l.code_cand_3b = f(w, 0, 3);
    }
}

void cut_port4(cycle_ctx *ctx, uint32_t w) {
    cycle_decode_latches &l = ctx->lat.dec;
    if (cw_m(ctx, cw1("p4_pat_1"))) l.code_cand_4a = f(w, 16, 18) + 8 * b(w, 20);
    if (cw_m(ctx, cw1("p4_pat_2"))) {
        l.code_cand_4a = 0xe + b(w, 17);
        l.code_cand_4b = f(w, 8, 11);
    }
    if (cw_m(ctx, cw1("p4_pat_3"))) {
        l.code_cand_4a = yab(w);
        l.code_cand_4b = f(w, 0, 3);
    }
}

// A cut code that names no register the instruction set knows but one
// of the pipeline's: 0-3, and the codes of the internal registers (the
// units' internal address registers, the stack entry's halves, the long
// accumulators); the whole accumulators a and b (codes 14 and 15) are
// registers, and the codes no table names stay as they are.
bool names_none(uint32_t code) {
    const uint32_t r = pipe_reg_code_table[code & 0x3f];
    return code < 4 || (r >= uint32_t(core_reg_count) && r < pipe_acc_a);
}

// The six-bit register field of bits 0-5 (candidate c of port 1's
// pattern 1, candidate b of port 2's pattern 3), which names the register
// of movec, movem, movep and the move at (Rn+xxxx): a code there that
// names no register of the instruction set moves none.  (A word that the
// legality check refuses never reaches the ports: it runs as nop.)
// The same for the data-ALU field of bits 0-3 that ports 3 and 4 cut
// (candidate b of pattern 3), codes 0-3.
bool low_field(const cycle_ctx *ctx, int port) {
    switch (port) {
    case 1: return cw_m(ctx, cw1("p1_pat_1")) && cw_m(ctx, cw1("p1_sel_c"));
    case 2: return cw_m(ctx, cw1("p2_pat_3")) && cw_m(ctx, cw1("p2_sel_b"));
    case 3: return cw_m(ctx, cw1("p3_pat_3")) && cw_m(ctx, cw1("p3_sel_b"));
    default: return cw_m(ctx, cw1("p4_pat_3")) && cw_m(ctx, cw1("p4_sel_b"));
    }
}

// The register field of bits 8-13 names no register of the instruction
// set (names_none: 0-3, 40, 41, 50, 51).  The decoders never test bits
// 8-9, so no row tells 40 and 41 from ep or 50 and 51 from vba and sc; the
// ports take such a field as no register, as the instruction-level model
// does: a move out of it moves 0, a move into it writes nowhere.
bool field_code_none(uint32_t w) {
    return names_none(f(w, 8, 13));
}

// The register field of bits 8-13 (candidate b of pattern 2 in ports 2
// and 4) names no register.  Port 2 takes the empty register's code, which
// reads as 0, in place of it or of port 4's code, so that a store of the
// field writes 0 (no register, no word).  Likewise port 4's data-ALU field
// of bits 0-3 with codes 0-3 (a code 0 of its own would leave the data bus
// as the last transfer left it).  Both answers depend on M1 and the
// operand word alone, which neither half of the ports changes: they are
// formed once per evaluation.
struct field_none {
    bool p2, p4;
};
field_none fields_naming_none(const cycle_ctx *ctx) {
    const uint32_t w = ctx->lat.dec.dec_check_word;
    const bool mid_none = field_code_none(w);
    const bool p4_cut = cw_m(ctx, cw1("p4_cut"));
    field_none r;
    r.p2 = mid_none && cw_m(ctx, cw1("p2_cut")) && cw_m(ctx, cw1("p2_pat_2")) && cw_m(ctx, cw1("p2_sel_b"));
    r.p4 = (p4_cut && low_field(ctx, 4) && f(w, 0, 3) < 4) ||
           (mid_none && p4_cut && cw_m(ctx, cw1("p4_pat_2")) && cw_m(ctx, cw1("p4_sel_b")));
    return r;
}

void cut_register_codes(cycle_ctx *ctx, field_none none) {
    cycle_code_signals &s = ctx->sig.code;
    cycle_decode_latches &l = ctx->lat.dec;
    const uint32_t w = l.dec_check_word;
    const bool cut1 = cw_m(ctx, cw1("p1_cut")), cut2 = cw_m(ctx, cw1("p2_cut"));
    const bool cut3 = cw_m(ctx, cw1("p3_cut")), cut4 = cw_m(ctx, cw1("p4_cut"));
    const bool take = !s.mcdis1_carry_s;

    if (cut1 || cut2 || cut3 || cut4) s.code_default_off = 1;
    if (!s.code_default_off) {
        l.code_sel_1 = 0x3f;
        l.code_sel_2 = 0x3f;
        l.code_sel_3 = 0xf;
        l.code_sel_4 = 0xf;
    }

    if (cut1) cut_port1(ctx, w);
    if (cw_m(ctx, cw1("p1_sel_a"))) l.code_sel_1 = l.code_cand_1a;
    if (cw_m(ctx, cw1("p1_sel_b"))) l.code_sel_1 = l.code_cand_1b;
    if (cw_m(ctx, cw1("p1_sel_c"))) l.code_sel_1 = l.code_cand_1c;
    // The destination field of lua and lra and the register field of the
    // move at (Rn+xx) (cut_none), and the six-bit field of bits 0-5, name
    // no register with codes 0-3 (which the data ALU's numbering would
    // read as a, b or none) nor with the codes of the internal registers:
    // port 1 writes nothing, port 2 reads 0 (ports 3 and 4 below).
    const bool cut_none = cw_m(ctx, cw3("cut_none"));
    if (cut1 && (cut_none || low_field(ctx, 1)) && names_none(l.code_sel_1)) l.code_sel_1 = 0;
    // The field of bits 8-13 (candidate b of pattern 3) naming no register
    // (field_code_none): a move into it writes nowhere.
    if (cut1 && cw_m(ctx, cw1("p1_pat_3")) && cw_m(ctx, cw1("p1_sel_b")) && field_code_none(w))
        l.code_sel_1 = 0;
    if (cut1 && take) l.rcode_1 = l.code_sel_1;

    const bool p2_none = none.p2, p4_none = none.p4;

    if (cut2) cut_port2(ctx, w);
    if (cw_m(ctx, cw1("p2_sel_c"))) l.code_sel_2 = l.code_cand_2c;
    if (cw_m(ctx, cw1("p2_sel_a"))) l.code_sel_2 = l.code_cand_2a;
    if (cw_m(ctx, cw1("p2_sel_b"))) l.code_sel_2 = l.code_cand_2b;
    if (p2_none || p4_none || (cut2 && (cut_none || low_field(ctx, 2)) && names_none(l.code_sel_2))) l.code_sel_2 = pipe_code_empty;
    if ((cut2 || p4_none) && take) l.rcode_2 = l.code_sel_2;

    if (cut3) cut_port3(ctx, w);
    if (cw_m(ctx, cw1("p3_sel_a"))) l.code_sel_3 = l.code_cand_3a;
    if (cw_m(ctx, cw1("p3_sel_b"))) l.code_sel_3 = l.code_cand_3b;
    if (cut3 && low_field(ctx, 3) && l.code_sel_3 < 4) l.code_sel_3 = 0;
    if (cut3 && take) l.rcode_3 = l.code_sel_3;

    if (cut4) cut_port4(ctx, w);
    if (cw_m(ctx, cw1("p4_sel_a"))) l.code_sel_4 = l.code_cand_4a;
    if (cw_m(ctx, cw1("p4_sel_b"))) l.code_sel_4 = l.code_cand_4b;
    if (p4_none) l.code_sel_4 = 0;
    if (cut4 && take) l.rcode_4 = l.code_sel_4;
}

void literal_register_codes(cycle_ctx *ctx, field_none none) {
    cycle_code_signals &s = ctx->sig.code;
    cycle_decode_latches &l = ctx->lat.dec;
    // The literal fields are the pattern and select bits of the port.
    const uint32_t *m1 = ctx->ctl_m1;
    const uint32_t lit1 = cw_field(m1, cw1("p1_pat_1").bit, 6), lit2 = cw_field(m1, cw1("p2_pat_1").bit, 6);
    const uint32_t lit3 = cw_field(m1, cw1("p3_pat_3").bit, 4), lit4 = cw_field(m1, cw1("p4_pat_3").bit, 4);
    if (!cw_m(ctx, cw1("p1_cut")) && (lit1 || s.lit_prev[0])) l.rcode_1 = lit1;
    if (!(cw_m(ctx, cw1("p2_cut")) || none.p4) && (lit2 || s.lit_prev[1])) l.rcode_2 = lit2;
    if (!cw_m(ctx, cw1("p3_cut")) && (lit3 || s.lit_prev[2])) l.rcode_3 = lit3;
    if (!cw_m(ctx, cw1("p4_cut")) && (lit4 || s.lit_prev[3])) l.rcode_4 = lit4;
    s.lit_any[0] = lit1 != 0;
    s.lit_any[1] = lit2 != 0;
    s.lit_any[2] = lit3 != 0;
    s.lit_any[3] = lit4 != 0;
    // The empty register's code that port 2 took for port 4's field lasts
    // the step, as a literal does: left in place it would read the empty
    // register on every step after, and its word (0) would take the bus
    // from the moves behind.
    if (none.p4) s.lit_any[1] = 1;

    uint32_t c1 = l.rcode_1, c2 = l.rcode_2;
    s.rc1_alu = (c1 & 0x30) == 0 && (c1 & 0xf) != 0;
    s.rc1_ctl = (c1 & 0x30) != 0;
    if (!s.squash_s) {
        uint32_t h = (c1 >> 1) & 0x1f;
        s.rc1_stack = (h == 30 || h == 25) && s.rc1_ctl;
    }
    if (!s.rc1_pc_hold) s.rc1_pc_move = ((c1 >> 4) & 3) == 3 && s.rc1_ctl;
    s.rc2_alu = (c2 & 0x30) == 0 && (c2 & 0xf) != 0;
    s.rc2_ctl = (c2 & 0x30) != 0;
    if (!s.squash_s) s.rc2_ssh = c2 == 60 && s.rc2_ctl;
    s.rc3_valid = (l.rcode_3 & 0xf) != 0;
    s.rc4_valid = (l.rcode_4 & 0xf) != 0;
}

} // namespace

// Every bit the ports read in M1 (their patterns, selects and cut enables)
// lies in bits 7-32.
static_assert(cw1("p1_pat_1").bit == 7 && cw1("p4_cut").bit == 32 && cw1("p3_cut").bit == 31);

void pipe_register_code_ports(cycle_ctx *ctx) {
    // A step whose M1 names no port bit cuts, selects and loads nothing:
    // only the defaults, the literal codes' ends and the classification.
    if (!(ctx->ctl_m1[0] >> 7) && !(ctx->ctl_m1[1] & 1)) {
        cycle_decode_latches &l = ctx->lat.dec;
        if (!ctx->sig.code.code_default_off) {
            l.code_sel_1 = 0x3f;
            l.code_sel_2 = 0x3f;
            l.code_sel_3 = 0xf;
            l.code_sel_4 = 0xf;
        }
        literal_register_codes(ctx, {false, false});
        return;
    }
    const field_none none = fields_naming_none(ctx);
    cut_register_codes(ctx, none);
    literal_register_codes(ctx, none);
}
