// Effective addresses of the disassembler's operand slots, computed from
// the caller's register snapshot.  Every sum is taken to 24 bits; updates
// under a modifier register use the address unit's arithmetic.
//
//   mode word      address
//   $100           A (short or I/O short address)
//   $2000          W (the following word)        $4000    W + 1 (loop end)
//   bit 15         the low six bits are an effective-address field MMMRRR
//   bit 16         lua: rR -/+ nR, rR -/+ 1 by the mode in bits 3-4
//   $20000         pc + A                        $40000   pc + W
//   $80000 | R     rR + A                        $200000  rR + W
//   bit 20 | R     pc + rR
#include "core/agu.h"
#include "asm/dis.h"
#include "asm/dis_gen.h"

static uint32_t agu(const dis_ea_info *ea, uint32_t r, uint32_t n, int subtract)
{
    uint32_t result = 0;
    dis_agu_add(ea->r[r], n, ea->m[r], subtract, &result, 0);
    return result & 0xffffff;
}

uint32_t dis_ea_address(uint32_t mode, uint32_t addr, uint32_t next, const dis_ea_info *ea)
{
    uint32_t r = mode & 7;
    uint32_t v;
    if (mode & sm_disp_word)
        v = ea->r[r] + next;
    else if (mode & sm_rel_reg)
        v = ea->pc + ea->r[r];
    else if (mode & sm_disp_short)
        v = ea->r[r] + addr;
    else if (mode & sm_rel_word)
        v = ea->pc + next;
    else if (mode & sm_rel_short)
        v = ea->pc + addr;
    else if (mode & sm_lua) {
        switch (bits(mode, 3, 2)) {
        case 0: v = agu(ea, r, ea->n[r], 1); break;
        case 1: v = agu(ea, r, ea->n[r], 0); break;
        case 2: v = agu(ea, r, 1, 1); break;
        default: v = agu(ea, r, 1, 0); break;
        }
    } else if (mode & sm_field) {
        uint32_t mmm = bits(mode, 3, 3);
        if (mmm == 6)
            v = next;
        else if (mmm == 5)
            v = agu(ea, r, ea->n[r], 0);
        else if (mmm == 7)
            v = agu(ea, r, 1, 1);
        else
            v = ea->r[r];
    } else if (mode & sm_word_plus1)
        v = next + 1;
    else if (mode & sm_word)
        v = next;
    else
        v = addr;
    return v & 0xffffff;
}
