// One step of the fast simulator (`pipe_run_instruction`): interrupt
// arbitration and re-fetch, decode, address updates, repeat and loop-end
// control, the kind's handler, interrupt entry, the stack extension, the
// commit of the deferred register writes and the cycle accounting.
//
// Interrupt vectors are offsets from vba, as the arbitration reports them:
// a request is entered at vba + offset when the offset is even and below
// 255.  A fast interrupt runs the two words there and returns as soon as
// the pc has moved past the second; a jsr or bsr in the first word makes
// it a long interrupt that ends with rti.
#include "pipeline/sim_mode.h"
#include "core/agu.h"
#include "core/alu_exec.h"
#include "core/core_regs_bind.h"
#include "core/fast_sim.h"
#include "core/fast_step_parts.h"
#include "core/insn_check.h"
#include "core/pipe_regs.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_ws.h"

namespace {

// The post-update of a move operand's address register, if it has one.
bool post_update(const insn_operand &op, fsim_update &u) {
    if (op.no_update) return false;
    u = {.n = uint8_t(uint32_t(op.reg - reg_r0) & 7), .by_n = 0, .subtract = 0, .before = 1};
    switch (op.mode) {
    case opm_post_dec_n:
        u.by_n = 1;
        u.subtract = 1;
        return true;
    case opm_post_inc_n:
        u.by_n = 1;
        return true;
    case opm_post_dec:
        u.subtract = 1;
        return true;
    case opm_pre_dec:
        u.subtract = 1;
        u.before = 0;
        return true;
    case opm_post_inc:
        return true;
    default:
        return false;
    }
}

} // namespace

uint32_t fsim_decode_kept(fsim_insn &in, cycle_ctx *c, uint32_t w1, uint32_t w2) {
    in.d.opcode = int32_t(w1);
    in.d.ext_word = int32_t(w2);
    uint32_t flags = 0;
    core_decode_insn(in.d, c->regs[reg_sr], c->regs[reg_omr], &flags);
    in.updates = 0;
    for (int i = 0; i < 4; i++) {
        in.update[i] = {};
        if (post_update(in.d.move_operand[i], in.update[i])) in.updates |= 1u << i;
    }
    for (int t = 0; t < 2; t++) {
        const insn_operand &src = in.d.move_operand[2 * t];
        const insn_operand &dst = in.d.move_operand[2 * t + 1];
        if (src.mode == opm_none || dst.mode == opm_none)
            in.move_src[t] = fsim_src_none;
        else if (in.updates & (1u << 2 * t))
            in.move_src[t] = src.space != ops_none ? fsim_src_memory : fsim_src_address;
        else if (src.mode == opm_register)
            in.move_src[t] = fsim_src_register;
        else
            in.move_src[t] = fsim_src_operand;
        if (in.updates & (2u << 2 * t))
            in.move_dst[t] = fsim_dst_memory;
        else if (dst.mode == opm_register && uint32_t(dst.reg) < uint32_t(core_reg_words) &&
                 (pipe_reg_traits[dst.reg] & pipe_trait_data_word))
            in.move_dst[t] = fsim_dst_word;
        else if (dst.mode == opm_register)
            in.move_dst[t] = fsim_dst_register;
        else
            in.move_dst[t] = fsim_dst_operand;
        if (src.mode >= opm_post_dec_n && src.mode <= opm_displaced && src.space != ops_none &&
            dst.mode >= opm_post_dec_n && dst.mode <= opm_displaced && dst.space != ops_none)
            in.move_src[t] = fsim_src_ram_word;
    }
    auto up = [&](int i) {
        const fsim_update &u = in.update[i];
        return !u.by_n && !u.subtract && u.before;
    };
    in.up_pair = in.updates == 0b0101 && up(0) && up(2);
    core_alu_decode(w1, in.alu);
    in.alu_plain = core_alu_plain(in.alu);
    if (!(in.d.flags & insn_flag_alu))
        in.alu_path = fsim_alu_none;
    else if (in.d.form == insn_if || in.d.form == insn_ifu)
        in.alu_path = fsim_alu_cond;
    else if (in.alu_plain)
        in.alu_path = uint8_t(fsim_alu_plain + core_alu_plain_form(in.alu));
    else
        in.alu_path = fsim_alu_decoded;
    in.length = (in.d.flags & insn_flag_two_word) ? 2 : 1;
    in.handler = fsim_kept_handler(in);
    in.base_extra = pipe_base_extra(in.d); // what pipe_ws_accumulate adds
    return flags;
}

