// The instruction side of the atlas: the summary of an opcode word as the
// instruction-level decoder gives it.  The moves of a decoded instruction
// come in pairs (move_operand 0 to 1, 2 to 3); the first pair uses ports 1
// (register written) and 2 (register read), the second ports 3 and 4.
#include "core/insn_check.h"
#include "core/insn_decode.h"
#include "pipeline/pipe_atlas.h"
#include "pipeline/pipe_atlas_family.h"
#include "pipeline/pipe_regcode.h"

#include <algorithm>
#include <tuple>

namespace {

// A decoded register in the ports' numbering: the whole accumulators as
// the data ALU names them, the limited long words as the long form.
uint32_t port_reg_of(int32_t reg) {
    // The result is a port code, not a decoder register: reg_a coming back means the long form,
    // while a decoded reg_a goes out as pipe_acc_a. Both halves of a limited long accumulator give
    // the same code.
    switch (reg) {
    case reg_a:
        return pipe_acc_a;
    case reg_b:
        return pipe_acc_b;
    case reg_a_lim_hi:
    case reg_a_lim_lo:
        return reg_a;
    case reg_b_lim_hi:
    case reg_b_lim_lo:
        return reg_b;
    default:
        return uint32_t(reg);
    }
}

// Modes left out, such as register, immediate and none, make pipe_atlas_insn treat the operand as
// no memory access.
bool is_memory(const insn_operand &o) {
    switch (o.mode) {
    case opm_post_dec_n:
    case opm_post_inc_n:
    case opm_post_dec:
    case opm_post_inc:
    case opm_indirect:
    case opm_indexed_n:
    case opm_pre_dec:
    case opm_absolute:
    case opm_displaced:
        return true;
    default:
        return false;
    }
}

// The lowest word bit of the condition field of a class.
int8_t cond_lsb_of(insn_class c) {
    // The field is four bits wide, so 12 stands for bits 12-15. The default of 0 also serves
    // unlisted conditional classes; the caller asks only when the condition is not cc_always.
    switch (c) {
    case 22: case 23: case 24: case 25: case 89: case 90:
    case 134: case 135: case 136: case 137: case 156:
        return 12;
    case 157:
        return 8;
    default:
        return 0;
    }
}

// The test goes by kind alone, so a conditional jump counts as a change of flow whether or not it
// would be taken. A kind missing from the list is reported as sequential.
bool is_flow_kind(int32_t kind) {
    switch (kind) {
    case insn_jmp: case insn_jsr: case insn_bra: case insn_bsr: case insn_rts: case insn_rti:
    case insn_jclr: case insn_jset: case insn_jsclr: case insn_jsset: case insn_brclr:
    case insn_brset: case insn_bsclr: case insn_bsset: case insn_trap: case insn_debug:
    case insn_brkcc: case insn_illegal: case insn_stop: case insn_wait: case insn_reset:
    case insn_do: case insn_dor: case insn_doforever: case insn_dorforever: case insn_rep:
    case insn_enddo:
        return true;
    default:
        return false;
    }
}

} // namespace

// The write flag is left at 0; the caller sets it when the operand is the destination of a move.
atlas_access pipe_atlas_access_of(const insn_operand &o, bool two_word) {
    atlas_access a{};
    a.space = uint8_t(o.space);
    // The rows are indexed by the numeric value of the operand mode, so they must stay in step
    // with that enumeration. Row 2, for example, means offset n, updated, added; row 5 means no
    // offset and no update.
    struct form {
        uint8_t offset, update, subtract;
    };
    // clang-format off
    constexpr form forms[9] = {
        {}, {atlas_off_n, 1, 1}, {atlas_off_n, 1, 0}, {atlas_off_one, 1, 1}, {atlas_off_one, 1, 0},
        {atlas_off_zero, 0, 0}, {atlas_off_n, 0, 0}, {}, {atlas_off_one, 1, 1},
    };
    // clang-format on
    if (o.mode == opm_absolute) {
        // With two words the address is in the extension word, which the opcode alone does not
        // give, so the value stays 0.
        a.kind = two_word ? atlas_addr_ext : atlas_addr_abs;
        if (!two_word) a.value = uint32_t(o.value) & 0xffff;
        return a;
    }
    a.kind = atlas_addr_reg;
    a.rn = uint8_t((o.reg - reg_r0) & 7);
    if (o.mode == opm_displaced) {
        a.offset = two_word ? atlas_off_ext : atlas_off_disp;
        if (!two_word) a.value = uint32_t(o.value) & 0xffff;
        return a;
    }
    // The bounds keep the table index valid; a mode outside them leaves offset, update and
    // subtract at zero.
    if (o.mode >= 1 && o.mode <= 8) {
        a.offset = forms[o.mode].offset;
        a.update = forms[o.mode].update;
        a.subtract = forms[o.mode].subtract;
    }
    return a;
}

