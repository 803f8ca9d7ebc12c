// The list parts of a state file: range lists of the display tags, the
// four I/O file lists of a device and the C expression trees of
// breakpoints and watches.
#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstring>
#include <vector>

#include "commands/sim_state.h"
#include "kernel/device.h"
#include "kernel/iof.h"
#include "kernel/mem_store.h"

namespace {

constexpr int64_t max_list_nodes = 1 << 20; // far above any real tag list
constexpr int64_t max_iof_files = 4096;     // per list
constexpr int64_t max_iof_ranges = 1 << 16;

// The order is part of the format: 0 and 1 are the untimed and timed inputs, 2 and 3 the untimed
// and timed outputs, and sim_read_iof_lists fills its four heads in the same order. k must be 0 to
// 3 and a device must be current.
iof_file **list_head(int k) {
    dev_debug *db = cur_dev_debug;
    iof_file **heads[4] = {&db->iof_in_untimed, &db->iof_in_timed, &db->iof_out_untimed,
                           &db->iof_out_timed};
    return heads[k];
}

// The target words of a file must name things the device type has.
bool iof_targets_ok(const iof_file *f) {
    // Judges against the current device's type, so the device being read must already be current.
    const dev_type *t = cur_dev_type;
    switch (f->kind) {
    case iof_mem:
    case iof_mem_link:
        // src_region and src_dev were read as unsigned hex words, so ffffffff arrives here as -1
        // and the lower bounds are needed as well as the upper ones.
        return f->a < uint32_t(t->region_count) &&
               (f->kind != iof_mem_link || (f->src_region >= 0 && f->src_region < 256 &&
                                            f->src_dev >= 0 && f->src_dev < dev_max));
    case iof_periph:
        return f->a < uint32_t(t->group_count);
    case iof_reg:
        // The group test comes first because it guards the index into groups.
        return f->a < uint32_t(t->group_count) && f->b < t->groups[f->a].ops->reg_count;
    case iof_port:
        return f->a < uint32_t(t->port_count);
    case iof_pin:
    case iof_pins:
    case iof_analog:
        return f->b < uint32_t(t->pin_count) && f->c < uint32_t(t->pin_count);
    case iof_pin_link:
    case iof_pin_pullup:
        return f->b < uint32_t(t->pin_count) && f->src_dev >= 0 && f->src_dev < dev_max;
    case iof_trace:
        return f->c <= 2;
    default:
        return false;
    }
}

} // namespace

// ------------------------------------------------------------ range lists

void sim_write_ranges(FILE *f, const dbg_range *list) {
    int n = 0;
    for (const dbg_range *r = list; r; r = r->next)
        n++;
    fprintf(f, "%d\n", n);
    // The value is printed signed, so ffffffff is written as -1; the reader accepts INT32_MIN to
    // UINT32_MAX and its cast to uint32_t gives ffffffff back.
    for (const dbg_range *r = list; r; r = r->next)
        fprintf(f, "%d %x %x\n", int32_t(r->value), r->start, r->end);
}

bool sim_read_ranges(sim_in *in, dbg_range **out) {
    *out = nullptr;
    int64_t n;
    if (!sim_in_dec(in, 0, max_list_nodes, &n)) return false;
    dbg_range *head = nullptr;
    dbg_range **link = &head;
    // Kept in 64 bits: a node 0 to ff makes 100 the next start, and one ending at ffffffff makes
    // it 100000000, which no 32-bit start equals, so nothing can follow. In 32 bits it would wrap
    // to 0 and let the list begin again.
    uint64_t next_start = 0;
    for (int64_t i = 0; i < n; i++) {
        int64_t value;
        uint32_t start, end;
        if (!sim_in_dec(in, INT32_MIN, UINT32_MAX, &value) || !sim_in_hex(in, &start) ||
            !sim_in_hex(in, &end))
            break;
        // Ascending and gap-free from address 0, as the lists are kept.
        if (start != next_start || end < start) {
            sim_in_fail(in, "Invalid range list in state file");
            break;
        }
        next_start = uint64_t(end) + 1;
        auto *r = static_cast<dbg_range *>(gui_dsp_alloc(sizeof(dbg_range), 1));
        if (!r) {
            sim_in_fail(in, "Insufficient memory for the state file");
            break;
        }
        r->value = uint32_t(value);
        r->start = start;
        r->end = end;
        *link = r;
        // Appending at the tail keeps the file's order. next is not set here, so the end of the
        // list relies on the record arriving zeroed.
        link = &r->next;
    }
    // Each break above leaves in->error set, so this one test catches them all and frees the nodes
    // linked so far; *out is still null.
    if (in->error) {
        dbg_range_free(&head);
        return false;
    }
    *out = head;
    return true;
}

// ------------------------------------------------------------ I/O files

