// Writing a device's profile into the side file of a saved session (layout
// in prof_save_io.h).  Every record the profile can reach is given an
// index first, by a walk from the profile's trees and call stack that
// follows each record's links; then the tables are written in index order
// and every link as an index, so nothing of the memory layout is kept.
#include <unordered_map>
#include <vector>

#include "kernel/dev_records.h"
#include "profiler/prof_data.h"
#include "profiler/prof_save.h"
#include "profiler/prof_save_io.h"

namespace {

// One table: the records in index order and the index of each.
template <typename T> struct save_table {
    // Position in this vector is the record's index in the file, so nothing may be removed or
    // reordered once added. It is also the work queue of the walk.
    std::vector<T *> items;
    std::unordered_map<const T *, uint32_t> index;
    // Records before this position have had their links followed; those from here on still wait
    // for step().
    size_t visited = 0;

    // Null and already known records are ignored, which is what ends the walk on cyclic links. The
    // index is taken before the push, so the third distinct record gets index 2.
    void add(T *p)
    {
        if (p && index.emplace(p, uint32_t(items.size())).second)
            items.push_back(p);
    }
    // Links are stored as index plus one, so that 0 can stand for null: the record at index 0 is
    // written as 1. A record that was not reached is written as 0 too.
    uint32_t ref(const T *p) const
    {
        if (!p)
            return 0;
        auto it = index.find(p);
        return it == index.end() ? 0 : it->second + 1;
    }
    void add_tree(const prof_tree *t)
    {
        for (T *e : prof_tree_elements<T>(t))
            add(e);
    }
};

// run() fills the tables; the writers below take the walk as const and only look indexes up, so
// the numbering cannot shift while the file is written.
struct save_walk {
    save_table<prof_insn_rec> insns;
    save_table<prof_loc> locs;
    save_table<prof_sym> syms;
    save_table<prof_sub> subs;
    save_table<prof_edge> edges;
    // Texts are told apart by pointer, not by content: two equal strings at different addresses
    // get two entries.
    std::vector<const char *> texts;
    std::unordered_map<const char *, uint32_t> text_index;

    // The prof_new_file marker is kept out of the table because text_ref() gives it a code of its
    // own.
    void text(const char *s)
    {
        if (s && s != prof_new_file && text_index.emplace(s, uint32_t(texts.size())).second)
            texts.push_back(s);
    }
    // Null becomes 0, the marker its reserved code, and a text at index 2 becomes prof_text_first
    // + 2. The lookup throws for a text that was not collected, so any text field added to the
    // writers must also be added to run() or a visit().
    uint32_t text_ref(const char *s) const
    {
        if (!s)
            return 0;
        if (s == prof_new_file)
            return prof_text_new_file;
        return text_index.at(s) + prof_text_first;
    }

    // The visit() overloads add whatever a record points to, possibly to several tables at once. A
    // new link field in a record needs a line here, or ref() will write it as null.
    void visit(prof_insn_rec *r)
    {
        subs.add(r->enter_sub);
        subs.add(r->call_sub);
        syms.add(r->symbol);
        text(r->label);
        text(r->file);
    }
    // The type behind target depends on kind, so it is cast only for the kinds listed here;
    // write_records() has to make the same choice.
    void visit(prof_sym *s)
    {
        text(s->name);
        if (s->kind == psk_sub || s->kind == psk_inline_sub)
            subs.add(static_cast<prof_sub *>(s->target));
        else if (s->kind == psk_label)
            insns.add(static_cast<prof_insn_rec *>(s->target));
    }
    // A subroutine reaches instructions and edges through its four trees, and another subroutine
    // through merged. Edges lead back to subroutines by their partner.
    void visit(prof_sub *s)
    {
        text(s->name);
        insns.add_tree(s->entries);
        insns.add_tree(s->call_points);
        edges.add_tree(s->callees);
        edges.add_tree(s->callers);
        subs.add(s->merged);
    }
    void visit(prof_edge *e) { subs.add(e->partner); }
    void visit(prof_loc *) {}

    // The size is read again on each pass and items are reached by position, because visit() may
    // append to this same vector and move its storage. The result tells run() whether anything was
    // visited.
    template <typename T> bool step(save_table<T> &t)
    {
        bool more = false;
        while (t.visited < t.items.size()) {
            visit(t.items[t.visited++]);
            more = true;
        }
        return more;
    }

