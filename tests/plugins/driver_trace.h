// What the tests of the core drivers share: a driver module loaded once
// per process as a Relay server loads it, and the trace lines of the
// plug-in host's record of calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "plugins/cdrv.h"

namespace drv_trace {

using lines = std::vector<std::string>;

// The record `name` of the module at `path` under the plug-in host,
// loaded once per process (the module stays loaded); null after a test
// failure naming the reason.
const cdrv_record *load_record(const char *path, const char *name, uint32_t type);

std::string hex(uint32_t v, int digits);
// The status read: a 4-bit instruction scan of 6 and its capture.
std::string status(uint32_t captured = 13);
lines join(std::initializer_list<lines> parts);
// How often a line stands in a trace.
int count(const lines &trace, const std::string &line);

}  // namespace drv_trace
