// The instruction-level entry of the data ALU, bound to the register file of
// the instruction-level model.
#include "core/alu_exec.h"
#include "core/alu_handlers.h"
#include "core/alu_mul.h"
#include "core/alu_pipe_port.h"
#include "core/pipe_regs.h"

void core_alu_execute_decoded(const alu_decoded &dec, uint32_t opcode, uint32_t ext_word,
                              uint32_t entry_flags, uint32_t sr) {
    // clr of a whole accumulator, which starts most sums, reads nothing and
    // writes zero with Z and U: done here rather than through a context.
    if (dec.op == alu_clr && dec.d_in == alu_reg_none && dec.s1 == alu_reg_none &&
        dec.s2 == alu_reg_none && (dec.d_out == alu_reg_a || dec.d_out == alu_reg_b)) {
        pipe_write_accumulator(dec.d_out == alu_reg_a ? reg_a0 : reg_b0, 0, 0, 0);
        if (!(entry_flags & alu_entry_keep_sr))
            pipe_store_now(reg_sr, (sr & 0xFFFF & ~alu_math::ccr_vzn_ue) | ccr_z | ccr_u);
        return;
    }
    pipe_regs_port regs;
    core_alu_execute_decoded_on(regs, dec, opcode, ext_word, entry_flags, sr);
}

void core_alu_execute(uint32_t opcode, uint32_t ext_word, uint32_t entry_flags, uint32_t sr) {
    alu_decoded dec;
    core_alu_decode(opcode, dec);
    core_alu_execute_decoded(dec, opcode, ext_word, entry_flags, sr);
}

namespace {

// The whole register of a plain shape's source word.
uint32_t whole_of(uint32_t word) {
    switch (word) {
    case alu_reg_a1:
        return reg_a;
    case alu_reg_b1:
        return reg_b;
    case alu_reg_x0:
    case alu_reg_x1:
        return reg_x;
    default:
        return reg_y;
    }
}

} // namespace

uint32_t core_alu_plain(const alu_decoded &dec) {
    auto data_word = [](uint32_t r) {
        return r == alu_reg_x0 || r == alu_reg_x1 || r == alu_reg_y0 || r == alu_reg_y1;
    };
    if (dec.op == alu_none || dec.op >= alu_op_count || dec.op == alu_norm) return 0;
    if (core_alu_ops[dec.op].flags & (alu_f_long | alu_f_short | alu_f_pow2)) return 0;
    if ((dec.d_in != alu_reg_a && dec.d_in != alu_reg_b) || dec.d_out != dec.d_in) return 0;
    if (!(data_word(dec.s1) || dec.s1 == alu_reg_a1 || dec.s1 == alu_reg_b1) || !data_word(dec.s2))
        return 0;
    return dec.s1 | whole_of(dec.s1) << 8 | dec.s2 << 16 | whole_of(dec.s2) << 24;
}

namespace {

// The rest of a plain-shape operation run by its handler, on the words
// read: apart, so that its context stays off the multiplies' paths.
__attribute__((noinline)) void plain_by_handler(uint32_t low, const alu_decoded &dec,
                                                alu_handler run, uint32_t s1, uint32_t s2,
                                                uint32_t d_low, uint32_t d_mid, uint32_t d_ext,
                                                uint32_t sr) {
    uint32_t image = core_sr_to_csim(sr);
    alu_ctx c = {};
    c.plus = dec.plus;
    c.dest_code = dec.d_out;
    c.dst_low = d_low, c.dst_mid = d_mid, c.dst_ext = d_ext;
    c.src_mid = s1;
    c.src_low = s2;
    alu_shape_source(dec, c);
    c.dst_low &= ~0xFFu, c.dst_mid &= ~0xFFu, c.src_low &= ~0xFFu, c.src_mid &= ~0xFFu;
    run(c, image);
    pipe_write_accumulator_sr(low, c.res_low, c.res_mid, c.res_ext, core_sr_from_csim(image));
}

// core_alu_execute_plain on accumulator `low` (reg_a0 or reg_b0), which the
// compiler then knows.
// `mul` is 0 for a multiply-accumulate and 1 for a multiply, run inline by
// alu_mul::multiply_direct, or 2 for the operation's handler.
// Kept out of core_alu_execute_plain_form, which then only picks one.
template <uint32_t low, int mul>
__attribute__((noinline)) void execute_plain_on(const alu_decoded &dec, uint32_t plain,
                                                uint32_t sr) {
    // core_alu_execute_decoded_on with what the shape fixes: no immediate,
    // no norm direction, the accumulator read and written whole, S1 and S2
    // one word each, sr written back.
    if constexpr (mul < 2) {
        alu_port_multiply<low, mul == 0, false>(dec, plain, sr);
    } else {
        uint32_t d_low, d_mid, d_ext;
        pipe_peek_accumulator(low, d_low, d_mid, d_ext);
        uint32_t s1 = alu_port_read_word(plain & 0xff, (plain >> 8) & 0xff);
        uint32_t s2 = alu_port_read_word((plain >> 16) & 0xff, plain >> 24);
        // The rounded multiplies, which end the usual filter loop, also run
        // directly; everything else through its handler.
        alu_handler run = core_alu_ops[dec.op].run;
        if (!dec.clear_low && (run == alu_run_macr || run == alu_run_mpyr)) {
            sr = run == alu_run_macr ? alu_mul::multiply_direct<true, true>(s1, s2, dec.plus, d_low,
                                                                            d_mid, d_ext, sr)
                                     : alu_mul::multiply_direct<false, true>(
                                           s1, s2, dec.plus, d_low, d_mid, d_ext, sr);
            pipe_write_accumulator_sr(low, d_low, d_mid, d_ext, sr);
            return;
        }
        plain_by_handler(low, dec, run, s1, s2, d_low, d_mid, d_ext, sr);
    }
}

} // namespace

uint32_t core_alu_plain_form(const alu_decoded &dec) {
    // The multiplies' forms take S2 as it is: a decode that clears its low
    // word (none does) runs as any other operation.
    alu_handler run = core_alu_ops[dec.op].run;
    uint32_t op = dec.clear_low ? 2 : run == alu_run_mac ? 0 : run == alu_run_mpy ? 1 : 2;
    return op << 1 | (dec.d_in == alu_reg_a ? 0 : 1);
}

void core_alu_execute_plain_form(uint32_t form, const alu_decoded &dec, uint32_t plain,
                                 uint32_t sr) {
    // The multiplies and accumulates, most of what takes this shape, run
    // their multiplier inline.  Tested bit by bit rather than through a
    // table: the multiply-accumulate comes first.
    bool b = form & 1;
    if (form < 2) {
        if (b)
            execute_plain_on<reg_b0, 0>(dec, plain, sr);
        else
            execute_plain_on<reg_a0, 0>(dec, plain, sr);
    } else if (form < 4) {
        if (b)
            execute_plain_on<reg_b0, 1>(dec, plain, sr);
        else
            execute_plain_on<reg_a0, 1>(dec, plain, sr);
    } else if (b) {
        execute_plain_on<reg_b0, 2>(dec, plain, sr);
    } else {
        execute_plain_on<reg_a0, 2>(dec, plain, sr);
    }
}

void core_alu_execute_plain(const alu_decoded &dec, uint32_t plain, uint32_t sr) {
    core_alu_execute_plain_form(core_alu_plain_form(dec), dec, plain, sr);
}
