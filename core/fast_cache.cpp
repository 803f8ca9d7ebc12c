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

// The decode of an entry of the driver's tier: nothing reads it.
const fsim_insn no_insn{};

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

} // namespace

// The decodes of a cache: records made in chunks that never move (entries
// point at them), found by their two words through a table of open
// addressing at most half full.  Only decodes of the kept tier are kept.
struct fsim_insn_pool {
    struct slot {
        uint32_t w1, w2;
        const fsim_insn *insn; // null: free
    };
    struct chunk {
        static constexpr uint32_t size = 256;
        chunk *next;
        uint32_t used;
        fsim_insn insns[size];
    };
    slot *slots = nullptr;
    uint32_t mask = 0; // slots - 1
    uint32_t count = 0;
    chunk *chunks = nullptr;
};

namespace {

uint32_t pool_hash(uint32_t w1, uint32_t w2) {
    return (w1 * 0x9e3779b1u) ^ (w2 * 0x85ebca77u) ^ (w2 >> 15);
}

void pool_clear(fsim_insn_pool &p) {
    while (fsim_insn_pool::chunk *k = p.chunks) {
        p.chunks = k->next;
        free(k);
    }
    free(p.slots);
    p = fsim_insn_pool{};
}

// The slot of words w1, w2: theirs, or the free one where they go.
fsim_insn_pool::slot &pool_slot(const fsim_insn_pool &p, uint32_t w1, uint32_t w2) {
    uint32_t i = pool_hash(w1, w2) & p.mask;
    for (;; i = (i + 1) & p.mask) {
        fsim_insn_pool::slot &s = p.slots[i];
        if (!s.insn || (s.w1 == w1 && s.w2 == w2)) return s;
    }
}

// Room for one more slot, the table doubled when it would be more than
// half full; false when it cannot grow.
bool pool_room(fsim_insn_pool &p) {
    if (p.slots && (p.count + 1) * 2 <= p.mask + 1) return true;
    uint32_t size = p.slots ? (p.mask + 1) * 2 : 1024;
    auto *slots = static_cast<fsim_insn_pool::slot *>(calloc(size, sizeof(fsim_insn_pool::slot)));
    if (!slots) return false;
    fsim_insn_pool grown = p;
    grown.slots = slots;
    grown.mask = size - 1;
    for (uint32_t i = 0; p.slots && i <= p.mask; i++)
        if (p.slots[i].insn) pool_slot(grown, p.slots[i].w1, p.slots[i].w2) = p.slots[i];
    free(p.slots);
    p.slots = slots;
    p.mask = size - 1;
    return true;
}

// A free record, in the newest chunk or a new one; null when none can be
// had.  It is counted in only when the decode is kept.
fsim_insn *pool_record(fsim_insn_pool &p) {
    if (p.count >= fsim_pool_most) return nullptr;
    fsim_insn_pool::chunk *k = p.chunks;
    if (!k || k->used == fsim_insn_pool::chunk::size) {
        k = static_cast<fsim_insn_pool::chunk *>(malloc(sizeof(fsim_insn_pool::chunk)));
        if (!k) return nullptr;
        k->next = p.chunks;
        k->used = 0;
        p.chunks = k;
    }
    return &k->insns[k->used];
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

// The decode of words w1, w2 as the kept step runs it (fsim_decode_kept
// under the context's sr and omr), shared by every entry of the same
// words; null when the decode raised an illegal-program flag, its kind is
// the driver's or no record can be had.
const fsim_insn *pool_decode(fsim_cache &cc, cycle_ctx *c, uint32_t w1, uint32_t w2) {
    if (!cc.pool) {
        cc.pool = static_cast<fsim_insn_pool *>(malloc(sizeof(fsim_insn_pool)));
        if (!cc.pool) return nullptr;
        *cc.pool = fsim_insn_pool{};
    }
    fsim_insn_pool &p = *cc.pool;
    if (!pool_room(p)) return nullptr;
    fsim_insn_pool::slot &s = pool_slot(p, w1, w2);
    if (s.insn) return s.insn;
    fsim_insn *in = pool_record(p);
    if (!in) return nullptr;
    if (fsim_decode_kept(*in, c, w1, w2) != 0 || driver_kind(in->d.kind)) return nullptr;
    p.chunks->used++;
    p.count++;
    s = {w1, w2, in};
    return in;
}

void drop(fsim_cache &cc, uint32_t addr) {
    if (addr > 0xffff) return;
    if (fsim_entry *page = cc.pages[addr >> fsim_page_bits])
        page[addr & (fsim_page_entries - 1)].stamp = 0;
}

fsim_entry *page_of(fsim_cache &cc, uint32_t pc) {
    fsim_entry *&page = cc.pages[pc >> fsim_page_bits];
    // Not dsp_alloc: a cache that cannot grow says nothing, the driver runs
    // the page's addresses.  Each entry on a line of its own.
    if (!page) {
        constexpr size_t bytes = fsim_page_entries * sizeof(fsim_entry);
        static_assert(bytes % alignof(fsim_entry) == 0);
        if (void *p = aligned_alloc(alignof(fsim_entry), bytes)) {
            memset(p, 0, bytes);
            page = static_cast<fsim_entry *>(p);
        }
    }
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

} // namespace

uint64_t fsim_cache_pool_restarts = 0;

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
    // Another key, or more decodes than a cache keeps: no loop is under
    // way, so no entry that points at a decode is in use.
    const bool key = cc->st != st || cc->gen != dev_region_gen || cc->pcd != pcd || cc->unified != unified;
    const bool full = cc->pool && cc->pool->count > fsim_pool_keep;
    if (key || full) {
        fsim_cache_pool_restarts += !key;
        if (cc->pool) pool_clear(*cc->pool);
        start_again(*cc);
    }
    if (key) {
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
    }
    return cc;
}

void fsim_cache_marks_check(fsim_cache &cc, const uint32_t *flags) {
    if (!cc.marks_known || !flags) {
        cc.marks_gen++;
        return;
    }
    // Every row looked at, without a branch (asked at the start of every
    // burst).
    uint32_t lost = 0;
    for (int i = 0; i < core_table_rows; i++)
        lost |= cc.marks_left[i] & ~flags[i];
    if (lost) cc.marks_gen++;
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
    e.insn = &no_insn;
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
    const fsim_insn *in = pool_decode(cc, c, w1, w2);
    if (!in) return e;
    e.insn = in;
    e.length = in->length;
    e.fall = (pc + e.length) & 0xffffff;
    e.last = (pc + e.length - 1) & 0xffffff;
    e.cycles = in->base_extra + 1;
    e.tier = fsim_tier_kept;
    fsim_shape_choose(e);
    return e;
}
