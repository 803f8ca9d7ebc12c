// Register reads and writes of the instruction-level model: the write by
// code with its deferred queue, change marking, and the system stack with
// its extension in data memory.
#include "core/pipe_regs.h"

#include <array>
#include <initializer_list>

#include "core/core_regs.h"
#include "core/core_regs_bind.h"
#include "core/pipe_regs_services.h"

pipe_reg_binding pipe_binding;
constinit pipe_write_queue pipe_queue;

namespace {

// sr, omr and sp bits used here.
constexpr uint32_t sr_l = 0x40;
constexpr uint32_t sr_s = 0x80;
constexpr uint32_t omr_xys = 0x100;
constexpr uint32_t omr_eun = 0x200;
constexpr uint32_t omr_eov = 0x400;
constexpr uint32_t omr_wrp = 0x800;
constexpr uint32_t omr_sen = 0x1000;
constexpr uint32_t sp_se_uf = 0x30;

bool bound_defaults; // the binding has the default memory and notify
int ext_count;       // stack-extension request: entries to move
int ext_direction;   // 1 spill, 0 fill

uint32_t *word(uint32_t code) {
    return &pipe_binding.ctx->regs[code];
}

uint32_t *flag_of(uint32_t code) {
    if (code < uint32_t(core_table_rows)) return &pipe_binding.flags[code];
    return nullptr;
}

inline __attribute__((always_inline)) void notify_if_output(uint32_t code) {
    uint32_t *f = flag_of(code);
    if (f && (*f & reg_has_output) && pipe_binding.notify) pipe_binding.notify(0, int(code));
}

// A written register word below core_reg_words: its mask, its marks (and
// its whole register's), then its output files.
inline __attribute__((always_inline)) void mark_written(uint32_t code) {
    pipe_keep_writable(code);
    pipe_set_mark(code, pipe_reg_traits[code] >> 8, reg_mark_written);
    notify_if_output(code);
}

uint32_t *ilm_word(uint32_t code) {
    cycle_ctx *c = pipe_binding.ctx;
    switch (code) {
    case reg_saved_lc:
        return &c->saved_lc;
    case reg_rep_active:
        return &c->rep_active;
    case reg_insn_pc:
        return &c->insn_pc;
    case reg_next_pc:
        return &c->next_pc;
    default:
        return nullptr;
    }
}

inline __attribute__((always_inline)) void apply_entry(uint32_t code, uint32_t value) {
    if (code >= uint32_t(core_reg_words)) return;
    *word(code) = value;
    mark_written(code);
    if (uint32_t whole = pipe_reg_traits[code] >> 8) notify_if_output(whole);
}

int sen() {
    return (pipe_binding.ctx->regs[reg_omr] & omr_sen) != 0;
}

void set_omr_bit(uint32_t bit) {
    pipe_write_register(reg_omr, pipe_binding.ctx->regs[reg_omr] | bit);
}

void set_sr_bit(uint32_t bit) {
    pipe_store_register(reg_sr, pipe_binding.ctx->regs[reg_sr] | bit, 0);
}

uint32_t default_mem_read(uint32_t addr, int space) {
    return pipe_fast_read_memory(addr, space);
}
void default_mem_write(uint32_t addr, int space, uint32_t value) {
    pipe_fast_write_memory(addr, space, value);
}

} // namespace

namespace {

constexpr std::array<uint16_t, core_reg_words> make_traits() {
    std::array<uint16_t, core_reg_words> t{};
    for (uint32_t c : {reg_pc, reg_sc, reg_ssh, reg_ccr, reg_mr, reg_omr_low, reg_eom, reg_ssl,
                       reg_saved_lc, reg_rep_active, reg_insn_pc, reg_next_pc})
        if (c < uint32_t(core_reg_words)) t[c] |= 1;
    for (uint32_t c :
         {reg_ep, reg_lc, reg_sr, reg_omr, reg_pc, reg_sc, reg_sp, reg_ccr, reg_mr, reg_omr_low,
          reg_eom, reg_ssh, reg_ssl, reg_saved_lc, reg_rep_active, reg_insn_pc, reg_next_pc})
        if (c < uint32_t(core_reg_words)) t[c] |= 2;
    for (uint32_t c : {reg_a0, reg_a1, reg_b0, reg_b1, reg_x0, reg_x1, reg_y0, reg_y1})
        t[c] |= pipe_trait_data_word;
    for (uint32_t c : {reg_a0, reg_a1, reg_a2})
        t[c] |= uint16_t(reg_a << 8);
    for (uint32_t c : {reg_b0, reg_b1, reg_b2})
        t[c] |= uint16_t(reg_b << 8);
    for (uint32_t c : {reg_x0, reg_x1})
        t[c] |= uint16_t(reg_x << 8);
    for (uint32_t c : {reg_y0, reg_y1})
        t[c] |= uint16_t(reg_y << 8);
    return t;
}

} // namespace

