// STAND-IN, replaced by the C debugger: a weak version of the function body
// lookup (no function information: 0), so that line stepping steps through
// called routines line by line.  Delete this file when the C debugger lands.
#include "commands/run_services.h"

__attribute__((weak)) uint32_t cdb_function_body_address(uint32_t) {
    return 0;
}
