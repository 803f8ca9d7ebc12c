// The DSP-memory user tasks of the Viterbi accelerator model.  The model's
// DMA port calls them from inside an advance, that is during a clock edge
// of the device whose `viac` instance runs it: that device is the current
// one, and the tasks reach its Y memory.  Arguments travel as 16-bit
// halves: argument 1 the address, argument 2 the data, each low | high << 16.
// Address 0 means no transfer.
#include "periph/viac_tasks.h"

#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "periph/per_data_store.h"
#include "verilog/vrt_task.h"

namespace {

uint32_t arg_value(int32_t n) {
    uint32_t hi = 0;
    uint32_t lo = vrt_getlongp(&hi, n);
    return lo | hi << 16;
}

} // namespace

int per_viac_pli_rmem(int32_t, int32_t reason) {
    if (reason != vrt_reason_call || !cur_dev_state) return 0;
    uint32_t addr = arg_value(1);
    if (addr == 0) return 0;
    uint32_t word = 0;
    per_data_load(space_y, addr, &word);
    vrt_putlongp(2, word & 0xffff, word >> 16 & 0xffff);
    return 0;
}

int per_viac_pli_wmem(int32_t, int32_t reason) {
    if (reason != vrt_reason_call || !cur_dev_state) return 0;
    uint32_t addr = arg_value(1);
    if (addr == 0) return 0;
    per_data_store(space_y, addr, arg_value(2));
    return 0;
}
