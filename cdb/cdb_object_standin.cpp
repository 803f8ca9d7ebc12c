// STAND-IN, to be deleted by the task that builds reading and writing of
// C objects: a value that designates a target object cannot be read yet.
#include "cdb/cdb_object.h"
#include "cdb/cdb_util.h"

int cdb_fetch_value(cdb_value *v) {
    if (!v->lvalue) return 1;
    cdb_error("unable to read memory");
    return 0;
}
