// Services of the C debugger that run control uses: the body start (the
// address after the prologue) of the C function that holds an address,
// 0 when there is none.
#pragma once

#include <cstdint>

uint32_t cdb_function_body_address(uint32_t addr);
