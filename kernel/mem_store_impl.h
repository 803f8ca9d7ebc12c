// Private to the paged store: ring helpers and the page file of a device.
#pragma once

#include "kernel/device.h"
#include "kernel/mem_store.h"

inline bool region_is_paged(const mem_region &row) {
    return (row.flags & region_paged) != 0;
}

// A new uniform block (self-linked), or null.
mem_block *store_block_new(uint32_t start, uint32_t value);
// The block that covers addr.
mem_block *store_find(const region_store *rs, uint32_t addr);
// Frees every block of a ring; recent and previous become null.
void store_ring_free(region_store *rs);
// Gives the region a single zero block; 0 when it cannot be allocated.
int store_ring_init(region_store *rs);
// Inserts nb after b.
void store_link_after(mem_block *b, mem_block *nb);

// Page file of a device: write a block out, read one back.
int store_page_out(dev_state *st, const dev_type *type, mem_block *b);
uint32_t *store_page_in(dev_state *st, mem_block *b);