void sim_write_iof_lists(FILE *out) {
    // The lists carry no count: a 1 goes ahead of each file and a 0 closes each list, so a device
    // without I/O files writes four lines of 0.
    for (int k = 0; k < 4; k++) {
        for (iof_file *f = *list_head(k); f; f = f->next) {
            long pos = 0;
            if (f->stream) {
                // Puts buffered output into the file, so that a later reopen and seek to the saved
                // position finds it there.
                fflush(f->stream);
                pos = iof_tell(f);
                if (pos < 0) pos = 0;
            }
            int depth = f->depth < 0 ? 0 : f->depth;
            // depth may exceed the group records kept; it is saved as it is, while groups, capped
            // at iof_group_depth, tells the reader how many records follow.
            int groups = depth > iof_group_depth ? iof_group_depth : depth;
            fprintf(out, "1\n^%s\n^%s\n", f->path, f->target);
            fprintf(out, "%d %x %x %x %x %x %x %x %x %x %d", f->kind, f->a, f->b, f->c,
                    uint32_t(f->id), uint32_t(f->src_region), f->src_addr, uint32_t(f->src_dev),
                    uint32_t(f->first), uint32_t(pos), f->number);
            // The 64-bit count goes out as two hex words, low first: hex 100000002 is written as
            // "2 1" and joined again by the reader.
            fprintf(out, " %x %x %d %d %d %d %d", uint32_t(uint64_t(f->count)),
                    uint32_t(uint64_t(f->count) >> 32), depth, f->write_failed, f->radix,
                    f->stream ? 1 : 0, groups);
            for (int g = 0; g < groups; g++)
                fprintf(out, " %ld %d %d %d", f->groups[g].pos, f->groups[g].started,
                        f->groups[g].passes, f->groups[g].empty);
            // The last value read: a repeat count or a timed value not yet
            // due hands it out again.
            fprintf(out, " %x %x %x %x", f->value.low, f->value.mid, f->value.ext,
                    f->value.flags);
            // No range list is kept with a file.
            fprintf(out, " \n0\n");
        }
        fprintf(out, "0\n");
    }
}

void sim_free_iof_list(iof_file *list) {
    while (list) {
        iof_file *next = list->next;
        iof_close_stream(list);
        dsp_free(list);
        list = next;
    }
}

