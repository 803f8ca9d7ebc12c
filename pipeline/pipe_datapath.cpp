// The table of datapath blocks the stage evaluations call, and its
// replacement by tests.
#include "pipeline/pipe_dp.h"

namespace {

constexpr pipe_datapath_ops blocks = {
    .first_control = pipe_dp_first_control,
    .first_regs = pipe_dp_first_regs,
    .first_address = pipe_dp_first_address,
    .first_ack = pipe_dp_first_ack,
    .first_memory = pipe_dp_first_memory,
    .second_fetch = pipe_dp_second_fetch,
    .second_regs = pipe_dp_second_regs,
    .second_bus = pipe_dp_second_bus,
    .second_reads = pipe_dp_second_reads,
    .second_late = pipe_dp_second_late,
};
const pipe_datapath_ops *installed = &blocks;

} // namespace

void pipe_set_datapath(const pipe_datapath_ops *ops) {
    installed = ops ? ops : &blocks;
}

const pipe_datapath_ops &pipe_datapath() {
    return *installed;
}
