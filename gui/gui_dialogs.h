// Openers of the command dialogs that the menus and the palette reach.
// Each is named after its dialog's resource in lower case and opens the
// dialog modeless; a dialog that is open already stays as it is.  The
// command dialogs are built on gui_dialog.h.
#pragma once

// What the debuggers' dialogs differ by.  The simulator's variant is in
// use unless a build installs its own.
struct gui_save_ext_row {
    int kind;        // file_kind of the Save menu item
    const char *ext; // default extension of its files
};
struct gui_dialog_variant {
    const gui_save_ext_row *save_exts;
    int save_ext_count;
    const char *save_ext_other; // the kinds without a row
    bool display_access_modes;  // Disp_Reg and Disp_Mem offer Read, Write, Read_Write
};
extern const gui_dialog_variant gui_dialog_sim_variant;
extern const gui_dialog_variant *gui_dialog_variant_in_use;

struct gui_dialog_rec;
// Device's `Option` handlers (shared with the hardware device dialog):
// Type turned on enables `Dev_Type`, On, Off and Remove disable it.
void gui_device_option_type_on(gui_dialog_rec *d, int on);
void gui_device_option_other_on(gui_dialog_rec *d, int on);

// The lowest file number, from 1, that no input (0) or output (1) file of
// the prompt's device carries.
int gui_iof_free_number(int direction);

// Save_Mem serves three menu items: COFF, ELF and OMF (a file_kind).
void gui_open_save_mem_dialog(int file_kind);
void gui_open_load_coff_dialog();
void gui_open_load_elf_dialog();
void gui_open_input_open_dialog();
void gui_open_input_pin_dialog();
void gui_open_input_addr_dialog();
void gui_open_input_close_dialog();
void gui_open_output_open_dialog();
void gui_open_output_close_dialog();
void gui_open_redir_stream_dialog();
void gui_open_redir_off_dialog();
void gui_open_log_close_dialog();
void gui_open_disp_mem_dialog();
void gui_open_disp_reg_dialog();
void gui_open_disassemble_dialog();
void gui_open_list_file_dialog();
void gui_open_evaluate_dialog();
void gui_open_where_dialog();
void gui_open_add_watch_dialog();
void gui_open_watch_off_dialog();
void gui_open_type_dialog();
void gui_open_change_reg_dialog();
void gui_open_change_mem_dialog();
void gui_open_copy_mem_dialog();
void gui_open_set_def_radix_dialog();
void gui_open_set_radix_dialog();
void gui_open_set_device_dialog();
void gui_open_device_dialog();
void gui_open_up_dialog();
void gui_open_down_dialog();
void gui_open_go_dialog();
void gui_open_step_dialog();
void gui_open_trace_dialog();
void gui_open_next_dialog();
void gui_open_until_dialog();
void gui_open_set_break_dialog();
void gui_open_clear_break_dialog();
void gui_open_enable_break_dialog();
void gui_open_disable_break_dialog();
void gui_open_wait_dialog();
void gui_open_reset_dialog();
void gui_open_register_win_dialog();
void gui_open_memory_win_dialog();
void gui_open_watch_win_dialog();
