// The bus cycles of the external port, performed by the phase handlers
// from the signals that the stage evaluations set, and the routing of read
// data into the data ALU's move latches.
#include "kernel/mem_store.h"
#include "kernel/mem_space.h"
#include "pipeline/phase_services.h"
#include "pipeline/pipe_ext_wait.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_mem_impl.h"

void pipe_bus_write(cycle_ctx *ctx, int data_group) {
    // A re-run drives no write (see pipe_write_memory).
    if (!ctx->sig.wr_strobe || !cur_dev_state || ctx->roll_state == 1) return;
    // The port holds for its own accesses.
    ctx->sig.ext.port_read = 1;
    pipe_write_memory(ctx, ctx->sig.bus_space, ctx->lat.bus_addr, &ctx->lat.alt_data_in);
    ctx->sig.ext.port_read = 0;
    if (pin_group *data = pipe_pin(data_group)) {
        data->mode_a = ctx->lat.alt_data_in;
        data->mode_b = 0xffffff;
    }
}

void pipe_bus_read(cycle_ctx *ctx, int data_group, int ctrl_group) {
    (void)data_group; // the read path drives the data-bus pins itself
    cycle_signals &s = ctx->sig;
    if (!s.rd_strobe || !cur_dev_state) return;
    const pin_group *ctrl = pipe_pin_view(ctrl_group);
    s.ta_ok = ctrl && !(ctrl->levels & 0x1000);
    uint8_t ack = (s.ta_qualify && s.ta_ok) ? (s.ta_force ? 1 : s.ta_seen) : s.ta_ok;
    if (s.ta_wait && !ack) return;
    // A program read of the port is a fetch it carries for the pipeline:
    // its word goes to the fetch latches, not through the bus switch.
    if (s.bus_space == space_pe) {
        if (pipe_ext_fetch_read(ctx, ctx->lat.bus_addr, &ctx->lat.alt_data_in)) return;
        s.ext.port_read = 1;
        pipe_fetch_memory(ctx, ctx->lat.bus_addr, &ctx->lat.alt_data_in);
        s.ext.port_read = 0;
        mem_store_hook(cur_dev_state->dev_num, s.bus_space, ctx->lat.bus_addr);
        pipe_ext_fetch_keep(ctx, ctx->lat.bus_addr, ctx->lat.alt_data_in);
        return;
    }
    s.ext.port_read = 1;
    pipe_read_memory(ctx, s.bus_space, ctx->lat.bus_addr, &ctx->lat.alt_data_in);
    s.ext.port_read = 0;
    mem_store_hook(cur_dev_state->dev_num, s.bus_space, ctx->lat.bus_addr);
    pipe_write_back(ctx);
    pipe_bus_read_route(ctx);
}

void pipe_bus_read_route(cycle_ctx *ctx) {
    cycle_signals &s = ctx->sig;
    cycle_latches &l = ctx->lat;
    // The sign bit of each half's operand: of the selects set, the one
    // latest in the order x23, y23, g23, x15, y15, g15 gives it; with none
    // set it is kept.
    const uint32_t x = l.x_data_in, y = l.y_data_in, g = l.alt_data_in;
    auto sign = [&](bool x23, bool y23, bool g23, bool x15, bool y15, bool g15, uint8_t &out) {
        if (g15)
            out = (g >> 15) & 1;
        else if (y15)
            out = (y >> 15) & 1;
        else if (x15)
            out = (x >> 15) & 1;
        else if (g23)
            out = (g >> 23) & 1;
        else if (y23)
            out = (y >> 23) & 1;
        else if (x23)
            out = (x >> 23) & 1;
    };
    sign(s.a_sign_x23, s.a_sign_y23, s.a_sign_g23, s.a_sign_x15, s.a_sign_y15, s.a_sign_g15, s.sign_in_a);
    sign(s.b_sign_x23, s.b_sign_y23, s.b_sign_g23, s.b_sign_x15, s.b_sign_y15, s.b_sign_g15, s.sign_in_b);
    auto shifted = [](uint32_t w) { return (w & 0xffff) << 8; };
    if (s.xdst_full) l.x_move_val = l.x_data_in;
    if (s.xdst_16) l.x_move_val = shifted(l.x_data_in);
    if (s.ydst_full) l.y_move_val = l.y_data_in;
    if (s.ydst_16) l.y_move_val = shifted(l.y_data_in);
    if (s.xdst_full_g) l.x_move_val = l.alt_data_in;
    if (s.xdst_16_g) l.x_move_val = shifted(l.alt_data_in);
    if (s.ydst_full_g) l.y_move_val = l.alt_data_in;
    if (s.ydst_16_g) l.y_move_val = shifted(l.alt_data_in);
}
