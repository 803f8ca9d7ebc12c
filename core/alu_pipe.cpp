// The data ALU stage of the cycle-accurate model: runs the latched operation
// on the latched operands, forwards the result to the operation in stage 2
// when that one reads the accumulator just computed, and reports the
// condition-code changes (the model applies them to sr itself).
#include "core/alu_pipe.h"
#include "core/alu_exec.h"

namespace {

bool names_a(uint32_t r) {
    return r == alu_reg_a || r == alu_reg_a1;
}
bool names_b(uint32_t r) {
    return r == alu_reg_b || r == alu_reg_b1;
}

// The operand reads of stage 2 that an accumulator result replaces, by the
// same rules as the register reads of the stage.
void forward(alu_stage &st, bool to_a) {
    const alu_decoded &d = st.op_2;
    const uint32_t whole = to_a ? alu_reg_a : alu_reg_b;
    const uint32_t mid = to_a ? alu_reg_a1 : alu_reg_b1;
    const uint32_t low = to_a ? alu_reg_a0 : alu_reg_b0;
    const uint32_t flags = core_alu_ops[d.op < alu_op_count ? d.op : 0].flags;
    uint32_t *o = st.opnd_2;
    bool nodst = d.d_in == 0 || (d.d_in == whole && (flags & alu_f_acc_src));
    bool loads = d.d_in == whole && (flags & (alu_f_compare | alu_f_acc_src));
    bool writes = d.d_out == whole || d.d_out == mid;
    if ((writes && !nodst) || loads) {
        o[opnd_dst_low] = st.res_low;
        o[opnd_dst_mid] = st.res_mid;
        o[opnd_dst_ext] = st.res_ext;
    }
    if (d.s1 == whole || d.s2 == whole) {
        o[opnd_src_low] = st.res_low;
        o[opnd_src_mid] = st.res_mid;
        o[opnd_src_ext] = st.res_ext;
    }
    if (d.s1 == mid) o[opnd_src_mid] = st.res_mid;
    if (d.s2 == low) o[opnd_src_low] = st.res_low;
}

void clear_report(alu_stage &st) {
    st.ccr_mask = st.ccr_any = 0;
    st.c_upd = st.v_upd = st.v_val = st.l_set = 0;
}

} // namespace

void core_alu_pipeline_setup(const alu_decoded &dec, alu_setup &s) {
    s = {};
    uint32_t flags = core_alu_ops[dec.op < alu_op_count ? dec.op : 0].flags;
    s.op_div = dec.op == alu_div;
    s.op_k46 = dec.op == alu_max || dec.op == alu_maxm;
    s.op_f40 = (flags & alu_f_logical) != 0;
    s.op_f20 = (flags & alu_f_shifter) != 0;
    s.op_imm = (flags & (alu_f_short | alu_f_long)) != 0;
    s.op_shimm = (flags & alu_f_pow2) != 0;
    s.op_nodst = dec.d_in == 0;
    if (dec.d_in == alu_reg_a || dec.d_in == alu_reg_b) {
        uint8_t &ld = dec.d_in == alu_reg_a ? s.op_ld_a : s.op_ld_b;
        if (flags & alu_f_compare) ld = 1;
        if (flags & alu_f_acc_src) ld = 1, s.op_nodst = 1;
    }
    s.op_dst_a = dec.d_out == alu_reg_a1 || dec.d_out == alu_reg_a;
    s.op_dst_b = dec.d_out == alu_reg_b1 || dec.d_out == alu_reg_b;
    switch (dec.s1) {
    case alu_reg_a1:
        s.op_s1_a1 = 1;
        break;
    case alu_reg_b1:
        s.op_s1_b1 = 1;
        break;
    case alu_reg_x0:
        s.op_s1_x0 = 1;
        break;
    case alu_reg_x1:
        s.op_s1_x1 = 1;
        break;
    case alu_reg_y0:
        s.op_s1_y0 = 1;
        break;
    case alu_reg_y1:
        s.op_s1_y1 = 1;
        break;
    case alu_reg_a:
        s.op_src_acca = 1;
        break;
    case alu_reg_b:
        s.op_src_accb = 1;
        break;
    case alu_reg_x:
        s.op_s1_x1 = s.op_s2_x0 = 1;
        break;
    case alu_reg_y:
        s.op_s1_y1 = s.op_s2_y0 = 1;
        break;
    default:
        break;
    }
    switch (dec.s2) {
    case alu_reg_a0:
        s.op_s2_a0 = 1;
        break;
    case alu_reg_b0:
        s.op_s2_b0 = 1;
        break;
    case alu_reg_x0:
        s.op_s2_x0 = 1;
        break;
    case alu_reg_x1:
        s.op_s2_x1 = 1;
        break;
    case alu_reg_y0:
        s.op_s2_y0 = 1;
        break;
    case alu_reg_y1:
        s.op_s2_y1 = 1;
        break;
    case alu_reg_a:
        s.op_src_acca = 1;
        break;
    case alu_reg_b:
        s.op_src_accb = 1;
        break;
    default:
        break;
    }
}

void core_alu_pipeline_stage(alu_stage &st) {
    const alu_decoded &d = st.op_x;
    if (d.op == alu_move) return;
    if (d.op >= alu_op_count) { // a corrupted latch executes nothing
        clear_report(st);
        return;
    }
    alu_ctx &c = st.ctx;
    c = {};
    c.dst_low = st.opnd_x[opnd_dst_low];
    c.dst_mid = st.opnd_x[opnd_dst_mid];
    c.dst_ext = st.opnd_x[opnd_dst_ext];
    c.src_low = st.opnd_x[opnd_src_low];
    c.src_mid = st.opnd_x[opnd_src_mid];
    c.src_ext = st.opnd_x[opnd_src_ext];
    c.plus = d.plus;
    c.dest_code = d.d_out;
    c.norm_left = st.norm_left;
    c.norm_right = st.norm_right;
    alu_shape_source(d, c);
    if (st.skip) {
        st.ccr_mask = 0;
        return;
    }
    c.dst_low &= ~0xFFu, c.dst_mid &= ~0xFFu, c.src_low &= ~0xFFu, c.src_mid &= ~0xFFu;
    uint32_t image = st.sr;
    const alu_op_row &row = core_alu_ops[d.op];
    row.run(c, image);
    st.res_low = c.res_low;
    st.res_mid = c.res_mid;
    st.res_ext = c.res_ext;

    if (names_a(c.dest_code) || names_b(c.dest_code)) forward(st, names_a(c.dest_code));

    if (st.k3 && st.nb11) {
        clear_report(st);
        return;
    }
    uint32_t m = row.ccr_mask;
    st.ccr_mask = uint8_t(m & 0xBE);
    st.ccr_val = uint8_t(image & 0xFF);
    st.ccr_any = m != 0;
    st.v_upd = (m & ccr_v) != 0;
    st.v_val = (image & ccr_v) != 0;
    st.c_upd = (m & ccr_c) != 0;
    st.c_val = (image & ccr_c) != 0;
    st.l_set = (image & ccr_l) != 0;
}
