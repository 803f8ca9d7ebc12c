// Evaluation of the 4-bit condition codes on the condition-code byte of sr.
#include "core/insn_cond.h"

// Evaluates one condition code on the flag bits of sr and returns 1 or 0, keeping no state between
// calls.
int core_cc_true(uint32_t sr, int32_t code) {
    // Conversion to bool reduces each flag to 0 or 1, so N (0x08) and V (0x02) can be compared
    // directly below.
    bool c = sr & ccr_c, v = sr & ccr_v, z = sr & ccr_z, n = sr & ccr_n;
    bool u = sr & ccr_u, e = sr & ccr_e, l = sr & ccr_l;
    bool holds = true;
    switch (code) {
    case cc_cc:
        holds = !c;
        break;
    case cc_ge:
        // After a signed overflow N shows the wrong sign, and V corrects it: N=1 with V=1 still
        // counts as greater or equal.
        holds = n == v;
        break;
    case cc_ne:
        holds = !z;
        break;
    case cc_pl:
        holds = !n;
        break;
    case cc_nn:
        holds = !z && (u || e);
        break;
    case cc_ec:
        holds = !e;
        break;
    case cc_lc:
        holds = !l;
        break;
    case cc_gt:
        holds = !z && n == v;
        break;
    case cc_cs:
        holds = c;
        break;
    case cc_lt:
        holds = n != v;
        break;
    case cc_eq:
        holds = z;
        break;
    case cc_mi:
        holds = n;
        break;
    case cc_nr:
        // Exact negation of cc_nn: with Z=0, U=0 and E=0 this holds and cc_nn does not.
        holds = z || (!u && !e);
        break;
    case cc_es:
        holds = e;
        break;
    case cc_ls:
        holds = l;
        break;
    case cc_le:
        holds = z || n != v;
        break;
    // cc_always (16) and any other value outside 0-15 keep the initial true.
    default:
        break; // unconditional
    }
    return holds ? 1 : 0;
}
