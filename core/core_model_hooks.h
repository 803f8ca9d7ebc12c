// What the core's cycle and its instruction step ask of the cycle model's
// steady loops (pipeline/steady.h): a record of the model's operations,
// filled in by the model when the program is linked with it; every slot
// is null otherwise, and the core then runs the eight-phase model alone.
#pragma once

#include <cstdint>

#include "kernel/device.h"

struct cycle_ctx;
struct dev_fast_plan;
struct dev_fast_result;

struct core_model_hooks {
    // The core's cycle in mode 0 (the current device, bound): true when a
    // steady loop took it, false when the model runs it.
    bool (*take_cycle)(cycle_ctx *ctx);
    // After a cycle the model ran.
    void (*after_cycle)(cycle_ctx *ctx);
    // Brings device st's model up to the present before its state is read
    // or written.
    void (*settle)(dev_state *st);
    // A word of data memory about to change, and what it holds now (called
    // only for a device that has steady loops).
    void (*store_noted)(uint32_t *word, uint32_t old_value);
    // An access of the instruction-level step outside plain internal RAM.
    void (*unplain)();
    // The kernel's tight loop for a device in mode 0.
    dev_fast_result (*run_fast)(const dev_fast_plan &plan);
    // A cycle of the model that the steady loops neither see nor may take
    // (the core's phases with the models' clock edges between them): a
    // stretch is caught up first, and what was being learnt is dropped.
    void (*unwatched)(dev_state *st);
    // Starts device st's watching over (a stretch caught up first, what
    // was being learnt and the watcher's waits dropped): the bus its
    // coprocessors show the core changed its kind.  Of the kept loops
    // those learnt beside live edges stay (their key holds the rows).
    void (*forget)(dev_state *st);
};

extern core_model_hooks core_model;

inline bool core_model_take_cycle(cycle_ctx *ctx) {
    return core_model.take_cycle && core_model.take_cycle(ctx);
}
inline void core_model_after_cycle(cycle_ctx *ctx) {
    if (core_model.after_cycle) core_model.after_cycle(ctx);
}
inline void core_model_settle(dev_state *st) {
    if (core_model.settle) core_model.settle(st);
}
inline void core_model_note_store(uint32_t *word, uint32_t old_value) {
    if (cur_dev_state && cur_dev_state->steady && core_model.store_noted) core_model.store_noted(word, old_value);
}
inline void core_model_unwatched(dev_state *st) {
    if (st && st->steady && core_model.unwatched) core_model.unwatched(st);
}
inline void core_model_forget(dev_state *st) {
    if (st && st->steady && core_model.forget) core_model.forget(st);
}
inline void core_model_note_unplain() {
    if (core_model.unplain) core_model.unplain();
}
