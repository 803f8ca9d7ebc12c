// Token-list helpers of the disassembler's generators: tokens, the two
// short-address texts, effective-address fields and the address slots.
#include <cstdio>

#include "asm/dis.h"
#include "asm/dis_gen.h"

// Generators describe a word as a list of small token numbers, which join_tokens later turns into
// text. Short-address texts are kept in the build itself and tokens only mark where they go, while
// address slots are recorded apart from the text for fill_addresses. A tk_undef anywhere prints
// "U", which makes dis_disassemble discard the line and show the word as dc.
void dis_put(dis_build *b, uint32_t token)
{
    if (b->count < dis_token_max)
        b->tok[b->count++] = static_cast<uint16_t>(token);
    else
        b->tok[dis_token_max - 1] = tk_undef;  // never reached by a class; fail safe
}

// Reusing the same `which` within one word replaces the text at both places, since the token only
// refers to it.
void dis_put_short(dis_build *b, int which, uint32_t value)
{
    dis_short_text(value, b->short_text[which]);
    dis_put(b, which ? tk_short2 : tk_short1);
}

void dis_put_rel_short(dis_build *b, int which, int32_t disp)
{
    char *out = b->short_text[which];
    if (disp < 0)
        snprintf(out, sizeof b->short_text[0], "<*-$%x", static_cast<unsigned>(-disp));
    else if (disp > 0)
        snprintf(out, sizeof b->short_text[0], "<*+$%x", static_cast<unsigned>(disp));
    else
        snprintf(out, sizeof b->short_text[0], "<*");
    dis_put(b, which ? tk_short2 : tk_short1);
}

void dis_put_ea(dis_build *b, uint32_t field, uint32_t space)
{
    uint32_t mmm = bits(field, 3, 3), r = bits(field, 0, 3);
    // Mode 6 names no address register, so r picks the form: field $34 is an immediate, $30 an
    // absolute address, any other r is undecodable.
    if (mmm == 6) {
        if (r == 4) {  // immediate long: no memory space
            dis_put(b, tk_imm_long);
            // tk_word also makes join_tokens report a length of two words.
            dis_put(b, tk_word);
            return;
        }
        if (space)
            dis_put(b, space);
        if (r != 0) {
            dis_put(b, tk_undef);
            return;
        }
        dis_put(b, tk_long);
        dis_put(b, tk_word);
        return;
    }
    if (space)
        dis_put(b, space);
    uint32_t rt = tk_reg6 + reg6_r0 + r, nt = tk_reg6 + reg6_n0 + r;
    switch (mmm) {
    case 0:
    case 1:
    case 2:
    case 3:
        dis_put_update(b, mmm, r);
        break;
    case 4:
        dis_put(b, tk_lparen), dis_put(b, rt), dis_put(b, tk_rparen);
        break;
    case 5:
        dis_put(b, tk_lparen), dis_put(b, rt), dis_put(b, tk_plus), dis_put(b, nt);
        dis_put(b, tk_rparen);
        break;
    default:  // 7
        dis_put(b, tk_minus), dis_put(b, tk_lparen), dis_put(b, rt), dis_put(b, tk_rparen);
        break;
    }
}

void dis_put_update(dis_build *b, uint32_t mmm, uint32_t r)
{
    uint32_t rt = tk_reg6 + reg6_r0 + r, nt = tk_reg6 + reg6_n0 + r;
    dis_put(b, tk_lparen);
    dis_put(b, rt);
    dis_put(b, tk_rparen);
    // Bit 0 gives the sign and bit 1 drops nR: mode 1 with r 2 prints (r2)+n2, mode 2 prints
    // (r2)-.
    dis_put(b, (mmm & 1) ? tk_plus : tk_minus);
    if (mmm < 2)
        dis_put(b, nt);
}

void dis_set_slot(dis_build *b, int slot, uint32_t flag, uint32_t mode, uint32_t addr)
{
    b->slot_mode[slot] = mode;
    b->slot_addr[slot] = addr;
    // Flags accumulate so one word can fill several slots; fill_addresses reads only flagged ones.
    b->slot_flags |= flag;
}

void dis_gen_dc(uint32_t, const dis_class_row &, dis_build *b) { dis_put(b, tk_undef); }
