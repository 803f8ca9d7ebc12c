// The decode cache of the fast run: the entries of each device's program
// addresses, their invalidation on every write of a program word, and the
// breakpoint marks.
#include "core/fast_cache.h"

#include <cstdlib>
#include <cstring>

#include "core/core_reg.h"
#include "core/fast_shapes.h"
#include "core/insn_check.h"
#include "core/mem_class_map.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"

namespace {

fsim_cache *caches[dev_max];

// An entry for an address the cache cannot hold (a page that could not be
// allocated): the driver runs it.  Its stamp matches no cache.
fsim_entry no_entry;

fsim_cache *cache_of(const dev_state *st) {
    if (!st || st->dev_num < 0 || st->dev_num >= dev_max) return nullptr;
    fsim_cache *cc = caches[st->dev_num];
    return cc && cc->st == st ? cc : nullptr;
}

void start_again(fsim_cache &cc) {
    if (++cc.stamp != 0) return;
    // After four billion starts the stamps come round: every kept entry is
    // dropped by hand once.
    for (fsim_entry *page : cc.pages)
        if (page)
            for (int i = 0; i < fsim_page_entries; i++)
                page[i].stamp = 0;
    cc.stamp = 1;
}

void drop(fsim_cache &cc, uint32_t addr) {
    if (addr > 0xffff) return;
    if (fsim_entry *page = cc.pages[addr >> fsim_page_bits])
        page[addr & (fsim_page_entries - 1)].stamp = 0;
}

fsim_entry *page_of(fsim_cache &cc, uint32_t pc) {
    fsim_entry *&page = cc.pages[pc >> fsim_page_bits];
    // Not dsp_alloc: a cache that cannot grow says nothing, the driver runs
    // the page's addresses.
    if (!page) page = static_cast<fsim_entry *>(calloc(fsim_page_entries, sizeof(fsim_entry)));
    return page;
}

// A program word as the fetch reads it from a row's own words, where it is
// held and the mask the fetch applies; false when the address is not held
// so (external memory, a peripheral area, no row).
bool kept_word(uint32_t addr, uint32_t *w, const uint32_t **at, uint32_t *mask) {
    if (addr > 0xffff) return false;
    const class_block *b = core_mem_plain_block(space_p, addr);
    if (!b) return false;
    *at = &b->words[addr - b->start];
    *mask = b->width & 0xffffff;
    *w = **at & *mask;
    return true;
}

// A program word of external memory as the fetch reads it (the store's
// word; the data-bus pins only under unified mode 3, which is left to the
// driver): the entry keeps it in `own`, which it is then compared with,
// since every write of the store drops the entries of its address
// (dev_code_written from kernel/mem_store.cpp).
bool external_word(uint32_t addr, uint32_t *w, const uint32_t **at, uint32_t *mask,
                   uint32_t *own) {
    const dev_state *st = cur_dev_state;
    if (addr > 0xffff || !st->sim || st->sim->unified != 0 ||
        core_mem_classify(space_p, addr) != space_pe)
        return false;
    uint32_t buf[2] = {0, 0};
    if (!core_mem_read(space_p, addr, buf)) return false;
    *own = buf[0] & 0xffffff;
    *w = *own;
    *at = own;
    *mask = 0xffffff;
    return true;
}

bool program_word(uint32_t addr, uint32_t *w, const uint32_t **at, uint32_t *mask, uint32_t *own) {
    return kept_word(addr, w, at, mask) || external_word(addr, w, at, mask, own);
}

// Kinds that end the tight loop's run of instructions: the driver reports
// them, waits or enters an interrupt.
bool driver_kind(int32_t kind) {
    switch (kind) {
    case insn_illegal:
    case insn_trap:
    case insn_stop:
    case insn_wait:
    case insn_debug:
        return true;
    default:
        return false;
    }
}

} // namespace

void dev_code_written(const dev_state *st, uint32_t addr) {
    fsim_cache *cc = cache_of(st);
    if (!cc) return;
    drop(*cc, addr);
    // The word may be the extension word of the instruction before it, and
    // every entry keeps the word after its own.
    if (addr > 0) drop(*cc, addr - 1);
}

