/*
 * Turns the target of /proc/self/exe into the running program's folder, then builds candidate
 * paths from it and checks them with stat. The program's own folder comes before the sibling lib
 * or share folder when looking for a named file.
 */
#include "platform/install_path.h"

#include <limits.h>
#include <unistd.h>

#include <sys/stat.h>

namespace {

const char *kind_folder(plat_install_kind kind)
{
    return kind == PLAT_MODULE ? "/../lib/dogwood" : "/../share/dogwood";
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string plat_exe_dir()
{
    char exe[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "";
    std::string path(exe, size_t(n));
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    // For "/prog" the slash is at 0 and substr would give "", which callers take as failure.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string plat_installed_file(const char *name, plat_install_kind kind)
{
    std::string dir = plat_exe_dir();
    if (dir.empty())
        return "";
    std::string beside = dir + "/" + name;
    if (exists(beside))
        return beside;
    std::string installed = dir + kind_folder(kind) + "/" + name;
    if (exists(installed))
        return installed;
    return "";
}

std::string plat_installed_dir(plat_install_kind kind, const char *probe)
{
    std::string dir = plat_exe_dir();
    if (dir.empty())
        return ".";
    std::string installed = dir + kind_folder(kind);
    // Without a probe the program's folder wins just when the installed one is missing.
    if (probe ? exists(dir + "/" + probe) : !exists(installed))
        return dir;
    return exists(installed) ? installed : dir;
}
