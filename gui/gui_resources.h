// The kit resources of the windowed front end: the layouts of its windows
// and dialogs, the chooser's "Filter Types", and the contract rows that
// tie the names the code looks up to the tables.
#pragma once

#include <span>

#include "platform/kit/kit_contract.h"

// Registers the tables once (again after the kit's registrations were
// cleared).
void gui_register_resources();

// The items and member orders the front end finds by name.
std::span<const kit_contract_item> gui_contract_items();
std::span<const kit_contract_members> gui_contract_members();

// The main window, the About dialog and the List, Input and Output
// windows (registered by gui_register_resources).
void gui_register_main_resources();
std::span<const kit_contract_item> gui_main_contract_items();

// The Command, Memory and Register windows (registered by
// gui_register_resources).
void gui_register_debug_resources();
std::span<const kit_contract_item> gui_debug_contract_items();

// The command dialogs (registered by gui_register_resources).
void gui_register_dialog_resources();
std::span<const kit_contract_item> gui_dialog_contract_items();
std::span<const kit_contract_members> gui_dialog_contract_members();
