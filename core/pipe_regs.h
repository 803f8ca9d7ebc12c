// The register file of the instruction-level model.
//
// Registers are addressed by core_reg code on the bound core context.  Data
// and address register writes are deferred: they collect in a small queue
// and take effect when the instruction is complete, so every read within an
// instruction sees the values from before it.  pc, sr, omr, sp, sc, ep, lc
// and the system stack change at once.
//
// 16-bit data words sit left-aligned in their 24-bit field:
//
//     23            8 7      0
//     +--------------+--------+
//     |  data word   |   0    |     a0 a1 b0 b1 x0 x1 y0 y1
//     +--------------+--------+
//
// an accumulator is a2 (8 bits) : a1 : a0.  Moving an accumulator out
// scales it by sr S1:S0 and limits it to 16 bits (L set when it had to).
#pragma once

#include <array>
#include <cstdint>

#include "pipeline/cycle_ctx.h"

// Change-flag bits of a register word (debugger flag array).
constexpr uint32_t reg_mark_read = 0x50000;
constexpr uint32_t reg_mark_written = 0xa0000;
constexpr uint32_t reg_has_output = 0x1800000;

constexpr int pipe_queue_size = 20;

struct pipe_queue_entry {
    uint32_t code;
    uint32_t value;
};

// Memory for the stack extension (space 1 X, 2 Y).
struct pipe_reg_memory {
    uint32_t (*read)(uint32_t addr, int space);
    void (*write)(uint32_t addr, int space, uint32_t value);
};

// The module binding: the context, the core group's change flags (one word
// per register of the table, `flag_count` words), the writable masks of the
// core register table and the device type's memory remap (may be null).
struct pipe_reg_binding {
    cycle_ctx *ctx;
    uint32_t *flags;
    uint32_t flag_count;
    const uint32_t *masks; // core_table_rows words
    void (*remap)(uint32_t omr);
    pipe_reg_memory memory;
    // Called when a register with output files changes (group 0).
    void (*notify)(int group, int reg);
};

extern pipe_reg_binding pipe_binding;

// Binds the context of the current device (flags from its debug record,
// masks from its core block, remap from its type) and empties the queue.
void pipe_bind_context(cycle_ctx *ctx);
// Binds explicit parts; null memory or notify keep the defaults.
void pipe_bind_parts(const pipe_reg_binding &binding);
// Binds a context with the default memory and notify (what
// pipe_bind_context does for the current device) and empties the queue.
void pipe_bind_core(cycle_ctx *ctx, uint32_t *flags, uint32_t flag_count, const uint32_t *masks,
                    void (*remap)(uint32_t omr));

// -- plain registers, the per-instruction path (inline) --

// `room` is the number of entries the queue takes: pipe_queue_size less
// three for each accumulator that pipe_write_accumulator stored at once, so
// that the queue fills up after the same writes as if it had been queued.
// `codes_and` is the AND of the codes of the queued entries (all ones when
// there are none): with its bit pipe_queue_high_codes set, no code below 32
// waits, and so no word of an accumulator (a0-a2, b0-b2, its whole
// register, or an accumulator's first entry).  Every way of queueing an
// entry takes its code in, and emptying the queue resets both fields.  The
// address update writes its r0-r7 entries (bit set) straight into `entry`,
// before anything of the instruction is stored at once, and needs neither.
struct pipe_write_queue {
    int count = 0;
    pipe_queue_entry entry[pipe_queue_size] = {};
    int room = pipe_queue_size;
    uint32_t codes_and = ~0u;
};
extern pipe_write_queue pipe_queue;

// The queue emptied: no entries, the whole room, no codes taken in.
inline void pipe_queue_reset() {
    pipe_queue.count = 0;
    pipe_queue.room = pipe_queue_size;
    pipe_queue.codes_and = ~0u;
}

constexpr uint32_t pipe_queue_high_codes = 32;

