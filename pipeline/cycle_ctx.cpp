// The cycle context as a sequence of words and bytes: the walk that state
// files use to write and read a context field by field, in a fixed byte
// order, independent of the host's record layout.
#include "pipeline/cycle_ctx.h"

#include <cstring>

namespace {

// A record made only of 32-bit words, walked as one run.
template <typename T>
void visit_record(T *rec, void (*words)(uint32_t *, size_t, void *), void *user) {
    // A size that is no multiple of 4 would leave tmp short of the record's last bytes, and both
    // copies would then run past its end.
    static_assert(sizeof(T) % 4 == 0);
    uint32_t tmp[sizeof(T) / 4];
    memcpy(tmp, rec, sizeof(T));
    words(tmp, sizeof(T) / 4, user);
    // The copy back is what lets a load reach the record, since the callback fills only tmp. In a
    // save or a count it puts back the same words.
    memcpy(rec, tmp, sizeof(T));
}

// The length comes from the array's type, so a resized array changes the image by itself; a plain
// pointer does not compile here.
template <size_t N>
void visit_words(uint32_t (&a)[N], void (*words)(uint32_t *, size_t, void *), void *user) {
    words(a, N, user);
}

// Every entry is walked whatever count says, so the image keeps one size: 1 + 20 * 3 = 61 words,
// or 244 bytes, for each list.
void visit_list(cycle_access_list *l, void (*words)(uint32_t *, size_t, void *), void *user) {
    words(&l->count, 1, user);
    for (cycle_access &e : l->entry) {
        words(&e.address, 1, user);
        words(&e.value, 1, user);
        words(&e.space, 1, user);
    }
}

} // namespace

