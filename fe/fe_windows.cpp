// The window services of the front end, reached through the record it
// installs (fe/fe_windows.h).
#include "fe/fe_windows.h"

static const fe_window_ops no_windows = {};
static const fe_window_ops *windows = &no_windows;

void fe_install_window_ops(const fe_window_ops *ops) { windows = ops ? ops : &no_windows; }

void fe_refresh_windows(int device, int relayout)
{
    if (windows->refresh)
        windows->refresh(device, relayout);
}

void fe_close_windows(int device)
{
    if (windows->close_all)
        windows->close_all(device);
}

void fe_quit_save_prefs()
{
    if (windows->quit_save_prefs)
        windows->quit_save_prefs();
}

void fe_wait_notice()
{
    if (windows->wait_notice)
        windows->wait_notice();
}
