// tbdebug's breakpoint dialogs.  Each builds one "break #`N ..." line with
// every field in its place: an empty field stays an empty word between
// its blanks, so the line shows two blanks in a row there (the
// interpreter skips them).  After an accepted line `Number` shows the next
// free number, so the next breakpoint can be entered straight away.
//
//   Set_HW_Break_cedar  access bus condition [joint access condition]
//                       [t(expr)] count action [command]
//   Set_HW_Break        access bus space:start[..end] [t(expr)] count action
//   Set_SW_Break        code address | eof #`N, [t(expr)] count action
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fe/fe_output.h"
#include "gui/gui_hw_dialogs.h"
#include "gui/gui_services.h"
#include "kernel/cmd_arg_names.h"
#include "kernel/device.h"
#include "kernel/iof.h"

// ---- shared ----

bool hw_dialog_field(gui_dialog_rec *d, const char *path, int max, std::string *out)
{
    *out = gui_dialog_text(d, path);
    // A text of exactly `max` characters passes. On refusal `out` already holds the overlong text,
    // so callers must go by the result.
    if (int(out->size()) <= max)
        return true;
    // The message names only the last part of the path: "Mem/Start_Addr" is reported as
    // Start_Addr.
    const char *slash = strrchr(path, '/');
    char text[160];
    snprintf(text, sizeof text, "Field %s too long (%d characters at most)", slash ? slash + 1 : path, max);
    gui_report_error(text);
    return false;
}

namespace {

// The `Action` members in position order.
constexpr const char *action_words[] = {"h", "n", "s", "x", "i1", "i2", "i3", "i4"};
// The order must match action_words, and action_command must stay the index of Command in both,
// because the group's position picks the word while this table binds the handlers.
constexpr const char *action_members[] = {"Action/Halt", "Action/Note", "Action/Show", "Action/Command",
                                          "Action/Inc1", "Action/Inc2", "Action/Inc3", "Action/Inc4"};
constexpr int action_command = 3;

// A position outside the table, such as -1 or one past the end, gives an empty word instead of
// reading beyond it.
template <int N> const char *word_at(const char *const (&table)[N], int pos) { return pos >= 0 && pos < N ? table[pos] : ""; }

void command_changed(gui_dialog_rec *d, int on) { gui_dialog_enable(d, "Cmd", on); }
// Only switching on counts. If switching off also disabled `Cmd`, a late notice from the member
// just left could undo what Command had enabled.
void other_action_changed(gui_dialog_rec *d, int on)
{
    if (on)
        gui_dialog_enable(d, "Cmd", false);
}

// Breakpoint 12 goes into the line as #`12.
std::string decimal(int n) { return "`" + std::to_string(n); }

} // namespace

bool hw_dialog_action(gui_dialog_rec *d, std::string *word, std::string *command)
{
    int pos = gui_dialog_position(d, "Action");
    *word = word_at(action_words, pos);
    // Clearing first means that text still standing in the disabled `Cmd` item does not reach the
    // line for another action.
    command->clear();
    return pos != action_command || hw_dialog_field(d, "Cmd/Command_Text", 98, command);
}

bool hw_dialog_expression(gui_dialog_rec *d, std::string *field)
{
    std::string text;
    // The limit is on the typed text; "t(" and ")" add three, so the field can reach 91
    // characters.
    if (!hw_dialog_field(d, "Expr/Expression", 88, &text))
        return false;
    *field = text.empty() ? "" : "t(" + text + ")";
    return true;
}

void hw_dialog_bind_action(gui_dialog_rec *d)
{
    for (int i = 0; i < int(sizeof action_members / sizeof action_members[0]); i++)
        gui_dialog_bind(d, action_members[i], i == action_command ? command_changed : other_action_changed);
}

void hw_dialog_fill_devices(gui_dialog_rec *d) { gui_dialog_fill_list(d, "Device/Devices", gui_dialog_device_rows()); }

