// The control-word merge: M1-M3 built group by group from decode B or
// decode A, cleared, set, or left as they were, under the merge selects of
// the second half; then the legality check clears the valid bit of an
// instruction that this derivative does not define.
//
// Groups are given as lists of bit positions of the merged word.  Within a
// block the first branch whose select is set runs.
//
//     block  groups                               B      A      flush  hold
//     1      B-only (sequence state, 33, 37)      take   -      clear  clear 33, 37
//     2      A-only sequence                      -      take   clear
//     3      groups with an idle bit              take   take   clear, idle set
//     4      common                               take   take   clear
//     5, 7   common, B side                       take   -      clear  clear
//     6      extension                            take   -      clear  clear
//     8, 9   tail                                 by the tail selects
#include <initializer_list>

#include "core/core_regs.h"
#include "core/insn_check.h"
#include "core/insn_class.h"
#include "pipeline/cw_bits.h"
#include "pipeline/pipe_decode.h"

namespace {

template <int N>
struct cw_mask {
    uint32_t w[N] = {};
};

template <int N>
constexpr cw_mask<N> bits(std::initializer_list<int> list) {
    cw_mask<N> m;
    for (int b : list)
        m.w[b >> 5] |= 1u << (b & 31);
    return m;
}
template <int N>
constexpr cw_mask<N> range(int lo, int hi) {
    cw_mask<N> m;
    for (int b = lo; b <= hi; b++)
        m.w[b >> 5] |= 1u << (b & 31);
    return m;
}
template <int N>
constexpr cw_mask<N> operator|(cw_mask<N> a, cw_mask<N> b) {
    for (int i = 0; i < N; i++)
        a.w[i] |= b.w[i];
    return a;
}

using m64 = cw_mask<2>;
using m96 = cw_mask<3>;

// Block 1: B-only groups; the second set is what msel_a_hold clears.
constexpr m64 b1_m1_seq = bits<2>({0, 3, 4, 5, 6});
constexpr m64 b1_m1_set2 = bits<2>({33, 37});
constexpr m64 b1_m2 = bits<2>({0}) | range<2>(3, 9);
constexpr m96 b1_m3 = range<3>(11, 21);
// Block 2: A-only groups.
constexpr m64 b2_m1 = bits<2>({1});
constexpr m64 b2_m2 = bits<2>({1});
constexpr m96 b2_m3 = bits<3>({5, 9});
// Block 3: groups with an idle bit (M1 bit 2, M2 bit 2, M3 bit 10).
constexpr m64 b3_m1_idle = bits<2>({2});
constexpr m64 b3_m1_b = bits<2>({34, 36, 39, 41, 44, 45});
constexpr m64 b3_m1_a = bits<2>({34, 35, 36, 39, 41, 44, 45});
constexpr m64 b3_m1_35 = bits<2>({35});
constexpr m64 b3_m2_idle = bits<2>({2});
constexpr m64 b3_m2 = bits<2>({22, 23, 28, 35, 36, 37, 38});
constexpr m96 b3_m3_idle = bits<3>({10});
constexpr m96 b3_m3_b = bits<3>({0, 6, 34});
constexpr m96 b3_m3_a = bits<3>({0, 6});
// Block 4: common groups.
constexpr m64 b4_m1 = range<2>(7, 11) | range<2>(13, 17) | range<2>(19, 24) | range<2>(26, 29) |
                      bits<2>({31, 32});
constexpr m64 b4_m2 = bits<2>({10});
constexpr m96 b4_m3 = bits<3>({62, 76});
// Block 5.
constexpr m64 b5_m1 = bits<2>({12, 18, 25, 30});
constexpr m64 b5_m2 = range<2>(11, 16) | bits<2>({25}) | range<2>(29, 32) | bits<2>({34});
// Block 6: extension groups.
constexpr m64 b6_m2 = bits<2>({17, 18, 19, 33});
constexpr m96 b6_m3 = bits<3>({1, 2, 25, 26, 28, 29}) | range<3>(40, 43) | bits<3>({64}) |
                      bits<3>({35, 38, 45, 46, 47, 53, 59, 60, 61, 68, 69, 73, 74, 75, 77, 78, 80,
                               82, 84});
// Block 7.
constexpr m96 b7_m3 = bits<3>({3, 4, 8, 22, 23, 24, 27, 30, 31, 32, 36, 37, 39}) |
                      range<3>(48, 52) | bits<3>({54, 55, 56, 58, 65, 67, 81, 83});
// Blocks 8 and 9: the tail groups.
constexpr m96 b8_m3 = bits<3>({44, 63, 70});
constexpr m96 b9_m3 = bits<3>({66});

// The move's part of M1 that decode A gives a parallel move: the four
// register-code ports and the memory requests (the immediate forms stay:
// the word after is still taken as the extension).
constexpr m64 ea_move_m1 = range<2>(7, 32) | bits<2>({39, 41, 44, 45});
// The memory requests of a step: X and Y reads and writes (a movep's
// peripheral register and memory operand among them, program memory
// riding the X ones).
constexpr m64 movep_requests_m1 = bits<2>({cw1("x_read").bit, cw1("x_write").bit, cw1("y_read").bit, cw1("y_write").bit});
// The memory move's part beside a register move: an X move on ports 1 and
// 2 (the register move on ports 3 and 4), a Y move on ports 3 and 4 (the
// register move on ports 1 and 2).
constexpr m64 x_move_m1 = range<2>(7, 20) | bits<2>({cw1("x_read").bit, cw1("x_write").bit});
constexpr m64 y_move_m1 = range<2>(21, 32) | bits<2>({cw1("y_read").bit, cw1("y_write").bit});
// The register move beside it, with the extension word taken: what decode
// A gives the reading word of an immediate field, less the immediate's
// port.  Decode A gives the writing word of such a field (a write to an
// immediate) neither; the merge supplies them in the step that takes the
// extension word.
constexpr m64 reg_move_12_m1 = bits<2>({cw1("p1_pat_2").bit, cw1("p1_sel_a").bit, cw1("p1_cut").bit,
                                         cw1("p2_pat_2").bit, cw1("p2_sel_a").bit, cw1("p2_cut").bit,
                                         cw1("imm_next").bit});
constexpr m64 reg_move_34_m1 = bits<2>({cw1("p3_pat_2").bit, cw1("p3_sel_a").bit, cw1("p3_cut").bit,
                                         cw1("p4_pat_2").bit, cw1("p4_sel_a").bit, cw1("p4_cut").bit,
                                         cw1("imm_next").bit});

// The merge's own question: the word undefined on the bound device's
// derivative, asked with omr in its 16-bit layout.
// The check depends on the word's low 24 bits and omr's PCD bit alone (no
// rule differs between derivatives), and
// decode asks it about the same few words cycle after cycle: the answers
// are kept in a small table keyed by both (entry: key + 1 in bits 32-57,
// 0 for an empty entry; the answer in the low bits).
int bound_insn_check(uint32_t word) {
    const uint32_t omr = core_cur.side ? core_omr_from_csim(core_cur.side->regs[reg_omr]) : 0;
    const uint64_t key = uint64_t((word & 0xffffff) | ((omr & omr_pcd) ? 1u << 24 : 0u)) + 1;
    thread_local uint64_t answers[256];
    uint64_t &e = answers[(uint32_t(key) * 0x9e3779b1u) >> 24];
    if ((e >> 32) == key) return int(uint32_t(e));
    const int r = core_insn_check(word, core_cur.deriv, omr, 0);
    e = (key << 32) | uint32_t(r);
    return r;
}
int (*legality)(uint32_t) = bound_insn_check;

void take64(uint32_t *dst, const uint32_t *src, const m64 &m) {
    cw_take64(dst, src, m.w);
}
void clear64(uint32_t *dst, const m64 &m) {
    cw_clear64(dst, m.w);
}
void set64(uint32_t *dst, const m64 &m) {
    cw_set64(dst, m.w);
}
void take96(uint32_t *dst, const uint32_t *src, const m96 &m) {
    cw_take96(dst, src, m.w);
}
void clear96(uint32_t *dst, const m96 &m) {
    cw_clear96(dst, m.w);
}
void set96(uint32_t *dst, const m96 &m) {
    cw_set96(dst, m.w);
}

// The words whose mode-6 address field is neither 110 000 (absolute) nor
// 110 100 (immediate), by what the merge does with them.  The decoders
// never test bits 8-9 and take such a field as register 0 or 4; the
// instruction-level decoder leaves it empty.
enum reserved_ea_kind {
    reserved_none,
    reserved_one,      // the X, Y or L move of one register (classes 1, 3, 5, 7, 9)
    reserved_y_beside, // a Y move beside a register move into x0/x1 (class 20)
    reserved_x_beside, // an X move beside a register move into y0/y1 (class 21)
    reserved_exchange, // an accumulator to X or Y memory beside the move into it (decode B)
    reserved_ctl,      // movem p:ea, movec x:ea / y:ea (decode B)
    reserved_movep,    // movep between a peripheral register and memory (decode B)
    reserved_bit,      // btst, bset, bclr, bchg at an effective address (decode B)
};

// The kinds whose move goes in every step of decode B's sequence.
bool by_decode_b(reserved_ea_kind k) {
    return k == reserved_ctl || k == reserved_movep || k == reserved_bit;
}

reserved_ea_kind reserved_ea_of(uint32_t w) {
    if (((w >> 11) & 7) != 6 || !(w & 0x300)) return reserved_none;
    if (pipe_exchange_move(w)) return (w & 0x400) ? reserved_none : reserved_exchange;
    if (!(w & 0xf00000)) {
        const insn_class c = core_insn_class(w);
        if (c == 69) return reserved_ctl;
        // (movec out of a control register into the immediate form, 5-7
        // as 4, writes nowhere already: the immediate goes to no port.)
        if (c == 79 || c == 80 || c == 194 || c == 195) return (w & 0x8400) == 0x400 ? reserved_none : reserved_ctl;
        if (c == 65 || c == 66 || c == 176 || c == 177 || c == 180) return reserved_movep;
        // (4-7 the legality check refuses.)
        if (c == 38 || c == 39 || c == 56 || c == 57) return reserved_bit;
        return reserved_none;
    }
    const uint32_t x = w & 0xf04000;
    if (x == 0x704000 || x == 0x604000 || x == 0x504000 || (w & 0xf44000) == 0x444000 ||
        (w & 0xf44000) == 0x404000)
        return reserved_one;
    if (x == 0x104000) return reserved_y_beside;
    if (x == 0x100000) return reserved_x_beside;
    return reserved_none;
}

// The merge's term for such a word under decode A: the memory move goes,
// the register move beside it stays, and the extension word is taken.
// The decoders test bit 2 of the field alone: an absolute address when it
// is clear (the address is formed for no access), an immediate when it is
// set (no port takes it).
void drop_reserved_move(cycle_ctx *ctx, uint32_t w) {
    uint32_t *m1 = ctx->ctl_m1;
    const reserved_ea_kind kind = reserved_ea_of(w);
    if (kind == reserved_one) {
        clear64(m1, ea_move_m1);
        return;
    }
    if (kind == reserved_none) return;
    // movem and movec: the field names no memory operand (of register 1-3
    // an address to the decoders, of 5-7 an immediate); the extension word
    // is taken, nothing is moved.
    if (kind == reserved_ctl) {
        clear64(m1, ea_move_m1);
        return;
    }
    // movep moves nothing: the memory and peripheral requests go (the
    // decoders' long-address or immediate form keeps its words and steps).
    // So do the bit operations' read and write-back (the bit unit tests no
    // bit of the field, pipe_bit_unit_word).
    if (kind == reserved_movep || kind == reserved_bit) {
        clear64(m1, movep_requests_m1);
        return;
    }
    if (kind == reserved_exchange) {
        // Its access step: the store goes (X on ports 1-2, Y on 3-4), the
        // move into the accumulator stays.
        clear64(m1, (w & 0x8000) ? y_move_m1 : x_move_m1);
        return;
    }
    const bool beside_y = kind == reserved_y_beside;
    clear64(m1, beside_y ? y_move_m1 : x_move_m1);
    const bool immediate_written = (w & 0x400) && !(w & 0x8000);
    if (immediate_written && cw_on(ctx->ctl_a3, cw3("squash_req")))
        set64(m1, beside_y ? reg_move_12_m1 : reg_move_34_m1);
}

} // namespace

