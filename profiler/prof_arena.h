// The profile's arena: every record of one profile lives in a chain of
// chunks that is freed in one pass when the profile ends.  Records come
// from the current data chunk in pieces rounded up to 8 bytes, names from
// the current string chunk; a chunk that cannot take a request is left
// behind and a new one is appended at the end of the chain.
//
//   first -> [string] -> [data] -> [data] -> [string] -> ... -> last
//                                     ^data_chunk             ^string_chunk
#pragma once

#include <cstddef>
#include <cstdint>

struct prof_chunk {
    uint32_t size; // bytes of the block
    int32_t kind;  // 1 string chunk, 0 data chunk
    uint8_t *base;
    uint8_t *next_free;
    prof_chunk *next;
};

struct prof_arena {
    prof_chunk *first;
    prof_chunk *last;
    prof_chunk *data_chunk;
    prof_chunk *string_chunk;
    int32_t chunk_size; // nominal bytes of a chunk
    int32_t chunk_count;
};

enum prof_chunk_kind : int32_t { chunk_data = 0, chunk_string = 1 };

// Memory of the arena comes from prof_alloc: zeroed, and a failure leaves
// through the profiler's error trap.
void prof_arena_create(prof_arena *arena, int32_t chunk_size);
// A new chunk with a zeroed block; the caller links it.
prof_chunk *prof_arena_new_chunk(prof_arena *arena, uint32_t size, int32_t kind);
void *prof_arena_alloc(prof_arena *arena, size_t size);
// A copy of the text in a string chunk; null for null.
char *prof_arena_strdup(prof_arena *arena, const char *text);
// Frees every chunk of the chain that starts at `first`.
void prof_arena_free(prof_chunk *first);
