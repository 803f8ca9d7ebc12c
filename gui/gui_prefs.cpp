// Saving and restoring devices and windows, and the preferences dialog
// (see gui_prefs.h).
#include "gui/gui_prefs.h"

#include <cmath>
#include <cstdio>

#include "fe/fe_output.h"
#include "gui/gui_exec.h"
#include "gui/gui_main.h"
#include "gui/gui_registry.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/device.h"
#include "platform/kit/kit_box.h"
#include "platform/kit/kit_font.h"
#include "platform/kit/kit_loop.h"
#include "platform/kit/kit_prefs.h"

using nlohmann::json;

namespace {

// An integer entry within [lo, hi]; false when absent, of another type or
// out of range.
bool int_entry(const json &obj, const char *key, long lo, long hi, int *out)
{
    auto it = obj.find(key);
    // Floats, strings and booleans fail as well as missing keys, and `*out` is left untouched on
    // every failure.
    if (it == obj.end() || !it->is_number_integer())
        return false;
    // The range is tested on the wide value before narrowing, so 4294967296 against a limit of 31
    // is refused instead of turning into 0.
    long long v = it->get<long long>();
    if (v < lo || v > hi)
        return false;
    *out = int(v);
    return true;
}

bool has_key(const json &obj, const char *key) { return obj.find(key) != obj.end(); }

// The kinds load_window will re-create. The main window, the splash and `win_all` fall to the
// default, so a stored entry with one of them is skipped.
bool window_kind_known(int kind)
{
    switch (kind) {
    case win_assembly: case win_breakpoints: case win_calls: case win_command: case win_input:
    case win_list: case win_memory: case win_output: case win_register: case win_session:
    case win_source: case win_stack: case win_watch:
        return true;
    default:
        return false;
    }
}

// Kinds told apart by a window number from 1 up. For the others load_window looks the record up
// under number 0, whatever the entry says.
bool window_kind_numbered(int kind)
{
    return kind == win_list || kind == win_memory || kind == win_register || kind == win_watch;
}

// The device type a saved window of `device` will show.
const dev_type *type_of(int device)
{
    // A live device answers with its own type. One that does not exist is judged by type slot 0,
    // and a negative number by the current device's type. The result can be null, which
    // load_window tests before using it.
    if (device >= 0 && device < dev_max && dev_states[device])
        return dev_types[dev_states[device]->type_index];
    return device >= 0 ? dev_types[0] : cur_dev_type;
}

// Column widths of a Register window's ruler: the first marker, and the
// distance from the first to the second.
void ruler_widths(kit_item *ruler, int *w1, int *w2)
{
    *w1 = kit_ruler_marker(ruler, 0);
    *w2 = kit_ruler_marker(ruler, 1) - *w1;
}

void set_ruler_widths(kit_item *ruler, int w1, int w2)
{
    if (kit_ruler_count(ruler) < 2)
        return;
    kit_ruler_set(ruler, 0, w1);
    // Markers are positions from the left edge while the saved sizes are widths, so sizes 100 and
    // 60 put the markers at 100 and 160. This is the reverse of ruler_widths.
    kit_ruler_set(ruler, 1, w1 + w2);
}

} // namespace

std::string gui_font_pref_text(const kit_font &font)
{
    char size[32];
    // The size is written in whole points: 10.6 is saved as 11, so a fractional size does not
    // survive a save and restore.
    snprintf(size, sizeof size, "%ld", std::lround(font.size));
    return "family:" + font.family + "-face:" + font.face + "-size:" + size;
}

// Only the pointer is kept, so the installed table must outlive its use. Null selects the plain
// `DevNum` and `DevType` entry and the default `device` line.
static const gui_device_pref_ops *device_ops;

void gui_install_device_pref_ops(const gui_device_pref_ops *ops) { device_ops = ops; }

bool gui_pref_int(const json &entry, const char *key, int lo, int hi, int *out)
{
    return int_entry(entry, key, lo, hi, out);
}

