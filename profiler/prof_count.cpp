// Counting an executed instruction (see prof_count.h).
#include "profiler/prof_count.h"

#include <cstring>

#include "kernel/core_support.h"
#include "kernel/mem_store.h"
#include "kernel/device.h"
#include "profiler/prof_trap.h"

namespace {

const insn_stats_ops &stats_ops()
{
    return *cur_core_support->prof_classes;
}

bool two_words(const prof_insn &i)
{
    return (i.flags & pi_two_words) != 0;
}

// Equal opcodes are enough for a one-word record; the extension word is compared only when the
// record's flags mark it as two words long.
bool same_words(const prof_insn &rec, const prof_insn &r)
{
    return rec.opcode == r.opcode && (!two_words(rec) || rec.ext_word == r.ext_word);
}

// Neither loaded from another location nor made during the run. The find modes accept such a
// record before it has run, while its last_cycle is still 0.
bool is_static(const prof_insn_rec &e)
{
    return e.load_class == 0 && !(e.insn.flags & pi_created_in_run);
}

// Whether the instruction's parallel moves are possible at all.
bool allows_moves(uint32_t word1)
{
    // Bits 20 to 23 allow moves when any is set. Otherwise bit 19 must be set and bits 18, 17 and
    // 14 clear, with 16 and 15 free: 0x088000 passes, 0x084000 does not.
    uint32_t f = word1 & 0xfc000;
    return (word1 & 0xf00000) || f == 0x80000 || f == 0x88000 || f == 0x90000 || f == 0x98000;
}

// The record of the executed instruction: the cached one, or by the find
// modes, or a new one.
prof_insn_rec *record_for(const prof_exec &r)
{
    const prof_insn &x = *r.insn;
    if (r.hot && r.hot->rec)
        return r.hot->rec;
    int count = 0;
    // Several records can share an address when different code is loaded there. The latest
    // executed is tried first, and only if its words differ is one with the executing words
    // sought.
    prof_insn_rec *rec = prof_insn_find(x.address, &x, insn_latest, &count);
    if (!rec || !same_words(rec->insn, x))
        rec = prof_insn_find(x.address, &x, insn_same_words);
    if (!rec) {
        rec = prof_insn_create(x.address, 3, x.address, nullptr);
        count++;
    }
    // Only a sole record may be cached: among several the choice depends on last_cycle, which
    // moves with the run. A record just made at an empty address has count 1 here and qualifies.
    if (rec && r.hot && count == 1 && same_words(rec->insn, x))
        r.hot->rec = rec;
    return rec;
}

// The core's counting rules for an instruction, on a scratch table that is
// all zero between uses: the increments they make, kept with the entry.
void record_bumps(prof_data *d, prof_hot_insn &h)
{
    static prof_stats scratch;
    const insn_stats_ops &ops = stats_ops();
    int32_t k = h.kind;
    bool valid = k >= 0 && k < stats_kind_count;
    // The gate is copied into the scratch table so that the rules find the profile's present
    // setting there, and kept in the entry so that count_by_rules notices when it changes.
    h.bump_gate = valid && prof_counter(d, pc_moves_allowed + k) != 0;
    if (valid)
        scratch.counter[pc_moves_allowed + k] = uint64_t(h.bump_gate);
    ops.count_moves(&scratch, &h.dec);
    ops.count_insn(&scratch, &h.dec);
    // Cleared before the scan below, or the gate itself would be recorded as an increment.
    if (valid)
        scratch.counter[pc_moves_allowed + k] = 0;
    int n = 0;
    for (int i = 0; i < prof_counter_count; i++) {
        uint64_t v = scratch.counter[i];
        if (!v)
            continue;
        // Too many changed counters, or a delta that does not fit 16 bits, turns n to -1 for good.
        // The loop still runs on, because the rest of the scratch table has to be zeroed.
        if (n >= 0 && n < prof_hot_bumps && v <= 0xffff)
            h.bump[n++] = prof_bump{.counter = uint16_t(i), .delta = uint16_t(v)};
        else
            n = -1;
        scratch.counter[i] = 0;
    }
    h.bump_count = int8_t(n);
}

// count_moves and count_insn of the instruction.
void count_by_rules(prof_data *d, const prof_exec &r, int32_t k)
{
    prof_hot_insn *h = r.hot;
    if (h) {
        bool gate = k >= 0 && k < stats_kind_count && prof_counter(d, pc_moves_allowed + k) != 0;
        // The increments are recorded again when there are none yet or the gate has changed, as
        // happens when prof_insn_create makes the first record of a kind that allows moves.
        if (h->bump_count < 0 || h->bump_gate != int8_t(gate))
            record_bumps(d, *h);
        if (h->bump_count >= 0) {
            for (int i = 0; i < h->bump_count; i++)
                prof_counter(d, h->bump[i].counter) += h->bump[i].delta;
            return;
        }
    }
    // Without a cache entry, or when its increments could not be stored, the core's rules count
    // straight into the profile.
    const insn_stats_ops &ops = stats_ops();
    ops.count_moves(&d->stats, r.insn);
    ops.count_insn(&d->stats, r.insn);
}

void count_dynamic(prof_data *d, const prof_block &p, const prof_exec &r)
{
    const insn_stats_ops &ops = stats_ops();
    const prof_insn &x = *r.insn;
    prof_counter(d, pc_dynamic_insns)++;
    prof_counter(d, pc_stall_cycles) += r.stalls;
    prof_counter(d, pc_dynamic_words) += two_words(x) ? 2 : 1;
    int32_t k = r.hot ? r.hot->kind : ops.stats_kind(&x);
    // An instruction without a valid kind adds to the totals above but to none of the counters by
    // kind.
    if (k < 0 || k >= stats_kind_count)
        return;
    if (p.loop_flag) {
        // Keeps the deepest nesting seen for the kind and how often it was met: from zero,
        // nestings 1, 2, 2, 1 leave a depth of 2 and a count of 2.
        uint64_t &deepest = prof_counter(d, pc_dynamic_deepest + k);
        int64_t nesting = p.nesting;
        if (nesting > int64_t(deepest)) {
            deepest = uint64_t(nesting);
            prof_counter(d, pc_dynamic_deepest_count + k) = 1;
        } else if (nesting == int64_t(deepest)) {
            prof_counter(d, pc_dynamic_deepest_count + k)++;
        }
    } else {
        prof_counter(d, pc_dynamic_outside + k)++;
    }
    prof_counter(d, pc_dynamic_kind + k)++;
    count_by_rules(d, r, k);
}

// The overlay copy that a write into P memory makes: the record at the
// address loaded from a location read most recently becomes the one the
// latest-executed mode finds.
void note_overlay_write(prof_data *d, uint32_t address)
{
    prof_insn_rec key{};
    key.insn.address = address;
    for (prof_iter *it = prof_tree_iterate(d->insns, &key, &key); it;) {
        auto *e = static_cast<prof_insn_rec *>(prof_tree_iterate(it));
        if (!e)
            break;
        if (!e->load_class)
            continue;
        for (int age = 1; age <= prof_read_ring_size; age++) {
            // Age 1 is the newest read. Adding the ring size keeps the index from going negative:
            // with next_read 0, age 1 gives the last slot.
            const prof_read &rd =
                d->reads[(d->next_read - age + prof_read_ring_size) % prof_read_ring_size];
            if (rd.space_class == e->load_class && rd.address == e->load_address) {
                e->last_cycle = prof_counter(d, pc_last_cycle);
                // The search stops early here, so the iterator has to be freed by hand.
                dsp_free(it);
                return;
            }
        }
    }
}

void count_accesses(prof_data *d, const prof_exec &r)
{
    for (int i = 0; i < r.access_count; i++) {
        const prof_access &a = r.access[i];
        // P reads are instruction fetches unless the instruction reads P.
        if (a.space_class == 3 && !a.write && !r.p_operand)
            continue;
        prof_loc *loc = prof_loc_get(a.space_class, a.address);
        if (a.write)
            loc->writes++;
        else
            loc->reads++;
        // Writes follow the reads in steps of four: kind 2 counts at offset 2 when read and at 6
        // when written.
        prof_counter(d, pc_accesses + 4 * a.write + a.kind)++;
        if (!a.write) {
            d->reads[d->next_read] = prof_read{.space_class = a.space_class, .address = a.address};
            // The mask wraps correctly only while the ring size is a power of two.
            d->next_read = (d->next_read + 1) & (prof_read_ring_size - 1);
        } else {
            // The flag goes with the first write, so a location counts here at most once.
            if (loc->flags & pl_unwritten) {
                prof_counter(d, pc_undefined_writes + a.space_class)++;
                loc->flags &= ~pl_unwritten;
            }
            if (a.space_class == 3)
                note_overlay_write(d, a.address);
        }
    }
}

} // namespace

