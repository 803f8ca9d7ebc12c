// The execution handlers of the fast simulator, one per instruction kind:
// moves with their data-ALU operation, bit operations, jumps, branches and
// subroutine calls, hardware loops, repeat, returns, stop, wait and trap.
#include <array>

#include "core/alu_exec.h"
#include "core/alu_pipe_port.h"
#include "core/fast_sim.h"
#include "core/fast_step_parts.h"
#include "core/pipe_regs.h"
#include "core/pipe_regs_services.h"
#include "kernel/device.h"

fsim_step fsim_cur;

namespace {

cycle_ctx *ctx() {
    return fsim_cur.ctx;
}

void transfer(const insn_operand &src, const insn_operand &dst) {
    if (src.mode != opm_none && dst.mode != opm_none)
        pipe_operand_store(dst, pipe_operand_value(src));
}

void transfers(const decoded_insn &d) {
    transfer(d.move_operand[0], d.move_operand[1]);
    transfer(d.move_operand[2], d.move_operand[3]);
}

// The memory word of a transfer into memory: the read as the others make
// it, a word of internal X or Y RAM cut to its low 16 bits.
[[gnu::noinline]] uint32_t ram_word(const fsim_insn &in, int s) {
    const insn_operand &src = in.d.move_operand[s];
    const uint32_t addr = (in.updates & (1u << s)) ? fsim_cur.ea[s] : pipe_effective_address(src);
    return pipe_operand_bus_word(src, addr, pipe_fast_read_memory(addr, src.space));
}

// transfer() of the step's own, unchanged operands [2t] to [2t + 1], in the
// way the decode found for them: a memory operand whose effective address
// the address update has found (fsim_cur.ea) is read or written there, and
// a register operand is moved here, as pipe_operand_value and
// pipe_operand_store would.
inline __attribute__((always_inline)) void step_transfer(const fsim_insn &in, int t) {
    uint32_t how = in.move_src[t];
    if (how == fsim_src_none) return;
    const int s = 2 * t;
    const insn_operand &src = in.d.move_operand[s];
    const insn_operand &dst = in.d.move_operand[s + 1];
    uint32_t v;
    if (how == fsim_src_memory)
        v = pipe_fast_read_memory(fsim_cur.ea[s], src.space) + uint32_t(src.value);
    else if (how == fsim_src_address)
        v = fsim_cur.ea[s] + uint32_t(src.value);
    else if (how == fsim_src_register)
        v = pipe_read_source_register(uint32_t(src.reg)) + uint32_t(src.value);
    else if (how == fsim_src_ram_word)
        v = ram_word(in, s);
    else
        v = pipe_operand_value(src);
    how = in.move_dst[t];
    if (how == fsim_dst_memory)
        pipe_fast_write_memory(fsim_cur.ea[s + 1], dst.space, v);
    else if (how == fsim_dst_word)
        pipe_write_dest_word(uint32_t(dst.reg), v);
    else if (how == fsim_dst_register)
        pipe_write_dest_register(uint32_t(dst.reg), v);
    else
        pipe_operand_store(dst, v);
}

// step_transfer of a transfer that reads memory into a data word.
inline __attribute__((always_inline)) void memory_to_word(const fsim_insn &in, int t) {
    const int s = 2 * t;
    const insn_operand &src = in.d.move_operand[s];
    uint32_t v = pipe_fast_read_memory(fsim_cur.ea[s], src.space) + uint32_t(src.value);
    pipe_write_dest_word(uint32_t(in.d.move_operand[s + 1].reg), v);
}

// The move handler; with `memory_words` for a decode whose two transfers
// both read memory into a data word (the parallel moves of a filter's
// multiply-accumulate), which then need not ask how, and with a plain form
// 0-5 (`plain_form`, else -1) for a decode whose data-ALU entry is that
// form of the plain shape.
template <bool memory_words, int plain_form = -1> void h_move_on(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    if constexpr (memory_words) {
        memory_to_word(in, 0);
        memory_to_word(in, 1);
    } else {
        step_transfer(in, 0);
        step_transfer(in, 1);
    }
    if constexpr (plain_form >= 0) {
        core_alu_execute_plain_form(plain_form, in.alu, in.alu_plain, ctx()->regs[reg_sr]);
        return;
    }
    uint32_t path = in.alu_path;
    if (path == fsim_alu_none) return;
    uint32_t sr = ctx()->regs[reg_sr];
    if (path >= fsim_alu_plain) {
        core_alu_execute_plain_form(path - fsim_alu_plain, in.alu, in.alu_plain, sr);
    } else if (path == fsim_alu_cond) {
        if (fsim_cond(d))
            core_alu_execute_decoded(in.alu, uint32_t(d.opcode), uint32_t(d.ext_word),
                                     d.form == insn_if ? alu_entry_keep_sr : 0, sr);
    } else {
        core_alu_execute_decoded(in.alu, uint32_t(d.opcode), uint32_t(d.ext_word), 0, sr);
    }
}

void h_move(const fsim_insn &in) {
    h_move_on<false>(in);
}

// h_move_on<true, plain_form> for a decode whose transfers read x and y
// memory through (Rn)+ into a word of x and then a word of y (up_pair), with a
// multiply-accumulate (form 0 on a, 1 on b): the step queued the two
// address updates, and the handler would queue the two data words and the
// accumulator behind them.  The updates are stored after the memory reads,
// the accumulator and sr after the data ALU's reads, the data words after
// those, all as the apply would store and mark them, when nothing can tell
// them from the queued ones: the two updates are all the queue holds (the
// step starts with it empty; a loop end would have queued la, so no
// stack-extension transfer comes before the apply), the queue has room for
// all seven entries and holds no accumulator word, no interrupt is entered
// (its acknowledge runs before the apply), and neither the four words, x,
// y, the accumulator's words, its whole register nor sr have output files,
// so that no notify comes before the apply.  A register written twice
// keeps the later value, and the queue's room shrinks by the seven
// entries, so that it fills up after the same writes.  Else the handler
// runs as it is, out of line (move_pair_declined), so that the short path
// takes the pair's reads in whole without the general handler's body.
template <int plain_form> [[gnu::noinline]] void move_pair_declined(const fsim_insn &in) {
    h_move_on<true, plain_form>(in);
}

template <int plain_form> [[gnu::flatten]] void h_move_pair_on(const fsim_insn &in) {
    static_assert(plain_form == 0 || plain_form == 1);
    constexpr uint32_t low = plain_form ? reg_b0 : reg_a0;
    const decoded_insn &d = in.d;
    uint32_t *flags = pipe_binding.flags;
    pipe_queue_entry *e = pipe_queue.entry;
    // The two entries are the updates' (the queue is empty when the step
    // starts), so their codes are r0-r7.
    uint32_t code0 = uint32_t(d.move_operand[1].reg), code1 = uint32_t(d.move_operand[3].reg);
    if (pipe_queue.count != 2 || pipe_queue.room < 7 ||
        !(pipe_queue.codes_and & pipe_queue_high_codes) || (fsim_cur.fast && ctx()->sig.irq_take) ||
        fsim_pair_outputs<low>(flags, e[0].code, e[1].code, code0, code1)) {
        move_pair_declined<plain_form>(in);
        return;
    }
    const insn_operand &src0 = d.move_operand[0];
    const insn_operand &src1 = d.move_operand[2];
    uint64_t words = fsim_read_pair(fsim_cur.ea[0], src0.space, fsim_cur.ea[2], src1.space);
    // The updates, in the apply's order; the data ALU reads none of them.
    flags = pipe_binding.flags;
    uint32_t *regs = pipe_binding.ctx->regs;
    const uint32_t *masks = pipe_binding.masks;
    uint32_t r = e[0].code;
    regs[r] = e[0].value & masks[r];
    flags[r] |= reg_mark_written;
    r = e[1].code;
    regs[r] = e[1].value & masks[r];
    flags[r] |= reg_mark_written;
    pipe_queue.count = 0;
    pipe_queue.room -= 7;
    // The words of x and y keep the bit that says no accumulator word
    // waits.
    static_assert((reg_x0 & reg_x1 & reg_y0 & reg_y1 & pipe_queue_high_codes) != 0);
    code0 = uint32_t(d.move_operand[1].reg);
    code1 = uint32_t(d.move_operand[3].reg);
    pipe_queue.codes_and &= code0 & code1;
    fsim_pair_finish<low>(in, words);
}

void h_logic_imm(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    uint32_t target = uint32_t(d.move_operand[1].reg);
    uint32_t byte = pipe_read_register(target) & 0xff;
    uint32_t imm = uint32_t(d.move_operand[0].value) & 0xff;
    byte = d.kind == insn_andi ? (byte & imm) : (byte | imm);
    pipe_write_register(target, byte);
}

void set_carry(int on) {
    uint32_t sr = ctx()->regs[reg_sr];
    pipe_write_register(reg_sr, on ? (sr | fsim_sr_c) : (sr & ~fsim_sr_c));
}

void h_bit(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    const insn_operand &op = d.move_operand[1];
    uint32_t v = pipe_operand_value(op);
    // A word of internal X or Y RAM comes over the 16-bit data bus: the
    // bit is tested in, and written back with, its low 16 bits, as a move
    // takes it (a top byte put there by a debugger or a load file goes).
    if (op.space != ops_none && op.mode != opm_immediate && op.mode != opm_register && op.mode != opm_none)
        v = pipe_operand_bus_word(op, pipe_effective_address(op), v);
    // Bit numbers 24-31 name no bit of the 24-bit word: the carry is
    // cleared and the word is written back as it was read.
    const uint32_t n = uint32_t(d.move_operand[0].value) & 31;
    const uint32_t mask = n < 24 ? 1u << n : 0;
    set_carry((v & mask) != 0);
    switch (d.kind) {
    case insn_bchg:
        pipe_operand_store(d.move_operand[1], v ^ mask);
        break;
    case insn_bclr:
        pipe_operand_store(d.move_operand[1], v & ~mask);
        break;
    case insn_bset:
        pipe_operand_store(d.move_operand[1], v | mask);
        break;
    default:
        break;
    }
}

void h_brkcc(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    if (fsim_cond(d)) pipe_loop_end(1);
}

// Whether and where debug stops the core is the step's own test, made
// before the repeat and loop-end control (debug_step): its handler has
// nothing left to do.
void h_debug(const fsim_insn &) {}

// A loop pushes la with lc, then its start with sr, and sets LF (and FV
// for a forever loop).
void push_la_lc() {
    pipe_write_register(reg_ssh, pipe_read_register(reg_la));
    pipe_write_register(reg_ssl, ctx()->regs[reg_lc]);
}

void push_loop_start(uint32_t last, uint32_t forever) {
    cycle_ctx *c = ctx();
    uint32_t sr = c->regs[reg_sr];
    pipe_write_register(reg_ssh, (fsim_cur.pc + 2) & 0xffffff);
    pipe_write_register(reg_ssl, sr);
    pipe_write_register(reg_la, last);
    sr |= fsim_sr_lf;
    sr = forever ? (sr | fsim_sr_fv) : (sr & ~fsim_sr_fv);
    pipe_write_register(reg_sr, sr);
}

void h_do(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    insn_operand last = d.move_operand[1];
    if (d.kind == insn_dor) last.value += int32_t(fsim_cur.pc);
    uint32_t count = pipe_operand_value(d.move_operand[0]);
    if (count != 0) {
        push_la_lc();
        pipe_write_register(reg_lc, count);
        push_loop_start(uint32_t(last.value), 0);
    } else {
        ctx()->next_pc = (uint32_t(last.value) + 1) & 0xffffff;
    }
}

void h_do_forever(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    insn_operand last = d.move_operand[0];
    if (d.kind == insn_dorforever) last.value += int32_t(fsim_cur.pc);
    push_la_lc();
    push_loop_start(uint32_t(last.value), 1);
}

void h_enddo(const fsim_insn &) {
    pipe_loop_end(0);
}

void jump_to(const insn_operand &target) {
    ctx()->next_pc = pipe_operand_value(target);
}

void subroutine(const insn_operand &target) {
    cycle_ctx *c = ctx();
    bool long_irq = c->irq_long == 1 && c->irq_entered == 1;
    uint32_t ret = long_irq ? c->irq_return_pc : c->next_pc;
    c->next_pc = pipe_operand_value(target);
    uint32_t sr = c->regs[reg_sr];
    pipe_write_register(reg_ssh, ret);
    pipe_write_register(reg_ssl, sr);
    if (long_irq) {
        sr &= ~(0x300u | 0x1c00u | 0x4000u | 0x8000u | 0x20000u);
        // The bare core's mnmirq is taken at level 4, which masks as 3.
        sr |= (c->irq_new_level > 3 ? 3u : c->irq_new_level) << 8;
        pipe_write_register(reg_sr, sr);
    }
}

// Branch kinds take their target relative to the pc.  An address field of
// mode 6 whose register field is neither 0 nor 4 leaves the operand empty
// but still takes the extension word: the target is that word, as at
// register 0 (the decoders never see bits 8-9 and take the word there).
insn_operand target_of(const decoded_insn &d) {
    insn_operand t = d.move_operand[2];
    if (t.mode == opm_none && (d.flags & insn_flag_two_word)) t.mode = opm_absolute;
    if (d.kind >= insn_bra && d.kind <= insn_bsset) t.value += int32_t(fsim_cur.pc);
    return t;
}

void h_jmp(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    if (fsim_cond(d)) jump_to(target_of(d));
}

void h_jsr(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    if (fsim_cond(d)) subroutine(target_of(d));
}

bool bit_test(const decoded_insn &d) {
    const insn_operand &op = d.move_operand[1];
    uint32_t v = pipe_operand_value(op);
    // A word of internal X or Y RAM comes over the 16-bit data bus, as for
    // the bit operations: the bit is tested in its low 16 bits.
    if (op.space != ops_none && op.mode != opm_immediate && op.mode != opm_register && op.mode != opm_none)
        v = pipe_operand_bus_word(op, pipe_effective_address(op), v);
    return (v >> (uint32_t(d.move_operand[0].value) & 31)) & 1;
}

void h_jbit(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    bool set = bit_test(d);
    bool want_set =
        d.kind == insn_jset || d.kind == insn_jsset || d.kind == insn_brset || d.kind == insn_bsset;
    if (set != want_set) return;
    bool sub = d.kind == insn_jsclr || d.kind == insn_jsset || d.kind == insn_bsclr ||
               d.kind == insn_bsset;
    if (sub)
        subroutine(target_of(d));
    else
        jump_to(target_of(d));
}

void h_lra(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    uint32_t v = (pipe_operand_value(d.move_operand[0]) + fsim_cur.pc) & 0xffff;
    pipe_write_dest_register(uint32_t(d.move_operand[1].reg), v);
}

void h_lua(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    pipe_write_dest_register(uint32_t(d.move_operand[1].reg),
                             pipe_updated_address(d.move_operand[0]));
}

void h_vsl(const fsim_insn &in) {
    decoded_insn d = in.d;
    bool b = d.move_operand[0].reg == reg_b;
    d.move_operand[0].reg = b ? reg_b1 : reg_a1;
    d.move_operand[0].value = 0;
    uint32_t low = pipe_read_source_register(b ? reg_b0 : reg_a0);
    int32_t bit = d.move_operand[2].value & 1;
    d.move_operand[2] = {.mode = opm_immediate, .value = bit + 2 * int32_t(low & 0x7fff)};
    transfers(d);
}

void h_norm(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    cycle_ctx *c = ctx();
    uint32_t rn = uint32_t(d.alu_operand[0].reg);
    if (rn < uint32_t(reg_r0) || rn > uint32_t(reg_r7)) rn = reg_r0;
    uint32_t r = c->regs[rn];
    uint32_t sr = c->regs[reg_sr];
    uint32_t variant;
    if ((sr & fsim_sr_e) || !(sr & fsim_sr_u) || (sr & fsim_sr_z)) {
        variant = 0;
        if (sr & fsim_sr_e) {
            r = (r + 1) & 0xffff;
            variant = alu_entry_norm_right;
            pipe_write_register(rn, r);
        }
    } else {
        pipe_write_register(rn, (r - 1) & 0xffff);
        variant = alu_entry_norm_left;
    }
    core_alu_execute_decoded(in.alu, uint32_t(d.opcode), uint32_t(d.ext_word), variant, sr);
}

void h_rep(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    cycle_ctx *c = ctx();
    uint32_t count = pipe_operand_value(d.move_operand[0]);
    if (count != 0) {
        c->saved_lc = c->regs[reg_lc];
        pipe_write_register(reg_lc, count);
        c->rep_active = 1;
    } else {
        // A count of 0 skips the next instruction, both its words when it
        // has two (its first word came in as rep's following word).  (In
        // the cycle model's lockstep the pipeline skips them; the step's
        // next pc is the one shown after it.)
        decoded_insn next{};
        next.opcode = int32_t(uint32_t(d.ext_word) & 0xffffff);
        uint32_t illegal = 0;
        core_decode_insn(next, c->regs[reg_sr], c->regs[reg_omr], &illegal);
        c->next_pc = (fsim_cur.pc + ((next.flags & insn_flag_two_word) ? 3 : 2)) & 0xffffff;
    }
}

void h_rti(const fsim_insn &) {
    cycle_ctx *c = ctx();
    pipe_write_register(reg_sr, c->ssl_stack[c->regs[reg_sp] & 0xf]);
    c->next_pc = pipe_stack_pop();
}

void h_rts(const fsim_insn &) {
    ctx()->next_pc = pipe_stack_pop();
}

void h_wait(const fsim_insn &) {
    if (fsim_cur.fast) ctx()->next_pc = ctx()->regs[reg_pc];
}

// stop, as the cycle model's stop state: the first turn resets the
// register groups (the stop flag guards it, so once per stop); the core
// stays at the stop, taking no interrupt, while irqa is high.  irqa low
// ends it: an interrupt taken now returns past the stop, and with none
// (irqa masked) the program goes on after it.  The reset keeps the
// simulation mode (the count group's reset would put the device into
// cycle mode halfway through a fast run).
void h_stop(const fsim_insn &) {
    if (!fsim_cur.fast) return;
    cycle_ctx *c = ctx();
    sim_control *sim = cur_dev_state ? cur_dev_state->sim : nullptr;
    if (sim && sim->stop == 0) {
        sim->stop = 1;
        const uint32_t mode = sim->fast_mode;
        dev_reset_groups(0, -1);
        sim->fast_mode = mode;
    }
    const bool irqa_high = c->pin_levels & 1;
    if (irqa_high) c->sig.irq_take = 0;
    if (irqa_high || c->sig.irq_take) c->next_pc = c->regs[reg_pc];
    if (!irqa_high && sim) sim->stop = 0;
}

// reset, as the cycle model's first step of it (pin pires): the register
// groups are reset (kind 2: the core's priorities and pending requests
// with them); the core's registers and the flow go on.  The simulation
// mode stays, as at stop.
void h_reset(const fsim_insn &) {
    sim_control *sim = cur_dev_state ? cur_dev_state->sim : nullptr;
    if (!fsim_cur.fast || !sim) return;
    const uint32_t mode = sim->fast_mode;
    dev_reset_groups(2, -1);
    sim->fast_mode = mode;
}

void h_trap(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    if (!fsim_cur.fast || !fsim_cond(d)) return;
    cycle_ctx *c = ctx();
    c->arb_vector = 8;
    c->arb_level = 3;
    c->arb_source = 0;
    c->sig.irq_take = 1;
}

// illegal enters the illegal-instruction vector (4) at the top level in
// the same step, as trap enters its own; the run still stops at its
// boundary with the illegal-opcode message, and goes on at the vector.
void h_illegal(const fsim_insn &) {
    if (!fsim_cur.fast) return;
    cycle_ctx *c = ctx();
    c->arb_vector = 4;
    c->arb_level = 3;
    c->arb_source = 0;
    c->sig.irq_take = 1;
}

void h_tcc(const fsim_insn &in) {
    const decoded_insn &d = in.d;
    if (!fsim_cond(d)) return;
    transfer(d.move_operand[0], d.move_operand[1]);
    if (d.flags & insn_flag_alu)
        core_alu_execute_decoded(in.alu, uint32_t(d.opcode), uint32_t(d.ext_word), 0,
                                 ctx()->regs[reg_sr]);
}

constexpr fsim_handler make_row(int kind) {
    switch (kind) {
    case insn_andi:
    case insn_ori:
        return h_logic_imm;
    case insn_bchg:
    case insn_bclr:
    case insn_bset:
    case insn_btst:
        return h_bit;
    case insn_brkcc:
        return h_brkcc;
    case insn_debug:
        return h_debug;
    case insn_do:
    case insn_dor:
        return h_do;
    case insn_doforever:
    case insn_dorforever:
        return h_do_forever;
    case insn_enddo:
        return h_enddo;
    case insn_jmp:
    case insn_bra:
        return h_jmp;
    case insn_jsr:
    case insn_bsr:
        return h_jsr;
    case insn_jclr:
    case insn_jset:
    case insn_jsclr:
    case insn_jsset:
    case insn_brclr:
    case insn_brset:
    case insn_bsclr:
    case insn_bsset:
        return h_jbit;
    case insn_lra:
        return h_lra;
    case insn_lua:
        return h_lua;
    case insn_vsl:
        return h_vsl;
    case insn_norm:
        return h_norm;
    case insn_rep:
        return h_rep;
    case insn_reset:
        return h_reset;
    case insn_rti:
        return h_rti;
    case insn_rts:
        return h_rts;
    case insn_stop:
        return h_stop;
    case insn_wait:
        return h_wait;
    case insn_trap:
        return h_trap;
    case insn_illegal:
        return h_illegal;
    case insn_tcc:
        return h_tcc;
    default:
        return h_move;
    }
}

} // namespace