// Per code below core_reg_words: bit 0 read, bit 1 store is handled out of
// line (byte views, the stack, pc, the model's own words, registers that
// change at once); bit 2 a 16-bit data word (a0 a1 b0 b1 x0 x1 y0 y1)
// that moves as a right-aligned word; the whole register (a, b, x, y) of a
// part in bits 8-15.
extern const std::array<uint16_t, core_reg_words> pipe_reg_traits;
constexpr uint16_t pipe_trait_data_word = 4;

// The whole register (a, b, x, y) that a part belongs to, or 0.
inline uint32_t pipe_whole_register(uint32_t code) {
    return code < uint32_t(core_reg_words) ? pipe_reg_traits[code] >> 8 : 0;
}

uint32_t pipe_read_register_special(uint32_t code);
void pipe_store_register_special(uint32_t code, uint32_t value, int explicit_sp);

// The binding always has flags and masks: one flag word per core table row
// (without change flags, or with a shorter array, a spare array that
// nothing reads), and without masks all ones.  The whole registers a, b, x
// and y are table rows.
inline void pipe_set_mark(uint32_t code, uint32_t whole, uint32_t mark) {
    uint32_t *flags = pipe_binding.flags;
    if (code < uint32_t(core_table_rows)) flags[code] |= mark;
    if (whole) flags[whole] |= mark;
}

// For a code below core_reg_words: clears the bits of the register word
// that its writable mask does not hold.
inline void pipe_keep_writable(uint32_t code) {
    pipe_binding.ctx->regs[code] &=
        code < uint32_t(core_table_rows) ? pipe_binding.masks[code] : 0xffffffu;
}

// A read of a register word below core_reg_words: its mark, its mask.
inline void pipe_mark_read(uint32_t code) {
    pipe_set_mark(code, pipe_reg_traits[code] >> 8, reg_mark_read);
    pipe_keep_writable(code);
}

inline uint32_t pipe_read_register(uint32_t code) {
    if (code >= uint32_t(core_reg_words) || (pipe_reg_traits[code] & 1))
        return pipe_read_register_special(code);
    pipe_mark_read(code);
    return pipe_binding.ctx->regs[code];
}

// The deferred write of a register whose store is not out of line: queued,
// or stored at once when the queue is full.
inline void pipe_queue_write(uint32_t code, uint32_t value, int explicit_sp = 0) {
    if (pipe_queue.count >= pipe_queue.room) {
        pipe_store_register_special(code, value, explicit_sp);
        return;
    }
    pipe_queue.codes_and &= code;
    pipe_queue.entry[pipe_queue.count++] = {code, value};
}

inline void pipe_store_register(uint32_t code, uint32_t value, int explicit_sp) {
    if (code >= uint32_t(core_reg_words) || (pipe_reg_traits[code] & 2)) {
        pipe_store_register_special(code, value, explicit_sp);
        return;
    }
    pipe_queue_write(code, value, explicit_sp);
}

// The store of ep, lc or sr, which change at once (pipe_store_register
// hands them to pipe_store_register_special, which does the same): the word
// keeps its writable bits, is marked written and notifies its output files.
// None of them is part of a whole register.
// Forced inline: the fast run's shape handlers call it inside the tight
// loop, whose size would otherwise leave it a call.
inline __attribute__((always_inline)) void pipe_store_now(uint32_t code, uint32_t value) {
    pipe_binding.ctx->regs[code] = value & pipe_binding.masks[code];
    uint32_t *flags = pipe_binding.flags;
    uint32_t f = flags[code] | reg_mark_written;
    flags[code] = f;
    if ((f & reg_has_output) && pipe_binding.notify) pipe_binding.notify(0, int(code));
}
static_assert(reg_ep < core_table_rows && reg_lc < core_table_rows && reg_sr < core_table_rows);

// pipe_read_register and pipe_write_register of an address register r0-r7
// (n 0-7): plain words of the core table, no part of a whole register.
inline uint32_t pipe_read_rn(uint32_t n) {
    uint32_t code = reg_r0 + (n & 7);
    pipe_binding.flags[code] |= reg_mark_read;
    return pipe_binding.ctx->regs[code] &= pipe_binding.masks[code];
}
inline void pipe_write_rn(uint32_t n, uint32_t value) {
    pipe_queue_write(reg_r0 + (n & 7), value);
}
static_assert(reg_r7 < core_table_rows);

