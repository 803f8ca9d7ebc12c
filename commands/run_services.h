// Services of the debug-information and C-debugger subsystems that run
// control uses: the source line and file of an address, and the body start
// of the C function that holds an address.
#pragma once

#include <cstdint>

uint32_t coff_line_at_address(uint32_t addr, int32_t space);
int coff_source_file_index_at(uint32_t addr, int32_t space);
uint32_t cdb_function_body_address(uint32_t addr);
