// Encoders of the program-flow instructions: bit manipulation and bit test
// with jump, jumps, branches, lua/lea, lra, do, rep, tcc and the cache
// instructions plock, punlock, plockr, punlockr.
//
// Bit instructions (b bit number, S space, D six-bit register):
//   #n,D        0000 101x 11DD DDDD 01xb bbbb
//   #n,X:ea     0000 101x 01MM MRRR 0Sxb bbbb
//   #n,X:aa     0000 101x 00aa aaaa 0Sxb bbbb
//   #n,X:pp     0000 101x 10pp pppp 0Sxb bbbb   ($ffc0-$ffff)
//   #n,X:qq     0000 0001 0xqq qqqq 0Sxb bbbb   ($ff80-$ffbf)
// Short branches: 0000 0101 CCCC ffaa aa0a aaaa (nine-bit displacement).
#include "asm/asm.h"
#include "kernel/dexp.h"

#include <cstring>
#include <strings.h>

namespace {

// Encodes bit tests, jumps, branches, loops and address loads by parsing operands from sv_optr and
// merging them into the template in w->word0. The mode that parsing leaves in an operand picks the
// form: short values are packed into the first word, while long addresses and displacements go to
// the second. The bit and loop encoders share parse_or_skip and an ok flag, so that one line can
// report several bad operands; the flag must be tested before any operand is used. The encoders
// return 1 for a finished word and 0 after a refusal.
uint32_t u(int32_t v) {
    return static_cast<uint32_t>(v);
}

bool upper_io(const asm_operand &op) {
    // Bit 6 splits the I/O page: $ffc0 has it set, $ffbf has it clear. Both halves then keep six
    // address bits.
    return (op.value & 0x40) != 0;
}

uint32_t space_bit(const asm_operand &op) {
    return op.space == sp_y ? 0x40 : 0;
}

// Parses an operand and, when it is refused, steps over it so that the
// following operands are still checked; the line has failed either way.
bool parse_or_skip(int flags, asm_operand *op, int rt, int it, int at, int imm, bool *ok) {
    // ok is cleared on failure but never set here, so the caller starts it at true and one refusal
    // sticks through later successes.
    if (asm_parse_operand(flags, op, rt, it, at, imm)) return true;
    asm_skip_operand();
    *ok = false;
    return false;
}

// Register direct r0-r7 written for a jump or branch means (Rn).
void reg_as_indirect(asm_operand *op) {
    if (op->mode == am_reg) op->mode = am_ind;
}

} // namespace

// Classes 5 (bchg, bclr, bset) and 6 (btst).
int asm_enc_bit(int, asm_words *w) {
    bool ok = true;
    asm_operand n{.space = sp_none}, d{};
    parse_or_skip(apf_comma, &n, 0, 0, 0, 5, &ok);
    // The space prefix decides what follows: sp_none means a register, anything else a memory
    // operand.
    if (!asm_parse_space(&d, 7)) return 0;
    uint32_t bitno = u(n.value) & 0x1f;
    uint32_t t = w->word0;
    if (d.space == sp_none) {
        if (!asm_parse_operand(0, &d, 17, 0, 0, 0) || !ok) return 0;
        // 0x301 at bit 6 sets bits 15, 14 and 6, the fixed part of the register form; bits 5 and
        // 16 of the template still select the operation.
        w->word0 = asm_insert_field(t, 0x301, 6, 10);
        w->word0 = asm_insert_field(w->word0, asm_field_d6(d.reg), 8, 6);
        w->word0 = asm_insert_field(w->word0, bitno, 0, 5);
        return 1;
    }
    if (!asm_parse_operand(0, &d, 0, 1, 6, 0) || !ok) return 0;
    if (d.mode == am_abs6) {
        w->word0 = t | space_bit(d) | (u(d.value) & 0x3f) << 8;
    } else if (d.mode == am_io) {
        // The lower I/O half lives under another opcode where bit 16 is fixed at 1, so the
        // operation bit held there moves down to bit 14. With that bit set and the low template
        // bits zero, bit 3 of y:$ff85 gives 0x14000 + 0x40 + 0x500 + 3 = 0x014543.
        if (upper_io(d))
            w->word0 = t | 0x8000;
        else
            w->word0 = (t & 0x3fff) | ((t & 0x10000) ? 0x14000 : 0x10000);
        w->word0 |= space_bit(d) | (u(d.value) & 0x3f) << 8;
    } else {
        w->word0 = t | 0x4000 | space_bit(d) | asm_field_ea(&d) << 8;
        asm_take_ext_word(w, &d, 0);
    }
    w->word0 = asm_insert_field(w->word0, bitno, 0, 5);
    return 1;
}

