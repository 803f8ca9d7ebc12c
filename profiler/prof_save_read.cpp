// Reading the side file of a saved session back into the devices (layout
// in prof_save_io.h).  The file is outside input: every count is held
// against the bytes left before anything is made, every index against its
// table, every tree's order against the kind of its elements and every
// value that serves as an index against its range.  An entry is built
// apart, in a profile of its own, and only a complete and consistent one
// replaces the device's profile; anything else is dropped whole.
#include <cstdio>
#include <vector>

#include "kernel/device.h"
#include "kernel/mem_store.h"
#include "profiler/prof.h"
#include "profiler/prof_data.h"
#include "profiler/prof_hot.h"
#include "profiler/prof_save.h"
#include "profiler/prof_save_io.h"
#include "profiler/prof_trap.h"

namespace {

// The least bytes each record takes in the file: counts above what the
// rest of the entry could hold are refused before anything is allocated.
constexpr size_t insn_bytes = 200;
// Three 4-byte words and the two 8-byte counts of reads and writes.
constexpr size_t loc_bytes = 28;
// Eight 4-byte words, the last being the target reference, which is stored for kinds without a
// target too.
constexpr size_t sym_bytes = 32;
constexpr size_t sub_bytes = 80;
// The partner reference takes 4 bytes, the calls and the cycles 8 each.
constexpr size_t edge_bytes = 20;
constexpr int32_t largest_section_count = 1 << 16;
constexpr int32_t kind_limit = 1 << 16;

// A tree that has been read but not built: slot is the field that will receive it, and items are
// indices into the table of its element type.
struct tree_spec {
    prof_tree **slot;
    int32_t order;
    int32_t fallback; // of a tree saved as none: an empty one
    std::vector<uint32_t> items;
};

// Works in two passes. profile() reads the entry in file order, filling the records and noting the
// trees, and link() then builds the trees. Failures are gathered in in.ok, so most readers carry
// on with harmless values and the caller tests the flag before using the result.
struct entry_reader {
    prof_be_in &in;
    prof_data *d;
    std::vector<const char *> texts;
    std::vector<prof_insn_rec *> insns;
    std::vector<prof_loc *> locs;
    std::vector<prof_sym *> syms;
    std::vector<prof_sub *> subs;
    std::vector<prof_edge *> edges;
    // Trees are built last: their orders compare fields of the records.
    std::vector<tree_spec> insn_trees, loc_trees, sym_trees, sub_trees, edge_trees;

    // Needs the text table to be complete, which is why the texts come first in a profile.
    // Reference 5 gives texts[3]. Null can mean either none or a bad reference, and in.ok tells
    // them apart.
    const char *text()
    {
        uint32_t r = in.u32();
        if (r == 0)
            return nullptr;
        if (r == prof_text_new_file)
            return prof_new_file;
        if (r - prof_text_first >= texts.size()) {
            in.fail();
            return nullptr;
        }
        return texts[r - prof_text_first];
    }
    // Reference 1 is the first record. The pointer may lead to a record that is not filled yet, so
    // readers store it and do not look through it.
    template <typename T> T *ref(const std::vector<T *> &v)
    {
        uint32_t r = in.u32();
        if (r == 0)
            return nullptr;
        if (r > v.size()) {
            in.fail();
            return nullptr;
        }
        return v[r - 1];
    }
    // A tree of elements of one table in the order it has while the
    // profile runs (the reports re-sort trees only when the profile ends).
    void tree(std::vector<tree_spec> &specs, size_t table, prof_tree **slot, int32_t order)
    {
        tree_spec s{.slot = slot, .order = in.i32(), .fallback = order, .items = {}};
        uint32_t n = in.count(4);
        // An order of -1 marks a tree saved as none, which may not have elements. Otherwise the
        // order must be the expected one, because a comparison meant for another record type would
        // misread these elements.
        if (s.order == -1 ? n != 0 : s.order != order)
            in.fail();
        for (uint32_t i = 0; i < n && in.ok; i++) {
            uint32_t x = in.u32();
            if (x >= table)
                in.fail();
            // A bad index is stored as well, but the failure ends the loop and keeps link() from
            // being reached.
            s.items.push_back(x);
        }
        if (s.order == -1)
            s.order = s.fallback;
        specs.push_back(std::move(s));
    }
    // Uses the stored indices without checking them again, so it may run only after a read that
    // succeeded.
    template <typename T> void build(std::vector<tree_spec> &specs, const std::vector<T *> &table)
    {
        for (tree_spec &s : specs) {
            prof_tree *t = prof_tree_create(s.order);
            // In reverse with duplicates before their equals: the saved
            // order among equal elements is kept.
            for (auto it = s.items.rbegin(); it != s.items.rend(); ++it)
                prof_tree_insert(t, table[*it], 1);
            *s.slot = t;
        }
    }

