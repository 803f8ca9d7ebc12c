// The sparse paged store of the large memory spaces: a ring of 256-word
// blocks per paged region, uniform runs kept as one value, blocks split on
// the first differing write.
#include <cstring>

#include "kernel/mem_methods.h"
#include "kernel/mem_store_impl.h"

// Keeps each paged region as a circular list of blocks ordered by start address, where a block's
// reach ends at its successor's start. Reads, writes and fills take a device number, find the
// region's ring, then locate the covering block by walking from the one last used. Writes cut
// uniform runs apart and allocate words only when a value really changes, while fills merge whole
// blocks back into one run. Changed contents are reported to the decode cache. A ring must exist
// before any access, and its block at start 0 is never dropped, because searches rely on it to
// stop.
mem_block *store_block_new(uint32_t start, uint32_t value) {
    auto *b = static_cast<mem_block *>(dsp_alloc(sizeof(mem_block), 1));
    if (!b) return nullptr;
    b->next = b->prev = b;
    b->start = start;
    b->state = block_uniform;
    b->value = value;
    return b;
}

// The successor's back link is set before b->next is overwritten, since b->next is the only way to
// reach the old successor.
void store_link_after(mem_block *b, mem_block *nb) {
    nb->next = b->next;
    nb->prev = b;
    b->next->prev = nb;
    b->next = nb;
}

// Needs a non-null recent. Stepping back ends at start 0 at the latest; stepping forward stops
// when the next start is 0, which marks the wrap. With starts 0, 0x300 and 0x400 and recent at
// 0x400, address 0x350 takes one step back and none forward.
mem_block *store_find(const region_store *rs, uint32_t addr) {
    mem_block *b = rs->recent;
    while (addr < b->start)
        b = b->prev;
    while (b->next->start != 0 && addr >= b->next->start)
        b = b->next;
    return b;
}

void store_ring_free(region_store *rs) {
    mem_block *b = rs->recent;
    if (b) {
        b->prev->next = nullptr; // open the ring
        while (b) {
            mem_block *next = b->next;
            dsp_free(b->words);
            dsp_free(b);
            b = next;
        }
    }
    rs->recent = nullptr;
    rs->previous = nullptr;
}

// Does not free an existing ring, so a caller replacing one runs store_ring_free first.
int store_ring_init(region_store *rs) {
    rs->recent = store_block_new(0, 0);
    rs->previous = nullptr;
    return rs->recent != nullptr;
}

namespace {

void touch(region_store *rs, mem_block *b) {
    if (rs->recent != b) {
        rs->previous = rs->recent;
        rs->recent = b;
    }
}

// The paged region store of (space, addr) on a device, or null.
region_store *paged_store(dev_state *st, const dev_type *type, int32_t space, uint32_t addr) {
    if (!st->regions) return nullptr;
    int r = dev_region_find_in(type, st, space, addr);
    if (!region_is_paged(type->regions[r]) || !st->regions[r].recent) return nullptr;
    return &st->regions[r];
}

dev_state *device(int dev) {
    return dev >= 0 && dev < dev_max ? dev_states[dev] : nullptr;
}

} // namespace

// Works on the current device, whose region array must already exist. A failure stops at that
// region and leaves the rings made before it in place.
int mem_store_init() {
    dev_state *st = cur_dev_state;
    const dev_type *type = cur_dev_type;
    for (int i = 0; i < type->region_count; i++)
        if (region_is_paged(type->regions[i]) && !store_ring_init(&st->regions[i])) return 0;
    return 1;
}

int mem_store_read(int dev, int32_t space, uint32_t addr, uint32_t *out) {
    dev_state *st = device(dev);
    if (!st) return 0;
    const dev_type *type = dev_types[st->type_index];
    region_store *rs = paged_store(st, type, space, addr);
    if (!rs) return 0;
    mem_block *b = store_find(rs, addr);
    // A uniform hit needs no words and leaves recent where it was.
    if (b->state == block_uniform) {
        *out = b->value;
        return 1;
    }
    if (b->state == block_on_disk && !store_page_in(st, b)) return 0;
    *out = b->words[addr & 0xff];
    touch(rs, b);
    return 1;
}

