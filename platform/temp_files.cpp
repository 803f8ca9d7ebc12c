// Removal of the files of unfinished outputs on SIGTERM and SIGHUP (see
// temp_files.h).  The handler only reads the fixed slots and calls unlink,
// sigaction and raise, all async-signal-safe.
#include "platform/temp_files.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int slot_count = 16;
constexpr size_t path_max = 4096;

char paths[slot_count][path_max];
volatile sig_atomic_t in_use[slot_count];

constexpr int cleanup_signals[] = {SIGTERM, SIGHUP};
constexpr int signal_count = sizeof cleanup_signals / sizeof cleanup_signals[0];
struct sigaction earlier[signal_count];
bool installed;

void on_signal(int sig)
{
    for (int i = 0; i < slot_count; i++)
        if (in_use[i])
            unlink(paths[i]);
    for (int i = 0; i < signal_count; i++)
        if (cleanup_signals[i] == sig)
            sigaction(sig, &earlier[i], nullptr);
    raise(sig);
}

} // namespace

int plat_temp_note(const char *path)
{
    if (!path || strlen(path) >= path_max)
        return -1;
    for (int i = 0; i < slot_count; i++) {
        if (in_use[i])
            continue;
        memcpy(paths[i], path, strlen(path) + 1);
        in_use[i] = 1;
        return i;
    }
    return -1;
}

void plat_temp_forget(int slot)
{
    if (slot >= 0 && slot < slot_count)
        in_use[slot] = 0;
}

void plat_temp_install_cleanup()
{
    if (installed)
        return;
    installed = true;
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < signal_count; i++) {
        sigaction(cleanup_signals[i], nullptr, &earlier[i]);
        // A signal ignored when the program started stays ignored.
        if (earlier[i].sa_handler == SIG_IGN)
            continue;
        sigaction(cleanup_signals[i], &sa, nullptr);
    }
}
