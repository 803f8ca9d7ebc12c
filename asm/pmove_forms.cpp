// Bit layouts of the parallel moves and of the whole-word move forms (see
// pmove_forms.h): each routine ORs one form's bits into the word (the
// displacement forms rebuild it).
#include "asm/pmove_forms.h"

#include "kernel/dexp.h"

namespace {

// Zero is also a real field code (x0, y0, a10), so a caller cannot tell a failure from a value.
// The setters still OR in the rest of the form, which is why the parser picks a suitable register
// first.
uint32_t fail(const char *msg) {
    dexp_error(msg);
    return 0;
}

uint32_t u(int32_t v) {
    return static_cast<uint32_t>(v);
}
// Every space other than y gives 0, which covers the immediate operands that arrive with no space
// set.
uint32_t ybit_of(const asm_operand &m) {
    return m.space == sp_y ? 1 : 0;
}

// ea field (bits 8-13) or a six-bit short address with bit 14 clear.
uint32_t mem_bits(asm_words *w, const asm_operand &m) {
    // A short address lives in the word itself and takes no extension word: $25 becomes 0x2500.
    if (m.mode == am_abs6) return (u(m.value) & 0x3f) << 8;
    asm_take_ext_word(w, &m, 0);
    return 0x4000 | asm_field_ea(&m) << 8;
}

// Two-bit update mode of the XY form: (Rn) 0, (Rn)+Nn 1, (Rn)- 2, (Rn)+ 3.
uint32_t mode2(const asm_operand &m) {
    // The mask folds the other update modes onto these four, so the X side must pass is_xy_mode
    // before it gets here.
    return asm_field_mmm(&m, false) & 3;
}

} // namespace

uint32_t pmove_field_xx(int reg) {
    switch (reg) {
    case ar_x0:
        return 0;
    case ar_x1:
        return 1;
    case ar_a:
        return 2;
    case ar_b:
        return 3;
    default:
        return fail("XX encoding failure");
    }
}

uint32_t pmove_field_x(int reg) {
    if (reg == ar_x0) return 0;
    if (reg == ar_x1) return 1;
    return fail("X encoding failure");
}

uint32_t pmove_field_y(int reg) {
    if (reg == ar_y0) return 0;
    if (reg == ar_y1) return 1;
    return fail("Y encoding failure");
}

uint32_t pmove_field_yy(int reg) {
    switch (reg) {
    case ar_y0:
        return 0;
    case ar_y1:
        return 1;
    case ar_a:
        return 2;
    case ar_b:
        return 3;
    default:
        return fail("YY encoding failure");
    }
}

uint32_t pmove_field_lll(int reg) {
    switch (reg) {
    case ar_a10:
        return 0;
    case ar_b10:
        return 1;
    case ar_x:
        return 2;
    case ar_y:
        return 3;
    case ar_a:
        return 8;
    case ar_b:
        return 9;
    case ar_ab:
        return 10;
    case ar_ba:
        return 11;
    default:
        return fail("LLL encoding failure");
    }
}

void pmove_set_mem(asm_words *w, int reg, const asm_operand &mem, uint32_t load) {
    // The register code is split around the space bit: code 13 (01 101) puts 1 at bit 20 and 5 at
    // bit 16.
    uint32_t d = asm_field_ddddd(reg);
    w->word0 |= 0x400000 | (d >> 3) << 20 | (d & 7) << 16 | ybit_of(mem) << 19 | load << 15 |
                mem_bits(w, mem);
}

void pmove_set_long(asm_words *w, int reg, const asm_operand &mem, uint32_t load) {
    // No code has bit 2 set, so masking with 3 loses nothing: ba is 11, giving 0x080000 and
    // 0x030000.
    uint32_t l = pmove_field_lll(reg);
    w->word0 |= 0x400000 | (l >> 3) << 19 | (l & 3) << 16 | load << 15 | mem_bits(w, mem);
}

void pmove_set_reg(asm_words *w, int src, int dst) {
    w->word0 |= 0x200000 | asm_field_ddddd(src) << 13 | asm_field_ddddd(dst) << 8;
}

void pmove_set_imm_short(asm_words *w, int dst, const asm_operand &imm) {
    // A destination code below 4 would yield the bit pattern of the register move, which has the
    // same prefix.
    w->word0 |= 0x200000 | asm_field_ddddd(dst) << 16 | (u(imm.value) & 0xff) << 8;
}

void pmove_set_xr(asm_words *w, int x_reg, const asm_operand &mem, int s2, int d2, uint32_t load) {
    // This form has no short address, so callers turn am_abs6 into am_abs_long and short
    // immediates into am_imm_long. Bit 14 stays clear; pmove_set_ry sets it, and that tells the
    // two forms apart.
    asm_take_ext_word(w, &mem, 0);
    w->word0 |= 0x100000 | pmove_field_xx(x_reg) << 18 | u(asm_acc_bit(s2)) << 17 |
                pmove_field_y(d2) << 16 | load << 15 | asm_field_ea(&mem) << 8;
}

