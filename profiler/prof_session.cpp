// The life of a device's profile: started by "log p", written and ended by
// "log off p" (and by quit), dropped with its device.
#include <cstdio>
#include <cstring>
#include <string>

#include "fe/fe_output.h"
#include "kernel/device.h"
#include "kernel/mem_store.h"
#include "profiler/prof.h"
#include "profiler/prof_count.h"
#include "profiler/prof_data.h"
#include "profiler/prof_hot.h"
#include "profiler/prof_report.h"
#include "profiler/prof_setup.h"
#include "profiler/prof_output.h"
#include "profiler/prof_trap.h"

int prof_available;
// Nonzero while at least one device has its profile enabled; prof_refresh_enabled() works it out
// from the blocks.
int prof_enabled;

namespace {

constexpr int32_t arena_chunk_size = 20000;

// Makes the current device's profile the one the profiler works on.
prof_block &select_block()
{
    // cur_dev_debug is followed without a test here, so a caller that may run without a current
    // device has to check first, as prof_discard() does.
    prof_block &p = cur_dev_debug->prof;
    prof_cur_block = &p;
    prof_profile = p.data;
    return p;
}

} // namespace

// To be called after a block's enabled flag has changed; it looks at every device because another
// one may still be profiling.
void prof_refresh_enabled()
{
    int on = 0;
    for (int d = 0; d < dev_max; d++)
        if (dev_debugs[d] && dev_debugs[d]->prof.enabled)
            on = 1;
    prof_enabled = on;
}

// Leaves the block without a profile but does not touch its enabled flag; prof_discard() clears
// that.
void prof_reset()
{
    prof_block &p = select_block();
    prof_data *d = p.data;
    if (d) {
        // Report files still open belong to a report that was abandoned.
        if (d->state != ps_restoring)
            prof_output_discard();
        // The arena and the hot data are reached through d, so d itself is freed last.
        prof_arena_free(d->arena.first);
        dsp_free(d->hot);
        dsp_free(d);
    }
    prof_tree_drop_spare();
    p.data = nullptr;
    prof_profile = nullptr;
}

void prof_start(const char *object, const char *path, const char *mode)
{
    prof_reset();
    prof_block &p = select_block();
    auto *d = static_cast<prof_data *>(dsp_alloc(sizeof(prof_data), 1));
    if (!d)
        return;
    // The profile is attached before the trapped part because prof_setup() works through
    // prof_profile, and so that prof_reset() can free a start that was cut short.
    p.data = d;
    prof_profile = d;
    prof_trap_run([&] {
        prof_arena_create(&d->arena, arena_chunk_size);
        d->state = ps_started;
        d->nested = -1;
        d->file_mode = prof_arena_strdup(&d->arena, mode ? mode : "w");
        d->object_path = prof_arena_strdup(&d->arena, object);
        d->output_path = prof_arena_strdup(&d->arena, path ? path : "metrics.log");
        d->hot = static_cast<prof_hot *>(prof_alloc(sizeof(prof_hot)));
        prof_setup();
    });
}

// Returns 0 when the report was written and closed, otherwise -1. The profile is dropped either
// way, so it can be reported once.
int prof_write_report(uint64_t total_cycles)
{
    prof_block &p = select_block();
    prof_data *d = p.data;
    int result = 0;
    if (!d || prof_is_out_of_memory()) {
        prof_report_message(prof_msg_warn, "Profiler file not generated");
        result = -1;
    } else if (prof_trap_run([&] {
                   prof_counter(d, pc_total_cycles) = total_cycles;
                   prof_report_open(d);
                   // The call count comes from finishing the call graph and has to be in its
                   // counter before the sections are written.
                   prof_counter(d, pc_calls) = prof_callgraph_finish();
                   prof_report_sections(d);
               })) {
        std::string failed;
        if (int err = prof_report_close(&failed)) {
            char msg[600];
            snprintf(msg, sizeof msg, "Error writing file:%s (%s)", failed.c_str(), strerror(err));
            gui_report_error(msg);
            result = -1;
        }
    } else {
        // The trapped part was cut short, so the files were not closed here; prof_reset() discards
        // them.
        result = -1;
    }
    prof_reset();
    return result;
}

void prof_discard()
{
    if (!cur_dev_debug)
        return;
    prof_reset();
    cur_dev_debug->prof.enabled = 0;
    prof_refresh_enabled();
}