bool sim_read_iof_lists(sim_in *in, iof_file *lists[4]) {
    for (int k = 0; k < 4; k++)
        lists[k] = nullptr;
    for (int k = 0; k < 4 && !in->error; k++) {
        iof_file **link = &lists[k];
        for (int64_t i = 0;; i++) {
            int32_t more;
            if (!sim_in_int(in, 0, 1, &more)) break;
            if (!more) break;
            // Tested only after a further file is announced, so a list of exactly 4096 files still
            // gets its closing 0 read; the 4097th is refused.
            if (i >= max_iof_files) {
                sim_in_fail(in, "Too many I/O files in state file");
                break;
            }
            auto *f = static_cast<iof_file *>(dsp_alloc(sizeof(iof_file), 1));
            if (!f) {
                sim_in_fail(in, "Insufficient memory for the state file");
                break;
            }
            *link = f;
            // The record is in the list before its fields are read, so a failure at a later point
            // still frees it through sim_free_iof_list.
            link = &f->next;
            uint32_t id, src_region, src_dev, first, pos, cnt_lo, cnt_hi;
            int32_t open = 0, depth = 0, groups = 0;
            // The order must follow the fprintf calls of sim_write_iof_lists field by field, as
            // nothing in the text names a field.
            if (!sim_in_text(in, f->path, sizeof f->path) ||
                !sim_in_text(in, f->target, sizeof f->target) ||
                !sim_in_int(in, 0, iof_pin_pullup, &f->kind) || !sim_in_hex(in, &f->a) ||
                !sim_in_hex(in, &f->b) || !sim_in_hex(in, &f->c) || !sim_in_hex(in, &id) ||
                !sim_in_hex(in, &src_region) || !sim_in_hex(in, &f->src_addr) ||
                !sim_in_hex(in, &src_dev) || !sim_in_hex(in, &first) || !sim_in_hex(in, &pos) ||
                !sim_in_int(in, 0, INT32_MAX, &f->number) || !sim_in_hex(in, &cnt_lo) ||
                !sim_in_hex(in, &cnt_hi) || !sim_in_int(in, 0, INT32_MAX, &depth) ||
                !sim_in_int(in, 0, 1, &f->write_failed) ||
                !sim_in_int(in, iof_bin, iof_string, &f->radix) || !sim_in_int(in, 0, 1, &open) ||
                !sim_in_int(in, 0, iof_group_depth, &groups))
                break;
            f->id = int32_t(id);
            f->src_region = int32_t(src_region);
            f->src_dev = int32_t(src_dev);
            f->first = int32_t(first);
            f->count = int64_t(uint64_t(cnt_hi) << 32 | cnt_lo);
            f->depth = depth;
            for (int g = 0; g < groups && !in->error; g++) {
                int64_t gpos;
                if (!sim_in_dec(in, 0, LONG_MAX, &gpos) ||
                    !sim_in_int(in, 0, 1, &f->groups[g].started) ||
                    !sim_in_int(in, -1, INT32_MAX, &f->groups[g].passes) ||
                    !sim_in_int(in, 0, 1, &f->groups[g].empty))
                    break;
                f->groups[g].pos = long(gpos);
            }
            if (in->error) break;
            // A version 1 file goes straight from the groups to the range list; reading four words
            // there would take the list's closing 0 for part of the value and put all later reads
            // out of step.
            if (in->version >= 2 &&
                (!sim_in_hex(in, &f->value.low) || !sim_in_hex(in, &f->value.mid) ||
                 !sim_in_hex(in, &f->value.ext) || !sim_in_hex(in, &f->value.flags)))
                break;
            // Checked before the file is opened, so an entry with a bad target opens nothing.
            if (!iof_targets_ok(f)) {
                sim_in_fail(in, "Invalid I/O file target in state file");
                break;
            }
            // Range list: read and dropped (files keep none).
            int64_t r;
            // Here a node is a 1, then start, end and value, up to a closing 0; the lists of
            // sim_read_ranges put the value first.
            for (r = 0; r <= max_iof_ranges; r++) {
                int32_t range_more;
                if (!sim_in_int(in, 0, 1, &range_more) || !range_more) break;
                uint32_t s, e;
                int64_t v;
                if (!sim_in_hex(in, &s) || !sim_in_hex(in, &e) ||
                    !sim_in_dec(in, INT32_MIN, UINT32_MAX, &v))
                    break;
            }
            // r passes the limit only when the loop runs out: 65536 nodes and a 0 leave it at
            // 65536, while 65537 nodes leave it at 65537.
            if (r > max_iof_ranges) sim_in_fail(in, "Too many I/O file ranges in state file");
            if (in->error) break;
            if (!open) continue;
            // Inputs are reopened for reading, outputs for update; an
            // output file is never truncated.
            f->stream = fopen(f->path, k < 2 ? "rb" : "r+b");
            // A file that cannot be reopened or positioned does not refuse the state: the entry
            // stays in its list with a null stream and reading goes on.
            if (!f->stream || fseek(f->stream, long(pos), SEEK_SET) != 0) {
                gui_printf("{Error opening:%s}", f->path);
                if (f->stream) fclose(f->stream);
                f->stream = nullptr;
            }
        }
    }
    if (in->error) {
        for (int k = 0; k < 4; k++) {
            sim_free_iof_list(lists[k]);
            lists[k] = nullptr;
        }
        return false;
    }
    return true;
}

// ------------------------------------------------------------ C expression trees

void sim_write_tree(FILE *f) {
    fputs("0\n", f);
}

bool sim_read_tree(sim_in *in) {
    // Node numbers follow the rule "children of n are 3n+1..3n+3"; the
    // number bound and the node bound keep a deep or damaged tree from
    // overflowing or allocating without end.
    int64_t top, count;
    // top is one above the highest node number allowed. A 0, all that sim_write_tree writes, means
    // no tree, and then neither a count nor scope numbers follow.
    if (!sim_in_dec(in, 0, INT32_MAX, &top)) return false;
    if (top == 0) return true;
    if (!sim_in_dec(in, 1, sim_tree_max_nodes, &count)) return false;
    std::vector<int64_t> seen;
    for (int64_t i = 0; i < count; i++) {
        int64_t num, kind, v;
        if (!sim_in_dec(in, 0, top - 1, &num) || !sim_in_dec(in, INT32_MIN, INT32_MAX, &kind))
            return false;
        // The first node must be the root, 0, and a later one must come after its parent: node 5
        // needs (5 - 1) / 3 = 1 to have been read already.
        if (i == 0 ? num != 0 : !std::binary_search(seen.begin(), seen.end(), (num - 1) / 3))
            return sim_in_fail(in, "Invalid expression tree in state file");
        // Inserted in order, since the binary_search above needs seen sorted.
        seen.insert(std::upper_bound(seen.begin(), seen.end(), num), num);
        // The value: 2 words, 2 halves, 2 words, 3 numbers, 7 words.
        for (int w = 0; w < 16; w++)
            if (!sim_in_dec(in, INT32_MIN, UINT32_MAX, &v)) return false;
    }
    // Two scope numbers close the tree; they are read only to bring the input past them.
    int64_t scope;
    return sim_in_dec(in, INT32_MIN, INT32_MAX, &scope) &&
           sim_in_dec(in, INT32_MIN, INT32_MAX, &scope);
}
