// The external bus port of the cycle model: what its stage pairs call.
#pragma once

#include "pipeline/cycle_ctx.h"

// The attribute answer for an access: area 0, static; the static and fast
// kinds follow the static-RAM wait-state field of bcr at every call.
void pipe_port_attr(cycle_ctx *ctx);
