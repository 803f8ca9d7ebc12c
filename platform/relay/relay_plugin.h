// Loading core driver plug-ins as a Relay server does: dlopen of the
// library, dlsym of a record by its exported name, and the checks a record
// must pass before any slot is called.
#pragma once

#include <cstdint>
#include <string>

#include "plugins/cdrv.h"

// Which library exports the record of a core type.
struct relay_plugin_row {
    uint32_t core_type_id;
    const char *library;   // file name in the plug-in folder
    const char *record;    // exported symbol
};

extern const relay_plugin_row relay_plugin_table[5];

// The row of a core type, or null.
const relay_plugin_row *relay_plugin_for_type(uint32_t core_type_id);

struct relay_plugin {
    void *handle = nullptr;
    std::string path;
};

// Loads the library at `path` (RTLD_NOW: a library with unresolved names is
// refused).  False with a message in `error` when it cannot be loaded.
bool relay_plugin_open(relay_plugin &p, const std::string &path, std::string *error);

// The record exported as `name`, checked: interface version, a name, and
// slot 0.  `core_type_id` 0 takes any type.  Null with a message otherwise.
const cdrv_record *relay_plugin_record(const relay_plugin &p, const char *name,
                                       uint32_t core_type_id, std::string *error);

void relay_plugin_close(relay_plugin &p);

// The checks of relay_plugin_record on a record at hand: true, or false
// with the reason in `why` ("has interface version 2, not 1").
bool relay_record_check(const cdrv_record *r, uint32_t core_type_id, std::string *why);
