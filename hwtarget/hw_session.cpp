// The hardware debuggers around the command path: the Relay connection
// and the chain opened at start-up, device selection (a device is created
// and its core checked on first use), and the line runner that runs one
// command line for one device and then looks at what the Relay saw of the
// target meanwhile (a reset, a state change) before the next command.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "hwtarget/hw_adapter.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_stop.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/cmd_macro.h"
#include "kernel/interp_link.h"

namespace {

// One 256-character text buffer per device slot, made when the connection
// opens.
std::vector<char> device_texts;

uint32_t relay_slot = relay_slot_count;
// The address the connection was opened with, for connecting again.
char relay_address[256];
// Why the last opening failed, for the user.
char open_error[300];
bool relay_reached; // the last opening got as far as the Relay's hello
// The connection was lost (its slot broke, or connecting again failed),
// and why; whether the line under way has said so already.
bool relay_down;
char down_reason[200];
bool down_told;

void report(const char *fmt, int n) {
    char text[96];
    snprintf(text, sizeof text, fmt, n);
    gui_report_error(text);
}

// A device just created: prepare its core and learn whether it runs.
void check_new_device(int n) {
    if (hw_reset_device(n) && hw_learn_state(n)) return;
    if (n == 0)
        gui_report_error("Unable to communicate with default target device");
    else
        report("Unable to communicate with device Dv%d", n);
}

// The core types the debuggers drive as devices: dogwood cores, alone or
// daisy-chained, and the dual-core chip's DSP core (its MCU core stays on
// the chain, reachable by no device).
bool chain_usable(const uint32_t *types, uint32_t count) {
    if (count == 0 || count > hw_chain_max) return false;
    bool dsp = false;
    for (uint32_t i = 0; i < count; i++) {
        if (types[i] != hw_dogwood_core_type && types[i] != hw_dual_dsp_core_type &&
            types[i] != hw_dual_mcu_core_type)
            return false;
        dsp = dsp || types[i] != hw_dual_mcu_core_type;
    }
    return dsp;
}

// Converter 0's chain as the Relay reports it: false with the failing
// status when it cannot be read.
bool read_chain(uint32_t connection, uint32_t *types, uint32_t *count, relay_status *st) {
    *count = 0;
    *st = relay_req_get_chain(connection, 0, count, 0, nullptr, 0, nullptr);
    if (*st != relay_ok) return false;
    if (*count == 0 || *count > hw_chain_max) return true; // not ours to list
    uint32_t listed = *count;
    *st = relay_req_get_chain(connection, 0, &listed, *count, types, 0, nullptr);
    if (*st == relay_ok && listed != *count) *count = 0;
    return *st == relay_ok;
}

void set_open_error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void set_open_error(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(open_error, sizeof open_error, fmt, ap);
    va_end(ap);
}

} // namespace

int hw_relay_address(const char *address, char *host, int host_size, uint16_t *port) {
    *port = hw_relay_default_port;
    if (!address || host_size < 16) return 0;
    if (strncasecmp(address, "LOCAL:", 6) == 0) {
        snprintf(host, size_t(host_size), "127.0.0.1");
        return 1;
    }
    if (strncasecmp(address, "SERVER:", 7) != 0) return 0;
    const char *h = address + 7;
    const char *colon = strchr(h, ':');
    size_t n = colon ? size_t(colon - h) : strlen(h);
    if (n == 0 || n >= size_t(host_size)) return 0;
    memcpy(host, h, n);
    host[n] = 0;
    if (colon) {
        char *end = nullptr;
        long p = strtol(colon + 1, &end, 10);
        if (end == colon + 1 || (*end && *end != ':') || p <= 0 || p > 65535) return 0;
        *port = uint16_t(p);
    }
    return 1;
}

int hw_open_relay(const char *address) {
    open_error[0] = 0;
    relay_reached = false;
    if (!address || !*address) {
        set_open_error("No Relay address given");
        return 2;
    }
    char host[256];
    uint16_t port = 0;
    if (!hw_relay_address(address, host, sizeof host, &port)) {
        set_open_error("Relay address %.200s is not LOCAL: or SERVER:host[:port]", address);
        return 2;
    }
    uint32_t slot = relay_slot_count;
    relay_status st = relay_connect(host, port, hw_relay_timeout_s, &slot);
    if (st != relay_ok) {
        set_open_error("Cannot reach the Relay at %.200s port %u: %s", host, unsigned(port),
                       relay_error_text(st));
        return 2;
    }
    relay_reached = true;
    hw_adapter_attach(slot);
    hw_adapter_core_source(hw_current_position);
    uint32_t types[hw_chain_max] = {}, count = 0;
    if (!read_chain(slot, types, &count, &st)) {
        set_open_error("The Relay did not report converter 0's chain: %s", relay_error_text(st));
        relay_disconnect(slot);
        return 2;
    }
    if (!chain_usable(types, count)) {
        // Anything else becomes one dogwood core, if the Relay lets it.
        types[0] = hw_dogwood_core_type;
        count = 1;
        st = relay_req_set_chain(slot, 0, 1, types, nullptr);
        if (st != relay_ok) {
            set_open_error("The Relay refused to make converter 0's chain one dogwood core: %s",
                           relay_error_text(st));
            relay_disconnect(slot);
            return 2;
        }
    }
    hw_adapter_set_chain(types, count);
    relay_slot = slot;
    if (address != relay_address) snprintf(relay_address, sizeof relay_address, "%s", address);
    return 0;
}

