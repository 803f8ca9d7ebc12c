// File paths of the kernel: a path from a directory, a name and a default
// extension, and the search for a file in the device's working directory
// and along the search path of the `path` command.  Names written on
// Windows ("\" separators) are accepted; paths are built with "/".
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "kernel/device.h"

char dbg_search_path[1024];

namespace {

constexpr size_t path_max = 256;

// 0 when the text does not fit whole.
int append(char *out, const char *text) {
    size_t len = strlen(out);
    if (len + strlen(text) >= path_max) return 0;
    memcpy(out + len, text, strlen(text) + 1);
    return 1;
}

// Tested without opening: opening a FIFO would wait for a writer.
int file_readable(const char *path) {
    return access(path, R_OK) == 0;
}

// Tries the working directory, then every directory of the search path.
int find_once(const char *name, const char *ext, char *out) {
    const char *dir = cur_dev_state ? cur_dev_state->work_dir : "";
    dbg_path_join(dir, name, ext, out);
    if (file_readable(out)) return 1;
    const char *p = dbg_search_path;
    while (*p) {
        const char *comma = strchr(p, ',');
        size_t len = comma ? size_t(comma - p) : strlen(p);
        char d[path_max];
        if (len > path_max - 1) len = path_max - 1;
        memcpy(d, p, len);
        d[len] = '\0';
        dbg_path_join(d, name, ext, out);
        if (file_readable(out)) return 1;
        if (!comma) break;
        p = comma + 1;
    }
    return 0;
}

} // namespace

void dbg_path_join(const char *dir, const char *name, const char *ext, char *out) {
    out[0] = '\0';
    int whole = 1;
    if (name[0] == '\\' || name[0] == '/' || strchr(name, ':')) {
        whole = append(out, name);
    } else {
        whole = append(out, dir);
        size_t dl = strlen(dir);
        if (dl > 0 && dir[dl - 1] != '\\' && dir[dl - 1] != '/' && dir[dl - 1] != ':')
            whole = whole && append(out, "/");
        whole = whole && append(out, name);
    }
    size_t nl = strlen(name);
    bool has_ext = false;
    for (size_t i = nl; i-- > 1;) {
        if (name[i] == '\\' || name[i] == '/') break;
        if (name[i] == '.') {
            has_ext = true;
            break;
        }
    }
    if (!has_ext && ext) whole = whole && append(out, ext);
    // A path cut short would name another file: it comes back empty, and
    // opening it fails.
    if (!whole) {
        out[0] = '\0';
        return;
    }
    for (char *c = out; *c; c++)
        if (*c == '\\') *c = '/';
}

int dbg_path_find(const char *name, const char *ext, char *out) {
    while (true) {
        if (find_once(name, ext, out)) return 1;
        size_t nl = strlen(name);
        const char *rest = nullptr;
        for (size_t i = nl >= 2 ? nl - 2 : 0; i >= 1; i--) {
            if (name[i] == '\\' || name[i] == '/') {
                rest = name + i + 1;
                break;
            }
        }
        if (!rest) return 0;
        name = rest;
    }
}
