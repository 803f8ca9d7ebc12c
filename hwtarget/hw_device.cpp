// Device records of the hardware debuggers: each chip keeps the same two
// records as a simulated device (its dev_state, here the target record,
// and its dev_debug), created from the hardware device types with the
// kernel's own per-group and per-region allocations, plus the target
// record's hardware fields.  All devices print into one session ring of
// 100 lines: the debugger talks to one board, whichever chip speaks.
#include <cstring>

#include "hwtarget/hw_adapter_internal.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/dev_hooks.h"
#include "kernel/device.h"
#include "kernel/display_state_watch.h"
#include "kernel/mem_store.h"

int hw_windowed_build;

namespace {

session_ring shared_ring;
bool shared_ring_ready;

session_ring *ring() {
    if (!shared_ring_ready) shared_ring_ready = session_ring_init(&shared_ring) != 0;
    return shared_ring_ready ? &shared_ring : nullptr;
}

} // namespace

hw_debug_ext *hw_debug_of(int device) {
    if (device < 0 || device >= dev_max || !dev_states[device] || !dev_states[device]->hw)
        return nullptr;
    return dev_states[device]->hw->dbg;
}

void hw_reset_debug_state() {
    dev_debug *db = cur_dev_debug;
    iof_close_all();
    brk_delete_all();
    hw_brk_free_all();
    dbg_watch_clear(&db->watches);
    dev_reset_run_state();
    if (!hw_windowed_build) strcpy(cur_dev_state->work_dir, "./");
    session_ring_clear(db->ring);
}

namespace {

int create(int num, const char *type_name, bool apart) {
    if (num < 0 || num >= dev_max || dev_type_find(type_name) < 0) return 0;
    hw_delete_device(num);
    session_ring *shared = ring();
    auto *hw = static_cast<hw_target_ext *>(dsp_alloc(sizeof(hw_target_ext), 1));
    auto *dbg = static_cast<hw_debug_ext *>(dsp_alloc(sizeof(hw_debug_ext), 1));
    if (!shared || !hw || !dbg || !dev_create(num, type_name)) {
        dsp_free(hw);
        dsp_free(dbg);
        return 0;
    }
    dbg->hostio.enabled = 1;
    dbg->hostio.opcode = hw_op_debug;
    hw->dbg = dbg;
    dev_state *st = dev_states[num];
    dev_debug *db = dev_debugs[num];
    hw->clock_khz = hw_clock_default_khz;
    st->hw = hw;
    // The device's own ring gives way to the shared one.
    if (!apart) {
        session_ring_free(db->ring);
        dsp_free(db->ring);
        db->ring = shared;
    }
    dev_make_current(num);
    hw_reset_debug_state();
    return 1;
}

} // namespace

int hw_create_device(int num, const char *type_name) {
    return create(num, type_name, false);
}

int hw_create_device_apart(int num, const char *type_name) {
    return create(num, type_name, true);
}

void hw_join_shared_ring(int num, bool take_lines) {
    if (num < 0 || num >= dev_max || !dev_debugs[num] || !ring()) return;
    dev_debug *db = dev_debugs[num];
    if (db->ring == &shared_ring) return;
    if (db->ring && take_lines) {
        memcpy(shared_ring.lines, db->ring->lines, sizeof(shared_ring.lines[0]) * session_ring_size);
        shared_ring.newest = db->ring->newest;
        shared_ring.below_view = db->ring->below_view;
    }
    session_ring_free(db->ring);
    dsp_free(db->ring);
    db->ring = &shared_ring;
}

void hw_delete_device(int num) {
    if (num < 0 || num >= dev_max || !dev_states[num]) return;
    dev_state *st = dev_states[num];
    dev_debug *db = dev_debugs[num];
    if (st->hw && hw_adapter.counters == st->hw->counters) hw_set_status_counters(nullptr);
    if (st->hw && st->hw->dbg) {
        hw_brk_free_list(st->hw->dbg);
        dsp_free(st->hw->dbg);
    }
    dsp_free(st->hw);
    st->hw = nullptr;
    if (db && db->ring == &shared_ring) db->ring = nullptr; // not the device's to free
    dev_delete(num);
}