const char *hw_relay_open_error() {
    return open_error;
}

void hw_say_open_failure(void (*say)(const char *line)) {
    say(open_error);
    // A Relay that answered and refused something is running.
    if (!relay_reached) say("Please make sure the Relay is running");
}

int hw_connect_relay(const char *address) {
    if (hw_open_relay(address) != 0) return 0;
    device_texts.assign(size_t(dev_max) * 256, 0);
    relay_set_timeout(relay_slot, hw_relay_timeout_s);
    // Ctrl-C cuts a wait for the Relay short.
    relay_set_break_flag(&user_break_flag);
    relay_down = false;
    return 1;
}

int hw_learn_state(int n) {
    if (n < 0 || n >= dev_max || !dev_states[n] || !dev_states[n]->hw) return 0;
    hw_target_ext *hw = dev_states[n]->hw;
    dev_debug *db = dev_debugs[n];
    int debug = 0;
    if (!hw_in_debug_mode(n, &debug)) {
        // Neither running nor stopped as far as anyone knows: asked again
        // before the device's next command.
        hw->state_unknown = 1;
        db->running = 0;
        return 0;
    }
    hw->state_unknown = 0;
    if (debug) {
        db->running = 0;
        if (!hw_check_registers(n)) gui_report_error("Error reading registers");
    } else {
        db->running = 1;
    }
    return 1;
}

int hw_reconnect_relay() {
    if (!relay_address[0]) {
        set_open_error("No Relay connection was opened");
        return 0;
    }
    if (relay_slot < relay_slot_count) relay_disconnect(relay_slot);
    relay_slot = relay_slot_count;
    int working = dev_working();
    if (hw_open_relay(relay_address) != 0) {
        if (!relay_down) snprintf(down_reason, sizeof down_reason, "the connection was closed");
        relay_down = true;
        return 0;
    }
    relay_set_timeout(relay_slot, hw_get_host_timeout());
    relay_down = false;
    down_told = false;
    // What became of each chip meanwhile; a run that ended while nobody
    // listened leaves no breakpoint planted.
    for (int d = 0; d < dev_max; d++) {
        if (!dev_states[d] || !dev_states[d]->hw) continue;
        hw_target_ext *hw = dev_states[d]->hw;
        bool was_running = dev_debugs[d]->running;
        hw->poll_error = 0;
        memset(hw->counters, 0, sizeof hw->counters);
        if (!hw_learn_state(d)) continue;
        if (dev_debugs[d]->running) {
            dev_make_current(d);
            hw_adapter_set_running(true);
        } else if (was_running) {
            hw_brk_remove_all(d);
            dev_debugs[d]->run_stop_mode = 0;
        }
    }
    if (working >= 0 && dev_states[working]) dev_make_current(working);
    return 1;
}

void hw_line_begin() {
    down_told = false;
    if (relay_slot < relay_slot_count) relay_clear_stall(relay_slot);
    char why[200];
    if (relay_slot < relay_slot_count && relay_connection_lost(relay_slot, why, sizeof why)) {
        relay_take_trouble(relay_slot, nullptr, 0);
        relay_down = true;
        snprintf(down_reason, sizeof down_reason, "%s", why);
    }
    if (!relay_down) return;
    if (hw_reconnect_relay()) {
        gui_print_line("Connected to the Relay again");
        return;
    }
    char text[600];
    snprintf(text, sizeof text, "Relay connection lost: %s (%s)", down_reason, open_error);
    gui_report_error(text);
    down_told = true;
}

int hw_relay_down_told() {
    return down_told;
}