    // The roots are added first, then rounds of steps follow until one visits nothing. A record
    // enters its table once, so this ends even when callers and callees point at each other.
    void run(prof_data *d)
    {
        insns.add_tree(d->insns);
        locs.add_tree(d->locations);
        syms.add_tree(d->symbols);
        subs.add_tree(d->subroutines);
        subs.add(d->root);
        for (const prof_frame &f : d->frames) {
            subs.add(f.sub);
            edges.add(f.callee_edge);
            edges.add(f.caller_edge);
            insns.add(f.label_rec);
        }
        insns.add(d->prev_rec);
        insns.add(d->label_rec);
        for (const char *s : {d->main_source, d->output_path, d->object_path, d->file_mode,
                              d->error_file})
            text(s);
        // Sections count from 1. The arrays are tested for null here and again in write_profile(),
        // and the two loops must cover the same texts.
        for (int32_t i = 1; i <= d->section_count; i++) {
            text(d->section_modules ? d->section_modules[i] : nullptr);
            text(d->section_files ? d->section_files[i] : nullptr);
        }
        // Every list takes its step in each round, so no short-circuit.
        while ((int(step(insns)) | int(step(locs)) | int(step(syms)) | int(step(subs)) |
                int(step(edges))) != 0) {
        }
    }
};

// A missing tree is written as order -1 with no elements, which keeps it distinct from an empty
// tree, written with its real order and a count of 0. Elements follow in tree order.
template <typename T>
void write_tree(prof_be_out &o, const save_table<T> &t, const prof_tree *tree)
{
    if (!tree) {
        o.i32(-1);
        o.u32(0);
        return;
    }
    std::vector<T *> items = prof_tree_elements<T>(tree);
    o.i32(tree->order);
    o.u32(uint32_t(items.size()));
    // A tree element is never null, so the plain index is stored here: ref() minus one, unlike the
    // links elsewhere.
    for (T *e : items)
        o.u32(t.ref(e) - 1);
}

void write_operand(prof_be_out &o, const prof_operand &p)
{
    o.i32(p.mode);
    o.i32(p.reg);
    o.i32(p.value);
    o.i32(p.space);
    for (int32_t w : p.own)
        o.i32(w);
}

void write_insn(prof_be_out &o, const save_walk &w, const prof_insn_rec &r)
{
    const prof_insn &i = r.insn;
    o.u32(i.address);
    o.u32(i.opcode);
    o.u32(i.ext_word);
    o.u32(i.flags);
    o.i32(i.kind);
    for (const prof_operand &p : i.slot)
        write_operand(o, p);
    // This flag says whether a move block follows. When it does, the whole pair array is written
    // whatever count holds, so the block has one fixed size.
    o.u32(i.moves ? 1 : 0);
    if (i.moves) {
        o.i32(i.moves->count);
        for (const prof_move_pair &m : i.moves->pair) {
            write_operand(o, m.src);
            write_operand(o, m.dst);
        }
    }
    o.i32(i.cond);
    o.u32(i.sr);
    o.u32(i.omr);
    o.i32(i.taken);
    o.u32(r.first_sr);
    o.u32(r.first_omr);
    o.u32(w.subs.ref(r.enter_sub));
    o.u32(w.subs.ref(r.call_sub));
    o.u32(w.syms.ref(r.symbol));
    o.u32(w.text_ref(r.label));
    o.u32(w.text_ref(r.file));
    o.i32(r.line);
    o.i32(r.load_class);
    o.u32(r.load_address);
    o.u64(r.last_cycle);
    o.i32(r.section);
    o.i32(r.sequence);
    for (uint64_t v : {r.passes, r.cond_passes, r.loop_passes, r.cycles, r.stalls, r.repeat_cycles})
        o.u64(v);
    o.u32(r.directives);
}

// The tables go out in the same order as the counts written just before by write_profile().
// Records carry no index of their own; it follows from their position.
void write_records(prof_be_out &o, const save_walk &w)
{
    for (const prof_insn_rec *r : w.insns.items)
        write_insn(o, w, *r);
    for (const prof_loc *l : w.locs.items) {
        o.i32(l->space_class);
        o.u32(l->address);
        o.u32(l->flags);
        o.u64(l->reads);
        o.u64(l->writes);
    }
    for (const prof_sym *s : w.syms.items) {
        o.u32(w.text_ref(s->name));
        o.i32(s->section);
        o.i32(s->storage_class);
        o.i32(s->kind);
        o.i32(s->class_or_value);
        o.u32(s->address_or_space);
        o.u32(s->range_end);
        bool sub = s->kind == psk_sub || s->kind == psk_inline_sub;
        bool insn = s->kind == psk_label;
        // For the other kinds the target was not followed by the walk and 0 is written.
        o.u32(sub ? w.subs.ref(static_cast<const prof_sub *>(s->target))
                  : insn ? w.insns.ref(static_cast<const prof_insn_rec *>(s->target)) : 0);
    }
    for (const prof_sub *s : w.subs.items) {
        o.i32(s->id);
        o.u32(w.text_ref(s->name));
        write_tree(o, w.insns, s->entries);
        write_tree(o, w.insns, s->call_points);
        write_tree(o, w.edges, s->callees);
        write_tree(o, w.edges, s->callers);
        o.u32(s->flags);
        o.i64(s->own_cycles);
        o.i64(s->recursive_cycles);
        o.i64(s->callee_cycles);
        o.u64(s->calls);
        o.i64(s->mark);
        o.u32(w.subs.ref(s->merged));
    }
    for (const prof_edge *e : w.edges.items) {
        o.u32(w.subs.ref(e->partner));
        o.u64(e->calls);
        o.i64(e->cycles);
    }
}

void write_profile(prof_be_out &o, prof_data *d)
{
    // The walk has to be finished before the first byte goes out, since the text and record counts
    // come first and a link may name a record that is written later.
    save_walk w;
    w.run(d);
    o.u32(uint32_t(w.texts.size()));
    for (const char *s : w.texts) {
        // A text is stored as length and bytes without a terminator, and one longer than
        // prof_text_max is cut there.
        size_t n = strnlen(s, prof_text_max);
        o.u32(uint32_t(n));
        o.raw(s, n);
    }
    for (size_t n : {w.insns.items.size(), w.locs.items.size(), w.syms.items.size(),
                     w.subs.items.size(), w.edges.items.size()})
        o.u32(uint32_t(n));
    write_records(o, w);

    o.u32(d->entry);
    write_tree(o, w.locs, d->locations);
    write_tree(o, w.insns, d->insns);
    write_tree(o, w.syms, d->symbols);
    write_tree(o, w.subs, d->subroutines);
    for (const prof_read &r : d->reads) {
        o.i32(r.space_class);
        o.u32(r.address);
    }
    o.i32(d->next_read);
    o.u32(w.text_ref(d->main_source));
    o.u32(w.text_ref(d->output_path));
    o.u32(w.text_ref(d->object_path));
    o.i64(d->object_time);
    o.u32(w.text_ref(d->file_mode));
    o.u32(prof_counter_count);
    for (uint64_t c : d->stats.counter)
        o.u64(c);
    o.i32(d->nested);
    o.i32(d->section_count);
    for (int32_t i = 1; i <= d->section_count; i++) {
        o.u32(w.text_ref(d->section_modules ? d->section_modules[i] : nullptr));
        o.u32(w.text_ref(d->section_files ? d->section_files[i] : nullptr));
    }
    o.u32(w.subs.ref(d->root));
    o.i32(d->sub_counter);
    // Every entry of frames is written, not just those up to d->depth, matching what run() walked.
    for (const prof_frame &f : d->frames) {
        o.u32(w.subs.ref(f.sub));
        o.u32(f.pc);
        o.u64(f.cycle);
        o.u32(w.edges.ref(f.callee_edge));
        o.u32(w.edges.ref(f.caller_edge));
        o.u32(w.insns.ref(f.label_rec));
        o.i32(f.joint);
    }
    o.i32(d->depth);
    o.u32(w.insns.ref(d->prev_rec));
    o.i32(d->prev_call);
    o.u32(w.insns.ref(d->label_rec));
    o.u32(w.text_ref(d->error_file));
    o.i32(d->error_line);
    o.i64(d->search_stamp);
    o.i32(d->state);
}

void write_access(prof_be_out &o, const prof_access &a)
{
    o.i32(a.space_class);
    o.i32(a.kind);
    o.u32(a.address);
    o.u32(a.value);
    o.i32(a.write);
}

void write_block(prof_be_out &o, const prof_block &p)
{
    o.i32(p.enabled);
    // The path is stored at its used length, at most one less than the array, leaving room for a
    // terminator.
    size_t n = strnlen(p.output_path, sizeof p.output_path - 1);
    o.u32(uint32_t(n));
    o.raw(p.output_path, n);
    o.u32(p.last_cycles);
    o.u32(p.last_pc);
    o.u64(p.total_cycles);
    for (const prof_access &a : p.access)
        write_access(o, a);
    o.i32(p.access_count[0]);
    o.i32(p.access_count[1]);
    o.u32(p.repeat.address);
    o.i32(p.repeat.state);
    o.u64(p.repeat.cycles);
    o.u32(p.repeat.count);
    for (uint32_t v : {p.sr, p.lc, p.prev_lc, p.la, p.prev_la})
        o.u32(v);
    for (int32_t v : {p.prev_repeat_state, p.loop_flag, p.nesting, p.max_nesting})
        o.i32(v);
    for (uint32_t v : {p.stalls, p.start_pc, p.start_sr, p.start_omr})
        o.u32(v);
    o.i32(p.sample_needed);
    o.i32(p.sample_valid);
}

} // namespace

// The marker is recognised by its address, so another string that happens to read the same is
// saved as ordinary text.
const char prof_new_file[] = "{new}";

// The entry is built in full first because its length goes in front. That length does not count
// its own field: a body of 40 bytes is framed by the number 40. The flag after the block tells
// whether a profile follows.
std::string prof_save_entry(int dev, const prof_block &p)
{
    prof_be_out o;
    o.i32(dev);
    write_block(o, p);
    o.u32(p.data ? 1 : 0);
    if (p.data)
        write_profile(o, p.data);
    prof_be_out framed;
    framed.u32(uint32_t(o.bytes.size()));
    framed.bytes += o.bytes;
    return framed.bytes;
}

std::string prof_save_header(uint32_t entries)
{
    prof_be_out o;
    o.raw(prof_side_magic, prof_side_magic_size);
    o.u32(prof_side_version);
    o.u32(entries);
    return o.bytes;
}
