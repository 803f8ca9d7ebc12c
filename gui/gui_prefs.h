// The preference record: with `SavePos` on, the devices and the open
// windows (rectangle, kind, number, device, font, and what a Memory or
// Register window shows) are written at quit and brought back at start;
// and the preferences dialog `AppPrefs`, which sets `SavePos` and the
// default font of each window kind.
//
// The store is outside input: entries with a device outside 0-31, an
// unknown window kind, a numbered window below 1, or a memory row or
// register group the device's type does not have are skipped.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/kit/kit_types.h"

// `Devices`: one entry per device, {DevNum, DevType}.
void gui_save_device_prefs(nlohmann::json &store);
// `WinPos` (every window but the main window and the splash) and `MainWin`.
void gui_save_window_prefs(nlohmann::json &store);
// Re-creates the saved devices with "device dv%d %s".
void gui_load_device_prefs(const nlohmann::json &store);

// What a program adds to a `Devices` entry and how it re-creates a saved
// device (the simulator: nothing, "device dv%d %s").
struct gui_device_pref_ops {
    // Adds the program's fields of device `device` to its entry.
    void (*save)(int device, nlohmann::json &entry);
    // The line re-creating the entry's device (number and type checked
    // already); false skips the entry.
    bool (*line)(const nlohmann::json &entry, int device, const char *type_name, char *out, size_t size);
};
void gui_install_device_pref_ops(const gui_device_pref_ops *ops);
// An integer entry within [lo, hi]; false when missing or out of range.
bool gui_pref_int(const nlohmann::json &entry, const char *key, int lo, int hi, int *out);
// Restores the main window's place and re-opens the saved windows.
void gui_load_window_prefs(const nlohmann::json &store);

// The font as saved: "family:" family "-face:" face "-size:" points.
std::string gui_font_pref_text(const kit_font &font);

// Opens the preferences dialog (at most one).
void gui_prefs_dialog();
