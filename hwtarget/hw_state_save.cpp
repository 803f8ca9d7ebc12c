// Writing a hardware state file (".pod").  Each device's registers, stack
// levels and memory are read from the chip as the file is written; a read
// that fails ends the save.  The file is written beside the target and
// renamed over it only once it is complete and its first line reads 711,
// so a save that fails half-way leaves an earlier file untouched.
#include <cstring>
#include <vector>

#include "cdb/cdb_value.h"
#include "commands/objfile/obj_replace.h"
#include "commands/sim_state.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_state.h"
#include "hwtarget/hw_state_internal.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/display_state_watch.h"
#include "kernel/iof.h"

// Null unless something sets it. It is asked with the name of each section as that section is
// about to be written; a nonzero answer marks the save as failed but does not stop the output at
// that point.
int (*hw_state_write_fault)(const char *section);

namespace {

// The stream belongs to the obj_out that hw_state_save opened, so nothing here closes it. The
// failed mark is never cleared during a save.
struct writer {
    FILE *f;
    bool failed; // a chip read or an injected fault: the save is abandoned
};

// The loader steps over headers without passing a name to compare, so a section is known by its
// place in the order alone. Adding, dropping or moving a header needs the same change in the
// loader.
void header(writer *w, const char *name) {
    if (hw_state_write_fault && hw_state_write_fault(name)) w->failed = true;
    fprintf(w->f, "\n[%s]\n", name);
}

// The count goes first so that a reader knows how many lines follow; a null list is written as 0
// and nothing else. The value is decimal, the bounds are hex.
void write_ranges(FILE *f, const dbg_range *list) {
    int n = 0;
    for (const dbg_range *r = list; r; r = r->next)
        n++;
    fprintf(f, "%d\n", n);
    for (const dbg_range *r = list; r; r = r->next)
        fprintf(f, "%d %x %x\n", int32_t(r->value), r->start, r->end);
}

// The sixteen stack levels, 15 down to 0, read through sp; sp is put back.
bool write_stack(writer *w, int dev) {
    // ssh and ssl show only the level that sp names, so reading the stack means moving sp on the
    // chip. The old value is fetched before anything is changed, and without it the stack is not
    // touched.
    uint32_t sp = 0;
    if (!hw_reg_get(dev, "sp", nullptr, &sp)) return false;
    bool ok = true;
    for (int level = hw_stack_levels - 1; level > 0 && ok; level--) {
        uint32_t hi = 0, lo = 0;
        ok = hw_reg_set(dev, "sp", nullptr, uint32_t(level)) && hw_reg_get(dev, "ssh", nullptr, &hi) &&
             hw_reg_get(dev, "ssl", nullptr, &lo);
        if (ok) fprintf(w->f, "%x %x\n", hi, lo);
    }
    // Level 0 is not read from the chip. Its fixed line keeps the number of pairs at
    // hw_stack_levels, which read_stack in the loader counts on.
    fputs("0 0\n", w->f);
    // The restore stands left of the && so that it runs even when a level could not be read;
    // otherwise a failed save would leave the chip with a moved sp.
    return hw_reg_set(dev, "sp", nullptr, sp) && ok;
}

// Works on cur_dev_type, so the device must be current, as write_device makes it. No counts are
// written: the loader takes reg_count and state_words from its own tables, so a change to a
// group's table changes the file layout too.
bool write_registers(writer *w, int dev) {
    const dev_type *type = cur_dev_type;
    for (int g = 0; g < type->group_count; g++) {
        const periph_ops *ops = type->groups[g].ops;
        dev_debug *db = dev_debugs[dev];
        header(w, "perattr");
        fprintf(w->f, "%x\n", db->reg_flags[g].io_flags);
        header(w, "regattr");
        for (uint32_t r = 0; r < ops->reg_count; r++)
            fprintf(w->f, "%x\n", db->reg_flags[g].flags[r]);
        header(w, "regval");
        for (uint32_t r = 0; r < ops->state_words; r++) {
            // The read gets room for four words but only the first is saved; the loader's
            // write_registers sends the other three as 0.
            uint32_t v[4] = {};
            // A group with no register table keeps one word, which no
            // request can read: it is written as 0.
            if (r < ops->reg_count && !dev_reg_read(dev, g, int(r), v)) return false;
            fprintf(w->f, "%x\n", v[0]);
        }
    }
    return true;
}

bool write_memory(writer *w, int dev) {
    const dev_type *type = dev_states[dev] ? dev_types[dev_states[dev]->type_index] : nullptr;
    if (!type) return false;
    // Room for one full block at two words per address, the most that hw_state_region_value_words
    // returns.
    std::vector<uint32_t> words(2 * hw_state_block);
    for (int i = 0; i < type->region_count; i++) {
        const mem_region &row = type->regions[i];
        header(w, "mem disabled");
        fprintf(w->f, "%x\n", uint32_t(dev_states[dev]->regions[i].disabled));
        header(w, "memval");
        const uint32_t per = hw_state_region_value_words(type, row);
        uint32_t addr = hw_state_region_start(type, row);
        // The region goes out in blocks, done counting addresses and not words. With blocks of
        // 256, a region of 600 is read as 256, 256 and 88; at two words per address the last block
        // gives 176 lines. A region of size 0 writes none.
        for (uint32_t done = 0; done < row.size;) {
            uint32_t n = row.size - done < hw_state_block ? row.size - done : hw_state_block;
            if (!dev_mem_read_block(dev, row.space, addr + done, n, words.data())) return false;
            for (uint32_t k = 0; k < n * per; k++)
                fprintf(w->f, "%x\n", words[k]);
            done += n;
        }
        // Both lists share this header, modes before formats, and the loader reads them in that
        // order.
        header(w, "memory display tags");
        const dbg_region_display &rd = dev_debugs[dev]->region_display[i];
        write_ranges(w->f, rd.modes);
        write_ranges(w->f, rd.formats);
    }
    return true;
}

// A null extension is written like an empty list: count 0 and both headers. The list must be in
// strictly ascending numbers, as the loader refuses a number not above the one before it, or above
// 99.
void write_breakpoints(writer *w, const hw_debug_ext *e) {
    int n = 0;
    for (const hw_brk_point *bp = e ? e->brk_list : nullptr; bp; bp = bp->next)
        n++;
    header(w, "breakpoint count");
    fprintf(w->f, "%d\n", n);
    header(w, "breakpoint info");
    for (const hw_brk_point *bp = e ? e->brk_list : nullptr; bp; bp = bp->next) {
        const tok_value &v = bp->value;
        // Each text has its own line behind a ^, so an empty condition or command still takes up
        // its place. The parsed condition is not saved; the loader parses it again when the text
        // starts with a brace.
        fprintf(w->f, "%d %d %d %d\n^%s\n^%s\n", bp->number, int32_t(bp->kind), bp->spare1,
                bp->action, bp->cond, bp->command);
        fprintf(w->f, "%d %x %x %x %d %d %d %d\n", bp->enabled, v.first, v.second, v.third,
                v.reg, v.relation, v.group, v.dev);
        // Signed fields go out as bit patterns, so a count of -1 is written as ffffffff and the
        // loader's cast turns it back into -1.
        fprintf(w->f, "%x %x %x %x\n%x %x %x %x %x\n%x %x %x %x\n", uint32_t(bp->access1),
                uint32_t(bp->access2), uint32_t(bp->relation1), uint32_t(bp->relation2),
                uint32_t(bp->combination), bp->addr1, bp->addr2, uint32_t(bp->count),
                uint32_t(bp->remaining), bp->debug_insn, bp->saved_word, uint32_t(bp->spare2),
                uint32_t(bp->file_number));
    }
}

// A C expression tree in pre-order: the children of node i are 3i + 1
// (left), 3i + 2 (right) and 3i + 3 (the unary operand, callee or
// then-part).  A tree too deep for 32-bit numbers is written as none; the
// reader parses the expression again from its text anyway.
struct tree_node {
    const cdb_node *node;
    int64_t index;
};

// Once too_deep is set every pending call returns at once, and what is in out by then is only part
// of the tree and must not be written. For example, the root is 0, its right child 2, and that
// node's left child 7.
void collect(const cdb_node *n, int64_t index, std::vector<tree_node> *out, bool *too_deep) {
    if (!n || *too_deep) return;
    // The limit is one below INT32_MAX so that the highest index plus one, which write_tree
    // prints, still fits in 32 bits. The index itself is 64 bits wide, so tripling an accepted one
    // cannot overflow before this test sees it.
    if (index > INT32_MAX - 1 || out->size() >= size_t(sim_tree_max_nodes)) {
        *too_deep = true;
        return;
    }
    out->push_back({n, index});
    collect(n->left, 3 * index + 1, out, too_deep);
    collect(n->right, 3 * index + 2, out, too_deep);
    collect(n->mid, 3 * index + 3, out, too_deep);
}

// Copying the bytes avoids alignment and aliasing trouble; p must point to at least four readable
// bytes, taken in the host's byte order.
uint32_t word_of(const void *p) {
    uint32_t w;
    memcpy(&w, p, 4);
    return w;
}

void write_tree(FILE *f, const cdb_node *tree, const int32_t scope[2]) {
    std::vector<tree_node> nodes;
    bool too_deep = false;
    collect(tree, 0, &nodes, &too_deep);
    // A missing tree and an oversized one look the same in the file: a single 0, with no nodes and
    // no scope line.
    if (nodes.empty() || too_deep) {
        fputs("0\n", f);
        return;
    }
    // The highest index has to be searched for, since pre-order does not end on it: node 4, below
    // the left child, comes before node 2. A root with only a right child has indices 0 and 2 and
    // is written as span 3, count 2.
    int64_t top = 0;
    for (const tree_node &t : nodes)
        if (t.index > top) top = t.index;
    fprintf(f, "%lld\n%d\n", (long long)(top + 1), int(nodes.size()));
    // A node without a value borrows this one, so that its record has as many fields as the
    // others.
    static const cdb_value none{};
    for (const tree_node &t : nodes) {
        const cdb_value &v = t.node->value ? *t.node->value : none;
        // The word at offset 4 is printed before the word at offset 0, which on a little-endian
        // host puts the upper half first. The bits of fval are split into 16-bit halves, so
        // 3f800000 becomes 16256 and 0.
        const auto *d = reinterpret_cast<const unsigned char *>(&v.dval);
        uint32_t fbits = word_of(&v.fval);
        fprintf(f, "%lld\n%d\n%u %u\n%u %u\n%u %u\n%d %u %u\n%u %d %d %u %u %u %u\n",
                (long long)t.index, int(t.node->op), word_of(d + 4), word_of(d), fbits >> 16,
                fbits & 0xffff, v.ival[0], v.ival[1], v.space, v.loc, uint32_t(uint16_t(v.lvalue)),
                v.type, v.sclass, v.tag, v.dims[0], v.dims[1], v.dims[2], v.dims[3]);
    }
    // The block comes first and the function second, the order in which parse_c_items fills the
    // scope.
    fprintf(f, "%d %d\n", scope ? scope[0] : -1, scope ? scope[1] : -1);
}

// The list passed in is only the head; the entries start at its next.
void write_watches(writer *w, const watch_list &list) {
    int n = 0;
    for (const watch_entry *e = list.next; e; e = e->next)
        n++;
    header(w, "watch list");
    fprintf(w->f, "%d\n", n);
    for (const watch_entry *e = list.next; e; e = e->next) {
        fprintf(w->f, "%u\n^%s\n%d %d %u %u\n", uint32_t(e->number), e->text, e->kind, e->radix,
                uint32_t(e->reserved[0]), uint32_t(e->reserved[1]));
        if (e->kind == watch_c_expr) write_tree(w->f, e->cexpr, e->scope);
    }
}

// The input list, then the output list.  An input file's open repeat
// groups ride in the record's range list (state, passes, position).
bool write_iof_list(writer *w, const iof_file *list) {
    // A 1 stands before each record and a 0 after the last, so an empty list is just a 0.
    for (const iof_file *f = list; f; f = f->next) {
        long pos = 0;
        if (f->stream) {
            // Buffered output has to reach the file before its position is saved, because a load
            // opens the file again and carries on from there.
            if (fflush(f->stream) != 0) return false;
            pos = iof_tell(f);
            if (pos < 0) pos = 0;
        }
        // The nesting may be deeper than the groups a file keeps. The full depth is written, but
        // only the kept groups follow, and the loader refuses a record whose group count is not
        // the smaller of the two.
        int depth = f->depth < 0 ? 0 : f->depth;
        int groups = depth > iof_group_depth ? iof_group_depth : depth;
        fprintf(w->f, "1\n^%s\n^%s\n", f->path, f->target);
        fprintf(w->f, "%d %x %x %x %x %x %x %x %x %lx %d", f->kind, f->a, f->b, f->c,
                uint32_t(f->id), uint32_t(f->src_region), f->src_addr, uint32_t(f->src_dev),
                uint32_t(f->first), (unsigned long)pos, f->number);
        fprintf(w->f, " %x %x", f->value.low, f->value.mid);
        fprintf(w->f, " %x %x %d %d %lld %d\n", uint32_t(f->radix), f->value.flags, depth,
                f->write_failed, (long long)f->count, f->stream ? 1 : 0);
        // Bit 0 of the state is started and bit 1 is empty, so a group with both set is written as
        // 3, the highest state the loader takes.
        for (int g = 0; g < groups; g++)
            fprintf(w->f, "1\n%x %x %ld\n",
                    uint32_t(f->groups[g].started | f->groups[g].empty << 1),
                    uint32_t(f->groups[g].passes), f->groups[g].pos);
        fputs("0\n", w->f);
    }
    fputs("0\n", w->f);
    return true;
}

// The sections must keep the order in which read_device takes them. Chip and file errors are
// reported here, so hw_state_save adds no message of its own when this returns false.
bool write_device(writer *w, int dev) {
    dev_make_current(dev);
    dev_state *st = dev_states[dev];
    dev_debug *db = dev_debugs[dev];
    header(w, "stack");
    if (!write_stack(w, dev)) {
        gui_report_error("Error reading registers");
        return false;
    }
    if (!write_registers(w, dev)) {
        gui_report_error("Error reading registers");
        return false;
    }
    if (!write_memory(w, dev)) {
        gui_report_error("Error reading memory");
        return false;
    }
    dev_make_current(dev);
    header(w, "reg_exec,reg_cycl,reg_icnt,flg_stat");
    fprintf(w->f, "%x %x %x %d %d\n", st->pc, st->cycle_count, st->insn_count,
            int32_t(st->run_flags), st->user_break);
    header(w, "sv_var.stat");
    // The log path is written even when the log is closed; the 1 or 0 before it decides whether a
    // load opens it again.
    fprintf(w->f, "%d %d %x %x %d %d %d %d %x %d %d %d %d %d %d\n^%s\n", db->display_labels,
            db->log_status_line, db->asm_address, db->disasm_next, int32_t(db->run_word),
            int32_t(db->end_of_input), db->disasm_space, db->disasm_continue,
            uint32_t(db->run_count), db->run_break_number, db->default_radix, db->run_stop_mode,
            db->running, db->iof_next_id, db->dev_log ? 1 : 0, db->dev_log_path);
    header(w, "pathwork");
    fprintf(w->f, "^%s\n", st->work_dir);
    header(w, "counters and history");
    fprintf(w->f, "%x %x %x %x %x %d %d\n", uint32_t(db->cnt[0]), uint32_t(db->cnt[1]),
            uint32_t(db->cnt[2]), uint32_t(db->cnt[3]), uint32_t(db->hist_count), db->hist_index,
            db->view_mode);
    // This section has no body, but the loader steps over its header, so it must stay.
    header(w, "histsz and hist log");
    write_breakpoints(w, hw_debug_of(dev));
    write_watches(w, db->watches);
    // This section and the next are not started through header, so the fault hook is asked here
    // directly.
    if (hw_state_write_fault && hw_state_write_fault("hio enabled")) w->failed = true;
    sim_write_hio(w->f, db->hio);
    if (hw_state_write_fault && hw_state_write_fault("win next, head")) w->failed = true;
    sim_write_ring(w->f, db->ring);
    header(w, "io files");
    // The results of the many fprintf calls are not checked one by one; the stream's error flag
    // stays set, so this one test covers all of them so far.
    if (!write_iof_list(w, db->iof_in_untimed) || !write_iof_list(w, db->iof_out_untimed) ||
        ferror(w->f)) {
        gui_report_error("Error writing file");
        return false;
    }
    // The load file is named only when the device holds the debug
    // information it gave (an OMF file gives none to read again).
    if (db->load_path[0] && db->debug_info)
        fprintf(w->f, "1\n^%s\n", db->load_path);
    else
        fputs("0\n^\n", w->f);
    // Faults marked by the hook along the way take effect here, without a message.
    return !w->failed;
}

} // namespace

