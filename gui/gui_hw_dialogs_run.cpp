// tbdebug's run dialogs: Until_Testbed, Finish_Testbed, Next_Testbed,
// Trace_Testbed, Step_Testbed and Go_Testbed.  Each builds one line and
// runs it on every device selected in its list of the 32 device slots,
// one after the other in the order the list reports them: the device is
// made current (a slot without a device gets one of the first type), the
// line checked and run; a refused line is reported and ends the round.
// The device current before is current again afterwards, with its prompt.
// With no row selected the line runs on the current device alone.  A
// device left running is polled like any other, so one apply can start
// several chips side by side.
//
// Counts and breakpoint numbers carry the decimal mark ("`10").
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/gui_exec.h"
#include "gui/gui_hw_dialogs.h"
#include "hwtarget/hw_dispatch.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

std::string decimal(int n) { return "`" + std::to_string(n); }

// The device number of a "DvN" row, or -1.
int device_of(const std::string &row)
{
    int n = -1;
    char tail = 0;
    if (sscanf(row.c_str(), "Dv%d%c", &n, &tail) != 1 || n < 0 || n >= dev_max)
        return -1;
    return n;
}

int run_on_devices(gui_dialog_rec *d, const std::string &line)
{
    std::vector<int> devices;
    for (const std::string &row : gui_dialog_selected(d, "Device/Devices"))
        if (int n = device_of(row); n >= 0)
            devices.push_back(n);
    if (devices.empty())
        return gui_dialog_run_line(d, line);
    int saved = cur_dev_num;
    int ran = 0;
    for (int n : devices) {
        // A failure is reported by the selection; the line then goes to
        // the device that is current.
        hw_select_device(n);
        ran = gui_dialog_run_line(d, line);
        if (!ran || !gui_dialog_is_open(d))
            break;
    }
    if (saved >= 0 && saved < dev_max && dev_states[saved])
        hw_select_device(saved);
    cmd_prompt();
    return ran;
}

// ---- Until and Finish ----

void devices_init(gui_dialog_rec *d) { hw_dialog_fill_devices(d); }

int until_ok(gui_dialog_rec *d)
{
    std::string address;
    if (!hw_dialog_field(d, "Address", 98, &address))
        return 0;
    return run_on_devices(d, "until " + address);
}

int finish_ok(gui_dialog_rec *d) { return run_on_devices(d, "finish"); }

// ---- Next, Trace and Step ----

// `Increment` members: Lines, Instructions.
constexpr int unit_lines = 0, unit_instructions = 1;

void count_unit_init(gui_dialog_rec *d)
{
    hw_dialog_fill_devices(d);
    bool source = cur_dev_debug && (cur_dev_debug->view_mode == 2 || cur_dev_debug->source_window_open);
    kit_group_select(gui_dialog_item(d, "Increment"), source ? unit_lines : unit_instructions);
}

int count_unit_line(gui_dialog_rec *d, const char *command)
{
    const char *unit = "";
    if (gui_dialog_on(d, "Increment/Lines"))
        unit = "li";
    if (gui_dialog_on(d, "Increment/Instructions"))
        unit = "in";
    return run_on_devices(d, std::string(command) + " " + decimal(gui_dialog_int(d, "Count")) + " " + unit);
}
int next_ok(gui_dialog_rec *d) { return count_unit_line(d, "next"); }
int trace_ok(gui_dialog_rec *d) { return count_unit_line(d, "trace"); }
int step_ok(gui_dialog_rec *d) { return count_unit_line(d, "step"); }

// ---- Go ----

void go_init(gui_dialog_rec *d)
{
    hw_dialog_fill_devices(d);
    gui_dialog_go_bind(d);
}

int go_ok(gui_dialog_rec *d)
{
    std::string start = "r";
    if (!gui_dialog_on(d, "From/Go_From/Reset") && !hw_dialog_field(d, "From/Address", 98, &start))
        return 0;
    kit_item *go_break = gui_dialog_item(d, "Go_Break");
    if (go_break && kit_item_enabled(go_break) && kit_toggle_on(go_break)) {
        std::string number;
        if (!hw_dialog_field(d, "To/Break_Num", 18, &number))
            return 0;
        return run_on_devices(d, "go " + start + " " + number + " :" + decimal(gui_dialog_int(d, "To/Count")));
    }
    return run_on_devices(d, "go " + start);
}

constexpr gui_dialog_kind until = {.resource = "Until_Testbed",   .init = devices_init,    .ok = until_ok,  .flags = 0, .list = nullptr};
constexpr gui_dialog_kind finish = {.resource = "Finish_Testbed", .init = devices_init,    .ok = finish_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind next = {.resource = "Next_Testbed",     .init = count_unit_init, .ok = next_ok,   .flags = 0, .list = nullptr};
constexpr gui_dialog_kind trace = {.resource = "Trace_Testbed",   .init = count_unit_init, .ok = trace_ok,  .flags = 0, .list = nullptr};
constexpr gui_dialog_kind step = {.resource = "Step_Testbed",     .init = count_unit_init, .ok = step_ok,   .flags = 0, .list = nullptr};
constexpr gui_dialog_kind go = {.resource = "Go_Testbed",         .init = go_init,         .ok = go_ok,     .flags = 0, .list = nullptr};

gui_dialog_rec until_rec = {.kind = &until};
gui_dialog_rec finish_rec = {.kind = &finish};
gui_dialog_rec next_rec = {.kind = &next};
gui_dialog_rec trace_rec = {.kind = &trace};
gui_dialog_rec step_rec = {.kind = &step};
gui_dialog_rec go_rec = {.kind = &go};

void open(gui_dialog_rec *d)
{
    hw_register_dialog_resources();
    gui_dialog_open(d);
}

} // namespace

void hw_open_until_dialog() { open(&until_rec); }
void hw_open_finish_dialog() { open(&finish_rec); }
void hw_open_next_dialog() { open(&next_rec); }
void hw_open_trace_dialog() { open(&trace_rec); }
void hw_open_step_dialog() { open(&step_rec); }
void hw_open_go_dialog() { open(&go_rec); }

int hw_cload_chosen(const char *path)
{
    struct stat st;
    if (!path || strlen(path) > 255 || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    std::string line = std::string("cload \"") + path + "\"";
    if (line.size() >= size_t(cmd_text_max) || !gui_check_line(line.c_str()))
        return 0;
    return gui_execute_command(line.c_str());
}
