// Opening regular files only (see file_open.h).
#include "platform/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FILE *plat_fopen_regular(const char *path, const char *mode)
{
    int flags = strchr(mode, '+') ? O_RDWR : O_RDONLY;
    // O_NONBLOCK: opening a FIFO without a writer returns at once.
    int fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // Checked on the open descriptor, so the answer holds for the file opened even if the path is
    // replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Set after close(), which may change errno itself.
        errno = EINVAL;
        return nullptr;
    }
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *f = fdopen(fd, mode);
    // Only a successful fdopen() hands fd over to the stream.
    if (!f)
        close(fd);
    return f;
}

int plat_not_regular(const char *path)
{
    struct stat st;
    // A failed stat(), as for a missing path, gives 0; a symbolic link is judged by its target.
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode) ? 1 : 0;
}
