// Stand-ins for the DSP-memory user tasks until the `viac` peripheral
// serves them: the task table names them, and no model calls them yet.
// They touch neither their arguments nor memory.
#include "periph/viac_tasks.h"

int per_viac_pli_rmem(int32_t, int32_t) {
    return 0;
}

int per_viac_pli_wmem(int32_t, int32_t) {
    return 0;
}
