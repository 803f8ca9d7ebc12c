// The application's preference store: one JSON object in a file,
// $XDG_CONFIG_HOME/<app>/prefs.json (~/.config when XDG_CONFIG_HOME is
// unset).  Read whole or not at all: a malformed file is ignored with one
// line on standard error.  Written to a temporary file beside it and
// renamed over it, so a crash never leaves half a file.
//
// A store exists only once opened: real back ends open the default
// path, the headless back end none unless a file is named.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/kit/kit_types.h"

// The default path for an application, "" when no home is known.
std::string kit_prefs_default_path(const std::string &app);
// Opens the store of `path`, reading the file when it exists.  False
// (with the store open and empty) when the file was unreadable or
// malformed.
bool kit_prefs_open(const std::string &path);
void kit_prefs_close();
bool kit_prefs_available();
const std::string &kit_prefs_path();
// The root object of the open store (an empty object when none is open).
nlohmann::json &kit_prefs();
// Writes the store; false with a message in `error`.
bool kit_prefs_save(std::string *error = nullptr);

// Rectangles under the kit's standard key: {"x":..,"y":..,"w":..,"h":..}.
nlohmann::json kit_rect_to_json(const kit_rect &r);
// False unless all four numbers are present and the size is positive.
bool kit_rect_from_json(const nlohmann::json &j, kit_rect *r);
