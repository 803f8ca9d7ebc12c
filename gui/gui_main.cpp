// The main window: its menus and palette as one command table, the
// dispatcher that turns a chosen command into a line, a chooser, a dialog
// or a front-end action, the preparation of the menus, and the greying of
// everything but Stop and Quit while the front end is busy.
#include "gui/gui_main.h"

#include <cstring>
#include <string>
#include <vector>

#include "gui/gui_choose_actions.h"
#include "gui/gui_dialogs.h"
#include "gui/gui_exec.h"
#include "gui/gui_prefs.h"
#include "gui/gui_registry.h"
#include "gui/gui_start.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/device.h"
#include "platform/kit/kit_loop.h"
#include "platform/kit/kit_menu.h"

// Builds the main window and ties its menus and palette to a table in which a row's position is
// its command identifier. gui_register_menu_commands hands the row names to the kit together with
// gui_menu_dispatch, which takes a position and runs that row's line, chooser or action. The table
// pointer, the window pointer and main_open are shared by everything below. Opening sets the
// window pointer early and main_open late; closing clears both before the window is destroyed.
int main_open;

namespace {

// Set as soon as the window is loaded, while main_open is still 0, so the preparation steps here
// can already use it. Callers elsewhere go through gui_main_window, which also tests main_open.
kit_window *main_win;

// Gives the break request the plain signature an act row needs; the Stop menu item and the Stop
// palette button share it.
void stop_run() { gui_user_break(); }
void quit_asked() { gui_confirm_quit(); }

// The newest line of the history again, as typed.
void repeat_line()
{
    // The line runs from a local copy, so a change to the history while it runs cannot alter the
    // text being executed. An empty newest entry means there is nothing to repeat.
    char line[cmd_edit_max];
    snprintf(line, sizeof line, "%s", cmd_history[0]);
    if (line[0])
        gui_run_checked_line(line);
}

// An act takes no arguments, so the file format is fixed inside a lambda. Having no captures, the
// lambda converts to a plain function pointer, and that can stand in the constexpr table.
constexpr void (*save_mem_coff)() = [] { gui_open_save_mem_dialog(file_coff); };
constexpr void (*save_mem_elf)() = [] { gui_open_save_mem_dialog(file_elf); };
constexpr void (*save_mem_omf)() = [] { gui_open_save_mem_dialog(file_omf); };

// The rows in command-identifier order.
//   name                           line / chooser / action
constexpr gui_menu_row menu_rows[] = {
    {.name = "M_File_Path_Set",        .choose = gui_choose_path_set, .kind = file_dir, .open = 1},
    {.name = "M_File_Path_Add",        .choose = gui_choose_path_add, .kind = file_dir, .open = 1},
    {.name = "M_File_Path_Clear",      .line = "path -"},
    {.name = "M_File_Load_COFF",       .act = gui_open_load_coff_dialog},
    {.name = "M_File_Load_ELF",        .act = gui_open_load_elf_dialog},
    {.name = "M_File_Load_OMF",        .choose = gui_choose_load, .kind = file_omf, .open = 1},
    {.name = "M_File_Load_State",      .choose = gui_choose_load_state, .kind = file_sim_state, .open = 1},
    {.name = "M_File_Save_COFF",       .act = save_mem_coff},
    {.name = "M_File_Save_ELF",        .act = save_mem_elf},
    {.name = "M_File_Save_OMF",        .act = save_mem_omf},
    {.name = "M_File_Save_State",      .choose = gui_choose_save_state, .kind = file_sim_state, .open = 0},
    {.name = "M_File_Input_Open",      .act = gui_open_input_open_dialog},
    {.name = "M_File_Input_Pin",       .act = gui_open_input_pin_dialog},
    {.name = "M_File_Input_Addr",      .act = gui_open_input_addr_dialog},
    {.name = "M_File_Input_Close",     .act = gui_open_input_close_dialog},
    {.name = "M_File_Output_Open",     .act = gui_open_output_open_dialog},
    {.name = "M_File_Output_Close",    .act = gui_open_output_close_dialog},
    {.name = "M_File_Streams_Enable",  .line = "streams e"},
    {.name = "M_File_Streams_Disable", .line = "streams d"},
    {.name = "M_File_Redir_Stream",    .act = gui_open_redir_stream_dialog},
    {.name = "M_File_Redir_Off",       .act = gui_open_redir_off_dialog},
    {.name = "M_File_Log_Cmd",         .choose = gui_choose_log_commands, .kind = file_macro, .open = 0},
    {.name = "M_File_Log_Session",     .choose = gui_choose_log_session, .kind = file_log, .open = 0},
    {.name = "M_File_Log_Profile",     .choose = gui_choose_log_profile, .kind = file_log, .open = 0},
    {.name = "M_File_Log_Header",      .line = "log v"},
    {.name = "M_File_Log_Close",       .act = gui_open_log_close_dialog},
    {.name = "M_File_Macro",           .choose = gui_choose_macro, .kind = file_macro, .open = 1},
    {.name = "M_File_About",           .act = gui_about},
    {.name = "M_File_Pref",            .act = gui_prefs_dialog},
    {.name = "M_File_Quit",            .act = quit_asked},
    {.name = "M_Disp_Active",          .line = "display"},
    {.name = "M_Disp_Mem",             .act = gui_open_disp_mem_dialog},
    {.name = "M_Disp_Reg",             .act = gui_open_disp_reg_dialog},
    {.name = "M_Disp_Stack",           .line = "help stack"},
    {.name = "M_Disp_Version",         .line = "display v"},
    {.name = "M_Disp_Off",             .line = "display off"},
    {.name = "M_Disp_Disasm_PC",       .line = "disassemble"},
    {.name = "M_Disp_Disasm_Mem",      .act = gui_open_disassemble_dialog},
    {.name = "M_Disp_Hist",            .line = "history"},
    {.name = "M_Disp_List",            .act = gui_open_list_file_dialog},
    {.name = "M_Disp_Eval",            .act = gui_open_evaluate_dialog},
    {.name = "M_Disp_Where",           .act = gui_open_where_dialog},
    {.name = "M_Disp_Radix",           .line = "radix"},
    {.name = "M_Disp_Device",          .line = "device"},
    {.name = "M_Disp_Path",            .line = "path"},
    {.name = "M_Disp_Input",           .line = "input"},
    {.name = "M_Disp_Output",          .line = "output"},
    {.name = "M_Disp_Redir",           .line = "redirect"},
    {.name = "M_Disp_Streams",         .line = "streams"},
    {.name = "M_Disp_Log",             .line = "log"},
    {.name = "M_Disp_Break",           .line = "break"},
    {.name = "M_Disp_Watch_Show",      .line = "watch"},
    {.name = "M_Disp_Watch_Add",       .act = gui_open_add_watch_dialog},
    {.name = "M_Disp_Watch_Off",       .act = gui_open_watch_off_dialog},
    {.name = "M_Disp_Type",            .act = gui_open_type_dialog},
    {.name = "M_Disp_More_On",         .line = "more"},
    {.name = "M_Disp_More_Off",        .line = "more off"},
    {.name = "M_Disp_View_Reg",        .line = "view r"},
    {.name = "M_Disp_View_Asm",        .line = "view a"},
    {.name = "M_Disp_View_Src",        .line = "view s"},
    {.name = "M_Mod_Register",         .act = gui_open_change_reg_dialog},
    {.name = "M_Mod_Memory",           .act = gui_open_change_mem_dialog},
    {.name = "M_Mod_Copy",             .act = gui_open_copy_mem_dialog},
    {.name = "M_Mod_Radix_Def",        .act = gui_open_set_def_radix_dialog},
    {.name = "M_Mod_Radix_Disp",       .act = gui_open_set_radix_dialog},
    {.name = "M_Mod_Dev_Def",          .act = gui_open_set_device_dialog},
    {.name = "M_Mod_Dev_Conf",         .act = gui_open_device_dialog},
    {.name = "M_Mod_Up",               .act = gui_open_up_dialog},
    {.name = "M_Mod_Down",             .act = gui_open_down_dialog},
    {.name = "M_Exec_Go",              .act = gui_open_go_dialog},
    {.name = "M_Exec_Step",            .act = gui_open_step_dialog},
    {.name = "M_Exec_Trace",           .act = gui_open_trace_dialog},
    {.name = "M_Exec_Next",            .act = gui_open_next_dialog},
    {.name = "M_Exec_Finish",          .line = "finish"},
    {.name = "M_Exec_Until",           .act = gui_open_until_dialog},
    {.name = "M_Exec_Break_Set",       .act = gui_open_set_break_dialog},
    {.name = "M_Exec_Break_Clear",     .act = gui_open_clear_break_dialog},
    {.name = "M_Exec_Break_Enable",    .act = gui_open_enable_break_dialog},
    {.name = "M_Exec_Break_Disable",   .act = gui_open_disable_break_dialog},
    {.name = "M_Exec_Wait",            .act = gui_open_wait_dialog},
    {.name = "M_Exec_Stop",            .act = stop_run},
    {.name = "M_Exec_Reset_State",     .line = "reset s"},
    {.name = "M_Exec_Reset_System"},
    {.name = "M_Exec_Reset_Dev",       .act = gui_open_reset_dialog},
    {.name = "M_Exec_Reset_CC"},
    {.name = "M_Win_Asm",              .line = "wasm"},
    {.name = "M_Win_Source",           .line = "wsource"},
    {.name = "M_Win_Reg",              .act = gui_open_register_win_dialog},
    {.name = "M_Win_Mem",              .act = gui_open_memory_win_dialog},
    {.name = "M_Win_Stack",            .line = "wstack"},
    {.name = "M_Win_Calls",            .line = "wcalls"},
    {.name = "M_Win_List",             .choose = gui_choose_list_file, .kind = file_list, .open = 1},
    {.name = "M_Win_Watch",            .act = gui_open_watch_win_dialog},
    {.name = "M_Win_Input",            .line = "winput"},
    {.name = "M_Win_Output",           .line = "woutput"},
    {.name = "M_Win_Breakpoints",      .line = "wbreakpoint"},
    {.name = "M_Win_Cmd",              .line = "wcommand"},
    {.name = "M_Win_Session",          .line = "wsession"},
    {.name = "M_Win_Tile",             .act = gui_tile_windows},
    {.name = "M_Win_Cascade",          .act = gui_cascade_windows},
    {.name = "M_Help_Help",            .act = gui_help_help},
    {.name = "Palette_Go",             .line = "go"},
    {.name = "Palette_Stop",           .act = stop_run},
    {.name = "Palette_Step",           .line = "step"},
    {.name = "Palette_Next",           .line = "next"},
    {.name = "Palette_Finish",         .line = "finish"},
    {.name = "Palette_Device",         .act = gui_open_set_device_dialog},
    {.name = "Palette_Repeat",         .act = repeat_line},
    {.name = "Palette_Reset",          .line = "reset d"},
};
constexpr int menu_row_count = int(sizeof menu_rows / sizeof menu_rows[0]);
// Inserting or dropping a row shifts the identifier of every row after it. This check catches a
// changed count but not two rows that swapped places. Rows without an action, such as
// M_Exec_Reset_System, still hold their position.
static_assert(menu_row_count == 109);

void prepare_sim_menus();

const gui_menu_table sim_menu_table = {.rows = menu_rows, .count = menu_row_count, .prepare = prepare_sim_menus};
// Not null at any time: it starts at the simulator's table, and gui_install_menu_table falls back
// to that table. The readers below therefore use it without a check.
const gui_menu_table *menu_table = &sim_menu_table;

// The command names for the kit's command space, in identifier order.
const char *const *command_names()
{
    // Static, so that the array outlives the call. A later call refills it and may move it, so a
    // pointer from an earlier call must not be kept. The strings themselves belong to the table's
    // rows.
    static std::vector<const char *> names;
    names.clear();
    for (int i = 0; i < menu_table->count; i++)
        names.push_back(menu_table->rows[i].name);
    return names.data();
}

//                core id  main and About  splash and quit box
struct family_row {
    uint32_t core_id;
    const char *word;
    // Differs from word only for core id 714, which is "dogwood" in the main window and "elder" on
    // the splash.
    const char *splash_word;
};
constexpr family_row family_words[] = {
    {.core_id = 709, .word = "alder",    .splash_word = "alder"},
    {.core_id = 710, .word = "hazel",    .splash_word = "hazel"},
    {.core_id = 711, .word = "birch",    .splash_word = "birch"},
    {.core_id = 712, .word = "cedar",    .splash_word = "cedar"},
    {.core_id = 713, .word = "ginkgo",   .splash_word = "ginkgo"},
    {.core_id = 714, .word = "dogwood",  .splash_word = "elder"},
    {.core_id = 715, .word = "ironwood", .splash_word = "ironwood"},
};

kit_item *menu_item(const char *path) { return gui_menu_item(path); }

// Runs once for each opening, on freshly loaded menus. The window setting's changes come first,
// then those of the installed table, whose prepare may be null.
void prepare_menus()
{
    // Tile and Cascade arrange windows inside the main window, so they go when the windows are not
    // held there.
    if (!kit_get_settings().mdi) {
        kit_item_remove(menu_item("WinMenu/M_Win_Tile"));
        kit_item_remove(menu_item("WinMenu/M_Win_Cascade"));
    } else {
        // Only the label changes. The item keeps its name, so the M_File_Quit row and the busy
        // test on that name still apply.
        kit_item_set_label(menu_item("FileMenu/M_File_Quit"), "Exit", 'x');
    }
    if (menu_table->prepare)
        menu_table->prepare();
}

// Takes out of the menus what the simulator does not offer. Only items are removed, not table
// rows, so the command identifiers stay as they are.
void prepare_sim_menus()
{
    kit_item_remove(menu_item("CCMenu"));
    kit_item_remove(menu_item("ExecuteMenu/M_Exec_Break/M_Exec_Break_SW"));
    kit_item_remove(menu_item("ExecuteMenu/M_Exec_Break/M_Exec_Break_HW"));
    kit_item_remove(menu_item("ExecuteMenu/M_Exec_Reset/M_Exec_Reset_System"));
    kit_item_remove(menu_item("ExecuteMenu/M_Exec_Reset/M_Exec_Reset_CC"));
    // The simulator always has its profiler, so "log p" stays offered.
}

int main_window_note(kit_window *w, const kit_note *note)
{
    if (note->kind == kit_note_close_request) {
        // Quitting closes the window; any other answer keeps it.
        gui_confirm_quit();
        // The request counts as handled whatever the user answers, because the quit question
        // itself decides whether the window goes.
        return 1;
    }
    if (kit_get_settings().mdi)
        return gui_main_notify(w, note);
    return 0;
}

} // namespace