const std::array<uint16_t, core_reg_words> pipe_reg_traits = make_traits();
// pipe_write_dest_word takes this for granted: a data word's store is not
// out of line.
static_assert([] {
    auto t = make_traits();
    for (uint32_t c = 0; c < uint32_t(core_reg_words); c++)
        if ((t[c] & pipe_trait_data_word) && (t[c] & 2)) return false;
    return true;
}());
// pipe_read_rn and pipe_write_rn take this for granted.
static_assert([] {
    for (uint32_t c = reg_r0; c <= reg_r7; c++)
        if (make_traits()[c] != 0) return false;
    return true;
}());

namespace {

// Marks of a binding without change flags land here; nothing reads them.
uint32_t no_flags[core_table_rows];
static_assert(reg_a < core_table_rows && reg_b < core_table_rows && reg_x < core_table_rows &&
              reg_y < core_table_rows);
constexpr auto all_ones = [] {
    std::array<uint32_t, core_table_rows> m{};
    m.fill(0xffffff);
    return m;
}();

} // namespace

void pipe_bind_core(cycle_ctx *ctx, uint32_t *flags, uint32_t flag_count, const uint32_t *masks,
                    void (*remap)(uint32_t omr)) {
    pipe_queue_reset();
    if (!flags || flag_count < uint32_t(core_table_rows)) flags = no_flags;
    flag_count = core_table_rows;
    if (!masks) masks = all_ones.data();
    // Every instruction binds again, mostly to the same parts: stored field
    // by field, and only when one differs.  flag_count is always the table's
    // rows; the memory and notify parts are the defaults unless
    // pipe_bind_parts has replaced one since.
    pipe_reg_binding &b = pipe_binding;
    if (b.ctx == ctx && b.flags == flags && b.masks == masks && b.remap == remap && bound_defaults)
        return;
    bound_defaults = true;
    pipe_bound_step_ctx = nullptr;
    b.ctx = ctx;
    b.flags = flags;
    b.flag_count = flag_count;
    b.masks = masks;
    b.remap = remap;
    b.memory.read = default_mem_read;
    b.memory.write = default_mem_write;
    b.notify = iof_put_reg;
}

void pipe_bind_parts(const pipe_reg_binding &binding) {
    pipe_bind_core(binding.ctx, binding.flags, binding.flag_count, binding.masks, binding.remap);
    if (binding.memory.read) pipe_binding.memory.read = binding.memory.read;
    if (binding.memory.write) pipe_binding.memory.write = binding.memory.write;
    if (binding.notify) pipe_binding.notify = binding.notify;
    if (binding.memory.read || binding.memory.write || binding.notify) {
        bound_defaults = false;
        pipe_bound_step_ctx = nullptr;
    }
}

void pipe_clear_write_queue() {
    pipe_queue_reset();
}
int pipe_write_queue_count() {
    return pipe_queue.count;
}
const pipe_queue_entry *pipe_write_queue_entries() {
    return pipe_queue.entry;
}

