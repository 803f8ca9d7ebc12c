// Disassembler generators of the move instructions: the parallel moves
// that go with a data-ALU operation, control-register and program-memory
// moves, peripheral moves (movep), moves with a displacement and lua.
//
// Parallel move word (classes 0-21, 62-64, 68):
//   23            8 7          0
//   [  move part  ] [ ALU byte ]
#include "asm/dis_gen.h"

namespace {

// Memory operand and register in the order of the transfer.
void put_transfer_start(dis_build *b, bool load, uint32_t reg_tok)
{
    if (!load) {
        dis_put(b, reg_tok);
        dis_put(b, tk_comma);
    }
}

void put_transfer_end(dis_build *b, bool load, uint32_t reg_tok)
{
    if (load) {
        dis_put(b, tk_comma);
        dis_put(b, reg_tok);
    }
}

// An effective-address field in the space of ybit, with its slot.
void put_mem_ea(dis_build *b, uint32_t field, uint32_t ybit)
{
    dis_put_ea(b, field, space_tok(ybit));
    if (field != 0x34)
        dis_set_slot(b, space_slot(ybit), space_flag(ybit), sm_field | field, 0);
}

// A six-bit short absolute address "<$aa" in the space of ybit, with its slot.
void put_mem_short(dis_build *b, uint32_t addr, uint32_t ybit)
{
    dis_put(b, space_tok(ybit));
    dis_put(b, tk_short);
    dis_put_short(b, 1, addr);
    dis_set_slot(b, space_slot(ybit), space_flag(ybit), sm_addr, addr);
}

// One move of the two-move form: two-bit mode 0 (rR), 1 (rR)+nR, 2 (rR)-, 3 (rR)+.
void put_dual_side(dis_build *b, uint32_t mode2, uint32_t r, uint32_t ybit, bool load,
                   uint32_t reg_tok)
{
    uint32_t field = ((mode2 ? mode2 : 4) << 3) | r;
    put_transfer_start(b, load, reg_tok);
    put_mem_ea(b, field, ybit);
    put_transfer_end(b, load, reg_tok);
}

void put_two_moves(uint32_t w, dis_build *b)
{
    uint32_t xr = bits(w, 8, 3);
    uint32_t yr = bits(w, 13, 2) + (xr >= 4 ? 0 : 4);
    put_dual_side(b, bits(w, 11, 2), xr, 0, bits(w, 15, 1), tk_xreg2 + bits(w, 18, 2));
    dis_put(b, tk_blank);
    put_dual_side(b, bits(w, 20, 2), yr, 1, bits(w, 22, 1), tk_yreg2 + bits(w, 16, 2));
}

} // namespace

void dis_gen_parallel(uint32_t w, const dis_class_row &row, dis_build *b)
{
    dis_put_alu(b, bits(w, 0, 8));
    bool load = bits(w, 15, 1);
    switch (row.form) {
    case pm_two:
        put_two_moves(w, b);
        break;
    case pm_ea:
    case pm_short: {
        uint32_t reg = tk_reg6 + ((bits(w, 20, 2) << 3) | bits(w, 16, 3));
        put_transfer_start(b, load, reg);
        if (row.form == pm_ea)
            put_mem_ea(b, bits(w, 8, 6), bits(w, 19, 1));
        else
            put_mem_short(b, bits(w, 8, 6), bits(w, 19, 1));
        put_transfer_end(b, load, reg);
        break;
    }
    case pm_long_ea:
    case pm_long_short: {
        uint32_t reg = tk_lreg + ((bits(w, 19, 1) << 2) | bits(w, 16, 2));
        put_transfer_start(b, load, reg);
        dis_put(b, tk_lmem);
        if (row.form == pm_long_ea) {
            dis_put_ea(b, bits(w, 8, 6), tk_none);
            dis_set_slot(b, slot_x, 0x8, sm_field | bits(w, 8, 6), 0);
        } else {
            dis_put(b, tk_short);
            dis_put_short(b, 1, bits(w, 8, 6));
            dis_set_slot(b, slot_x, 0x8, sm_addr, bits(w, 8, 6));
        }
        put_transfer_end(b, load, reg);
        break;
    }
    case pm_imm:
        dis_put(b, tk_imm);
        dis_put_short(b, 1, bits(w, 8, 8));
        dis_put(b, tk_comma);
        dis_put(b, tk_reg6 + bits(w, 16, 5));
        break;
    case pm_reg:
        dis_put(b, tk_reg6 + bits(w, 13, 5));
        dis_put(b, tk_comma);
        dis_put(b, tk_reg6 + bits(w, 8, 5));
        break;
    case pm_update:
        dis_put_update(b, bits(w, 11, 2), bits(w, 8, 3));
        break;
    case pm_none:
        break;
    case pm_if:
        dis_put(b, tk_if);
        dis_put(b, tk_cond + bits(w, 8, 4));
        if (bits(w, 12, 1))
            dis_put(b, tk_dot_u);
        break;
    case pm_acc_x: {  // a,x0 y0,y:ea
        dis_put(b, acc_tok(bits(w, 19, 1)));
        dis_put(b, tk_comma);
        dis_put(b, tk_reg6 + reg6_x0 + bits(w, 18, 1));
        dis_put(b, tk_blank);
        uint32_t reg = tk_yreg2 + bits(w, 16, 2);
        put_transfer_start(b, load, reg);
        put_mem_ea(b, bits(w, 8, 6), 1);
        put_transfer_end(b, load, reg);
        break;
    }
    case pm_x_acc: {  // x0,x:ea a,y0
        uint32_t reg = tk_xreg2 + bits(w, 18, 2);
        put_transfer_start(b, load, reg);
        put_mem_ea(b, bits(w, 8, 6), 0);
        put_transfer_end(b, load, reg);
        dis_put(b, tk_blank);
        dis_put(b, acc_tok(bits(w, 17, 1)));
        dis_put(b, tk_comma);
        dis_put(b, tk_reg6 + reg6_x0 + 2 + bits(w, 16, 1));
        break;
    }
    case pm_y0_acc:  // y0,b b,y:ea
        dis_put(b, tk_reg6 + reg6_x0 + 2);
        dis_put(b, tk_comma);
        dis_put(b, acc_tok(bits(w, 16, 1)));
        dis_put(b, tk_blank);
        dis_put(b, acc_tok(bits(w, 16, 1)));
        dis_put(b, tk_comma);
        put_mem_ea(b, bits(w, 8, 6), 1);
        break;
    default:  // pm_acc_x0: b,x:ea x0,b
        dis_put(b, acc_tok(bits(w, 16, 1)));
        dis_put(b, tk_comma);
        put_mem_ea(b, bits(w, 8, 6), 0);
        dis_put(b, tk_blank);
        dis_put(b, tk_reg6 + reg6_x0);
        dis_put(b, tk_comma);
        dis_put(b, acc_tok(bits(w, 16, 1)));
        break;
    }
}

