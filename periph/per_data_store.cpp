// A model's own loads and stores into the current device's memory.
#include "periph/per_data_store.h"

#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/iof.h"
#include "kernel/mem_methods.h"

int per_data_load(int32_t space, uint32_t addr, uint32_t *out) {
    uint32_t w[3] = {};
    int ok = cur_dev_type && cur_dev_type->methods->read_word(space, addr, w);
    *out = ok ? w[0] : 0;
    return ok ? 1 : 0;
}

int per_data_store(int32_t space, uint32_t addr, uint32_t value) {
    if (!cur_dev_type) return 0;
    const mem_methods *m = cur_dev_type->methods;
    uint32_t w[3] = {value, 0, 0};
    int status = m->write_word(space, addr, w);
    if (!status) return 0;
    // Recorded at the word as stored and in the region that holds it.
    uint32_t stored[3] = {};
    m->read_word(space, addr, stored);
    int32_t held = m->classify ? m->classify(space, addr) : space;
    dbg_mem_access_log(held, addr, 0, 0);
    iof_put_mem_write(dev_region_find(held, addr), addr, stored[0]);
    return status;
}
