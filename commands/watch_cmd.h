// The watch list of the current device: printing its items.
#pragma once

#include <cstddef>
#include <string>

struct watch_entry;
struct watch_list;

// Prints every watch item of the current device in number order.
void cmd_watch_show_all();
// Prints one watch item: header, then its value from column 40.
void cmd_watch_show_item(const watch_entry *e);
// Value text of an assembler-syntax or floating item ("Invalid Expression"
// when it cannot be evaluated).
void cmd_watch_format_value(const watch_entry *e, char *out, size_t size);
// The value text of a C item: "Expression out of scope" while its scope
// is not live, "Error evaluating C expression" when it does not evaluate;
// the C debugger stays quiet meanwhile.
std::string cmd_watch_c_value(const watch_entry *e);
// Sets or adds the item of the parsed tokens from token p: [#n] [radix]
// item.  Item n is replaced (or created with that number); without a
// number the item takes the lowest free one.  0, or -1 after a message.
int cmd_watch_set_item(watch_list *list, int p);
// Tokens from p are [radix] reg/addr/value/{c} and nothing after: 1 when
// they parse as a watch item.
int cmd_watch_item_args(int p);
