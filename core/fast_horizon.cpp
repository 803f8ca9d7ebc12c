// How far the current device runs, from where it stands, without any
// chance of stopping: the core's answer to core_support::run_horizon
// (kernel/dev_run.h), which lets devices that do not see each other run
// in stretches while the user still sees the stops of a lock-step run.
//
// A device stops only at a halt check that finds a reason: a marked
// program address as the next pc (address breakpoints, host-I/O entries),
// an instruction that reports (debug, illegal, an illegal program), a
// break from outside.  So the answer is a count of instructions during
// which the next pc provably stays among unmarked addresses whose
// instructions report nothing and take no interrupt:
//
//   do loop     pc inside the innermost hardware loop (sr LF set), whose
//               body [start, la] is straight-line code of the kinds below:
//               the turns left (lc) times the body, less the step that
//               leaves it; a forever loop (FV) has no end
//   idle jump   pc at an unconditional jmp or bra to itself: no end
//
// Body instructions: moves and data ALU operations whose register
// destinations are data registers, whose memory operands are x or y words
// through an address register (or an absolute address) with a linear
// modifier, or with a modulo one and steps by one, and which neither read
// ssh (a pop) nor change an address register but by their own
// post-updates.  Every word such an operand can reach within the answer
// lies in plain memory (no peripheral, external or paged word, so no bus
// access can raise an interrupt request): a linear address register moves
// at most by its updates' sum each turn, and the answer is cut where that
// sweep would leave plain memory; a modulo one stays in its block of
// o + 1 words (the modulus rounded up to a power of two), which must be
// plain as a whole.  Whether a
// request is already pending, and when a group next needs its clock, is
// the caller's look (an interrupt needs one or the other).
#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/fast_cache.h"
#include "core/fast_shapes.h"
#include "core/insn_cond.h"
#include "core/insn_decode.h"
#include "core/insn_kind.h"
#include "core/mem_class_map.h"
#include "kernel/device.h"

#include <algorithm>

