// The hardware debuggers around the command path: the Relay connection
// and the chain opened at start-up, device selection (a device is created
// and its core checked on first use), and the line runner that runs one
// command line for one device and then looks at what the Relay saw of the
// target meanwhile (a reset, a state change) before the next command.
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

void report(const char *fmt, int n) {
    char text[96];
    snprintf(text, sizeof text, fmt, n);
    gui_report_error(text);
}

// A device just created: prepare its core and learn whether it runs.
void check_new_device(int n) {
    int debug = 0;
    dev_debug *db = dev_debugs[n];
    if (hw_reset_device(n) && hw_in_debug_mode(n, &debug)) {
        if (debug) {
            db->running = 0;
            if (!hw_check_registers(n)) gui_report_error("Error reading registers");
        } else {
            db->running = 1;
        }
        return;
    }
    if (n == 0)
        gui_report_error("Unable to communicate with default target device");
    else
        report("Unable to communicate with device Dv%d", n);
    db->running = 1;
}

// Converter 0's chain when it holds dogwood cores only (one or several
// chips on one scan chain): how many, else 0.
uint32_t dogwood_chain(uint32_t connection, bool *ok) {
    uint32_t count = 0;
    *ok = relay_req_get_chain(connection, 0, &count, 0, nullptr, 0, nullptr) == relay_ok;
    if (!*ok || count == 0 || count > hw_chain_max) return 0;
    uint32_t types[hw_chain_max] = {};
    uint32_t listed = count;
    *ok = relay_req_get_chain(connection, 0, &listed, count, types, 0, nullptr) == relay_ok;
    if (!*ok || listed != count) return 0;
    for (uint32_t i = 0; i < count; i++)
        if (types[i] != hw_dogwood_core_type) return 0;
    return count;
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
    if (!address || !*address) return 2;
    char host[256];
    uint16_t port = 0;
    if (!hw_relay_address(address, host, sizeof host, &port)) return 2;
    uint32_t slot = relay_slot_count;
    if (relay_connect(host, port, hw_relay_timeout_s, &slot) != relay_ok) return 2;
    hw_adapter_attach(slot);
    hw_adapter_core_source(hw_current_position);
    bool ok = false;
    uint32_t cores = dogwood_chain(slot, &ok);
    if (!cores && ok) {
        const uint32_t types[1] = {hw_dogwood_core_type};
        ok = relay_req_set_chain(slot, 0, 1, types, nullptr) == relay_ok;
        cores = 1;
    }
    hw_adapter_set_chain_length(cores);
    if (!ok) {
        relay_disconnect(slot);
        return 2;
    }
    relay_slot = slot;
    return 0;
}

int hw_connect_relay(const char *address) {
    if (hw_open_relay(address) != 0) return 0;
    device_texts.assign(size_t(dev_max) * 256, 0);
    relay_set_timeout(relay_slot, hw_relay_timeout_s);
    return 1;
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
        if (hw_in_debug_mode(n, &debug) && debug) {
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