const gui_menu_row *gui_menu_rows() { return menu_table->rows; }
int gui_menu_row_count() { return menu_table->count; }
const gui_menu_table *gui_sim_menu_table() { return &sim_menu_table; }
// Only swaps the pointer. Names already registered and menus already prepared stay as they were,
// so a table has to be installed before the main window opens to take full effect.
void gui_install_menu_table(const gui_menu_table *table) { menu_table = table ? table : &sim_menu_table; }

kit_item *gui_menu_item(const char *path)
{
    // Looks in main_win and not in gui_main_window(), which still returns nullptr while
    // prepare_menus is running.
    return kit_try_find(main_win, (std::string("Main_Menu_Bar/") + path).c_str());
}

// The first row with a matching id wins: 714 gives "dogwood" with splash 0 and "elder" with splash
// 1. An unknown id gives an empty string, so callers can append the result without a test.
const char *gui_family_word(uint32_t core_id, int splash)
{
    for (const family_row &r : family_words)
        if (r.core_id == core_id)
            return splash ? r.splash_word : r.word;
    return "";
}

kit_window *gui_main_window() { return main_open ? main_win : nullptr; }
kit_item *gui_main_view() { return kit_try_find(gui_main_window(), "Main_View"); }

// The names and the count must come from the same table, as the kit reads that many entries from
// the array.
void gui_register_menu_commands() { kit_commands_register(command_names(), menu_table->count, gui_menu_dispatch); }

