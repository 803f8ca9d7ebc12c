// The pending memory blocks: a host-side copy of the program image that
// the last load wrote to the chip, so that the C frame set-up reads program
// words without a Relay request.  One list for the program, in the order
// the loader wrote the blocks; a block that continues a node of the same
// device and space is appended to it.  A uniform node holds one word that
// stands for all its addresses.
#include <cstdlib>
#include <cstring>

#include "hwtarget/hw_kernel.h"
#include "kernel/mem_store.h"

namespace {

struct hw_memblock {
    int device;
    int32_t space;
    uint32_t start;
    uint32_t count;
    int uniform;
    uint32_t *words;
    hw_memblock *next;
};

hw_memblock *head;

// 1 when the new block went into a node of the list.
int merge(int device, int32_t space, uint32_t addr, uint32_t count, int uniform,
          const uint32_t *words) {
    if (uniform && count > 1) return 0;
    for (hw_memblock *n = head; n; n = n->next) {
        if (n->device != device || n->space != space) continue;
        if (!n->uniform && n->start + n->count == addr) {
            auto *w = static_cast<uint32_t *>(
                dsp_realloc(n->words, (size_t(n->count) + count) * sizeof(uint32_t)));
            if (!w) return 0;
            memcpy(w + n->count, words, size_t(count) * sizeof(uint32_t));
            n->words = w;
            n->count += count;
            return 1;
        }
        if (n->uniform && n->count == 1 && n->start + 1 == addr) {
            auto *w = static_cast<uint32_t *>(
                dsp_realloc(n->words, (size_t(count) + 1) * sizeof(uint32_t)));
            if (!w) return 0;
            memcpy(w + 1, words, size_t(count) * sizeof(uint32_t));
            n->words = w;
            n->count = count + 1;
            n->uniform = 0;
            return 1;
        }
    }
    return 0;
}

int append(int device, int32_t space, uint32_t addr, uint32_t count, int uniform,
           const uint32_t *words) {
    auto *n = static_cast<hw_memblock *>(dsp_alloc(sizeof(hw_memblock), 1));
    if (!n) return 0;
    size_t stored = uniform ? 1 : count;
    n->words = static_cast<uint32_t *>(dsp_alloc((stored ? stored : 1) * sizeof(uint32_t), 1));
    if (!n->words) {
        dsp_free(n);
        return 0;
    }
    memcpy(n->words, words, stored * sizeof(uint32_t));
    *n = {.device = device, .space = space, .start = addr, .count = count, .uniform = uniform,
          .words = n->words, .next = nullptr};
    hw_memblock **at = &head;
    while (*at)
        at = &(*at)->next;
    *at = n;
    return 1;
}

} // namespace

int hw_memblock_add(int device, int32_t space, uint32_t addr, uint32_t count, int uniform,
                    const uint32_t *words) {
    if (!words || count == 0) return 1;
    if (merge(device, space, addr, count, uniform, words)) return 1;
    return append(device, space, addr, count, uniform, words);
}

int hw_memblock_lookup(int device, int32_t space, uint32_t addr, uint32_t *word) {
    for (const hw_memblock *n = head; n; n = n->next) {
        if (n->device != device || n->space != space) continue;
        if (addr >= n->start && addr - n->start < n->count) {
            *word = n->uniform ? n->words[0] : n->words[addr - n->start];
            return 1;
        }
    }
    return 0;
}

void hw_memblock_clear() {
    while (head) {
        hw_memblock *n = head->next;
        dsp_free(head->words);
        dsp_free(head);
        head = n;
    }
}

int hw_memblock_nodes() {
    int k = 0;
    for (const hw_memblock *n = head; n; n = n->next)
        k++;
    return k;
}

int hw_memblock_node(int i, uint32_t *start, uint32_t *count, int *uniform) {
    const hw_memblock *n = head;
    while (n && i-- > 0)
        n = n->next;
    if (!n) return 0;
    *start = n->start;
    *count = n->count;
    *uniform = n->uniform;
    return 1;
}