bool pipe_reserved_ea_move(uint32_t w) {
    const reserved_ea_kind k = reserved_ea_of(w);
    return k != reserved_none && k != reserved_movep && k != reserved_bit;
}

bool pipe_empty_movep(uint32_t w) {
    return reserved_ea_of(w & 0xffffff) == reserved_movep;
}

int pipe_vsl_kin(uint32_t w) {
    w &= 0xffffff;
    // (every one of them has vsl's bits 17-23, 14-15 and 5-7)
    if ((w & 0xfec0e0) != 0x0ac0c0) return pipe_vsl_kin_none;
    const insn_class c = core_insn_class(w);
    if (c == 27) return (w & 0xe0) == 0xc0 ? pipe_vsl_kin_ports : pipe_vsl_kin_none;
    if (c == 108)
        return (w & 0xffc0e0) == 0x0ac0c0 && (w & 0xf) && ((w >> 8) & 0x3c) != 0x34 ? pipe_vsl_kin_ports
                                                                                 : pipe_vsl_kin_none;
    if (c == 205 && ((w >> 11) & 7) == 6 && (w & 0x300) && !(w & 0x400)) return pipe_vsl_kin_stores;
    return pipe_vsl_kin_none;
}

bool pipe_empty_bit_op(uint32_t w) {
    return reserved_ea_of(w & 0xffffff) == reserved_bit;
}