int mem_store_holds(int dev, int32_t space, uint32_t addr) {
    dev_state *st = device(dev);
    return st && paged_store(st, dev_types[st->type_index], space, addr) ? 1 : 0;
}

int mem_store_write(int dev, int32_t space, uint32_t addr, uint32_t value) {
    dev_state *st = device(dev);
    if (!st) return 0;
    const dev_type *type = dev_types[st->type_index];
    region_store *rs = paged_store(st, type, space, addr);
    if (!rs) return 0;
    mem_block *b = store_find(rs, addr);
    if (b->state == block_uniform) {
        // Storing the value the run already holds changes nothing, so it costs no block and no
        // decode cache notice.
        if (b->value == value) return 1;
        // The words are allocated before the ring is touched, so running out of memory here leaves
        // the contents as they were.
        auto *w = static_cast<uint32_t *>(dsp_alloc(mem_block_bytes, 0));
        if (!w) return 0;
        // Paging may have run inside the allocation: find the block again.
        b = store_find(rs, addr);
        for (uint32_t i = 0; i < mem_block_words; i++)
            w[i] = b->value;
        // Address 0x1234 in a run from 0 gives base 0x1200: the run keeps 0 to 0x11ff, a new block
        // takes 0x1200 to 0x12ff, and a tail at 0x1300 carries the old value on.
        uint32_t base = addr & ~0xffu;
        // For the last block of the address space the sum wraps to 0, which equals the start of
        // the ring's first block, so no tail is made.
        if (b->next->start != base + mem_block_words) {
            mem_block *tail = store_block_new(base + mem_block_words, b->value);
            if (!tail) {
                dsp_free(w);
                return 0;
            }
            store_link_after(b, tail);
        }
        // Linked after the tail, yet directly behind b, so the order becomes b, head, tail. If
        // this allocation fails, the tail already linked only splits the run and every address
        // still reads the same.
        if (b->start != base) {
            mem_block *head = store_block_new(base, b->value);
            if (!head) {
                dsp_free(w);
                return 0;
            }
            store_link_after(b, head);
            b = head;
        }
        b->state = block_in_memory;
        b->words = w;
    } else if (b->state == block_on_disk && !store_page_in(st, b)) {
        return 0;
    }
    b->words[addr & 0xff] = value;
    touch(rs, b);
    // The word may be an instruction the fast run keeps decoded.
    dev_code_written(st, addr);
    return 1;
}

namespace {

// Frees a block's words; a block on disk gives its page-file slot back.
void release_words(dev_state *st, mem_block *b) {
    // If the slot record cannot be allocated, the position is just not offered for reuse.
    if (b->state == block_on_disk) {
        auto *slot = static_cast<page_slot *>(dsp_alloc(sizeof(page_slot), 1));
        if (slot) {
            slot->pos = b->disk_pos;
            slot->next = st->free_pages;
            st->free_pages = slot;
        }
    }
    dsp_free(b->words);
    b->words = nullptr;
}

void drop_block(dev_state *st, mem_block *b) {
    b->prev->next = b->next;
    b->next->prev = b->prev;
    release_words(st, b);
    dsp_free(b);
}

// Makes [a, a + n * 256) one uniform run of value (a a multiple of 256,
// the range inside the 32-bit space).  0 when a block cannot be made.
int fill_blocks(dev_state *st, region_store *rs, uint32_t a, uint64_t n, uint32_t value) {
    // Kept in 64 bits because a fill may end exactly at 2^32, which would wrap to 0 in 32 bits.
    uint64_t end = uint64_t{a} + n * mem_block_words;
    // What covers `end` now must still cover it afterwards.
    if (end < (uint64_t{1} << 32)) {
        mem_block *at_end = store_find(rs, uint32_t(end));
        if (at_end->start != uint32_t(end)) { // a uniform run reaching over the end
            mem_block *tail = store_block_new(uint32_t(end), at_end->value);
            if (!tail) return 0;
            store_link_after(at_end, tail);
        }
    }
    mem_block *head = store_find(rs, a);
    // A run that already holds the value is simply extended. Otherwise, filling 0x200 to 0x3ff
    // with 7 inside a zero run leaves starts 0, 0x200 and 0x400 with values 0, 7 and 0.
    if (head->start != a && !(head->state == block_uniform && head->value == value)) {
        mem_block *nb = store_block_new(a, value);
        if (!nb) return 0;
        store_link_after(head, nb);
        head = nb;
    }
    if (head->state != block_uniform) {
        release_words(st, head);
        head->state = block_uniform;
    }
    head->value = value;
    while (head->next->start != 0 && head->next->start > head->start &&
           uint64_t{head->next->start} < end)
        drop_block(st, head->next);
    // Either pointer may refer to a block just dropped, so both are reset.
    rs->recent = head;
    rs->previous = nullptr;
    return 1;
}

} // namespace

