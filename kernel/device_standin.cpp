// Minimal device life cycle: enough for the front-end services and the
// provisional program to have a current device with a session ring.
#include <cstdlib>
#include <cstring>

#include "kernel/device.h"

// Each slot pairs a zeroed dev_state with a dev_debug that owns a session ring, and the two tables
// fill and empty together. dev_create clears the slot before filling it and makes the new pair
// current. dev_select builds a device on demand when the slot is empty, then moves the
// current-device globals and the break target to it.
dev_debug *dev_debugs[dev_max];
dev_state *dev_states[dev_max];
dev_debug *cur_dev_debug;
dev_state *cur_dev_state;
const dev_type *cur_dev_type;
const core_support *cur_core_support;
int cur_dev_num;
int dev_break_target;

int dev_create(int num, const char *type_name)
{
    (void)type_name;
    if (num < 0 || num >= dev_max)
        return 0;
    dev_delete(num);
    auto *st = static_cast<dev_state *>(calloc(1, sizeof(dev_state)));
    auto *db = static_cast<dev_debug *>(calloc(1, sizeof(dev_debug)));
    auto *ring = static_cast<session_ring *>(calloc(1, sizeof(session_ring)));
    // One cleanup serves every partial failure because free accepts null. The slot stays empty
    // then, as its former device is already gone.
    if (!st || !db || !ring || !session_ring_init(ring)) {
        free(st);
        free(db);
        free(ring);
        return 0;
    }
    st->dev_num = num;
    strcpy(st->work_dir, ".");
    db->ring = ring;
    dev_states[num] = st;
    dev_debugs[num] = db;
    cur_dev_state = st;
    cur_dev_debug = db;
    return 1;
}

void dev_delete(int num)
{
    if (num < 0 || num >= dev_max || !dev_states[num])
        return;
    dev_debug *db = dev_debugs[num];
    if (db) {
        if (db->dev_log)
            fclose(db->dev_log);
        // The ring's contents go first, while the ring record still exists.
        session_ring_free(db->ring);
        free(db->ring);
        free(db);
    }
    free(dev_states[num]);
    dev_states[num] = nullptr;
    dev_debugs[num] = nullptr;
    cur_dev_state = nullptr;
    cur_dev_debug = nullptr;
}

int dev_select(int num)
{
    if (num < 0 || num >= dev_max)
        return -1;
    if (!dev_debugs[num] && !dev_create(num, "dogwood-a"))
        return -1;
    cur_dev_num = num;
    dev_break_target = num;
    cur_dev_state = dev_states[num];
    cur_dev_debug = dev_debugs[num];
    return 0;
}