void gui_save_device_prefs(json &store)
{
    json list = json::array();
    for (int d = 0; d < dev_max; d++) {
        if (!dev_states[d] || (dev_states[d]->run_flags & run_switched_off))
            continue;
        json e = {{"DevNum", d}, {"DevType", dev_states[d]->type_index}};
        // The hook runs after the two base fields are set, so it can add to the entry but could
        // also overwrite them.
        if (device_ops && device_ops->save)
            device_ops->save(d, e);
        list.push_back(e);
    }
    // The whole list is replaced, so devices that are gone since the last save drop out of the
    // store.
    store["Devices"] = list;
}

void gui_save_window_prefs(json &store)
{
    json list = json::array();
    for (kit_window *w : kit_windows()) {
        gui_window_rec *rec = gui_window_record(w);
        // Windows without a record, which the registry does not know, are left out along with the
        // main window and the splash.
        if (!rec || rec->kind == win_main || rec->kind == win_about)
            continue;
        json e = {{"Rect", kit_rect_to_json(w->rect)},
                  {"WinType", rec->kind},
                  {"WinNum", rec->number},
                  {"DevNum", rec->device}};
        // A window's own font wins over its kind's default, and `defWinFont` records which of the
        // two was written. With neither set the text is empty, and load_window then leaves the
        // fonts alone.
        const std::optional<kit_font> &font = rec->font ? rec->font : gui_default_fonts[rec->kind];
        e["defWinFont"] = rec->font ? 0 : 1;
        e["WinFont"] = font ? gui_font_pref_text(*font) : "";
        if (rec->kind == win_memory)
            e["MemNum"] = rec->view_index;
        if (rec->kind == win_register) {
            e["PeriphNum"] = rec->view_index;
            if (kit_item *ruler = kit_try_find(w, "Ruler")) {
                int w1, w2;
                ruler_widths(ruler, &w1, &w2);
                e["rulerSize1"] = w1;
                e["rulerSize2"] = w2;
            }
        }
        list.push_back(e);
    }
    store["WinPos"] = list;
    if (kit_window *main = gui_main_window()) {
        // Indexing a JSON string, number or array by key throws, so such a `MainWin` is replaced
        // first. A proper object keeps its other keys.
        if (!store.contains("MainWin") || !store["MainWin"].is_object())
            store["MainWin"] = json::object();
        store["MainWin"]["Rect"] = kit_rect_to_json(main->rect);
    }
}

// Run this before gui_load_window_prefs: type_of checks a saved window against the real device
// type only once that device exists.
void gui_load_device_prefs(const json &store)
{
    auto devices = store.find("Devices");
    if (devices == store.end() || !devices->is_array())
        return;
    for (const json &e : *devices) {
        int num, type;
        // The slot range is checked before `dev_types` is indexed, and a number within range whose
        // slot is empty is skipped too.
        if (!e.is_object() || !int_entry(e, "DevNum", 0, dev_max - 1, &num) ||
            !int_entry(e, "DevType", 0, dev_type_slots - 1, &type) || !dev_types[type])
            continue;
        char line[cmd_edit_max];
        if (device_ops && device_ops->line) {
            if (!device_ops->line(e, num, dev_types[type]->name, line, sizeof line))
                continue;
        } else {
            snprintf(line, sizeof line, "device dv%d %s", num, dev_types[type]->name);
        }
        // A line that fails the check is dropped and the loop goes on with the next entry.
        if (gui_check_line(line))
            gui_execute_command(line);
    }
}

