// The help command: the command summary, help topics, and the tables
// about the current device (register bits, stack, pins, io registers,
// memory map, ports, register groups, memory regions, symbols).
#pragma once

#include <cstddef>
#include <cstdint>

struct help_fixed_topic {
    const char *name;
    const char *const *lines;
};
extern const help_fixed_topic help_fixed_topics[];
extern const int help_fixed_topic_count;

void cmd_help_list_commands();
void cmd_help_show_topic(const char *name);
void cmd_help_show_register(int group, int reg);
void cmd_help_show_memory_map(int32_t space, int32_t classify_space);
// The register of the group whose name follows prev's in byte order (-1:
// the first); -1 after the last.
int cmd_help_next_register(int group, int prev);
// -1 when the user asked to stop the listing, else state.
int cmd_help_user_stop(int state);