    // Allocates a table's records from the profile's arena, so they are released together with it.
    // Their addresses are settled before filling starts, which lets records refer forward and to
    // each other.
    template <typename T> void make(std::vector<T *> &v, uint32_t n)
    {
        v.resize(n);
        for (T *&p : v)
            p = static_cast<T *>(prof_arena_alloc(&d->arena, sizeof(T)));
    }

    void operand(prof_operand &p)
    {
        p.mode = in.i32();
        p.reg = in.i32();
        p.value = in.i32();
        p.space = in.i32();
        for (int32_t &w : p.own)
            w = in.i32();
    }

    void insn(prof_insn_rec &r)
    {
        prof_insn &i = r.insn;
        i.address = in.u32();
        i.opcode = in.u32();
        i.ext_word = in.u32();
        i.flags = in.u32();
        i.kind = in.ranged(-1, kind_limit);
        for (prof_operand &p : i.slot)
            operand(p);
        // A flag that says whether a move list follows; values above 1 are refused.
        uint32_t moves = in.u32();
        if (moves > 1)
            in.fail();
        if (moves == 1 && in.ok) {
            auto *m = static_cast<prof_move_list *>(prof_arena_alloc(&d->arena, sizeof(prof_move_list)));
            // Says how many pairs are in use. Both pairs are present in the file whatever the
            // count, so both have to be read to stay in step.
            m->count = in.ranged(1, 2);
            for (prof_move_pair &pair : m->pair) {
                operand(pair.src);
                operand(pair.dst);
            }
            i.moves = m;
        }
        i.cond = in.i32();
        i.sr = in.u32();
        i.omr = in.u32();
        i.taken = in.i32();
        r.first_sr = in.u32();
        r.first_omr = in.u32();
        r.enter_sub = ref(subs);
        r.call_sub = ref(subs);
        r.symbol = ref(syms);
        r.label = text();
        r.file = text();
        r.line = in.i32();
        r.load_class = in.ranged(0, 4);
        r.load_address = in.u32();
        r.last_cycle = in.u64();
        r.section = in.i32();
        r.sequence = in.i32();
        // The order of this list is the order in the file.
        for (uint64_t *v : {&r.passes, &r.cond_passes, &r.loop_passes, &r.cycles, &r.stalls,
                            &r.repeat_cycles})
            *v = in.u64();
        r.directives = in.u32();
    }

    // The kind decides which table the last word refers to, so it has to be read before the
    // target.
    void sym(prof_sym &s)
    {
        s.name = text();
        s.section = in.i32();
        s.storage_class = in.i32();
        s.kind = in.i32();
        s.class_or_value = in.i32();
        s.address_or_space = in.u32();
        s.range_end = in.u32();
        // A routine's symbol must have a target, while a label may go without an instruction. For
        // other kinds the word must be 0.
        if (s.kind == psk_sub || s.kind == psk_inline_sub) {
            s.target = ref(subs);
            if (!s.target)
                in.fail();
        } else if (s.kind == psk_label) {
            s.target = ref(insns);
        } else if (in.u32() != 0) {
            in.fail();
        }
    }

    void sub(prof_sub &s)
    {
        s.id = in.i32();
        s.name = text();
        // These calls only note the trees; the four fields are set when link() runs.
        tree(insn_trees, insns.size(), &s.entries, order_insn_line);
        tree(insn_trees, insns.size(), &s.call_points, order_insn_line);
        tree(edge_trees, edges.size(), &s.callees, order_edge);
        tree(edge_trees, edges.size(), &s.callers, order_edge);
        s.flags = in.u32();
        s.own_cycles = in.i64();
        s.recursive_cycles = in.i64();
        s.callee_cycles = in.i64();
        s.calls = in.u64();
        s.mark = in.i64();
        s.merged = ref(subs);
    }