namespace {

uint32_t read_program(uint32_t addr) {
    uint32_t pins;
    if (pipe_fetch_from_pins(addr & 0xffff, &pins)) return pins;
    uint32_t buf[2] = {0, 0};
    core_mem_read(space_p, addr & 0xffff, buf);
    return buf[0] & 0xffffff;
}

// Decoded instructions kept by word, as the decode memo keeps them (a
// decode depends on the word, the following word when the instruction takes
// it, omr PCD and the derivative), with what the step derives from them.
struct step_memo {
    uint32_t key; // word | pcd << 24 (~0u: empty)
    uint32_t derivative;
    int32_t ext_word;
    uint32_t illegal_flags; // what the decode added to the illegal-program flags
    fsim_insn insn;
};
constexpr int step_memo_bits = 9;
step_memo step_memos[1 << step_memo_bits];
// Every record starts empty: no word and pcd give ~0u.
[[maybe_unused]] const bool step_memos_emptied = [] {
    for (step_memo &m : step_memos)
        m.key = ~0u;
    return true;
}();

// A decode memo miss: the memo record m filled for words w1, w2.  Out of
// line, so that the step's hit path keeps its registers.
__attribute__((noinline, cold)) const fsim_insn &decode_fill(cycle_ctx *c, step_memo &m,
                                                             uint32_t key, uint32_t derivative,
                                                             uint32_t w1, uint32_t w2) {
    uint32_t flags = fsim_decode_kept(m.insn, c, w1, w2);
    c->illegal_program_flags |= flags;
    m.key = key;
    m.derivative = derivative;
    m.ext_word = int32_t(w2);
    m.illegal_flags = flags;
    return m.insn;
}

// The instruction of words w1, w2 as core_decode_insn decodes it (its
// illegal-program flags added to the context's), with the two words stored
// as the caller gave them.
inline __attribute__((always_inline)) const fsim_insn &decode_step(cycle_ctx *c, uint32_t w1,
                                                                   uint32_t w2) {
    uint32_t op = w1 & 0xffffff;
    uint32_t key = op | ((c->regs[reg_omr] & omr_pcd) ? 0x1000000u : 0);
    uint32_t derivative = cur_dev_type ? cur_dev_type->deriv_bit : 0;
    uint32_t h = (op * 0x9e3779b1u) >> (32 - step_memo_bits);
    step_memo &m = step_memos[h];
    fsim_insn &in = m.insn;
    if (m.key == key && m.derivative == derivative &&
        (!(in.d.flags & insn_flag_two_word) || m.ext_word == int32_t(w2))) {
        in.d.opcode = int32_t(w1);
        in.d.ext_word = int32_t(w2);
        c->illegal_program_flags |= m.illegal_flags;
        return in;
    }
    return decode_fill(c, m, key, derivative, w1, w2);
}

// The address unit's update of r by offset under modifier m, for the steps
// that fsim_step_address leaves to it; out of line, so that the common
// update keeps its registers.
__attribute__((noinline)) uint32_t agu_update(uint32_t r, uint32_t offset, uint32_t m,
                                              int subtract) {
    uint32_t updated = 0;
    dis_agu_add(r, offset, m, subtract, &updated, 1);
    return updated & 0xffff;
}

// The last value seen in each modifier register whose step by one is done
// here, with its fsim_modifier_block (never fsim_agu), kept by the value
// itself, so never stale: a loop steps through the same modifier again and
// again.  ~0u starts them: a linear modifier by its low 16 bits.
struct modifier_memo {
    uint32_t m;
    uint32_t block;
};
modifier_memo modifier_memos[8] = {{~0u, fsim_linear}, {~0u, fsim_linear}, {~0u, fsim_linear},
                                   {~0u, fsim_linear}, {~0u, fsim_linear}, {~0u, fsim_linear},
                                   {~0u, fsim_linear}, {~0u, fsim_linear}};

// The step by one of r under modifier m of address register n when the
// memo does not hold m: remembered unless the address unit does it.
__attribute__((noinline)) uint32_t stepped_apart(uint32_t n, uint32_t r, uint32_t m, int subtract) {
    uint32_t block = fsim_modifier_block(m);
    if (block == fsim_agu) return agu_update(r, 1, m, subtract);
    modifier_memos[n] = {m, block};
    return fsim_step_in_block(r, m, block, subtract);
}

// Address register n's post-update from its value r, by its n register or
// by one, up or down: the step by one inline, the rest through the address
// unit.
inline uint32_t updated_address(const uint32_t *regs, uint32_t n, uint32_t r, bool by_n,
                                int subtract) {
    uint32_t m = regs[reg_m0 + n];
    if (by_n) return agu_update(r, regs[reg_n0 + n], m, subtract);
    const modifier_memo &mm = modifier_memos[n];
    if (mm.m == m) return fsim_step_in_block(r, m, mm.block, subtract);
    return stepped_apart(n, r, m, subtract);
}
inline uint32_t post_updated(const uint32_t *regs, const fsim_update &u, uint32_t n, uint32_t r) {
    return updated_address(regs, n, r, u.by_n, u.subtract);
}
inline uint32_t stepped_up(const uint32_t *regs, uint32_t n, uint32_t r) {
    return updated_address(regs, n, r, false, 0);
}

void update_addresses_apart(cycle_ctx *c, const fsim_insn &in, uint32_t todo);

// The post-update of each move operand's address register, as
// pipe_updated_address computes it, from one read of the register that also
// gives the operand's effective address (the register before the update, or
// after it for -(Rn)); writes are deferred, so a later read would see the
// same value.  Flattened, so that the step by one is compiled in here
// rather than called.
inline __attribute__((always_inline, flatten)) void update_addresses(cycle_ctx *c,
                                                                     const fsim_insn &in) {
    uint32_t todo = in.updates;
    if (!todo) return;
    int queued = pipe_queue.count;
    if (queued <= pipe_queue_size - 4) {
        // Room for every update: the queue entries are written in place, with
        // the register file and its flags and masks in hand (the binding's
        // context is c).
        uint32_t *regs = c->regs;
        uint32_t *flags = pipe_binding.flags;
        const uint32_t *masks = pipe_binding.masks;
        pipe_queue_entry *e = pipe_queue.entry + queued;
        auto update = [&](int i) __attribute__((always_inline)) {
            const fsim_update u = in.update[i];
            uint32_t n = u.n & 7u;
            uint32_t code = reg_r0 + n;
            flags[code] |= reg_mark_read; // marks the read for breakpoints
            uint32_t r = regs[code] &= masks[code];
            uint32_t updated = post_updated(regs, u, n, r);
            *e++ = {code, updated};
            fsim_cur.ea[i] = u.before ? r & 0xffff : updated;
        };
        if (in.up_pair) {
            // The same for two steps up by one, their shape known.
            auto up = [&](int i) __attribute__((always_inline)) {
                uint32_t n = in.update[i].n & 7u;
                uint32_t code = reg_r0 + n;
                flags[code] |= reg_mark_read;
                uint32_t r = regs[code] &= masks[code];
                *e++ = {code, stepped_up(regs, n, r)};
                fsim_cur.ea[i] = r & 0xffff;
            };
            up(0);
            up(2);
            pipe_queue.count = queued + 2;
            return;
        } else if (todo == 0b0101) {
            // Both transfers' sources (the parallel reads of x and y), in
            // the order of the loop below.
            update(0);
            update(2);
        } else {
            do {
                int i = __builtin_ctz(todo);
                todo &= todo - 1;
                update(i);
            } while (todo);
        }
        pipe_queue.count = int(e - pipe_queue.entry);
        return;
    }
    update_addresses_apart(c, in, todo);
}

// update_addresses with the queue nearly full: each update is queued on its
// own, as the queue takes it.
__attribute__((noinline, cold)) void update_addresses_apart(cycle_ctx *c, const fsim_insn &in,
                                                            uint32_t todo) {
    while (todo) {
        int i = __builtin_ctz(todo);
        todo &= todo - 1;
        const fsim_update &u = in.update[i];
        uint32_t r = pipe_read_rn(u.n); // marks the read for breakpoints
        uint32_t updated = post_updated(c->regs, u, u.n & 7u, r);
        pipe_write_rn(u.n, updated);
        fsim_cur.ea[i] = u.before ? r & 0xffff : updated;
    }
}

// Whether a move of the instruction reads ssh (which pops the stack).
bool pops_ssh(const decoded_insn &d) {
    for (int i = 0; i < 4; i += 2)
        if (d.move_operand[i].mode == opm_register && d.move_operand[i].reg == reg_ssh) return true;
    return false;
}

// Returns the words from la to the next pc (1, or 2 with la at the
// first word of a two-word instruction) when the loop ends after the
// instruction's own moves: a pop of ssh in the loop's last instruction is
// made first (the loop's entries lie under a word the body pushed and
// pops there).  0 otherwise.
inline __attribute__((always_inline)) int
repeat_and_loop_control(cycle_ctx *c, const decoded_insn &d, dev_state *st) {
    if (c->rep_active == 1) {
        uint32_t lc = c->regs[reg_lc];
        if (lc == 1) {
            pipe_store_now(reg_lc, c->saved_lc);
            c->rep_active = 0;
        } else {
            pipe_store_now(reg_lc, lc - 1);
            c->next_pc = c->insn_pc;
            if (st) st->run_flags |= run_rep_done;
            return 0; // the loop end is looked at once the repeat is done
        }
    }
    if (c->rep_active != 0 || !(c->regs[reg_sr] & fsim_sr_lf)) return 0;
    // The pass ends at the instruction that holds la in any of its words:
    // the sequencer compares the address of each fetch with la, so la at
    // the first word of a two-word instruction turns the loop there too
    // (the instruction runs whole, its extension word included).  Testing
    // the last word alone would run on past la with the loop still active.
    // The last pass goes on after the whole instruction.
    const uint32_t la = pipe_read_register(reg_la);
    const bool two = d.flags & insn_flag_two_word;
    const bool at_first = two && (fsim_cur.pc & 0xffffff) == la;
    if (!at_first && (!two || ((fsim_cur.pc + 1) & 0xffffff) != la) && (fsim_cur.pc & 0xffffff) != la) return 0;
    uint32_t lc = c->regs[reg_lc];
    if (lc == 1 && !(c->regs[reg_sr] & fsim_sr_fv)) {
        if (pops_ssh(d)) return at_first ? 2 : 1;
        pipe_loop_end(at_first ? 2 : 1);
    } else {
        pipe_write_register(reg_lc, lc - 1);
        // The instruction's own pop of ssh comes first: the loop goes back
        // to the start the top holds after it (a word the body pushed and
        // pops here is not the loop's start).
        uint32_t sp = c->regs[reg_sp];
        if (pops_ssh(d)) sp--;
        c->next_pc = c->ssh_stack[sp & 0xf];
    }
    return 0;
}

inline __attribute__((always_inline)) void enter_interrupt(cycle_ctx *c, const decoded_insn &d) {
    if (!c->sig.irq_take) {
        c->irq_entered = 0;
        return;
    }
    if (c->irq_entered == 1) {
        c->irq_entered = 0;
        return;
    }
    // A repeat under way (rep and the runs of its instruction) and a fast
    // interrupt's two words are not interrupted: the request stays pending
    // until the last run, or the return, has completed.  (Entered between
    // the two words, a second request would return to the first one's
    // second word and lose its return address; entered between runs, its
    // vector's first word would take over the rest of the count.)  trap's
    // own request is no pending one: it is not kept for later.
    // (Only while the repeat or the two words truly go on: a rep at a
    // loop's last word whose loop turns back to it, or a vector whose
    // first word jumps away, leaves nothing to protect.)
    const uint32_t at = fsim_cur.pc & 0xffffff;
    const bool repeat_goes_on =
        c->rep_active == 1 && c->next_pc == (d.kind == insn_rep ? (at + 1) & 0xffffff : at);
    // (The step of either word: behind the second, or behind a two-word
    // first one, the fast interrupt returns in this very step, and an
    // entry here would take the word after the vector as its return.)
    const uint32_t vec = c->irq_offset & 0xffff;
    const bool in_fast_words = c->irq_fast == 1 && c->irq_long == 0 &&
                               ((at & 0xffff) == vec || (at & 0xffff) == ((vec + 1) & 0xffff));
    // trap is entered under way of a repeat, but not as either of the
    // fast interrupt's words: its vector would return into them and the
    // interrupt's own return would be lost (at the first word the step
    // right after the entry takes nothing, above).
    if (in_fast_words || (d.kind != insn_trap && repeat_goes_on)) return;
    uint32_t offset = c->arb_vector;
    if (offset >= 255 || (offset & 1)) return;
    c->irq_pend_a = pipe_clear_vector_flag(c->irq_pend_a, offset);
    c->irq_pend_b = pipe_clear_vector_flag_ext(c->irq_pend_b, offset);
    c->irq_entered = 1;
    c->irq_fast = 1;
    c->irq_long = 0;
    c->irq_saved_source = c->arb_source;
    c->irq_saved_vector = c->arb_vector;
    pipe_ack_irq(c);
    c->irq_new_level = c->arb_level;
    c->irq_return_pc = c->next_pc;
    c->next_pc = (c->regs[reg_vba] + offset) & 0xffff;
    // (the vector's address: a vba that the interrupted instruction writes
    // lands after the entry and moves neither the vector nor its return)
    c->irq_offset = c->next_pc;
    if (d.kind == insn_wait || d.kind == insn_stop) c->irq_return_pc += 1;
}

// The stack error: raised once, in the step in which it sets in (sp's SE
// bit without the stack extension, omr's underflow or overflow flag with
// it; omr as the step keeps it: SEN $1000, EUN $200, EOV $400).  True in
// that step.  The edge memory is the step's own, in both modes (a
// debugger's write of sp or omr that sets the error in raises it behind
// the next step).
inline __attribute__((always_inline)) bool stack_error_edge(cycle_ctx *c) {
    const uint32_t omr = c->regs[reg_omr];
    const bool cond = (!(omr & 0x1000) && (c->regs[reg_sp] & 0x10)) || (omr & 0x600);
    const bool raised = cond && !(c->stack_step & stack_step_seen);
    c->stack_step = cond ? c->stack_step | stack_step_seen : c->stack_step & ~stack_step_seen;
    return raised;
}

// Fast mode: the stack error is the instruction's own exception, entered
// right behind the instruction that pushed past the top or pulled from
// the empty stack (as trap is), above any mask and before any request the
// step's arbitration took at the same boundary: exceptions outrank every
// request, and the other one stays pending, taken once the vector's words
// have run.  Where nothing may come behind the instruction (a repeat going
// on, a fast interrupt's words, the step right after an entry) the request
// stays pending and the arbitration of a later step takes it at the first
// boundary that allows one.  A long interrupt's call at the vector is an
// instruction of its own: the vector comes right behind it (its return the
// call's target), as the cycle model enters it.
__attribute__((noinline, cold)) void stack_error_fast(cycle_ctx *c, uint32_t entered_before) {
    c->irq_pend_a |= 0x2;
    if (entered_before == 1) {
        if (c->irq_long != 1) return;
        c->irq_entered = 0;
    }
    c->arb_vector = 0x02;
    c->arb_level = 3;
    c->arb_source = 0;
    c->sig.irq_take = 1;
}

// Mode 0: the same boundary.  The step notes the vector as entered behind
// it (the return address is its next pc) and the core restarts the cycle
// model at the vector as the cycle ends, the instructions fetched behind
// this one dropped; behind a repeat going on or inside the words of the
// cycle model's fast interrupt it waits for the next step that allows it.
__attribute__((noinline, cold)) void stack_error_model(cycle_ctx *c, const decoded_insn &d) {
    const uint32_t at = fsim_cur.pc & 0xffff;
    const bool repeat_goes_on =
        c->rep_active == 1 && c->next_pc == (d.kind == insn_rep ? (at + 1) & 0xffffff : at);
    const uint32_t vec = c->irq_vec_entry & 0xffff;
    const bool in_vector_words =
        (c->irq_ret_pending & irq_ret_state) != 0 && (at == vec || at == ((vec + 1) & 0xffff));
    if (repeat_goes_on || in_vector_words) {
        c->stack_step |= stack_step_waiting;
        return;
    }
    c->stack_step = (c->stack_step & stack_step_seen) | stack_step_restart |
                    (c->next_pc & 0xffff) << stack_step_return_shift;
}

// A debug instruction whose condition holds stops the core.  Where it
// is the instruction that a repeat runs again or the last of a loop, the
// stop comes before the run or turn that it ends is counted: the core
// stops before it, as a breakpoint at its address would (nothing of it is
// done, no cycles are charged, the pc stays at it), and the next step
// there runs it without stopping.  A repeated debug thus stops at every
// run with lc as that run finds it, and one at la with lc as the pass
// finds it.  Elsewhere it runs and the core stops after it.  Any other
// step ends the stand at it.  True when the core stopped before it.
__attribute__((noinline, cold)) bool debug_step(const decoded_insn &d, cycle_ctx *c,
                                                dev_state *st, uint32_t pc, bool fast) {
    const uint32_t at = pc & cycle_debug_addr;
    const uint32_t stand = c->debug_resume;
    c->debug_resume = 0;
    if (d.kind != insn_debug || ((stand & cycle_debug_at) && (stand & cycle_debug_addr) == at) ||
        !fsim_cond(d))
        return false;
    const bool ends_run_or_turn =
        c->rep_active == 1 ||
        (c->rep_active == 0 && (c->regs[reg_sr] & fsim_sr_lf) && pipe_read_register(reg_la) == at);
    if (!ends_run_or_turn) {
        if (st) st->run_flags |= run_stop_requested;
        return false;
    }
    // In mode 0 the cycle model has gone on past the word: it is restarted
    // at it when the device has stopped (core_run_stopped).
    c->debug_resume = cycle_debug_at | at | (fast ? 0 : cycle_debug_restart);
    c->next_pc = at;
    if (c->pending_writes.count | c->write_log.count) {
        c->write_log = c->pending_writes;
        c->pending_writes.count = 0;
    }
    if (fast) {
        c->insn_pc = at;
        c->regs[reg_pc] = at;
        c->lat.cm_pc = at;
        c->lat.cm_fetch = at;
        st->pc = at & 0xffff;
    }
    if (st) st->run_flags |= run_stop_requested | run_insn_done;
    return true;
}

// The step from its decode on: the illegal-opcode check, the next pc, the
// address updates, repeat and loop-end control, the handler, interrupt
// entry, the stack extension, the commit of the deferred writes and (in
// fast mode) the cycle accounting and the pc hand-off.
// `fetch`: the tight loop's wait states of fetches (Fast), or null.
template <bool Fast, bool Held = false>
inline __attribute__((always_inline)) void step_body(const fsim_insn &in, cycle_ctx *c,
                                                     dev_state *st, uint32_t pc,
                                                     fsim_fetch_ws *fetch = nullptr) {
    const decoded_insn &d = in.d;
    // The illegal-opcode check is of the instruction executed, in both
    // models: the run stops once illegal has completed and its vector is
    // entered, not at the completion before it (where the cycle model
    // reports illegal's address as the pc).
    const int illegal = d.kind == insn_illegal;
    if (illegal && st && !Held) st->run_flags |= run_illegal_opcode;

    c->next_pc = Held ? pc : (pc + in.length) & 0xffffff;
    // A bit-test call as the vector's first word: the fast interrupt ends
    // with it wherever it jumps (a routine below the vector is not run
    // either).
    bool cut_call = false;
    if constexpr (Held) {
    } else if (Fast) {
        if (c->irq_fast == 1 && c->irq_long == 0) {
            if (d.kind == insn_jsr || d.kind == insn_bsr) {
                c->irq_long = 1;
            } else if ((d.kind == insn_jsclr || d.kind == insn_jsset || d.kind == insn_bsclr ||
                        d.kind == insn_bsset) &&
                       (pc & 0xffff) == (c->irq_offset & 0xffff)) {
                cut_call = true;
            } else if ((d.flags & insn_flag_two_word) &&
                       (pc & 0xffff) == ((c->irq_offset + 1) & 0xffff)) {
                // A two-word instruction as the vector's second word would
                // run past the two words an interrupt fetches: refused
                // (the run stops after it with the restricted-instruction
                // message, in both modes).
                c->illegal_program_flags |= illegal_vector_insn;
            }
        }
    } else if (!c->irq_long) {
        // (a call at an interrupt's vector keeps where the cycle model's
        // interrupt came in)
        c->irq_return_pc = 0;
    }
    pipe_stack_request_clear();
    update_addresses(c, in);
    const int end_after = Held ? 0 : repeat_and_loop_control(c, d, st);

    if (in.handler) in.handler(in);
    if (end_after) pipe_loop_end(end_after);

    if constexpr (Fast && !Held) {
        // (The stack error's edge before the entry: pushes, pops and the
        // writes of sp and omr are in already; only the deferred registers
        // wait for the queue.)
        if (__builtin_expect(stack_error_edge(c), 0)) stack_error_fast(c, c->irq_entered);
        enter_interrupt(c, d);
    }
    int ext_count = 0, ext_dir = 0;
    pipe_stack_request(&ext_count, &ext_dir);
    if (ext_count) pipe_stack_extension_transfer(ext_count, ext_dir, Fast);
    if (pipe_queue.count) {
        pipe_apply_write_queue();
    } else {
        pipe_queue_reset(); // what the apply does with nothing queued
    }

    if constexpr (!Fast) {
        c->stack_step &= ~stack_step_entered;
        if (stack_error_edge(c) || (c->stack_step & stack_step_waiting)) stack_error_model(c, d);
    }

    if (c->pending_writes.count | c->write_log.count) { // both counts in one test
        c->write_log = c->pending_writes;
        c->pending_writes.count = 0;
    }

    if constexpr (Held) {
        c->insn_pc = c->next_pc;
        c->regs[reg_pc] = c->next_pc;
        c->lat.cm_pc = c->next_pc;
        c->lat.cm_fetch = c->next_pc;
        st->pc = c->next_pc & 0xffff;
        return;
    } else if (Fast) {
        if (fetch)
            c->lat.ws_total += fsim_fetch_wait_states(*fetch, c, c->next_pc);
        else
            pipe_external_wait_states(c, space_p, c->next_pc);
        // pipe_ws_accumulate with the kept base count.
        uint32_t n = c->lat.ws_total += in.base_extra;
        if (c->irq_fast == 1 && c->irq_long == 0 &&
            (c->next_pc > c->irq_offset + 1 || cut_call)) {
            c->next_pc = c->irq_return_pc;
            c->arb_source = c->irq_saved_source;
            c->arb_vector = c->irq_saved_vector;
            c->irq_fast = 0;
            c->irq_long = 0;
        }
        st->cycle_count += n;
        c->insn_pc = c->next_pc;
        c->regs[reg_pc] = c->next_pc;
        c->lat.cm_pc = c->next_pc;
        c->lat.cm_fetch = c->next_pc;
        st->pc = c->next_pc & 0xffff;
    }
    if (st) {
        st->run_flags |= run_insn_done;
        st->insn_count++;
    }
}

// The step in fast mode (Fast: st is the current device's state) or in
// the cycle model's lockstep (st may be null); one copy for each, so that
// neither tests the mode again.  Held: a fast-mode step of words fed from
// outside while the core is held in debug mode (pipe_run_override): no
// interrupt, repeat or loop control, no cycles, and only a jump moves the
// pc; its own copy, so the program's steps never test for it.
template <bool Fast, bool Held = false>
void run_step(const pipe_step_args &args, cycle_ctx *c, dev_state *st) {
    static_assert(Fast || !Held);
    if (Fast && !st) __builtin_unreachable();
    fsim_cur.ctx = c;
    fsim_cur.fast = Fast;

    uint32_t w1 = args.word1, w2 = args.word2;
    uint32_t pc;
    if constexpr (Held) {
        c->sig.irq_take = 0;
        pipe_ws_reset(c);
        pc = c->next_pc;
        c->regs[reg_pc] = pc;
        st->pc = pc & 0xffff;
        c->lat.cm_pc = pc;
        c->sig.wide_access = 0;
    } else if (Fast) {
        uint32_t latched, level; // written by the arbitration, not read here
        c->sig.irq_take = uint8_t(pipe_arbitrate_irq(c, &latched, &level));
        pipe_ws_reset(c);
        pc = c->next_pc;
        // The wrapper stored the reported pc in the pc register and st->pc;
        // when that is pc, both hold it already.
        if (c->regs[reg_pc] != pc || args.addr != pc) {
            w1 = read_program(pc);
            w2 = read_program(pc + 1);
            c->regs[reg_pc] = pc;
            st->pc = pc & 0xffff;
        }
        c->lat.cm_pc = pc;
        c->sig.wide_access = 0;
    } else {
        c->irq_long = args.irq_long;
        c->irq_fast = 0;
        c->irq_entered = 1;
        c->irq_new_level = args.irq_level;
        c->irq_return_pc = args.irq_return;
        pc = args.addr;
    }
    fsim_cur.pc = pc;
    c->insn_pc = pc; // pipe_write_register(reg_pc, pc): pc is stored as the instruction's pc

    const fsim_insn &in = decode_step(c, w1, w2);
    // (The tight loop's kept steps need no such test: it runs no debug
    // instruction, and starts only where the core stands at none.)
    if constexpr (!Held) {
        if (__builtin_expect((c->debug_resume | uint32_t(in.d.kind == insn_debug)) != 0, 0) &&
            debug_step(in.d, c, st, pc, Fast))
            return;
    }
    step_body<Fast, Held>(in, c, st, pc);
}

} // namespace

