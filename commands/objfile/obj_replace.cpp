// Safe replacement of output files (see obj_replace.h).
#include "commands/objfile/obj_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/temp_files.h"

// Writes output under a temporary name and renames it into place once complete. After obj_out_open
// succeeds the caller writes to f, notes a failure in err, and ends with obj_out_commit or
// obj_out_discard; obj_replace_file does the whole sequence for a byte vector.
int obj_out_open(obj_out *o, const char *path, bool keep_old)
{
    *o = obj_out{};
    o->path = path;
    size_t slash = o->path.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : o->path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? o->path : o->path.substr(slash + 1);
    // "out/a.lod" gives "out/.a.lod.XXXXXX". Staying in the same directory keeps the rename within
    // one file system; mkstemp fills in the X's in place.
    o->tmp = dir + "." + base + ".XXXXXX";
    int fd = mkstemp(o->tmp.data());
    if (fd < 0) {
        o->tmp.clear();
        return -1;
    }
    o->slot = plat_temp_note(o->tmp.c_str());
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones.
    struct stat st;
    mode_t mode = 0666;
    if (stat(path, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. With 022, 0666
        // becomes 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    o->f = fchmod(fd, mode) == 0 ? fdopen(fd, "w+") : nullptr;
    if (!o->f) {
        // Saved because close and unlink may change errno. The descriptor is closed by hand as no
        // stream owns it yet.
        int e = errno;
        close(fd);
        obj_out_discard(o);
        errno = e;
        return -1;
    }
    if (keep_old) {
        std::vector<uint8_t> old;
        if (obj_read_whole_file(path, &old, 0xffffffffu) == 0 && !old.empty() &&
            fwrite(old.data(), 1, old.size(), o->f) != old.size())
            o->err = errno;
    }
    return 0;
}

int obj_out_commit(obj_out *o)
{
    if (!o->f)
        return -1;
    // ferror catches earlier failed writes that the caller did not note; errno may then be 0,
    // hence EIO. The fsync precedes the rename so that the name does not move to data not yet on
    // disk.
    if ((fflush(o->f) != 0 || ferror(o->f) || fsync(fileno(o->f)) != 0) && !o->err)
        o->err = errno ? errno : EIO;
    // Closed even after an error, to release the stream.
    if (fclose(o->f) != 0 && !o->err)
        o->err = errno;
    o->f = nullptr;
    if (!o->err && rename(o->tmp.c_str(), o->path.c_str()) != 0)
        o->err = errno;
    if (o->err) {
        int e = o->err;
        obj_out_discard(o);
        o->err = e;
        errno = e;
        return -1;
    }
    o->tmp.clear();
    plat_temp_forget(o->slot);
    o->slot = -1;
    return 0;
}

void obj_out_discard(obj_out *o)
{
    if (o->f)
        fclose(o->f);
    o->f = nullptr;
    // The file is unlinked before its note is dropped, so a signal in between still finds the
    // note.
    if (!o->tmp.empty())
        unlink(o->tmp.c_str());
    o->tmp.clear();
    plat_temp_forget(o->slot);
    o->slot = -1;
}

int obj_replace_file(const char *path, const std::vector<uint8_t> &bytes)
{
    obj_out o;
    if (obj_out_open(&o, path, false) != 0)
        return -1;
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), o.f) != bytes.size())
        o.err = errno;
    // After a failed write, commit sees err, removes the temporary file and fails.
    return obj_out_commit(&o) == 0 ? 0 : -2;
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
        // Tested before the insert, so the vector does not grow past limit; a file of exactly
        // limit bytes is accepted.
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
