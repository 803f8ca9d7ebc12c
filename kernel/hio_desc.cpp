// The descriptor table of host I/O: target descriptors 0-19 mapped to host
// files.  0, 1 and 2 are standard input, output and error: they read and
// write the streams that `redirect` bound, and without a redirection
// standard input reads as end of file and standard output and error go to
// the session.  Every failure sets errno; a descriptor that is not open
// answers EBADF.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "fe/fe_output.h"
#include "kernel/device.h"
#include "kernel/hio.h"
#include "kernel/mem_store.h"

namespace {

hio_state &hio() {
    return cur_dev_debug->hio;
}

// The open entry of a descriptor, or null with errno EBADF.
hio_desc *open_desc(int fd) {
    hio_state &h = hio();
    if (fd < 0 || fd >= h.desc_count || !h.descs || (fd > 2 && !h.descs[fd].name)) {
        errno = EBADF;
        return nullptr;
    }
    return &h.descs[fd];
}

// Standard output and error without a redirection: the session, one line
// at a time (a line without its newline waits for the next write).
void to_session(const unsigned char *buf, long count) {
    hio_state &h = hio();
    for (long i = 0; i < count; i++) {
        char c = char(buf[i]);
        if (c == '\n' || h.session_len >= int32_t(sizeof h.session_line) - 1) {
            h.session_line[h.session_len] = 0;
            gui_print_line_ex(h.session_line, 1, 1);
            h.session_len = 0;
            if (c == '\n') continue;
        }
        if (c != '\r') h.session_line[h.session_len++] = c;
    }
}

} // namespace

int hio_open(const char *name, int flags, int mode) {
    hio_state &h = hio();
    int fd = -1;
    for (int i = h.first_free > 3 ? h.first_free : 3; i < h.desc_count; i++)
        if (!h.descs[i].name) {
            fd = i;
            break;
        }
    if (fd < 0) {
        if (h.desc_count >= hio_desc_max) {
            errno = EMFILE;
            return -1;
        }
        auto *grown =
            static_cast<hio_desc *>(dsp_alloc(sizeof(hio_desc) * size_t(h.desc_count + 1), 1));
        if (!grown) {
            errno = ENOMEM;
            return -1;
        }
        if (h.desc_count) memcpy(grown, h.descs, sizeof(hio_desc) * size_t(h.desc_count));
        dsp_free(h.descs);
        h.descs = grown;
        fd = h.desc_count++;
    }
    size_t len = strlen(name);
    auto *copy = static_cast<char *>(dsp_alloc(len + 1, 1));
    if (!copy) {
        errno = ENOMEM;
        return -1;
    }
    int handle = open(name, flags | O_CLOEXEC, mode);
    if (handle < 0) {
        int e = errno;
        dsp_free(copy);
        errno = e;
        return -1;
    }
    memcpy(copy, name, len + 1);
    h.descs[fd] = {.handle = handle, .name = copy, .flags = flags, .mode = mode};
    if (fd == h.first_free) h.first_free = fd + 1;
    return fd;
}

int hio_close(int fd) {
    if (fd >= 0 && fd <= 2) {
        errno = EBADF;
        return -1;
    }
    hio_desc *d = open_desc(fd);
    if (!d) return -1;
    dsp_free(d->name);
    d->name = nullptr;
    if (fd < hio().first_free) hio().first_free = fd;
    return close(d->handle);
}

long hio_read(int fd, unsigned char *buf, long count) {
    hio_desc *d = open_desc(fd);
    if (!d) return -1;
    if (fd == 0) {
        hio_state &h = hio();
        if (h.redir_on[0] && h.redir[0]) {
            size_t n = fread(buf, 1, size_t(count), h.redir[0]);
            if (n == 0 && ferror(h.redir[0])) {
                errno = EIO;
                return -1;
            }
            return long(n);
        }
        return 0; // nothing to read: end of file
    }
    if (fd <= 2) {
        errno = EBADF;
        return -1;
    }
    return read(d->handle, buf, size_t(count));
}

long hio_write(int fd, const unsigned char *buf, long count) {
    hio_desc *d = open_desc(fd);
    if (!d) return -1;
    if (fd == 1 || fd == 2) {
        hio_state &h = hio();
        if (h.redir_on[fd] && h.redir[fd]) {
            size_t n = fwrite(buf, 1, size_t(count), h.redir[fd]);
            if (fflush(h.redir[fd]) != 0 && n == size_t(count)) {
                errno = EIO;
                return -1;
            }
            return long(n);
        }
        to_session(buf, count);
        return count;
    }
    if (fd == 0) {
        errno = EBADF;
        return -1;
    }
    return write(d->handle, buf, size_t(count));
}

long hio_lseek(int fd, long offset, int whence) {
    hio_desc *d = open_desc(fd);
    if (!d) return -1;
    if (fd <= 2) {
        errno = ESPIPE;
        return -1;
    }
    return long(lseek(d->handle, off_t(offset), whence));
}

int hio_map_errno(int host_errno) {
    struct errno_row {
        int host, target;
    };
    static constexpr errno_row rows[] = {
        {.host = ENOENT, .target = 6}, {.host = EBADF, .target = 8},
        {.host = ENOMEM, .target = 3}, {.host = EACCES, .target = 7},
        {.host = EINVAL, .target = 9}, {.host = ESPIPE, .target = 10},
        {.host = EDOM, .target = 1},   {.host = ERANGE, .target = 2},
    };
    for (const auto &r : rows)
        if (r.host == host_errno) return r.target;
    return -1;
}

int hio_open_flags(uint32_t t) {
    int f = (t & 0x2) ? O_RDWR : (t & 0x1) ? O_WRONLY : O_RDONLY;
    if (t & 0x4) f |= O_APPEND;
    if (t & 0x8) f |= O_CREAT;
    if (t & 0x10) f |= O_TRUNC;
    return f; // binary and text files are the same on this host
}

int hio_access_mode(uint32_t t) {
    int m = F_OK;
    if (t & 0x8) m |= R_OK;
    if (t & 0x4) m |= W_OK;
    if (t & 0x2) m |= R_OK | W_OK;
    return m;
}
