// The wait of the cycle model for its external accesses.
#include "pipeline/pipe_ext_wait.h"

#include <cstdio>

#include "core/core_reg.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_ws.h"
#include "pipeline/sim_mode.h"

namespace {

constexpr int pin_group_ctrl = 0;
constexpr uint32_t pin_ta = 0x1000;    // the acknowledge input, active low
constexpr uint32_t pin_grant = 0x4000; // the bus grant input, active low
constexpr uint32_t pin_busy = 0x8000;  // the bus busy line, high while no other master drives the bus

// The acknowledge input as the pins show it now.
bool ack_input() {
    const pin_group *ctrl = pipe_pin_view(pin_group_ctrl);
    return !ctrl || !(ctrl->levels & pin_ta);
}

// Set while a stack-extension transfer moves its words.
bool each_word = false;

bool cycle_model(const dev_state *st) {
    return st && !sim_runs_fast(st->sim);
}

bool zero_wait_states(const cycle_ctx *ctx) {
    return (ctx->regs[reg_bcr] & 0x1f) == 0;
}

// The first-access data reads that this cycle's second half makes in
// external memory: 0, 1 or 2 (an X and a Y read, each an access of its
// own on the one bus).
uint32_t external_reads_due(const cycle_ctx *ctx) {
    const cycle_dp_signals &d = ctx->sig.dp;
    const cycle_dp_latches &w = ctx->lat.dp;
    const int32_t x_space = d.x_rd_p ? space_p : space_x, x_ext = d.x_rd_p ? space_pe : space_xe;
    uint32_t n = 0;
    if (d.x_rd_en_1 && core_mem_classify_inline(x_space, w.x_rd_addr_1 & 0xffff) == x_ext) n++;
    if (d.y_rd_en_1 && core_mem_classify_inline(space_y, w.y_rd_addr_1 & 0xffff) == space_ye) n++;
    return n;
}

// The port may use the bus: it is not halted by omr bit 4, the grant input
// is active, and it either held the bus in the last cycle or finds the
// busy line released by the other masters.
bool bus_ours(const cycle_ctx *ctx) {
    if ((ctx->regs[reg_omr] >> 4) & 1) return false;
    const pin_group *ctrl = pipe_pin_view(pin_group_ctrl);
    if (!ctrl) return true;
    if (ctrl->levels & pin_grant) return false;
    return ctx->sig.ext.bus_owned || (ctrl->levels & pin_busy);
}

// The reads that this cycle's second half makes in external memory and
// that wait by the count.
uint32_t read_waits(const cycle_ctx *ctx) {
    if (!cycle_model(cur_dev_state) || zero_wait_states(ctx)) return 0;
    return external_reads_due(ctx);
}

// The wait of `accesses` accesses made one after the other, each its own
// count (at most 4: the count stays in its byte).
void start_wait(cycle_ctx *ctx, bool read, uint32_t accesses) {
    cycle_ext_signals &x = ctx->sig.ext;
    x.wait_read = read;
    x.count = uint8_t(pipe_ext_wait_cycles(ctx->regs[reg_bcr]) * (accesses > 4 ? 4 : accesses));
    x.ack_hold = 1;
    x.ack_seen = 0;
}

// One cycle of a wait under way: the count, then the acknowledge.
bool wait_step(cycle_ctx *ctx) {
    cycle_ext_signals &x = ctx->sig.ext;
    x.ended = 0;
    if (x.count) {
        x.count--;
        x.ack_seen = ack_input();
        x.stall = 1;
        return true;
    }
    if (x.ack_hold) {
        // Without the synchroniser the input counts as it is; with it
        // (omr bit 11), as it was registered a cycle before.
        const bool qualified = (ctx->regs[reg_omr] >> 11) & 1;
        const bool now = ack_input();
        const bool ack = qualified ? x.ack_seen && now : now;
        x.ack_seen = now;
        if (!ack) {
            x.stall = 1;
            return true;
        }
        x.ack_hold = 0;
        // The read waited for goes through in this cycle: it is not due
        // again in the next.
        x.granted = x.wait_read;
        x.ended = 1;
    }
    x.stall = 0;
    return false;
}

} // namespace

bool pipe_ext_count_busy(const cycle_ctx *ctx) {
    const cycle_ext_signals &x = ctx->sig.ext;
    return x.count || x.ack_hold || x.turn_wait;
}

bool pipe_port_access_busy(const cycle_ctx *ctx) {
    return ctx->sig.port.acc_busy || ctx->sig.port.acc_go;
}

uint32_t pipe_ext_wait_cycles(uint32_t bcr) {
    return pipe_static_wait_states(bcr & 0x1f);
}

