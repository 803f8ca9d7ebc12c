// What the kernel and the commands ask of a front end's windows and of its
// start-up: refresh and close a device's windows, save the layout at quit,
// show the wait notice.  A windowed front end installs the record; without
// one (text mode) each call does nothing.
#pragma once

struct fe_window_ops {
    // Refreshes the windows of a device (-1 every device, -2 every device
    // after a stop), laying them out again when `relayout` is 1.
    void (*refresh)(int device, int relayout);
    // Closes the windows of a device that is being removed.
    void (*close_all)(int device);
    // Writes the saved layout before the program ends.
    void (*quit_save_prefs)();
    // Shows the wait command's notice.
    void (*wait_notice)();
};

void fe_install_window_ops(const fe_window_ops *ops);

void fe_refresh_windows(int device, int relayout);
void fe_close_windows(int device);
void fe_quit_save_prefs();
void fe_wait_notice();

// The banner and default device type of the simulator, which the session
// and the profiler's reports print.
constexpr const char *sim_banner = "QUILLON DOGCORE SIMULATOR:  VERSION 6.3.9 11-15-2001";
constexpr const char *sim_default_type = "dogwood-a";