static constexpr std::array<fsim_handler, insn_kind_decoded_count> build_handlers() {
    std::array<fsim_handler, insn_kind_decoded_count> t{};
    for (int k = 0; k < insn_kind_decoded_count; k++)
        t[size_t(k)] = make_row(k);
    return t;
}

const std::array<fsim_handler, insn_kind_decoded_count> pipe_insn_handlers = build_handlers();

fsim_handler fsim_kept_handler(const fsim_insn &in) {
    uint32_t kind = uint32_t(in.d.kind);
    if (kind >= uint32_t(insn_kind_decoded_count)) return nullptr;
    fsim_handler h = pipe_insn_handlers[kind];
    auto memory_to_word = [&](int t) {
        return in.move_src[t] == fsim_src_memory && in.move_dst[t] == fsim_dst_word;
    };
    if (h != h_move || !memory_to_word(0) || !memory_to_word(1)) return h;
    // The multiply-accumulates, on a or on b; with the reads of x and y
    // memory through (Rn)+ into a word of x and a word of y (h_move_pair_on).
    auto whole = [&](int t) {
        return pipe_whole_register(uint32_t(in.d.move_operand[2 * t + 1].reg));
    };
    if (in.up_pair && whole(0) == reg_x && whole(1) == reg_y) {
        if (in.alu_path == fsim_alu_plain + 0) return h_move_pair_on<0>;
        if (in.alu_path == fsim_alu_plain + 1) return h_move_pair_on<1>;
    }
    if (in.alu_path == fsim_alu_plain + 0) return h_move_on<true, 0>;
    if (in.alu_path == fsim_alu_plain + 1) return h_move_on<true, 1>;
    return h_move_on<true>;
}

void pipe_loop_end(int after_la) {
    cycle_ctx *c = ctx();
    if (after_la) c->next_pc = (pipe_read_register(reg_la) + uint32_t(after_la)) & 0xffffff;
    uint32_t saved = c->ssl_stack[c->regs[reg_sp] & 0xf];
    uint32_t sr = c->regs[reg_sr];
    sr = (sr & ~(fsim_sr_lf | fsim_sr_fv)) | (saved & (fsim_sr_lf | fsim_sr_fv));
    pipe_write_register(reg_sr, sr);
    pipe_stack_pop();
    pipe_write_register(reg_lc, c->ssl_stack[c->regs[reg_sp] & 0xf]);
    pipe_write_register(reg_la, pipe_stack_pop());
}

fsim_handler_kind fsim_handler_kind_of(fsim_handler h) {
    if (h == h_move) return fsim_handler_move;
    if (h == h_move_pair_on<0> || h == h_move_pair_on<1>) return fsim_handler_move_pair;
    return fsim_handler_other;
}