void pipe_store_register_special(uint32_t code, uint32_t value, int explicit_sp) {
    cycle_ctx *c = pipe_binding.ctx;
    switch (code) {
    case reg_ep:
    case reg_lc:
    case reg_sr:
        *word(code) = value;
        mark_written(code);
        return;
    case reg_omr:
        *word(code) = value & core_omr_write_mask(pipe_binding.masks);
        mark_written(code);
        if (pipe_binding.remap) pipe_binding.remap(*word(code));
        return;
    case reg_pc:
        c->insn_pc = value;
        return;
    case reg_sc:
        *word(code) = value & 0x1f;
        mark_written(code);
        return;
    case reg_sp:
        if (sen()) {
            *word(code) = value;
        } else {
            uint32_t v = value & 0x3f;
            if (!explicit_sp) v |= c->regs[reg_sp] & sp_se_uf;
            *word(code) = v;
        }
        mark_written(code);
        return;
    case reg_ccr: // byte views of sr and omr
        pipe_store_register(reg_sr, (c->regs[reg_sr] & ~0xffu) | (value & 0xff), 0);
        return;
    case reg_mr:
        pipe_store_register(reg_sr, (c->regs[reg_sr] & ~0xff00u) | ((value & 0xff) << 8), 0);
        return;
    case reg_omr_low:
        pipe_store_register(reg_omr, (c->regs[reg_omr] & ~0xffu) | (value & 0xff), 0);
        return;
    case reg_eom:
        pipe_store_register(reg_omr, (c->regs[reg_omr] & ~0xff00u) | ((value & 0xff) << 8), 0);
        return;
    case reg_ssh:
        pipe_stack_push(value);
        return;
    case reg_ssl: // a 16-bit register, as ssh
        c->ssl_stack[c->regs[reg_sp] & 0xf] = value & 0xffff;
        mark_written(reg_ssl);
        return;
    default:
        break;
    }
    if (uint32_t *w = ilm_word(code)) {
        *w = value;
        return;
    }
    if (code >= uint32_t(core_reg_words)) return; // no register word: nothing to write
    if (pipe_queue.count >= pipe_queue.room) {
        // More writes than one instruction makes: take this one at once
        // rather than lose it.
        apply_entry(code, value);
        return;
    }
    pipe_queue.codes_and &= code;
    pipe_queue.entry[pipe_queue.count++] = {code, value};
}

// pipe_write_accumulator's words when they cannot be stored at once: the
// three entries together, or each as the queue takes it when it is nearly
// full.
void pipe_queue_accumulator_words(uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2) {
    int n = pipe_queue.count;
    if (n > pipe_queue.room - 3) {
        pipe_store_register(low, w0, 0);
        pipe_store_register(low + 1, w1, 0);
        pipe_store_register(low + 2, w2, 0);
        return;
    }
    pipe_queue_entry *e = pipe_queue.entry + n;
    e[0] = {low | pipe_queue_accumulator, w0};
    e[1] = {low + 1, w1};
    e[2] = {low + 2, w2};
    pipe_queue.count = n + 3;
    pipe_queue.codes_and &= low | pipe_queue_accumulator;
}

void pipe_write_accumulator_sr_queued(uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2,
                                      uint32_t sr) {
    uint32_t d0, d1, d2;
    pipe_read_accumulator(low, d0, d1, d2); // the marks and masking of the read
    pipe_write_accumulator(low, w0, w1, w2);
    pipe_store_now(reg_sr, sr);
}

uint32_t pipe_read_register_special(uint32_t code) {
    cycle_ctx *c = pipe_binding.ctx;
    switch (code) {
    case reg_pc:
        return c->insn_pc;
    case reg_sc:
        pipe_mark_read(code);
        return c->regs[reg_sc] & 0x1f;
    case reg_ssh:
        return pipe_stack_pop();
    case reg_ccr:
        return pipe_read_register(reg_sr) & 0xff;
    case reg_mr:
        return (pipe_read_register(reg_sr) >> 8) & 0xff;
    case reg_omr_low:
        return pipe_read_register(reg_omr) & 0xff;
    case reg_eom:
        return (pipe_read_register(reg_omr) >> 8) & 0xff;
    case reg_ssl:
        pipe_mark_read(code);
        return c->ssl_stack[c->regs[reg_sp] & 0xf];
    default:
        break;
    }
    if (uint32_t *w = ilm_word(code)) return *w;
    if (code >= uint32_t(core_reg_words)) return 0;
    pipe_mark_read(code);
    return c->regs[code];
}

int pipe_poke_register_part(uint32_t code, uint32_t value) {
    if (code >= uint32_t(core_reg_words)) return 0;
    *word(code) = value;
    mark_written(code);
    return 0;
}

int pipe_poke_register(uint32_t code, uint32_t value) {
    if (code >= uint32_t(core_reg_words)) return 0;
    apply_entry(code, value);
    return 0;
}

