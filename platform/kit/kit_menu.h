// Menus, palettes and the application's command space.  Menu items and
// palette buttons name commands; invoking one looks the name up in the
// command space and calls its handler with the command's identifier (its
// position in the registered list).
#pragma once

#include "platform/kit/kit_model.h"

// Registers the command space: names[i] gets identifier i.
void kit_commands_register(const char *const *names, int count, int (*handler)(int id));
// The identifier of a command name, -1 when unknown.
int kit_command_id(const char *name);
// The menu item or palette button of a command in a window, searched
// through the menu bars, menus, submenus and palettes; nullptr if none.
kit_item *kit_find_command(kit_window *w, const char *command);
// Runs a command as if chosen: 1 when it ran (its item's handler, else
// the command space's); 0 when the window has no enabled item for it or
// the command space does not know it, with the reason in `why`.
int kit_invoke_command(kit_window *w, const char *command, std::string *why = nullptr);
