// The data-ALU pipeline against the instruction-level data ALU: every
// operation, entered as an opcode word with its kind bit in M3, lands in
// the register file after the pipeline's half-cycles with the result and
// condition codes the instruction-level entry gives on the same operands.
// The instruction-level entry first: its register names must not meet the
// C library's y0 and y1.
#include "core/alu_exec.h"

#include <random>

#include "dalu_bench.h"

namespace {

// A register file of plain words for the instruction-level entry.
struct plain_regs {
    uint32_t word[128] = {};
    uint32_t read(uint32_t code) { return word[code & 127]; }
    void write(uint32_t code, uint32_t value) { word[code & 127] = value; }
};

// One opcode for each operation, found by decoding the opcode ranges that
// hold data-ALU operations.
struct op_opcodes {
    uint32_t opcode[alu_op_count] = {};
    bool found[alu_op_count] = {};
};
const op_opcodes &opcodes_by_op() {
    static const op_opcodes table = [] {
        op_opcodes t;
        auto scan = [&](uint32_t from, uint32_t to) {
            for (uint32_t w = from; w <= to; w++) {
                alu_decoded dec;
                core_alu_decode(w, dec);
                if (dec.op < alu_op_count && !t.found[dec.op]) t.opcode[dec.op] = w, t.found[dec.op] = true;
            }
        };
        scan(0x000008, 0x00000b); // inc, dec
        scan(0x0ac0c0, 0x0ac0ff); // vsl
        scan(0x200000, 0x2000ff);
        scan(0x010000, 0x01ffff);
        scan(0x0c0000, 0x0cffff);
        return t;
    }();
    return table;
}

// The immediate word that the bus switch hands the data ALU: the count
// itself for the power-of-two multiplier, else the operand field.
uint32_t imm_word(uint32_t op, uint32_t opcode, uint32_t ext_word) {
    if (core_alu_ops[op].flags & alu_f_pow2) return (opcode >> 8) & 0x1f;
    return alu_immediate_field(op, opcode, ext_word);
}

// Halves from the first half that latches the opcode word to the second
// half that writes the result: opcode word, kind bit, decode, stage 1,
// stage 2 (operand reads), stage 3, execute.
constexpr int halves_to_result = 10;

struct DaluAlu : DaluBench {
    // Runs `opcode` through the pipeline with its kind bit and no moves.
    void run(uint32_t opcode, bool norm_left) {
        c->sig.dalu.alu_pa_src = norm_left;
        c->sig.dalu.alu_pb_src = !norm_left;
        run_ops({opcode}, halves_to_result);
    }
};

const uint32_t acc_regs[] = {reg_a0, reg_a1, reg_a2, reg_b0, reg_b1, reg_b2};
const uint32_t data_regs[] = {reg_x0, reg_x1, reg_y0, reg_y1};

TEST(DaluOpcodes, EveryOperationHasAnOpcode) {
    const op_opcodes &t = opcodes_by_op();
    for (uint32_t op = 1; op < alu_op_count; op++)
        EXPECT_TRUE(t.found[op]) << "no opcode decodes to operation " << op;
}

TEST_F(DaluAlu, EveryOperationMatchesTheInstructionLevelAlu) {
    const op_opcodes &t = opcodes_by_op();
    std::mt19937 rng(50);
    for (uint32_t op = 0; op < alu_op_count; op++) {
        if (!t.found[op]) continue;
        for (int trial = 0; trial < 10; trial++) {
            const uint32_t opcode = t.opcode[op];
            const uint32_t ext_word = rng() & 0xffff;
            // Accumulators of every range, data words in bits 8-23.
            auto word = [&] { return rng() & 0xffff00; };
            auto ext = [&] {
                uint32_t k = rng() % 4;
                return k == 0 ? 0 : k == 1 ? 0xff : rng() & 0xff;
            };
            const uint32_t sr16 = rng() & 0xefff;
            const uint32_t image = core_sr_to_csim(sr16) | 0x22000;
            const bool left = rng() & 1;
            reset_module();
            plain_regs want;
            for (uint32_t r : acc_regs)
                put(r, (r == reg_a2 || r == reg_b2) ? ext() : word());
            for (uint32_t r : data_regs)
                put(r, word());
            side->regs[reg_sr] = image;
            for (uint32_t r : acc_regs)
                want.word[r] = get(r);
            for (uint32_t r : data_regs)
                want.word[r] = get(r);
            alu_decoded dec;
            core_alu_decode(opcode, dec);
            c->lat.sw.alu_imm = imm_word(op, opcode, ext_word);
            core_alu_execute_decoded_on(want, dec, opcode, ext_word,
                                        left ? alu_entry_norm_left : alu_entry_norm_right,
                                        core_sr_from_csim(image));
            run(opcode, left);
            SCOPED_TRACE(testing::Message() << std::hex << "op " << std::dec << op << std::hex
                                            << " opcode 0x" << opcode << " trial " << std::dec
                                            << trial);
            for (uint32_t r : acc_regs)
                EXPECT_EQ(get(r), want.word[r] & 0xffffff) << "register " << r;
            for (uint32_t r : data_regs)
                EXPECT_EQ(get(r), want.word[r]) << "register " << r;
            // The condition codes the status update applies.
            const cycle_dalu_signals &d = c->sig.dalu;
            const uint32_t mask = c->alu_ccr_mask & 0xff;
            uint32_t got_ccr = ((image & ~mask) | (c->alu_ccr_val & mask)) & 0xff;
            if (d.alu_c_upd_out) got_ccr = (got_ccr & ~1u) | d.alu_c_out;
            if (d.ccr_l_set) got_ccr |= 0x40;
            EXPECT_EQ(got_ccr, want.word[reg_sr] & 0xff) << "ccr";
        }
    }
}

} // namespace