uint32_t pipe_bit_unit_word(uint32_t word) {
    const uint32_t w = pipe_runs_as(word);
    return pipe_empty_bit_op(w) ? w | 0x1f : w;
}

// A word the legality check refuses (a forbidden field combination: a
// register code that names none, a move into the accumulator the operation
// beside it writes, a write to an immediate, a bit number above 23, ...)
// runs as nop, as the instruction-level step runs it: one word, one step,
// nothing moved or changed, and a word behind it that its fields would
// have taken as an extension word is the next instruction.
uint32_t pipe_runs_as(uint32_t word) {
    return legality(word) == insn_check_illegal ? 0 : word;
}

void cw_take64(uint32_t *dst, const uint32_t *src, const uint32_t *mask) {
    for (int i = 0; i < 2; i++)
        dst[i] = (dst[i] & ~mask[i]) | (src[i] & mask[i]);
}
void cw_set64(uint32_t *dst, const uint32_t *mask) {
    for (int i = 0; i < 2; i++)
        dst[i] |= mask[i];
}
void cw_clear64(uint32_t *dst, const uint32_t *mask) {
    for (int i = 0; i < 2; i++)
        dst[i] &= ~mask[i];
}
void cw_take96(uint32_t *dst, const uint32_t *src, const uint32_t *mask) {
    for (int i = 0; i < 3; i++)
        dst[i] = (dst[i] & ~mask[i]) | (src[i] & mask[i]);
}
void cw_set96(uint32_t *dst, const uint32_t *mask) {
    for (int i = 0; i < 3; i++)
        dst[i] |= mask[i];
}
void cw_clear96(uint32_t *dst, const uint32_t *mask) {
    for (int i = 0; i < 3; i++)
        dst[i] &= ~mask[i];
}