namespace {

// The queue from p on, each entry as apply_entry takes it, with the flag
// words read once: the word keeps its writable bits, it and its whole
// register are marked, and only a register with output files goes on to
// notify, reading its whole register's flags again after its own notify as
// apply_entry does.  With `notify_first`, p's entry is already written and
// marked and only its notify is left.  pipe_apply_write_queue hands the
// queue over here at the first entry that has output files.
__attribute__((noinline)) void apply_queue_rest(pipe_queue_entry *p, bool notify_first) {
    pipe_queue_entry *end = pipe_queue.entry + pipe_queue.count;
    uint32_t *regs = pipe_binding.ctx->regs;
    uint32_t *flags = pipe_binding.flags;
    const uint32_t *masks = pipe_binding.masks;
    const uint16_t *traits = pipe_reg_traits.data();
    while (p < end) {
        uint32_t code = p->code;
        uint32_t value = p->value;
        uint32_t whole = 0;
        if (!notify_first) {
            if (code >= uint32_t(core_table_rows)) {
                if (code & pipe_queue_accumulator) {
                    // The three words of an accumulator: without output files
                    // on them or on the whole register nothing is notified, so
                    // they are written and marked together; else the entry is
                    // taken again as its low word, and the others follow.
                    uint32_t low = code & ~pipe_queue_accumulator;
                    uint32_t f0 = flags[low], f1 = flags[low + 1], f2 = flags[low + 2],
                             fw = flags[low - 1];
                    if (p + 2 < end && !((f0 | f1 | f2 | fw) & reg_has_output)) {
                        regs[low] = value & masks[low];
                        regs[low + 1] = p[1].value & masks[low + 1];
                        regs[low + 2] = p[2].value & masks[low + 2];
                        flags[low] = f0 | reg_mark_written;
                        flags[low + 1] = f1 | reg_mark_written;
                        flags[low + 2] = f2 | reg_mark_written;
                        flags[low - 1] = fw | reg_mark_written;
                        p += 3;
                        continue;
                    }
                    p->code = low;
                    continue;
                }
                regs[code] = value & 0xffffff; // no mask, no flag word, no whole register
                p++;
                continue;
            }
            regs[code] = value & masks[code];
            uint32_t seen = flags[code] | reg_mark_written;
            flags[code] = seen;
            whole = traits[code] >> 8;
            if (whole) {
                uint32_t w = flags[whole] | reg_mark_written;
                flags[whole] = w;
                seen |= w;
            }
            p++;
            if (!(seen & reg_has_output)) continue;
        } else {
            whole = traits[code] >> 8;
            p++;
            notify_first = false;
        }
        notify_if_output(code);
        if (whole) notify_if_output(whole);
        // The notify may have bound again or emptied the queue.
        end = pipe_queue.entry + pipe_queue.count;
        regs = pipe_binding.ctx->regs;
        flags = pipe_binding.flags;
        masks = pipe_binding.masks;
    }
    pipe_queue_reset();
}

} // namespace

__attribute__((noinline)) void pipe_apply_write_queue() {
    // Entries are applied in order, so a register queued twice keeps the
    // later value.  Every entry has a code below core_reg_words (the two
    // places that queue one check it) or is the first of an accumulator's
    // three (pipe_queue_accumulator).  This loop takes the entries whose
    // registers have no output files, which is all of them unless the
    // debugger has some open; from the first one that has (or an
    // accumulator whose three words are not all there) apply_queue_rest
    // goes on.  Nothing here is called, so the loop needs no saved
    // registers.
    pipe_queue_entry *p = pipe_queue.entry, *end = p + pipe_queue.count;
    uint32_t *regs = pipe_binding.ctx->regs;
    uint32_t *flags = pipe_binding.flags;
    const uint32_t *masks = pipe_binding.masks;
    const uint16_t *traits = pipe_reg_traits.data();
    while (p < end) {
        uint32_t code = p->code;
        uint32_t value = p->value;
        if (code < uint32_t(core_table_rows)) {
            regs[code] = value & masks[code];
            uint32_t seen = flags[code] |= reg_mark_written;
            if (uint32_t whole = traits[code] >> 8) seen |= flags[whole] |= reg_mark_written;
            if (seen & reg_has_output) return apply_queue_rest(p, true);
            p++;
        } else if (code & pipe_queue_accumulator) {
            // The low word, the middle and extension words after it and
            // the whole register just before it.
            uint32_t low = code & ~pipe_queue_accumulator;
            uint32_t *f = flags + low;
            if (p + 2 >= end || ((f[0] | f[1] | f[2] | f[-1]) & reg_has_output))
                return apply_queue_rest(p, false);
            uint32_t *r = regs + low;
            const uint32_t *m = masks + low;
            r[0] = value & m[0];
            r[1] = p[1].value & m[1];
            r[2] = p[2].value & m[2];
            f[0] |= reg_mark_written;
            f[1] |= reg_mark_written;
            f[2] |= reg_mark_written;
            f[-1] |= reg_mark_written;
            p += 3;
        } else {
            regs[code] = value & 0xffffff; // no mask, no flag word, no whole register
            p++;
        }
    }
    pipe_queue_reset();
}