// Classes 79-86, 172, 193-199: a register of bits 0-5 (the class fixes bits
// 3-5) with memory (space bit 6, direction bit 15), an immediate or a
// second register of bits 8-13.
void dis_gen_ctl_move(uint32_t w, const dis_class_row &row, dis_build *b)
{
    dis_put(b, tk_move);
    dis_put(b, tk_blank);
    uint32_t reg = tk_reg6 + bits(w, 0, 6);
    bool load = bits(w, 15, 1);
    switch (row.form) {
    case cm_ea:
    case cm_short:
        put_transfer_start(b, load, reg);
        if (row.form == cm_ea)
            put_mem_ea(b, bits(w, 8, 6), bits(w, 6, 1));
        else
            put_mem_short(b, bits(w, 8, 6), bits(w, 6, 1));
        put_transfer_end(b, load, reg);
        break;
    case cm_imm:
        dis_put(b, tk_imm);
        dis_put_short(b, 0, bits(w, 8, 8));
        dis_put(b, tk_comma);
        dis_put(b, reg);
        break;
    default: {  // cm_reg
        uint32_t other = tk_reg6 + bits(w, 8, 6);
        dis_put(b, load ? other : reg);
        dis_put(b, tk_comma);
        dis_put(b, load ? reg : other);
        break;
    }
    }
}

// Classes 69, 70: a register of bits 0-5 with p: memory.
void dis_gen_pmove(uint32_t w, const dis_class_row &row, dis_build *b)
{
    dis_put(b, tk_move);
    dis_put(b, tk_blank);
    uint32_t reg = tk_reg6 + bits(w, 0, 6);
    bool load = bits(w, 15, 1);
    put_transfer_start(b, load, reg);
    if (row.form == pv_ea) {
        uint32_t field = bits(w, 8, 6);
        dis_put_ea(b, field, tk_pmem);
        if (field != 0x34)
            dis_set_slot(b, slot_p, 0x1, sm_field | field, 0);
    } else {
        dis_put(b, tk_pmem);
        dis_put(b, tk_short);
        dis_put_short(b, 1, bits(w, 8, 6));
        dis_set_slot(b, slot_p, 0x1, sm_addr, bits(w, 8, 6));
    }
    put_transfer_end(b, load, reg);
}

