// Register selection of the address units: which address, offset and
// modifier registers an effective-address field names, whether the
// address register is written back and in which direction the offset
// goes; and the selections the next stage takes.
#include "core/core_regs.h"
#include "pipeline/pipe_agu.h"

namespace {

// Offset register, update and subtraction of the mode field (bits 3-5) in
// the mode form; offset 0 stands for Nn.
struct agu_mode_row {
    uint8_t offset; // 0: n0 + r; else an internal constant register
    uint8_t update;
    uint8_t subtract;
};

// clang-format off
constexpr agu_mode_row agu_mode_rows[8] = {
    {.offset = 0,           .update = 1, .subtract = 1}, // (Rn)-Nn
    {.offset = 0,           .update = 1, .subtract = 0}, // (Rn)+Nn
    {.offset = agu_reg_one, .update = 1, .subtract = 1}, // (Rn)-
    {.offset = agu_reg_one, .update = 1, .subtract = 0}, // (Rn)+
    {.offset = agu_reg_zero,.update = 0, .subtract = 0}, // (Rn)
    {.offset = 0,           .update = 0, .subtract = 0}, // (Rn+Nn)
    {.offset = 0,           .update = 0, .subtract = 0}, // absolute, immediate
    {.offset = agu_reg_one, .update = 1, .subtract = 1}, // -(Rn)
};
// clang-format on

struct unit_sel {
    uint8_t &rn, &msel, &nsel, &update, &sub;
};

unit_sel unit_of(cycle_agu_signals &s, int unit) {
    if (unit == 2) return {s.agu2_rn, s.agu2_msel, s.agu2_nsel, s.agu2_update, s.agu2_sub};
    return {s.agu1_rn, s.agu1_msel, s.agu1_nsel, s.agu1_update, s.agu1_sub};
}

} // namespace

void pipe_agu_select_unit(cycle_ctx *ctx, uint32_t field, int form, int unit) {
    cycle_agu_signals &s = ctx->sig.agu;
    if (form == agu_form_fixed) {
        unit_sel u = unit_of(s, unit);
        u.rn = unit == 2 ? agu_reg_addr2 : agu_reg_addr1;
        u.nsel = unit == 2 ? agu_reg_off2 : agu_reg_off1;
        u.update = 0;
        u.sub = 0;
        return;
    }
    const uint32_t r = field & 7;
    unit_sel u = unit_of(s, (r & 4) ? 2 : 1);
    u.rn = uint8_t(reg_r0 + r);
    u.msel = uint8_t(reg_m0 + r);
    if (form == agu_form_internal) {
        u.nsel = (r & 4) ? agu_reg_off2 : agu_reg_off1;
        u.update = 0;
        u.sub = 0;
        return;
    }
    const agu_mode_row &m = agu_mode_rows[(field >> 3) & 7];
    u.nsel = m.offset ? m.offset : uint8_t(reg_n0 + r);
    u.update = m.update;
    u.sub = m.subtract;
}

void pipe_agu_select(cycle_ctx *ctx, uint32_t word) {
    cycle_agu_signals &s = ctx->sig.agu;
    s.agu1_rn = s.agu1_msel = s.agu1_nsel = s.agu1_update = s.agu1_sub = 0;
    s.agu2_rn = s.agu2_msel = s.agu2_nsel = s.agu2_update = s.agu2_sub = 0;
    uint32_t f = (word >> 8) & 0x3f;
    if (word & 0x800000) {
        // Dual X:Y form: short mode fields, mode 0 standing for (Rn); the
        // second field uses the other register bank.
        f = (f & 0x1f) | ((f & 0x18) == 0 ? 0x20 : 0);
        uint32_t g = ((word >> 13) & 3) | (((word >> 20) & 3) << 3);
        if ((g & 0x18) == 0) g |= 0x20;
        if (!(f & 4)) g |= 4;
        pipe_agu_select_unit(ctx, f, agu_form_mode, 0);
        pipe_agu_select_unit(ctx, g, agu_form_mode, 0);
        return;
    }
    int form = s.agu_fixed ? agu_form_fixed : s.agu_nint ? agu_form_internal : agu_form_mode;
    int unit = s.agu_force1 ? 1 : s.agu_force2 ? 2 : (f & 4) ? 2 : 1;
    pipe_agu_select_unit(ctx, f, form, unit);
}

void pipe_agu_latch_select(cycle_ctx *ctx, const pipe_agu_latch_args &a) {
    cycle_agu_signals &s = ctx->sig.agu;
    if (!a.unit1_active) s.agu1_nsel2 = s.agu1_msel2 = 0;
    if (!a.unit2_active) s.agu2_nsel2 = s.agu2_msel2 = 0;
    if (!a.unit1_active && !a.unit2_active) return;
    if (a.agu_ea) {
        if (a.unit1_active) {
            if (!s.agu_force1) s.agu1_nsel2 = a.agu1_nsel;
            if (!s.agu1_n_zero) s.agu1_msel2 = a.agu1_msel;
        }
        if (a.unit2_active) {
            s.agu2_nsel2 = a.agu2_nsel;
            if (!s.agu2_n_zero) s.agu2_msel2 = a.agu2_msel;
        }
    } else if (a.agu_const) {
        if (a.unit1_active) s.agu1_nsel2 = s.agu1_msel2 = agu_reg_one;
        if (a.unit2_active) s.agu2_nsel2 = s.agu2_msel2 = agu_reg_one;
    } else {
        if (a.agu_nint) {
            if (a.unit1_active) s.agu1_msel2 = a.agu1_msel;
            if (a.unit2_active) s.agu2_msel2 = a.agu2_msel;
        }
        if (a.unit1_active) {
            if (a.force) s.agu1_nsel2 = agu_reg_one;
            if (a.agu1_nsel == agu_reg_off1 || a.agu1_n_int) s.agu1_nsel2 = agu_reg_off1;
        }
        if (a.unit2_active && (a.agu2_nsel == agu_reg_off2 || a.agu2_n_int))
            s.agu2_nsel2 = agu_reg_off2;
    }
}

void pipe_reset_agu(cycle_ctx *ctx) {
    for (int i = 0; i < 8; i++)
        core_write_reg(reg_m0 + i, 0xffffff);
    core_write_reg(agu_reg_zero, 0);
    core_write_reg(agu_reg_one, 1);
    core_write_reg(agu_reg_two, 2);
    ctx->sig.agu.x_low = 1;
    ctx->sig.agu.x_valid = 1;
}
