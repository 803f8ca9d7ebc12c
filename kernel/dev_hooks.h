// Services of other subsystems that the device life cycle calls when a
// device is reset or deleted.
#pragma once

// I/O files: close and remove every file of the current device's lists.
void iof_close_all();
// Breakpoints: delete every breakpoint of the current device.
void brk_delete_all();
// C debugger: frame list, data space and target parameters.
void cdb_free_frames();
void cdb_set_data_space();
void cdb_set_target_params();
// Debug information of the loaded program of the current device.
void dbg_debug_info_free();
// Profiler: drop the current device's profile without writing it.
void prof_discard();
// The cycle model: bring a device's model up to the present where a steady
// loop left it behind (before anything looks at the device's state or acts
// on it), and free what it keeps for a device.
struct dev_state;
void pipe_steady_settle(dev_state *st);
void pipe_steady_free(dev_state *st);
// Whether the device's cycles are the cycle model's (mode 0), and whether
// a steady loop's stretch runs them now (the tight loop's to take).
bool pipe_steady_model_runs(const dev_state *st);
bool pipe_steady_running(const dev_state *st);
// Core: the pending error text of the current device (an illegal program),
// "" when none; the halt check prints it when run flag 0x40 is set.
const char *core_pending_error();
