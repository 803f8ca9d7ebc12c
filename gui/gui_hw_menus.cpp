// tbdebug's menu rows and device preferences: the simulator's rows with the
// hardware debugger's own in place of some (reset items that send force
// lines, the converter menu, the hardware dialogs), no ELF or profile
// items; and `Devices` entries that keep each device's converter, TMS line
// and chain position.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/fe_output.h"
#include "gui/gui_dialogs.h"
#include "gui/gui_exec.h"
#include "gui/gui_main.h"
#include "gui/gui_modal.h"
#include "gui/gui_prefs.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/device.h"
#include "platform/kit/kit_menu.h"
#include "platform/kit/kit_model.h"

void hw_gui_install_menus();

namespace {

// The hardware dialogs that are still to come answer with one message.
void dialog_not_built(const char *name)
{
    char text[128];
    snprintf(text, sizeof text, "Dialog not built yet: %s", name);
    gui_report_error(text);
}

void not_in_alpha() { gui_report_error("Dialog not implemented in alpha version"); }

uint32_t current_flags() { return cur_dev_type ? dev_type_flags_of(cur_dev_type) : 0; }

bool both_word_widths(uint32_t f) { return (f & type_flag_data16) && (f & type_flag_words24); }

void break_hw()
{
    uint32_t f = current_flags();
    // 24-bit addresses: not compared in 16 bits.
    bool wide = both_word_widths(f) || !(f & type_flag_addr16);
    dialog_not_built(wide ? "Hardware breakpoint (two conditions)" : "Hardware breakpoint");
}
void break_sw() { dialog_not_built("Software breakpoint"); }
void run_go() { dialog_not_built("Go"); }
void run_step() { dialog_not_built("Step"); }
void run_trace() { dialog_not_built("Trace"); }
void run_next() { dialog_not_built("Next"); }
void run_finish() { dialog_not_built("Finish"); }
void run_until() { dialog_not_built("Until"); }
void output_open() { dialog_not_built("Output file"); }
void input_open() { dialog_not_built("Input file"); }

void device_conf()
{
    uint32_t f = current_flags();
    if (both_word_widths(f) || !(f & type_flag_addr16) || (f & type_flag_short_addr))
        dialog_not_built("Device (JTAG)");
    else
        gui_open_device_dialog();
}

int choose_cload(const char *path)
{
    std::string line = std::string("cload \"") + path + "\"";
    return gui_run_checked_line(line.c_str());
}

// The rows that differ from the simulator's, by name.
//   name                    line / chooser / action
constexpr gui_menu_row changed_rows[] = {
    {.name = "M_File_Load_ELF"},
    {.name = "M_File_Save_ELF"},
    {.name = "M_File_Log_Profile"},
    {.name = "M_File_Input_Open",     .act = input_open},
    {.name = "M_File_Output_Open",    .act = output_open},
    {.name = "M_Mod_Dev_Conf",        .act = device_conf},
    {.name = "M_Exec_Go",             .act = run_go},
    {.name = "M_Exec_Step",           .act = run_step},
    {.name = "M_Exec_Trace",          .act = run_trace},
    {.name = "M_Exec_Next",           .act = run_next},
    {.name = "M_Exec_Finish",         .act = run_finish},
    {.name = "M_Exec_Until",          .act = run_until},
    {.name = "M_Exec_Break_SW",       .act = break_sw},
    {.name = "M_Exec_Break_HW",       .act = break_hw},
    {.name = "M_Exec_Reset_State",    .line = "force b"},
    {.name = "M_Exec_Reset_System",   .line = "force s"},
    {.name = "M_Exec_Reset_Dev",      .line = "force r"},
    {.name = "M_Exec_Reset_CC",       .line = "cforce r"},
    {.name = "Palette_Reset",         .line = "force r"},
};

// The converter menu, after the simulator's rows.
constexpr gui_menu_row converter_rows[] = {
    {.name = "M_CC_CLoad",    .choose = choose_cload, .kind = file_omf, .open = 1},
    {.name = "M_CC_CChange",  .act = not_in_alpha},
    {.name = "M_CC_CDisplay", .act = not_in_alpha},
    {.name = "M_CC_CSave",    .act = not_in_alpha},
    {.name = "M_CC_CGo",      .act = not_in_alpha},
    {.name = "M_CC_CStep",    .act = not_in_alpha},
    {.name = "M_CC_CTrace",   .act = not_in_alpha},
    {.name = "M_CC_CForce",   .act = not_in_alpha},
};

std::vector<gui_menu_row> rows;
gui_menu_table table;

void relabel(const char *path, const char *label)
{
    if (kit_item *item = gui_menu_item(path))
        kit_item_set_label(item, label, 0);
}

void prepare_hw_menus()
{
    kit_item_remove(gui_menu_item("FileMenu/M_File_Load/M_File_Load_ELF"));
    kit_item_remove(gui_menu_item("FileMenu/M_File_Save/M_File_Save_ELF"));
    kit_item_remove(gui_menu_item("FileMenu/M_File_Log/M_File_Log_Profile"));
    relabel("ExecuteMenu/M_Exec_Reset/M_Exec_Reset_State", "Debug Mode");
    relabel("ExecuteMenu/M_Exec_Reset/M_Exec_Reset_System", "System");
    relabel("ExecuteMenu/M_Exec_Reset/M_Exec_Reset_Dev", "Device");
    relabel("ExecuteMenu/M_Exec_Reset/M_Exec_Reset_CC", "Command Converter");
}

void build_rows()
{
    const gui_menu_table *sim = gui_sim_menu_table();
    rows.assign(sim->rows, sim->rows + sim->count);
    for (gui_menu_row &r : rows)
        for (const gui_menu_row &c : changed_rows)
            if (strcmp(r.name, c.name) == 0)
                r = c;
    rows.insert(rows.end(), std::begin(converter_rows), std::end(converter_rows));
    table = {.rows = rows.data(), .count = int(rows.size()), .prepare = prepare_hw_menus};
}

// ---- device preferences ----

void save_device(int d, nlohmann::json &e)
{
    uint32_t cc = 0, tms = 0, pos = 0;
    int working = dev_working();
    dev_make_current(d);
    hw_get_device_jtag(d, &cc, &tms, &pos);
    if (working >= 0 && dev_states[working])
        dev_make_current(working);
    e["CCNum"] = cc;
    e["TMSNum"] = tms;
    e["ChainPos"] = pos;
}

bool device_line(const nlohmann::json &e, int d, const char *type_name, char *out, size_t size)
{
    int cc = 0, tms = 0, pos = 0;
    if (!gui_pref_int(e, "CCNum", 0, 31, &cc) || !gui_pref_int(e, "TMSNum", 0, 1, &tms) ||
        !gui_pref_int(e, "ChainPos", 0, 23, &pos))
        return false;
    snprintf(out, size, "device dv%d cc%d tms%d pos%d %s", d, cc, tms, pos, type_name);
    return true;
}

constexpr gui_device_pref_ops device_pref_ops = {.save = save_device, .line = device_line};

} // namespace

void hw_gui_install_menus()
{
    if (rows.empty())
        build_rows();
    gui_install_menu_table(&table);
    gui_install_device_pref_ops(&device_pref_ops);
}
