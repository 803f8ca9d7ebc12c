// tbdebug's menu rows and device preferences: the simulator's rows with the
// hardware debugger's own in place of some (reset items that send force
// lines, the converter menu, the hardware dialogs), no ELF or profile
// items; and `Devices` entries that keep each device's converter, TMS line
// and chain position.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fe/fe_output.h"
#include "gui/gui_dialogs.h"
#include "gui/gui_exec.h"
#include "gui/gui_hw_dialogs.h"
#include "gui/gui_main.h"
#include "gui/gui_modal.h"
#include "gui/gui_prefs.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/device.h"
#include "platform/kit/kit_menu.h"
#include "platform/kit/kit_model.h"

void hw_gui_install_menus();

namespace {

void not_in_alpha() { gui_report_error("Dialog not implemented in alpha version"); }

uint32_t current_flags() { return cur_dev_type ? dev_type_flags_of(cur_dev_type) : 0; }

// Type flags the dialogs are chosen by.
constexpr uint32_t flag_addr24 = 0x200;           // 24-bit addresses
constexpr uint32_t flag_other_layout = 0x1000000; // the other family's word layout

bool both_word_widths(uint32_t f) { return (f & type_flag_data16) && (f & type_flag_words24); }

void break_hw()
{
    uint32_t f = current_flags();
    if (both_word_widths(f) || (f & flag_addr24))
        hw_open_set_hw_break_cedar_dialog();
    else
        hw_open_set_hw_break_dialog();
}

void device_conf()
{
    uint32_t f = current_flags();
    if (both_word_widths(f) || (f & flag_addr24) || (f & flag_other_layout))
        hw_open_device_jtag_dialog();
    else
        gui_open_device_dialog();
}

// The rows that differ from the simulator's, by name.
//   name                    line / chooser / action
constexpr gui_menu_row changed_rows[] = {
    {.name = "M_File_Load_ELF"},
    {.name = "M_File_Save_ELF"},
    {.name = "M_File_Log_Profile"},
    {.name = "M_Exec_Break_Set"},
    {.name = "M_File_Input_Open",     .act = hw_open_input_open_dialog},
    {.name = "M_File_Output_Open",    .act = hw_open_output_open_dialog},
    {.name = "M_Mod_Dev_Conf",        .act = device_conf},
    {.name = "M_Exec_Go",             .act = hw_open_go_dialog},
    {.name = "M_Exec_Step",           .act = hw_open_step_dialog},
    {.name = "M_Exec_Trace",          .act = hw_open_trace_dialog},
    {.name = "M_Exec_Next",           .act = hw_open_next_dialog},
    {.name = "M_Exec_Finish",         .act = hw_open_finish_dialog},
    {.name = "M_Exec_Until",          .act = hw_open_until_dialog},
    {.name = "M_Exec_Break_SW",       .act = hw_open_set_sw_break_dialog},
    {.name = "M_Exec_Break_HW",       .act = break_hw},
    {.name = "M_Exec_Reset_State",    .line = "force b"},
    {.name = "M_Exec_Reset_System",   .line = "force s"},
    {.name = "M_Exec_Reset_Dev",      .line = "force r"},
    {.name = "M_Exec_Reset_CC",       .line = "cforce r"},
    {.name = "Palette_Reset",         .line = "force r"},
};

// The converter menu, after the simulator's rows.
constexpr gui_menu_row converter_rows[] = {
    {.name = "M_CC_CLoad",    .choose = hw_cload_chosen, .kind = file_omf, .open = 1},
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
    // The chips' breakpoints are set in the Software and Hardware dialogs.
    kit_item_remove(gui_menu_item("ExecuteMenu/M_Exec_Break/M_Exec_Break_Set"));
    relabel("ExecuteMenu/M_Exec_Reset/M_Exec_Reset_State", "Debug Mode");
    relabel("ExecuteMenu/M_Exec_Reset/M_Exec_Reset_System", "System");
    relabel("ExecuteMenu/M_Exec_Reset/M_Exec_Reset_Dev", "Device");
    relabel("ExecuteMenu/M_Exec_Reset/M_Exec_Reset_CC", "Command Converter");
}

void build_rows()
{
    const gui_menu_table *sim = gui_sim_menu_table();
    rows.assign(sim->rows, sim->rows + sim->count);
    // A changed row takes the place of the simulator's row of that name;
    // the rows the simulator has not (the breakpoint kinds) come after.
    for (const gui_menu_row &c : changed_rows) {
        bool found = false;
        for (gui_menu_row &r : rows)
            if (strcmp(r.name, c.name) == 0) {
                r = c;
                found = true;
            }
        if (!found)
            rows.push_back(c);
    }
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

// COFF files are ".cld", every other kind ".lod" (no ELF).
constexpr gui_save_ext_row hw_save_exts[] = {{.kind = file_coff, .ext = ".cld"}};

} // namespace

const gui_dialog_variant hw_dialog_variant = {
    .save_exts = hw_save_exts,
    .save_ext_count = 1,
    .save_ext_other = ".lod",
    .display_access_modes = false,
};

void hw_gui_install_menus()
{
    gui_dialog_variant_in_use = &hw_dialog_variant;
    hw_register_dialog_resources();
    if (rows.empty())
        build_rows();
    gui_install_menu_table(&table);
    gui_install_device_pref_ops(&device_pref_ops);
}