void hw_report_relay_trouble() {
    if (relay_slot >= relay_slot_count) return;
    char text[300];
    relay_trouble t = relay_take_trouble(relay_slot, text, sizeof text);
    // What comes next (a poll between commands, the next command) waits
    // for the Relay again.
    relay_clear_stall(relay_slot);
    if (t == relay_trouble_none) return;
    if (t == relay_trouble_lost) {
        relay_down = true;
        relay_connection_lost(relay_slot, down_reason, sizeof down_reason);
        if (down_told) return;
        down_told = true;
    }
    gui_report_error(text);
}

char *hw_device_text(int n) {
    if (n < 0 || n >= dev_max || device_texts.empty()) return nullptr;
    return device_texts.data() + size_t(n) * 256;
}

int hw_select_device(int n) {
    if (n < 0 || n >= dev_max) return 0;
    if (!dev_states[n]) {
        int working = dev_working();
        if (!dev_types[0] || !hw_create_device(n, dev_types[0]->name)) {
            if (working >= 0 && dev_states[working]) dev_make_current(working);
            return 0;
        }
        check_new_device(n);
    }
    cur_dev_num = n;
    // A Ctrl-C goes to the device addressed, as the simulator's selection does.
    dev_break_target = n;
    dev_make_current(n);
    return 1;
}

int hw_dispatch_command(int n, const char *line) {
    if (n < 0 || n >= dev_max || !dev_states[n]) return 0;
    // The device list of the check pass before this dispatch, kept aside:
    // the parse may name devices of its own, and the action may read them.
    // A line run from inside a command ("quit ;on error") has no list.
    static int depth;
    cmd_tokens *t = cmd_tok;
    int count = depth ? 0 : t->dev_count;
    int devs[cmd_dev_list_max];
    memcpy(devs, t->devs, sizeof devs);
    char typed[cmd_text_max];
    snprintf(typed, sizeof typed, "%s", count ? t->saved_line : line);
    bool echo = count == 0 || devs[0] == n;
    dev_make_current(n);
    dev_debug *db = dev_debugs[n];
    hw_target_ext *hw = dev_states[n]->hw;
    uint32_t changed = 0;
    // A core whose state could not be asked is asked again first.
    if (hw && hw->state_unknown && hw_learn_state(n)) dev_make_current(n);
    const bool ours = db->running && hw && !hw->poll_error;
    if (ours) {
        // A run of our own changed the core's state: its stop is served
        // (breakpoints taken off, hits reported) before the line is read,
        // rather than dropped, and a run still going keeps its run kind.
        hw_reset_check(n);
        hw_get_status_counter(2, &changed);
        int debug = 0;
        if (changed && hw_in_debug_mode(n, &debug) && debug && hw_service_stop(n) < 0)
            hw->poll_error = 1;
        if (!dev_states[n]) return 0;
        dev_make_current(n);
        changed = 0;
    }
    const cmd_action *action = cmd_dispatch(line, 0);
    if (t->kinds[1] != 'c' || cmd_table[t->values[1].first]->dev_list_mode == 0) echo = true;
    hw_reset_check(n);
    hw_get_status_counter(2, &changed);
    if (changed && !ours) {
        int debug = 0;
        if (!hw_in_debug_mode(n, &debug)) {
            if (hw) hw->state_unknown = 1;
        } else if (debug) {
            hw_select_device(n);
            db->running = 0;
            db->run_stop_mode = 0;
            if (!hw_check_registers(n)) {
                gui_report_error("Error caching registers");
                action = nullptr;
            }
            hw_brk_remove_all(n);
        } else {
            db->run_stop_mode = 0;
            if (!db->running) {
                gui_report_error("DSP has been reset into user mode");
                action = nullptr;
            }
            db->running = 1;
        }
    }
    if (dev_states[n]->hw) dev_states[n]->hw->poll_error = 0;
    more_line_count = 0;
    fe_begin_update();
    if (echo) gui_echo_line(typed, cmd_macro_depth ? 1 : 0);
    depth++;
    if (action) action->run(line);
    depth--;
    // A time-out, a user break or a lost connection is told once, after
    // what the command itself said.
    if (!depth) hw_report_relay_trouble();
    if (cmd_macro_depth) gui_screen_repaint();
    if (!depth) {
        t->dev_count = count;
        memcpy(t->devs, devs, sizeof devs);
    }
    return 1;
}

int hw_quit_run(const char *) {
    if (gui_active) {
        // The windowed quit leaves the event loop; the start-up closes the
        // connection after it.
        fe_quit_save_prefs();
        return 0;
    }
    cmd_macro_close_all();
    gui_screen_stop();
    int status = quit_on_error ? exit_code : 0;
    hw_close_relay();
    hw_memblock_clear();
    for (int d = 0; d < dev_max; d++)
        hw_delete_device(d);
    fflush(stdout);
    exit(status);
}
