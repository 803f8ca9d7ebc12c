// The register ports of the pipeline and the arithmetic of the system
// stack, shared by both half-cycles.
//
// The read port gives the program's view of a register: omr and sr in the
// 16-bit image (the register file keeps them in the 24-bit layout), sc in
// 5 bits, sp in 6 bits unless omr bit 20 extends the stack, vba in its bits
// 8-15 (the low byte is the vector of the interrupt last taken), and
// ssh/ssl as the stack read port offers them.  The write port applies the inverse.
#include "core/core_regs.h"
#include "pipeline/pipe_dp.h"
#include "pipeline/pipe_loop.h"
#include "pipeline/pipe_regcode.h"
#include "pipeline/pipe_stack.h"

uint8_t pipe_port_reg_number(uint32_t wr_code, bool valid) {
    if (valid && (wr_code & 0x30) == 0x30) return pipe_reg_code_table[48 + (wr_code & 15)];
    return pipe_reg_code_table[52 + (wr_code & 3)];
}

uint8_t pipe_move_reg_number(uint32_t wr_code, bool valid) {
    if ((wr_code & 0x40) || valid) return pipe_reg_code_table[wr_code & 0x3f];
    return 0;
}

uint32_t pipe_ssh_moves_on_port1(const cycle_ctx *ctx) {
    const cycle_flow_signals &f = ctx->sig.flow;
    const cycle_flow_latches &l = ctx->lat.flow;
    return uint32_t(f.rc1_ctl_3 && pipe_reg_code_table[l.rcode_1_3 & 0x3f] == reg_ssh) +
           uint32_t(f.rc1_ctl_2 && pipe_reg_code_table[l.rcode_1_2 & 0x3f] == reg_ssh);
}

namespace {
// The step of sp and sc still to come from moves through ssh of the
// instructions ahead: this cycle's push and pop (made in the second half;
// a pop this cycle is one that waited for a push) and the pushes further
// down port 1.
uint32_t pushes_ahead(const cycle_ctx *ctx) {
    const cycle_dp_signals &d = ctx->sig.dp;
    uint32_t n = (d.stk_push_port & pipe_stack_by_port) ? 1 : 0;
    if (d.stk_pop_port & pipe_stack_by_port) n -= d.stk_pop_two ? 2 : 1;
    return n + pipe_ssh_moves_on_port1(ctx);
}
} // namespace

uint32_t pipe_read_port_value(cycle_ctx *ctx, uint32_t reg) {
    const uint32_t *r = dp_regs(ctx);
    switch (reg) {
    case reg_omr: return core_omr_from_csim(r[reg_omr]);
    case reg_sc: return (r[reg_sc] + pushes_ahead(ctx)) & 0x1f;
    case reg_sp: {
        const uint32_t step = pushes_ahead(ctx);
        if (r[reg_omr] & 0x100000) return (r[reg_sp] + step) & 0xffff;
        // Without the extension each push or pop moves the pointer bits
        // alone, and SE and UF once set stay set (a push from $3f gives
        // $30), as the stack's own writes of sp do.
        const int32_t n = int32_t(step);
        uint32_t sp = r[reg_sp] & 0x3f;
        for (int32_t k = 0; k < (n < 0 ? -n : n); k++)
            sp = ((sp + (n < 0 ? 0x3fu : 1u)) & 0x3f) | (sp & 0x30);
        return sp;
    }
    case reg_sr: {
        // A word owed by a loop's end gives the loop flags (LF, FV) only:
        // the flags of the operations before the read are today's.
        constexpr uint32_t loop_flags = 0x8000 | 0x1000;
        const uint32_t now = core_sr_from_csim(r[reg_sr]);
        uint32_t v = 0;
        return pipe_loop_read_owed(ctx, reg_sr, &v) ? (now & ~loop_flags) | (v & loop_flags) : now;
    }
    case reg_ssh:
    case 74: return ctx->lat.dp.ssh_read;
    case reg_ssl:
    case 75: return ctx->lat.dp.ssl_read;
    case reg_vba: return r[reg_vba] & pipe_vba_program_bits;
    case reg_lc: {
        uint32_t lc = 0;
        return pipe_loop_read_owed(ctx, reg_lc, &lc) ? lc : r[reg_lc];
    }
    case reg_la: {
        uint32_t la = 0;
        return pipe_loop_read_owed(ctx, reg_la, &la) ? la : r[reg_la];
    }
    default: return reg < uint32_t(core_reg_words) ? r[reg] : 0;
    }
}

uint32_t pipe_ctl_forward_word(const cycle_ctx *ctx, uint32_t word) {
    if (!ctx->sig.flow.rc1_ctl_3) return word;
    switch (pipe_reg_code_table[ctx->lat.flow.rcode_1_3 & 0x3f]) {
    case reg_vba: return word & pipe_vba_program_bits;
    case reg_omr: return core_omr_from_csim(core_omr_to_csim(word & core_omr_write_mask()));
    default: return word;
    }
}

uint32_t pipe_sp_step(uint32_t sp_sample, bool keep, bool inc) {
    return sp_sample + (keep ? 0 : 0xfffffe) + (inc ? 1 : 0);
}

uint8_t pipe_sc_step(uint32_t sc, bool keep, bool inc) {
    return uint8_t((sc + (keep ? 0 : 30) + (inc ? 1 : 0)) & 0x1f);
}

uint8_t pipe_ss_index_step(uint32_t base, uint32_t adj, bool carry) {
    return uint8_t((base + adj + ((adj & 3) ? 12 : 0) + (carry ? 1 : 0)) & 15);
}

uint32_t pipe_omr_status(const cycle_ctx *ctx, uint32_t omr, bool ext_term) {
    const cycle_dp_signals &d = ctx->sig.dp;
    if (d.wr_reg == reg_omr) return omr;
    const bool extended = omr & 0x100000;
    if (extended && (d.rd_reg == 74 || d.wr_reg == 74)) omr |= 0x80000;
    if (extended && ext_term) omr |= 0x40000;
    return omr;
}