void pipe_run_instruction(pipe_step_args args) {
    cycle_ctx *c = args.ctx;
    dev_state *st = cur_dev_state;
    if (st && sim_runs_fast(st->sim))
        run_step<true>(args, c, st);
    else
        run_step<false>(args, c, st);
}

void fsim_run_kept(const fsim_insn &in, cycle_ctx *c, dev_state *st, uint32_t pc,
                   fsim_fetch_ws *fetch) {
    // run_step<true>'s start where the arbitration finds nothing, the pc
    // register and st->pc hold pc already and the words are the kept ones.
    fsim_quiet_start(c, pc);
    step_body<true>(in, c, st, pc, fetch);
}

uint32_t fsim_fetch_ws_miss(fsim_fetch_ws &m, cycle_ctx *c, uint32_t addr) {
    static_assert(fsim_reg_attr0 == core_reg_attr0);
    uint32_t ws = 0;
    if (pipe_block_wait_states(c, space_p, addr, &ws)) {
        const class_block *b = core_mem_map_block(space_p, addr);
        m.block = addr >> class_block_bits;
        m.ws = ws;
        m.map = mem_last_map;
        m.gen = dev_region_gen;
        // Internal memory answers by its block alone.
        m.bus = !b->plain && (b->space == space_pe || b->space == space_xe || b->space == space_ye);
        m.bcr = c->regs[reg_bcr];
        for (int k = 0; k < 4; k++)
            m.attr[k] = c->regs[core_reg_attr0 + k];
        return ws;
    }
    m.block = ~0u;
    uint32_t before = c->lat.ws_total;
    c->lat.ws_total = 0;
    pipe_external_wait_states(c, space_p, addr);
    ws = c->lat.ws_total;
    c->lat.ws_total = before;
    return ws;
}

