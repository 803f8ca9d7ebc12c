// STAND-IN, to be replaced by the command dialogs: every opener reports
// "Dialog not built yet" and opens nothing.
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
void gui_open_add_watch_dialog() { not_built(); }
void gui_open_watch_off_dialog() { not_built(); }
void gui_open_type_dialog() { not_built(); }
void gui_open_change_reg_dialog() { not_built(); }
void gui_open_change_mem_dialog() { not_built(); }
void gui_open_copy_mem_dialog() { not_built(); }
void gui_open_set_def_radix_dialog() { not_built(); }
void gui_open_set_radix_dialog() { not_built(); }
void gui_open_set_device_dialog() { not_built(); }
void gui_open_device_dialog() { not_built(); }
void gui_open_up_dialog() { not_built(); }
void gui_open_down_dialog() { not_built(); }
void gui_open_go_dialog() { not_built(); }
void gui_open_step_dialog() { not_built(); }
void gui_open_trace_dialog() { not_built(); }
void gui_open_next_dialog() { not_built(); }
void gui_open_until_dialog() { not_built(); }
void gui_open_set_break_dialog() { not_built(); }
void gui_open_clear_break_dialog() { not_built(); }
void gui_open_enable_break_dialog() { not_built(); }
void gui_open_disable_break_dialog() { not_built(); }
void gui_open_wait_dialog() { not_built(); }
void gui_open_reset_dialog() { not_built(); }
void gui_open_register_win_dialog() { not_built(); }
void gui_open_memory_win_dialog() { not_built(); }
void gui_open_watch_win_dialog() { not_built(); }
