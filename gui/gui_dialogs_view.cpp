// The window, watch and type dialogs: Watch_Win, Memory_Win and
// Register_Win open a window on an expression, a memory region or a
// register group; Add_Watch adds a watch; Type shows an expression's type.
#include <cstdio>
#include <string>

#include "kernel/core_support.h"
#include "gui/gui_dialog.h"
#include "gui/gui_dialogs.h"
#include "fe/fe_output.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

namespace {

// The `Radix` group of Watch_Win and Add_Watch: the letter of each member
// position (Decimal, Fractional, Floating_Point, Hexadecimal, Unsigned,
// Default); the last position (and none) leaves the command's default.
constexpr const char *watch_radix_letters[] = {"d", "f", "f", "h", "u", ""};

std::string watch_radix_letter(gui_dialog_rec *d)
{
    int pos = gui_dialog_position(d, "Radix");
    constexpr int count = int(sizeof watch_radix_letters / sizeof watch_radix_letters[0]);
    return pos >= 0 && pos < count ? watch_radix_letters[pos] : "";
}

// Fractional on the dogwood cores, floating point on the hazel family.
void radix_members_by_core(gui_dialog_rec *d)
{
    bool hazel = gui_dialog_core_id() == gui_core_hazel;
    gui_dialog_enable(d, "Radix/Fractional", !hazel);
    gui_dialog_enable(d, "Radix/Floating_Point", hazel);
}

// "NAME $START; START..END, DESCRIPTION": the region name and start are
// the arguments of wmemory, the rest a comment.
std::vector<std::string> memory_map_entries()
{
    std::vector<std::string> entries;
    if (!cur_dev_type)
        return entries;
    bool addr16 = dev_type_flags_of(cur_dev_type) & type_flag_addr16;
    for (int i = 0; i < cur_dev_type->region_count; i++) {
        const mem_region &r = cur_dev_type->regions[i];
        unsigned long start = addr16 ? r.start & 0xffff : r.start;
        unsigned long end = addr16 ? r.end & 0xffff : r.end;
        const char *help = nullptr;
        if (cur_core_support && cur_core_support->space_help && r.space >= 0 && r.space < core_space_help_count)
            help = cur_core_support->space_help[r.space];
        char text[512];
        snprintf(text, sizeof text, "%s $%lx; %lx..%lx, %s", r.name ? r.name : "", start, start, end, help ? help : "");
        entries.emplace_back(text);
    }
    return entries;
}

std::vector<std::string> register_group_names()
{
    std::vector<std::string> names;
    if (!cur_dev_type)
        return names;
    for (int g = 0; g < cur_dev_type->group_count; g++) {
        const char *name = cur_dev_type->groups[g].name;
        if (name && std::string(name) != "csim")
            names.emplace_back(name);
    }
    return names;
}

void memory_win_init(gui_dialog_rec *d) { gui_dialog_fill_combo(d, "Memory_Map", memory_map_entries()); }
void register_win_init(gui_dialog_rec *d) { gui_dialog_fill_combo(d, "Peripheral", register_group_names()); }

// The expression is required: empty, it is refused before any check.
bool have_expression(const std::string &expr)
{
    if (!expr.empty())
        return true;
    gui_report_error("Empty expression string");
    return false;
}

int watch_win_ok(gui_dialog_rec *d)
{
    std::string expr = gui_dialog_text(d, "Expression");
    if (!have_expression(expr))
        return 0;
    return gui_dialog_run_line(d, "wwatch win" + std::to_string(gui_dialog_int(d, "Win_Num")) + " " +
                                      watch_radix_letter(d) + " " + expr);
}

int memory_win_ok(gui_dialog_rec *d) { return gui_dialog_run_line(d, "wmemory " + gui_dialog_text(d, "Memory_Map")); }
int register_win_ok(gui_dialog_rec *d) { return gui_dialog_run_line(d, "wregister " + gui_dialog_text(d, "Peripheral")); }

int add_watch_ok(gui_dialog_rec *d)
{
    std::string expr = gui_dialog_text(d, "Expression");
    if (!have_expression(expr))
        return 0;
    return gui_dialog_run_line(d, "watch " + watch_radix_letter(d) + " " + expr);
}

int type_ok(gui_dialog_rec *d) { return gui_dialog_run_line(d, "type " + gui_dialog_text(d, "Expression")); }

// The kinds: resource, initialisation, OK handler, flags.
constexpr gui_dialog_kind watch_win = {.resource = "Watch_Win", .init = radix_members_by_core, .ok = watch_win_ok, .flags = gui_dialog_raise_after, .list = nullptr};
constexpr gui_dialog_kind memory_win = {.resource = "Memory_Win", .init = memory_win_init, .ok = memory_win_ok, .flags = gui_dialog_raise_after, .list = nullptr};
constexpr gui_dialog_kind register_win = {.resource = "Register_Win", .init = register_win_init, .ok = register_win_ok, .flags = gui_dialog_raise_after, .list = nullptr};
constexpr gui_dialog_kind add_watch = {.resource = "Add_Watch", .init = radix_members_by_core, .ok = add_watch_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind type = {.resource = "Type", .init = nullptr, .ok = type_ok, .flags = 0, .list = nullptr};

gui_dialog_rec watch_win_rec = {.kind = &watch_win};
gui_dialog_rec memory_win_rec = {.kind = &memory_win};
gui_dialog_rec register_win_rec = {.kind = &register_win};
gui_dialog_rec add_watch_rec = {.kind = &add_watch};
gui_dialog_rec type_rec = {.kind = &type};

} // namespace

void gui_open_watch_win_dialog() { gui_dialog_open(&watch_win_rec); }
void gui_open_memory_win_dialog() { gui_dialog_open(&memory_win_rec); }
void gui_open_register_win_dialog() { gui_dialog_open(&register_win_rec); }
void gui_open_add_watch_dialog() { gui_dialog_open(&add_watch_rec); }
void gui_open_type_dialog() { gui_dialog_open(&type_rec); }