void pmove_set_ry(asm_words *w, int s1, int d1, int y_reg, const asm_operand &mem, uint32_t load) {
    asm_take_ext_word(w, &mem, 0);
    w->word0 |= 0x100000 | u(asm_acc_bit(s1)) << 19 | pmove_field_x(d1) << 18 |
                pmove_field_yy(y_reg) << 16 | load << 15 | 0x4000 | asm_field_ea(&mem) << 8;
}

void pmove_set_pair(asm_words *w, int acc, const asm_operand &mem, uint32_t ybit) {
    // Unlike the neighbouring setters, this one takes no extension word; a caller whose operand
    // may need one must call asm_take_ext_word itself.
    w->word0 |= 0x080000 | u(asm_acc_bit(acc)) << 16 | ybit << 15 | asm_field_ea(&mem) << 8;
}

void pmove_set_xy(asm_words *w, int x_reg, const asm_operand &xm, uint32_t x_load, int y_reg,
                  const asm_operand &ym, uint32_t y_load) {
    // Two bits are enough for the Y register because asm_check_xy_regs has put it in the other
    // half from the X register: r1 with r6 stores 1 and 2.
    uint32_t xr = u(xm.reg - ar_r0) & 7, yr = u(ym.reg - ar_r0) & 3;
    w->word0 |= 0x800000 | y_load << 22 | mode2(ym) << 20 | pmove_field_xx(x_reg) << 18 |
                pmove_field_yy(y_reg) << 16 | x_load << 15 | yr << 13 | mode2(xm) << 11 | xr << 8;
}

void pmove_set_ctl_imm(asm_words *w, int ctl, const asm_operand &imm) {
    uint32_t d = asm_field_d6(ctl);
    if (imm.mode == am_imm8) {
        w->word0 |= 0x050080 | (u(imm.value) & 0xff) << 8 | d;
    } else {
        // The constant equals the pmove_set_ctl_mem layout with load 1 and ea 0x34.
        w->word0 |= 0x05f400 | d;
        asm_take_ext_word(w, &imm, 0);
    }
}

void pmove_set_ctl_mem(asm_words *w, int ctl, const asm_operand &mem, uint32_t load) {
    w->word0 |= 0x050000 | load << 15 | ybit_of(mem) << 6 | asm_field_d6(ctl) | mem_bits(w, mem);
}

void pmove_set_ctl_reg(asm_words *w, int ctl, int other, uint32_t ctl_is_dest) {
    // The control register stays in the low bits whichever way data flows; only bit 15 gives the
    // direction. When both are control registers, the parser passes the source as ctl with
    // ctl_is_dest 0.
    w->word0 |= 0x044080 | ctl_is_dest << 15 | asm_field_d6(other) << 8 | asm_field_d6(ctl);
}

void pmove_set_pmem(asm_words *w, int reg, const asm_operand &mem, uint32_t load) {
    uint32_t d = asm_field_d6(reg);
    // The short form needs bit 7 clear, so it cannot share the base constant of the ea form.
    if (mem.mode == am_abs6)
        w->word0 |= 0x070000 | load << 15 | (u(mem.value) & 0x3f) << 8 | d;
    else
        w->word0 |= 0x070080 | load << 15 | mem_bits(w, mem) | d;
}

int pmove_set_disp(asm_words *w, int reg, const asm_operand &mem, uint32_t load) {
    // These registers do not fit the four-bit field of the one-word form, so they take two words
    // even for a short displacement.
    bool always_long = asm_is_rn(reg) || asm_is_nn(reg) || asm_is_ctl(reg);
    bool data = reg >= ar_a && reg <= ar_b2;
    if (!always_long && !data) {
        dexp_error("Displacement addressing mode not allowed");
        return 0;
    }
    uint32_t rrr = u(mem.reg - ar_r0) & 7, s = ybit_of(mem);
    uint32_t disp = u(mem.value);
    if (data && mem.mode == am_disp_short) {
        // The displacement is split, with its lowest bit at bit 6: loading from x:(r2+5) puts 2 at
        // bit 11 and 1 at bit 6, giving 0x0212d0 before the register code.
        w->word0 = 0x020080 | ((disp >> 1) & 0x3f) << 11 | rrr << 8 | (disp & 1) << 6 | s << 5 |
                   load << 4 | (asm_field_d6(reg) & 0xf);
        return 1;
    }
    w->word0 = (s ? 0x0b7080 : 0x0a7080) | rrr << 8 | load << 6 | asm_field_d6(reg);
    // The mask keeps a negative displacement in 24 bits: -1 is stored as 0xffffff.
    w->word1 = disp & 0xffffff;
    w->count = 2;
    return 1;
}

int asm_check_xy_regs(int x_reg, int y_reg) {
    // One register must come from r0-r3 and the other from r4-r7, in either order. The result is
    // inverted against the parse routines: 0 means the pair is accepted.
    bool x_high = x_reg >= ar_r0 + 4, y_high = y_reg >= ar_r0 + 4;
    if (x_high != y_high) return 0;
    dexp_error("Invalid XY address register specification");
    return 1;
}
