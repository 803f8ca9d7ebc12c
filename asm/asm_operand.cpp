// The assembler's operand parser: register names and the register sets an
// operand may name, the indirect forms (Rn)... with their addressing-mode
// codes, immediates, absolute addresses and displacements with their size
// rules, the memory-space prefix, and the duplicate-destination check.
//
// Every operand is read at the evaluator's scan pointer sv_optr; on return
// sv_optr stands after the operand (and after its comma).
#include <cctype>
#include <cstring>
#include <utility>

#include "asm/asm.h"
#include "kernel/dexp.h"

namespace {

// Reads one operand from the text at sv_optr and describes it in an asm_operand. asm_parse_operand
// tries register, immediate, indirect and absolute forms in that order; the caller gives a type
// number for each kind, 0 switching it off, and the number selects the permitted registers, ranges
// and sizes. A parser that rejects its text reports through dexp_error and returns 0, and accepted
// operands end in finish, which checks what follows. Displacements, relative addresses and
// duplicate checks rely on the variables encode prepares for each line.
struct reg_name {
    const char *name;
    int code;
};

// clang-format off
constexpr reg_name reg_names[] = {
    {.name = "x", .code = ar_x},     {.name = "y", .code = ar_y},     {.name = "a", .code = ar_a},
    {.name = "b", .code = ar_b},     {.name = "x0", .code = ar_x0},   {.name = "y0", .code = ar_y0},
    {.name = "x1", .code = ar_x1},   {.name = "y1", .code = ar_y1},   {.name = "a0", .code = ar_a0},
    {.name = "b0", .code = ar_b0},   {.name = "a1", .code = ar_a1},   {.name = "b1", .code = ar_b1},
    {.name = "a2", .code = ar_a2},   {.name = "b2", .code = ar_b2},   {.name = "ab", .code = ar_ab},
    {.name = "ba", .code = ar_ba},   {.name = "a10", .code = ar_a10}, {.name = "b10", .code = ar_b10},
    {.name = "omr", .code = ar_omr}, {.name = "sr", .code = ar_sr},   {.name = "la", .code = ar_la},
    {.name = "lc", .code = ar_lc},   {.name = "ssh", .code = ar_ssh}, {.name = "ssl", .code = ar_ssl},
    {.name = "sp", .code = ar_sp},   {.name = "mr", .code = ar_mr},   {.name = "ccr", .code = ar_ccr},
    {.name = "scs", .code = ar_scs}, {.name = "sz", .code = ar_sz},   {.name = "ep", .code = ar_ep},
    {.name = "vba", .code = ar_vba}, {.name = "sc", .code = ar_sc},   {.name = "com", .code = ar_com},
    {.name = "eom", .code = ar_eom},
};
// clang-format on

constexpr uint64_t bit(int r) {
    // Register codes run up to 57, so a set needs 64 bits and the 1 must be widened before the
    // shift.
    return uint64_t{1} << r;
}
constexpr uint64_t range(int first, int n) {
    // n must stay below 64. range(14, 8) covers codes 14 to 21, r0 to r7.
    return ((uint64_t{1} << n) - 1) << first;
}
constexpr uint64_t regs_rn = range(ar_r0, 8), regs_nn = range(ar_n0, 8), regs_mn = range(ar_m0, 8);
constexpr uint64_t regs_ab = bit(ar_a) | bit(ar_b);
constexpr uint64_t regs_xy4 = bit(ar_x0) | bit(ar_y0) | bit(ar_x1) | bit(ar_y1);
// omr, sr, la, lc, ssh, ssl and sp, which are consecutive in the enum.
constexpr uint64_t regs_ctl7 = range(ar_omr, 7);
constexpr uint64_t regs_t6 =
    regs_ab | regs_xy4 | range(ar_a0, 6) | regs_rn | regs_nn | regs_mn | regs_ctl7;
// sz, ep, vba and sc.
constexpr uint64_t regs_extra = range(ar_sz, 4);

// Register sets of the register types 1-29.
constexpr uint64_t reg_types[30] = {
    0,
    regs_ab,                                              // 1
    bit(ar_y0) | bit(ar_y1),                              // 2
    regs_ab | bit(ar_x0) | bit(ar_x1),                    // 3
    regs_ab | bit(ar_y0) | bit(ar_y1),                    // 4
    bit(ar_x) | bit(ar_y) | regs_ab | range(ar_ab, 4),    // 5
    regs_t6,                                              // 6
    regs_ctl7 | bit(ar_sz),                               // 7
    bit(ar_m0) | bit(ar_m0 + 1),                          // 8
    regs_ab | regs_xy4 | regs_rn | regs_nn,               // 9
    bit(ar_x) | bit(ar_y),                                // 10
    regs_xy4,                                             // 11
    bit(ar_x) | bit(ar_y) | regs_xy4,                     // 12
    bit(ar_a),                                            // 13
    bit(ar_b),                                            // 14
    regs_ab | regs_xy4,                                   // 15
    regs_rn,                                              // 16
    regs_t6 | regs_extra,                                 // 17
    range(0, 49) | regs_extra,                            // 18
    bit(ar_omr) | bit(ar_mr) | bit(ar_ccr) | bit(ar_scs), // 19
    regs_rn | regs_nn,                                    // 20
    bit(ar_x) | bit(ar_y) | regs_ab | regs_xy4,           // 21
    regs_ab | bit(ar_x0),                                 // 22
    regs_ab | bit(ar_x0) | bit(ar_y0) | bit(ar_y1),       // 23
    regs_ab | bit(ar_a1) | bit(ar_b1),                    // 24
    regs_ab | regs_xy4 | bit(ar_a1) | bit(ar_b1),         // 25
    regs_xy4 | bit(ar_a1) | bit(ar_b1),                   // 26
    regs_xy4 | bit(ar_a0) | bit(ar_b0),                   // 27
    regs_ab | regs_xy4 | regs_rn,                         // 28
    regs_ab | bit(ar_mr) | bit(ar_ccr) | bit(ar_com) | bit(ar_eom) | bit(ar_omr) |
        bit(ar_scs), // 29
};

bool is_name_char(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool at_end_or_comma(char c) {
    return c == 0 || c == ',';
}

// Accumulator parts a destination register writes.
uint32_t dest_parts(int reg, int reg_type) {
    // Bits 0-2 stand for a0, a1, a2 and bits 4-6 for b0, b1, b2, so overlapping names collide: a
    // is 7 and a1 is 2. Other registers give 0 and are never counted as duplicates.
    switch (reg) {
    case ar_a0:
        return 1;
    case ar_a1:
        return 2;
    case ar_a2:
        return 4;
    case ar_b0:
        return 16;
    case ar_b1:
        return 32;
    case ar_b2:
        return 64;
    case ar_a:
        // In type 24 the name a stands for a1 alone, so a0 and a2 remain free for another
        // destination.
        return reg_type == 24 ? 2 : 7;
    case ar_b:
        return reg_type == 24 ? 32 : 112;
    case ar_a10:
        return 3;
    case ar_b10:
        return 48;
    case ar_ab:
    case ar_ba:
        // 2 + 4 + 32 + 64: the upper two parts of both accumulators, without a0 and b0.
        return 102;
    default:
        return 0;
    }
}

bool fits24(uint32_t v) {
    // The top byte must be all zeros or all ones: $00ffffff and the word of -1 pass, $01000000
    // does not.
    uint32_t outside = v & 0xff000000u;
    return outside == 0 || outside == 0xff000000u;
}

// An immediate expression: "<" or ">" forcing, then the expression in the
// assembler's mode.  The long immediate word holds 24 bits, so the range
// test is 24 bits (the evaluator's own immediate entry tests 16 in this
// mode).
dexp_value *eval_immediate(int32_t *force) {
    *force = 0;
    if (*sv_optr == '<') {
        *force = 32;
        sv_optr++;
    } else if (*sv_optr == '>') {
        *force = 16;
        sv_optr++;
    }
    dexp_value *v = dexp_eval(asm_eval_mode);
    if (!v) return nullptr;
    // A floating value is not yet a 24-bit fraction, so its range is not tested here.
    if (!(v->flags & dexp_floating) && !fits24(dexp_value_word(v))) {
        // The value belongs to this function until it is returned; after that the caller frees it.
        dexp_free(v);
        dexp_error("Expression result too large");
        return nullptr;
    }
    return v;
}

int parse_immediate(asm_operand *op, int type) {
    // Type 10 is written as a bare expression, with no "#" to step over.
    if (type != 10) sv_optr++; // "#"
    dexp_value *v = eval_immediate(&op->force);
    if (!v) return 0;
    if (v->flags & dexp_floating) {
        // A fraction fills the whole word or the top of it, so just the types that can take a long
        // immediate in this way accept one.
        if (type != 1 && type != 7) {
            dexp_free(v);
            dexp_error("Floating point value not allowed");
            return 0;
        }
        v->flags = (v->flags & ~dexp_floating) | dexp_integer;
        dexp_double_to_frac(asm_eval_mode, v);
    }
    // The word is taken out before the value is freed; nothing below touches v again.
    uint32_t word = dexp_value_word(v);
    dexp_free(v);
    // Tests the 32-bit word before bit 23 is extended. -1 is refused here for a count, while
    // $800000 gets past and meets the range test of its type.
    if (static_cast<int32_t>(word) < 0 && type != 1 && type != 6 && type != 7) {
        dexp_error("Negative immediate value not allowed");
        return 0;
    }
    // Makes $ffffff and -1 the same value, which the signed type 6 depends on.
    if (word & 0x800000) word |= 0xff000000u;
    op->value = static_cast<int32_t>(word);
    // Seen as unsigned, a value with its sign extended is huge, so one upper bound also refuses
    // it.
    uint32_t u = word;
    auto too_large = [] {
        dexp_error("Immediate value too large");
        return 0;
    };
    switch (type) {
    case 1:
        op->mode = am_imm_long;
        break;
    case 2:
        if (u > 4095) return too_large();
        op->mode = am_imm12;
        break;
    case 3:
        if (u > 255) return too_large();
        op->mode = am_imm8;
        break;
    case 4:
        if (u > 63) return too_large();
        op->mode = am_imm6;
        break;
    case 5:
        if (u >= 24) return too_large();
        op->mode = am_imm5;
        break;
    case 6: {
        int32_t s = op->value;
        // Accepts -23 to 23.
        if (s >= 24 || s <= -24) return too_large();
        op->mode = am_imm_signed;
        break;
    }
    case 7:
        // 255 takes the short form and 256 the long one; ">" makes any value long.
        op->mode = (op->force != 16 && u <= 255) ? am_imm8 : am_imm_long;
        break;
    case 8:
        // asl/asr take a six-bit count: 56-63 are accepted with 0-55.
        if (u >= 64) {
            dexp_error("Immediate value outside 0..63 range");
            return 0;
        }
        op->mode = am_imm_shift;
        break;
    case 9:
        // As type 7, with the limit at 63.
        op->mode = (op->force != 16 && u <= 63) ? am_imm6 : am_imm_long;
        break;
    case 10:
        // The mode stays 0 as asm_parse_operand set it; the caller goes by the value.
        if (u > 1) {
            dexp_error("Immediate value must be 0 or 1");
            return 0;
        }
        break;
    case 11: // five-bit count of lsl/lsr: 0-31
        if (u >= 32) return too_large();
        // Shares its mode with type 5, so the mode alone does not tell an encoder whether the
        // limit was 23 or 31.
        op->mode = am_imm5;
        break;
    default:
        dexp_error("Immediate mode select failure");
        return 0;
    }
    return 1;
}

bool in_io(uint32_t v) {
    // With the standard limits, $ff80 to $ffff.
    return v >= asm_io_short_base && v <= asm_max_address;
}

// Absolute addresses (types 1-9) and displacements (10-15).
int parse_absolute(asm_operand *op, int type) {
    if (type == 0) {
        dexp_error("Absolute addressing mode not allowed");
        return 0;
    }
    dexp_value *v = dexp_eval_address(asm_eval_mode);
    if (!v) return 0;
    uint32_t word = dexp_value_word(v);
    // The flags carry the size prefix the evaluator met, so they are saved before the value is
    // freed.
    uint32_t f = v->flags;
    dexp_free(v);
    op->force = (f & dexp_force_io_short) ? 64
                : (f & dexp_force_short)  ? 32
                : (f & dexp_force_long)   ? 16
                                          : 0;
    bool lng = op->force == 16, shrt = op->force == 32, io = op->force == 64;
    if (type >= 10) {
        // Types 10-12 are relative to the instruction: target $120 at location $100 gives $20.
        // Types 13-15 are address-register displacements and keep their value.
        if (type <= 12) word -= asm_location;
        op->value = static_cast<int32_t>(word);
        uint32_t w24 = word & 0xffffff;
        // Accepts -256 to 255. A target 16 places back leaves $fffff0 in the low 24 bits, which
        // passes the second test.
        bool rel_short = word <= 255 || w24 >= 0xffff00;
        // The same for -64 to 63.
        bool disp_short = word <= 63 || w24 >= 0xffffc0;
        switch (type) {
        case 10:
            // Leaving the switch leads to the message that the short form cannot hold the
            // displacement.
            if (!rel_short) break;
            op->mode = am_rel_short;
            return 1;
        case 11:
            op->mode = am_rel_long;
            return 1;
        case 12:
            // Takes the short form when it fits, unless ">" asked for the long one.
            op->mode = (!lng && rel_short) ? am_rel_short : am_rel_long;
            return 1;
        case 13:
            if (!disp_short) break;
            op->mode = am_disp_short;
            return 1;
        case 14:
            op->mode = am_disp_long;
            return 1;
        case 15:
            op->mode = (!lng && disp_short) ? am_disp_short : am_disp_long;
            return 1;
        default:
            dexp_error("Absolute mode select failure");
            return 0;
        }
        dexp_error("Short displacement too large");
        return 0;
    }
    if (io) {
        op->mode = am_io;
        if (word >= 128 && word <= 255) word += asm_io_short_base;
    }
    op->value = static_cast<int32_t>(word);
    switch (type) {
    case 1:
        op->mode = am_abs_long;
        return 1;
    case 2:
        // The address itself must lie in the I/O range, whichever prefix was written.
        if (!in_io(word)) {
            dexp_error("Short I/O absolute address too small");
            return 0;
        }
        op->mode = am_io;
        return 1;
    case 3:
        if (word > 4095) {
            dexp_error("Short absolute address too large");
            return 0;
        }
        op->mode = am_abs12;
        return 1;
    case 4:
        if (word > 63) {
            dexp_error("Short absolute address too large");
            return 0;
        }
        op->mode = am_abs6;
        return 1;
    case 5:
        // 4095 still goes into the first word; 4096 or a ">" needs the second.
        op->mode = (!lng && word <= 4095) ? am_abs12 : am_abs_long;
        return 1;
    case 6:
        // This type has a long form to fall back on, so nothing is refused. An unprefixed $20
        // becomes short, $ffc0 I/O short and $100 long.
        if (lng)
            op->mode = am_abs_long;
        else if (io)
            op->mode = in_io(word) ? am_io : am_abs_long;
        else if (shrt)
            op->mode = word <= 63 ? am_abs6 : am_abs_long;
        else
            op->mode = word <= 63 ? am_abs6 : in_io(word) ? am_io : am_abs_long;
        return 1;
    case 7:
        // No long form exists here, so an address between the short and I/O ranges, such as $100,
        // is an error. A "<" or "<<" also rules out the other short form.
        if (io) {
            if (!in_io(word)) {
                dexp_error("Absolute address too small to use I/O short");
                return 0;
            }
            op->mode = am_io;
        } else if (shrt) {
            if (word > 63) {
                dexp_error("Absolute address too large to use short");
                return 0;
            }
            op->mode = am_abs6;
        } else if (word <= 63) {
            op->mode = am_abs6;
        } else if (in_io(word)) {
            op->mode = am_io;
        } else {
            dexp_error(lng ? "Long absolute address cannot be used"
                           : "Absolute address must be either short or I/O short");
            return 0;
        }
        return 1;
    case 8:
        // Offers I/O short or long. There is no plain short form, so "<" ends up long as well.
        if (io || (!lng && !shrt))
            op->mode = in_io(word) ? am_io : am_abs_long;
        else
            op->mode = am_abs_long;
        return 1;
    case 9:
        op->mode = (!lng && !io && word <= 63) ? am_abs6 : am_abs_long;
        return 1;
    default:
        dexp_error("Absolute mode select failure");
        return 0;
    }
}

// An offset register Nn (or a lone "N") matching the address register r.
// Returns 1 when one was read, 0 when none stands there, -1 after an error.
int scan_offset(int r) {
    // Scans with a copy, so sv_optr stays put when no offset register is found and the caller can
    // try another form.
    char *p = sv_optr;
    int code = asm_scan_register(&p);
    if (asm_is_nn(code)) {
        // The instruction has one register field for the pair, so r3 can be combined with n3
        // alone.
        if (code - ar_n0 != r - ar_r0) {
            dexp_error("Offset register number must be the same as address register number");
            return -1;
        }
        sv_optr = p;
        return 1;
    }
    // A lone n is no register name, so the scan fails and leaves p on it. The test of the next
    // character keeps a symbol such as "next" from being taken for it.
    if (code < 0 && (*p == 'n' || *p == 'N') && !is_name_char(p[1])) {
        sv_optr = p + 1;
        return 1;
    }
    return 0;
}

int end_of_indirect() {
    if (at_end_or_comma(*sv_optr)) return 1;
    dexp_error("Address mode syntax error - expected comma or end of field");
    return 0;
}

// A displacement (Rn+xx) / (Rn+xxxx) from the sign at sv_optr.
int parse_displacement(asm_operand *op, int r, int type) {
    char *sign = sv_optr;
    // In "(r0+>5)" the size prefix stands behind the sign. Exchanging the two characters makes the
    // expression start with the prefix: ">+5".
    bool swapped = (sign[1] == '<' || sign[1] == '>');
    if (swapped) std::swap(sign[0], sign[1]);
    // Type 3 callers have room for the short displacement only; others get the size that fits.
    int ok = parse_absolute(op, type == 3 ? 13 : 15);
    // Restored before the result is looked at, so the field text is as written on failure too.
    if (swapped) std::swap(sign[0], sign[1]);
    if (!ok) {
        dexp_error("Address mode syntax error");
        return 0;
    }
    if (*sv_optr != ')') {
        dexp_error("Address mode syntax error - probably missing ')'");
        return 0;
    }
    sv_optr++;
    op->reg = r;
    return end_of_indirect();
}

// The indirect forms.  Returns 1 accepted, 0 rejected (reported), -1 when
// the text is no indirect form.
int parse_indirect(asm_operand *op, int type) {
    // Every type takes (Rn)+, (Rn)- and (Rn)+Nn. Type 1 adds all the others, type 2 adds (Rn), and
    // type 3 adds (Rn)-Nn and the short displacement.
    char *start = sv_optr;
    bool predec = start[0] == '-' && start[1] == '(';
    if (start[0] != '(' && !predec) return -1;
    char *p = start + (predec ? 2 : 1);
    int r = asm_scan_register(&p);
    // sv_optr has not moved yet, so an expression in parentheses such as "(5+3)" can still be read
    // as an absolute address.
    if (!asm_is_rn(r)) return -1;
    sv_optr = p;
    op->reg = r;
    if (predec) {
        if (type != 1) {
            dexp_error("Pre-decrement addressing mode not allowed");
            return 0;
        }
        if (*sv_optr != ')') {
            dexp_error("Address mode syntax error - expected ')'");
            return 0;
        }
        sv_optr++;
        op->mode = am_predec;
        return end_of_indirect();
    }
    char c = *sv_optr;
    if (c == ')') {
        sv_optr++;
        c = *sv_optr;
        // Nothing after the parenthesis means the register is left unchanged.
        if (at_end_or_comma(c)) {
            if (type != 1 && type != 2) {
                dexp_error("No-update mode not allowed");
                return 0;
            }
            op->mode = am_ind;
            return 1;
        }
        if (c != '+' && c != '-') {
            dexp_error("Address mode syntax error - expected '+' or '-'");
            return 0;
        }
        sv_optr++;
        // A sign with nothing behind it steps by one; otherwise an offset register must follow.
        if (at_end_or_comma(*sv_optr)) {
            op->mode = c == '+' ? am_postinc : am_postdec;
            return 1;
        }
        int n = scan_offset(r);
        if (n < 0) return 0;
        if (n == 0) {
            dexp_error("Address mode syntax error - probably missing ')'");
            return 0;
        }
        if (c == '-' && type != 1 && type != 3) {
            dexp_error("Post-decrement by offset addressing mode not allowed");
            return 0;
        }
        op->mode = c == '+' ? am_postinc_n : am_postdec_n;
        return end_of_indirect();
    }
    if (c == '+' || c == '-' || c == '<' || c == '>') {
        // If no offset register follows, parsing returns to this character, because the sign is
        // part of the displacement.
        char *save = sv_optr;
        sv_optr++;
        // After "<" or ">" an offset register is not possible, so the scan is skipped and a
        // displacement is tried.
        int n = (c == '+' || c == '-') ? scan_offset(r) : 0;
        if (n < 0) return 0;
        if (n == 1) {
            if (type != 1) {
                dexp_error("Indexed address mode not allowed");
                return 0;
            }
            // Indexing exists with a plus sign only; there is no mode for (Rn-Nn).
            if (c == '-') {
                dexp_error("Address mode syntax error");
                return 0;
            }
            if (*sv_optr != ')') {
                dexp_error("Address mode syntax error - expected ')'");
                return 0;
            }
            sv_optr++;
            op->mode = am_index;
            return end_of_indirect();
        }
        sv_optr = save;
        // Displacements need both the flag from encode and a type with room for them.
        if (!asm_move_flag || (type != 1 && type != 3)) {
            dexp_error("Address mode syntax error");
            return 0;
        }
        return parse_displacement(op, r, type);
    }
    dexp_error("Address mode syntax error - expected ')'");
    return 0;
}

int nothing_matched(int reg_type, int ind, int imm) {
    const char *msg;
    // Reached when absolute addresses are not permitted either, so the message lists just the
    // kinds that were switched on.
    if (ind)
        msg = reg_type && imm ? "Only immediate and register direct and indirect addressing allowed"
              : reg_type      ? "Only register direct and indirect addressing allowed"
                              : "Only register indirect addressing allowed";
    else if (reg_type && imm)
        msg = "Only immediate and register direct addressing allowed";
    else if (imm)
        msg = "Only immediate addressing allowed";
    else
        msg = "Only register direct addressing allowed";
    dexp_error(msg);
    return 0;
}

int finish(int flags) {
    // Takes precedence over the other flags; sv_optr is left right behind the operand.
    if (flags & apf_any) return 1;
    if (flags & apf_comma) {
        if (*sv_optr != ',') {
            dexp_error("Address mode syntax error - expected comma");
            return 0;
        }
        // Steps over the comma so that the next operand can be parsed straight away.
        sv_optr++;
        return 1;
    }
    // The last operand must use up its field.
    if (*sv_optr) {
        dexp_error("Address mode syntax error - extra characters");
        return 0;
    }
    return 1;
}

} // namespace

int asm_scan_register(char **pos) {
    const char *p = *pos;
    size_t n = 0;
    // Takes the whole run of name characters, so "r10" is not mistaken for r1 followed by a 0.
    while (is_name_char(p[n]))
        n++;
    // No register name is longer than three characters, which also keeps the key within its
    // buffer.
    if (n == 0 || n > 3) return -1;
    char key[4];
    for (size_t i = 0; i < n; i++)
        key[i] = static_cast<char>(tolower(static_cast<unsigned char>(p[i])));
    key[n] = 0;
    int code = -1;
    // The three banks of eight are computed, n5 being 22 + 5 = 27; other two-character names such
    // as x0 go on to the table.
    if (n == 2 && key[1] >= '0' && key[1] <= '7') {
        if (key[0] == 'r') code = ar_r0 + key[1] - '0';
        if (key[0] == 'n') code = ar_n0 + key[1] - '0';
        if (key[0] == 'm') code = ar_m0 + key[1] - '0';
    }
    for (const reg_name &r : reg_names)
        if (code < 0 && strcmp(r.name, key) == 0) code = r.code;
    // *pos moves on success only, so a caller can try something else at the same place.
    if (code >= 0) *pos += n;
    return code;
}

int asm_parse_operand(int flags, asm_operand *op, int reg_type, int indirect_type,
                      int absolute_type, int immediate_type) {
    // The space is left out of this reset, so a result of asm_parse_space stored earlier in the
    // same operand survives.
    op->mode = 0;
    op->force = 0;
    op->value = 0;
    op->reg = -1;
    if (!sv_optr || !*sv_optr) {
        // Of the two messages the second is the one shown, as an operand cut off by a blank is a
        // usual cause.
        dexp_error("Syntax error - missing address mode specifier");
        dexp_error("Possible invalid white space between operands or arguments");
        return 0;
    }
    if (reg_type) {
        char *p = sv_optr;
        int code = asm_scan_register(&p);
        if (code >= 0) {
            // A known register outside the set ends the parse. It is not retried as a symbol in an
            // address expression.
            if (reg_type < 0 || reg_type >= 30 || !(reg_types[reg_type] & bit(code))) {
                dexp_error("Invalid register specified");
                return 0;
            }
            // Types 24 and 29 accept two names for one register. They are reduced to one code
            // here, before the duplicate check, so encoders see a, b, com or eom.
            if (reg_type == 24 && code == ar_a1) code = ar_a;
            if (reg_type == 24 && code == ar_b1) code = ar_b;
            if (reg_type == 29 && code == ar_omr) code = ar_com;
            if (reg_type == 29 && code == ar_scs) code = ar_eom;
            sv_optr = p;
            op->mode = am_reg;
            op->reg = code;
            if (flags & apf_dest) {
                uint32_t parts = dest_parts(code, reg_type);
                // After a destination a (7), a later a1 (2) overlaps and is refused; a0 followed
                // by a1 is accepted.
                if (parts & asm_dest_mask) {
                    dexp_error("Duplicate destination register not allowed");
                    return 0;
                }
                asm_dest_mask |= parts;
            }
            return finish(flags);
        }
    }
    // Type 10 has no "#" to recognise it by, so any text that is not a register is read as its
    // value.
    if (immediate_type && (*sv_optr == '#' || immediate_type == 10)) {
        if (!parse_immediate(op, immediate_type)) return 0;
        return finish(flags);
    }
    if (indirect_type) {
        int r = parse_indirect(op, indirect_type);
        // A result of -1 is no error and goes on to the absolute form.
        if (r == 0) return 0;
        if (r == 1) return finish(flags);
    }
    if (absolute_type) {
        if (!parse_absolute(op, absolute_type)) return 0;
        return finish(flags);
    }
    return nothing_matched(reg_type, indirect_type, immediate_type);
}

int asm_parse_space(asm_operand *op, int space_type) {
    // Text without a prefix counts as no space, which some types accept.
    int space = sp_none;
    if (sv_optr && sv_optr[0] && sv_optr[1] == ':') {
        switch (tolower(static_cast<unsigned char>(sv_optr[0]))) {
        case 'p':
            space = sp_p;
            break;
        case 'x':
            space = sp_x;
            break;
        case 'y':
            space = sp_y;
            break;
        case 'l':
            space = sp_l;
            break;
        case 'n':
            space = sp_none;
            break;
        default:
            dexp_error("Illegal memory space specified");
            return 0;
        }
        sv_optr += 2;
    }
    op->space = space;
    // One mask per space type, with a bit for each asm_space value. Type 6 takes every space or
    // none at all, type 9 everything but l.
    static constexpr uint8_t allowed[10] = {
        1 << sp_none,
        1 << sp_x,
        1 << sp_y,
        1 << sp_l,
        1 << sp_p,
        (1 << sp_x) | (1 << sp_y),
        0x1f,
        (1 << sp_x) | (1 << sp_y) | (1 << sp_none),
        (1 << sp_y) | (1 << sp_none),
        (1 << sp_p) | (1 << sp_x) | (1 << sp_y) | (1 << sp_none),
    };
    if (space_type >= 0 && space_type < 10 && (allowed[space_type] & (1 << space))) return 1;
    static constexpr const char *msgs[5] = {
        "Illegal memory space specified - P:", "Illegal memory space specified - X:",
        "Illegal memory space specified - Y:", "Illegal memory space specified - L:",
        "Missing or illegal memory space specifier"};
    // Indexed by the space that was found, so the message names the refused prefix; a type outside
    // 0-9 also ends here.
    dexp_error(msgs[space]);
    return 0;
}

void asm_skip_operand() {
    if (!sv_optr) return;
    // Passes over a plain name or number and its comma; at any other character, such as "(", it
    // stops.
    while (is_name_char(*sv_optr))
        sv_optr++;
    if (*sv_optr == ',') sv_optr++;
}
