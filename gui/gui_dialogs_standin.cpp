// STAND-IN, to be replaced by the file, display and redirection dialogs:
// each of these openers reports "Dialog not built yet" and opens nothing.
// The command dialogs are built (gui_dialog.h).
#include "gui/gui_dialogs.h"

#include "gui/fe_output.h"

static void not_built() { gui_report_error("Dialog not built yet"); }

void gui_open_save_mem_dialog(int) { not_built(); }
void gui_open_load_coff_dialog() { not_built(); }
void gui_open_load_elf_dialog() { not_built(); }
void gui_open_input_open_dialog() { not_built(); }
void gui_open_input_pin_dialog() { not_built(); }
void gui_open_input_addr_dialog() { not_built(); }
void gui_open_input_close_dialog() { not_built(); }
void gui_open_output_open_dialog() { not_built(); }
void gui_open_output_close_dialog() { not_built(); }
void gui_open_redir_stream_dialog() { not_built(); }
void gui_open_redir_off_dialog() { not_built(); }
void gui_open_log_close_dialog() { not_built(); }
void gui_open_disp_mem_dialog() { not_built(); }
void gui_open_disp_reg_dialog() { not_built(); }
void gui_open_disassemble_dialog() { not_built(); }
void gui_open_list_file_dialog() { not_built(); }
void gui_open_evaluate_dialog() { not_built(); }
void gui_open_where_dialog() { not_built(); }