void pipe_set_insn_check(int (*check)(uint32_t word)) {
    legality = check ? check : bound_insn_check;
}

void pipe_merge_control_words(cycle_ctx *ctx) {
    cycle_decode_signals &s = ctx->sig.dec;
    uint32_t *m1 = ctx->ctl_m1, *m2 = ctx->ctl_m2, *m3 = ctx->ctl_m3;
    const uint32_t *b1 = ctx->ctl_b1, *b2 = ctx->ctl_b2, *b3 = ctx->ctl_b3;
    const uint32_t *a1 = ctx->ctl_a1, *a2 = ctx->ctl_a2, *a3 = ctx->ctl_a3;

    // 1. B-only groups.
    if (s.msel_b_main) {
        take64(m1, b1, b1_m1_seq | b1_m1_set2);
        take64(m2, b2, b1_m2);
        take96(m3, b3, b1_m3);
    } else if (s.msel_flush) {
        clear64(m1, b1_m1_seq | b1_m1_set2);
        clear64(m2, b1_m2);
        clear96(m3, b1_m3);
    } else if (s.msel_a_hold) {
        clear64(m1, b1_m1_set2);
    }

    // 2. A-only groups.
    if (s.msel_a_main) {
        take64(m1, a1, b2_m1);
        take64(m2, a2, b2_m2);
        take96(m3, a3, b2_m3);
    } else if (s.msel_flush) {
        clear64(m1, b2_m1);
        clear64(m2, b2_m2);
        clear96(m3, b2_m3);
    }

    // 3. Groups with an idle bit: decode B copies the idle bits, decode A
    //    clears them, a flush sets them.  Decode B never sets M1 bit 35;
    //    under decode A, M3 bit 34 takes A3 bit 33.
    if (s.msel_b_main) {
        take64(m1, b1, b3_m1_idle | b3_m1_b);
        clear64(m1, b3_m1_35);
        take64(m2, b2, b3_m2_idle | b3_m2);
        take96(m3, b3, b3_m3_idle | b3_m3_b);
    } else if (s.msel_a_main) {
        clear64(m1, b3_m1_idle);
        take64(m1, a1, b3_m1_a);
        clear64(m2, b3_m2_idle);
        take64(m2, a2, b3_m2);
        clear96(m3, b3_m3_idle);
        take96(m3, a3, b3_m3_a);
        cw_put(m3, cw3("alu_k3"), cw_on(a3, cw3("cc_a_low")));
    } else if (s.msel_flush) {
        set64(m1, b3_m1_idle);
        clear64(m1, b3_m1_a);
        set64(m2, b3_m2_idle);
        clear64(m2, b3_m2);
        set96(m3, b3_m3_idle);
        clear96(m3, b3_m3_b);
    }

    // 4. Common groups.
    if (s.msel_b) {
        take64(m1, b1, b4_m1);
        take64(m2, b2, b4_m2);
        take96(m3, b3, b4_m3);
        s.merge_a3_33 = 0;
    } else if (s.msel_a) {
        take64(m1, a1, b4_m1);
        take64(m2, a2, b4_m2);
        take96(m3, a3, b4_m3);
        s.merge_a3_33 = cw_on(a3, cw3("cc_a_low"));
    } else if (s.msel_flush) {
        clear64(m1, b4_m1);
        clear64(m2, b4_m2);
        clear96(m3, b4_m3);
        s.merge_a3_33 = 0;
    }

    // 5. Common groups of the B side.
    if (s.msel_b) {
        take64(m1, b1, b5_m1);
        take64(m2, b2, b5_m2);
    } else if (s.msel_flush || s.msel_a_hold) {
        clear64(m1, b5_m1);
        clear64(m2, b5_m2);
    }

    // 6. Extension groups.
    if (s.msel_b_ext) {
        take64(m2, b2, b6_m2);
        take96(m3, b3, b6_m3);
    } else if (s.msel_a_hold || s.msel_flush) {
        clear64(m2, b6_m2);
        clear96(m3, b6_m3);
    }

    // 7.
    if (s.msel_b)
        take96(m3, b3, b7_m3);
    else if (s.msel_a_hold || s.msel_flush)
        clear96(m3, b7_m3);

    // 8. First tail group: under decode A all three take A3 bit 57.
    if (s.msel_b_tail) {
        take96(m3, b3, b8_m3);
    } else if (s.msel_a_tail) {
        bool v = cw_on(a3, cw3("a_tail"));
        cw_put(m3, cw3("seq_pc"), v);
        cw_put(m3, cw3("vector_go"), v);
        cw_put(m3, cw3("pc_base"), v);
    } else if (s.msel_tail_set) {
        set96(m3, b8_m3);
    } else if (s.msel_tail_clear) {
        clear96(m3, b8_m3);
    }

    // 9. Second tail group.
    if (s.msel_b_tail)
        take96(m3, b3, b9_m3);
    else if (s.msel_a_tail)
        take96(m3, a3, b9_m3);
    else if (s.msel_valid_set)
        set96(m3, b9_m3);

    // 10. The move of a reserved address field.
    //     The accumulator stored beside the move into it goes by decode B;
    //     so do the moves of movem, movec and movep and the bit
    //     operations' accesses with such a field (by_decode_b).
    if (s.msel_b && (pipe_exchange_move(ctx->lat.dec.dec_word_b) ||
                     by_decode_b(reserved_ea_of(ctx->lat.dec.dec_word_b))))
        drop_reserved_move(ctx, ctx->lat.dec.dec_word_b);
    else if (s.msel_a && !pipe_exchange_move(ctx->lat.dec.dec_word_a) &&
             !by_decode_b(reserved_ea_of(ctx->lat.dec.dec_word_a)))
        drop_reserved_move(ctx, ctx->lat.dec.dec_word_a);
    //     vsl's kin (see pipe_vsl_kin): vsl's stores go, and for the words
    //     that are not vsl its two register reads.
    if (s.msel_b) {
        const int kin = pipe_vsl_kin(ctx->lat.dec.dec_word_b);
        if (kin == pipe_vsl_kin_ports)
            clear64(m1, ea_move_m1);
        else if (kin == pipe_vsl_kin_stores)
            clear64(m1, movep_requests_m1);
    }

    // 11. Legality.
    const int check = legality(ctx->lat.dec.dec_check_word);
    if (check == insn_check_undefined) cw_put(m3, cw3("valid"), false);
}
