// Field encoders of the assembler: register codes and addressing modes to
// the bit fields of the dogwood instruction words.  A code outside a
// field's table reports the field's message and gives 0.
//
//   ea field (bits 8-13 of most forms):  MMM RRR
//     (Rn)-Nn 000  (Rn)+Nn 001  (Rn)- 010  (Rn)+ 011  (Rn) 100
//     (Rn+Nn) 101  absolute / immediate long 110 (RRR 000 / 100)  -(Rn) 111
#include "asm/asm.h"
#include "kernel/dexp.h"

namespace {

// Turns parsed registers and addressing modes into the small codes that encoders place in
// instruction words. The functions keep no state: each maps its argument through a switch or a
// range test, and what the table lacks ends in a message through dexp_error. The 0 returned then
// is also a valid code in several fields, so a caller learns of the failure from the status in
// asm_result and not from the return value.
uint32_t fail(const char *msg) {
    dexp_error(msg);
    return 0;
}

// The caller passes the four codes because the fields number x0, y0, x1 and y1 differently.
// Success travels in *ok, since 0 is a real code: x0 in qq, y1 in QQ.
uint32_t xy4(int reg, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool *ok) {
    *ok = true;
    switch (reg) {
    case ar_x0:
        return x0;
    case ar_y0:
        return y0;
    case ar_x1:
        return x1;
    case ar_y1:
        return y1;
    default:
        *ok = false;
        return 0;
    }
}

} // namespace

uint32_t asm_field_rrr(const asm_operand *op) {
    // Both long modes give MMM 6, so these bits tell them apart: address $30, immediate $34. They
    // are tested first because such operands name no register.
    if (op->mode == am_abs_long) return 0;
    if (op->mode == am_imm_long) return 4;
    if (asm_is_rn(op->reg)) return static_cast<uint32_t>(op->reg - ar_r0);
    return fail("RRR encoding failure");
}

uint32_t asm_field_mmm(const asm_operand *op, bool vsl) {
    switch (op->mode) {
    case am_ind:
        return 4;
    case am_postinc:
        return 3;
    case am_postdec:
        return 2;
    case am_postinc_n:
        return 1;
    case am_postdec_n:
        return 0;
    case am_index:
        return 5;
    case am_predec:
        return 7;
    case am_imm_long:
    case am_abs_long:
        return 6;
    case am_io:
        // An I/O short operand passes as an absolute address just for callers that set vsl.
        if (vsl) return 6;
        break;
    default:
        break;
    }
    return fail("MMM encoding failure");
}

uint32_t asm_field_ea(const asm_operand *op) {
    // (R3)+ gives 3 << 3 | 3, that is $1b.
    return (asm_field_mmm(op, false) << 3) | asm_field_rrr(op);
}

uint32_t asm_field_ddddd(int reg) {
    if (reg >= ar_x0 && reg <= ar_y1) {
        // Indexed in enum order, where y0 precedes x1; the codes 6 and 5 are therefore crossed
        // compared with the SSS field.
        static constexpr uint8_t codes[4] = {4, 6, 5, 7}; // x0 y0 x1 y1
        return codes[reg - ar_x0];
    }
    switch (reg) {
    case ar_a0:
        return 8;
    case ar_b0:
        return 9;
    case ar_a2:
        return 10;
    case ar_b2:
        return 11;
    case ar_a1:
        return 12;
    case ar_b1:
        return 13;
    case ar_a:
        return 14;
    case ar_b:
        return 15;
    default:
        break;
    }
    if (asm_is_rn(reg)) return static_cast<uint32_t>(16 + reg - ar_r0);
    if (asm_is_nn(reg)) return static_cast<uint32_t>(24 + reg - ar_n0);
    return fail("DDDDD encoding failure");
}

uint32_t asm_field_d6(int reg) {
    // Codes below 32 are those of DDDDD. The range starts at ar_a, so x and y fall through to the
    // D6 message.
    if ((reg >= ar_a && reg <= ar_b2) || asm_is_rn(reg) || asm_is_nn(reg))
        return asm_field_ddddd(reg);
    if (asm_is_mn(reg)) return static_cast<uint32_t>(32 + reg - ar_m0);
    switch (reg) {
    case ar_ep:
        return 42;
    case ar_vba:
        return 48;
    case ar_sc:
        return 49;
    case ar_sz:
        return 56;
    case ar_sr:
        return 57;
    case ar_omr:
        return 58;
    case ar_sp:
        return 59;
    case ar_ssh:
        return 60;
    case ar_ssl:
        return 61;
    case ar_la:
        return 62;
    case ar_lc:
        return 63;
    default:
        return fail("D6 encoding failure");
    }
}

uint32_t asm_field_dxy(int reg) {
    // Both accumulators share code 0, so this field alone does not say which one was named.
    if (reg == ar_a || reg == ar_b) return 0;
    bool ok;
    uint32_t v = xy4(reg, 4, 5, 6, 7, &ok);
    return ok ? v : fail("DXY encoding failure");
}

uint32_t asm_field_qq(int reg) {
    bool ok;
    uint32_t v = xy4(reg, 0, 1, 2, 3, &ok);
    return ok ? v : fail("qq encoding failure");
}

uint32_t asm_field_QQ(int reg) {
    bool ok;
    uint32_t v = xy4(reg, 1, 2, 3, 0, &ok);
    return ok ? v : fail("QQ encoding failure");
}

uint32_t asm_field_sss(int reg) {
    if (reg == ar_a1) return 2;
    if (reg == ar_b1) return 3;
    bool ok;
    uint32_t v = xy4(reg, 4, 5, 6, 7, &ok);
    return ok ? v : fail("SSS encoding failure");
}

uint32_t asm_field_qqq(int reg) {
    if (reg == ar_a0) return 2;
    if (reg == ar_b0) return 3;
    bool ok;
    uint32_t v = xy4(reg, 4, 5, 6, 7, &ok);
    return ok ? v : fail("qqq encoding failure");
}

uint32_t asm_field_ggg(int reg) {
    if (reg == ar_a || reg == ar_b) return 0;
    bool ok;
    uint32_t v = xy4(reg, 4, 5, 6, 7, &ok);
    return ok ? v : fail("ggg encoding failure");
}
