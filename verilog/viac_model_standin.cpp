// Stand-in for the generated Viterbi accelerator model until its
// evaluators are built: it keeps the model time as the model's scheduler
// would (reset to 0xFFFFFFFF, each advance straight to its target), notes
// its calls in viac_standin_log, and runs a user-task call that a test
// queued, from inside an advance as the model's DMA port does.  The
// registers' shared words are left alone: no Viterbi work is done.
#include "verilog/model_standin_log.h"
#include "verilog/viac_model.h"
#include "verilog/vrt_task.h"

model_call_log viac_standin_log;
viac_standin_task *viac_standin_queued;

namespace {

[[gnu::noinline]] void run_queued(viac_standin_task &q, uint32_t time) {
    viac_standin_queued = nullptr;
    int n = q.count < 0 ? 0 : q.count > 2 ? 2 : q.count;
    for (int i = 0; i < n; i++)
        vrt_params[i] = {.width = 16, .kind = q.args[i].kind, .value_lo = q.args[i].lo,
                         .value_hi = q.args[i].hi};
    vrt_param_count = n;
    vrt_time = time;
    vrt_call_task("viac_standin", 0, q.task, vrt_reason_call);
    for (int i = 0; i < n; i++) {
        q.args[i].lo = vrt_params[i].value_lo;
        q.args[i].hi = vrt_params[i].value_hi;
    }
    q.done = 1;
}

} // namespace

void viac_reset(uint32_t *, uint32_t *B, uint32_t *C, uint32_t *D) {
    B[0] = viac_time_unstarted;
    model_call_note(viac_standin_log, model_call_reset, 0, C, D);
}

void viac_advance(uint32_t target, uint32_t *, uint32_t *B, uint32_t *C, uint32_t *D) {
    B[0] = target;
    model_call_note(viac_standin_log, model_call_advance, target, C, D);
    if (viac_standin_queued) run_queued(*viac_standin_queued, target);
}