// Counting, saving and loading all run through this one walk, so the order of the calls below is
// the file format. Moving, adding or dropping a call changes how existing images are read, and a
// field left out would keep its old value through a load.
void cycle_ctx_visit(cycle_ctx *c, void (*words)(uint32_t *p, size_t n, void *user),
                     void (*bytes)(uint8_t *p, size_t n, void *user), void *user) {
    auto w = [&](uint32_t *p, size_t n) { words(p, n, user); };
    visit_words(c->regs, words, user);
    visit_words(c->ssl_stack, words, user);
    visit_words(c->ssh_stack, words, user);
    w(&c->half_mask, 1);

    w(&c->aluop_d_opcode, 1);
    visit_record(&c->aluop_d, words, user);
    visit_record(&c->aluop_x, words, user);
    visit_record(&c->aluop_2, words, user);
    w(&c->alu_sr, 1);
    visit_words(c->opnd_x, words, user);
    visit_words(c->opnd_2, words, user);
    visit_words(c->move_latch_a, words, user);
    visit_words(c->move_latch_b, words, user);
    visit_words(c->pending_move, words, user);
    w(&c->alu_res_lsp, 1);
    w(&c->alu_res_msp, 1);
    w(&c->alu_res_ext, 1);
    w(&c->alu_pa_x, 1);
    w(&c->alu_pb_x, 1);
    w(&c->alu_ccr_val, 1);
    w(&c->alu_ccr_mask, 1);
    visit_record(&c->alu, words, user);

    w(&c->irq_pend_a, 1);
    visit_words(c->irq_levels, words, user);
    w(&c->irq_ret_pc, 1);
    w(&c->irq_ret_pending, 1);
    w(&c->irq_seq_done, 1);
    w(&c->irq_vec_entry, 1);
    w(&c->pin_levels, 1);
    w(&c->pin_levels_prev, 1);
    w(&c->arb_source, 1);
    w(&c->arb_level, 1);
    w(&c->arb_vector, 1);
    w(&c->irq_entered, 1);
    w(&c->irq_fast, 1);
    w(&c->irq_long, 1);
    w(&c->irq_new_level, 1);
    w(&c->irq_return_pc, 1);
    w(&c->irq_offset, 1);
    w(&c->irq_saved_source, 1);
    w(&c->irq_saved_vector, 1);
    w(&c->irq_pend_b, 1);

    visit_words(c->ctl_b1, words, user);
    visit_words(c->ctl_a1, words, user);
    visit_words(c->ctl_m1, words, user);
    visit_words(c->ctl_b2, words, user);
    visit_words(c->ctl_a2, words, user);
    visit_words(c->ctl_m2, words, user);
    visit_words(c->ctl_b3, words, user);
    visit_words(c->ctl_a3, words, user);
    visit_words(c->ctl_m3, words, user);
    w(&c->seq_word_saved, 1);
    w(&c->seq_word, 1);
    visit_record(&c->dec_in, words, user);

    w(&c->edit_holdoff, 1);
    w(&c->step_skip, 1);
    w(&c->ssl_undo, 1);
    w(&c->illegal_program_flags, 1);
    w(&c->rd_word_kept, 1);
    w(&c->store_ahead_x, 1);
    w(&c->store_ahead_y, 1);
    w(&c->store_ahead_p, 1);
    w(&c->store_left_x, 1);
    w(&c->store_left_y, 1);
    w(&c->store_left_p, 1);
    w(&c->ld_untaken, 1);
    w(&c->bit_jump_cond, 1);
    w(&c->loop_count_word, 1);
    w(&c->loop_end_owed, 1);
    w(&c->call_push_owed, 1);
    w(&c->port_write_pend, 1);
    w(&c->loop_break, 1);
    w(&c->ext_owed, 1);
    w(&c->forced_reader, 1);
    w(&c->loop_read_owed, 1);
    w(&c->debug_resume, 1);
    w(&c->stack_step, 1);
    w(&c->irq_ack_undo, 1);
    visit_words(c->alu_words2, words, user);

    {
        // all one-byte signals
        uint8_t tmp[sizeof(cycle_signals)];
        // The signals go out as one run of 1832 bytes, which has no byte order to settle. As with
        // the word records, the copy back is what carries loaded values into the context.
        memcpy(tmp, &c->sig, sizeof tmp);
        bytes(tmp, sizeof tmp, user);
        memcpy(&c->sig, tmp, sizeof tmp);
    }
    // Walking the latches as a raw record passes each union's word once; naming both members of a
    // union would put the same word into the image twice.
    visit_record(&c->lat, words, user);

    w(&c->roll_state, 1);
    w(&c->snap_pin_word, 1);
    w(&c->edits_pending, 1);
    w(&c->snap_index, 1);
    w(&c->cycle_stamp, 1);
    w(&c->cycle_counter, 1);
    w(&c->max_stamp, 1);
    w(&c->insn_count, 1);
    w(&c->insn_cycle, 1);
    w(&c->max_insn_count, 1);
    w(&c->log_next, 1);
    w(&c->refill_state, 1);

    w(&c->saved_lc, 1);
    w(&c->rep_active, 1);
    w(&c->insn_pc, 1);
    w(&c->next_pc, 1);
    visit_list(&c->write_log, words, user);
    visit_list(&c->pending_writes, words, user);
    w(&c->model_frozen, 1);
    w(&c->phase, 1);
    w(&c->last_fetch_word, 1);
    bytes(c->patch_armed, sizeof c->patch_armed, user);
}

namespace {

// The state of one walk, handed to each callback as its user pointer. pos carries over from call
// to call and is never checked against a limit, so the buffer must hold cycle_ctx_image_size()
// bytes. A count leaves both pointers null.
struct image_cursor {
    uint8_t *out;      // save
    const uint8_t *in; // load
    size_t pos;
};

void count_words(uint32_t *, size_t n, void *u) {
    static_cast<image_cursor *>(u)->pos += 4 * n;
}
void count_bytes(uint8_t *, size_t n, void *u) {
    static_cast<image_cursor *>(u)->pos += n;
}

// Shifting instead of copying memory fixes the byte order on every host: 0x00123456 is stored as
// 56 34 12 00.
void save_words(uint32_t *p, size_t n, void *u) {
    auto *cur = static_cast<image_cursor *>(u);
    for (size_t i = 0; i < n; i++) {
        uint32_t v = p[i];
        for (int b = 0; b < 4; b++)
            cur->out[cur->pos++] = uint8_t(v >> (8 * b));
    }
}

void save_bytes(uint8_t *p, size_t n, void *u) {
    auto *cur = static_cast<image_cursor *>(u);
    memcpy(cur->out + cur->pos, p, n);
    cur->pos += n;
}

void load_words(uint32_t *p, size_t n, void *u) {
    auto *cur = static_cast<image_cursor *>(u);
    for (size_t i = 0; i < n; i++) {
        // Built up from zero, low byte first: 56 34 12 00 gives 0x00123456 again. Each byte is
        // widened to uint32_t before its shift, because a byte of 0x80 or more moved up by 24
        // would not fit a signed int.
        uint32_t v = 0;
        for (int b = 0; b < 4; b++)
            v |= uint32_t(cur->in[cur->pos++]) << (8 * b);
        p[i] = v;
    }
}

void load_bytes(uint8_t *p, size_t n, void *u) {
    auto *cur = static_cast<image_cursor *>(u);
    memcpy(p, cur->in + cur->pos, n);
    cur->pos += n;
}

} // namespace

