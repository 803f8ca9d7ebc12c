// Safe replacement of output files (see obj_replace.h).
#include "commands/objfile/obj_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int obj_replace_file(const char *path, const std::vector<uint8_t> &bytes)
{
    std::string p(path);
    size_t slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string(".") : p.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    std::string tmp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return -1;
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones.
    struct stat st;
    mode_t mode = 0666;
    if (stat(path, &st) == 0)
        mode = st.st_mode & 07777;
    else {
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    int ok = fchmod(fd, mode) == 0;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            ok = 0;
        else
            done += static_cast<size_t>(n);
    }
    if (ok && fsync(fd) != 0)
        ok = 0;
    if (close(fd) != 0)
        ok = 0;
    if (ok && rename(tmp.c_str(), path) != 0)
        ok = 0;
    if (!ok) {
        unlink(tmp.c_str());
        return -1;
    }
    return 0;
}

int obj_read_whole_file(const char *path, std::vector<uint8_t> *bytes, uint64_t limit)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return -1;
    bytes->clear();
    uint8_t buf[65536];
    size_t n;
    int ok = 1;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        if (bytes->size() + n > limit) {
            ok = 0;
            break;
        }
        bytes->insert(bytes->end(), buf, buf + n);
    }
    if (ferror(f))
        ok = 0;
    fclose(f);
    return ok ? 0 : -1;
}
