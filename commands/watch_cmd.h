// The watch list of the current device: printing its items.
#pragma once

#include <cstddef>

struct watch_entry;

// Prints every watch item of the current device in number order.
void cmd_watch_show_all();
// Prints one watch item: header, then its value from column 40.
void cmd_watch_show_item(const watch_entry *e);
// Value text of an assembler-syntax or floating item ("Invalid Expression"
// when it cannot be evaluated).
void cmd_watch_format_value(const watch_entry *e, char *out, size_t size);