// Measures the image by a dry run of the walk on the first call and keeps the result, so the size
// follows the field list without a constant to maintain.
size_t cycle_ctx_image_size() {
    static size_t size = [] {
        // Static, so that a whole context need not sit on the stack; its contents do not affect
        // the count.
        static cycle_ctx scratch;
        image_cursor cur{nullptr, nullptr, 0};
        cycle_ctx_visit(&scratch, count_words, count_bytes, &cur);
        return cur.pos;
    }();
    return size;
}

void cycle_ctx_save(const cycle_ctx *ctx, uint8_t *out) {
    // The walk hands out writable pointers; save from a copy.
    cycle_ctx copy = *ctx;
    image_cursor cur{out, nullptr, 0};
    cycle_ctx_visit(&copy, save_words, save_bytes, &cur);
}

// Overwrites the context in place. Edit slots, event log, side block and snapshots are not part of
// the image and stay as they were.
void cycle_ctx_load(cycle_ctx *ctx, const uint8_t *in) {
    image_cursor cur{nullptr, in, 0};
    cycle_ctx_visit(ctx, load_words, load_bytes, &cur);
}

namespace {

// The blocks of the device whose context was bound last.
struct block_binding {
    const cycle_ctx *ctx;
    reg_edit *edits;
    cycle_event *log;
    cycle_side *side;
    cycle_ctx *snaps;
    cycle_side *side_snaps;
};
// One binding serves all devices, so binding a second device ends the lookups for the first. It
// starts out all null, and every lookup gives null until the first bind.
block_binding bound_blocks;

} // namespace

// Either block may be null, and the lookups into it then give null. The pointers are kept, not the
// contents, so the blocks must outlive the binding.
void cycle_ctx_bind_blocks(cycle_ctx *ctx, uint32_t *core_block, uint32_t *csim_block) {
    auto *blk = reinterpret_cast<core_state_block *>(core_block);
    bound_blocks.ctx = ctx;
    bound_blocks.edits = blk ? blk->edits : nullptr;
    bound_blocks.log = blk ? blk->log : nullptr;
    bound_blocks.side = csim_block ? cycle_side_of(csim_block) : nullptr;
    bound_blocks.snaps = blk ? blk->snap : nullptr;
    bound_blocks.side_snaps =
        csim_block ? reinterpret_cast<csim_state_block *>(csim_block)->snap : nullptr;
}

// The test for null comes first because a null ctx would otherwise match the unbound state. The
// match is by address, so a copy of the bound context, such as a snapshot, finds nothing.
reg_edit *cycle_ctx_edits(const cycle_ctx *ctx) {
    return ctx && ctx == bound_blocks.ctx ? bound_blocks.edits : nullptr;
}

cycle_event *cycle_ctx_log(const cycle_ctx *ctx) {
    return ctx && ctx == bound_blocks.ctx ? bound_blocks.log : nullptr;
}

cycle_side *cycle_ctx_side(const cycle_ctx *ctx) {
    return ctx && ctx == bound_blocks.ctx ? bound_blocks.side : nullptr;
}

cycle_ctx *cycle_ctx_snaps(const cycle_ctx *ctx) {
    return ctx && ctx == bound_blocks.ctx ? bound_blocks.snaps : nullptr;
}

// The key is still the core's context, although the result lies in the csim block.
cycle_side *cycle_side_snaps(const cycle_ctx *ctx) {
    return ctx && ctx == bound_blocks.ctx ? bound_blocks.side_snaps : nullptr;
}