// Out of line and cold: the tight loop's kept step stays inlined.
__attribute__((noinline, cold)) void fsim_run_kept_arbitrated(const fsim_insn &in, cycle_ctx *c,
                                                              dev_state *st, uint32_t pc) {
    // run_step<true>'s start with its arbitration, where the pc register
    // and st->pc hold pc already and the words are the kept ones.
    uint32_t latched, level; // written by the arbitration, not read here
    c->sig.irq_take = uint8_t(pipe_arbitrate_irq(c, &latched, &level));
    pipe_ws_reset(c);
    c->lat.cm_pc = pc;
    c->sig.wide_access = 0;
    fsim_cur.pc = pc;
    c->insn_pc = pc;
    step_body<true>(in, c, st, pc);
}

int pipe_run_override(cycle_ctx *c, uint32_t word1, uint32_t word2, pipe_override how) {
    dev_state *st = cur_dev_state;
    if (!c || !st || !cur_dev_type || !sim_runs_fast(st->sim)) return 0;
    if (pipe_step_bound(c))
        pipe_clear_write_queue();
    else
        pipe_bind_context(c);
    pipe_step_args args{};
    args.ctx = c;
    args.addr = c->next_pc;
    args.word1 = word1 & 0xffffff;
    args.word2 = word2 & 0xffffff;
    if (how == pipe_override_leave) {
        // A jump to where a repeat stands keeps it running (a breakpoint on
        // the repeated word is stepped off so); a jump elsewhere ends it, as
        // a pc written in the simulator does.
        const uint32_t from = c->next_pc;
        c->debug_resume = 0;
        run_step<true, true>(args, c, st);
        if (c->next_pc != from) c->rep_active = 0;
    } else if (how == pipe_override_held) {
        run_step<true, true>(args, c, st);
    } else {
        // As if fetched at the pc: the step takes the words when the pc
        // register and the fetch address are its next pc.
        c->regs[reg_pc] = c->next_pc;
        run_step<true>(args, c, st);
    }
    return 1;
}