// A whole accumulator a or b by its low word's code (reg_a0 or reg_b0), the
// middle and extension words following it, and the whole register just
// before it.
static_assert(reg_a1 == reg_a0 + 1 && reg_a2 == reg_a0 + 2 && reg_a == reg_a0 - 1);
static_assert(reg_b1 == reg_b0 + 1 && reg_b2 == reg_b0 + 2 && reg_b == reg_b0 - 1);
static_assert(reg_b2 < core_table_rows);

// pipe_read_register of the three words (marks and masks; reads have no
// other effect, so their order does not matter).
inline void pipe_read_accumulator(uint32_t low, uint32_t &w0, uint32_t &w1, uint32_t &w2) {
    uint32_t *flags = pipe_binding.flags;
    const uint32_t *masks = pipe_binding.masks;
    uint32_t *regs = pipe_binding.ctx->regs;
    flags[low] |= reg_mark_read;
    flags[low + 1] |= reg_mark_read;
    flags[low + 2] |= reg_mark_read;
    flags[low - 1] |= reg_mark_read;
    w0 = regs[low] &= masks[low];
    w1 = regs[low + 1] &= masks[low + 1];
    w2 = regs[low + 2] &= masks[low + 2];
}

// A queue entry's code with this bit starts the three words of an
// accumulator, low word first, queued together by pipe_write_accumulator;
// the apply takes them at once when none of them has output files.
constexpr uint32_t pipe_queue_accumulator = 0x100;
static_assert(core_reg_words < int(pipe_queue_accumulator));
// Every code of an accumulator's words, of its whole register and of its
// first entry lacks the bit that codes_and keeps.
static_assert(reg_b2 < int(pipe_queue_high_codes) &&
              !((reg_a0 | reg_b0 | pipe_queue_accumulator) & pipe_queue_high_codes));

// pipe_write_register of the low, middle and extension word, in that order,
// for the data ALU, which writes an accumulator after its last read of it
// in the instruction (and then only sr).  When no word of an accumulator
// waits in the queue, the queue has room for the three, and neither the
// accumulator's words, its whole register nor sr have output files,
// nothing before the apply could tell the queued words from words stored
// now: a later queued write of a word still wins, no notify comes between,
// the marks are the same and the queue's room shrinks by the three
// entries.  Then the words are stored and marked at once, as the apply
// would store and mark them; else they are queued.
void pipe_queue_accumulator_words(uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2);
// What both accumulator writes ask before they store at once.
inline bool pipe_accumulator_at_once(uint32_t low) {
    const uint32_t *flags = pipe_binding.flags;
    const uint32_t *f = flags + low;
    return (pipe_queue.codes_and & pipe_queue_high_codes) &&
           pipe_queue.count <= pipe_queue.room - 3 &&
           !((f[0] | f[1] | f[2] | f[-1] | flags[reg_sr]) & reg_has_output);
}
// The three words stored, and marked with `marks` on each word and the
// whole register.
inline void pipe_store_accumulator_words(uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2,
                                         uint32_t marks) {
    uint32_t *f = pipe_binding.flags + low;
    uint32_t *r = pipe_binding.ctx->regs + low;
    const uint32_t *m = pipe_binding.masks + low;
    r[0] = w0 & m[0];
    r[1] = w1 & m[1];
    r[2] = w2 & m[2];
    f[0] |= marks;
    f[1] |= marks;
    f[2] |= marks;
    f[-1] |= marks;
}
inline void pipe_write_accumulator(uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2) {
    if (!pipe_accumulator_at_once(low)) {
        pipe_queue_accumulator_words(low, w0, w1, w2);
        return;
    }
    pipe_queue.room -= 3;
    pipe_store_accumulator_words(low, w0, w1, w2, reg_mark_written);
}

