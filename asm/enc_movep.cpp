// Encoder of movep: a move between an I/O short address (the peripheral)
// and a register, data or program memory, or an immediate.  W is 1 when
// the peripheral is the destination, s 1 when it is in y, S the y bit of
// the other operand; the peripheral contributes six address bits.
//
// $ffc0-$ffff:
//   register       0000 100s W1DD DDDD 00pp pppp
//   x/y, #xxxx     0000 100s W1MM MRRR 1Spp pppp
//   p memory       0000 100s W1MM MRRR 01pp pppp
// $ff80-$ffbf:
//   register       0000 0100 W1DD DDDD 1q0q qqqq (x)   0q1q qqqq (y)
//   x/y, #xxxx     0000 0111 W1MM MRRR 0Sqq qqqq (x)   0000 0111 W0MM MRRR 1Sqq qqqq (y)
//   p memory       0000 0000 1WMM MRRR 0sqq qqqq
#include "asm/asm.h"
#include "kernel/dexp.h"

namespace {

const char *kept_msg;

uint32_t u(int32_t v) {
    return static_cast<uint32_t>(v);
}

bool qualifies(const asm_operand &op) {
    uint32_t v = u(op.value);
    return (v >= asm_io_short_base && v <= asm_max_address) || (v >= 0x80 && v <= 0xff);
}

// Makes op the I/O operand; false when it cannot be.
bool make_io(asm_operand *op, bool must_be_unforced) {
    if (op->space == sp_p || op->space == sp_none || !qualifies(*op)) return false;
    if (must_be_unforced && op->force) return false;
    op->mode = am_io;
    return true;
}

// Chooses which operand is the peripheral; 0 = source, 1 = destination,
// -1 after reporting the kept message.
int choose_io(asm_operand *src, asm_operand *dst) {
    bool s_io = src->mode == am_io, d_io = dst->mode == am_io;
    bool s_long = src->mode == am_abs_long, d_long = dst->mode == am_abs_long;
    if (s_io && d_io) {
        asm_operand *to_long = src->force ? dst : dst->force ? src : dst;
        to_long->mode = am_abs_long;
        return to_long == dst ? 0 : 1;
    }
    if (s_io) return 0;
    if (d_io) return 1;
    if (s_long && d_long) {
        bool sf = src->force != 0, df = dst->force != 0;
        if (sf && df) return -1;
        if (sf) return make_io(dst, false) ? 1 : -1;
        if (df) return make_io(src, false) ? 0 : -1;
        if (src->space == sp_p) return make_io(dst, false) ? 1 : -1;
        if (dst->space == sp_p) return make_io(src, false) ? 0 : -1;
        if (make_io(src, false)) return 0;
        return make_io(dst, false) ? 1 : -1;
    }
    if (s_long) return make_io(src, true) ? 0 : -1;
    if (d_long) return make_io(dst, true) ? 1 : -1;
    return -1;
}

} // namespace

int asm_enc_movep(int, asm_words *w) {
    if (*asm_fields.move1) {
        asm_report_fields();
        return 0;
    }
    if (!sv_optr || !*sv_optr) {
        dexp_error("Not enough fields specified for instruction");
        return 0;
    }
    bool ok = true;
    asm_operand src{}, dst{};
    if (!asm_parse_space(&src, 9)) return 0;
    kept_msg = "I/O short addressing must be used for either source or destination";
    bool src_plain = src.space == sp_p || src.space == sp_none;
    if (src_plain) kept_msg = "I/O short addressing must be used for destination operand";
    int r;
    if (src.space == sp_p)
        r = asm_parse_operand(apf_comma, &src, 0, 1, 1, 0);
    else if (src.space == sp_none)
        r = asm_parse_operand(apf_comma, &src, 17, 0, 0, 1);
    else
        r = asm_parse_operand(apf_comma, &src, 0, 1, 8, 0);
    if (!r) {
        asm_skip_operand();
        ok = false;
    }
    if (!asm_parse_space(&dst, src_plain ? 5 : 9)) return 0;
    if (dst.space == sp_p || dst.space == sp_none)
        kept_msg = "I/O short addressing must be used for source operand";
    if (dst.space == sp_p)
        r = asm_parse_operand(apf_dest, &dst, 0, 1, 1, 0);
    else if (dst.space == sp_none)
        // The immediate field as the destination of a read from a peripheral
        // is a word the core accepts and the disassembler shows, so it
        // assembles back.
        r = asm_parse_operand(apf_dest, &dst, 17, 0, 0, src_plain ? 0 : 1);
    else
        r = asm_parse_operand(apf_dest, &dst, 0, 1, 8, 0);
    if (!r || !ok) return 0;

    int io_side = choose_io(&src, &dst);
    if (io_side < 0) {
        dexp_error(kept_msg);
        return 0;
    }
    asm_operand &io = io_side ? dst : src;
    asm_operand &other = io_side ? src : dst;
    uint32_t wbit = static_cast<uint32_t>(io_side);
    uint32_t s = io.space == sp_y ? 1 : 0;
    uint32_t big_s = other.space == sp_y ? 1 : 0;
    uint32_t addr = u(io.value) & 0x3f;
    bool upper = (u(io.value) & 0x40) != 0;
    asm_take_ext_word(w, &other, 0);

    if (other.mode == am_reg) {
        uint32_t d6 = asm_field_d6(other.reg);
        if (upper)
            w->word0 = 0x084000 | s << 16 | wbit << 15 | d6 << 8 | addr;
        else
            w->word0 =
                (s ? 0x044020 : 0x044080) | wbit << 15 | d6 << 8 | (addr >> 5) << 6 | (addr & 0x1f);
        return 1;
    }
    uint32_t ea = asm_field_ea(&other);
    if (other.space == sp_p) {
        if (upper)
            w->word0 = 0x084040 | s << 16 | wbit << 15 | ea << 8 | addr;
        else
            w->word0 = 0x008000 | wbit << 14 | ea << 8 | s << 6 | addr;
        return 1;
    }
    if (upper)
        w->word0 = 0x084080 | s << 16 | wbit << 15 | ea << 8 | big_s << 6 | addr;
    else
        w->word0 = (s ? 0x070080 : 0x074000) | wbit << 15 | ea << 8 | big_s << 6 | addr;
    return 1;
}
