// Cost of the cycle model's roll-back bookkeeping per device cycle: the
// cycle and instruction stamps, the pin and interrupt log entries, the
// request clearing and the two snapshot slots a cycle that starts an
// instruction fills (the start's mark and the second half's copy of the
// context and cycle_side); and the same cycle with the first half held,
// which fills none.
#include <chrono>
#include <cstdio>

#include "kernel/device.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_rollback.h"
#include "platform/headless.h"

namespace {

constexpr int cycles = 2000000;

double ns_per_cycle(cycle_ctx *c, bool held) {
    c->sig.mcdis0 = held;
    c->sig.mcdis1 = 0;
    c->sig.insn_start = 1;
    c->sig.insn_valid = 1;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < cycles; i++) {
        c->sig.pipe_ready = i & 1;
        pipe_advance_stamp(c);
        pipe_count_instruction(c);
        pipe_clear_requests(c);
        pipe_end_cycle(c);
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return s * 1e9 / cycles;
}

} // namespace

int main() {
    headless_install(false);
    if (dev_create(0, "dogwood-c") != 1 || dev_select(0) < 0) {
        fprintf(stderr, "bench_rollback_bookkeeping: no device\n");
        return 1;
    }
    dev_state *st = cur_dev_state;
    cycle_ctx *c = cycle_ctx_of(st->reg_blocks[0]);
    cycle_ctx_bind_blocks(c, st->reg_blocks[0], st->reg_blocks[1]);
    const uint32_t before = c->snap_index;
    double copies = ns_per_cycle(c, false);
    if (c->snap_index != (before - 1 + 2 * uint32_t(cycles)) % 15 + 1) {
        fprintf(stderr, "bench_rollback_bookkeeping: not two snapshot slots a cycle\n");
        return 1;
    }
    double plain = ns_per_cycle(c, true);
    printf("roll-back bookkeeping, a start mark and a snapshot copy: %.1f ns/cycle\n", copies);
    printf("roll-back bookkeeping, first half held (no copies):      %.1f ns/cycle\n", plain);
    dev_delete_all();
    return 0;
}