void prof_update_insn(const prof_exec &r)
{
    prof_data *d = prof_profile;
    prof_block &p = *prof_cur_block;
    if (!d || prof_is_out_of_memory() || !d->insns)
        return;
    // Leaving ps_started before the accesses are counted makes prof_loc_create flag the locations
    // first met from now on as unwritten.
    if (d->state == ps_started)
        d->state = ps_first;
    prof_insn_rec *rec = record_for(r);
    if (!rec)
        return;
    if (rec->passes == 0) {
        rec->first_sr = r.sr;
        rec->first_omr = r.omr;
    }
    const insn_stats_ops &ops = stats_ops();
    int c = r.hot ? r.hot->conditional : ops.is_conditional(r.insn);
    uint64_t start = r.end_cycle - r.cycles;
    // The call graph step runs with the profile's clock at the start of the instruction, then the
    // clock moves to its end: end 120 and 4 cycles give 116, then 120. note_overlay_write later
    // stamps records with the end value.
    prof_counter(d, pc_last_cycle) = start;
    prof_callgraph_step(rec, c, r.taken, start);
    prof_counter(d, pc_last_cycle) = r.end_cycle;
    rec->last_cycle = r.end_cycle;

    rec->passes++;
    if (c == 1 && r.taken)
        rec->cond_passes++;
    rec->cycles += r.cycles;
    rec->stalls += r.stalls;
    if (p.loop_flag)
        rec->loop_passes++;
    count_dynamic(d, p, r);
    count_accesses(d, r);

    if (r.finished_repeat) {
        uint32_t a = r.finished_repeat->address;
        // The slot may hold another address, so the cached record is used only when the entry is
        // valid and its address matches; otherwise the tree is searched.
        prof_hot_insn *h = d->hot ? &prof_hot_insn_at(d->hot, a) : nullptr;
        // The only record at an address is the latest executed once it ran.
        prof_insn_rec *rep = h && h->valid && h->address == a && h->rec &&
                                     (is_static(*h->rec) || h->rec->last_cycle >= 1)
                                 ? h->rec
                                 : prof_insn_find(a, nullptr, insn_latest);
        if (!rep)
            return;
        rep->repeat_cycles += r.finished_repeat->cycles;
    }
    d->state = ps_dynamic;
}

