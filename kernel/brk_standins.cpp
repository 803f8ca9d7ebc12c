// Interim services of the C debugger that the halt check calls.  They are
// weak, so the real definitions replace them as the C debugger lands;
// delete each line then.
#include "kernel/brk_point.h"

__attribute__((weak)) int cdb_eval_tree(cdb_node *) {
    return 0;
}
__attribute__((weak)) cdb_node *cdb_pop_node() {
    return nullptr;
}
__attribute__((weak)) int cdb_node_is_true(const cdb_node *) {
    return 0;
}
