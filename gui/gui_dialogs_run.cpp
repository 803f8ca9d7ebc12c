// The run-control dialogs: Reset, Wait, Until, Next, Trace, Step, Go,
// Down and Up, each building one line of its command for the prompt's
// device.  Counts carry the decimal mark ("`10"), so that a dialog showing
// 10 runs 10 whatever the device's default radix.
#include <string>

#include "gui/gui_dialog.h"
#include "gui/gui_dialogs.h"
#include "kernel/device.h"

namespace {

// Gives 16 as "`16". Numbers read from Count items pass through here, while text items such as
// Address and Break_Num go into the command line just as typed.
std::string decimal(int n) { return "`" + std::to_string(n); }

// ---- Reset: the mode chosen at the last OK comes back ----

constexpr int reset_modes = 9;   // members m0 to m8

// The range test matters because reset_ok stores the position unchecked. A remembered value
// outside 0 to 8 selects nothing, so the group keeps the selection it already has.
void reset_init(gui_dialog_rec *d)
{
    if (d->remembered >= 0 && d->remembered < reset_modes)
        kit_group_select(gui_dialog_item(d, "Mode"), d->remembered);
}

int reset_ok(gui_dialog_rec *d)
{
    int mode = gui_dialog_position(d, "Mode");
    // Stored before the command runs, so the choice is remembered even when the line fails. It
    // lives in reset_rec, which outlasts the window.
    d->remembered = mode;
    // Position 3 gives "reset d m3"; a position outside the range adds no letters, and the line
    // goes out without a mode.
    std::string letters = mode >= 0 && mode < reset_modes ? "m" + std::to_string(mode) : "";
    return gui_dialog_run_line(d, "reset d " + letters);
}

// ---- Wait ----

void forever_changed(gui_dialog_rec *d, int on) { gui_dialog_enable(d, "Count", !on); }

void wait_init(gui_dialog_rec *d) { gui_dialog_bind(d, "Forever", forever_changed); }

int wait_ok(gui_dialog_rec *d)
{
    // Forever is tested first, so Count is not read while it is on and the command goes out
    // without an argument.
    if (gui_dialog_on(d, "Forever"))
        return gui_dialog_run_line(d, "wait");
    return gui_dialog_run_line(d, "wait " + decimal(gui_dialog_int(d, "Count")));
}

// ---- Until ----

std::string halt_letter(gui_dialog_rec *d) { return gui_dialog_on(d, "Halt") ? "h" : ""; }

// With Halt on, the address text 100 gives "until 100 h". The address gets no decimal mark, unlike
// the counts.
int until_ok(gui_dialog_rec *d) { return gui_dialog_run_line(d, "until " + gui_dialog_text(d, "Address") + " " + halt_letter(d)); }

// ---- Next, Trace, Step: count, unit, halt ----

// The `Increment` members in the order they are tested: when several read
// on, the last one wins.  Next has no Cycles member.
struct unit_row {
    const char *member;
    const char *letters;
};
// Row order here is not member position: row 0 is Cycles, while position 0 of the group is Lines.
// Use the position constants to select a member, not an index into this table.
constexpr unit_row unit_rows[] = {
    {.member = "Increment/Cycles", .letters = "cy"},
    {.member = "Increment/Lines", .letters = "li"},
    {.member = "Increment/Instructions", .letters = "in"},
};
// Member positions: Lines and Instructions first in every layout.
constexpr int unit_lines = 0, unit_instructions = 1;

void count_unit_init(gui_dialog_rec *d)
{
    // Lines is preselected when view_mode is 2 or the source window is open. The null test has to
    // come first; with no debug state the choice is Instructions.
    bool source = cur_dev_debug && (cur_dev_debug->view_mode == 2 || cur_dev_debug->source_window_open);
    kit_group_select(gui_dialog_item(d, "Increment"), source ? unit_lines : unit_instructions);
}

std::string unit_letters(gui_dialog_rec *d)
{
    std::string letters;
    // The loop does not stop at a match, so Cycles and Lines both on give "li". A layout may lack
    // a member, so a failed lookup has to read as off here. With nothing on, the result is empty.
    for (const unit_row &u : unit_rows)
        if (kit_toggle_on(kit_try_find(d->window, u.member)))
            letters = u.letters;
    return letters;
}

// "<command> `COUNT UNIT HALT"
int count_unit_line(gui_dialog_rec *d, const char *command)
{
    // Count 5 with Lines and Halt on gives "step `5 li h" for Step. An empty unit or halt leaves
    // only extra spaces.
    return gui_dialog_run_line(d, std::string(command) + " " + decimal(gui_dialog_int(d, "Count")) + " " + unit_letters(d) + " " +
                                      halt_letter(d));
}
int next_ok(gui_dialog_rec *d) { return count_unit_line(d, "next"); }
int trace_ok(gui_dialog_rec *d) { return count_unit_line(d, "trace"); }
int step_ok(gui_dialog_rec *d) { return count_unit_line(d, "step"); }

// ---- Go ----

void go_init(gui_dialog_rec *d)
{
    gui_dialog_go_bind(d);
}

int go_ok(gui_dialog_rec *d)
{
    // Reset takes precedence over the Address text, which is then not read.
    std::string start = gui_dialog_on(d, "From/Go_From/Reset") ? "r" : gui_dialog_text(d, "From/Address");
    kit_item *go_break = gui_dialog_item(d, "Go_Break");
    // A Go_Break that is on but disabled adds no breakpoint. Start 100, breakpoint 2 and count 3
    // give "go 100 2 :`3", with the colon ahead of the decimal mark.
    if (go_break && go_break->enabled && kit_toggle_on(go_break))
        return gui_dialog_run_line(d, "go " + start + " " + gui_dialog_text(d, "To/Break_Num") + " :" +
                                          decimal(gui_dialog_int(d, "To/Count")));
    return gui_dialog_run_line(d, "go " + start);
}

// ---- Down and Up ----

int down_ok(gui_dialog_rec *d) { return gui_dialog_run_line(d, "down " + decimal(gui_dialog_int(d, "Count"))); }
int up_ok(gui_dialog_rec *d) { return gui_dialog_run_line(d, "up " + decimal(gui_dialog_int(d, "Count"))); }

// The kinds: resource, initialisation, OK handler.
constexpr gui_dialog_kind reset = {.resource = "Reset", .init = reset_init,      .ok = reset_ok,      .flags = 0, .list = nullptr};
constexpr gui_dialog_kind wait = {.resource = "Wait",   .init = wait_init,       .ok = wait_ok,       .flags = 0, .list = nullptr};
constexpr gui_dialog_kind until = {.resource = "Until", .init = nullptr,         .ok = until_ok,      .flags = 0, .list = nullptr};
// Next, Trace and Step share their initialisation; their OK handlers differ only in the command
// word.
constexpr gui_dialog_kind next = {.resource = "Next",   .init = count_unit_init, .ok = next_ok,       .flags = 0, .list = nullptr};
constexpr gui_dialog_kind trace = {.resource = "Trace", .init = count_unit_init, .ok = trace_ok,      .flags = 0, .list = nullptr};
constexpr gui_dialog_kind step = {.resource = "Step",   .init = count_unit_init, .ok = step_ok,       .flags = 0, .list = nullptr};
constexpr gui_dialog_kind go = {.resource = "Go",       .init = go_init,         .ok = go_ok,         .flags = 0, .list = nullptr};
constexpr gui_dialog_kind down = {.resource = "Down",   .init = nullptr,         .ok = down_ok,       .flags = 0, .list = nullptr};
constexpr gui_dialog_kind up = {.resource = "Up",       .init = nullptr,         .ok = up_ok,         .flags = 0, .list = nullptr};

// The records are writable and static because they carry state, such as the window and the
// remembered position, while the kinds stay constant. Each dialog has its own record, so state is
// not shared between them.
gui_dialog_rec reset_rec = {.kind = &reset};
gui_dialog_rec wait_rec = {.kind = &wait};
gui_dialog_rec until_rec = {.kind = &until};
gui_dialog_rec next_rec = {.kind = &next};
gui_dialog_rec trace_rec = {.kind = &trace};
gui_dialog_rec step_rec = {.kind = &step};
gui_dialog_rec go_rec = {.kind = &go};
gui_dialog_rec down_rec = {.kind = &down};
gui_dialog_rec up_rec = {.kind = &up};

} // namespace

// Every opening passes the same record, which is how reset_init finds the mode that reset_ok
// stored.
void gui_open_reset_dialog() { gui_dialog_open(&reset_rec); }
void gui_open_wait_dialog() { gui_dialog_open(&wait_rec); }
void gui_open_until_dialog() { gui_dialog_open(&until_rec); }
void gui_open_next_dialog() { gui_dialog_open(&next_rec); }
void gui_open_trace_dialog() { gui_dialog_open(&trace_rec); }
void gui_open_step_dialog() { gui_dialog_open(&step_rec); }
void gui_open_go_dialog() { gui_dialog_open(&go_rec); }
void gui_open_down_dialog() { gui_dialog_open(&down_rec); }
void gui_open_up_dialog() { gui_dialog_open(&up_rec); }