namespace {

// Runs a breakpoint line; `Number` then shows the next free number.
int run_break_line(gui_dialog_rec *d, const std::string &line)
{
    // A refused line leaves `Number` as it was, so the user can correct the entry and try again.
    if (!gui_dialog_run_line(d, line))
        return 0;
    // Running the line may have closed the dialog, so its item is looked up only while it is still
    // open.
    if (gui_dialog_is_open(d))
        kit_set_int(gui_dialog_item(d, "Number"), gui_next_breakpoint_number());
    return 1;
}

// What every breakpoint dialog does first: its number.
void number_init(gui_dialog_rec *d) { kit_set_int(gui_dialog_item(d, "Number"), gui_next_breakpoint_number()); }

// Calls one of the kernel's name lists with the prompt's device in force and copies the names into
// strings before the scope ends, so the result does not depend on the list's own storage. A count
// of zero gives an empty vector.
std::vector<std::string> names_of(int (*list)(const char *const **))
{
    const char *const *names = nullptr;
    std::vector<std::string> out;
    gui_prompt_device_scope scope;
    int n = list(&names);
    for (int i = 0; i < n; i++)
        out.emplace_back(names[i]);
    return out;
}

// ---- Set_HW_Break_cedar ----

constexpr const char *access_words[] = {"r", "w", "rw"};
// The order is that of the `Qualifier` members; condition() falls back to "==" when none is
// chosen.
constexpr const char *operators[] = {"==", "!=", ">", "<"};
// `Option`: And, Or, Then, Only.
constexpr const char *joint_words[] = {"and", "or", "then"};
// This is one past the end of joint_words, so word_at gives an empty joint word for Only without a
// special case.
constexpr int option_only = 3;

void second_on(gui_dialog_rec *d, int on) { gui_dialog_enable(d, "Second_Condition", on); }
// Only the switch to Only acts here; And, Or and Then enable the second group through second_on.
void only_changed(gui_dialog_rec *d, int on)
{
    if (on)
        gui_dialog_enable(d, "Second_Condition", false);
}

void cedar_init(gui_dialog_rec *d)
{
    // The combos are filled and the handlers bound anew for this dialog; cedar_ok later reads the
    // chosen texts back by the same paths.
    number_init(d);
    gui_dialog_fill_combo(d, "Type/Bp_Type", names_of(cmd_bus_names));
    gui_dialog_fill_combo(d, "Type/Bp_Space", gui_dialog_region_names());
    hw_dialog_bind_action(d);
    for (const char *path : {"Option/And", "Option/Or", "Option/Then"})
        gui_dialog_bind(d, path, second_on);
    gui_dialog_bind(d, "Option/Only", only_changed);
}

// A condition group: its access word and "operator space:address".
bool condition(gui_dialog_rec *d, const char *group, const std::string &space, std::string *access, std::string *text)
{
    std::string g = group;
    *access = word_at(access_words, gui_dialog_position(d, (g + "/Access").c_str()));
    // With the third qualifier, space "x" and address "$100", the text becomes "> x:$100". An
    // empty address is not refused here and leaves "x:" for the interpreter to judge.
    int op = gui_dialog_position(d, (g + "/Qualifier").c_str());
    std::string addr;
    if (!hw_dialog_field(d, (g + "/Addr").c_str(), 18, &addr))
        return false;
    *text = std::string(op >= 0 && op < 4 ? operators[op] : "==") + " " + space + ":" + addr;
    return true;
}

int cedar_ok(gui_dialog_rec *d)
{
    int number = gui_dialog_int(d, "Number");
    int count = gui_dialog_int(d, "Count");
    std::string bus, space, access1, cond1, access2, cond2, expr, action, command;
    // The tests stop at the first refused field, so the user gets one message and no line is run.
    // Both conditions use the one space read here.
    if (!hw_dialog_field(d, "Type/Bp_Type", 8, &bus) || !hw_dialog_field(d, "Type/Bp_Space", 3, &space) ||
        !condition(d, "First_Condition", space, &access1, &cond1))
        return 0;
    int option = gui_dialog_position(d, "Option");
    std::string joint = word_at(joint_words, option);
    // For Only the second group is not read, so access2 and cond2 stay empty and an overlong text
    // in the disabled group cannot block the line.
    if (option != option_only && !condition(d, "Second_Condition", space, &access2, &cond2))
        return 0;
    if (!hw_dialog_expression(d, &expr) || !hw_dialog_action(d, &action, &command))
        return 0;
    // The order of the words is fixed. With Only and no expression, the joint word, second access,
    // second condition and expression are all empty, which leaves five blanks between the first
    // condition and the count.
    return run_break_line(d, "break #" + decimal(number) + " " + access1 + " " + bus + " " + cond1 + " " + joint + " " +
                                 access2 + " " + cond2 + " " + expr + " " + decimal(count) + " " + action + " " + command);
}

// ---- Set_HW_Break ----

void hw_break_init(gui_dialog_rec *d)
{
    number_init(d);
    gui_dialog_fill_combo(d, "Type/Bp_Type", names_of(cmd_bus_names));
    gui_dialog_fill_combo(d, "Mem/Space", gui_dialog_region_names());
    hw_dialog_bind_action(d);
}

int hw_break_ok(gui_dialog_rec *d)
{
    int number = gui_dialog_int(d, "Number");
    int count = gui_dialog_int(d, "Count");
    std::string bus, start, end, expr, action, command;
    if (!hw_dialog_field(d, "Type/Bp_Type", 8, &bus) || !hw_dialog_field(d, "Mem/Start_Addr", 48, &start) ||
        !hw_dialog_field(d, "Mem/End_Addr", 48, &end))
        return 0;
    std::string range = gui_dialog_text(d, "Mem/Space") + ":" + start;
    // Start "$10" and end "$1f" in space "x" give "x:$10..$1f"; without an end the range is the
    // single address "x:$10".
    if (!end.empty())
        range += ".." + end;
    // The field limits alone do not ensure this: two addresses of 48 characters and the ".."
    // already make 98, so the space name and its colon take the range over.
    if (range.size() > 98) {
        gui_report_error("Address range too long (98 characters at most)");
        return 0;
    }
    std::string access = word_at(access_words, gui_dialog_position(d, "Access"));
    if (!hw_dialog_expression(d, &expr) || !hw_dialog_action(d, &action, &command))
        return 0;
    return run_break_line(d, "break #" + decimal(number) + " " + access + " " + bus + " " + range + " " + expr + " " +
                                 decimal(count) + " " + action + " " + command);
}

// ---- Set_SW_Break ----

void eof_changed(gui_dialog_rec *d, int on)
{
    // The file choice and the condition code with its address exclude each other, just as
    // sw_break_ok reads only one of the two sets.
    gui_dialog_enable(d, "File", on);
    gui_dialog_enable(d, "Type", !on);
    gui_dialog_enable(d, "Addr", !on);
}

std::vector<std::string> input_file_rows()
{
    std::vector<std::string> rows;
    // The scope must come before the loop, because cur_dev_debug is read for the device it puts in
    // force. Without debug data there are no rows.
    gui_prompt_device_scope scope;
    for (const iof_file *f = cur_dev_debug ? cur_dev_debug->iof_in_untimed : nullptr; f; f = f->next)
        rows.push_back("#" + decimal(f->number));
    return rows;
}

void sw_break_init(gui_dialog_rec *d)
{
    number_init(d);
    gui_dialog_fill_combo(d, "Type/Bp_Type", names_of(cmd_cond_code_names));
    std::vector<std::string> files = input_file_rows();
    gui_dialog_fill_combo(d, "File/File", files);
    // Without an open input file the end-of-file choice cannot be made, since there would be no
    // number to put after "eof".
    gui_dialog_enable(d, "Eof", !files.empty());
    gui_dialog_bind(d, "Eof", eof_changed);
    hw_dialog_bind_action(d);
}

int sw_break_ok(gui_dialog_rec *d)
{
    int number = gui_dialog_int(d, "Number");
    int count = gui_dialog_int(d, "Count");
    std::string type, where, expr, action, command;
    if (gui_dialog_on(d, "Eof")) {
        type = "eof";
        // The row is used as input_file_rows wrote it: file 3 is "#`3", so breakpoint 1 starts
        // "break #`1 eof #`3".
        if (!hw_dialog_field(d, "File/File", 98, &where))
            return 0;
    } else if (!hw_dialog_field(d, "Type/Bp_Type", 8, &type) || !hw_dialog_field(d, "Addr/Addr", 98, &where)) {
        return 0;
    }
    if (!hw_dialog_expression(d, &expr) || !hw_dialog_action(d, &action, &command))
        return 0;
    // All three dialogs end in run_break_line, so a refused line returns 0 here and an accepted
    // one moves `Number` on.
    return run_break_line(d, "break #" + decimal(number) + " " + type + " " + where + " " + expr + " " + decimal(count) +
                                 " " + action + " " + command);
}

constexpr gui_dialog_kind cedar = {.resource = "Set_HW_Break_cedar", .init = cedar_init, .ok = cedar_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind hw_break = {.resource = "Set_HW_Break", .init = hw_break_init, .ok = hw_break_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind sw_break = {.resource = "Set_SW_Break", .init = sw_break_init, .ok = sw_break_ok, .flags = 0, .list = nullptr};

// These records have static storage because the dialogs are modeless and go on using them after
// the opener has returned.
gui_dialog_rec cedar_rec = {.kind = &cedar};
gui_dialog_rec hw_break_rec = {.kind = &hw_break};
gui_dialog_rec sw_break_rec = {.kind = &sw_break};

void open(gui_dialog_rec *d)
{
    // The layouts have to be registered before gui_dialog_open looks for a resource by name;
    // repeating the call at each opening does no harm, as registration happens once.
    hw_register_dialog_resources();
    gui_dialog_open(d);
}

} // namespace

void hw_open_set_hw_break_cedar_dialog() { open(&cedar_rec); }
void hw_open_set_hw_break_dialog() { open(&hw_break_rec); }
void hw_open_set_sw_break_dialog() { open(&sw_break_rec); }
