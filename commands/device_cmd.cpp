// The device command: the list of device slots and device types, and the
// selection, creation, switching on and off, retyping and removal of the
// devices that the simulator runs side by side.
//
//   device                 list the slots (0-15 left, 16-31 right) and types
//   device dvN             make N current (created with the first type)
//   device dvN on|off      switch N on (creating it) or off for running
//   device dvN TYPE        make N a device of TYPE
//   device dvN x           remove N
#include <cstdio>
#include <cstring>

#include "commands/cmd_exec.h"
#include "commands/cmd_rows_util.h"
#include "commands/help_texts.h"
#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

bool slot_used(int n) {
    return n >= 0 && n < dev_max && dev_states[n] && dev_debugs[n];
}

int dev_arg() {
    return static_cast<int>(cmd_tok->values[2].first);
}

// Makes the current device (by number) current for the kernel again, after
// a command worked on another slot.
void restore_current() {
    if (slot_used(cur_dev_num)) dev_make_current(cur_dev_num);
}

// A device that is not the current one runs along with it whenever the
// devices are clocked (free-run: stop mode 0, one breakpoint occurrence).
void run_along(int n) {
    dev_debug *dbg = dev_debugs[n];
    dbg->running = 1;
    dbg->run_stop_mode = 0;
    dbg->run_count = 1;
}

// Makes n the current device of the command window and shows its session.
void make_current(int n) {
    dev_select(n);
    if (cur_dev_debug) cur_dev_debug->running = 0;
    gui_show_device_session(n);
}

void slot_text(int n, bool left, char *out, size_t size) {
    if (!slot_used(n)) {
        snprintf(out, size, left ? "dv%02d   unused           " : "dv%02d   unused", n);
        return;
    }
    const char *state = (dev_states[n]->run_flags & run_switched_off) ? "off" : "on ";
    const char *type = dev_types[dev_states[n]->type_index]->name;
    snprintf(out, size, left ? "dv%02d   %s    %s     " : "dv%02d   %s    %s", n, state, type);
}

} // namespace

int cmd_device_run(const char *) {
    if (cur_dev_debug) cur_dev_debug->view_mode = 0;
    gui_echo_line("DEVICE STATUS TYPE      DEVICE STATUS TYPE    ");
    gui_echo_line("------ ------ --------  ------ ------ --------");
    for (int j = 0; j < (dev_max + 1) / 2; j++) {
        char left[64], right[64], row[128];
        slot_text(j, true, left, sizeof left);
        left[24] = 0;
        slot_text(j + 16, false, right, sizeof right);
        snprintf(row, sizeof row, "%s%s", left, right);
        gui_echo_line(row);
    }
    gui_echo_line("");
    gui_echo_line("--Possible device types--");
    for (int t = 0; t < dev_type_slots && dev_types[t] && dev_types[t]->name; t++)
        gui_echo_line(dev_types[t]->name);
    return 0;
}

int cmd_device_run_select(const char *) {
    int n = dev_arg();
    if (!slot_used(n)) {
        if (!dev_create(n, dev_types[0]->name)) {
            restore_current();
            return -1;
        }
        restore_current();
    }
    // the device left behind runs along in free-run mode
    if (cur_dev_debug && slot_used(cur_dev_num) && cur_dev_num != n) run_along(cur_dev_num);
    make_current(n);
    return 0;
}

int cmd_device_run_on(const char *) {
    int n = dev_arg();
    if (slot_used(n)) {
        dev_states[n]->run_flags &= ~static_cast<uint32_t>(run_switched_off);
        return 0;
    }
    int ok = dev_create(n, dev_types[0]->name);
    if (ok && n != cur_dev_num) run_along(n);
    restore_current();
    return ok ? 0 : -1;
}

int cmd_device_run_off(const char *) {
    int n = dev_arg();
    if (slot_used(n)) dev_states[n]->run_flags |= run_switched_off;
    return 0;
}

int cmd_device_run_type(const char *) {
    int n = dev_arg();
    const char *type = dev_types[cmd_tok->values[3].first]->name;
    int ok = dev_create(n, type);
    // A new device beside the current one runs along, as one left behind
    // by a selection does.
    if (ok && n != cur_dev_num) run_along(n);
    if (n != cur_dev_num || !ok)
        restore_current();
    else
        dev_select(n);
    return ok ? 0 : -1;
}

int cmd_device_run_remove(const char *) {
    int n = dev_arg();
    if (!slot_used(n)) return 0;
    if (n == cur_dev_num) {
        int other = -1;
        for (int i = 0; i < dev_max && other < 0; i++)
            if (i != n && slot_used(i)) other = i;
        if (other < 0) {
            gui_print_line("{Can't delete the only device.}");
            return -1;
        }
        make_current(other);
    }
    if (gui_active) fe_close_windows(n);
    dev_delete(n);
    restore_current();
    return 0;
}

namespace {

const cmd_action device_actions[] = {
    {.run = cmd_device_run, .flags = 0},        {.run = cmd_device_run_select, .flags = 0},
    {.run = cmd_device_run_off, .flags = 0},    {.run = cmd_device_run_on, .flags = 0},
    {.run = cmd_device_run_remove, .flags = 0}, {.run = cmd_device_run_type, .flags = 0},
};

const cmd_action *device_parse() {
    if (cmd_expect_end(2)) return &device_actions[0];
    if (!cmd_arg_device(2)) return cmd_refuse_invalid(2), nullptr;
    if (cmd_expect_end(3)) return &device_actions[1];
    if (cmd_words_end(3, "off")) return &device_actions[2];
    if (cmd_words_end(3, "on")) return &device_actions[3];
    if (cmd_words_end(3, "x")) return &device_actions[4];
    if (!cmd_arg_dev_type(3)) return cmd_refuse_invalid(3), nullptr;
    return cmd_expect_end(4) ? &device_actions[5] : nullptr;
}

} // namespace

// clang-format off
// name, abbreviation, topic, syntax, help, parse, device-list mode, while running
const cmd_row cmd_row_device = {.name = "device", .abbrev = "de", .topic = "device", .syntax = syntax_device, .help = help_device, .parse = device_parse, .dev_list_mode = 0, .while_running = 1};
// clang-format on
