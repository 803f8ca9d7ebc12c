/*
 * Loads each driver module on first use and keeps it for the process, and formats, joins and
 * counts the trace lines that tests compare.
 */
#include "driver_trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "platform/relay/relay_plugin.h"

namespace drv_trace {

const cdrv_record *load_record(const char *path, const char *name, uint32_t type)
{
    struct loaded {
        relay_plugin plugin;
        const cdrv_record *record = nullptr;
    };
    // Keyed by path alone, so name and type matter only on the first call for a module. The plugin
    // is opened in place in its map node, which never moves.
    static std::map<std::string, loaded> modules;
    auto [it, fresh] = modules.try_emplace(path);
    if (fresh) {
        std::string error;
        if (relay_plugin_open(it->second.plugin, path, &error))
            it->second.record = relay_plugin_record(it->second.plugin, name, type, &error);
        if (!it->second.record)
            ADD_FAILURE() << error;
    }
    return it->second.record;
}

std::string hex(uint32_t v, int digits)
{
    // The digit count is a minimum: hex(0xF, 2) gives 0F, while hex(0x123, 2) keeps all three
    // digits.
    char text[16];
    snprintf(text, sizeof text, "%0*X", digits, v);
    return text;
}

std::string status(uint32_t captured)
{
    return "IR4 6 -> " + hex(captured, 1);
}

lines join(std::initializer_list<lines> parts)
{
    lines all;
    for (const lines &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

int count(const lines &trace, const std::string &line)
{
    int n = 0;
    for (const std::string &l : trace)
        n += l == line;
    return n;
}

}  // namespace drv_trace