void pipe_ext_wait_note(cycle_ctx *ctx, int32_t space, bool read) {
    const bool data_read = read && space != space_pe;
    // A DMA or DPD transfer moves its words beside the port; the port's
    // own reads are held for by the port.
    if (!cycle_model(cur_dev_state) || pipe_in_transfer() || ctx->sig.ext.port_read) return;
    if (zero_wait_states(ctx)) {
        ctx->illegal_program_flags |= illegal_sram_zero_ws;
        return;
    }
    cycle_ext_signals &x = ctx->sig.ext;
    // A transfer's words move once, each waited for after it: a replayed
    // cycle takes its reads from the record, as it makes no writes.
    if (each_word) {
        if (ctx->roll_state != 1 && x.words < 0xff) x.words++;
        return;
    }
    // A data read waits before it is made (pipe_ext_wait_cycle sees it
    // due); a held cycle repeats no fetch.  A write is made once, whenever
    // it lands (in the first half right after a held cycle too).
    if (data_read || (x.stall && read)) return;
    // Each write is an access of its own (an X and a Y write of one move
    // go over the bus one after the other).
    uint8_t &noted = ctx->phase == phase_0500 || ctx->phase == phase_1100 ? x.access_first : x.access;
    if (noted < 4) noted++;
}

void pipe_ext_wait_each_word(bool on) {
    each_word = on;
}

bool pipe_ext_wait_cycle(cycle_ctx *ctx) {
    cycle_ext_signals &x = ctx->sig.ext;
    // The count of a fetch the port carries runs beside the port's hold,
    // for the check alone.
    x.shadow_on = x.shadow != 0;
    if (x.shadow) x.shadow--;
    const bool granted = x.granted;
    x.granted = 0;
    // The port keeps the bus while it is granted, whether it uses it or
    // not; it takes it again when the busy line is released.
    x.bus_owned = bus_ours(ctx);
    x.bus_wait = 0;
    x.turn_wait = 0;
    bool noted_started = false;
    if (!x.count && !x.ack_hold) {
        const uint32_t read_due = granted ? 0 : read_waits(ctx);
        if (x.access || x.words || read_due) {
            // An access starts only on a bus the port owns; until then it
            // holds the pipeline, its count not begun.
            if (!x.bus_owned) {
                x.bus_wait = 1;
                x.access += x.access_first;
                x.access_first = 0;
                x.stall = 1;
                return true;
            }
            // One bus, one access at a time: while the port's own access
            // (a fetch it carries) is under way, this one waits for it.
            if (pipe_port_access_busy(ctx)) {
                x.turn_wait = 1;
                x.access += x.access_first;
                x.access_first = 0;
                x.stall = 1;
                return true;
            }
            // A noted fetch or write goes first, then a transfer's words
            // one at a time; a read due waits after them.
            noted_started = x.access != 0;
            const bool word = !x.access && x.words;
            if (word) x.words--;
            start_wait(ctx, !x.access && !word, x.access ? x.access : word ? 1 : read_due);
        }
    }
    // A noted access that found another's wait under way keeps its turn;
    // a write of the first half waits from the next cycle on.
    x.access = uint8_t((noted_started ? 0 : x.access) + x.access_first);
    x.access_first = 0;
    if (wait_step(ctx)) return true;
    // The wait of a fetch or a write that ends leaves the bus to a read
    // due now, which waits its own count before it is made.
    const uint32_t reads = x.ended && !x.wait_read ? read_waits(ctx) : 0;
    if (reads && x.bus_owned && !pipe_port_access_busy(ctx)) {
        start_wait(ctx, true, reads);
        return wait_step(ctx);
    }
    return false;
}

void pipe_ext_fetch_queued(cycle_ctx *ctx, uint32_t addr) {
    cycle_ext_fetch &f = ctx->sig.ext_fetch;
    if (!cycle_model(cur_dev_state)) return;
    addr &= 0xffff;
    // A free entry, else the older one (its word is dropped: the pipeline
    // never fetched it).
    int k = f.state[0] == 0 ? 0 : f.state[1] == 0 ? 1 : f.age[0] <= f.age[1] ? 0 : 1;
    f.addr[k] = addr;
    f.state[k] = 1;
    f.age[k] = ++f.next_age;
    if (f.next_age == 0xff) {
        // Keep the order in a byte.
        f.age[0] = f.age[0] > f.age[1] ? 2 : 1;
        f.age[1] = 3 - f.age[0];
        f.next_age = 2;
    }
}

