// The attribute routine of the external port.  Every access falls in area
// 0 as a static access; with the static-RAM wait-state field of bcr (bits
// 0-4) at 0 the access is static without wait states, the fast kind.  The
// kinds follow bcr at every call, so a bcr written back from 0 ends the
// fast kind; the port raises the zero-wait-state illegal program only when
// an external access starts.
#include "core/core_reg.h"
#include "pipeline/pipe_port.h"

void pipe_port_attr(cycle_ctx *ctx) {
    cycle_port_signals &s = ctx->sig.port;
    bool fast = (ctx->regs[reg_bcr] & 0x1f) == 0;
    s.attr_hits = 1;
    s.kind_static = !fast;
    s.kind_fast = fast;
    s.attr_pkind_a = 1;
    s.attr_pkind_b = 0;
    s.attr_pkind_c = 0;
    ctx->lat.sw.attr_word = 0;
}
