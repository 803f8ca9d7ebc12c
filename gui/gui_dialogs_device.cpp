// The device and radix dialogs: Device creates, switches or removes the
// devices of chosen slots, Set_Device makes another device the prompt's,
// Set_Radix sets the display radix of a memory range and of registers,
// Set_Def_Radix the device's default radix.
#include <string>

#include "gui/gui_dialog.h"
#include "gui/gui_dialogs.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

namespace {

// N comes from the table itself, so the bound follows when entries are added. A position outside
// it, such as -1, gives nullptr, which callers must test before making a std::string of it.
template <int N> const char *letters_at(const char *const (&table)[N], int pos) { return pos >= 0 && pos < N ? table[pos] : nullptr; }

// ---- Device ----

void device_init(gui_dialog_rec *d)
{
    gui_dialog_fill_list(d, "Device/Devices", gui_dialog_device_rows());
    std::vector<std::string> types;
    // The scan ends at the first null slot as well as at dev_type_slots, so the types have to be
    // filled from the front without gaps to be listed.
    for (int i = 0; i < dev_type_slots && dev_types[i]; i++)
        types.emplace_back(dev_types[i]->name);
    gui_dialog_fill_combo(d, "Dev_Type/Device_Type", types);
    // Without a current type the combo gets no preset text.
    if (cur_dev_type)
        kit_set_text(gui_dialog_item(d, "Dev_Type/Device_Type"), cur_dev_type->name);
    gui_dialog_bind(d, "Option/Type", gui_device_option_type_on);
    for (const char *path : {"Option/On", "Option/Off", "Option/Remove"})
        gui_dialog_bind(d, path, gui_device_option_other_on);
}

// The cases follow the order of the `Option` members: 0 takes the type's name from the combo, 1 to
// 3 are fixed words, and any other position gives an empty word.
std::string device_option(gui_dialog_rec *d)
{
    switch (gui_dialog_position(d, "Option")) {
    case 0: return gui_dialog_text(d, "Dev_Type/Device_Type");
    case 1: return "on";
    case 2: return "off";
    case 3: return "x";
    default: return "";
    }
}

int device_ok(gui_dialog_rec *d)
{
    // Read once before the loop, so every selected slot gets the same option: two rows with
    // position 2 give two lines ending in "off".
    std::string option = device_option(d);
    std::vector<std::string> lines;
    for (const std::string &row : gui_dialog_selected(d, "Device/Devices"))
        lines.push_back("device " + row + " " + option);
    return gui_dialog_run_lines(d, lines);
}

// ---- Set_Device ----

void set_device_init(gui_dialog_rec *d)
{
    gui_dialog_fill_combo(d, "Dev_List", gui_dialog_device_rows());
    // The device number serves directly as the row index, which relies on gui_dialog_device_rows
    // giving one row for each number, in order from 0. A number out of range selects nothing.
    if (cur_dev_num >= 0 && cur_dev_num < dev_max)
        kit_combo_select(gui_dialog_item(d, "Dev_List"), cur_dev_num);
}

int set_device_ok(gui_dialog_rec *d) { return gui_dialog_run_line(d, "device " + gui_dialog_text(d, "Dev_List")); }

// ---- Set_Radix ----

// Decimal, Hexadecimal, Fractional, Floating_Point, Unsigned; none: hexadecimal.
constexpr const char *radix_letters[] = {"d", "h", "f", "f", "u"};

void set_radix_init(gui_dialog_rec *d)
{
    // Fractional and Floating_Point share the letter "f" in radix_letters; the core decides which
    // of the two can be chosen.
    bool hazel = gui_dialog_core_id() == gui_core_hazel;
    gui_dialog_enable(d, "Radix/Fractional", !hazel);
    gui_dialog_enable(d, "Radix/Floating_Point", hazel);
    gui_dialog_fill_list(d, "Regs/Registers", gui_dialog_register_rows());
    gui_dialog_fill_combo(d, "Memory/Memory_Map", gui_dialog_region_names());
}

// The memory range runs first, then the registers, and either part may be left blank. Position 1
// with start 10 and end 1f gives "radix h REGION:10..1f", followed by one "radix h ROW" for each
// selected register.
int set_radix_ok(gui_dialog_rec *d)
{
    const char *found = letters_at(radix_letters, gui_dialog_position(d, "Radix"));
    // The fallback also keeps a null pointer from reaching the std::string.
    std::string letter = found ? found : "h";
    int ran = 0;
    std::string range = gui_dialog_text(d, "Memory/Start_Addr");
    std::string end = gui_dialog_text(d, "Memory/End_Addr");
    if (!end.empty())
        range += ".." + end;
    if (!range.empty()) {
        // A memory line that fails ends the handler here, before any register line is built.
        if (!gui_dialog_run_line(d, "radix " + letter + " " + gui_dialog_text(d, "Memory/Memory_Map") + ":" + range))
            return 0;
        ran = 1;
    }
    std::vector<std::string> lines;
    for (const std::string &row : gui_dialog_selected(d, "Regs/Registers"))
        lines.push_back("radix " + letter + " " + row);
    // With no register selected the result tells whether the memory line ran: 1 if it did, 0 if
    // both parts were blank.
    if (lines.empty())
        return ran;
    return gui_dialog_run_lines(d, lines);
}

// ---- Set_Def_Radix ----

// Member positions: Decimal, Hexadecimal, Unsigned, Binary.
constexpr const char *def_radix_letters[] = {"d", "h", "u", "b"};
// The default-radix codes 0 to 4 and the member each selects; the
// fractional code has no member and selects Decimal.
constexpr int def_radix_member[] = {3, 0, 0, 1, 2};

void set_def_radix_init(gui_dialog_rec *d)
{
    // Without debug state code 1 stands in, which selects member 0, Decimal.
    int code = cur_dev_debug ? cur_dev_debug->default_radix : 1;
    // The code is checked against the table size before it is used as an index, and one outside it
    // selects Decimal too. Code 4 selects member 2, which OK turns into "radix u"; code 0 selects
    // member 3, which gives "radix b".
    int member = code >= 0 && code < int(sizeof def_radix_member / sizeof def_radix_member[0]) ? def_radix_member[code] : 0;
    kit_group_select(gui_dialog_item(d, "Radix"), member);
}

int set_def_radix_ok(gui_dialog_rec *d)
{
    const char *letter = letters_at(def_radix_letters, gui_dialog_position(d, "Radix"));
    // With no member chosen the letter is null, so no line runs and the result is 0.
    return letter ? gui_dialog_run_line(d, std::string("radix ") + letter) : 0;
}

// The kinds: resource, initialisation, OK handler.
constexpr gui_dialog_kind device = {.resource = "Device",               .init = device_init,        .ok = device_ok,        .flags = 0, .list = nullptr};
constexpr gui_dialog_kind set_device = {.resource = "Set_Device",       .init = set_device_init,    .ok = set_device_ok,    .flags = 0, .list = nullptr};
constexpr gui_dialog_kind set_radix = {.resource = "Set_Radix",         .init = set_radix_init,     .ok = set_radix_ok,     .flags = 0, .list = nullptr};
constexpr gui_dialog_kind set_def_radix = {.resource = "Set_Def_Radix", .init = set_def_radix_init, .ok = set_def_radix_ok, .flags = 0, .list = nullptr};

// Each dialog keeps one record for the whole run, and its opener below passes that same record
// every time.
gui_dialog_rec device_rec = {.kind = &device};
gui_dialog_rec set_device_rec = {.kind = &set_device};
gui_dialog_rec set_radix_rec = {.kind = &set_radix};
gui_dialog_rec set_def_radix_rec = {.kind = &set_def_radix};

} // namespace

// The `Option` members of Device (and of tbdebug's Device_JTAG): Type
// enables the `Dev_Type` group, On, Off and Remove disable it.
void gui_device_option_type_on(gui_dialog_rec *d, int on)
{
    // Only the member being turned on acts. Reacting to one going off as well would make the
    // group's state depend on the order in which the two changes arrive.
    if (on)
        gui_dialog_enable(d, "Dev_Type", true);
}
void gui_device_option_other_on(gui_dialog_rec *d, int on)
{
    if (on)
        gui_dialog_enable(d, "Dev_Type", false);
}

void gui_open_device_dialog() { gui_dialog_open(&device_rec); }
void gui_open_set_device_dialog() { gui_dialog_open(&set_device_rec); }
void gui_open_set_radix_dialog() { gui_dialog_open(&set_radix_rec); }
void gui_open_set_def_radix_dialog() { gui_dialog_open(&set_def_radix_rec); }