prof_insn_rec *prof_insn_find(uint32_t address, const prof_insn *executing, int mode, int *count)
{
    prof_data *d = prof_profile;
    prof_insn_rec key{};
    key.insn.address = address;
    prof_insn_rec *best = nullptr;
    // Counts all records at the address, whether or not they suit the mode; record_for relies on
    // this to know that a record is alone.
    int n = 0;
    for (prof_iter *it = prof_tree_iterate(d->insns, &key, &key); it;) {
        auto *e = static_cast<prof_insn_rec *>(prof_tree_iterate(it));
        if (!e)
            break;
        n++;
        switch (mode) {
        case insn_last_static:
            if (is_static(*e))
                best = e;
            break;
        case insn_latest:
            // On equal cycles the earlier one in tree order stays. A record made in the run or
            // loaded from elsewhere must have a last_cycle of at least 1 to be considered.
            if ((is_static(*e) || e->last_cycle >= 1) && (!best || e->last_cycle > best->last_cycle))
                best = e;
            break;
        default:
            if (executing && same_words(e->insn, *executing) &&
                (!best || e->last_cycle > best->last_cycle))
                best = e;
            break;
        }
    }
    if (count)
        *count = n;
    return best;
}

prof_insn_rec *prof_insn_create(uint32_t address, int32_t space_class, uint32_t load_address,
                                const prof_source_line *line)
{
    prof_data *d = prof_profile;
    prof_block &p = *prof_cur_block;
    const insn_stats_ops &ops = stats_ops();
    int32_t space = space_class == 3 ? 0 : space_class == 1 ? 1 : 2;
    prof_insn dec{};
    // The decoder arms the repeat record for a rep; making a record is no
    // execution of it.
    int32_t repeat_state = p.repeat.state;
    ops.decode_at(cur_dev_state->dev_num, space, load_address, load_address, &dec);
    p.repeat.state = repeat_state;
    if (dec.kind < 0)
        return nullptr;
    auto *rec = static_cast<prof_insn_rec *>(prof_arena_alloc(&d->arena, sizeof(prof_insn_rec)));
    rec->insn = dec;
    // The record gets its own copy of the move list in the arena, so that it does not depend on
    // the decoder's storage.
    if (dec.moves) {
        auto *m = static_cast<prof_move_list *>(prof_arena_alloc(&d->arena, sizeof(prof_move_list)));
        *m = *dec.moves;
        rec->insn.moves = m;
    }
    // The words were decoded at their load address; the record is filed under the address where
    // they run.
    rec->insn.address = address;
    if (line) {
        rec->file = line->file;
        rec->line = line->line;
        rec->label = line->label;
    } else {
        rec->insn.flags |= pi_created_in_run;
        rec->file = prof_new_file;
        rec->line = -2;
    }
    prof_apply_directives(rec, line ? line->directive : nullptr);

    int32_t k = ops.stats_kind(&rec->insn);
    if (k >= 0 && k < stats_kind_count) {
        if (allows_moves(rec->insn.opcode))
            prof_counter(d, pc_moves_allowed + k) = 1;
        int n = rec->insn.moves ? rec->insn.moves->count : 0;
        // The table has a block of 200 counters for each number of moves: two moves of kind 5
        // count at offset 405.
        if (n >= 0 && n <= 2)
            prof_counter(d, pc_static_moves + 200 * n + k)++;
        prof_counter(d, pc_static_kind + k)++;
    }
    prof_counter(d, pc_static_insns)++;
    prof_counter(d, pc_static_words) += two_words(rec->insn) ? 2 : 1;
    prof_tree_insert(d->insns, rec, 1);
    // Taken after the insertion, so records are numbered in the order they were made, whatever
    // order the tree is keyed by.
    rec->sequence = d->insns->count;
    // The address may now have more than one record, so the cached choice is dropped and
    // record_for has to decide again.
    if (d->hot)
        prof_hot_insn_at(d->hot, address).rec = nullptr;
    return rec;
}

