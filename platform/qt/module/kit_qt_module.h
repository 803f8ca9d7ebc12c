// The entry of the Qt back-end module (libdspsim_qt.so beside dspsim): the
// module's kit_qt_start, found by the program with dlsym.
#pragma once

#include <string>

struct kit_settings;

using kit_qt_start_fn = bool (*)(const char *app_name, const kit_settings &settings,
                                 std::string *error);

// Its name in the module: dsp_kit_qt_module_start.
constexpr const char *kit_qt_module_entry = "dsp_kit_qt_module_start";
constexpr const char *kit_qt_module_file = "libdspsim_qt.so";