// Restores one saved window; false when the entry is skipped.
static bool load_window(const json &e)
{
    int kind, device, number;
    kit_rect rect;
    // The order matters: the object test comes before any lookup, and has_key before `e["Rect"]`,
    // because a const JSON object must not be indexed with a missing key.
    if (!e.is_object() || !int_entry(e, "WinType", 0, win_kind_count - 1, &kind) || !window_kind_known(kind) ||
        !int_entry(e, "DevNum", -1, dev_max - 1, &device) || !int_entry(e, "WinNum", -1, 1000000, &number) ||
        !has_key(e, "Rect") || !kit_rect_from_json(e["Rect"], &rect))
        return false;
    if (window_kind_numbered(kind) && number < 1)
        return false;
    // A missing `MemNum` or `PeriphNum` means row 0, but one that is present with a wrong type or
    // range rejects the whole entry.
    int region = 0, group = 0;
    const dev_type *type = type_of(device);
    if (has_key(e, "MemNum") && !int_entry(e, "MemNum", 0, 1000000, &region))
        return false;
    if (has_key(e, "PeriphNum") && !int_entry(e, "PeriphNum", 0, 1000000, &group))
        return false;
    // Indexes count from 0, so a type with 3 regions accepts 0 to 2. Without a type there is
    // nothing to check against and the entry is skipped.
    if (kind == win_memory && (!type || region >= type->region_count))
        return false;
    if (kind == win_register && (!type || group >= type->group_count))
        return false;
    // The rectangle is a local handed over by address for the reopening only, so it has to be
    // cleared again before this function returns.
    gui_set_restore_rect(&rect);
    gui_reopen_window(kind, device, number, region, group);
    gui_set_restore_rect(nullptr);

    gui_window_rec *rec = gui_find_window(kind, device, window_kind_numbered(kind) ? number : 0);
    int def_font;
    if (int_entry(e, "defWinFont", -1000000, 1000000, &def_font)) {
        auto text = e.find("WinFont");
        kit_font font;
        if (text != e.end() && text->is_string() && !text->get<std::string>().empty() &&
            kit_font_from_spec(text->get<std::string>().substr(0, 127), &font)) {
            // A nonzero `defWinFont` makes the saved font the default of the kind, even when no
            // record was found. The window's own `font` then stays unset, so the next save marks
            // it as default again.
            if (def_font)
                gui_default_fonts[kind] = font;
            if (rec) {
                if (!def_font)
                    rec->font = font;
                kit_item_set_font(rec->main_item, font);
            }
        }
    }
    int w1, w2;
    // Both sizes must be valid, otherwise the ruler keeps the markers it has.
    if (rec && kind == win_register && int_entry(e, "rulerSize1", 0, 100000, &w1) &&
        int_entry(e, "rulerSize2", 0, 100000, &w2))
        set_ruler_widths(kit_try_find(rec->window, "Ruler"), w1, w2);
    return true;
}

void gui_load_window_prefs(const json &store)
{
    auto main = store.find("MainWin");
    kit_rect rect;
    if (main != store.end() && main->is_object() && main->contains("Rect") && kit_rect_from_json((*main)["Rect"], &rect))
        kit_window_set_rect(gui_main_window(), rect);
    auto windows = store.find("WinPos");
    // load_window's result is ignored, so one bad entry does not stop the ones after it.
    if (windows != store.end() && windows->is_array())
        for (const json &e : *windows)
            load_window(e);
    gui_refresh_windows(-2, 1);
    if (kit_get_settings().mdi)
        kit_window_raise(gui_main_window());
}

// ---- the preferences dialog ----

