// Stand-ins for the datapath blocks of the two half-cycles (register
// ports, stack, status, address units, pins, memory requests).  They do
// the least the instruction flow needs: the program read of the second
// half puts the word at fetch_pc on pdb while the fetch runs, and the next
// fetch address follows it.  Tests install their own table to set the
// blocks' results by hand.
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_stage.h"

namespace {

void nothing(cycle_ctx *) {}
void nothing_compact(cycle_ctx *, int) {}

// The program read of phase 0x10200: the word a fetch reads (patched);
// 0 where no region holds the address.
void program_read(cycle_ctx *ctx, int) {
    if (ctx->phase != phase_10200 || !ctx->sig.port.fetch_valid || !cur_dev_type) return;
    uint32_t w = 0;
    core_mem_read(space_p, ctx->lat.fetch_pc, &w);
    w &= 0xffffff;
    pipe_patch_check(ctx, space_p, ctx->lat.fetch_pc, &w);
    ctx->lat.dec.pdb = w;
}

// The program-space address of the first half: the word after the one
// the fetch goes to next, which the second half loads as the next fetch
// address while the fetch runs.
void program_address(cycle_ctx *ctx) {
    ctx->lat.port.p_access_addr = (ctx->lat.fetch_next_pc + 1) & 0xffff;
}

constexpr pipe_datapath_ops standins = {
    .first_control = nothing,
    .first_regs = nothing,
    .first_address = program_address,
    .first_ack = nothing,
    .first_memory = nothing_compact,
    .second_regs = nothing,
    .second_bus = nothing,
    .second_reads = program_read,
    .second_late = nothing_compact,
};
const pipe_datapath_ops *installed = &standins;

} // namespace

void pipe_set_datapath(const pipe_datapath_ops *ops) {
    installed = ops ? ops : &standins;
}

const pipe_datapath_ops &pipe_datapath() {
    return *installed;
}
