// The call log of the stand-in for the generated cipher model behind
// `enc`.  Until the generated evaluators are part of the build, the
// stand-in only keeps the model time as the real model would and notes
// every call here, so that the peripheral's clock-edge bindings can be
// checked call by call.
//
// Nothing is noted while the log is off (the default): the edges of a
// running device pay one test of the flag.
#pragma once

#include <cstdint>

enum model_call_kind : int32_t {
    model_call_reset = 0,
    model_call_advance = 1,
};

struct model_call {
    int32_t kind;
    uint32_t target;        // advance: the time asked for; reset: 0
    const uint32_t *shared; // the block shared with the peripheral (D)
    uint32_t reset_word;    // bus record word 30 at the call
};

constexpr int model_call_log_max = 256;

struct model_call_log {
    int enabled;
    int count; // calls noted; the first model_call_log_max are kept
    model_call calls[model_call_log_max];
};

extern model_call_log ciph_standin_log;

inline void model_call_note(model_call_log &log, int32_t kind, uint32_t target,
                            const uint32_t *bus, const uint32_t *shared) {
    if (!log.enabled) return;
    if (log.count < model_call_log_max)
        log.calls[log.count] = {kind, target, shared, bus ? bus[30] : 0};
    log.count++;
}

// Empties a log and switches it on (or off).
void model_call_log_start(model_call_log &log, bool on);
