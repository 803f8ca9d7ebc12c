// The call log of the generated models' stand-ins.
#include "verilog/model_standin_log.h"

void model_call_log_start(model_call_log &log, bool on) {
    log.count = 0;
    log.enabled = on ? 1 : 0;
}