namespace {

// A row's position in the table is also its row in the dialog's list: font_clicked uses the
// selected row as the index, so the list must be filled in table order.
struct font_kind_row {
    const char *label;
    int kind;
};

//                       label                kind
constexpr font_kind_row font_kinds[] = {
    {.label = "All Windows", .kind = win_all},   {.label = "Assembly", .kind = win_assembly},
    {.label = "Source", .kind = win_source},     {.label = "Register", .kind = win_register},
    {.label = "Memory", .kind = win_memory},     {.label = "Stack", .kind = win_stack},
    {.label = "Calls", .kind = win_calls},       {.label = "Watch", .kind = win_watch},
    {.label = "List File", .kind = win_list},    {.label = "Input", .kind = win_input},
    {.label = "Output", .kind = win_output},     {.label = "Breakpoints", .kind = win_breakpoints},
};

kit_window *prefs_window;
// Set by font_clicked before the chooser is shown and read by font_applied, whose arguments do not
// carry the kind.
int font_kind = win_all;   // the kind whose font the open chooser sets

bool kind_matches(const gui_window_rec *rec, int kind) { return kind == win_all || rec->kind == kind; }

void font_applied(kit_window *, const kit_font &font)
{
    gui_default_fonts[font_kind] = font;
    for (const gui_window_entry &e : gui_list_windows()) {
        // Skips an entry whose window has gone or now has another record, since refreshing one
        // window may affect those later in the list.
        if (!kit_window_alive(e.window) || gui_window_record(e.window) != e.rec || !e.rec->main_item ||
            !kind_matches(e.rec, font_kind))
            continue;
        kit_item_set_font(e.rec->main_item, font);
        // For all windows the font becomes each window's own, as the defaults of the single kinds
        // are not changed here. For a single kind the own font is cleared, so the window follows
        // the default just stored.
        if (font_kind == win_all)
            e.rec->font = font;
        else
            e.rec->font.reset();
        if (e.rec->refresh)
            e.rec->refresh(e.window, 1);
    }
}

int font_clicked(kit_item *button, const kit_note *)
{
    kit_item *list = kit_try_find(button->window, "Windows_List");
    int row = -1;
    for (size_t i = 0; i < kit_list_rows(list).size(); i++)
        if (kit_list_is_selected(list, int(i)))
            row = int(i);
    // With nothing selected no chooser opens; with several rows selected the loop above leaves the
    // last one.
    if (row < 0)
        return 1;
    font_kind = font_kinds[row].kind;
    // The chooser starts from the font of the first open window that matches, or from the kit's
    // default when there is none.
    kit_font start = kit_default_font();
    for (kit_window *w : kit_windows()) {
        gui_window_rec *rec = gui_window_record(w);
        if (rec && rec->main_item && kind_matches(rec, font_kind)) {
            start = kit_item_font(rec->main_item);
            break;
        }
    }
    kit_window *chooser = kit_font_chooser_new("Font", start, font_applied);
    kit_window_place(chooser, kit_place_center_over, button->window);
    kit_window_show(chooser);
    return 1;
}

int prefs_note(kit_window *w, const kit_note *note)
{
    if (note->kind == kit_note_ok) {
        try {
            kit_prefs()["SavePos"] = kit_toggle_on(kit_try_find(w, "Save_Pos")) ? 1 : 0;
        } catch (...) {
            // The store keeps what it had.
        }
        return 1;
    }
    if (note->kind == kit_note_close_request) {
        // Cleared before the window is destroyed, so the next gui_prefs_dialog loads a new one
        // instead of raising this one.
        prefs_window = nullptr;
        kit_window_destroy(w);
        return 1;
    }
    return 0;
}

} // namespace

void gui_prefs_dialog()
{
    if (kit_window_alive(prefs_window)) {
        kit_window_raise(prefs_window);
        return;
    }
    kit_window *w = kit_load("AppPrefs");
    if (!w)
        return;
    prefs_window = w;
    // The toggle shows on only when there is no store at all. With a store, a missing, non-integer
    // or zero `SavePos` shows as off.
    bool save = true;
    if (kit_prefs_available()) {
        auto it = kit_prefs().find("SavePos");
        save = it != kit_prefs().end() && it->is_number_integer() && it->get<long long>() != 0;
    }
    kit_toggle_set(kit_try_find(w, "Save_Pos"), save);
    std::vector<std::string> rows;
    for (const font_kind_row &r : font_kinds)
        rows.push_back(r.label);
    kit_item *list = kit_try_find(w, "Windows_List");
    kit_list_set_rows(list, rows);
    // Row 0 is "All Windows", so the Font button has a selection from the start.
    kit_list_select(list, 0, true);
    kit_item_set_handler(kit_try_find(w, "Font"), font_clicked);
    kit_window_set_handler(w, prefs_note);
    kit_window_place(w, kit_place_center);
    kit_window_show(w);
}
