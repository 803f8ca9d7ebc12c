// The device and display commands of the hardware debuggers, and their own
// host and force commands: the device table with each chip's place on the
// JTAG chains, creating, selecting, switching and retyping chips (each new
// chip is prepared: its converter reset when no reset was seen, then asked
// whether it is in debug mode), the execution state of every chip and the
// Relay's version, the Relay time-out and target clock, and resets and
// stops forced from the debugger's side.
//
// Chips are placed on converter 0's one scan chain only: every chip is
// converter 0, TMS line 0, at the chain position it was given (0 unless a
// "pos" token placed it), and every chain reports the cores the Relay
// serves on converter 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/cmd_exec.h"
#include "commands/cmd_rows_util.h"
#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_cmd_forms.h"
#include "hwtarget/hw_cmd_rows.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/dev_hooks.h"
#include "kernel/device.h"

namespace {

constexpr int converter_count = 8;

bool exists(int n) {
    return n >= 0 && n < dev_max && dev_states[n] && dev_debugs[n];
}

bool switched_on(int n) {
    return exists(n) && !(dev_states[n]->run_flags & run_switched_off);
}

void report_dev(const char *fmt, int n) {
    char text[96];
    snprintf(text, sizeof text, fmt, n);
    gui_report_error(text);
}

void hint(const char *fmt, int n) {
    char text[96];
    snprintf(text, sizeof text, fmt, n);
    cmd_hint_show(text);
    gui_screen_repaint();
}

uint32_t converter_of(int d) {
    uint32_t cc = 0, tms = 0, pos = 0;
    hw_get_device_jtag(d, &cc, &tms, &pos);
    return cc;
}

// Types that only report a running flag (16-bit data words without 24-bit
// words or another family's layout; 24-bit types with the short address
// format and no 16-bit data words).
bool reports_running_flag_only(const dev_type *type) {
    uint32_t f = dev_type_flags_of(type);
    bool data16 = f & type_flag_data16, words24 = f & type_flag_words24;
    bool other = f & 0x1000000u;
    if (data16 && !words24 && !other) return true;
    return !data16 && (f & type_flag_short_addr) && !other && (f & 0x200u) == 0 && words24;
}

// After a creation or a retyping: learns whether the chip runs, and caches
// its registers when it is in debug mode.
void learn_state(int d) {
    if (!hw_learn_state(d)) report_dev("Unable to communicate with device Dv%d", d);
}

// A new chip: reset its converter unless a reset was seen, then its state.
void prepare(int d) {
    if (!hw_reset_check(d)) hw_reset_device(d);
    learn_state(d);
}

void make_current(int n) {
    cur_dev_num = n;
    dev_make_current(n);
    gui_show_device_session(n);
}

void restore(int n) {
    if (exists(n)) dev_make_current(n);
}

// ---- device

int device_table(const char *line) {
    if (cur_dev_debug) cur_dev_debug->view_mode = 0;
    uint32_t f = dev_type_flags_of(cur_dev_type);
    bool own = (f & 0x200u) || (f & 0x1000000u) ||
               ((f & type_flag_data16) && (f & type_flag_words24));
    if (!own) return cmd_device_run(line);
    gui_echo_line("DEVICE STATUS TYPE      CC     TMS    POSITION");
    gui_echo_line("------ ------ --------  ------ ------ --------");
    for (int n = 0; n < dev_max; n++) {
        char row[128];
        if (!exists(n)) {
            snprintf(row, sizeof row, "dv%02d   unused           ", n);
        } else {
            uint32_t cc = 0, tms = 0, pos = 0;
            hw_get_device_jtag(n, &cc, &tms, &pos);
            snprintf(row, sizeof row, "dv%02d   %s    %s     cc%02u   tms%u   pos%u", n,
                     switched_on(n) ? "on " : "off", dev_types[dev_states[n]->type_index]->name,
                     cc, tms, pos);
        }
        gui_echo_line(row);
    }
    gui_echo_line("");
    gui_echo_line("--Possible device types--");
    for (int t = 0; t < dev_type_slots && dev_types[t] && dev_types[t]->name; t++)
        gui_echo_line(dev_types[t]->name);
    gui_echo_line("--Command Converter Info--");
    for (int c = 0; c < converter_count; c++) {
        char row[96];
        snprintf(row, sizeof row, "cc%02d  tms0 chain length %u  tms1 chain length %u", c,
                 hw_adapter_chain_length(), hw_adapter_chain_length());
        gui_echo_line(row);
    }
    return 0;
}

int device_select(const char *) {
    int n = cmd_tok->devs[0];
    if (!exists(n)) {
        int before = dev_working();
        if (!hw_create_device(n, dev_types[0]->name)) {
            restore(before);
            return -1;
        }
        prepare(n);
    }
    make_current(n);
    return 0;
}

int device_off(const char *) {
    for (int i = 0; i < cmd_tok->dev_count; i++)
        if (exists(cmd_tok->devs[i])) dev_states[cmd_tok->devs[i]]->run_flags |= run_switched_off;
    return 0;
}

int device_on(const char *) {
    int before = cur_dev_num;
    for (int i = 0; i < cmd_tok->dev_count; i++) {
        int d = cmd_tok->devs[i];
        if (exists(d)) {
            dev_states[d]->run_flags &= ~uint32_t(run_switched_off);
            continue;
        }
        if (!hw_create_device(d, dev_types[0]->name)) continue;
        restore(before);
        prepare(d);
    }
    restore(before);
    return 0;
}

int device_remove(const char *) {
    for (int i = 0; i < cmd_tok->dev_count; i++) {
        int d = cmd_tok->devs[i];
        if (!exists(d)) continue;
        if (d == cur_dev_num) {
            int other = -1;
            for (int k = 0; k < dev_max && other < 0; k++)
                if (k != d && exists(k)) other = k;
            if (other < 0) {
                gui_print_line("{Can't delete the only device.}");
                return -1;
            }
            make_current(other);
            dev_debugs[other]->running = 0;
        }
        if (gui_active) fe_close_windows(d);
        hw_delete_device(d);
        restore(cur_dev_num);
    }
    return 0;
}

// The chain coordinates of a placement: converter, TMS line and position
// tokens from token p on.  0 when a position lies beyond its chain.
int placement(int p, uint32_t *cc, uint32_t *position) {
    for (; p <= cmd_tok->count; p++) {
        switch (cmd_tok->kinds[p]) {
        case tk_converter:
            *cc = cmd_tok->values[p].first;
            break;
        case tk_chain_pos:
            // Every chain is converter 0's, as long as the Relay serves it.
            if (cmd_tok->values[p].first > hw_adapter_chain_length() - 1) {
                gui_report_error("Requested TMS chain position exceeds number of devices on the chain");
                return 0;
            }
            // The dual-core chip's MCU core has no device type here.
            if (uint32_t type = hw_adapter_core_type(uint32_t(cmd_tok->values[p].first));
                type != hw_dogwood_core_type && type != hw_dual_dsp_core_type) {
                char text[96];
                snprintf(text, sizeof text, "Chain position %u holds no DSP core (core type %u)",
                         unsigned(cmd_tok->values[p].first), unsigned(type));
                gui_report_error(text);
                return 0;
            }
            *position = uint32_t(cmd_tok->values[p].first);
            break;
        default:
            break;
        }
    }
    return 1;
}

int device_type(const char *) {
    int before = cur_dev_num;
    int first = cmd_tok->devs[0];
    uint32_t cc = first < converter_count ? uint32_t(first) : 0, position = 0;
    if (!placement(3, &cc, &position)) return -1;
    const char *type = dev_types[0]->name;
    for (int p = 3; p <= cmd_tok->count; p++)
        if (cmd_tok->kinds[p] == tk_periph) // the kind letter of a device type
            type = dev_types[cmd_tok->values[p].first]->name;
    for (int i = 0; i < cmd_tok->dev_count; i++) {
        int d = cmd_tok->devs[i];
        if (!hw_create_device(d, type)) continue;
        hw_set_device_position(d, position);
        if (d != before) restore(before);
        hint("{Configuring Command Converter#%d... }\t", int(cc));
        if (!hw_reset_check(d) && !hw_reset_device(d)) {
            report_dev("Unable to reset Command Converter on Dv%d", d);
            continue;
        }
        learn_state(d);
    }
    restore(before);
    return 0;
}

int device_ir_length(const char *) {
    return 0; // every chain member takes the length in this build
}

const cmd_action device_actions[] = {
    {.run = device_table, .flags = 0},  {.run = device_select, .flags = 0},
    {.run = device_off, .flags = 0},    {.run = device_on, .flags = 0},
    {.run = device_remove, .flags = 0}, {.run = device_type, .flags = 0},
    {.run = device_ir_length, .flags = 0},
};

// One token after the device or list at token 2: off, on, x or a type.
const cmd_action *one_word(int p) {
    if (cmd_words_end(p, "off")) return &device_actions[2];
    if (cmd_words_end(p, "on")) return &device_actions[3];
    if (cmd_words_end(p, "x")) return &device_actions[4];
    if (cmd_arg_dev_type(p) && cmd_expect_end(p + 1)) return &device_actions[5];
    return nullptr;
}

bool is_coordinate(int p) {
    const char *t = tok_work(p);
    return !strncmp(t, "cc", 2) || !strncmp(t, "tms", 3) || !strncmp(t, "pos", 3);
}

bool is_list_token(int p) {
    const char *t = tok_work(p);
    return strchr(t, ',') || strstr(t, "..");
}

const cmd_action *device_parse() {
    if (cmd_expect_end(2)) return &device_actions[0];
    if (strncmp(tok_work(2), "cc", 2) == 0) {
        if (cmd_arg_converter(2) && cmd_arg_tms_line(3) && cmd_arg_chain_pos(4) &&
            cmd_arg_keyword(5, "ir") && cmd_arg_count(6) && cmd_expect_end(7))
            return &device_actions[6];
        return nullptr;
    }
    if (!is_list_token(2)) {
        if (!cmd_arg_device(2)) return nullptr;
        cmd_tok->devs[0] = int(cmd_tok->values[2].first);
        cmd_tok->dev_count = 1;
        if (cmd_expect_end(3)) return &device_actions[1];
        if (cmd_tok->count == 3 && !is_coordinate(3)) return one_word(3);
        int p = 3, coords = 0;
        if (cmd_arg_present(p) && strncmp(tok_work(p), "cc", 2) == 0) {
            if (!cmd_arg_converter(p)) return nullptr;
            p++, coords++;
        }
        if (cmd_arg_present(p) && strncmp(tok_work(p), "tms", 3) == 0) {
            if (!cmd_arg_tms_line(p)) return nullptr;
            p++, coords++;
        }
        if (cmd_arg_present(p) && strncmp(tok_work(p), "pos", 3) == 0) {
            if (!cmd_arg_chain_pos(p)) return nullptr;
            p++, coords++;
        }
        if (!coords) return cmd_refuse_invalid(p), nullptr;
        if (cmd_expect_end(p)) return &device_actions[5];
        return cmd_arg_dev_type(p) && cmd_expect_end(p + 1) ? &device_actions[5] : nullptr;
    }
    if (!hw_parse_device_list(2) || cmd_tok->dev_count == 0) return nullptr;
    return one_word(3);
}

// ---- display

int display_not_in_debug() {
    if (!cur_dev_debug->running) return 0;
    gui_report_error("Device is not in debug mode");
    return 1;
}

int reread_registers() {
    int d = cur_dev_state->dev_num;
    // Without change marking: the highlights of the last stop stay.
    if (hw_emport_block_read(d, 0) < 0 || hw_core_block_read(d, 0) < 0) {
        gui_report_error("Error reading register");
        return 0;
    }
    dev_make_current(d);
    return 1;
}

int display_show(const char *line) {
    if (display_not_in_debug()) return -1;
    if (!reread_registers()) return -1;
    return cmd_display_run(line);
}

int display_items(const char *line) {
    display_not_in_debug();
    if (!reread_registers()) return -1;
    return cmd_display_run_items(line);
}

int display_mode_items(const char *line) {
    display_not_in_debug();
    return cmd_display_run_mode_items(line);
}

int display_mode(const char *line) {
    display_not_in_debug();
    return cmd_display_run_mode(line);
}

int display_version(const char *) {
    cur_dev_debug->view_mode = 0;
    char text[160];
    if (hw_get_relay_version(cur_dev_state->dev_num, text, sizeof text)) {
        size_t n = strlen(text);
        if (n && text[n - 1] == '\n') text[n - 1] = 0;
        gui_print_line(text);
    } else {
        gui_report_error("Error reading Command Converter revision");
    }
    gui_echo_line("QUILLON DOGCOREF Testbed: VERSION 6.4.0 02-26-2002");
    return 0;
}

int display_status(const char *) {
    int here = cur_dev_state->dev_num;
    bool flag_only = reports_running_flag_only(cur_dev_type);
    for (int d = 0; d < dev_max; d++) {
        if (!switched_on(d)) continue;
        char text[96];
        if (flag_only) {
            if (!dev_debugs[d]->running) continue;
            snprintf(text, sizeof text, "Dv%d is executing a user program", d);
            gui_print_line(text);
            continue;
        }
        uint32_t status = 0;
        int ok = hw_get_device_status(d, &status);
        restore(here); // the lines belong to the command's device
        if (!ok) {
            gui_report_error("Error reading working mode");
            return -1;
        }
        static const char *const texts[] = {
            "Dv%d is executing a user program", "Dv%d is in stop or wait mode",
            "Dv%d is accessing external memory or a peripheral", "Dv%d is in debug mode"};
        if (status > 3) {
            gui_print_line("");
            continue;
        }
        snprintf(text, sizeof text, texts[status], d);
        gui_print_line(text);
        dev_debugs[d]->running = status != hw_status_debug;
    }
    restore(here);
    return 0;
}

const cmd_action display_actions[] = {
    {.run = display_show, .flags = 0},       {.run = display_items, .flags = 0},
    {.run = display_mode_items, .flags = 0}, {.run = display_mode, .flags = 0},
    {.run = display_version, .flags = 0},    {.run = display_status, .flags = 0},
};

// ---- host

int host_show(const char *) {
    cur_dev_debug->view_mode = 0;
    char text[96];
    snprintf(text, sizeof text, "Host timeout = %d", int(hw_get_host_timeout()));
    gui_print_line(text);
    snprintf(text, sizeof text, "Target Clock Frequency = %ld kHz",
             long(int32_t(cur_dev_state->hw->clock_khz)));
    gui_print_line(text);
    return 0;
}

int host_timeout(const char *) {
    hw_set_host_timeout(cmd_tok->values[3].first);
    return 0;
}

int host_clock(const char *) {
    cur_dev_state->hw->clock_khz = cmd_tok->values[3].first;
    hw_set_clock(1, cur_dev_state->hw->clock_khz);
    return 0;
}

int host_io(const char *) {
    return 0; // the board's base address means nothing to the Relay
}

// A connection opened afresh, as at start-up; the chips' states are asked
// again.
int host_reconnect(const char *) {
    int before = cur_dev_num;
    // The line's start tried already, and said why it failed.
    if (hw_relay_down_told()) return -1;
    if (!hw_reconnect_relay()) {
        gui_report_error(hw_relay_open_error());
        return -1;
    }
    if (dev_states[before]) hw_select_device(before);
    gui_print_line("Connected to the Relay again");
    return 0;
}

const cmd_action host_actions[] = {
    {.run = host_show, .flags = 0},
    {.run = host_timeout, .flags = 0},
    {.run = host_clock, .flags = 0},
    {.run = host_io, .flags = 0},
    {.run = host_reconnect, .flags = 0},
};

// A frequency in kHz is written in decimal ("host clock 16" is 16 kHz),
// whatever the input radix; other forms are expressions.
int decimal_arg(int p) {
    if (!cmd_arg_present(p)) return 0;
    const char *t = tok_work(p);
    if (*t && strspn(t, "0123456789") == strlen(t) && strlen(t) <= 9) {
        if (!cmd_arg_int(p)) return 0;
        cmd_tok->values[p].first = uint32_t(strtoul(t, nullptr, 10));
        return 1;
    }
    return cmd_arg_int(p);
}

const cmd_action *host_parse() {
    if (cmd_expect_end(2)) return &host_actions[0];
    if (cmd_arg_present(2) && strcmp(tok_work(2), "timeout") == 0)
        return cmd_arg_keyword(2, "timeout") && decimal_arg(3) &&
                       cmd_tok->values[3].first > 0 && cmd_expect_end(4)
                   ? &host_actions[1]
                   : nullptr;
    if (cmd_arg_present(2) && strcmp(tok_work(2), "clock") == 0)
        return cmd_arg_keyword(2, "clock") && decimal_arg(3) && cmd_expect_end(4)
                   ? &host_actions[2]
                   : nullptr;
    if (cmd_arg_present(2) && strcmp(tok_work(2), "io") == 0)
        return cmd_arg_keyword(2, "io") && cmd_arg_int(3) && cmd_expect_end(4)
                   ? &host_actions[3]
                   : nullptr;
    if (cmd_arg_present(2) && strcmp(tok_work(2), "reconnect") == 0)
        return cmd_arg_keyword(2, "reconnect") && cmd_expect_end(3) ? &host_actions[4] : nullptr;
    cmd_refuse_invalid(2);
    return nullptr;
}

// ---- force

// The pc after a reset into debug mode: opabfr (the address the core
// fetched last) on types with 24-bit addresses or with 16-bit data and
// 24-bit words, the reset vector chosen by omr bit 1 on 24-bit types with
// the short address format.  0 after reporting a failure.
int settle_pc(int i) {
    uint32_t f = dev_type_flags_of(cur_dev_type);
    uint32_t pc = 0;
    if ((f & 0x200u) || ((f & type_flag_data16) && (f & type_flag_words24))) {
        if (!hw_reg_get(i, "opabfr", nullptr, &pc)) {
            gui_report_error("Error reading opabfr register");
            return 0;
        }
    } else if ((f & type_flag_short_addr) && !(f & type_flag_data16)) {
        uint32_t omr = 0;
        if (!hw_reg_get(i, "omr", nullptr, &omr)) {
            gui_report_error("Error reading omr register");
            return 0;
        }
        pc = (omr & 2) ? 0xe000 : 0;
    } else {
        return 1;
    }
    if (!hw_reg_set(i, "pc", nullptr, pc)) {
        gui_report_error("Error writing new program counter");
        return 0;
    }
    return 1;
}

// After a reset into debug mode: every switched-on chip on d's converter
// re-caches its registers and takes its pc from opabfr (or the reset
// vector), and a chip that was running is stopped for the debugger.
int settle(int d) {
    uint32_t cc = converter_of(d);
    for (int i = 0; i < dev_max; i++) {
        if (!switched_on(i) || converter_of(i) != cc) continue;
        hw_select_device(i);
        if (!hw_check_registers(i)) {
            gui_report_error("Error reading registers");
            return 0;
        }
        if (!settle_pc(i)) return 0;
        if (dev_debugs[i]->running) {
            hw_brk_remove_all(i);
            dev_debugs[i]->running = 0;
        }
    }
    hw_select_device(d);
    return 1;
}

void force_stop(int d) {
    dev_debug *db = dev_debugs[d];
    if (reports_running_flag_only(cur_dev_type)) {
        if (!db->running) {
            gui_report_error("Device is already in debug mode");
            return;
        }
    } else {
        int debug = 0;
        if (!hw_in_debug_mode(d, &debug)) {
            gui_report_error("Unable to stop device");
            return;
        }
        if (debug && !db->running) return;
    }
    if (!hw_halt(d)) {
        gui_report_error("Unable to stop device");
        return;
    }
    dev_states[d]->hw->state_unknown = 0;
    if (!hw_check_registers(d)) gui_report_error("Error reading registers");
    hw_brk_remove_all(d);
    db->running = 0;
}

int force_run(const char *) {
    int before = cur_dev_num;
    int word = int(cmd_tok->values[cmd_tok->count].first);
    enum { w_r, w_b, w_ru, w_s, w_j };
    bool converter_reset[converter_count] = {};
    int devs[cmd_dev_list_max];
    int count = cmd_tok->dev_count;
    memcpy(devs, cmd_tok->devs, sizeof devs);
    for (int i = 0; i < count; i++) {
        int d = devs[i];
        if (!hw_select_device(d)) continue;
        cdb_free_frames();
        switch (word) {
        case w_r:
            hint("{Reseting Target#%d... }\t", d);
            if (!hw_reset_debug(d)) {
                gui_report_error("Unable to reset device");
                continue;
            }
            settle(d);
            break;
        case w_ru:
            hint("{Reseting Target#%d... }\t", d);
            if (!hw_reset_run(d)) {
                gui_report_error("Unable to reset device");
                continue;
            }
            for (int k = 0; k < dev_max; k++) {
                if (!switched_on(k) || converter_of(k) != converter_of(d)) continue;
                dev_make_current(k);
                dev_debug *db = dev_debugs[k];
                db->run_count = 1;
                db->run_break_number = 0;
                db->run_stop_mode = 0;
                db->running = 1;
            }
            break;
        case w_s: {
            uint32_t cc = converter_of(d);
            if (cc < converter_count && !converter_reset[cc]) {
                converter_reset[cc] = true;
                hint("{Reseting Command Converter#%d... }\t", int(cc));
                if (!hw_reset_device(d)) {
                    gui_report_error("Unable to reset command converter");
                    continue;
                }
            }
            hint("{Reseting Target#%d... }\t", d);
            if (!hw_reset_debug(d)) {
                gui_report_error("Unable to reset device");
                continue;
            }
            settle(d);
            hw_select_device(d);
            if (gui_active)
                for (int k = 0; k < dev_max; k++)
                    if (exists(k)) fe_refresh_windows(k, 0);
            break;
        }
        case w_b:
            force_stop(d);
            break;
        case w_j:
            hint("{Reseting JTAG state machine #%d... }\t", d);
            break;
        default:
            break;
        }
    }
    if (exists(before)) hw_select_device(before);
    return 0;
}

int force_locks(const char *) {
    return 0; // the Relay keeps no driver locks in this build: nothing to clear
}

const cmd_action force_actions[] = {
    {.run = force_run, .flags = 0},
    {.run = force_locks, .flags = 0},
};

const cmd_action *force_parse() {
    static const char *const words[] = {"r", "b", "ru", "s", "j"};
    int p = 2;
    cmd_tok->dev_count = 1;
    cmd_tok->devs[0] = cur_dev_num;
    if (cmd_arg_present(2) && strncmp(tok_work(2), "dv", 2) == 0) {
        if (!hw_parse_device_list(2)) return nullptr;
        p = 3;
    }
    if (cmd_words_end(p, "l")) return &force_actions[1];
    if (cmd_arg_choice(p, words, tk_keyword, 5) < 0 || !cmd_expect_end(p + 1)) return nullptr;
    return &force_actions[0];
}

} // namespace

const cmd_action *hw_device_parse() {
    return device_parse();
}

const cmd_action *hw_display_parse() {
    if (cmd_arg_present(2) && strcmp(tok_work(2), "w") == 0) {
        if (cmd_expect_end(3)) return &display_actions[5];
        return cmd_refuse_invalid(3), nullptr; // w takes no items here
    }
    const cmd_action *a = cmd_row_display.parse();
    if (!a) return nullptr;
    if (a->run == cmd_display_run) return &display_actions[0];
    if (a->run == cmd_display_run_items) return &display_actions[1];
    if (a->run == cmd_display_run_mode_items) return &display_actions[2];
    if (a->run == cmd_display_run_mode) return &display_actions[3];
    if (a->run == cmd_display_run_version) return &display_actions[4];
    return a;
}

const cmd_action *hw_host_parse() {
    return host_parse();
}

const cmd_action *hw_force_parse() {
    return force_parse();
}