int mem_store_fill(int dev, int32_t space, uint32_t addr, uint64_t count, uint32_t value) {
    dev_state *st = device(dev);
    if (!st || count == 0) return st ? 1 : 0;
    const dev_type *type = dev_types[st->type_index];
    // A fill may touch the last address but not pass it: 0xfffffff0 with count 0x10 is accepted,
    // 0x11 is refused.
    if (uint64_t{addr} + count > (uint64_t{1} << 32)) return 0;
    uint32_t last = uint32_t(uint64_t{addr} + count - 1);
    region_store *rs = paged_store(st, type, space, addr);
    // Both ends must resolve to the same region store before the first word is written.
    if (!rs || paged_store(st, type, space, last) != rs) return 0;
    // Word by word up to a block boundary, whole blocks as one run, then
    // word by word again.
    while (count && (addr & 0xff)) {
        if (!mem_store_write(dev, space, addr++, value)) return 0;
        count--;
    }
    // From 0x1f0 with count 0x230, the first loop writes 16 words, two blocks go as one run, and
    // 0x20 words remain for the last loop.
    uint64_t blocks = count / mem_block_words;
    // fill_blocks bypasses mem_store_write and so reports nothing itself.
    if (blocks) dev_code_changed(st);
    if (blocks && !fill_blocks(st, rs, addr, blocks, value)) return 0;
    addr += uint32_t(blocks * mem_block_words);
    count -= blocks * mem_block_words;
    while (count--)
        if (!mem_store_write(dev, space, addr++, value)) return 0;
    return 1;
}

void mem_store_reset(int dev) {
    dev_state *st = device(dev);
    if (!st || !st->regions) return;
    const dev_type *type = dev_types[st->type_index];
    for (int i = 0; i < type->region_count; i++) {
        if (!region_is_paged(type->regions[i])) continue;
        store_ring_free(&st->regions[i]);
        store_ring_init(&st->regions[i]);
    }
    dev_code_changed(st);
    // Closed only after the rings are gone, since blocks on disk refer to positions in this file.
    mem_page_file_close(dev);
}

// Leaves recent null, so reads and writes of these regions return 0 until a ring is made again.
void mem_store_clear(int dev) {
    dev_state *st = device(dev);
    if (!st || !st->regions) return;
    const dev_type *type = dev_types[st->type_index];
    for (int i = 0; i < type->region_count; i++)
        if (region_is_paged(type->regions[i])) store_ring_free(&st->regions[i]);
    dev_code_changed(st);
}

void mem_store_hook(int, uint32_t, uint32_t) {}

int mem_store_block_count(int dev, int region) {
    dev_state *st = device(dev);
    if (!st || !st->regions || region < 0 || region >= dev_types[st->type_index]->region_count)
        return 0;
    mem_block *first = st->regions[region].recent;
    if (!first) return 0;
    int n = 1;
    for (mem_block *b = first->next; b != first; b = b->next)
        n++;
    return n;
}
