// The sparse paged store of the large memory spaces: a ring of 256-word
// blocks per paged region, uniform runs kept as one value, blocks split on
// the first differing write.
#include <cstring>

#include "kernel/mem_store_impl.h"

mem_block *store_block_new(uint32_t start, uint32_t value) {
    auto *b = static_cast<mem_block *>(dsp_alloc(sizeof(mem_block), 1));
    if (!b) return nullptr;
    b->next = b->prev = b;
    b->start = start;
    b->state = block_uniform;
    b->value = value;
    return b;
}

void store_link_after(mem_block *b, mem_block *nb) {
    nb->next = b->next;
    nb->prev = b;
    b->next->prev = nb;
    b->next = nb;
}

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
        if (b->value == value) return 1;
        auto *w = static_cast<uint32_t *>(dsp_alloc(mem_block_bytes, 0));
        if (!w) return 0;
        // Paging may have run inside the allocation: find the block again.
        b = store_find(rs, addr);
        for (uint32_t i = 0; i < mem_block_words; i++)
            w[i] = b->value;
        uint32_t base = addr & ~0xffu;
        if (b->next->start != base + mem_block_words) {
            mem_block *tail = store_block_new(base + mem_block_words, b->value);
            if (!tail) {
                dsp_free(w);
                return 0;
            }
            store_link_after(b, tail);
        }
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
    mem_page_file_close(dev);
}

void mem_store_clear(int dev) {
    dev_state *st = device(dev);
    if (!st || !st->regions) return;
    const dev_type *type = dev_types[st->type_index];
    for (int i = 0; i < type->region_count; i++)
        if (region_is_paged(type->regions[i])) store_ring_free(&st->regions[i]);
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
