// The allocator of the whole debugger and the sparse paged memory store.
//
// Large, mostly empty spaces (em, e0/e1 and every region flagged paged)
// are kept as a ring of blocks of 256 words sorted by start address:
//
//   [start 0, uniform v0] -> [start B, in memory] -> [start B+256, uniform v1] -> (ring)
//
// A uniform block stands for every address up to the next block's start;
// a block in memory or on disk covers exactly 256 words.  When memory runs
// short, blocks in memory are written to the device's page file and read
// back on their next access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint32_t mem_block_words = 256;
constexpr size_t mem_block_bytes = mem_block_words * 4;

enum mem_block_state : int32_t {
    block_on_disk = 1,
    block_uniform = 2,
    block_in_memory = 4,
};

struct mem_block {
    mem_block *next;
    mem_block *prev;
    uint32_t start;  // multiple of 256
    int32_t state;   // mem_block_state
    uint32_t value;  // uniform: the value
    uint32_t *words; // in memory: 256 words
    long disk_pos;   // on disk: byte position in the page file
};

// Allocation.  Outside the windowed front end a failed allocation pages
// memory blocks out and retries; finally it reports
// "Insufficient memory: dsp_alloc" and returns null.
void *dsp_alloc(size_t size, int zero);
void dsp_free(void *p);
void *dsp_realloc(void *p, size_t size);
// Test hooks: after dsp_alloc_fail_skip further allocations, the next
// dsp_alloc_fail_count raw allocations fail (as if memory ran out).
extern int dsp_alloc_fail_count;
extern int dsp_alloc_fail_skip;

// The store of the current device.
int mem_store_init();
int mem_store_read(int dev, int32_t space, uint32_t addr, uint32_t *out);
// Returns 1 written, 0 when the address is not in a paged region or the
// block could not be made or read back.
int mem_store_write(int dev, int32_t space, uint32_t addr, uint32_t value);
// Writes value at count consecutive addresses of one paged region: whole
// 256-word blocks become a single uniform run, so a fill of gigawords
// costs a few blocks.  1 written, 0 not one paged region or a failure.
int mem_store_fill(int dev, int32_t space, uint32_t addr, uint64_t count, uint32_t value);
// 1 when space:addr lies in a paged region of the device (where
// mem_store_write can put a word), else 0.
int mem_store_holds(int dev, int32_t space, uint32_t addr);
void mem_store_reset(int dev);
void mem_store_clear(int dev);
int mem_store_save(int dev, FILE *f);
int mem_store_load(int dev, FILE *f);
void mem_store_hook(int dev, uint32_t a, uint32_t b);

// Paging.
int m_pdisk(mem_block *block); // 1 written out
uint32_t *m_gdisk(mem_block *block);
int mem_page_out();
// Closes and removes the device's page file and drops its free slots.
void mem_page_file_close(int dev);

// Inspection (tests, displays): number of blocks in the ring of a region.
int mem_store_block_count(int dev, int region);