    // A chain of merges ends: following it cannot go round for ever.
    bool merges_end() const
    {
        // A chain without a loop among n routines has fewer than n steps, so going past n proves a
        // loop. With 3 routines a sound chain takes at most 2 steps, and the fourth step reports
        // failure.
        for (const prof_sub *s : subs) {
            size_t steps = 0;
            for (const prof_sub *m = s; m->merged; m = m->merged)
                if (++steps > subs.size())
                    return false;
        }
        return true;
    }

    void records()
    {
        uint32_t n_text = in.count(4);
        for (uint32_t i = 0; i < n_text && in.ok; i++) {
            // Checked against the bytes left as well as the fixed limit, so the copy below cannot
            // read past the entry.
            uint32_t n = in.count(1);
            if (n > prof_text_max || n > in.left()) {
                in.fail();
                break;
            }
            // The extra byte leaves room for the terminator.
            auto *s = static_cast<char *>(prof_arena_alloc(&d->arena, n + 1));
            memcpy(s, in.p, n);
            in.p += n;
            texts.push_back(s);
        }
        uint32_t n_insn = in.count(insn_bytes), n_loc = in.count(loc_bytes),
                 n_sym = in.count(sym_bytes), n_sub = in.count(sub_bytes), n_edge = in.count(edge_bytes);
        // Together, too: each count alone may fit the rest of the entry.
        uint64_t need = uint64_t(n_insn) * insn_bytes + uint64_t(n_loc) * loc_bytes +
                        uint64_t(n_sym) * sym_bytes + uint64_t(n_sub) * sub_bytes +
                        uint64_t(n_edge) * edge_bytes;
        // With 1000 bytes left, 5 instruction records (1000 bytes) and 35 location records (980)
        // pass one by one, but together they need 1980 and are refused. The sum is kept in 64 bits
        // so that large counts cannot wrap it.
        if (!in.ok || need > in.left()) {
            in.fail();
            return;
        }
        // All five tables exist before the first record is filled, since instructions already
        // refer to routines and symbols that come later in the file.
        make(insns, n_insn);
        make(locs, n_loc);
        make(syms, n_sym);
        make(subs, n_sub);
        make(edges, n_edge);
        for (prof_insn_rec *r : insns)
            insn(*r);
        for (prof_loc *l : locs) {
            l->space_class = in.ranged(0, 4);
            l->address = in.u32();
            l->flags = in.u32();
            l->reads = in.u64();
            l->writes = in.u64();
        }
        for (prof_sym *s : syms)
            sym(*s);
        for (prof_sub *s : subs)
            sub(*s);
        for (prof_edge *e : edges) {
            e->partner = ref(subs);
            // An edge must have a partner, because the reports follow it without testing for null.
            if (!e->partner)
                in.fail();
            e->calls = in.u64();
            e->cycles = in.i64();
        }
    }

    void profile()
    {
        records();
        // Stops before the tables are used any further, as they may be missing or half filled.
        if (!in.ok)
            return;
        d->entry = in.u32();
        tree(loc_trees, locs.size(), &d->locations, order_loc);
        tree(insn_trees, insns.size(), &d->insns, order_insn_addr);
        tree(sym_trees, syms.size(), &d->symbols, order_sym);
        tree(sub_trees, subs.size(), &d->subroutines, order_sub_id);
        for (prof_read &r : d->reads) {
            r.space_class = in.ranged(0, 4);
            r.address = in.u32();
        }
        // The position indexes the ring of recent reads, so it must lie inside it.
        d->next_read = in.ranged(0, prof_read_ring_size - 1);
        d->main_source = text();
        d->output_path = text();
        d->object_path = text();
        d->object_time = in.i64();
        d->file_mode = text();
        // The counters are stored without names, so a file with a different number of them could
        // not be matched up and is refused.
        if (in.u32() != uint32_t(prof_counter_count))
            in.fail();
        for (uint64_t &c : d->stats.counter)
            c = in.u64();
        d->nested = in.ranged(-1, INT32_MAX);
        d->section_count = in.ranged(0, largest_section_count);
        // A section takes two text references of 4 bytes, hence the 8. The test comes before the
        // two arrays are allocated.
        if (!in.ok || uint64_t(d->section_count) * 8 > in.left()) {
            in.fail();
            return;
        }
        // Sections are numbered from 1 here, so a count of 3 needs four slots and leaves slot 0
        // unused.
        size_t slots = size_t(d->section_count) + 1;
        d->section_modules = static_cast<const char **>(prof_arena_alloc(&d->arena, sizeof(char *) * slots));
        d->section_files = static_cast<const char **>(prof_arena_alloc(&d->arena, sizeof(char *) * slots));
        for (int32_t i = 1; i <= d->section_count; i++) {
            d->section_modules[i] = text();
            d->section_files[i] = text();
        }
        d->root = ref(subs);
        d->sub_counter = in.i32();
        for (prof_frame &f : d->frames) {
            f.sub = ref(subs);
            f.pc = in.u32();
            f.cycle = in.u64();
            f.callee_edge = ref(edges);
            f.caller_edge = ref(edges);
            f.label_rec = ref(insns);
            f.joint = in.i32();
        }
        // The depth is an index into the frames as well as a count, so the highest one allowed is
        // the last frame.
        d->depth = in.ranged(0, prof_frame_count - 1);
        d->prev_rec = ref(insns);
        d->prev_call = in.i32();
        d->label_rec = ref(insns);
        d->error_file = text();
        d->error_line = in.i32();
        d->search_stamp = in.i64();
        d->state = in.ranged(ps_started, ps_dynamic);
        // The order of the tests matters: the merge chains are followed only once the references
        // have been read without failure. The file mode and the output path are required, unlike
        // the other texts.
        if (!in.ok || !merges_end() || !d->file_mode || !d->output_path)
            in.fail();
        // Once counting began, every frame up to the depth has its routine.
        for (int i = 0; in.ok && d->state != ps_started && i <= d->depth; i++)
            if (!d->frames[i].sub)
                in.fail();
    }

