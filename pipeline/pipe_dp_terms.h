// The memory and address-update terms of the parallel moves, formed by the
// first half-cycle from the merged control words of the instruction whose
// addresses the address units have just formed.
#pragma once

#include "pipeline/cycle_ctx.h"

void pipe_dp_move_terms(cycle_ctx *ctx);
// The same in a held first half: only the write requests, which went out.
void pipe_dp_move_terms_held(cycle_ctx *ctx);
