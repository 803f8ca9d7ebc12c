// tbdebug's device and I/O file dialogs.  Device_JTAG gives each selected
// device slot a type and its place on a converter's chain (converter,
// TMS line, position), or switches the devices on, off or away, one
// `device` line a row.  Output_Open_Testbed and Input_Open_Testbed bind a
// file, or the terminal, to the program address where the target program
// asks for its words; the number shown is the lowest one free, and moves
// on after each file opened, so several can be opened in a row.
#include <string>
#include <vector>

#include "gui/gui_dialogs.h"
#include "gui/gui_hw_dialogs.h"
#include "gui/gui_modal.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

namespace {

// ---- Device_JTAG ----

std::vector<std::string> numbered(const char *prefix, int count)
{
    std::vector<std::string> rows;
    for (int i = 0; i < count; i++)
        rows.push_back(prefix + std::to_string(i));
    return rows;
}

void device_jtag_init(gui_dialog_rec *d)
{
    hw_dialog_fill_devices(d);
    std::vector<std::string> types;
    for (int i = 0; i < dev_type_slots && dev_types[i]; i++)
        types.emplace_back(dev_types[i]->name);
    gui_dialog_fill_combo(d, "Dev_Type/Device_Type", types);
    if (cur_dev_type)
        kit_set_text(gui_dialog_item(d, "Dev_Type/Device_Type"), cur_dev_type->name);
    gui_dialog_fill_combo(d, "Dev_Type/CC", numbered("cc", 8));
    gui_dialog_fill_combo(d, "Dev_Type/TMS", numbered("tms", 2));
    gui_dialog_fill_combo(d, "Dev_Type/Chain_Pos", numbered("pos", 24));
    gui_dialog_bind(d, "Option/Type", gui_device_option_type_on);
    for (const char *path : {"Option/On", "Option/Off", "Option/Remove"})
        gui_dialog_bind(d, path, gui_device_option_other_on);
}

// The option text of the `Option` member chosen; false after a refused
// field.
bool device_option(gui_dialog_rec *d, std::string *option)
{
    switch (gui_dialog_position(d, "Option")) {
    case 0: {
        // Type names run to 9 characters ("dogwood-a"): the field takes 16.
        std::string cc, tms, pos, type;
        if (!hw_dialog_field(d, "Dev_Type/CC", 3, &cc) || !hw_dialog_field(d, "Dev_Type/TMS", 4, &tms) ||
            !hw_dialog_field(d, "Dev_Type/Chain_Pos", 5, &pos) || !hw_dialog_field(d, "Dev_Type/Device_Type", 16, &type))
            return false;
        *option = cc + " " + tms + " " + pos + " " + type;
        return true;
    }
    case 1: *option = "on"; return true;
    case 2: *option = "off"; return true;
    case 3: *option = "x"; return true;
    default: option->clear(); return true;
    }
}

int device_jtag_ok(gui_dialog_rec *d)
{
    std::vector<std::string> rows = gui_dialog_selected(d, "Device/Devices");
    if (rows.empty())
        return 0;
    std::string option;
    if (!device_option(d, &option))
        return 0;
    std::vector<std::string> lines;
    for (const std::string &row : rows)
        lines.push_back("device " + row + " " + option);
    return gui_dialog_run_lines(d, lines);
}

// ---- Output_Open_Testbed and Input_Open_Testbed ----

struct iof_dialog_row {
    gui_dialog_kind kind;
    int direction;          // 0 input, 1 output
    const char *address;    // the address field
    const char *target;     // the group of File and Term
    const char *command;
    int chooser_open;       // the chooser asks for a file to read
};

void iof_init(gui_dialog_rec *d);
int iof_ok(gui_dialog_rec *d);

const iof_dialog_row iof_dialogs[] = {
    {.kind = {.resource = "Output_Open_Testbed", .init = iof_init, .ok = iof_ok, .flags = 0, .list = nullptr},
     .direction = 1, .address = "Addr/Address", .target = "To", .command = "output", .chooser_open = 0},
    {.kind = {.resource = "Input_Open_Testbed", .init = iof_init, .ok = iof_ok, .flags = 0, .list = nullptr},
     .direction = 0, .address = "Address/Address", .target = "From", .command = "input", .chooser_open = 1},
};
gui_dialog_rec iof_recs[] = {{.kind = &iof_dialogs[0].kind}, {.kind = &iof_dialogs[1].kind}};

const iof_dialog_row &iof_row_of(const gui_dialog_rec *d) { return iof_dialogs[d == &iof_recs[1] ? 1 : 0]; }

// `Radix` members by position: Decimal, Fractional, Floating_Point,
// Hexadecimal, Unsigned (a string radix is never offered: the chips'
// output refuses it).
constexpr const char *radix_options[] = {"-rd", "-rf", "-rf", "-rh", "-ru"};

int io_file_kind(gui_dialog_rec *) { return file_io; }

void file_on(gui_dialog_rec *d, int on)
{
    if (on)
        gui_dialog_enable(d, "File_Name", true);
}
void term_on(gui_dialog_rec *d, int on)
{
    if (on)
        gui_dialog_enable(d, "File_Name", false);
}

void iof_init(gui_dialog_rec *d)
{
    const iof_dialog_row &r = iof_row_of(d);
    gui_dialog_bind_chooser(d, "File_Name/Select_File", "File_Name/File_Name", io_file_kind, r.chooser_open);
    kit_set_int(gui_dialog_item(d, "Number"), gui_iof_free_number(r.direction));
    std::string target = r.target;
    gui_dialog_bind(d, (target + "/File").c_str(), file_on);
    gui_dialog_bind(d, (target + "/Term").c_str(), term_on);
}

int iof_ok(gui_dialog_rec *d)
{
    const iof_dialog_row &r = iof_row_of(d);
    int number = gui_dialog_int(d, "Number");
    std::string address;
    if (!hw_dialog_field(d, r.address, 48, &address))
        return 0;
    int radix = gui_dialog_position(d, "Radix");
    std::string option = radix >= 0 && radix < int(sizeof radix_options / sizeof radix_options[0]) ? radix_options[radix] : "";
    std::string target;
    switch (gui_dialog_position(d, r.target)) {
    case 0:
        if (!hw_dialog_field(d, "File_Name/File_Name", 138, &target))
            return 0;
        if (target.empty())
            return 0;
        target = "\"" + target + "\"";
        break;
    case 1: target = "term"; break;
    default: return 0; // neither a file nor the terminal: nothing to open
    }
    std::string line = std::string(r.command) + " #`" + std::to_string(number) + " " + address + " " + target + " " + option;
    if (!gui_dialog_run_line(d, line))
        return 0;
    if (gui_dialog_is_open(d))
        kit_set_int(gui_dialog_item(d, "Number"), gui_iof_free_number(r.direction));
    return 1;
}

constexpr gui_dialog_kind device_jtag = {.resource = "Device_JTAG", .init = device_jtag_init, .ok = device_jtag_ok, .flags = 0, .list = nullptr};
gui_dialog_rec device_jtag_rec = {.kind = &device_jtag};

void open(gui_dialog_rec *d)
{
    hw_register_dialog_resources();
    gui_dialog_open(d);
}

} // namespace

void hw_open_device_jtag_dialog() { open(&device_jtag_rec); }
void hw_open_output_open_dialog() { open(&iof_recs[0]); }
void hw_open_input_open_dialog() { open(&iof_recs[1]); }