    // Runs after the whole profile has been read, when the fields that the orders compare have
    // their final values.
    void link()
    {
        build(insn_trees, insns);
        build(loc_trees, locs);
        build(sym_trees, syms);
        build(sub_trees, subs);
        build(edge_trees, edges);
    }
};

void read_access(prof_be_in &in, prof_access &a)
{
    a.space_class = in.ranged(0, 4);
    a.kind = in.ranged(0, 3);
    a.address = in.u32();
    a.value = in.u32();
    a.write = in.ranged(0, 1);
}

void read_block(prof_be_in &in, prof_block &p)
{
    p.enabled = in.ranged(0, 1);
    uint32_t n = in.u32();
    // A length equal to the buffer's size is refused too, since the terminator set below needs the
    // last byte.
    if (n >= sizeof p.output_path || n > in.left()) {
        in.fail();
        return;
    }
    memcpy(p.output_path, in.p, n);
    p.output_path[n] = '\0';
    in.p += n;
    p.last_cycles = in.u32();
    p.last_pc = in.u32();
    p.total_cycles = in.u64();
    for (prof_access &a : p.access)
        read_access(in, a);
    // Both counts are held to the number of access slots, the most that can be in use.
    p.access_count[0] = in.ranged(0, prof_access_slots);
    p.access_count[1] = in.ranged(0, prof_access_slots);
    p.repeat.address = in.u32();
    p.repeat.state = in.ranged(0, 3);
    p.repeat.cycles = in.u64();
    p.repeat.count = in.u32();
    for (uint32_t *v : {&p.sr, &p.lc, &p.prev_lc, &p.la, &p.prev_la})
        *v = in.u32();
    for (int32_t *v : {&p.prev_repeat_state, &p.loop_flag, &p.nesting, &p.max_nesting})
        *v = in.i32();
    for (uint32_t *v : {&p.stalls, &p.start_pc, &p.start_sr, &p.start_omr})
        *v = in.u32();
    p.sample_needed = in.ranged(0, 1);
    p.sample_valid = in.ranged(0, 1);
}

// Frees a profile that was not installed. The arena goes first because its record is inside d, and
// the trees and records in it go with it. Null is accepted.
void drop(prof_data *d)
{
    if (!d)
        return;
    prof_arena_free(d->arena.first);
    dsp_free(d->hot);
    dsp_free(d);
}

// Reads one entry's profile into a profile of its own; null when refused.
prof_data *read_profile(prof_be_in &in)
{
    auto *d = static_cast<prof_data *>(dsp_alloc(sizeof(prof_data), 1));
    if (!d)
        return nullptr;
    // The global is pointed at the new profile while it is being built and put back before the
    // result is judged, so a refused entry leaves the caller's profile current.
    prof_data *kept_profile = prof_profile;
    // Trees of this profile take no node of another's arena.
    prof_tree_drop_spare();
    prof_profile = d;
    bool done = prof_trap_run([&] {
        prof_arena_create(&d->arena, 20000);
        entry_reader r{.in = in, .d = d};
        r.profile();
        // A failed read must not reach link(), which trusts the indices it was given.
        if (!in.ok)
            return;
        r.link();
        // Allocated apart from the arena, which is why drop() frees it separately.
        d->hot = static_cast<prof_hot *>(prof_alloc(sizeof(prof_hot)));
    });
    // The same in the other direction: spare nodes from this arena must not end up in another
    // profile's trees, above all when drop() is about to free it.
    prof_tree_drop_spare();
    prof_profile = kept_profile;
    // A profile is handed over only if the run completed, the input held up and memory did not run
    // out. In the other cases everything made so far is freed.
    if (done && in.ok && !(prof_counter(d, pc_flags) & pf_out_of_memory))
        return d;
    drop(d);
    return nullptr;
}

// Owns data until install() hands it to the device or drop() frees it. Copies share the pointer,
// so only one of them may do so.
struct read_entry_result {
    int dev = -1;
    prof_block block{};
    prof_data *data = nullptr;
};

// The device's profile is replaced by the one read.
void install(const read_entry_result &e)
{
    // Remembers the current device, because the reset below works on whichever one is current. If
    // there was none, the restored device stays current.
    int kept = cur_dev_state ? cur_dev_state->dev_num : -1;
    dev_make_current(e.dev);
    // The state has to be set before prof_reset() runs, so that the reset finds the old profile
    // marked as being restored.
    if (prof_data *old = cur_dev_debug->prof.data)
        old->state = ps_restoring;
    prof_reset();
    // Copying the block overwrites its data pointer too, so the profile must be attached after it.
    cur_dev_debug->prof = e.block;
    cur_dev_debug->prof.data = e.data;
    if (kept >= 0)
        dev_make_current(kept);
}

// One entry; false when it is refused (the file goes on after it as long
// as its length could be read).
bool read_entry(prof_be_in &file, read_entry_result *e)
{
    uint32_t length = file.count(1);
    if (!file.ok)
        return false;
    // The entry gets a reader that ends with it, so a damaged entry cannot read into the next one.
    prof_be_in in{.p = file.p, .end = file.p + length, .ok = true};
    // Moved on before the contents are looked at, so the file stands at the next entry however
    // this one turns out.
    file.p += length;
    e->dev = in.ranged(0, dev_max - 1);
    read_block(in, e->block);
    uint32_t has_profile = in.u32();
    // A profile is accepted only for an enabled block, and the device must exist. The range check
    // on the device number comes first, as the number indexes dev_debugs.
    if (!in.ok || has_profile > 1 || (has_profile && !e->block.enabled) || !dev_debugs[e->dev])
        return false;
    e->data = has_profile ? read_profile(in) : nullptr;
    // Bytes left over mean that the contents do not match the length, so the entry is refused even
    // if its profile was read in full.
    if ((has_profile && !e->data) || in.left() != 0) {
        drop(e->data);
        e->data = nullptr;
        return false;
    }
    return true;
}

} // namespace

