// The parallel-move encoder: parses the move fields of a data-ALU
// instruction (move mode 2) or of move, movec, movem (move mode 1) and
// chooses the move form.  The dispatcher has put the X move in move1; a
// form with two moves reads move2 as well.  Mode 1 alone reaches the
// control registers and program memory.
#include <cctype>
#include <cstring>

#include "asm/asm.h"
#include "kernel/dexp.h"
#include "asm/pmove_forms.h"

namespace {

struct cond_row {
    const char *name;
    uint32_t bits;
};

// IFcc conditions, sorted by name.
constexpr cond_row if_conds[] = {
    {.name = "cc", .bits = 0x202000}, {.name = "cs", .bits = 0x202800},
    {.name = "ec", .bits = 0x202500}, {.name = "eq", .bits = 0x202a00},
    {.name = "es", .bits = 0x202d00}, {.name = "ge", .bits = 0x202100},
    {.name = "gt", .bits = 0x202700}, {.name = "hs", .bits = 0x202000},
    {.name = "lc", .bits = 0x202600}, {.name = "le", .bits = 0x202f00},
    {.name = "lo", .bits = 0x202800}, {.name = "ls", .bits = 0x202e00},
    {.name = "lt", .bits = 0x202900}, {.name = "mi", .bits = 0x202b00},
    {.name = "ne", .bits = 0x202200}, {.name = "neq", .bits = 0x202200},
    {.name = "nn", .bits = 0x202400}, {.name = "nr", .bits = 0x202c00},
    {.name = "pl", .bits = 0x202300},
};

int move_mode;

int fail(const char *msg) {
    dexp_error(msg);
    return 0;
}

bool is_acc(int r) {
    return r == ar_a || r == ar_b;
}
bool is_x01(int r) {
    return r == ar_x0 || r == ar_x1;
}
bool is_long_reg(int r) {
    return r == ar_x || r == ar_y || (r >= ar_ab && r <= ar_b10);
}
// a to n7 of the six-bit register field: accumulators, their parts, x0-y1, r, n.
bool is_data_reg(int r) {
    return (r >= ar_a && r <= ar_b2) || asm_is_rn(r) || asm_is_nn(r);
}
bool is_update(int m) {
    return m >= am_postinc && m <= am_postdec_n;
}
bool is_disp(int m) {
    return m == am_disp_short || m == am_disp_long;
}
// (Rn), (Rn)+, (Rn)-, (Rn)+Nn: the modes of the two-move forms.
bool is_xy_mode(int m) {
    return m >= am_ind && m <= am_postinc_n;
}

int mode1_only() {
    if (move_mode == 1) return 1;
    return fail("Instruction does not allow data movement specified");
}

int illegal_x_dest() {
    return fail("Illegal X field destination register specified");
}

uint32_t u(int32_t v) {
    return static_cast<uint32_t>(v);
}

// Lookup of an IFcc field; -1 when the text is no IFcc form.
int try_if_form(asm_words *w) {
    const char *m = asm_fields.move1;
    size_t n = strlen(m);
    if (n < 4 || n > 7 || tolower(static_cast<unsigned char>(m[0])) != 'i' ||
        tolower(static_cast<unsigned char>(m[1])) != 'f')
        return -1;
    bool dot_u = false;
    size_t end = n;
    if (n >= 6) {
        if (m[n - 2] != '.' || tolower(static_cast<unsigned char>(m[n - 1])) != 'u') return -1;
        dot_u = true;
        end = n - 2;
    }
    char key[8];
    size_t k = 0;
    for (size_t i = 2; i < end; i++)
        key[k++] = static_cast<char>(tolower(static_cast<unsigned char>(m[i])));
    key[k] = 0;
    int lo = 0, hi = static_cast<int>(sizeof if_conds / sizeof if_conds[0]) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = strcmp(key, if_conds[mid].name);
        if (c == 0) {
            if (*asm_fields.move2) {
                asm_report_fields();
                return 0;
            }
            w->word0 |= if_conds[mid].bits | (dot_u ? 0x1000 : 0);
            return 1;
        }
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// The memory operand of a register-to-memory or register move; on return
// sv_optr stands at the field's end.
int parse_mem(asm_operand *m, int flags, int abs_type) {
    return asm_parse_operand(flags, m, 0, 1, abs_type, 0);
}

// A Y operand of the XY form, tested against the X side's address register.
int parse_y_ea(asm_operand *ym, int flags, int x_addr_reg) {
    if (!asm_parse_space(ym, 2)) return 0;
    if (!asm_parse_operand(flags, ym, 0, 2, 0, 0)) return 0;
    return asm_check_xy_regs(x_addr_reg, ym->reg) ? 0 : 1;
}

// Register and x:/y: memory of a single move (the memory operand parsed).
int single_mem(asm_words *w, int reg, const asm_operand &m, uint32_t load) {
    if (is_disp(m.mode)) return pmove_set_disp(w, reg, m, load);
    if (asm_is_ctl(reg)) {
        if (!mode1_only()) return 0;
        pmove_set_ctl_mem(w, reg, m, load);
        return 1;
    }
    pmove_set_mem(w, reg, m, load);
    return 1;
}

// Register to program memory (movem), the memory operand still to parse.
int to_pmem(asm_words *w, int reg) {
    if (!mode1_only()) return 0;
    asm_move_flag = 0;
    asm_operand m{.space = sp_p};
    if (!parse_mem(&m, 0, 9) || !asm_check_no_move2()) return 0;
    pmove_set_pmem(w, reg, m, 0);
    return 1;
}

// Second field of an X move with an accumulator or x0/x1 (X side register
// x_reg, memory xm, load 1 for memory to register).  Parses move2.
int x_with_second(asm_words *w, int x_reg, const asm_operand &xm, uint32_t load) {
    sv_optr = asm_fields.move2;
    asm_operand s2{}, d2{.space = sp_none}, ym{};
    int xr = xm.reg;
    if (is_xy_mode(xm.mode)) {
        if (!asm_parse_space(&s2, 8)) return 0;
        if (s2.space == sp_y) {
            s2.space = sp_y;
            if (!asm_parse_operand(apf_comma, &s2, 0, 2, 0, 0)) return 0;
            if (asm_check_xy_regs(xr, s2.reg)) return 0;
            if (!asm_parse_operand(apf_dest, &d2, 4, 0, 0, 0)) return 0;
            pmove_set_xy(w, x_reg, xm, load, d2.reg, s2, 1);
            return 1;
        }
        if (!asm_parse_operand(apf_comma, &s2, load ? 4 : 23, 0, 0, 0)) return 0;
        if (!load && s2.reg == ar_x0) {
            if (!is_acc(x_reg)) return fail("Invalid addressing mode");
            if (!asm_parse_operand(apf_dest, &d2, x_reg == ar_a ? 13 : 14, 0, 0, 0)) return 0;
            pmove_set_pair(w, x_reg, xm, 0);
            return 1;
        }
        if (is_acc(s2.reg)) {
            char *save = sv_optr;
            asm_operand probe{};
            if (!asm_parse_space(&probe, 8)) return 0;
            if (probe.space == sp_y) {
                ym.space = sp_y;
                if (!asm_parse_operand(0, &ym, 0, 2, 0, 0)) return 0;
                if (asm_check_xy_regs(xr, ym.reg)) return 0;
                pmove_set_xy(w, x_reg, xm, load, s2.reg, ym, 0);
                return 1;
            }
            sv_optr = save;
            if (!asm_parse_operand(apf_dest, &d2, 2, 0, 0, 0)) return 0;
            pmove_set_xr(w, x_reg, xm, s2.reg, d2.reg, load);
            return 1;
        }
        // y0 or y1 to Y memory.
        if (!parse_y_ea(&ym, 0, xr)) return 0;
        pmove_set_xy(w, x_reg, xm, load, s2.reg, ym, 0);
        return 1;
    }
    // (Rn)-Nn, (Rn+Nn), -(Rn) and absolute addresses: no XY form.
    // The accumulator pair with an absolute address is a legal word too, so
    // x0 is accepted after any address.
    if (!asm_parse_operand(apf_comma, &s2, load ? 1 : 22, 0, 0, 0)) return 0;
    if (s2.reg == ar_x0) {
        if (!is_acc(x_reg)) return fail("Invalid addressing mode");
        if (!asm_parse_operand(apf_dest, &d2, x_reg == ar_a ? 13 : 14, 0, 0, 0)) return 0;
        asm_operand xl = xm;
        if (xl.mode == am_abs6) xl.mode = am_abs_long;
        asm_take_ext_word(w, &xl, 0);
        pmove_set_pair(w, x_reg, xl, 0);
        return 1;
    }
    if (!asm_parse_operand(apf_dest, &d2, 2, 0, 0, 0)) return 0;
    asm_operand xl = xm;
    if (xl.mode == am_abs6) xl.mode = am_abs_long;
    pmove_set_xr(w, x_reg, xl, s2.reg, d2.reg, load);
    return 1;
}

// Register to memory for a, b, x0, x1 (the space already parsed into m).
int reg_to_mem(asm_words *w, int s1, asm_operand *m) {
    if (m->space == sp_p) return to_pmem(w, s1);
    if (m->space == sp_l) {
        if (!is_acc(s1)) return fail("Invalid addressing mode");
        if (!parse_mem(m, 0, 9) || !asm_check_no_move2()) return 0;
        if (is_disp(m->mode))
            return fail("Displacement address mode not allowed with memory space L:");
        pmove_set_long(w, s1, *m, 0);
        return 1;
    }
    if (!parse_mem(m, 0, 9)) return 0;
    if (m->space == sp_y || !*asm_fields.move2 || is_disp(m->mode)) {
        if (!asm_check_no_move2()) return 0;
        return single_mem(w, s1, *m, 0);
    }
    return x_with_second(w, s1, *m, 0);
}

// Algorithm for a register source (the first operand a register).
int register_source(asm_words *w, int s) {
    asm_operand second{}, d{.space = sp_none};
    if (is_long_reg(s)) {
        if (!asm_parse_space(&second, 3)) return 0;
        if (!parse_mem(&second, 0, 9) || !asm_check_no_move2()) return 0;
        if (is_disp(second.mode)) return fail("Displacement addressing mode not allowed");
        pmove_set_long(w, s, second, 0);
        return 1;
    }
    bool ctl = asm_is_ctl(s);
    if (ctl && (!mode1_only() || !asm_check_no_move2())) return 0;
    if (!asm_parse_space(&second, (is_acc(s) && !ctl) ? 6 : 9)) return 0;
    if (second.space != sp_none) {
        if (is_acc(s) || is_x01(s)) return reg_to_mem(w, s, &second);
        if (second.space == sp_p) return to_pmem(w, s);
        if (!parse_mem(&second, 0, 9) || !asm_check_no_move2()) return 0;
        return single_mem(w, s, second, 0);
    }
    // ep, vba and sc stored to the immediate field form words the core accepts
    // and the disassembler shows ("move vba,#>$1234"), so they assemble back.
    bool imm_dest = s == ar_ep || s == ar_vba || s == ar_sc;
    if (!asm_parse_operand(apf_dest, &d, 18, 0, 0, imm_dest ? 1 : 0)) return 0;
    if (d.mode == am_imm_long) {
        pmove_set_ctl_mem(w, s, d, 0);
        return 1;
    }
    if (ctl) {
        if (s == ar_ssh && d.reg == ar_ssh)
            return fail("SSH cannot be both source and destination register");
        pmove_set_ctl_reg(w, s, d.reg, 0);
        return 1;
    }
    if (asm_is_ctl(d.reg)) {
        if (!mode1_only() || !asm_check_no_move2()) return 0;
        pmove_set_ctl_reg(w, d.reg, s, 1);
        return 1;
    }
    if (!is_data_reg(d.reg)) return illegal_x_dest();
    if (!*asm_fields.move2) {
        pmove_set_reg(w, s, d.reg);
        return 1;
    }
    // Two moves: a/b to x0/x1 with a Y move, or y0 to a/b with the pair.
    sv_optr = asm_fields.move2;
    asm_operand s2{}, d2{.space = sp_none}, ym{};
    if (is_acc(s) && is_x01(d.reg)) {
        if (!asm_parse_space(&s2, 8)) return 0;
        if (s2.space == sp_y) {
            if (!asm_parse_operand(apf_comma, &s2, 0, 1, 1, 0)) return 0;
            if (!asm_parse_operand(apf_dest, &d2, 4, 0, 0, 0)) return 0;
            pmove_set_ry(w, s, d.reg, d2.reg, s2, 1);
            return 1;
        }
        if (!asm_parse_operand(apf_comma, &s2, 4, 0, 0, 1)) return 0;
        if (s2.mode == am_imm_long) {
            if (!asm_parse_operand(apf_dest, &d2, 4, 0, 0, 0)) return 0;
            s2.space = sp_y;
            pmove_set_ry(w, s, d.reg, d2.reg, s2, 1);
            return 1;
        }
        if (!asm_parse_space(&ym, 2)) return 0;
        if (!asm_parse_operand(0, &ym, 0, 1, 1, 0)) return 0;
        pmove_set_ry(w, s, d.reg, s2.reg, ym, 0);
        return 1;
    }
    if (is_acc(d.reg) && !is_acc(s) && !is_x01(s)) {
        if (s != ar_y0) return fail("Invalid addressing mode");
        if (!asm_parse_operand(apf_comma, &s2, d.reg == ar_a ? 13 : 14, 0, 0, 0)) return 0;
        if (!asm_parse_space(&ym, 2)) return 0;
        if (!asm_parse_operand(0, &ym, 0, 1, 1, 0)) return 0;
        asm_take_ext_word(w, &ym, 0);
        pmove_set_pair(w, d.reg, ym, 1);
        return 1;
    }
    return asm_check_no_move2();
}

// Algorithm for an immediate source.
int immediate_source(asm_words *w, const asm_operand &imm) {
    asm_operand d{.space = sp_none};
    if (!asm_parse_operand(apf_dest, &d, 18, 0, 0, 0)) return 0;
    bool shrt = imm.mode == am_imm8;
    if (asm_is_ctl(d.reg)) {
        if (!mode1_only() || !asm_check_no_move2()) return 0;
        pmove_set_ctl_imm(w, d.reg, imm);
        return 1;
    }
    if (is_long_reg(d.reg)) return illegal_x_dest();
    if ((is_acc(d.reg) || is_x01(d.reg)) && *asm_fields.move2) {
        sv_optr = asm_fields.move2;
        asm_operand s2{.space = sp_none}, d2{.space = sp_none};
        if (!asm_parse_operand(apf_comma, &s2, 1, 0, 0, 0)) return 0;
        if (!asm_parse_operand(apf_dest, &d2, 2, 0, 0, 0)) return 0;
        asm_operand ea = imm;
        ea.mode = am_imm_long;
        pmove_set_xr(w, d.reg, ea, s2.reg, d2.reg, 1);
        return 1;
    }
    if (!asm_check_no_move2()) return 0;
    if (shrt) {
        pmove_set_imm_short(w, d.reg, imm);
        return 1;
    }
    asm_operand ea = imm;
    ea.space = sp_x;
    pmove_set_mem(w, d.reg, ea, 1);
    return 1;
}

// Algorithm for a memory source (the first operand has a space).
int memory_source(asm_words *w, asm_operand *m) {
    if (m->space == sp_l || m->space == sp_p) asm_move_flag = 0;
    if (!parse_mem(m, apf_comma, 9)) return 0;
    asm_operand d{.space = sp_none};
    if (m->space == sp_l) {
        if (!asm_check_no_move2()) return 0;
        if (!asm_parse_operand(apf_dest, &d, 5, 0, 0, 0)) return 0;
        pmove_set_long(w, d.reg, *m, 1);
        return 1;
    }
    if (!asm_parse_space(&d, 0)) return 0;
    if (!asm_parse_operand(apf_dest, &d, 18, 0, 0, 0)) return 0;
    if (m->space == sp_p) {
        if (!asm_check_no_move2()) return 0;
        if (is_long_reg(d.reg)) return illegal_x_dest();
        if (!mode1_only()) return 0;
        pmove_set_pmem(w, d.reg, *m, 1);
        return 1;
    }
    if (is_disp(m->mode)) {
        if (!asm_check_no_move2()) return 0;
        return pmove_set_disp(w, d.reg, *m, 1);
    }
    if (m->space == sp_x && (is_acc(d.reg) || is_x01(d.reg)) && *asm_fields.move2)
        return x_with_second(w, d.reg, *m, 1);
    if (!asm_check_no_move2()) return 0;
    if (asm_is_ctl(d.reg) || is_data_reg(d.reg)) return single_mem(w, d.reg, *m, 1);
    return illegal_x_dest();
}

} // namespace

int asm_encode_moves(asm_words *w, int mode, asm_operand ops[4]) {
    move_mode = mode;
    sv_optr = asm_fields.move1;
    asm_operand &first = ops[0];
    if (!asm_parse_space(&first, 6)) return 0;
    if (first.space != sp_none) return memory_source(w, &first);
    int r = try_if_form(w);
    if (r >= 0) return r;
    if (!asm_parse_operand(apf_any, &first, 18, 1, 6, 7)) return 0;
    bool comma = *sv_optr == ',';
    if (is_update(first.mode)) {
        if (*sv_optr) return fail("Address mode syntax error - extra characters");
        if (!asm_check_no_move2()) return 0;
        w->word0 &= ~0x1f8000u;
        w->word0 |= 0x204000 | (asm_field_mmm(&first, false) & 3) << 11 | u(first.reg - ar_r0) << 8;
        return 1;
    }
    if (!comma) return fail("Address mode syntax error - expected comma");
    sv_optr++;
    if (first.mode != am_reg && first.mode != am_imm8 && first.mode != am_imm_long)
        return fail("Missing memory space specifier");
    if (first.mode != am_reg) return immediate_source(w, first);
    return register_source(w, first.reg);
}
