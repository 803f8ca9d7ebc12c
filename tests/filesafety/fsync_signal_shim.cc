// Test-only library, preloaded into a program: at the first fsync of a
// file whose name starts with "." (the temporary file a save renames over
// its target once complete) it sends the program the signal numbered in
// FSYNC_SIGNAL, so that a test can end a save at the last moment before
// its output is put in place.
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    using fsync_fn = int (*)(int);
    static fsync_fn real = reinterpret_cast<fsync_fn>(dlsym(RTLD_NEXT, "fsync"));
    const char *sig = getenv("FSYNC_SIGNAL");
    if (sig && *sig) {
        char link[64], target[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            const char *base = strrchr(target, '/');
            if (base && base[1] == '.')
                raise(atoi(sig));
        }
    }
    return real ? real(fd) : 0;
}