void dev_code_changed(const dev_state *st) {
    if (fsim_cache *cc = cache_of(st)) start_again(*cc);
}

fsim_cache *fsim_cache_for(dev_state *st, const cycle_ctx *c) {
    int n = st->dev_num;
    if (n < 0 || n >= dev_max) return nullptr;
    fsim_cache *cc = caches[n];
    if (!cc) {
        cc = static_cast<fsim_cache *>(calloc(1, sizeof(fsim_cache)));
        if (!cc) return nullptr;
        cc->stamp = 1;
        caches[n] = cc;
    }
    uint32_t pcd = c->regs[reg_omr] & omr_pcd;
    uint32_t unified = st->sim ? st->sim->unified : 0;
    if (cc->st != st || cc->gen != dev_region_gen || cc->pcd != pcd || cc->unified != unified) {
        if (cc->st != st) {
            // Another device in the slot: its marks are not this one's.
            for (int i = 0; i < cc->mark_count; i++)
                if (fsim_entry *page = cc->pages[cc->marks[i] >> fsim_page_bits])
                    page[cc->marks[i] & (fsim_page_entries - 1)].mark = 0;
            cc->mark_count = 0;
        }
        cc->st = st;
        cc->marks_known = false;
        cc->gen = dev_region_gen;
        cc->pcd = pcd;
        cc->unified = unified;
        start_again(*cc);
    }
    return cc;
}

void fsim_cache_marks_check(fsim_cache &cc, const uint32_t *flags) {
    bool kept = cc.marks_known && flags;
    for (int i = 0; kept && i < core_table_rows; i++)
        kept = (cc.marks_left[i] & ~flags[i]) == 0;
    if (!kept) cc.marks_gen++;
}

void fsim_cache_marks_note(fsim_cache &cc, const uint32_t *flags) {
    cc.marks_known = flags != nullptr;
    if (!flags) return;
    for (int i = 0; i < core_table_rows; i++)
        cc.marks_left[i] = flags[i] & reg_flag_run_marks;
}

void fsim_cache_mark(fsim_cache &cc, const dev_fast_plan &plan) {
    if (plan.mark_count == cc.mark_count &&
        memcmp(plan.marks, cc.marks, sizeof(uint32_t) * size_t(plan.mark_count)) == 0)
        return;
    for (int i = 0; i < cc.mark_count; i++)
        if (fsim_entry *page = cc.pages[cc.marks[i] >> fsim_page_bits])
            page[cc.marks[i] & (fsim_page_entries - 1)].mark = 0;
    cc.mark_count = 0;
    for (int i = 0; i < plan.mark_count; i++) {
        uint32_t a = plan.marks[i] & 0xffff;
        if (fsim_entry *page = page_of(cc, a)) page[a & (fsim_page_entries - 1)].mark = 1;
        cc.marks[cc.mark_count++] = a;
    }
}

fsim_entry &fsim_entry_fill(fsim_cache &cc, cycle_ctx *c, uint32_t pc) {
    fsim_entry *page = page_of(cc, pc);
    if (!page) return no_entry;
    fsim_entry &e = page[pc & (fsim_page_entries - 1)];
    e.stamp = cc.stamp;
    e.seen = cc.marks_gen - 1;
    e.tier = fsim_tier_driver;
    e.shape = fsim_shape_none;
    e.traits = 0;
    e.memo_run = 0;
    e.pair_tag = 0;
    uint32_t w1, w2;
    if (!program_word(pc, &w1, &e.p1, &e.m1, &e.own[0]) ||
        !program_word(pc + 1, &w2, &e.p2, &e.m2, &e.own[1]))
        return e;
    e.w1 = w1;
    e.w2 = w2;
    if (fsim_decode_kept(e.insn, c, w1, w2) != 0 || driver_kind(e.insn.d.kind)) return e;
    e.length = e.insn.length;
    e.fall = (pc + e.length) & 0xffffff;
    e.last = (pc + e.length - 1) & 0xffffff;
    e.cycles = e.insn.base_extra + 1;
    e.tier = fsim_tier_kept;
    fsim_shape_choose(e);
    return e;
}