atlas_summary pipe_atlas_insn(uint32_t word) {
    word &= 0xffffff;
    decoded_insn d{};
    d.opcode = int32_t(word);
    insn_class c = core_insn_class(word);
    core_decoded_insn_clear(d);
    const insn_decoder_row &row = core_insn_decoders[c];
    d.kind = row.kind;
    row.extract(word, d);

    atlas_summary sum{};
    // Condition bit 0 is a valid position, so -1 marks an unconditional instruction.
    sum.cond_lsb = -1;
    sum.two_word = (d.flags & insn_flag_two_word) != 0;
    // This is a flag and not a count: a second word and an indexed or pre-decrement address
    // together still add only one step.
    bool extra_step = sum.two_word;
    for (int p = 0; p < 2; p++) {
        const insn_operand &src = d.move_operand[2 * p];
        const insn_operand &dst = d.move_operand[2 * p + 1];
        uint32_t &written = sum.port[2 * p];
        uint32_t &read = sum.port[2 * p + 1];
        for (const insn_operand *o : {&src, &dst})
            if (o->mode == opm_indexed_n || o->mode == opm_pre_dec) extra_step = true;
        // No register takes part here, so both ports of the pair stay 0.
        if (is_memory(src) && dst.mode == opm_none && src.space == ops_none) {
            sum.access.push_back(pipe_atlas_access_of(src, sum.two_word)); // address update only
        } else if (is_memory(src) && dst.mode == opm_register) {
            atlas_access a = pipe_atlas_access_of(src, sum.two_word);
            sum.access.push_back(a);
            written = port_reg_of(dst.reg);
        } else if (src.mode == opm_register && is_memory(dst)) {
            atlas_access a = pipe_atlas_access_of(dst, sum.two_word);
            a.write = 1;
            sum.access.push_back(a);
            read = port_reg_of(src.reg);
        } else if (src.mode == opm_immediate && dst.mode == opm_register) {
            // An immediate from the extension word sets only the flag and leaves imm_value at 0,
            // since its value is not in the opcode.
            sum.imm = 1;
            if (sum.two_word)
                sum.imm_ext = 1;
            else
                sum.imm_value = uint32_t(src.value);
            written = port_reg_of(dst.reg);
        } else if (src.mode == opm_register && dst.mode == opm_register) {
            read = port_reg_of(src.reg);
            written = port_reg_of(dst.reg);
        }
    }
    auto key = [](const atlas_access &a) {
        return std::tuple(a.space, a.write, a.kind, a.rn, a.offset, a.update, a.subtract, a.value);
    };
    // Sorting on all the key's fields makes the list independent of which move pair gave an
    // access, and brings equal entries together, which std::unique needs to drop duplicates.
    std::sort(sum.access.begin(), sum.access.end(),
              [&](const atlas_access &x, const atlas_access &y) { return key(x) < key(y); });
    sum.access.erase(std::unique(sum.access.begin(), sum.access.end()), sum.access.end());

    sum.alu = (pipe_atlas_parallel(word) || pipe_atlas_exchange_move(word)) && (d.flags & insn_flag_alu);
    if (d.cond != cc_always) sum.cond_lsb = cond_lsb_of(c);
    sum.steps = uint8_t(1 + (extra_step ? 1 : 0));
    sum.sequential = !is_flow_kind(d.kind);
    sum.request = d.kind == insn_trap ? 0x10 : d.kind == insn_illegal ? 0x4 : 0;
    // The hook runs last and may overwrite any generic field; accesses it adds are not sorted or
    // merged again.
    if (const atlas_family *f = pipe_atlas_family_of(word))
        if (f->insn_side) f->insn_side(word, d, sum);
    return sum;
}

bool pipe_atlas_designed(uint32_t word) {
    return pipe_atlas_parallel(word) || pipe_atlas_exchange_move(word) || (word & 0xffffff) == 0 ||
           pipe_atlas_family_of(word);
}

// Unlike pipe_atlas_designed, this turns down a family's reserved words, yet accepts a word of no
// family when core_insn_check finds it illegal. A reserved word also falls through to that check.
bool pipe_cycle_model_carries(uint32_t word) {
    if (pipe_atlas_parallel(word) || pipe_atlas_exchange_move(word) || (word & 0xffffff) == 0) return true;
    if (const atlas_family *f = pipe_atlas_family_of(word))
        if (!(f->reserved && f->reserved(word))) return true;
    // A refused word: decode takes it as nop.
    return core_insn_check(word & 0xffffff, 0, 0, 0) == insn_check_illegal;
}