// Classes 15 (jclr, jset) and 17 (jsclr, jsset).
int asm_enc_bit_jump(int cls, asm_words *w) {
    bool ok = true;
    asm_operand n{.space = sp_none}, s{}, target{.space = sp_none};
    // The jump target fills the second word in every form.
    w->count = 2;
    parse_or_skip(apf_comma, &n, 0, 0, 0, 5, &ok);
    if (!asm_parse_space(&s, 7)) return 0;
    if (s.space == sp_none)
        parse_or_skip(apf_comma, &s, 17, 0, 0, 0, &ok);
    else
        parse_or_skip(apf_comma, &s, 0, 1, 7, 0, &ok);
    // ok is tested after the target is parsed, so that errors in all three operands are reported
    // before giving up.
    if (!asm_parse_operand(0, &target, 0, 0, 1, 0) || !ok) return 0;
    w->word1 = u(target.value) & 0xffffff;
    uint32_t bitno = u(n.value) & 0x1f, t = w->word0;
    switch (s.mode) {
    case am_reg:
        w->word0 = asm_insert_field(t, 0x180, 7, 9);
        w->word0 = asm_insert_field(w->word0, asm_field_d6(s.reg), 8, 6);
        break;
    case am_abs6:
        w->word0 = t | space_bit(s) | (u(s.value) & 0x3f) << 8;
        break;
    case am_io:
        // As in asm_enc_bit the lower half changes opcode, but here bit 14 comes from the class:
        // clear for 15, set for 17.
        if (upper_io(s))
            w->word0 = t | 0x8000;
        else
            w->word0 = (t & 0x3fff) | (cls == 15 ? 0x18080 : 0x1c080);
        w->word0 |= space_bit(s) | (u(s.value) & 0x3f) << 8;
        break;
    default:
        // No extension word is taken for this operand, since the second word already belongs to
        // the target.
        w->word0 = t | 0x4000 | space_bit(s) | asm_field_ea(&s) << 8;
        break;
    }
    w->word0 = asm_insert_field(w->word0, bitno, 0, 5);
    return 1;
}

// Classes 14 (jcc), 16 (jscc), 18 (jsr), 19 (jmp).
int asm_enc_jump(int cls, asm_words *w) {
    asm_operand op{.space = sp_none};
    if (!asm_parse_operand(0, &op, 16, 1, 5, 0)) return 0;
    reg_as_indirect(&op);
    // A twelve-bit target fits in bits 0-11, below the condition in bits 12-15, which stays where
    // the template has it.
    if (op.mode == am_abs12) {
        w->word0 |= 0x40000;
        w->word0 = asm_insert_field(w->word0, u(op.value), 0, 12);
        return 1;
    }
    uint32_t ea = asm_field_ea(&op);
    if (cls == 18 || cls == 19) {
        w->word0 |= 0x80 | 0x20000;
    } else {
        // The long form wants the condition in bits 0-3. It must be copied before the address mode
        // and the 3 at bit 14 overwrite bits 12-15. Condition 0xa with the 5 at bit 5 makes the
        // low byte 0xaa.
        w->word0 = asm_insert_field(w->word0, (w->word0 >> 12) & 0xf, 0, 4);
        w->word0 = asm_insert_field(w->word0, 5, 5, 3);
    }
    w->word0 = asm_insert_field(w->word0, ea, 8, 6);
    w->word0 = asm_insert_field(w->word0, 3, 14, 2);
    asm_take_ext_word(w, &op, 0);
    return 1;
}