// movep: an I/O short address "<<$ffxx" and a memory operand or register.
// The peripheral's address goes to the slot of its own space; the other
// operand's to the second Y slot when written x:, the second X slot when
// written y:, the program slot when written p:.
void dis_gen_movep(uint32_t w, const dis_class_row &row, dis_build *b)
{
    uint32_t pspace, paddr;
    switch (row.form) {
    case mp_65:
    case mp_66:
    case mp_67:
        pspace = bits(w, 16, 1), paddr = 0xffc0 + bits(w, 0, 6);
        break;
    case mp_176:
    case mp_177:
        pspace = row.form == mp_177, paddr = 0xff80 + bits(w, 0, 6);
        break;
    case mp_178:
    case mp_179:
        pspace = row.form == mp_179, paddr = 0xff80 + (bits(w, 6, 1) << 5) + bits(w, 0, 5);
        break;
    default:  // mp_180
        pspace = bits(w, 6, 1), paddr = 0xff80 + bits(w, 0, 6);
        break;
    }
    bool periph_first = !bits(w, row.form == mp_180 ? 14 : 15, 1);

    dis_put(b, tk_movep);
    dis_put(b, tk_blank);
    for (int part = 0; part < 2; part++) {
        if (part)
            dis_put(b, tk_comma);
        if ((part == 0) == periph_first) {
            dis_put(b, space_tok(pspace));
            dis_put(b, tk_io);
            dis_put_short(b, 0, paddr);
            dis_set_slot(b, space_slot(pspace), space_flag(pspace), sm_addr, paddr);
            continue;
        }
        uint32_t field = bits(w, 8, 6);
        switch (row.form) {
        case mp_67:
        case mp_178:
        case mp_179:
            dis_put(b, tk_reg6 + field);
            break;
        case mp_66:
        case mp_180:
            dis_put_ea(b, field, tk_pmem);
            if (field != 0x34)
                dis_set_slot(b, slot_p, 0x1, sm_field | field, 0);
            break;
        default: {
            uint32_t ybit = bits(w, 6, 1);
            dis_put_ea(b, field, space_tok(ybit));
            if (field != 0x34) {
                if (ybit)
                    dis_set_slot(b, slot_x2, 0x10, sm_field | field, 0);
                else
                    dis_set_slot(b, slot_y2, 0x20, sm_field | field, 0);
            }
            break;
        }
        }
    }
}

// Classes 151 (seven-bit signed displacement) and 152 (the following word):
// x:(rR+$d) or x:(rR-$d) with a register.
void dis_gen_disp_move(uint32_t w, const dis_class_row &row, dis_build *b)
{
    bool shortd = row.form == dm_short;
    uint32_t ybit = shortd ? bits(w, 5, 1) : bits(w, 16, 1);
    bool load = shortd ? bits(w, 4, 1) : bits(w, 6, 1);
    uint32_t reg = tk_reg6 + (shortd ? bits(w, 0, 4) : bits(w, 0, 6));
    uint32_t r = bits(w, 8, 3);

    dis_put(b, tk_move);
    dis_put(b, tk_blank);
    put_transfer_start(b, load, reg);
    dis_put(b, space_tok(ybit));
    dis_put(b, tk_lparen);
    dis_put(b, tk_reg6 + reg6_r0 + r);
    if (shortd) {
        int32_t d = static_cast<int32_t>((bits(w, 11, 6) << 1) | bits(w, 6, 1));
        if (d & 0x40)
            d -= 0x80;
        dis_put(b, d < 0 ? tk_minus : tk_plus);
        dis_put_short(b, 1, static_cast<uint32_t>(d < 0 ? -d : d));
        dis_set_slot(b, space_slot(ybit), space_flag(ybit), sm_disp_short | r,
                     static_cast<uint32_t>(d));
    } else {
        dis_put(b, tk_plus);
        dis_put(b, tk_word);
        dis_set_slot(b, space_slot(ybit), space_flag(ybit), sm_disp_word | r, 0);
    }
    dis_put(b, tk_rparen);
    put_transfer_end(b, load, reg);
}

// Classes 87, 88: lua with the address-register update of bits 8-12 and the
// destination of bits 0-4 (x0-y1 by bits 0-1 when bits 3 and 4 are clear).
void dis_gen_lua(uint32_t w, const dis_class_row &, dis_build *b)
{
    uint32_t mm = bits(w, 11, 2), r = bits(w, 8, 3);
    dis_put(b, tk_lua);
    dis_put(b, tk_blank);
    dis_put_update(b, mm, r);
    dis_put(b, tk_comma);
    uint32_t code = bits(w, 0, 5);
    dis_put(b, tk_reg6 + (code < 8 ? reg6_x0 + bits(w, 0, 2) : code));
    dis_set_slot(b, slot_p, 0x1, sm_lua | (mm << 3) | r, 0);
}

// Classes 142, 143: lua (rR+$d),D with a seven-bit signed displacement
// (bits 11-13 high, 4-7 low) and r0-r7 or n0-n7 from bits 0-3.
void dis_gen_lua_disp(uint32_t w, const dis_class_row &, dis_build *b)
{
    uint32_t r = bits(w, 8, 3);
    int32_t d = static_cast<int32_t>((bits(w, 11, 3) << 4) | bits(w, 4, 4));
    if (d & 0x40)
        d -= 0x80;
    dis_put(b, tk_lua);
    dis_put(b, tk_blank);
    dis_put(b, tk_lparen);
    dis_put(b, tk_reg6 + reg6_r0 + r);
    dis_put(b, d < 0 ? tk_minus : tk_plus);
    dis_put_short(b, 0, static_cast<uint32_t>(d < 0 ? -d : d));
    dis_put(b, tk_rparen);
    dis_put(b, tk_comma);
    dis_put(b, tk_reg6 + reg6_r0 + bits(w, 0, 4));
    dis_set_slot(b, slot_p, 0x1, sm_disp_short | r, static_cast<uint32_t>(d));
}
