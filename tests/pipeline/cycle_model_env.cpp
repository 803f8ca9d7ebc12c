// The pipeline tests drive the eight-phase model's services directly, so
// mode 0 means the cycle model here even while its stages are stand-ins.
#include "pipeline/sim_mode.h"

namespace {
struct cycle_model_on {
    cycle_model_on() { pipe_cycle_model_present = 1; }
} cycle_model_on_once;
} // namespace
