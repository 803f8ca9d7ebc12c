// STAND-IN, to be deleted by the task that builds command-line calls of
// target functions: a call is refused when the walk reaches it.
#include "cdb/cdb_ops.h"
#include "cdb/cdb_util.h"

int cdb_target_call(cdb_node *, cdb_node *) {
    cdb_error("calls of target functions are not available yet");
    return 0;
}
