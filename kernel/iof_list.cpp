// The four I/O file lists of the current device: removal (by target text,
// all, or by number), lookups by id and by target, the assignment numbers
// (counted per direction, the smallest free one reused) and the memory
// tags that route accesses to the files.
#include <cstring>

#include "kernel/core_support.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/iof.h"
#include "kernel/mem_store.h"

namespace {

// Clears `id` over first..last in one tag list: every node holding id
// that meets the range is cut to the meeting part and set to 0.
void drop_in_list(dbg_range **list, int32_t id, uint32_t first, uint32_t last, uint32_t limit) {
    if (!*list) return;
    first &= limit;
    last &= limit;
    for (;;) {
        bool changed = false;
        for (dbg_range *r = *list; r; r = r->next) {
            if (r->value != uint32_t(id) || r->end < first || r->start > last) continue;
            uint32_t s = r->start > first ? r->start : first;
            uint32_t e = r->end < last ? r->end : last;
            dbg_range_set(list, s, e, limit, 0);
            changed = true;
            break; // the list was rebuilt: walk it again
        }
        if (!changed) return;
    }
}

// Tags again every memory file of a list, oldest first, so that where two
// files share an address the newer one holds it (as when they were made).
void retag(const iof_file *f, int read_flag) {
    if (!f) return;
    retag(f->next, read_flag);
    if (f->kind == iof_mem)
        dbg_mem_tag_range(read_flag, int(f->a), f->b, f->c, uint32_t(f->id));
    else if (f->kind == iof_mem_link)
        dbg_mem_tag_range(read_flag, int(f->a), f->b, f->b, uint32_t(f->id));
}

// Returns true when the record held memory tags.
bool free_record(iof_file *f) {
    bool tagged = f->kind == iof_mem || f->kind == iof_mem_link;
    iof_close_stream(f);
    if (f->kind == iof_mem) dbg_mem_tag_drop(f->id, f->b, f->c);
    if (f->kind == iof_mem_link) dbg_mem_tag_drop(f->id, f->b, f->b);
    if (f->kind == iof_reg && cur_dev_debug->reg_flags && cur_dev_type &&
        f->a < uint32_t(cur_dev_type->group_count) &&
        f->b < cur_dev_type->groups[f->a].ops->reg_count)
        cur_dev_debug->reg_flags[f->a].flags[f->b] &= ~f->c;
    dsp_free(f);
    return tagged;
}

} // namespace

void dbg_mem_tag_drop(int32_t id, uint32_t first, uint32_t last) {
    if (!cur_dev_type || !cur_dev_debug || !cur_dev_debug->region_display) return;
    for (int i = 0; i < cur_dev_type->region_count; i++) {
        dbg_region_display &rd = cur_dev_debug->region_display[i];
        uint32_t limit = cur_dev_type->regions[i].addr_mask;
        drop_in_list(&rd.in_tags, id, first, last, limit);
        drop_in_list(&rd.out_tags, id, first, last, limit);
    }
}

namespace {

bool record_hit(const iof_file *f, const char *text, int mode, int number) {
    return mode == iof_all || (mode == iof_by_text && text && strcmp(f->target, text) == 0) ||
           (mode >= 2 && f->number == number);
}

// `number` is the assignment number that mode m >= 2 removes.
void remove_records(iof_file **list, const char *text, int mode, int number, bool retag_after) {
    // Not from iof_close_all: the device's records may be gone (its
    // callers tell the core first, while they stand).
    if (retag_after && cur_dev_debug &&
        (list == &cur_dev_debug->iof_out_untimed || list == &cur_dev_debug->iof_out_timed))
        for (const iof_file *f = *list; f; f = f->next)
            if (record_hit(f, text, mode, number)) {
                iof_outputs_closing();
                break;
            }
    iof_file **link = list;
    bool tagged = false;
    while (*link) {
        iof_file *f = *link;
        if (!record_hit(f, text, mode, number)) {
            link = &f->next;
            continue;
        }
        *link = f->next;
        tagged |= free_record(f);
    }
    // Addresses that another file shares go back to that file.
    if (tagged && retag_after && cur_dev_debug) {
        retag(cur_dev_debug->iof_out_timed, 0);
        retag(cur_dev_debug->iof_out_untimed, 0);
        retag(cur_dev_debug->iof_in_untimed, 1);
    }
}

} // namespace

void iof_outputs_closing() {
    if (cur_dev_state && cur_dev_debug && cur_core_support && cur_core_support->outputs_closing &&
        (cur_dev_debug->iof_out_untimed || cur_dev_debug->iof_out_timed))
        cur_core_support->outputs_closing();
}

void iof_remove(iof_file **list, const char *text, int mode) {
    remove_records(list, text, mode, mode - 2, true);
}

void iof_close_all() {
    if (!cur_dev_debug) return;
    remove_records(&cur_dev_debug->iof_in_untimed, nullptr, iof_all, 0, false);
    remove_records(&cur_dev_debug->iof_in_timed, nullptr, iof_all, 0, false);
    remove_records(&cur_dev_debug->iof_out_untimed, nullptr, iof_all, 0, false);
    remove_records(&cur_dev_debug->iof_out_timed, nullptr, iof_all, 0, false);
}

iof_file *iof_find_by_id(iof_file *list, int32_t id) {
    for (; list; list = list->next)
        if (list->id == id) return list;
    return nullptr;
}

iof_file *iof_find(iof_file *list, int32_t kind, uint32_t a, uint32_t b) {
    for (; list; list = list->next)
        if (list->kind == kind && list->a == a && list->b == b) return list;
    return nullptr;
}

int iof_next_number(int n, const iof_file *list) {
    int best = 0;
    for (const iof_file *f = list; f; f = f->next) {
        if (f->number == n && n != 0) return n;
        if (n == 0) {
            if (f->number > best) best = f->number;
        } else if (f->number > n && (best == 0 || f->number < best)) {
            best = f->number;
        }
    }
    return best;
}

int iof_free_number(int direction) {
    const iof_file *u = direction ? cur_dev_debug->iof_out_untimed : cur_dev_debug->iof_in_untimed;
    const iof_file *t = direction ? cur_dev_debug->iof_out_timed : cur_dev_debug->iof_in_timed;
    for (int n = 1;; n++) {
        bool used = false;
        for (const iof_file *f = u; f && !used; f = f->next)
            used = f->number == n;
        for (const iof_file *f = t; f && !used; f = f->next)
            used = f->number == n;
        if (!used) return n;
    }
}

void iof_remove_number(int direction, int n) {
    iof_file **u = direction ? &cur_dev_debug->iof_out_untimed : &cur_dev_debug->iof_in_untimed;
    iof_file **t = direction ? &cur_dev_debug->iof_out_timed : &cur_dev_debug->iof_in_timed;
    // The number itself, not the mode n + 2: "#2147483647" is a number too.
    remove_records(u, nullptr, 2, n, true);
    remove_records(t, nullptr, 2, n, true);
}

int iof_any() {
    return cur_dev_debug && (cur_dev_debug->iof_in_untimed || cur_dev_debug->iof_in_timed ||
                             cur_dev_debug->iof_out_untimed || cur_dev_debug->iof_out_timed);
}