prof_loc *prof_loc_create(int32_t space_class, uint32_t address)
{
    prof_data *d = prof_profile;
    auto *loc = static_cast<prof_loc *>(prof_arena_alloc(&d->arena, sizeof(prof_loc)));
    loc->space_class = space_class;
    loc->address = address;
    if (d->state != ps_started)
        loc->flags = pl_unwritten;
    // Nothing here looks for an existing record; prof_loc_get calls this only after its exact
    // search has failed.
    prof_tree_insert(d->locations, loc, 0);
    return loc;
}

prof_loc *prof_loc_get(int32_t space_class, uint32_t address)
{
    prof_data *d = prof_profile;
    prof_hot_loc *h = d->hot ? &prof_hot_loc_at(d->hot, space_class, address) : nullptr;
    // Both class and address must match, since other locations can take the same slot; on a miss
    // the slot is overwritten below with the record found or made.
    if (h && h->space_class == space_class && h->address == address)
        return h->loc;
    prof_loc key{.space_class = space_class, .address = address};
    auto *loc = static_cast<prof_loc *>(prof_tree_find(d->locations, &key, find_exact));
    if (!loc)
        loc = prof_loc_create(space_class, address);
    if (h)
        *h = prof_hot_loc{.space_class = space_class, .address = address, .loc = loc};
    return loc;
}