bool pipe_ext_fetch_read(cycle_ctx *ctx, uint32_t addr, uint32_t *word) {
    cycle_ext_fetch &f = ctx->sig.ext_fetch;
    addr &= 0xffff;
    for (int k = 0; k < 2; k++) {
        if (!f.state[k] || f.state[k] == 2 || f.addr[k] != addr) continue;
        if (f.state[k] == 3) {
            // The pipeline took the word when it issued the fetch.
            *word = f.word[k];
            f.state[k] = 0;
            return true;
        }
        return false;
    }
    return false;
}

void pipe_ext_fetch_keep(cycle_ctx *ctx, uint32_t addr, uint32_t word) {
    cycle_ext_fetch &f = ctx->sig.ext_fetch;
    addr &= 0xffff;
    for (int k = 0; k < 2; k++) {
        if (f.state[k] != 1 || f.addr[k] != addr) continue;
        f.word[k] = word;
        f.state[k] = 2;
        return;
    }
}

bool pipe_ext_fetch_take(cycle_ctx *ctx, uint32_t addr, uint32_t *pdb) {
    cycle_ext_fetch &f = ctx->sig.ext_fetch;
    addr &= 0xffff;
    int k = -1;
    for (int i = 0; i < 2; i++)
        if ((f.state[i] == 1 || f.state[i] == 2) && f.addr[i] == addr && (k < 0 || f.age[i] < f.age[k])) k = i;
    if (k < 0) return false;
    // An entry queued before this one was fetched ahead of a change of
    // flow: the pipeline never takes its word.
    const int other = k ^ 1;
    if (f.state[other] && f.age[other] < f.age[k]) f.state[other] = 0;
    cycle_ext_signals &x = ctx->sig.ext;
    x.shadow = uint8_t(pipe_ext_wait_cycles(ctx->regs[reg_bcr]));
    if (f.state[k] == 2) {
        *pdb = f.word[k];
        f.state[k] = 0;
        return true;
    }
    // The word moves now, as the fetch is issued; the port's bus cycle
    // for it, under way, reads nothing more.
    x.port_read = 1;
    pipe_fetch_memory(ctx, addr, pdb);
    x.port_read = 0;
    f.word[k] = *pdb;
    f.state[k] = 3;
    return true;
}

void pipe_ext_wait_check(cycle_ctx *ctx) {
    cycle_ext_check &k = ctx->sig.ext_check;
    const bool count = ctx->sig.ext.shadow_on, port = ctx->sig.ext.port_ws;
    const uint32_t now = k.cycle++;
    k.trace_count = (k.trace_count << 1) | count;
    k.trace_port = (k.trace_port << 1) | port;
    // A port run that ended with the cycle before: compared with the
    // count's run that began with it or just before.
    if (!port && k.port_on) {
        k.port_on = 0;
        k.runs_checked++;
        const bool met = k.count_len && !k.count_met && k.count_start <= k.port_start &&
                         k.port_start - k.count_start <= 2;
        const uint32_t count_len = met ? k.count_len : 0;
        if (met) k.count_met = 1;
        if (count_len != k.port_len && k.differences++ == 0) {
            k.diff_cycle = now;
            k.diff_count = count_len;
            k.diff_port = k.port_len;
            k.diff_trace_count = k.trace_count;
            k.diff_trace_port = k.trace_port;
        }
    }
    if (count && !k.count_on) {
        if (k.count_len && !k.count_met) k.uncompared++;
        k.count_met = 0;
        k.count_start = now;
        k.count_len = 0;
    }
    k.count_on = count;
    k.count_len += count;
    if (port) {
        if (!k.port_on) {
            k.port_start = now;
            k.port_len = 0;
        }
        k.port_on = 1;
        k.port_len++;
    }
}

int pipe_ext_wait_check_text(const cycle_ctx *ctx, char *buf, size_t size) {
    const cycle_ext_check &k = ctx->sig.ext_check;
    if (!k.differences)
        return snprintf(buf, size,
                        "port holds compared: %u, none differs from the count; "
                        "count holds the port did not carry: %u",
                        k.runs_checked, k.uncompared);
    char held_count[33], held_port[33];
    for (int i = 0; i < 32; i++) {
        held_count[i] = (k.diff_trace_count >> (31 - i)) & 1 ? '1' : '.';
        held_port[i] = (k.diff_trace_port >> (31 - i)) & 1 ? '1' : '.';
    }
    held_count[32] = held_port[32] = 0;
    return snprintf(buf, size,
                    "port holds compared: %u, differing: %u; first at cycle %u: the port held %u cycles, "
                    "the count %u; by cycle, oldest first: count %s port %s",
                    k.runs_checked, k.differences, k.diff_cycle, k.diff_port, k.diff_count, held_count, held_port);
}