// Tries line, then choose, then act, and runs the first one set. Identifier 2, for example, is
// M_File_Path_Clear and runs "path -". An identifier outside the table, or a row with nothing set,
// gives 0.
int gui_menu_dispatch(int id)
{
    if (id < 0 || id >= menu_table->count)
        return 0;
    const gui_menu_row &r = menu_table->rows[id];
    if (r.line) {
        // The check leaves the line's tokens as a typed line's would be;
        // a refused line still runs and reports its own error.
        gui_check_line(r.line);
        gui_execute_command(r.line);
        return 1;
    }
    if (r.choose) {
        gui_choose_file(r.choose, r.kind, r.open);
        // The 1 says that the row has an action, not that a file was chosen.
        return 1;
    }
    if (r.act) {
        r.act();
        return 1;
    }
    return 0;
}

void gui_open_main_window()
{
    // A second call while the window exists does nothing, so there is never more than one main
    // window.
    if (main_win)
        return;
    kit_window *w = kit_load("Main");
    if (!w)
        return;
    // Must precede prepare_menus, whose item lookups start from this pointer.
    main_win = w;
    auto *rec = new gui_window_rec;
    rec->kind = win_main;
    // The main window belongs to no device and carries no window number, hence -1 in both fields.
    rec->device = -1;
    rec->number = -1;
    rec->set_busy = gui_main_set_busy;
    rec->close = gui_main_close;
    gui_attach_window(w, rec);
    kit_window_set_handler(w, main_window_note);
    prepare_menus();
    gui_register_menu_commands();
    // Core id 711 gives "Zuzbirch". Without a current device type the id is 0, which matches no
    // family row, and the title is just "Zuz".
    kit_window_set_title(w, std::string("Zuz") + gui_family_word(cur_dev_type ? cur_dev_type->core_id : 0, 0));
    kit_window_place(w, kit_place_at, nullptr, 11, 11);
    // Set before the window is shown, so that code reached while showing it already gets the
    // window from gui_main_window.
    main_open = 1;
    kit_window_show(w);
}