namespace {

constexpr uint32_t sr_lf = 0x8000, sr_fv = 0x1000;
// Bodies longer than this are not walked (the answer is then 0).
constexpr uint32_t body_words_most = 4096;

// What the body's memory operands ask of one address register: the sum of
// its updates' sizes over one turn, which ways they go (bit 1 up, bit 2
// down), and how far beside the register an operand reaches (an index, a
// pre-decrement, a displacement).
struct reg_sweep {
    bool used = false;
    int space_mask = 0; // bit 1 x, bit 2 y
    int ways = 0;
    uint32_t step = 0;
    uint32_t reach = 0;
    // A modulo modifier's block mask (fsim_modifier_block), 0 for linear:
    // every address the register takes lies in its block.
    uint32_t block = 0;
    void move(int32_t by) {
        if (by == 0) return;
        ways |= by > 0 ? 1 : 2;
        step += uint32_t(by > 0 ? by : -by);
    }
};

// A 16-bit step as a signed one.
int32_t signed_step(uint32_t v) {
    return int32_t(int16_t(uint16_t(v & 0xffff)));
}

// The size of a step of v on 16 bits, whichever way it goes.
uint32_t step_size(uint32_t v) {
    int32_t s = signed_step(v);
    return uint32_t(s < 0 ? -s : s);
}

bool data_register(int32_t reg) {
    switch (reg) {
    case reg_a:
    case reg_a0:
    case reg_a1:
    case reg_a2:
    case reg_b:
    case reg_b0:
    case reg_b1:
    case reg_b2:
    case reg_x:
    case reg_x0:
    case reg_x1:
    case reg_y:
    case reg_y0:
    case reg_y1:
        return true;
    default:
        return false;
    }
}

// Notes a memory operand of the body; false when it is not one the answer
// can follow.
bool note_memory(const insn_operand &o, const cycle_ctx *c, reg_sweep (&sweeps)[8],
                 uint32_t &fixed_lo, uint32_t &fixed_hi, int &fixed_spaces) {
    // An address update alone (no space: no word is read or written).
    const bool update_only = o.space == ops_none && o.mode != opm_absolute;
    if (o.space != ops_x && o.space != ops_y && !update_only) return false;
    if (o.mode == opm_absolute) {
        uint32_t a = uint32_t(o.value) & 0xffff;
        fixed_lo = std::min(fixed_lo, a);
        fixed_hi = std::max(fixed_hi, a);
        fixed_spaces |= 1 << o.space;
        return true;
    }
    const int n = o.reg - reg_r0;
    if (n < 0 || n > 7) return false;
    reg_sweep &s = sweeps[n];
    if ((c->regs[reg_m0 + n] & 0xffff) != 0xffff) {
        // Modulo: steps by one (or none) keep the register in its block,
        // whatever its offset there; any other step or reach is not
        // followed (nor are reverse carry and the multiple wrap).
        const uint32_t blk = fsim_modifier_block(c->regs[reg_m0 + n]);
        if (blk == fsim_agu || blk == fsim_linear) return false;
        if (o.mode != opm_post_inc && o.mode != opm_post_dec && o.mode != opm_indirect)
            return false;
        s.used = true;
        s.block = blk;
        if (!update_only) s.space_mask |= 1 << o.space;
        return true;
    }
    const int32_t nn = signed_step(c->regs[reg_n0 + n]);
    s.used = true;
    if (!update_only) s.space_mask |= 1 << o.space;
    switch (o.mode) {
    case opm_post_dec_n:
        s.move(-nn);
        break;
    case opm_post_inc_n:
        s.move(nn);
        break;
    case opm_post_dec:
        s.move(-1);
        break;
    case opm_post_inc:
        s.move(1);
        break;
    case opm_indirect:
        break;
    case opm_indexed_n:
        s.reach = std::max(s.reach, step_size(uint32_t(nn)));
        break;
    case opm_pre_dec:
        s.move(-1);
        s.reach = std::max(s.reach, 1u);
        break;
    case opm_displaced:
        s.reach = std::max(s.reach, step_size(uint32_t(o.value)));
        if (!o.no_update) s.move(signed_step(uint32_t(o.value)));
        break;
    default:
        return false;
    }
    return true;
}

// Whether an operand of a transfer is one a body may have: a source that
// is not ssh, a destination that is a data register, or a memory word.
bool note_transfer(const insn_operand &o, bool destination, const cycle_ctx *c,
                   reg_sweep (&sweeps)[8], uint32_t &fixed_lo, uint32_t &fixed_hi,
                   int &fixed_spaces) {
    switch (o.mode) {
    case opm_none:
    case opm_immediate:
        return !destination || o.mode == opm_none;
    case opm_register:
        if (destination) return data_register(o.reg);
        return o.reg > 0 && o.reg < core_table_rows && o.reg != reg_ssh;
    default:
        return note_memory(o, c, sweeps, fixed_lo, fixed_hi, fixed_spaces);
    }
}

bool body_kind(const decoded_insn &d) {
    if (d.kind == insn_none || d.kind == insn_nop) return true;
    return d.kind >= insn_abs && d.kind <= insn_tst;
}

// The plain words on either side of addr in a space, each counted up to
// `most` (not round the space's ends), or false when addr itself is not
// plain.
bool plain_around(int32_t space, uint32_t addr, uint32_t most, uint32_t &below,
                  uint32_t &above) {
    if (!core_mem_plain_block(space, addr)) return false;
    constexpr uint32_t block = 1u << class_block_bits;
    uint32_t first = addr & ~(block - 1);
    while (addr - first < most && first >= block && core_mem_plain_block(space, first - block))
        first -= block;
    uint32_t end = (addr | (block - 1)) + 1; // one past the last plain word
    while (end - addr <= most && end <= 0xffff && core_mem_plain_block(space, end))
        end += block;
    below = std::min(addr - first, most);
    above = std::min(end - addr - 1, most);
    return true;
}

// The turns after the one under way for which every word a register's
// operands reach stays in plain memory, up to `wanted`; -1 when even the
// turn under way may leave it.  A register whose updates all go one way
// sweeps that way only.
int64_t sweep_turns(const reg_sweep &s, uint32_t r, uint32_t wanted) {
    if (s.block) {
        // The block the register stays in: o + 1 words from r's offset 0.
        const uint32_t first = r & 0xffff & ~s.block, last = first + s.block;
        constexpr uint32_t size = 1u << class_block_bits;
        for (int32_t space : {int32_t(ops_x), int32_t(ops_y)})
            if (s.space_mask & (1 << space))
                for (uint32_t f = first & ~(size - 1); f <= last; f += size)
                    if (!core_mem_plain_block(space, f)) return -1;
        return wanted;
    }
    int64_t turns = wanted;
    // The room that `wanted` turns need: no look beyond it.
    const uint64_t need = (uint64_t(wanted) + 1) * s.step + s.reach + 1;
    const uint32_t most = uint32_t(std::min<uint64_t>(need, 0x10000));
    for (int32_t space : {int32_t(ops_x), int32_t(ops_y)}) {
        if (!(s.space_mask & (1 << space))) continue;
        uint32_t below, above;
        if (!plain_around(space, r & 0xffff, most, below, above)) return -1;
        if (below < s.reach || above < s.reach) return -1;
        if (s.step == 0) continue;
        uint32_t room = s.ways == 1 ? above : s.ways == 2 ? below : std::min(below, above);
        // The rest of the turn under way and `t` more move the register by
        // at most (t + 1) * step, and an operand reaches `reach` beyond it.
        int64_t t = int64_t((room - s.reach) / s.step) - 1;
        if (t < 0) return -1;
        turns = std::min(turns, t);
    }
    return turns;
}

// An unconditional jump or branch of the entry at pc to pc itself.
bool jumps_to_itself(const fsim_entry &e, uint32_t pc) {
    const decoded_insn &d = e.insn->d;
    if (d.cond != cc_always) return false;
    const insn_operand &t = d.move_operand[2];
    if (t.space != ops_none || (t.mode != opm_absolute && t.mode != opm_immediate)) return false;
    if (d.kind == insn_jmp) return (uint32_t(t.value) & 0xffff) == pc;
    if (d.kind == insn_bra) return ((uint32_t(t.value) + pc) & 0xffff) == pc;
    return false;
}

} // namespace

