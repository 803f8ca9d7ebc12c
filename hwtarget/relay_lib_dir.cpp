// The library directory of a Relay on this machine: kept for the Relay's
// use and handed to it through RELAY_LIB_PATH.  The debuggers set neither.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "hwtarget/relay_client.h"

namespace {
char lib_dir[relay_lib_dir_max + 1];
}

relay_status relay_set_lib_dir(const char *path)
{
    lib_dir[0] = 0;
    if (!path || strlen(path) > relay_lib_dir_max) return relay_invalid_parameter;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return relay_library_not_found;
    strcpy(lib_dir, path);
    return relay_ok;
}

const char *relay_lib_dir()
{
    return lib_dir;
}

relay_status relay_set_lib_path_env(const char *directory)
{
    if (!directory) return relay_invalid_parameter;
    return setenv("RELAY_LIB_PATH", directory, 1) == 0 ? relay_ok : relay_invalid_parameter;
}
