// The choice of a shape for a decode of the fast run's tight loop (see
// core/fast_shapes.h; the handlers are in core/fast_shape_bodies.h).
#include "core/fast_shapes.h"

#include "core/alu_exec.h"
#include "core/alu_handlers.h"
#include "core/alu_mul.h"
#include "core/alu_pipe_port.h"
#include "core/pipe_regs.h"

namespace {

// An operation core_alu_execute_decoded runs on one accumulator alone, as
// shape_accumulator runs it.
bool accumulator_only(const fsim_insn &in) {
    const alu_decoded &dec = in.alu;
    if (in.alu_path != fsim_alu_decoded || dec.op == alu_none || dec.op >= alu_op_count ||
        dec.op == alu_norm || dec.op == alu_clr)
        return false;
    if (core_alu_ops[dec.op].flags & (alu_f_long | alu_f_short | alu_f_pow2)) return false;
    return (dec.d_in == alu_reg_a || dec.d_in == alu_reg_b) && dec.d_out == dec.d_in &&
           dec.s1 == alu_reg_none && dec.s2 == alu_reg_none;
}

} // namespace

void fsim_shape_choose(fsim_entry &e) {
    const fsim_insn &in = *e.insn;
    fsim_handler_kind kind = fsim_handler_kind_of(in.handler);
    bool no_transfer = in.move_src[0] == fsim_src_none && in.move_src[1] == fsim_src_none;
    if (kind == fsim_handler_move_pair && in.up_pair) {
        // The pair's handler takes the multiply-accumulates on a (plain
        // form 0) and on b (form 1).
        e.shape = in.alu_path == fsim_alu_plain ? fsim_shape_pair_a : fsim_shape_pair_b;
        e.arg[fsim_arg_n0] = in.update[0].n & 7u;
        e.arg[fsim_arg_n1] = in.update[2].n & 7u;
        e.arg[fsim_arg_dst0] = uint32_t(in.d.move_operand[1].reg);
        e.arg[fsim_arg_dst1] = uint32_t(in.d.move_operand[3].reg);
    } else if (kind == fsim_handler_move && no_transfer && in.updates == 0) {
        if (in.alu_path == fsim_alu_none) {
            e.shape = fsim_shape_bare;
        } else if (accumulator_only(in)) {
            alu_handler run = core_alu_ops[in.alu.op].run;
            e.shape = run == alu_run_inc   ? fsim_shape_inc
                      : run == alu_run_dec ? fsim_shape_dec
                                           : fsim_shape_accumulator;
            e.arg[fsim_arg_low] = in.alu.d_in == alu_reg_a ? reg_a0 : reg_b0;
            e.arg[fsim_arg_imm] = alu_immediate_field(in.alu.op, uint32_t(in.d.opcode),
                                                 uint32_t(in.d.ext_word));
        }
    }
    if (e.shape != fsim_shape_none) e.tier = fsim_tier_shape;
    if (e.shape != fsim_shape_none && e.shape != fsim_shape_accumulator)
        e.traits |= fsim_trait_block;
}