// Classes 44 (bra), 45 (bsr), 46 (bcc), 47 (bscc).
int asm_enc_branch(int cls, asm_words *w) {
    asm_operand op{.space = sp_none};
    if (!asm_parse_operand(0, &op, 16, 2, 12, 0)) return 0;
    static constexpr uint32_t short_bits[4] = {0xc00, 0x800, 0x400, 0};
    static constexpr uint32_t long_bits[4] = {0x0810c0, 0x081080, 0x081040, 0x081000};
    static constexpr uint32_t reg_bits[4] = {0x0818c0, 0x081880, 0x081840, 0x081800};
    // The tables are indexed by class, so 44 to 47 must stay consecutive and in the order bra,
    // bsr, bcc, bscc.
    int k = cls - 44;
    if (op.mode == am_rel_short) {
        uint32_t disp = u(op.value);
        // The condition moves from bits 0-3 to bits 12-15 first, because the displacement then
        // takes its old place. In the long and register forms it stays in the low bits.
        w->word0 = asm_insert_field(w->word0, w->word0 & 0xf, 12, 4);
        w->word0 |= short_bits[k];
        // The displacement is split around bit 5: 0x25 puts 5 in bits 0-4 and 1 in bits 6-9,
        // giving 0x45. A negative one keeps its low nine bits.
        w->word0 = asm_insert_field(w->word0, disp & 0x1f, 0, 5);
        w->word0 = asm_insert_field(w->word0, (disp >> 5) & 0xf, 6, 4);
    } else if (op.mode == am_rel_long) {
        w->word0 |= long_bits[k];
        asm_take_ext_word(w, &op, 0);
    } else {
        w->word0 |= reg_bits[k];
        w->word0 = asm_insert_field(w->word0, u(op.reg - ar_r0), 8, 3);
    }
    return 1;
}

// Class 20: lua, lea.
int asm_enc_lua(int, asm_words *w) {
    asm_move_flag = 1;
    asm_operand ea{.space = sp_none}, d{.space = sp_none};
    if (!asm_parse_operand(apf_comma, &ea, 0, 3, 0, 0)) return 0;
    if (!asm_parse_operand(apf_dest, &d, 6, 0, 0, 0)) return 0;
    uint32_t rrr = u(ea.reg - ar_r0);
    if (ea.mode == am_disp_short) {
        // This form has a four-bit destination field, so any register other than r0-r7 or n0-n7 is
        // refused rather than cut down to a wrong code.
        if (!asm_is_rn(d.reg) && !asm_is_nn(d.reg)) {
            dexp_error("Invalid destination register");
            return 0;
        }
        // Seven displacement bits are split, the low four to bits 4-7 and the rest to bits 11-13:
        // 0x25 gives 0x50 and 0x1000. The template is replaced.
        uint32_t disp = u(ea.value);
        w->word0 = 0x040000 | (asm_field_ddddd(d.reg) & 0xf) | rrr << 8 | (disp & 0xf) << 4 |
                   ((disp >> 4) & 7) << 11;
        return 1;
    }
    w->word0 = asm_insert_field(w->word0, asm_field_ddddd(d.reg), 0, 5);
    w->word0 = asm_insert_field(w->word0, rrr, 8, 3);
    // The field has two mode bits, so the top bit of MMM is dropped.
    w->word0 = asm_insert_field(w->word0, asm_field_mmm(&ea, false) & 3, 11, 2);
    return 1;
}

// Class 53: lra.
int asm_enc_lra(int, asm_words *w) {
    asm_operand s{.space = sp_none}, d{.space = sp_none};
    if (!asm_parse_operand(apf_comma, &s, 16, 0, 11, 0)) return 0;
    if (!asm_parse_operand(apf_dest, &d, 6, 0, 0, 0)) return 0;
    w->word0 = asm_insert_field(w->word0, asm_field_ddddd(d.reg), 0, 5);
    // A register operand goes in bits 8-10 of the first word; otherwise the displacement takes the
    // second.
    if (s.mode == am_reg) {
        w->word0 |= 0x8000;
        w->word0 = asm_insert_field(w->word0, u(s.reg - ar_r0), 8, 3);
    } else {
        w->word0 |= 0x40;
        asm_take_ext_word(w, &s, 0);
    }
    return 1;
}

namespace {

// The count operand of do and rep (without "forever").
void loop_count(asm_words *w, const asm_operand &op, uint32_t imm_bits) {
    uint32_t v = u(op.value);
    switch (op.mode) {
    case am_imm12:
        // The twelve-bit count is split, low byte to bits 8-15 and high four bits to bits 0-3:
        // 0x123 with imm_bits 0x80 adds 0x2381.
        w->word0 |= imm_bits | (v & 0xff) << 8 | ((v >> 8) & 0xf);
        break;
    case am_reg:
        w->word0 |= 0xc000 | asm_field_d6(op.reg) << 8;
        break;
    case am_abs6:
        w->word0 |= space_bit(op) | (v & 0x3f) << 8;
        break;
    default:
        // No extension word is taken for the count, because in do the second word holds the loop
        // end.
        w->word0 |= 0x4000 | space_bit(op) | asm_field_ea(&op) << 8;
        break;
    }
}

int parse_loop_count(asm_operand *op, int flags, bool *ok) {
    // 0 is returned just for a refused space prefix. A refused count still returns 1 with *ok
    // cleared, so callers must check both.
    if (!asm_parse_space(op, 7)) return 0;
    if (op->space == sp_none)
        parse_or_skip(flags, op, 17, 0, 0, 2, ok);
    else
        parse_or_skip(flags, op, 0, 1, 4, 0, ok);
    return 1;
}

} // namespace

