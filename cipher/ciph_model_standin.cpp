// Stand-in for the cipher model's reset and scheduler until its evaluators
// are built: it keeps the model time as the scheduler would (reset to
// 0xFFFFFFFF, each advance in cycle-by-cycle simulation straight to its
// target) and notes its calls in ciph_standin_log.  No cipher work is done
// and the shared words are left alone.
#include "cipher/ciph_model.h"
#include "kernel/device.h"
#include "verilog/model_standin_log.h"

model_call_log ciph_standin_log;

void ciph_reset(uint32_t *, uint32_t *B, uint32_t *C, uint32_t *D) {
    B[ciph_b_time] = ciph_time_unstarted;
    model_call_note(ciph_standin_log, model_call_reset, 0, C, D);
}

void ciph_advance(uint32_t target, uint32_t *, uint32_t *B, uint32_t *C, uint32_t *D) {
    if (!cur_dev_state || !cur_dev_state->sim || cur_dev_state->sim->fast_mode != 0) return;
    B[ciph_b_time] = target;
    model_call_note(ciph_standin_log, model_call_advance, target, C, D);
}