void gui_main_close(kit_window *w)
{
    // Ignores a null window and any window other than the main one, so a repeated close is
    // harmless.
    if (!w || w != main_win)
        return;
    gui_free_window_record(gui_window_record(w));
    // Empties the command space while the window still exists, so that no menu command is left
    // pointing at the dispatcher.
    kit_commands_register(nullptr, 0, nullptr);
    // Cleared before the destruction, so that a size note arriving during it fails the window test
    // in gui_main_notify. It also lets gui_open_main_window build a new window later.
    main_win = nullptr;
    main_open = 0;
    kit_window_destroy(w);
}

void gui_main_set_busy(kit_window *w, int busy)
{
    kit_item *bar = kit_try_find(w, "Main_Menu_Bar");
    if (!bar)
        return;
    for (kit_item *menu : bar->children) {
        // The menus holding Quit and Stop must stay open to the user during a run. The others are
        // greyed as a whole, which needs no walk through their items.
        bool keeps_live = menu->name == "FileMenu" || menu->name == "ExecuteMenu";
        if (!keeps_live) {
            kit_item_enable(menu, !busy);
            continue;
        }
        kit_item_enable(menu, true);
        // Works on direct children only: a submenu such as M_Exec_Break is greyed as one item.
        // When busy is 0 every item becomes available again, Stop included.
        for (kit_item *item : menu->children)
            kit_item_enable(item, !busy || item->name == "M_Exec_Stop" || item->name == "M_File_Quit");
    }
    // The palette is optional; without one only the menu bar changes.
    if (kit_item *palette = kit_try_find(w, "Win_Palette"))
        for (kit_item *button : palette->children)
            kit_item_enable(button, !busy || button->name == "Palette_Stop");
    kit_item_redraw(bar);
}

int gui_main_notify(kit_window *w, const kit_note *note)
{
    // Notes for another window, or of another kind, are left unhandled.
    if (note->kind != kit_note_resized || w != main_win)
        return 0;
    kit_window *active = kit_mdi_active(gui_main_view());
    // The active window is skipped, so the one the user is working in keeps its place while the
    // other Session and Source windows are placed again.
    for (const gui_window_entry &e : gui_list_windows())
        if ((e.rec->kind == win_session || e.rec->kind == win_source) && e.window != active)
            kit_window_place(e.window, kit_place_default);
    return 0;
}