uint32_t fsim_run_horizon(const dev_fast_plan &plan, uint32_t most) {
    dev_state *st = cur_dev_state;
    if (most == 0 || !st || !core_bind_current()) return 0;
    cycle_ctx *c = core_cur.ctx;
    // Whatever runs the steps, the next ones are the program's.
    if (!fsim_steps_plain(st, c)) return 0;
    fsim_cache *cc = fsim_cache_for(st, c);
    if (!cc) return 0;
    fsim_cache_mark(*cc, plan);
    const uint32_t pc = c->next_pc;
    const uint32_t *regs = c->regs;
    const uint32_t sr = regs[reg_sr];
    if (pc > 0xffff) return 0;
    {
        fsim_entry &e = fsim_cache_entry(*cc, c, pc);
        if (e.tier != fsim_tier_driver && !e.mark && jumps_to_itself(e, pc) && st->pc == pc)
            return most;
    }
    // A loop's steps are the tight loop's to count (its words as the cache
    // holds them, no patch, the pc words agreeing).
    if (!fsim_core_ready(st, c) || !(sr & sr_lf)) return 0;
    const uint32_t la = regs[reg_la] & 0xffff, lc = regs[reg_lc] & 0xffff;
    const uint32_t start = c->ssh_stack[regs[reg_sp] & 0xf] & 0xffff;
    if (start > la || pc < start || pc > la || la - start >= body_words_most) return 0;
    if (lc == 0 && !(sr & sr_fv)) return 0;

    reg_sweep sweeps[8];
    uint32_t fixed_lo = 0xffff, fixed_hi = 0;
    int fixed_spaces = 0;
    uint32_t count = 0, at_pc = ~0u;
    uint32_t a = start;
    while (a <= la) {
        fsim_entry &e = fsim_cache_entry(*cc, c, a);
        if (e.tier == fsim_tier_driver || e.mark || e.length == 0) return 0;
        const decoded_insn &d = e.insn->d;
        if (!body_kind(d)) return 0;
        for (const insn_operand &o : d.alu_operand)
            if (o.mode != opm_none && o.mode != opm_immediate &&
                !(o.mode == opm_register && data_register(o.reg)))
                return 0;
        for (int i = 0; i < 4; i++)
            if (!note_transfer(d.move_operand[i], i & 1, c, sweeps, fixed_lo, fixed_hi, fixed_spaces))
                return 0;
        if (a == pc) at_pc = count;
        count++;
        a += e.length;
    }
    if (a != la + 1 || at_pc == ~0u) return 0;
    for (int32_t space : {int32_t(ops_x), int32_t(ops_y)})
        if (fixed_spaces & (1 << space))
            for (uint32_t f = fixed_lo & ~((1u << class_block_bits) - 1); f <= fixed_hi;
                 f += 1u << class_block_bits)
                if (!core_mem_plain_block(space, f)) return 0;

    // Turns left after the one under way, as the count and the sweeps allow
    // (no more than `most` steps need).
    const uint64_t left = sr & sr_fv ? ~0ull : uint64_t(lc - 1);
    uint64_t turns = std::min<uint64_t>(left, most / count + 1);
    for (int n = 0; n < 8; n++) {
        if (!sweeps[n].used) continue;
        int64_t t = sweep_turns(sweeps[n], regs[reg_r0 + n], uint32_t(turns));
        if (t < 0) return 0;
        turns = std::min<uint64_t>(turns, uint64_t(t));
    }
    // The steps of this turn, then whole turns; the very last step leaves
    // the body (its next pc may be marked), so it is not counted.
    uint64_t calls = uint64_t(count - at_pc) + turns * count;
    if (turns == left) calls -= 1;
    return uint32_t(std::min<uint64_t>(calls, most));
}
