// Port access through Linux ppdev: LPT n (1-4) is /dev/parport(n-1); a
// base address names the parport whose base-addr (under
// /proc/sys/dev/parport) begins with it.  Every access is one ioctl; the
// string writes and lists go out access by access.
#include <dirent.h>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "portprobe/pp_port.h"

namespace {

// Reaches a parallel port through the kernel's ppdev device files and offers it as the table of
// calls at the end. Opening turns a port number into a device path, opens and claims it, and wraps
// the descriptor in a small heap record; that record is the handle which the register calls cast
// back. Closing undoes these steps, so a handle must not be used afterwards.
struct ppdev_port {
    int fd;
};

// The base address in a parport's base-addr file ("888\t1912"), or -1.
long parport_base(const std::string &file)
{
    FILE *f = fopen(file.c_str(), "re");
    if (!f)
        return -1;
    char text[64] = {};
    bool got = fgets(text, sizeof text, f) != nullptr;
    fclose(f);
    if (!got)
        return -1;
    char *end = nullptr;
    // strtoul reports overflow only through errno and never clears it, so it is zeroed first. For
    // "888\t1912" the parse stops at the tab and gives 888, which is 0x378.
    errno = 0;
    unsigned long v = strtoul(text, &end, 10);
    // Text without a leading number leaves `end` at `text`, and x86 port addresses end at 0xFFFF;
    // the -1 given for both matches no accepted port number.
    if (end == text || errno || v > 0xFFFF)
        return -1;
    return long(v);
}

// Digits must follow the prefix and run to the end of the name: "parport0" passes, "parport" and
// "default" do not.
bool is_parport_name(const char *name)
{
    if (strncmp(name, "parport", 7) != 0)
        return false;
    size_t digits = strspn(name + 7, "0123456789");
    return digits > 0 && digits <= 9 && name[7 + digits] == 0;
}

bool ppdev_open(void **handle, uint32_t n, std::string &error)
{
    return pp_ppdev_open_at(handle, n, "/proc/sys/dev/parport", "/dev", error);
}

bool ppdev_write(void *handle, uint8_t reg, uint8_t value)
{
    int fd = static_cast<ppdev_port *>(handle)->fd;
    unsigned char v = value;
    if (reg == pp_reg_data)
        return ioctl(fd, PPWDATA, &v) == 0;
    if (reg == pp_reg_control)
        return ioctl(fd, PPWCONTROL, &v) == 0;
    return false;
}

bool ppdev_read(void *handle, uint8_t reg, uint8_t *value)
{
    int fd = static_cast<ppdev_port *>(handle)->fd;
    // A refused read hands back 0xFF along with false.
    unsigned char v = 0xFF;
    // Indexed by pp_reg, so the order must stay data, status, control; the range test has to come
    // before the lookup.
    static constexpr unsigned long request[pp_reg_count] = {PPRDATA, PPRSTATUS, PPRCONTROL};
    bool ok = reg < pp_reg_count && ioctl(fd, request[reg], &v) == 0;
    *value = v;
    return ok;
}

bool ppdev_write_string(void *handle, uint8_t reg, const uint8_t *bytes, size_t count)
{
    bool ok = true;
    for (size_t i = 0; i < count && ok; i++)
        ok = ppdev_write(handle, reg, bytes[i]);
    return ok;
}

// Stops at the first refused access: earlier entries have already reached the port, and later
// reads keep the value they came with.
bool ppdev_transfer(void *handle, pp_xfer *list, size_t count)
{
    bool ok = true;
    for (size_t i = 0; i < count && ok; i++) {
        pp_xfer &x = list[i];
        ok = x.kind == pp_xfer_read ? ppdev_read(handle, x.reg, &x.value)
                                    : ppdev_write(handle, x.reg, x.value);
    }
    return ok;
}

void ppdev_close(void *handle)
{
    auto *port = static_cast<ppdev_port *>(handle);
    ioctl(port->fd, PPRELEASE);
    close(port->fd);
    delete port;
}

}  // namespace

bool pp_ppdev_resolve(uint32_t n, const std::string &proc_root, const std::string &dev_root,
                      std::string &path, std::string &error)
{
    if (!pp_port_number_ok(n)) {
        error = pp_error_text(pp_err_no_port, n);
        return false;
    }
    // LPT1 gives parport0. Whether the device exists shows only when it is opened.
    if (n <= 4) {
        path = dev_root + "/parport" + std::to_string(n - 1);
        return true;
    }
    DIR *dir = opendir(proc_root.c_str());
    if (!dir) {
        error = pp_error_text(errno == ENOENT ? pp_err_no_port : pp_err_port_table, n);
        return false;
    }
    bool found = false;
    while (const dirent *e = readdir(dir)) {
        if (!is_parport_name(e->d_name))
            continue;
        if (parport_base(proc_root + "/" + e->d_name + "/base-addr") == long(n)) {
            path = dev_root + "/" + e->d_name;
            found = true;
            break;
        }
    }
    closedir(dir);
    if (!found)
        error = pp_error_text(pp_err_no_port, n);
    return found;
}

bool pp_ppdev_open_at(void **handle, uint32_t n, const std::string &proc_root,
                      const std::string &dev_root, std::string &error)
{
    std::string path;
    if (!pp_ppdev_resolve(n, proc_root, dev_root, path, error))
        return false;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // errno is tested before any other call can change it. These three codes mean that no
        // device is there; others, such as EACCES, mean a port that cannot be had.
        bool absent = errno == ENOENT || errno == ENXIO || errno == ENODEV;
        error = pp_error_text(absent ? pp_err_no_port : pp_err_claim, n);
        return false;
    }
    // ppdev refuses register access on a descriptor that has not claimed the port.
    if (ioctl(fd, PPCLAIM) != 0) {
        close(fd);
        error = pp_error_text(pp_err_claim, n);
        return false;
    }
    // With the non-throwing form, a failed allocation can still release the claim and close the
    // descriptor.
    auto *port = new (std::nothrow) ppdev_port{fd};
    if (!port) {
        ioctl(fd, PPRELEASE);
        close(fd);
        error = pp_error_text(pp_err_memory, n);
        return false;
    }
    *handle = port;
    return true;
}

const pp_port_ops pp_port_ppdev = {
    .name = "ppdev",
    .open = ppdev_open,
    .write = ppdev_write,
    .read = ppdev_read,
    .write_string = ppdev_write_string,
    .transfer = ppdev_transfer,
    .close = ppdev_close,
};
