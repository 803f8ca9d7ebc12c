// Stand-ins for the services of kernel/dev_hooks.h whose subsystems are
// not built yet.  Each subsystem deletes its lines here when it lands.
#include "kernel/dev_hooks.h"
#include "kernel/device.h"

void cdb_free_frames() {
    if (cur_dev_debug) {
        cur_dev_debug->frame_head = nullptr;
        cur_dev_debug->frame_tail = nullptr;
        cur_dev_debug->frame_sel = nullptr;
    }
}
void cdb_set_data_space() {}