// -- system stack --

void pipe_stack_request_clear() {
    ext_count = 0;
    ext_direction = 0;
}

void pipe_stack_request(int *count, int *direction) {
    *count = ext_count;
    *direction = ext_direction;
}

void pipe_stack_push(uint32_t value) {
    cycle_ctx *c = pipe_binding.ctx;
    if (sen()) {
        if (((c->regs[reg_sc] + 1) & 0x1f) > 14) {
            ext_count++;
            ext_direction = 1;
        }
        if (c->regs[reg_sp] == c->regs[reg_sz]) set_omr_bit(omr_eov);
    }
    pipe_store_register(reg_sp, c->regs[reg_sp] + 1, 0);
    pipe_store_register(reg_sc, c->regs[reg_sc] + 1, 0);
    // ssh is 16 bits wide: a 24-bit word moved into it (an accumulator
    // limited to $ff8000, x1) keeps its low 16 bits.
    c->ssh_stack[c->regs[reg_sp] & 0xf] = value & 0xffff;
    mark_written(reg_ssh);
    mark_written(reg_ssl);
}

uint32_t pipe_stack_pop() {
    cycle_ctx *c = pipe_binding.ctx;
    if (sen()) {
        int t = int((c->regs[reg_sc] - 1) & 0x1f);
        int sp = int(c->regs[reg_sp]);
        if (t < 2 && t < sp - 1) {
            ext_count++;
            ext_direction = 0;
        }
        if (sp == 0) set_omr_bit(omr_eun);
    }
    uint32_t value = c->ssh_stack[c->regs[reg_sp] & 0xf];
    pipe_store_register(reg_sp, c->regs[reg_sp] - 1, 0);
    pipe_store_register(reg_sc, c->regs[reg_sc] - 1, 0);
    mark_written(reg_ssh);
    mark_written(reg_ssl);
    return value;
}

void pipe_stack_extension_transfer(int count, int direction, bool store) {
    cycle_ctx *c = pipe_binding.ctx;
    if (!sen() || count <= 0) return;
    uint32_t d = (c->regs[reg_sp] - c->regs[reg_sc]) & 0xf;
    int space = (c->regs[reg_omr] & omr_xys) ? 2 : 1;
    uint32_t ep = c->regs[reg_ep];
    uint32_t sc = c->regs[reg_sc];
    for (int i = 0; i < count; i++) {
        if (direction) {
            d++;
            if (store) {
                pipe_binding.memory.write(ep & 0xffff, space, c->ssl_stack[d & 0xf]);
                pipe_binding.memory.write((ep + 1) & 0xffff, space, c->ssh_stack[d & 0xf]);
            }
            ep += 2;
            sc--;
        } else {
            // Two pops in one instruction (a loop's end) each ask for an
            // entry; only entries that lie out come back.
            if (sc >= c->regs[reg_sp]) break;
            ep--;
            c->ssh_stack[d & 0xf] = pipe_binding.memory.read(ep & 0xffff, space);
            ep--;
            c->ssl_stack[d & 0xf] = pipe_binding.memory.read(ep & 0xffff, space);
            d--;
            sc++;
        }
    }
    if (!(c->regs[reg_omr] & omr_wrp)) set_omr_bit(omr_wrp);
    pipe_store_register(reg_sc, sc, 0);
    pipe_store_register(reg_ep, ep, 0);
}

// -- move sources and destinations --

