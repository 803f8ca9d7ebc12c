// Fallback for a kernel service that the register update step calls, for
// programs linked without the memory display: the access marks of a
// peripheral address.  It is weak, so the display state's own definition
// takes its place wherever it is linked.
#include <cstdint>

__attribute__((weak)) void dbg_mem_touch_periph(uint32_t address) {
    (void)address;
}