// Types with 16-bit addresses keep only the low half of the start, so 10200 hex becomes 200. Save
// and load both go through this function and so address the same words.
uint32_t hw_state_region_start(const dev_type *type, const mem_region &row) {
    return (dev_type_flags_of(type) & type_flag_addr16) ? row.start & 0xffff : row.start;
}

// This decides how many lines an address takes in the file, so both directions must use the same
// answer.
uint32_t hw_state_region_value_words(const dev_type *type, const mem_region &row) {
    return hw_mem_relay_space(type, row.space) == 3 ? 2 : 1;
}

// The range is clamped to the device slots; if it is then empty, a file with 0 devices is written.
// Returns 0 on success and 1 on failure.
int hw_state_save(const char *path, int first, int last) {
    if (first < 0) first = 0;
    if (last >= dev_max) last = dev_max - 1;
    hw_working_keep keep;
    obj_out out;
    if (obj_out_open(&out, path, false) != 0) {
        gui_report_error("Error opening file.");
        return 1;
    }
    writer w{out.f, false};
    // The closing step overwrites this number in place with three characters, so it must be just
    // as wide or the first line would come out wrong.
    fprintf(w.f, "%d\n", sim_status_writing);
    header(&w, hw_state_banner);
    header(&w, "source_path");
    fprintf(w.f, "%d\n^%s\n", int(strlen(dbg_search_path)), dbg_search_path);
    header(&w, "profiler");
    fputs("(null)\n", w.f);
    header(&w, "numdevices");
    // Empty slots count too, since each gets an entry in the loop below.
    fprintf(w.f, "%d\n", last >= first ? last - first + 1 : 0);
    bool ok = !w.failed;
    for (int n = first; n <= last && ok; n++) {
        header(&w, "devindex devtype");
        if (!dev_states[n]) {
            // Type -1 ends the entry. Loading it empties that slot, deleting any device the
            // session has there.
            fprintf(w.f, "%d %d\n", n, -1);
            continue;
        }
        uint32_t converter = 0, tms = 0, position = 0;
        hw_get_device_jtag(n, &converter, &tms, &position);
        // The type is saved as its index in dev_types, so reordering that table changes what
        // existing files mean. The loader reads the three numbers after it but does not use them.
        fprintf(w.f, "%d %d\n%u %u %u\n", n, dev_states[n]->type_index, converter, tms, position);
        ok = write_device(&w, n);
    }
    if (ok) {
        // The loader refuses the whole file if this device does not exist once the entries have
        // been read.
        header(&w, "viewdev");
        fprintf(w.f, " %d\n", cur_dev_num);
    }
    // Complete: the status line becomes 711, then the file takes the
    // target's name.
    if (!ok || w.failed || ferror(w.f) || fflush(w.f) != 0 || fseek(w.f, 0, SEEK_SET) != 0 ||
        fprintf(w.f, "%d", sim_status_complete) != 3) {
        obj_out_discard(&out);
        // When ok is false the failing step has had its chance to report, so only errors found at
        // the closing step are named here.
        if (ok) gui_report_error("Error writing file");
        return 1;
    }
    if (obj_out_commit(&out) != 0) {
        gui_report_error("Error writing file");
        return 1;
    }
    return 0;
}

// The argument is ignored; the file name comes from the third typed token. Returns -1 when the
// save fails.
int hw_save_run_state(const char *) {
    char path[256];
    dbg_path_join(cur_dev_state ? cur_dev_state->work_dir : "", tok_typed(3), ".pod", path);
    char line[300];
    snprintf(line, sizeof line, "Output file:%s", path);
    gui_print_line(line);
    gui_screen_repaint();
    // An explicit file mode token is passed on as its value plus one, so that 0 can mean that none
    // was given.
    int option = cmd_tok->count >= 4 && cmd_tok->kinds[4] == tk_file_mode
                     ? int(cmd_tok->values[4].first) + 1
                     : 0;
    // Declining to overwrite is not an error: the command ends with 0 and nothing is written.
    if (cmd_ask_overwrite(path, option) < 0) return 0;
    if (hw_state_save(path, 0, dev_max - 1) != 0) {
        char msg[300];
        snprintf(msg, sizeof msg, "Error writing file:%s", path);
        gui_report_error(msg);
        return -1;
    }
    return 0;
}
