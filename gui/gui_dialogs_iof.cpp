// The I/O file dialogs: Output_Open and Input_Open attach a file (or the
// terminal) to a memory address, port, pin range, register or peripheral
// of the prompt's device, or, for output, to the execution history;
// Input_Pin and Input_Addr feed a pin or an address from another device;
// Output_Close and Input_Close detach files by number.  Every line names
// its file number with the decimal mark ("#`N"), so the number the dialog
// shows is the number the command takes whatever the default radix.
//
// The attachment group decides which target items are usable: one table
// row per member says what turns on and off, and the opening state of the
// layouts agrees with the row of the member they select.
#include <algorithm>
#include <string>

#include "gui/gui_dialog.h"
#include "gui/gui_dialogs.h"
#include "fe/fe_output.h"
#include "gui/gui_modal.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/iof.h"
#include "periph/periph.h"

namespace {

enum iof_direction { dir_input = 0, dir_output = 1 };

// ---- what the dialogs list ----

// The pins of a type: each pin its type has, with its other names.
std::vector<std::string> pin_names(const dev_type *type)
{
    std::vector<std::string> names;
    if (!type)
        return names;
    for (int i = 0; i < type->pin_count; i++) {
        const pin_row &p = type->pins[i];
        if (!(p.deriv & type->deriv_bit))
            continue;
        for (const char *name : {p.name, p.alt1, p.alt2})
            if (name && *name)
                names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> region_names(const dev_type *type)
{
    std::vector<std::string> names;
    for (int i = 0; type && i < type->region_count; i++)
        names.emplace_back(type->regions[i].name ? type->regions[i].name : "");
    return names;
}

std::vector<std::string> port_names()
{
    std::vector<std::string> names;
    gui_prompt_device_scope scope;
    for (int i = 0; cur_dev_type && i < cur_dev_type->port_count; i++)
        names.emplace_back(cur_dev_type->ports[i].name);
    return names;
}

// Register groups that take I/O files.
std::vector<std::string> peripheral_names()
{
    std::vector<std::string> names;
    gui_prompt_device_scope scope;
    for (int g = 0; cur_dev_type && g < cur_dev_type->group_count; g++) {
        const reg_group &group = cur_dev_type->groups[g];
        if (group.ops && (group.ops->io_flags & per_io_files))
            names.emplace_back(group.name);
    }
    return names;
}

std::vector<std::string> prompt_pins()
{
    gui_prompt_device_scope scope;
    return pin_names(cur_dev_type);
}

// "#`N" of every number the files of a direction carry, ascending, once.
std::vector<std::string> file_number_rows(int direction)
{
    std::vector<std::string> rows;
    gui_prompt_device_scope scope;
    if (!cur_dev_debug)
        return rows;
    const iof_file *lists[] = {direction ? cur_dev_debug->iof_out_untimed : cur_dev_debug->iof_in_untimed,
                               direction ? cur_dev_debug->iof_out_timed : cur_dev_debug->iof_in_timed};
    std::vector<int> numbers;
    for (const iof_file *list : lists)
        for (const iof_file *f = list; f; f = f->next)
            numbers.push_back(f->number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (int n : numbers)
        rows.push_back("#`" + std::to_string(n));
    return rows;
}

// The device a source-device text names: "DvN" (an empty text is device
// 0) with a device in slot N, or -1.
int source_device(const std::string &text)
{
    if (text.empty())
        return dev_states[0] ? 0 : -1;
    if (text.size() < 3 || text.size() > 10 || text.compare(0, 2, "Dv") != 0)
        return -1;
    int n = 0;
    for (size_t i = 2; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n < dev_max && dev_states[n] ? n : -1;
}

std::vector<std::string> existing_device_rows()
{
    std::vector<std::string> rows;
    for (int i = 0; i < dev_max; i++)
        if (dev_states[i])
            rows.push_back("Dv" + std::to_string(i));
    return rows;
}

// ---- Output_Open and Input_Open ----

// One opening dialog: which group is the attachment group, which holds
// File and Term, the register attribute its register list needs, the
// radix options by member position, the command and the chooser mode.
struct open_dialog_row {
    gui_dialog_kind kind;
    int direction;
    const char *attach;        // the attachment group
    const char *file_or_term;  // the group of File and Term
    const char *register_member;
    uint32_t register_attr;
    const char *const *radix_options;
    int radix_count;
    bool radix_follows_attach; // the attachment members switch Radix
    const char *command;
    int chooser_open;
};

constexpr const char *output_radix_options[] = {"-rd", "-rf", "-rf", "-rh", "-ru", "-rs"};
constexpr const char *input_radix_options[] = {"-rd", "-rf", "-rf", "-rh", "-ru"};

// What a member of the attachment group enables (1) or disables (0).
struct attach_row {
    const char *suffix; // member name after "From_" / "To_"
    int mem, port, pin, reg, periph, radix;
};
//                                        Mem       Port       Pin       Register  Peripheral  Radix
constexpr attach_row attach_rows[] = {
    {.suffix = "Memory",     .mem = 1, .port = 0, .pin = 0, .reg = 0, .periph = 0, .radix = 1},
    {.suffix = "Port",       .mem = 0, .port = 1, .pin = 0, .reg = 0, .periph = 0, .radix = 1},
    {.suffix = "Pin",        .mem = 0, .port = 0, .pin = 1, .reg = 0, .periph = 0, .radix = 1},
    {.suffix = "Register",   .mem = 0, .port = 0, .pin = 0, .reg = 1, .periph = 0, .radix = 1},
    {.suffix = "Peripheral", .mem = 0, .port = 0, .pin = 0, .reg = 0, .periph = 1, .radix = 1},
    {.suffix = "History",    .mem = 0, .port = 0, .pin = 0, .reg = 0, .periph = 0, .radix = 0},
    {.suffix = "EHistory",   .mem = 0, .port = 0, .pin = 0, .reg = 0, .periph = 0, .radix = 0},
};
constexpr int attach_history = 5;

void open_init(gui_dialog_rec *d);
int open_ok(gui_dialog_rec *d);

const open_dialog_row open_dialogs[] = {
    {.kind = {.resource = "Output_Open", .init = open_init, .ok = open_ok, .flags = 0, .list = nullptr},
     .direction = dir_output, .attach = "From", .file_or_term = "To", .register_member = "From/From_Register",
     .register_attr = per_attr_output_file, .radix_options = output_radix_options, .radix_count = 6,
     .radix_follows_attach = true, .command = "output", .chooser_open = 0},
    {.kind = {.resource = "Input_Open", .init = open_init, .ok = open_ok, .flags = 0, .list = nullptr},
     .direction = dir_input, .attach = "To", .file_or_term = "From", .register_member = "To/To_Register",
     .register_attr = per_attr_input_file, .radix_options = input_radix_options, .radix_count = 5,
     .radix_follows_attach = false, .command = "input", .chooser_open = 1},
};

gui_dialog_rec open_recs[] = {{.kind = &open_dialogs[0].kind}, {.kind = &open_dialogs[1].kind}};
static_assert(sizeof open_recs / sizeof open_recs[0] == sizeof open_dialogs / sizeof open_dialogs[0]);

const open_dialog_row &open_row_of(const gui_dialog_rec *d) { return open_dialogs[d == &open_recs[1] ? 1 : 0]; }

void apply_attach(gui_dialog_rec *d, int position)
{
    const attach_row &r = attach_rows[position];
    gui_dialog_enable(d, "Mem", r.mem);
    gui_dialog_enable(d, "Port", r.port);
    gui_dialog_enable(d, "Pin", r.pin);
    gui_dialog_enable(d, "Register", r.reg);
    gui_dialog_enable(d, "Peripheral", r.periph);
    if (open_row_of(d).radix_follows_attach)
        gui_dialog_enable(d, "Radix", r.radix);
}

template <int Position> void attach_on(gui_dialog_rec *d, int on)
{
    if (on)
        apply_attach(d, Position);
}
constexpr gui_dialog_change_fn attach_handlers[] = {attach_on<0>, attach_on<1>, attach_on<2>, attach_on<3>,
                                                    attach_on<4>, attach_on<5>, attach_on<6>};
static_assert(sizeof attach_handlers / sizeof attach_handlers[0] == sizeof attach_rows / sizeof attach_rows[0]);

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

// The chooser asks for a timed file while Timed is on.
int io_file_kind(gui_dialog_rec *d) { return gui_dialog_on(d, "Timed") ? file_tio : file_io; }

void open_init(gui_dialog_rec *d)
{
    const open_dialog_row &r = open_row_of(d);
    gui_dialog_bind_chooser(d, "File_Name/Select_File", "File_Name/File_Name", io_file_kind, r.chooser_open);
    kit_set_int(gui_dialog_item(d, "Number"), gui_iof_free_number(r.direction));
    gui_dialog_fill_combo(d, "Mem/Memory_Map", gui_dialog_region_names());
    gui_dialog_fill_combo(d, "Port/Port", port_names());
    std::vector<std::string> pins = prompt_pins();
    gui_dialog_fill_combo(d, "Pin/Start_Pin", pins);
    gui_dialog_fill_combo(d, "Pin/End_Pin", pins);
    gui_dialog_fill_combo(d, "Peripheral/Peripheral", peripheral_names());
    std::vector<std::string> registers = gui_dialog_register_rows(r.register_attr);
    gui_dialog_fill_combo(d, "Register/Register", registers);
    if (registers.empty())
        gui_dialog_enable(d, r.register_member, false);
    std::string prefix = std::string(r.attach) + "/" + r.attach + "_";
    int positions = r.direction == dir_output ? int(sizeof attach_rows / sizeof attach_rows[0]) : attach_history;
    for (int i = 0; i < positions; i++)
        gui_dialog_bind(d, (prefix + attach_rows[i].suffix).c_str(), attach_handlers[i]);
    gui_dialog_bind(d, (std::string(r.file_or_term) + "/File").c_str(), file_on);
    gui_dialog_bind(d, (std::string(r.file_or_term) + "/Term").c_str(), term_on);
}

// The text the attachment member contributes.
std::string attach_text(gui_dialog_rec *d, int position)
{
    switch (position) {
    case 0: return gui_dialog_text(d, "Mem/Memory_Map") + ":" + gui_dialog_text(d, "Mem/Address");
    case 1: return gui_dialog_text(d, "Port/Port");
    case 2: return gui_dialog_text(d, "Pin/Start_Pin") + ".." + gui_dialog_text(d, "Pin/End_Pin");
    case 3: return gui_dialog_text(d, "Register/Register");
    case 4: return gui_dialog_text(d, "Peripheral/Peripheral");
    case 5: return "history";
    case 6: return "ehistory";
    default: return "";
    }
}

int open_ok(gui_dialog_rec *d)
{
    const open_dialog_row &r = open_row_of(d);
    int number = gui_dialog_int(d, "Number");
    std::string timed = gui_dialog_on(d, "Timed") ? "t" : "";
    int radix_pos = gui_dialog_position(d, "Radix");
    std::string radix = radix_pos >= 0 && radix_pos < r.radix_count ? r.radix_options[radix_pos] : "";
    int attach = gui_dialog_position(d, r.attach);
    if (r.direction == dir_input && attach >= attach_history)
        attach = -1;
    if (attach >= attach_history)
        radix.clear();
    std::string file;
    switch (gui_dialog_position(d, r.file_or_term)) {
    case 0:
        file = gui_dialog_text(d, "File_Name/File_Name");
        if (file.empty())
            return 0;
        file = "\"" + file + "\"";
        break;
    case 1: file = "term"; break;
    default: return 0; // neither a file nor the terminal
    }
    std::string line = std::string(r.command) + " #`" + std::to_string(number) + " " + timed + " " +
                       attach_text(d, attach) + " " + file + " " + radix;
    if (!gui_dialog_run_line(d, line))
        return 0;
    if (gui_dialog_is_open(d))
        kit_set_int(gui_dialog_item(d, "Number"), gui_iof_free_number(r.direction));
    return 1;
}

// ---- Input_Pin and Input_Addr ----

// The two link dialogs differ by their items and by what the source list
// holds for a device type.
struct link_dialog_row {
    gui_dialog_kind kind;
    const char *source_device; // combo of "DvN"
    const char *source_list;   // refilled from that device's type
    std::vector<std::string> (*entries)(const dev_type *type);
};

void link_init(gui_dialog_rec *d);
int input_pin_ok(gui_dialog_rec *d);
int input_addr_ok(gui_dialog_rec *d);

const link_dialog_row link_dialogs[] = {
    {.kind = {.resource = "Input_Pin", .init = link_init, .ok = input_pin_ok, .flags = 0, .list = nullptr},
     .source_device = "From/From_Dev", .source_list = "From/From_Pin", .entries = pin_names},
    {.kind = {.resource = "Input_Addr", .init = link_init, .ok = input_addr_ok, .flags = 0, .list = nullptr},
     .source_device = "From/Dev", .source_list = "From/Space", .entries = region_names},
};
gui_dialog_rec link_recs[] = {{.kind = &link_dialogs[0].kind}, {.kind = &link_dialogs[1].kind}};
static_assert(sizeof link_recs / sizeof link_recs[0] == sizeof link_dialogs / sizeof link_dialogs[0]);

const link_dialog_row &link_row_of(const gui_dialog_rec *d) { return link_dialogs[d == &link_recs[1] ? 1 : 0]; }

// The source list shows what the named device's type has; a text that
// names no device leaves it empty (no device is created for it).
void fill_source_list(gui_dialog_rec *d)
{
    const link_dialog_row &r = link_row_of(d);
    int dev = source_device(gui_dialog_text(d, r.source_device));
    std::vector<std::string> entries;
    if (dev >= 0)
        entries = r.entries(dev_type_of_state(dev_states[dev]));
    gui_dialog_fill_combo(d, r.source_list, entries);
}

int source_device_edited(kit_item *item, const kit_note *note)
{
    if (note->kind != kit_note_changed && note->kind != kit_note_key)
        return 0;
    if (gui_dialog_rec *d = static_cast<gui_dialog_rec *>(item->window->user_data))
        fill_source_list(d);
    return 0;
}

void link_init(gui_dialog_rec *d)
{
    const link_dialog_row &r = link_row_of(d);
    kit_set_int(gui_dialog_item(d, "Number"), gui_iof_free_number(dir_input));
    gui_dialog_fill_combo(d, r.source_device, existing_device_rows());
    if (d == &link_recs[0])
        gui_dialog_fill_combo(d, "To/To_Pin", prompt_pins());
    else
        gui_dialog_fill_combo(d, "To/Space", gui_dialog_region_names());
    fill_source_list(d);
    if (kit_item *combo = gui_dialog_item(d, r.source_device))
        kit_item_set_handler(combo, source_device_edited);
}

int run_link_line(gui_dialog_rec *d, const std::string &line)
{
    if (!gui_dialog_run_line(d, line))
        return 0;
    if (gui_dialog_is_open(d))
        kit_set_int(gui_dialog_item(d, "Number"), gui_iof_free_number(dir_input));
    return 1;
}

std::string number_word(gui_dialog_rec *d) { return "input #`" + std::to_string(gui_dialog_int(d, "Number")); }

int input_pin_ok(gui_dialog_rec *d)
{
    return run_link_line(d, number_word(d) + " " + gui_dialog_text(d, "To/To_Pin") + " " +
                                gui_dialog_text(d, "From/From_Dev") + ":" + gui_dialog_text(d, "From/From_Pin"));
}

int input_addr_ok(gui_dialog_rec *d)
{
    std::string to_addr = gui_dialog_text(d, "To/Addr");
    std::string from_addr = gui_dialog_text(d, "From/Addr");
    if (to_addr.empty() || from_addr.empty()) {
        gui_report_error("Address must be specified");
        return 0;
    }
    return run_link_line(d, number_word(d) + " " + gui_dialog_text(d, "To/Space") + ":" + to_addr + " " +
                                gui_dialog_text(d, "From/Dev") + ":" + gui_dialog_text(d, "From/Space") + ":" +
                                from_addr);
}

// ---- Output_Close and Input_Close ----

void close_init(gui_dialog_rec *d);
int close_ok(gui_dialog_rec *d);

struct close_dialog_row {
    gui_dialog_kind kind;
    int direction;
};
const close_dialog_row close_dialogs[] = {
    {.kind = {.resource = "Output_Close", .init = close_init, .ok = close_ok, .flags = 0, .list = "Number"}, .direction = dir_output},
    {.kind = {.resource = "Input_Close", .init = close_init, .ok = close_ok, .flags = 0, .list = "Number"}, .direction = dir_input},
};
gui_dialog_rec close_recs[] = {{.kind = &close_dialogs[0].kind}, {.kind = &close_dialogs[1].kind}};

int close_direction(const gui_dialog_rec *d) { return close_dialogs[d == &close_recs[1] ? 1 : 0].direction; }

void close_init(gui_dialog_rec *d) { gui_dialog_fill_list(d, "Number", file_number_rows(close_direction(d))); }

std::string close_line(gui_dialog_rec *d, const std::string &row)
{
    return std::string(close_direction(d) == dir_output ? "output " : "input ") + row + " off";
}

int close_ok(gui_dialog_rec *d) { return gui_dialog_run_rows(d, "Number", close_line); }

} // namespace

int gui_iof_free_number(int direction)
{
    gui_prompt_device_scope scope;
    return cur_dev_debug ? iof_free_number(direction) : 1;
}

void gui_open_output_open_dialog() { gui_dialog_open(&open_recs[0]); }
void gui_open_input_open_dialog() { gui_dialog_open(&open_recs[1]); }
void gui_open_input_pin_dialog() { gui_dialog_open(&link_recs[0]); }
void gui_open_input_addr_dialog() { gui_dialog_open(&link_recs[1]); }
void gui_open_output_close_dialog() { gui_dialog_open(&close_recs[0]); }
void gui_open_input_close_dialog() { gui_dialog_open(&close_recs[1]); }
