// The profile's chunked arena (see prof_arena.h).
#include "profiler/prof_arena.h"

#include <cstring>

#include "kernel/mem_store.h"
#include "profiler/prof_trap.h"

namespace {

void append(prof_arena *a, prof_chunk *c)
{
    if (a->last)
        a->last->next = c;
    else
        a->first = c;
    a->last = c;
}

// Room for `size` bytes in the chunk under the arena's nominal size, or a
// new chunk of the same kind at the end of the chain.
prof_chunk *room(prof_arena *a, prof_chunk *c, size_t size)
{
    size_t used = size_t(c->next_free - c->base);
    // The test uses the nominal size, not the chunk's own, so a chunk made larger for one big
    // request takes nothing after it. With a nominal size of 1024 and 1000 bytes used, a request
    // for 32 starts a new chunk and the last 24 bytes stay unused.
    if (used + size <= size_t(a->chunk_size))
        return c;
    size_t want = size > size_t(a->chunk_size) ? size : size_t(a->chunk_size);
    prof_chunk *n = prof_arena_new_chunk(a, uint32_t(want), c->kind);
    append(a, n);
    return n;
}

} // namespace

void prof_arena_create(prof_arena *a, int32_t chunk_size)
{
    *a = prof_arena{};
    a->chunk_size = chunk_size > 0 ? chunk_size : 8;
    prof_chunk *s = prof_arena_new_chunk(a, uint32_t(a->chunk_size), chunk_string);
    append(a, s);
    a->string_chunk = s;
    prof_chunk *d = prof_arena_new_chunk(a, uint32_t(a->chunk_size), chunk_data);
    append(a, d);
    a->data_chunk = d;
}

prof_chunk *prof_arena_new_chunk(prof_arena *a, uint32_t size, int32_t kind)
{
    auto *base = static_cast<uint8_t *>(prof_alloc(size));
    auto *c = static_cast<prof_chunk *>(dsp_alloc(sizeof(prof_chunk), 1));
    // The block is not linked into the chain yet, so prof_arena_free could not reach it; it has to
    // be freed here before the error trap takes control.
    if (!c) {
        dsp_free(base);
        prof_out_of_memory();
    }
    c->base = base;
    c->size = size;
    c->kind = kind;
    c->next_free = c->base;
    a->chunk_count++;
    return c;
}

void *prof_arena_alloc(prof_arena *a, size_t size)
{
    // Rounding up keeps next_free a multiple of 8 from the base: 13 becomes 16, and 16 stays 16.
    size = (size + 7) & ~size_t(7);
    prof_chunk *c = room(a, a->data_chunk, size);
    a->data_chunk = c;
    void *p = c->next_free;
    c->next_free += size;
    return p;
}

char *prof_arena_strdup(prof_arena *a, const char *text)
{
    if (!text)
        return nullptr;
    // The terminator is counted, and names are packed without rounding.
    size_t n = strlen(text) + 1;
    prof_chunk *c = room(a, a->string_chunk, n);
    a->string_chunk = c;
    char *p = reinterpret_cast<char *>(c->next_free);
    memcpy(p, text, n);
    c->next_free += n;
    return p;
}

void prof_arena_free(prof_chunk *c)
{
    while (c) {
        // The link lies in the header that is about to be freed, so it is read first.
        prof_chunk *next = c->next;
        dsp_free(c->base);
        dsp_free(c);
        c = next;
    }
}