// Class 9: do.
int asm_enc_do(int, asm_words *w) {
    bool ok = true;
    asm_operand count{}, end{.space = sp_none};
    w->count = 2;
    bool forever = false;
    // The comma is part of the match, so skipping eight characters leaves sv_optr at the loop end.
    // In this case count is never filled in.
    if (sv_optr && strncasecmp(sv_optr, "forever,", 8) == 0) {
        forever = true;
        sv_optr += 8;
    } else if (!parse_loop_count(&count, apf_comma, &ok)) {
        return 0;
    }
    if (!forever && ok && count.mode == am_reg && count.reg == ar_ssh) {
        dexp_error("Illegal use of SSH as loop count operand");
        return 0;
    }
    if (!asm_parse_operand(0, &end, 0, 0, 1, 0) || !ok) return 0;
    if (forever)
        w->word0 = 0x000203;
    else
        loop_count(w, count, 0x80);
    asm_take_ext_word(w, &end, 1);
    // do takes two words whatever the form of its count or end address.
    w->count = 2;
    return 1;
}

// Class 29: rep.
int asm_enc_rep(int, asm_words *w) {
    bool ok = true;
    asm_operand count{};
    if (!parse_loop_count(&count, 0, &ok) || !ok) return 0;
    loop_count(w, count, 0x80);
    return 1;
}

// Class 38: the tcc family.
int asm_enc_tcc(int, asm_words *w) {
    asm_operand s{.space = sp_none}, d{.space = sp_none};
    if (!asm_parse_operand(apf_comma, &s, 28, 0, 0, 0)) return 0;
    // The destination must suit the source: the other accumulator after a or b, an address
    // register after an address register, otherwise either accumulator.
    int dtype = s.reg == ar_a ? 14 : s.reg == ar_b ? 13 : asm_is_rn(s.reg) ? 16 : 1;
    if (!asm_parse_operand(0, &d, dtype, 0, 0, 0)) return 0;
    if (asm_is_rn(s.reg)) {
        // Example: r2,r5 adds 0x800 + 0x200 + 5 = 0xa05. This form moves address registers alone,
        // so a second pair in the move field is refused.
        w->word0 |= u(d.reg - ar_r0) | u(s.reg - ar_r0) << 8 | 0x800;
        if (*asm_fields.move1) {
            asm_report_fields();
            return 0;
        }
        return 1;
    }
    w->word0 |= u(asm_acc_bit(d.reg)) << 3 | asm_field_dxy(s.reg) << 4;
    if (!*asm_fields.move1) return 1;
    if (!asm_check_no_move2()) return 0;
    asm_operand s2{.space = sp_none}, d2{.space = sp_none};
    // The optional second pair stands in the first move field, so the parser is pointed there.
    // Example: r1,r2 adds 0x10000 + 0x100 + 2 = 0x010102, where bit 16 marks that the pair is
    // present.
    sv_optr = asm_fields.move1;
    if (!asm_parse_operand(apf_comma, &s2, 16, 0, 0, 0)) return 0;
    if (!asm_parse_operand(apf_dest, &d2, 16, 0, 0, 0)) return 0;
    w->word0 |= u(d2.reg - ar_r0) | u(s2.reg - ar_r0) << 8 | 0x10000;
    return 1;
}

// Class 49: plock, punlock with an effective address (MMMRRR at 8-13).
int asm_enc_plock(int, asm_words *w) {
    asm_operand op{.space = sp_none};
    if (!asm_parse_operand(0, &op, 0, 1, 1, 1)) return 0;
    // The address mode fills bits 8-13; an address that needs a word of its own follows in the
    // second.
    w->word0 = asm_insert_field(w->word0, asm_field_ea(&op), 8, 6);
    asm_take_ext_word(w, &op, 0);
    return 1;
}

// Class 50: plockr, punlockr with a pc-relative target in the second word.
int asm_enc_plockr(int, asm_words *w) {
    asm_operand op{.space = sp_none};
    if (!asm_parse_operand(0, &op, 0, 0, 11, 0)) return 0;
    // Nothing from the operand enters the first word, so the template stands as it is.
    asm_take_ext_word(w, &op, 0);
    return 1;
}
