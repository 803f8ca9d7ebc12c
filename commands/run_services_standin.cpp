// STAND-IN, replaced by the debug-information and C-debugger tasks: weak
// versions of the line lookups (no line information: line 0, file -1) and
// of the function body lookup (no function information: 0).  The real
// definitions override them; delete this file when both have landed.
#include "commands/run_services.h"

__attribute__((weak)) uint32_t coff_line_at_address(uint32_t, int32_t) { return 0; }
__attribute__((weak)) int coff_source_file_index_at(uint32_t, int32_t) { return -1; }
__attribute__((weak)) uint32_t cdb_function_body_address(uint32_t) { return 0; }
