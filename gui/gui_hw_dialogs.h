// tbdebug's own command dialogs, built on the command-dialog framework
// (gui_dialog.h): the breakpoint dialogs of the chips' debug port, the run
// dialogs with their device selector, the JTAG device dialog and the I/O
// file dialogs.  Each opener opens its dialog modeless; a dialog that is
// open already stays as it is.
#pragma once

#include <span>
#include <string>

#include "gui/gui_dialog.h"
#include "platform/kit/kit_contract.h"

// Breakpoints: two conditions on a bus (Set_HW_Break_cedar), one range on
// a bus (Set_HW_Break), a condition code or the end of an input file
// (Set_SW_Break).
void hw_open_set_hw_break_cedar_dialog();
void hw_open_set_hw_break_dialog();
void hw_open_set_sw_break_dialog();
// The run dialogs: each runs its line on every device selected in its
// device list, or on the prompt's device when none is.
void hw_open_until_dialog();
void hw_open_finish_dialog();
void hw_open_next_dialog();
void hw_open_trace_dialog();
void hw_open_step_dialog();
void hw_open_go_dialog();
// Devices on the converters' chains, and the I/O files.
void hw_open_device_jtag_dialog();
void hw_open_output_open_dialog();
void hw_open_input_open_dialog();

// The converter menu's load: "cload" with the path chosen, when it names
// a regular file and the line is accepted; silent otherwise.  1 when the
// line ran.
int hw_cload_chosen(const char *path);

// Registers the layouts of the dialogs above (once); the items and member
// orders their code finds by name.
void hw_register_dialog_resources();
std::span<const kit_contract_item> hw_dialog_contract_items();
std::span<const kit_contract_members> hw_dialog_contract_members();
// The variant of the shared dialogs tbdebug installs: Save_Mem's ".cld"
// for COFF and ".lod" for every other kind; no access modes in Disp_Reg
// and Disp_Mem (a chip is not watched access by access).
struct gui_dialog_variant;
extern const gui_dialog_variant hw_dialog_variant;

// ---- shared by the dialogs above ----

// The text of the item at `path` when it holds at most `max` characters;
// otherwise false, reported with the item's name (a text is never cut).
bool hw_dialog_field(gui_dialog_rec *d, const char *path, int max, std::string *out);
// The items every breakpoint dialog has: the `Action` group with its
// command text in `Cmd` (the action word and the text, the text only with
// "x"), and the `Expression` of `Expr` ("t(...)" or empty).  False after
// a refused field.
bool hw_dialog_action(gui_dialog_rec *d, std::string *word, std::string *command);
bool hw_dialog_expression(gui_dialog_rec *d, std::string *field);
// Binds the `Action` members: Command enables `Cmd`, the others disable it.
void hw_dialog_bind_action(gui_dialog_rec *d);
// A dialog's "DvN" list, one row a device slot, in `Device/Devices`.
void hw_dialog_fill_devices(gui_dialog_rec *d);