namespace {

bool is_aligned16(uint32_t code) {
    switch (code) {
    case reg_a:
    case reg_a0:
    case reg_a1:
    case reg_b:
    case reg_b0:
    case reg_b1:
    case reg_x:
    case reg_x0:
    case reg_x1:
    case reg_y:
    case reg_y0:
    case reg_y1:
    case reg_a_lim_hi:
    case reg_b_lim_hi:
    case reg_a_lim_lo:
    case reg_b_lim_lo:
        return true;
    default:
        return false;
    }
}

// An accumulator read as a move source: scaled by sr S1:S0, limited to 16
// bits.  Returns the high word (sign-extended to 24 bits) or the low word.
uint32_t read_accumulator(bool b, bool low_word) {
    uint32_t e_reg = b ? reg_b2 : reg_a2;
    uint32_t m_reg = b ? reg_b1 : reg_a1;
    uint32_t w_reg = b ? reg_b0 : reg_a0;
    uint32_t E = pipe_read_register(e_reg) & 0xff;
    uint32_t M = (pipe_read_register(m_reg) >> 8) & 0xffff;
    uint32_t W = (pipe_read_register(w_reg) >> 8) & 0xffff;
    uint32_t s = (pipe_binding.ctx->regs[reg_sr] >> 10) & 3;
    uint32_t m, e, w;
    if (s == 1) { // scale down
        m = (M << 7) | ((E & 1) << 23);
        e = (E >> 1) | ((E & 0x80) ? 0x180 : 0);
        w = (W >> 1) | ((M & 1) << 15);
    } else if (s == 2) { // scale up
        m = (M << 9) + ((W & 0x8000) ? 0x100 : 0);
        e = (E << 1) + (m > 0xffffff ? 1 : 0);
        m &= 0xffffff;
        w = (W << 1) & 0xffff;
    } else {
        m = M << 8;
        e = E | ((E & 0x80) ? 0x100 : 0);
        w = W;
    }
    uint32_t b22_21 = (m >> 21) & 3;
    if (b22_21 == 1 || b22_21 == 2) set_sr_bit(sr_s);
    uint32_t h = (m >> 8) & 0xffff;
    if (e != 0 && e != 0x1ff) {
        set_sr_bit(sr_l);
        if (e < 0x100) {
            h = 0x7fff;
            w = 0xffff;
        } else {
            h = 0x8000;
            w = 0;
        }
    } else if (e == 0x1ff && m < 0x800000) {
        set_sr_bit(sr_l);
        h = 0x8000;
        w = 0;
    } else if (e == 0 && m > 0x7fffff) {
        set_sr_bit(sr_l);
        h = 0x7fff;
        w = 0xffff;
    }
    if (low_word) return w;
    return (h & 0x8000) ? h | 0xff0000 : h;
}

} // namespace

uint32_t pipe_read_source_special(uint32_t code) {
    switch (code) {
    case reg_a:
    case reg_a_lim_hi:
        return read_accumulator(false, false);
    case reg_b:
    case reg_b_lim_hi:
        return read_accumulator(true, false);
    case reg_a_lim_lo:
        return read_accumulator(false, true);
    case reg_b_lim_lo:
        return read_accumulator(true, true);
    default:
        break;
    }
    uint32_t v = pipe_read_register(code);
    switch (code) {
    case reg_a0:
    case reg_a1:
    case reg_b0:
    case reg_b1:
    case reg_x0:
    case reg_x1:
    case reg_y0:
    case reg_y1:
        return (v >> 8) & 0xffff;
    case reg_a2:
    case reg_b2:
        return (v & 0x80) ? v | 0xffff00 : v;
    default:
        return v;
    }
}

void pipe_write_dest_special(uint32_t code, uint32_t value) {
    if (is_aligned16(code)) value = (value & 0xffff) << 8;
    uint32_t sign = (value & 0x800000) ? 0xff : 0;
    switch (code) {
    case reg_a:
        pipe_store_register(reg_a2, sign, 0);
        pipe_store_register(reg_a1, value, 0);
        pipe_store_register(reg_a0, 0, 0);
        return;
    case reg_b:
        pipe_store_register(reg_b2, sign, 0);
        pipe_store_register(reg_b1, value, 0);
        pipe_store_register(reg_b0, 0, 0);
        return;
    case reg_a_lim_hi:
        pipe_store_register(reg_a2, sign, 0);
        pipe_store_register(reg_a1, value, 0);
        return;
    case reg_b_lim_hi:
        pipe_store_register(reg_b2, sign, 0);
        pipe_store_register(reg_b1, value, 0);
        return;
    case reg_a_lim_lo:
        pipe_store_register(reg_a0, value, 0);
        return;
    case reg_b_lim_lo:
        pipe_store_register(reg_b0, value, 0);
        return;
    case reg_sp:
        pipe_store_register(reg_sp, value, 1);
        return;
    default:
        pipe_write_register(code, value);
        return;
    }
}
