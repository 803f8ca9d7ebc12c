// Stand-in for the core support tables: no type has its record yet.  The
// core-support tables replace this file with the real dev_core_support.
#include "kernel/dev_type.h"

const core_support *dev_core_support(int) {
    return nullptr;
}
