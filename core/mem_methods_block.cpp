// Block transfers of the simulator's memory methods: count values one
// after the other through read_word / write_word, so that a block covers
// the same addresses as the same number of single accesses.
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"

int mem_space_value_words(int32_t space) {
    return space == space_l || space == space_li || space == space_le ? 2 : 1;
}

int core_mem_read_words(int32_t space, uint32_t addr, uint32_t count, uint32_t *out) {
    return mem_words_each(core_mem_read, space, addr, count, out);
}

int core_mem_write_words(int32_t space, uint32_t addr, uint32_t count, const uint32_t *in) {
    return mem_words_each(core_mem_write, space, addr, count, in);
}
