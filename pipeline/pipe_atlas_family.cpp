// The designed instruction families and how the atlas reads their
// instruction-level summaries.
#include "pipeline/pipe_atlas_family.h"

#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

#include "core/core_reg.h"
#include "core/insn_class.h"
#include "core/insn_fields.h"
#include "pipeline/pipe_agu.h"
#include "pipeline/pipe_decode.h"
#include "pipeline/pipe_regcode.h"
#include "pipeline/pipe_ws.h"

namespace {

// The data-ALU, shift and field instructions without a parallel move and
// tcc.  andi and ori change sr or omr through the program-control unit:
// their immediate goes to no register-code port and through none of the bus
// port's immediate forms, so the comparison leaves target and immediate
// out.  The two-word forms take the extension word as their immediate
// operand (mpyi and its kin, the long add/sub/cmp/and/or/eor, the control
// word of extract and insert).
constexpr int16_t alu_classes[] = {
    95,  96,                      // ori, andi
    102, 103,                     // inc, dec
    91,  92,  109, 155, 170, 171, // norm, div, mpy/mac by 2^-n, mpyi, add #short, add #long
    173, 174, 175,                // dmac, macsu/macuu, mpysu/mpyuu
    89,  90,  156,                // tcc
    158, 159, 160, 161, 162, 163, 164, 166, 167, 168, 169, 203, // digit $c
};

void alu_insn_side(uint32_t word, const decoded_insn &d, atlas_summary &sum) {
    if (d.kind == insn_andi || d.kind == insn_ori) {
        sum.port[0] = 0;
        sum.imm = 0;
        sum.imm_value = 0;
    }
    if (sum.two_word && sum.access.empty()) {
        sum.imm = 1;
        sum.imm_ext = 1;
        sum.imm_value = 0;
    }
    // The forms with an immediate in the word hand the data ALU its field:
    // the short immediate or the power of two in bits 8-13, the count of
    // an asl/asr in bits 1-6 (bit 9 clear), of an lsl/lsr in bits 1-5 (and
    // so of the words of asl/asr's class with bits 9 and 7 set, which run
    // as lsl/lsr).
    const insn_class c = core_insn_class(word);
    const bool shift_twin = c == 158 && (word & 0x200);
    if (c == 170 || c == 109 || (c == 158 && !shift_twin) || c == 161 || (shift_twin && (word & 0x80))) {
        sum.imm = 1;
        sum.imm_value = (c == 158 && !shift_twin) ? (word >> 1) & 0x3f
                        : (c == 161 || shift_twin) ? (word >> 1) & 0x1f
                                                   : (word >> 8) & 0x3f;
    }
    sum.steps = uint8_t(pipe_atlas_insn_steps(d));
}

// The moves without a parallel move and the control registers: movec in
// every form (each by register group: m0-m7, ep, vba/sc, sz ... lc).
constexpr int16_t ctl_classes[] = {
    86, 193, 172, 85, // movec between registers
    82, 197, 196, 81, // movec #xx
    80, 195, 194, 79, // movec x:ea / y:ea, movec #xxxx
    84, 199, 198, 83, // movec x:aa / y:aa
    69, 70,           // movem p:ea, p:aa
    87, 88, 142, 143, // lua (lea) through an address register, with a displacement
    144, 145,         // lra with an address register, with a long displacement
    151, 152,         // move between a register and X or Y memory at (Rn+xx), (Rn+xxxx)
    178, 179, 67,     // movep between a register and an X or Y peripheral register
    65, 176, 177,     // movep between a peripheral register and X or Y memory
    66, 180,          // movep between a peripheral register and P memory
};

// movep between a peripheral register and X or Y memory (bit 7 set at
// $ffc0-$ffff; X or Y at $ff80-$ffbf) or P memory (bit 6 set at
// $ffc0-$ffff; $ff80-$ffbf): its rows are designed for an address
// register in every mode but 6, for a long absolute address in both
// directions, for an immediate written into the peripheral register
// (with P memory too: the immediate is no memory operand) and for the
// peripheral register read into an immediate (legal at $ff80-$ffbf): the
// read is made, the word taken, nothing written.  A mode-6 field of
// register 1-3 or 5-7 names nothing: the move moves nothing, in the
// steps of register 0 or 4 (pipe_empty_movep).
bool movep_memory_class(insn_class c) {
    return c == 65 || c == 176 || c == 177 || c == 66 || c == 180;
}
constexpr uint32_t movep_field_long = 0x30, movep_field_imm = 0x34;
// The memory operand is the source (the direction bit: bit 14 at
// $ff80-$ffbf with P memory, bit 15 otherwise).
bool movep_memory_first(uint32_t word) {
    return word & (core_insn_class(word & 0xffffff) == 180 ? 0x4000 : 0x8000);
}

bool movec_into_immediate(uint32_t word) {
    const insn_class c = core_insn_class(word & 0xffffff);
    return (c == 80 || c == 195 || c == 194 || c == 79) && (word & 0xbc00) == 0x3400;
}

// The steps: the timing row's count, or the generic reading's address step
// of (Rn+Nn) and -(Rn), whichever is more.
//
// lua and lra form their result in the address unit of the register of
// bits 8-10 (r0-r3 unit 1, r4-r7 unit 2), whose internal address register
// then moves it into the destination through port 2.  The unit reads
// lua's address field as a move's, its displacement as the unit's offset
// (no update); lra's register as the operand of the relative form; lra's
// extension word is the unit-1 word's operand, not an immediate.
//
// movep between a peripheral register and memory reads its first operand
// in one step and writes the second in the next; (Rn+Nn) and -(Rn) take an
// address step before them.  At a long address it
// takes three steps in both directions (b3 cannot tell them apart): memory
// first takes the extension word in the first, reads in the second and
// writes in the third; peripheral first reads in the first (taking the
// word), writes in the second and has an empty third.  The immediate is
// written in the one step that takes it (and one past the word).
void ctl_insn_side(uint32_t word, const decoded_insn &d, atlas_summary &sum) {
    const int steps = pipe_atlas_insn_steps(d);
    if (steps > sum.steps) sum.steps = uint8_t(steps);
    // A move at (Rn+xx) forms its address in a step of its own before the
    // access; at (Rn+xxxx) a step taking the extension word comes first.
    if (core_insn_class(word & 0xffffff) == 151 || core_insn_class(word & 0xffffff) == 152) {
        sum.steps = core_insn_class(word & 0xffffff) == 151 ? 2 : 3;
        return;
    }
    // movec from a control register to an immediate (memory form, W
    // clear, mode 6 register 4; legal out of vba, sc and ep) has no
    // destination: it takes its extension word as an immediate that goes
    // nowhere.
    if (movec_into_immediate(word)) {
        sum.access.clear();
        sum.imm = sum.imm_ext = 1;
        sum.imm_value = 0;
        return;
    }
    if (movep_memory_class(core_insn_class(word & 0xffffff))) {
        const uint32_t field = (word >> 8) & 0x3f;
        if (pipe_empty_movep(word)) {
            sum.access.clear();
            sum.imm = sum.imm_ext = 0;
            sum.imm_value = 0;
            sum.steps = (field & 0x3c) == movep_field_long ? 3 : 2;
            return;
        }
        if (field == movep_field_imm && !movep_memory_first(word)) {
            sum.access = {pipe_atlas_access_of(d.move_operand[0], false)};
            sum.imm = sum.imm_ext = 1;
            sum.steps = 2;
            return;
        }
        if (field == movep_field_imm) {
            atlas_access to = pipe_atlas_access_of(d.move_operand[1], false);
            to.write = 1;
            sum.access = {to};
            sum.imm = sum.imm_ext = 1;
            sum.steps = 2;
            return;
        }
        const bool ext = field == movep_field_long;
        const insn_class c = core_insn_class(word & 0xffffff);
        const bool memory_first = movep_memory_first(word);
        atlas_access from = pipe_atlas_access_of(d.move_operand[0], ext && memory_first);
        atlas_access to = pipe_atlas_access_of(d.move_operand[1], ext && !memory_first);
        to.write = 1;
        sum.access = {from, to};
        const auto key = [](const atlas_access &a) {
            return std::tuple(a.space, a.write, a.kind, a.rn, a.offset, a.update, a.subtract, a.value);
        };
        if (key(to) < key(from)) std::swap(sum.access[0], sum.access[1]);
        const bool address_step = ((word >> 11) & 5) == 5; // (Rn+Nn), -(Rn)
        const bool p_memory = c == 66 || c == 180;
        sum.steps = (ext || address_step || p_memory) ? 3 : 2;
        return;
    }
    if (d.kind != insn_lua && d.kind != insn_lra) return;
    sum.port[1] = (word & 0x400) ? agu_reg_addr2 : agu_reg_addr1;
    const insn_class c = core_insn_class(word & 0xffffff);
    if ((c == 142 || c == 143) && !sum.access.empty()) {
        sum.access[0].offset = atlas_off_n;
        sum.access[0].update = sum.access[0].subtract = 0;
        sum.access[0].value = 0;
    }
    if (c == 144) sum.access = {{.kind = atlas_addr_reg, .rn = uint8_t((word >> 8) & 7), .offset = atlas_off_zero}};
    if (c == 145) {
        sum.imm = sum.imm_ext = 0;
        sum.imm_value = 0;
        sum.access = {{.kind = atlas_addr_ext}};
    }
}

// The register forms whose other register field (bits 8-13) holds a code
// that names no register in the instruction decoder's table but an
// internal register in the pipeline's (2, 3, 40, 41, 50, 51) are compared:
// the register-code ports take such a field as no register, as the
// instruction-level model does (a move out of it moves 0, a move into it
// writes nowhere).  The family counts no word apart.

// Jumps, branches, subroutine calls and returns.  The target goes to the
// fetch through an address unit (an absolute target as program memory
// read through unit 1); the instruction-level decoder names it as an
// address without a space.  A jump's count beyond its decode steps is the
// two words behind it, which the flush takes out of the pipeline.
constexpr int16_t flow_classes[] = {
    25,  // jmp to a 12-bit address
    137, // bra with a 9-bit displacement
    94,  // debug
    135, // bcc with a 9-bit displacement
    23,  // jcc to a 12-bit address
    44,  // jcc to an effective address
    133, // bra with a long displacement
    131, // bcc with a long displacement
    129, // bra through an address register
    127, // bcc through an address register
    93,  // debugcc
    24,  // jsr to a 12-bit address
    45,  // jmp to an effective address
    27,  // jsr to an effective address
    136, // bsr with a 9-bit displacement
    132, // bsr with a long displacement
    128, // bsr through an address register
    101, // rts
    106, // rti
    22,  // jscc to a 12-bit address
    26,  // jscc to an effective address
    134, // bscc with a 9-bit displacement
    130, // bscc with a long displacement
    126, // bscc through an address register
};

void flow_insn_side(uint32_t word, const decoded_insn &d, atlas_summary &sum) {
    for (atlas_access &a : sum.access)
        if (a.space == 0) a.space = 3;
    // A branch takes a step to latch its relative base; so does a conditional form, to take its condition.
    sum.steps = d.kind == insn_bra || d.kind == insn_bsr || d.cond != cc_always ? 2 : 1;
    // jsr to a 12-bit address walks a second step, which the call's flush
    // takes out of the pipeline.
    if (d.kind == insn_jsr && core_insn_class(word & 0xffffff) == 24) sum.steps = 2;
    // jscc to a 12-bit address can end in no step of its own: its jump
    // step asks that the step after it end, which the flush takes out.
    if (core_insn_class(word & 0xffffff) == 22) sum.steps = 3;
    // debug and debugcc take their timing rows' counts.
    if (d.kind == insn_debug) sum.steps = uint8_t(pipe_atlas_insn_steps(d));
    // (Rn+Nn) and -(Rn) take a step to form the address.
    for (const insn_operand &o : d.move_operand)
        if (o.mode == opm_indexed_n || o.mode == opm_pre_dec) sum.steps++;
}

// A jump or call to an effective address with a mode-6 field goes to the
// extension word whatever the register field (the immediate, register 4,
// is refused): the long-address rows leave bits 8-10 open.  jsr through a
// register with bit 6 set and bit 5 clear takes vsl's rows beside the
// call; the merge drops their reads and stores (pipe_vsl_kin).
//
// vsl with an absolute address field of register 1-3 names no address
// (fast mode runs it as a two-word nop); the decoder that sets vsl's
// stores does not see bits 8-9 and the merge drops them (pipe_vsl_kin).
// The bit operations at such a field run through the stages too
// (pipe_empty_bit_op): the family counts no word apart.

// Hardware loops and repeats.  rep takes its count in a step of its own
// (lc takes it and keeps the old value aside); it changes no flow of its
// own, so the pc moves on to the word after it, which then repeats.  do
// starts its loop in a step of its own and goes on past its extension
// word; the loop end is the fetch's, not its own.  brkcc takes its
// condition in its first step and breaks out in its third, a jump of the
// loop terms past la.  (dor is undefined on this family.)
constexpr int16_t loop_classes[] = {
    75, // rep #xxx
    71, // rep S (a register count)
    73,  // rep x:ea / y:ea
    77,  // rep x:aa / y:aa
    76,  // do #xxx
    72,  // do S (a register count)
    74,  // do x:ea / y:ea
    78,  // do x:aa / y:aa
    201, // do forever
    97,  // enddo
    200, // brkcc
};

void loop_insn_side(uint32_t, const decoded_insn &d, atlas_summary &sum) {
    // (brkcc too: the pc moves on; breaking out is the loop terms' jump.)
    sum.sequential = 1;
    sum.steps = uint8_t(pipe_atlas_insn_steps(d));
    // do takes its extension word (the loop address) off pdb as
    // an operand in their first step.
    // The count register is read by the loop terms themselves (as rep's
    // is), and the loop address is no memory operand.
    if (d.kind == insn_do || d.kind == insn_doforever) {
        sum.imm = sum.imm_ext = 1;
        sum.port[1] = 0;
        sum.access.clear();
    }
    // A count from memory is read in the first step into no register (the
    // loop terms take the word), at the word's own address.
    const insn_operand &count = d.move_operand[0];
    if ((d.kind == insn_do || d.kind == insn_rep) && count.space != ops_none && count.mode != opm_register &&
        count.mode != opm_immediate) {
        sum.access = {pipe_atlas_access_of(count, false)};
        // (Rn+Nn) and -(Rn) take a step to form the address first.
        if (count.mode == opm_indexed_n || count.mode == opm_pre_dec) sum.steps++;
    }
}

// Exceptions: trap, trapcc and illegal, the reset instruction, wait and
// stop.  Each exception raises its core request (trap, or the illegal
// instruction); every form takes its timing row's steps and moves the pc
// past the word in its first step.
constexpr int16_t exc_classes[] = {
    104, // trap
    150, // trapcc
    105, // illegal
    100, // reset
    99,  // wait
    98,  // stop
};

void exc_insn_side(uint32_t, const decoded_insn &d, atlas_summary &sum) {
    sum.steps = uint8_t(pipe_atlas_insn_steps(d));
    // wait and stop run trap's nine steps; the cycles they wait come on
    // top of them (fast mode counts 10 for each turn it waits).
    if (d.kind == insn_wait || d.kind == insn_stop) sum.steps = 9;
}

// Bit operations, the bit-test jumps and branches, vsl and the cache
// control.  pflush, pflushun and pfree run as nop; plockr and punlockr
// take the address in their extension word into the unit-1 word and
// access nothing through it, plock and punlock form their effective
// address likewise: a unit that forms an address without a space, as the
// atlas reads the unit's activity.
constexpr int16_t bit_classes[] = {
    146, 147, 204, // pfree, pflush, pflushun
    148, 149,      // plockr, punlockr
    42,            // btst on X or Y memory at a 6-bit absolute address
    60, 61, 43,    // bset, bclr, bchg there
    38,            // btst on X or Y memory at an effective address
    56, 57, 39,    // bset, bclr, bchg there
    34,            // btst on an X or Y peripheral register at $ffc0-$ffff
    52, 53, 35,    // bset, bclr, bchg there
    59, 58, 41, 40, // jclr, jset, jsclr, jsset on X or Y memory at a 6-bit absolute address
    51, 50, 33, 32, // jclr, jset, jsclr, jsset on an X or Y peripheral register at $ffc0-$ffff
    55, 54, 37, 36, // jclr, jset, jsclr, jsset on X or Y memory at an effective address
    185, 187, 188, 186, // btst, bset, bclr, bchg on an X or Y peripheral register at $ff80-$ffbf
    184, 183, 182, 181, // jclr, jset, jsclr, jsset there
    49, 48, 31, 30, // jclr, jset, jsclr, jsset on a register
    28, 46, 47, 29, // btst, bset, bclr, bchg on a register
    153, 154,      // punlock, plock
    205,           // vsl
};

void bit_insn_side(uint32_t word, const decoded_insn &d, atlas_summary &sum) {
    bool address_step = false;
    // vsl with the immediate form of the address field (mode 6, register
    // 4-7) is a two-word nop: the unit-1 word takes the extension word as
    // it takes a long address, and nothing is stored.
    if (d.kind == insn_vsl && ((word >> 11) & 7) == 6 && (word & 0x400)) {
        sum.port[1] = sum.port[3] = 0;
        sum.imm = sum.imm_ext = 0;
        sum.imm_value = 0;
        sum.access = {{.kind = atlas_addr_ext}};
        return;
    }
    // vsl stores the accumulator's middle word to X memory through port 2
    // and its low word, shifted on the way, to Y memory through port 4.
    if (d.kind == insn_vsl) {
        const bool b = d.move_operand[0].reg == reg_b;
        sum.port[1] = b ? reg_b1 : reg_a1;
        sum.port[3] = b ? reg_b0 : reg_a0;
        return;
    }
    if (d.flags & insn_flag_cache) {
        sum.access.clear();
        if (d.kind == insn_plockr || d.kind == insn_punlockr) sum.access.push_back({.kind = atlas_addr_ext});
        // plock and punlock form their effective address (updating its
        // register) and access nothing through it.
        if (d.kind == insn_plock || d.kind == insn_punlock) {
            insn_operand m = d.move_operand[0];
            // The immediate form of the field, and a mode-6 field of no
            // register (an empty operand): its extension word is an
            // address nothing uses, as a long absolute address is.
            if (m.mode == opm_immediate || (m.mode == opm_none && sum.two_word)) m.mode = opm_absolute;
            atlas_access a = pipe_atlas_access_of(m, sum.two_word);
            a.space = 0;
            sum.access.push_back(a);
            // (Rn+Nn) and -(Rn) take a step between, as a bit operation's
            // address step, which holds the instruction before.
            if (m.mode == opm_indexed_n || m.mode == opm_pre_dec) address_step = true;
        }
        sum.imm = sum.imm_ext = 0;
        sum.imm_value = 0;
    }
    // The bit number goes to the bus port's bit unit with the word, not
    // through an immediate operand; a memory operand is read, and written
    // back by all but btst.
    const bool bit_op = d.kind == insn_btst || d.kind == insn_bset || d.kind == insn_bclr || d.kind == insn_bchg;
    if (bit_op) {
        sum.imm = sum.imm_ext = 0;
        sum.imm_value = 0;
        const insn_operand &m = d.move_operand[1];
        // An address field of mode 6 with register 1-3 names no operand:
        // nothing is read or written, in the three steps of a long address
        // (the tested bit of an empty operand clears the carry).
        if (pipe_empty_bit_op(word)) {
            sum.access.clear();
            sum.steps = 3;
            return;
        }
        if (m.mode == opm_register) {
            // Port 2 reads the register; all but btst write it back
            // through port 1.
            sum.port[1] = sum.port[0];
            if (d.kind == insn_btst) sum.port[0] = 0;
        } else {
            atlas_access a = pipe_atlas_access_of(m, sum.two_word);
            // (Rn+Nn) and -(Rn) take a step to form the address; at the
            // extension word's address one takes the word before the read
            // (and the write of bset, bclr and bchg).
            if (m.mode == opm_indexed_n || m.mode == opm_pre_dec) sum.steps++;
            if (m.mode == opm_absolute && sum.two_word) sum.steps++;
            sum.access = {a};
            if (d.kind != insn_btst) {
                a.write = 1;
                a.update = a.subtract = 0;
                sum.access.push_back(a);
            }
        }
    }
    // A bit-test jump reads its operand in the first step, the unit-1
    // word taking the target from the extension word with it; the second
    // step puts the target on the fetch (the jump's two flushed words make
    // up its timing row's count).
    const bool bit_jump =
        d.kind == insn_jclr || d.kind == insn_jset || d.kind == insn_jsclr || d.kind == insn_jsset;
    if (bit_jump) {
        sum.imm = sum.imm_ext = 0;
        sum.imm_value = 0;
        sum.access.clear();
        const insn_operand &m = d.move_operand[1];
        sum.steps = 2;
        if (m.mode != opm_register) {
            sum.access.push_back(pipe_atlas_access_of(m, false));
            if (m.mode == opm_indexed_n || m.mode == opm_pre_dec) sum.steps++;
        } else {
            // A register is read (port 2) as a move out of it, not written.
            sum.port[1] = sum.port[0];
            sum.port[0] = 0;
        }
        sum.access.push_back({.space = 3, .kind = atlas_addr_ext});
        return;
    }
    const int steps = pipe_atlas_insn_steps(d) + (address_step ? 1 : 0);
    if (!bit_op || steps > sum.steps) sum.steps = uint8_t(steps);
}


// The undefined opcodes: the classes that no instruction of this core
// defines, on every device type (norm's class is the alu family's, whose
// rows decode it first).  The merge's legality check clears "valid" in the
// word's first step, the decoder walks its invalid sequence (eight state
// steps after the first), the walk's third step raises the
// illegal-instruction request and its last moves the pc past the word; no
// step moves, accesses memory or runs the data ALU.  (The instruction-level
// model runs these words as nop; its decoder's fields for them name
// nothing the core does.)
constexpr int16_t undef_classes[] = {
    108,                                                                     // no other row matched
    110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, // $0c8000-$0dffff
    138, 139, 140, 141,                                                      // $06xx1x
    189, 190, 191, 192,                                                      // $048000-$04bfff
    202,                                                                     // $000202
};

//
// The words of $0c8000-$0cbfff and $0d8000-$0dbfff with bit 7 clear and
// an address field of a register (mode 6 aside) read X memory (bit 6
// clear) or Y memory (set) in their first step, as the fixed rows of that
// step read the memory operand of the form: a read into no register, at
// an address no row forms.
void undef_insn_side(uint32_t word, const decoded_insn &, atlas_summary &sum) {
    sum = atlas_summary{};
    sum.cond_lsb = -1;
    sum.steps = 9;
    sum.sequential = 1;
    sum.request = 0x4;
    const insn_class c = core_insn_class(word & 0xffffff);
    if (c >= 114 && c <= 117 && ((word >> 11) & 7) != 6)
        sum.access = {{.space = uint8_t((word & 0x40) ? 2 : 1)}};
}

} // namespace