// The data ALU's plain operations read the accumulator whole, then their
// S1 and S2 words, and then write the accumulator and sr, with nothing in
// between that looks at the accumulator's marks or the register file.
// pipe_peek_accumulator gives the words pipe_read_accumulator gives and
// leaves its marks and masking to pipe_write_accumulator_sr, which makes
// them first (the masking is then overwritten by the result, the marks are
// set together with the written marks), then writes as
// pipe_write_accumulator and pipe_store_now(reg_sr) do.  When the words are
// stored at once, sr has been found without output files on the way.
inline __attribute__((always_inline)) void pipe_peek_accumulator(uint32_t low, uint32_t &w0, uint32_t &w1, uint32_t &w2) {
    const uint32_t *r = pipe_binding.ctx->regs + low;
    const uint32_t *m = pipe_binding.masks + low;
    w0 = r[0] & m[0];
    w1 = r[1] & m[1];
    w2 = r[2] & m[2];
}
// pipe_write_accumulator_sr where the words are queued.
void pipe_write_accumulator_sr_queued(uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2,
                                      uint32_t sr);
// pipe_write_accumulator_sr where the words are stored at once: for a
// caller that has found what pipe_write_accumulator_sr asks (no word of an
// accumulator waits, the queue has room for the three, and neither the
// accumulator's words, its whole register nor sr have output files), and
// takes the three entries off the queue's room itself.
inline void pipe_store_accumulator_sr(uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2,
                                      uint32_t sr) {
    pipe_store_accumulator_words(low, w0, w1, w2, reg_mark_read | reg_mark_written);
    pipe_binding.ctx->regs[reg_sr] = sr & pipe_binding.masks[reg_sr];
    pipe_binding.flags[reg_sr] |= reg_mark_written;
}
inline void pipe_write_accumulator_sr(uint32_t low, uint32_t w0, uint32_t w1, uint32_t w2,
                                      uint32_t sr) {
    if (!pipe_accumulator_at_once(low)) {
        pipe_write_accumulator_sr_queued(low, w0, w1, w2, sr);
        return;
    }
    pipe_queue.room -= 3;
    pipe_store_accumulator_sr(low, w0, w1, w2, sr);
}

// omr keeps the bits of core_omr_write_mask (its store applies it, also to
// the byte views' writes).
inline void pipe_write_register(uint32_t code, uint32_t value) {
    pipe_store_register(code, value, 0);
}
int pipe_poke_register(uint32_t code, uint32_t value);
// The same without notifying the output files of the whole a, b, x or y.
int pipe_poke_register_part(uint32_t code, uint32_t value);

// A move's source and destination register: data words right-aligned, an
// accumulator through the limiter, the others as they are.
uint32_t pipe_read_source_special(uint32_t code);
void pipe_write_dest_special(uint32_t code, uint32_t value);

inline uint32_t pipe_read_source_register(uint32_t code) {
    if (code < uint32_t(core_reg_words) && (pipe_reg_traits[code] & pipe_trait_data_word))
        return (pipe_read_register(code) >> 8) & 0xffff;
    return pipe_read_source_special(code);
}

// pipe_write_dest_register of a 16-bit data word (no out-of-line store).
inline void pipe_write_dest_word(uint32_t code, uint32_t value) {
    pipe_queue_write(code, (value & 0xffff) << 8);
}

inline void pipe_write_dest_register(uint32_t code, uint32_t value) {
    if (code < uint32_t(core_reg_words) && (pipe_reg_traits[code] & pipe_trait_data_word)) {
        pipe_write_dest_word(code, value);
        return;
    }
    pipe_write_dest_special(code, value);
}

void pipe_stack_push(uint32_t value);
uint32_t pipe_stack_pop();
// The request's entries moved between the on-chip stack and memory.  With
// `store` false the spilled words are not written (the cycle model's own
// stack writes them; its lockstep step only follows sc and ep).
void pipe_stack_extension_transfer(int count, int direction, bool store = true);

// The stack-extension request of the running instruction (direction 1 spill
// to memory, 0 fill from memory).
void pipe_stack_request_clear();
void pipe_stack_request(int *count, int *direction);

void pipe_apply_write_queue();
void pipe_clear_write_queue();
int pipe_write_queue_count();
// The queued entries; an accumulator's first word has pipe_queue_accumulator
// in its code.
const pipe_queue_entry *pipe_write_queue_entries();
