// Plug-in libraries and the records they export.
#include "platform/relay/relay_plugin.h"

#include <dlfcn.h>

#include <cstring>

//                                            type                       library               record
const relay_plugin_row relay_plugin_table[5] = {
    {.core_type_id = cdrv_type_cedar,     .library = "libcedarcore.so",   .record = "cedarcore"},
    {.core_type_id = cdrv_type_dogwood,   .library = "libdogwoodcore.so", .record = "dogwoodcore"},
    {.core_type_id = cdrv_type_dual_sync, .library = "libdualcore.so",    .record = "dualcore"},
    {.core_type_id = cdrv_type_dual_dsp,  .library = "libdualcore.so",    .record = "dualcoredsp"},
    {.core_type_id = cdrv_type_dual_mcu,  .library = "libdualcore.so",    .record = "dualcoremcu"},
};

const relay_plugin_row *relay_plugin_for_type(uint32_t core_type_id)
{
    // The search is by type and not by library, because the three dual types share libdualcore.so
    // and differ in their record. An unlisted type gives null.
    for (const relay_plugin_row &r : relay_plugin_table)
        if (r.core_type_id == core_type_id)
            return &r;
    return nullptr;
}

bool relay_record_check(const cdrv_record *r, uint32_t core_type_id, std::string *why)
{
    // `r` must not be null. The version comes first because the meaning of the other fields
    // depends on it, and only the first failure is reported. The name text must hold a zero byte
    // within its array, so that reading it as a string stops there.
    if (r->interface_version != cdrv_interface_version)
        *why = "has interface version " + std::to_string(r->interface_version) + ", not " +
               std::to_string(cdrv_interface_version);
    else if (core_type_id && r->core_type_id != core_type_id)
        *why = "serves core type " + std::to_string(r->core_type_id) + ", not " +
               std::to_string(core_type_id);
    else if (!r->name || !memchr(r->name_text, 0, sizeof r->name_text))
        *why = "has no name";
    else if (!r->ops.cdrv_bind_host)
        *why = "has no slot 0";
    else
        return true;
    return false;
}

bool relay_plugin_open(relay_plugin &p, const std::string &path, std::string *error)
{
    // Whatever was loaded before goes first, so a failed load leaves `p` empty, and records taken
    // from the old library must no longer be used.
    relay_plugin_close(p);
    p.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!p.handle) {
        // dlerror clears its message when read, so it is called once and kept; it may also return
        // null, which must not be added to a string.
        const char *why = dlerror();
        *error = "cannot load plug-in " + path + ": " + (why ? why : "unknown error");
        return false;
    }
    p.path = path;
    return true;
}

const cdrv_record *relay_plugin_record(const relay_plugin &p, const char *name,
                                       uint32_t core_type_id, std::string *error)
{
    if (!p.handle) {
        *error = "no plug-in loaded";
        return nullptr;
    }
    // The record lies inside the library, so the pointer returned is valid only until the plug-in
    // is closed.
    auto *r = static_cast<const cdrv_record *>(dlsym(p.handle, name));
    std::string where = "plug-in " + p.path + ": record " + name, why;
    if (!r) {
        *error = where + " not found";
        return nullptr;
    }
    // `why` completes the sentence begun in `where`, as in "record dualcore has no slot 0".
    if (!relay_record_check(r, core_type_id, &why)) {
        *error = where + " " + why;
        return nullptr;
    }
    return r;
}

void relay_plugin_close(relay_plugin &p)
{
    if (p.handle)
        dlclose(p.handle);
    // Clearing the handle makes a second close harmless and lets relay_plugin_record refuse the
    // closed plug-in.
    p.handle = nullptr;
    p.path.clear();
}