int prof_restore_image(const uint8_t *bytes, size_t size)
{
    prof_be_in in{.p = bytes, .end = bytes + size, .ok = true};
    // The size is tested first so that memcmp does not read beyond a short image.
    if (size < prof_side_magic_size || memcmp(bytes, prof_side_magic, prof_side_magic_size) != 0)
        return 1;
    in.p += prof_side_magic_size;
    uint32_t version = in.u32();
    // An entry takes at least the 4 bytes of its length, which bounds the count by the size of the
    // file.
    uint32_t entries = in.count(4);
    if (!in.ok || version != prof_side_version)
        return 1;
    // Accepted entries wait here, and no device is touched until the whole file has been walked.
    std::vector<read_entry_result> accepted;
    int refused = 0;
    for (uint32_t i = 0; i < entries && in.ok; i++) {
        read_entry_result e;
        if (read_entry(in, &e))
            accepted.push_back(e);
        else
            refused++;
    }
    // Entries must fill the file exactly: otherwise none is trusted.
    bool whole = in.ok && in.left() == 0;
    for (read_entry_result &e : accepted) {
        // If two entries name the same device, the later one replaces the earlier.
        if (whole)
            install(e);
        else
            drop(e.data);
    }
    prof_refresh_enabled();
    // With three entries of which one is refused, a whole file gives 1 and installs the other two.
    // With stray bytes at the end it gives 3 and installs none.
    return whole ? refused : int(entries);
}
