// Layout tables of the main window (menus, palette, view area, status
// bar), the splash and About dialog, and the List, Input and Output
// windows, with the contract rows of the names the code looks up.
//
//   +--------------------------------------------------------+
//   | Main_Menu_Bar: File Display Modify Execute Window Help |
//   | Win_Palette:   Go Stop Step Next Finish Device ...     |
//   +--------------------------------------------------------+
//   | Main_View: the other windows                           |
//   +--------------------------------------------------------+
//   | StatusBar                                              |
//   +--------------------------------------------------------+
#include "gui/gui_resources.h"

#include "platform/kit/kit_layout.h"

namespace {

// Size from which the top-level rectangles of main_items and the Main resource are worked out. The
// rows stack without gap or overlap: the menu bar covers y 0 to 20, the palette 20 to 48,
// Main_View starts at 48 and is 740 - 68 = 672 high, and the status bar takes 720 to 740. The 68
// is the sum of the bar heights, 20 + 28 + 20, so a new bar height must also go into the 48 and
// the 68. Palette buttons count from the palette's own corner, 56 wide and 58 apart.
constexpr int main_w = 1000, main_h = 740;

//  depth name                       kind            label / rect
constexpr kit_item_def main_items[] = {
    {.depth = 0, .name = "Main_Menu_Bar", .kind = kit_menu_bar, .rect = {0, 0, main_w, 20}, .anchors = kit_anchor_left | kit_anchor_top | kit_anchor_right},
    {.depth = 1, .name = "FileMenu", .kind = kit_menu, .label = "File", .mnemonic = 'f'},
    {.depth = 2, .name = "M_File_Path", .kind = kit_menu, .label = "Path"},
    {.depth = 3, .name = "M_File_Path_Set", .kind = kit_menu_item, .label = "Set..."},
    {.depth = 3, .name = "M_File_Path_Add", .kind = kit_menu_item, .label = "Add..."},
    {.depth = 3, .name = "M_File_Path_Clear", .kind = kit_menu_item, .label = "Clear"},
    {.depth = 2, .name = "M_File_Load", .kind = kit_menu, .label = "Load"},
    {.depth = 3, .name = "M_File_Load_COFF", .kind = kit_menu_item, .label = "COFF..."},
    {.depth = 3, .name = "M_File_Load_ELF", .kind = kit_menu_item, .label = "ELF..."},
    {.depth = 3, .name = "M_File_Load_OMF", .kind = kit_menu_item, .label = "OMF..."},
    {.depth = 3, .name = "M_File_Load_State", .kind = kit_menu_item, .label = "State..."},
    {.depth = 2, .name = "M_File_Save", .kind = kit_menu, .label = "Save"},
    {.depth = 3, .name = "M_File_Save_COFF", .kind = kit_menu_item, .label = "COFF..."},
    {.depth = 3, .name = "M_File_Save_ELF", .kind = kit_menu_item, .label = "ELF..."},
    {.depth = 3, .name = "M_File_Save_OMF", .kind = kit_menu_item, .label = "OMF..."},
    {.depth = 3, .name = "M_File_Save_State", .kind = kit_menu_item, .label = "State..."},
    {.depth = 2, .name = "M_File_Input", .kind = kit_menu, .label = "Input"},
    {.depth = 3, .name = "M_File_Input_Open", .kind = kit_menu_item, .label = "Open..."},
    {.depth = 3, .name = "M_File_Input_Pin", .kind = kit_menu_item, .label = "Pin..."},
    {.depth = 3, .name = "M_File_Input_Addr", .kind = kit_menu_item, .label = "Address..."},
    {.depth = 3, .name = "M_File_Input_Close", .kind = kit_menu_item, .label = "Close..."},
    {.depth = 2, .name = "M_File_Output", .kind = kit_menu, .label = "Output"},
    {.depth = 3, .name = "M_File_Output_Open", .kind = kit_menu_item, .label = "Open..."},
    {.depth = 3, .name = "M_File_Output_Close", .kind = kit_menu_item, .label = "Close..."},
    {.depth = 2, .name = "M_File_Streams", .kind = kit_menu, .label = "Streams"},
    {.depth = 3, .name = "M_File_Streams_Enable", .kind = kit_menu_item, .label = "Enable"},
    {.depth = 3, .name = "M_File_Streams_Disable", .kind = kit_menu_item, .label = "Disable"},
    {.depth = 3, .name = "M_File_Redir_Stream", .kind = kit_menu_item, .label = "Redirect..."},
    {.depth = 3, .name = "M_File_Redir_Off", .kind = kit_menu_item, .label = "Redirect Off..."},
    {.depth = 2, .name = "M_File_Log", .kind = kit_menu, .label = "Log"},
    {.depth = 3, .name = "M_File_Log_Cmd", .kind = kit_menu_item, .label = "Commands..."},
    {.depth = 3, .name = "M_File_Log_Session", .kind = kit_menu_item, .label = "Session..."},
    {.depth = 3, .name = "M_File_Log_Profile", .kind = kit_menu_item, .label = "Profile..."},
    {.depth = 3, .name = "M_File_Log_Header", .kind = kit_menu_item, .label = "Status Line"},
    {.depth = 3, .name = "M_File_Log_Close", .kind = kit_menu_item, .label = "Close..."},
    {.depth = 2, .name = "M_File_Macro", .kind = kit_menu_item, .label = "Macro...", .mnemonic = 'm'},
    {.depth = 2, .name = "M_File_About", .kind = kit_menu_item, .label = "About...", .mnemonic = 'a'},
    {.depth = 2, .name = "M_File_Pref", .kind = kit_menu_item, .label = "Preferences...", .mnemonic = 'p'},
    {.depth = 2, .name = "M_File_Quit", .kind = kit_menu_item, .label = "Quit", .mnemonic = 'q'},
    {.depth = 1, .name = "DisplayMenu", .kind = kit_menu, .label = "Display", .mnemonic = 'd'},
    {.depth = 2, .name = "M_Disp_Active", .kind = kit_menu_item, .label = "Active"},
    {.depth = 2, .name = "M_Disp_Mem", .kind = kit_menu_item, .label = "Memory..."},
    {.depth = 2, .name = "M_Disp_Reg", .kind = kit_menu_item, .label = "Registers..."},
    {.depth = 2, .name = "M_Disp_Stack", .kind = kit_menu_item, .label = "Stack"},
    {.depth = 2, .name = "M_Disp_Version", .kind = kit_menu_item, .label = "Version"},
    {.depth = 2, .name = "M_Disp_Off", .kind = kit_menu_item, .label = "Off"},
    {.depth = 2, .name = "M_Disp_Disasm", .kind = kit_menu, .label = "Disassemble"},
    {.depth = 3, .name = "M_Disp_Disasm_PC", .kind = kit_menu_item, .label = "At PC"},
    {.depth = 3, .name = "M_Disp_Disasm_Mem", .kind = kit_menu_item, .label = "Memory..."},
    {.depth = 2, .name = "M_Disp_Hist", .kind = kit_menu_item, .label = "History"},
    {.depth = 2, .name = "M_Disp_List", .kind = kit_menu_item, .label = "List..."},
    {.depth = 2, .name = "M_Disp_Eval", .kind = kit_menu_item, .label = "Evaluate..."},
    {.depth = 2, .name = "M_Disp_Where", .kind = kit_menu_item, .label = "Where..."},
    {.depth = 2, .name = "M_Disp_Settings", .kind = kit_menu, .label = "Settings"},
    {.depth = 3, .name = "M_Disp_Radix", .kind = kit_menu_item, .label = "Radix"},
    {.depth = 3, .name = "M_Disp_Device", .kind = kit_menu_item, .label = "Devices"},
    {.depth = 3, .name = "M_Disp_Path", .kind = kit_menu_item, .label = "Path"},
    {.depth = 3, .name = "M_Disp_Input", .kind = kit_menu_item, .label = "Inputs"},
    {.depth = 3, .name = "M_Disp_Output", .kind = kit_menu_item, .label = "Outputs"},
    {.depth = 3, .name = "M_Disp_Redir", .kind = kit_menu_item, .label = "Redirections"},
    {.depth = 3, .name = "M_Disp_Streams", .kind = kit_menu_item, .label = "Streams"},
    {.depth = 3, .name = "M_Disp_Log", .kind = kit_menu_item, .label = "Logs"},
    {.depth = 3, .name = "M_Disp_Break", .kind = kit_menu_item, .label = "Breakpoints"},
    {.depth = 2, .name = "M_Disp_Watch", .kind = kit_menu, .label = "Watch"},
    {.depth = 3, .name = "M_Disp_Watch_Show", .kind = kit_menu_item, .label = "Show"},
    {.depth = 3, .name = "M_Disp_Watch_Add", .kind = kit_menu_item, .label = "Add..."},
    {.depth = 3, .name = "M_Disp_Watch_Off", .kind = kit_menu_item, .label = "Off..."},
    {.depth = 2, .name = "M_Disp_Type", .kind = kit_menu_item, .label = "Type..."},
    {.depth = 2, .name = "M_Disp_More", .kind = kit_menu, .label = "More"},
    {.depth = 3, .name = "M_Disp_More_On", .kind = kit_menu_item, .label = "On"},
    {.depth = 3, .name = "M_Disp_More_Off", .kind = kit_menu_item, .label = "Off"},
    {.depth = 2, .name = "M_Disp_View", .kind = kit_menu, .label = "View"},
    {.depth = 3, .name = "M_Disp_View_Reg", .kind = kit_menu_item, .label = "Registers"},
    {.depth = 3, .name = "M_Disp_View_Asm", .kind = kit_menu_item, .label = "Assembly"},
    {.depth = 3, .name = "M_Disp_View_Src", .kind = kit_menu_item, .label = "Source"},
    {.depth = 1, .name = "ModifyMenu", .kind = kit_menu, .label = "Modify", .mnemonic = 'm'},
    {.depth = 2, .name = "M_Mod_Register", .kind = kit_menu_item, .label = "Register..."},
    {.depth = 2, .name = "M_Mod_Memory", .kind = kit_menu_item, .label = "Memory..."},
    {.depth = 2, .name = "M_Mod_Copy", .kind = kit_menu_item, .label = "Copy Memory..."},
    {.depth = 2, .name = "M_Mod_Radix", .kind = kit_menu, .label = "Radix"},
    {.depth = 3, .name = "M_Mod_Radix_Def", .kind = kit_menu_item, .label = "Default..."},
    {.depth = 3, .name = "M_Mod_Radix_Disp", .kind = kit_menu_item, .label = "Display..."},
    {.depth = 2, .name = "M_Mod_Dev", .kind = kit_menu, .label = "Device"},
    {.depth = 3, .name = "M_Mod_Dev_Def", .kind = kit_menu_item, .label = "Current..."},
    {.depth = 3, .name = "M_Mod_Dev_Conf", .kind = kit_menu_item, .label = "Configure..."},
    {.depth = 2, .name = "M_Mod_Up", .kind = kit_menu_item, .label = "Up..."},
    {.depth = 2, .name = "M_Mod_Down", .kind = kit_menu_item, .label = "Down..."},
    {.depth = 1, .name = "ExecuteMenu", .kind = kit_menu, .label = "Execute", .mnemonic = 'e'},
    {.depth = 2, .name = "M_Exec_Go", .kind = kit_menu_item, .label = "Go..."},
    {.depth = 2, .name = "M_Exec_Step", .kind = kit_menu_item, .label = "Step..."},
    {.depth = 2, .name = "M_Exec_Trace", .kind = kit_menu_item, .label = "Trace..."},
    {.depth = 2, .name = "M_Exec_Next", .kind = kit_menu_item, .label = "Next..."},
    {.depth = 2, .name = "M_Exec_Finish", .kind = kit_menu_item, .label = "Finish"},
    {.depth = 2, .name = "M_Exec_Until", .kind = kit_menu_item, .label = "Until..."},
    {.depth = 2, .name = "M_Exec_Break", .kind = kit_menu, .label = "Breakpoints", .mnemonic = 'b'},
    {.depth = 3, .name = "M_Exec_Break_Set", .kind = kit_menu_item, .label = "Set...", .mnemonic = 's'},
    {.depth = 3, .name = "M_Exec_Break_Clear", .kind = kit_menu_item, .label = "Clear..."},
    {.depth = 3, .name = "M_Exec_Break_Enable", .kind = kit_menu_item, .label = "Enable..."},
    {.depth = 3, .name = "M_Exec_Break_Disable", .kind = kit_menu_item, .label = "Disable..."},
    {.depth = 3, .name = "M_Exec_Break_SW", .kind = kit_menu_item, .label = "Software"},
    {.depth = 3, .name = "M_Exec_Break_HW", .kind = kit_menu_item, .label = "Hardware"},
    {.depth = 2, .name = "M_Exec_Wait", .kind = kit_menu_item, .label = "Wait..."},
    {.depth = 2, .name = "M_Exec_Stop", .kind = kit_menu_item, .label = "Stop", .mnemonic = 's'},
    {.depth = 2, .name = "M_Exec_Reset", .kind = kit_menu, .label = "Reset"},
    {.depth = 3, .name = "M_Exec_Reset_State", .kind = kit_menu_item, .label = "State"},
    {.depth = 3, .name = "M_Exec_Reset_System", .kind = kit_menu_item, .label = "System"},
    {.depth = 3, .name = "M_Exec_Reset_Dev", .kind = kit_menu_item, .label = "Device..."},
    {.depth = 3, .name = "M_Exec_Reset_CC", .kind = kit_menu_item, .label = "Cycle Counter"},
    {.depth = 1, .name = "CCMenu", .kind = kit_menu, .label = "Converter", .mnemonic = 'c'},
    {.depth = 2, .name = "M_CC_CLoad", .kind = kit_menu_item, .label = "Load..."},
    {.depth = 2, .name = "M_CC_CChange", .kind = kit_menu_item, .label = "Change..."},
    {.depth = 2, .name = "M_CC_CDisplay", .kind = kit_menu_item, .label = "Display..."},
    {.depth = 2, .name = "M_CC_CSave", .kind = kit_menu_item, .label = "Save..."},
    {.depth = 2, .name = "M_CC_CGo", .kind = kit_menu_item, .label = "Go..."},
    {.depth = 2, .name = "M_CC_CStep", .kind = kit_menu_item, .label = "Step..."},
    {.depth = 2, .name = "M_CC_CTrace", .kind = kit_menu_item, .label = "Trace..."},
    {.depth = 2, .name = "M_CC_CForce", .kind = kit_menu_item, .label = "Force..."},
    {.depth = 1, .name = "WinMenu", .kind = kit_menu, .label = "Window", .mnemonic = 'w'},
    {.depth = 2, .name = "M_Win_Asm", .kind = kit_menu_item, .label = "Assembly"},
    {.depth = 2, .name = "M_Win_Source", .kind = kit_menu_item, .label = "Source"},
    {.depth = 2, .name = "M_Win_Reg", .kind = kit_menu_item, .label = "Registers..."},
    {.depth = 2, .name = "M_Win_Mem", .kind = kit_menu_item, .label = "Memory..."},
    {.depth = 2, .name = "M_Win_Stack", .kind = kit_menu_item, .label = "Stack"},
    {.depth = 2, .name = "M_Win_Calls", .kind = kit_menu_item, .label = "Calls"},
    {.depth = 2, .name = "M_Win_List", .kind = kit_menu_item, .label = "List..."},
    {.depth = 2, .name = "M_Win_Watch", .kind = kit_menu_item, .label = "Watch..."},
    {.depth = 2, .name = "M_Win_Input", .kind = kit_menu_item, .label = "Input"},
    {.depth = 2, .name = "M_Win_Output", .kind = kit_menu_item, .label = "Output"},
    {.depth = 2, .name = "M_Win_Breakpoints", .kind = kit_menu_item, .label = "Breakpoints"},
    {.depth = 2, .name = "M_Win_Cmd", .kind = kit_menu_item, .label = "Command"},
    {.depth = 2, .name = "M_Win_Session", .kind = kit_menu_item, .label = "Session"},
    {.depth = 2, .name = "M_Win_Tile", .kind = kit_menu_item, .label = "Tile"},
    {.depth = 2, .name = "M_Win_Cascade", .kind = kit_menu_item, .label = "Cascade"},
    {.depth = 1, .name = "HelpMenu", .kind = kit_menu, .label = "Help", .mnemonic = 'h'},
    {.depth = 2, .name = "M_Help_Help", .kind = kit_menu_item, .label = "Help..."},
    {.depth = 0, .name = "Win_Palette", .kind = kit_palette, .rect = {0, 20, main_w, 28}, .anchors = kit_anchor_left | kit_anchor_top | kit_anchor_right},
    {.depth = 1, .name = "Palette_Go", .kind = kit_button, .label = "Go", .rect = {2, 2, 56, 24}},
    {.depth = 1, .name = "Palette_Stop", .kind = kit_button, .label = "Stop", .rect = {60, 2, 56, 24}},
    {.depth = 1, .name = "Palette_Step", .kind = kit_button, .label = "Step", .rect = {118, 2, 56, 24}},
    {.depth = 1, .name = "Palette_Next", .kind = kit_button, .label = "Next", .rect = {176, 2, 56, 24}},
    {.depth = 1, .name = "Palette_Finish", .kind = kit_button, .label = "Finish", .rect = {234, 2, 56, 24}},
    {.depth = 1, .name = "Palette_Device", .kind = kit_button, .label = "Device", .rect = {292, 2, 56, 24}},
    {.depth = 1, .name = "Palette_Repeat", .kind = kit_button, .label = "Repeat", .rect = {350, 2, 56, 24}},
    {.depth = 1, .name = "Palette_Reset", .kind = kit_button, .label = "Reset", .rect = {408, 2, 56, 24}},
    {.depth = 0, .name = "Main_View", .kind = kit_mdi_area, .rect = {0, 48, main_w, main_h - 68}, .anchors = kit_anchor_all},
    {.depth = 0, .name = "StatusBar", .kind = kit_status_bar, .rect = {0, main_h - 20, main_w, 20}, .anchors = kit_anchor_left | kit_anchor_right | kit_anchor_bottom},
};

// The rectangles are worked out by hand for the 360 by 180 of the About resource, so a new dialog
// size means new numbers here. Both labels leave 12 at each side (12 + 336 + 12 = 360), and the
// button is centred, with 140 on either side of its 80. Downwards, the version label ends at 76,
// the credits run from 84 to 132, and the button from 144 to 168, which leaves 12 below. The two
// label rows carry no text of their own; their names are contract rows, so code can find them by
// name.
constexpr kit_item_def about_items[] = {
    {.depth = 0, .name = "About_Version", .kind = kit_label, .rect = {12, 12, 336, 64}},
    {.depth = 0, .name = "About_Credits", .kind = kit_label, .rect = {12, 84, 336, 48}},
    {.depth = 0, .name = "Close", .kind = kit_button, .label = "Close", .rect = {140, 144, 80, 24}, .role = kit_role_close},
};

// The single view covers the whole 480 by 300 of the List resource and is anchored on all sides,
// so these two sizes have to be changed together. No initial text is given: gui_list_open finds
// the view by the name List_Text, keeps it in the window record as main_item, and clears it before
// it loads a file. A new name would therefore have to go into that lookup and into the contract
// row as well. The read-only flag fits a window that shows a file and has no path for writing it
// back.
constexpr kit_item_def list_items[] = {
    {.depth = 0, .name = "List_Text", .kind = kit_text_view, .rect = {0, 0, 480, 300}, .anchors = kit_anchor_all, .flags = kit_flag_read_only},
};

// One column of 400 pixels, one row until the first refresh.
constexpr kit_item_def input_items[] = {
    {.depth = 0, .name = "Input_List", .kind = kit_cells, .rect = {0, 0, 420, 120}, .anchors = kit_anchor_all, .flags = kit_flag_no_select, .value = 1, .init = "400"},
};

// Starts out with the same shape as the Input grid: a column width of 400 given as text in init,
// and a single row. The column is 20 narrower than the 420 of the view, which leaves some room at
// the right-hand edge. The table is separate from input_items because the item name differs, and
// the contract asks for Output_List under the Output resource and Input_List under Input. The
// rectangle repeats the width and height of the Output resource, so a change of one needs the same
// change in the other.
constexpr kit_item_def output_items[] = {
    {.depth = 0, .name = "Output_List", .kind = kit_cells, .rect = {0, 0, 420, 120}, .anchors = kit_anchor_all, .flags = kit_flag_no_select, .value = 1, .init = "400"},
};

// Ties each item table to the name by which its window is loaded, as in kit_load("List") in the
// List window code. Width and height must agree with the rectangles in the item table: Main shares
// main_w and main_h with its items, while the other four repeat plain numbers on both sides. Only
// Main is a window resource; List is declared as a dialog, yet gui_list_open puts it into the main
// view. About gives no minimum size, and its items have no anchors either. The tables have static
// storage, so references to them stay valid for the whole run.
constexpr kit_resource resources[] = {
    {.name = "Main", .kind = kit_res_window, .class_name = "Main", .title = "Zuz", .width = main_w, .height = main_h,
     .min_width = 320, .min_height = 200, .items = main_items},
    {.name = "About", .kind = kit_res_dialog, .class_name = "AboutMainDialog", .title = "About", .width = 360,
     .height = 180, .items = about_items},
    {.name = "List", .kind = kit_res_dialog, .class_name = "List", .title = "List", .width = 480, .height = 300,
     .min_width = 64, .min_height = 48, .items = list_items},
    {.name = "Input", .kind = kit_res_dialog, .class_name = "Input", .title = "Input", .width = 420, .height = 120,
     .min_width = 64, .min_height = 48, .items = input_items},
    {.name = "Output", .kind = kit_res_dialog, .class_name = "Output", .title = "Output", .width = 420, .height = 120,
     .min_width = 64, .min_height = 48, .items = output_items},
};

// Each path joins item names with slashes from depth 0 downwards, so it depends on the order and
// depth of the rows in the item tables. For example, M_File_Log at depth 2 follows FileMenu at
// depth 1, which follows Main_Menu_Bar at depth 0, and this gives
// Main_Menu_Bar/FileMenu/M_File_Log. An item at depth 0, such as StatusBar, is named without a
// prefix. Renaming, moving or changing the kind of a listed item means changing its row here too:
// M_File_Log has to be a menu, but M_File_Quit a menu item. Most menu entries and the palette
// buttons are not listed.
constexpr kit_contract_item contract_items[] = {
    {.resource = "Main", .path = "Main_Menu_Bar", .kind = kit_menu_bar},
    {.resource = "Main", .path = "Main_Menu_Bar/FileMenu", .kind = kit_menu},
    {.resource = "Main", .path = "Main_Menu_Bar/FileMenu/M_File_Log", .kind = kit_menu},
    {.resource = "Main", .path = "Main_Menu_Bar/FileMenu/M_File_Quit", .kind = kit_menu_item},
    {.resource = "Main", .path = "Main_Menu_Bar/ExecuteMenu", .kind = kit_menu},
    {.resource = "Main", .path = "Main_Menu_Bar/ExecuteMenu/M_Exec_Break", .kind = kit_menu},
    {.resource = "Main", .path = "Main_Menu_Bar/ExecuteMenu/M_Exec_Reset", .kind = kit_menu},
    {.resource = "Main", .path = "Main_Menu_Bar/ExecuteMenu/M_Exec_Stop", .kind = kit_menu_item},
    {.resource = "Main", .path = "Main_Menu_Bar/WinMenu", .kind = kit_menu},
    {.resource = "Main", .path = "Main_View", .kind = kit_mdi_area},
    {.resource = "Main", .path = "StatusBar", .kind = kit_status_bar},
    {.resource = "Main", .path = "Win_Palette", .kind = kit_palette},
    {.resource = "About", .path = "Close", .kind = kit_button},
    {.resource = "About", .path = "About_Version", .kind = kit_label},
    {.resource = "About", .path = "About_Credits", .kind = kit_label},
    {.resource = "List", .path = "List_Text", .kind = kit_text_view},
    {.resource = "Input", .path = "Input_List", .kind = kit_cells},
    {.resource = "Output", .path = "Output_List", .kind = kit_cells},
};

} // namespace

// Hands all five resources to the kit in one call. It has to run before a window is loaded by
// name: gui_list_open, for instance, asks the kit for "List" and returns without opening anything
// when it gets no window back. Since the table is added as a whole, a new window of this group
// needs only an item table and a row in resources, with no further call here. The contract rows
// are not registered by this function; they are handed out separately by gui_main_contract_items.
void gui_register_main_resources()
{
    // The name Main stands for the whole table. As the five rows are added together, finding this
    // one means the other four were added with it, and a repeated call leaves the kit as it is
    // instead of adding each name a second time. The test relies on Main staying in this table and
    // on no other table using that name: if the row were renamed without changing the string here,
    // the lookup would no longer recognise an earlier registration, and each call would add the
    // rows again.
    if (!kit_find_resource("Main"))
        kit_add_resources(resources);
}

// Returns a view of the table, not a copy. The caller may keep the span for as long as it likes,
// because the array has static storage, and the elements are const, so they cannot be changed
// through it. The length is taken from the array type, at present 18 rows: 12 for Main, 3 for
// About and one each for List, Input and Output. A row added to the table is therefore seen by
// callers with no count to update. The call does not depend on gui_register_main_resources having
// run.
std::span<const kit_contract_item> gui_main_contract_items() { return contract_items; }