// clang-format off
const atlas_family atlas_families[] = {
    {.name = "alu", .classes = alu_classes, .class_count = int(std::size(alu_classes)), .insn_side = alu_insn_side},
    {.name = "ctl", .classes = ctl_classes, .class_count = int(std::size(ctl_classes)), .insn_side = ctl_insn_side, .reserved = nullptr},
    {.name = "flow", .classes = flow_classes, .class_count = int(std::size(flow_classes)), .insn_side = flow_insn_side},
    {.name = "loop", .classes = loop_classes, .class_count = int(std::size(loop_classes)), .insn_side = loop_insn_side},
    {.name = "exc", .classes = exc_classes, .class_count = int(std::size(exc_classes)), .insn_side = exc_insn_side},
    {.name = "bit", .classes = bit_classes, .class_count = int(std::size(bit_classes)), .insn_side = bit_insn_side, .reserved = nullptr},
    {.name = "undef", .classes = undef_classes, .class_count = int(std::size(undef_classes)), .insn_side = undef_insn_side},
};
// clang-format on
const int atlas_family_count = int(std::size(atlas_families));

namespace {

// The family of each instruction class (the first that lists it), so that
// the question asked for every instruction the model steps is a lookup.
struct family_by_class {
    const atlas_family *of[insn_class_count] = {};
    family_by_class() {
        for (const atlas_family &f : atlas_families)
            for (int k = 0; k < f.class_count; k++) {
                const insn_class c = f.classes[k];
                if (c >= 0 && c < insn_class_count && !of[c]) of[c] = &f;
            }
    }
};

} // namespace

const atlas_family *pipe_atlas_family_of(uint32_t word) {
    if (word & 0xf00000) return nullptr;
    static const family_by_class table;
    const insn_class c = core_insn_class(word & 0xffffff);
    return c >= 0 && c < insn_class_count ? table.of[c] : nullptr;
}

const atlas_family *pipe_atlas_family_named(const char *name) {
    for (const atlas_family &f : atlas_families)
        if (!strcmp(f.name, name)) return &f;
    return nullptr;
}

int pipe_atlas_insn_steps(const decoded_insn &d) {
    const int base = int(pipe_base_extra(d)) + 1;
    const int words = (d.flags & insn_flag_two_word) ? 2 : 1;
    return base > words ? base : words;
}
