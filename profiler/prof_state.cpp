// The profiler's part of a saved session: the side file beside the state
// file.  Its name is "pf" and six letters or digits, made anew until the
// name is free; the file is created only if it does not exist, so no other
// file of that name is ever written through.  A state file names it
// without a directory and it is looked for beside that state file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/device.h"
#include "profiler/prof.h"
#include "profiler/prof_data.h"
#include "profiler/prof_save.h"
#include "profiler/prof_trap.h"

namespace {

constexpr int name_attempts = 100;
constexpr off_t largest_side_file = off_t(1) << 30;

// "/a/s" gives "/a", "/s" gives "/" (the one slash is kept), and a bare "s" or a null path gives
// ".".
std::string directory_of(const char *path)
{
    std::string p = path ? path : "";
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash == 0 ? 1 : slash);
}

std::string side_path(const char *state_path, const std::string &name)
{
    return directory_of(state_path) + "/" + name;
}

// The counter makes two calls within one clock tick differ, and the process id separates sessions
// running at once. The shifts and the multiplication spread those differences over the bits the
// name is taken from.
uint64_t name_seed()
{
    static uint64_t counter;
    uint64_t x = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (uint64_t(getpid()) << 32) ^ (++counter * 0x9e3779b97f4a7c15ull);
    x ^= x >> 31;
    x *= 0xbf58476d1ce4e5b9ull;
    return x ^ (x >> 29);
}

// Creates a side file that did not exist; its descriptor, or -1.
int create_side_file(const char *state_path, std::string *name)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < name_attempts; attempt++) {
        uint64_t x = name_seed();
        std::string n = "pf";
        // Each step takes one base-36 digit, so there are 36^6, about 2.2 billion, possible names.
        for (int i = 0; i < 6; i++, x /= 36)
            n += letters[x % 36];
        int fd = open(side_path(state_path, n).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            *name = n;
            return fd;
        }
        // Only a name already taken is worth another attempt; an error such as a missing directory
        // would come back for each name.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// write may accept only part of the bytes, so the loop continues from what was taken, and a call
// interrupted by a signal is repeated.
bool write_all(int fd, const std::string &bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Returns 0 with an empty name when no device in first..last (inclusive, clipped to the device
// table) has profiling enabled, and 1 on failure. The name is filled in only after the file is
// completely written.
int state_save(const char *state_path, int first, int last, std::string *name)
{
    name->clear();
    std::vector<int> devices;
    for (int n = first < 0 ? 0 : first; n <= last && n < dev_max; n++)
        if (dev_debugs[n] && dev_debugs[n]->prof.enabled)
            devices.push_back(n);
    if (devices.empty())
        return 0;
    std::string bytes = prof_save_header(uint32_t(devices.size()));
    prof_data *kept_profile = prof_profile;
    prof_block *kept_block = prof_cur_block;
    bool ok = true;
    // The globals follow the device being saved, because the trap code marks running out of memory
    // in prof_profile. All entries are built in memory first, so a failure here leaves no file
    // behind; after one, the remaining devices are skipped.
    for (int n : devices) {
        prof_block &p = dev_debugs[n]->prof;
        prof_profile = p.data;
        prof_cur_block = &p;
        ok = ok && prof_trap_run([&] { bytes += prof_save_entry(n, p); });
    }
    prof_profile = kept_profile;
    prof_cur_block = kept_block;
    std::string made;
    int fd = ok ? create_side_file(state_path, &made) : -1;
    if (fd < 0) {
        prof_report_message(prof_msg_warn, "Failed to write profiles beside %s", state_path);
        return 1;
    }
    ok = write_all(fd, bytes);
    // close comes first in the expression so that it runs even after a failed write; its own error
    // also counts as failure.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(side_path(state_path, made).c_str());
        prof_report_message(prof_msg_warn, "Failed to write to file %s", made.c_str());
        return 1;
    }
    *name = made;
    return 0;
}

// An empty name, which state_save leaves when there was nothing to save, removes nothing.
void state_discard(const char *state_path, const char *name)
{
    if (name && *name)
        unlink(side_path(state_path, name).c_str());
}

void state_restore(const char *state_path, const char *name)
{
    if (!name || !*name || *name == '(')
        return;
    std::string n = name;
    // The name comes from the state file, so one holding a separator or naming a directory is
    // refused, keeping the lookup beside that state file.
    if (n.find_first_of("/\\") != std::string::npos || n == "." || n == "..") {
        prof_report_message(prof_msg_warn, "Failed to read from file %s", name);
        return;
    }
    std::string path = side_path(state_path, n);
    FILE *f = fopen(path.c_str(), "rb");
    struct stat sb {};
    // The open descriptor is examined rather than the path, so the size belongs to the very file
    // that is read. The limit, 1 GiB inclusive, is checked before the buffer is allocated.
    if (!f || fstat(fileno(f), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_size > largest_side_file) {
        if (f)
            fclose(f);
        prof_report_message(prof_msg_warn, "Failed to read from file %s", name);
        return;
    }
    std::vector<uint8_t> bytes(size_t(sb.st_size));
    bool read_ok = fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    fclose(f);
    if (!read_ok || prof_restore_image(bytes.data(), bytes.size()) != 0)
        prof_report_message(prof_msg_warn, "Failed to read from file %s", name);
}

} // namespace

// The functions above are local to this file, so other code reaches them through this table.
const prof_interface prof_state_hooks = {
    .state_save = state_save,
    .state_discard = state_discard,
    .state_restore = state_restore,
};
