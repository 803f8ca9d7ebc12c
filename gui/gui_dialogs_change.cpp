// The memory and register change dialogs: Copy_Mem copies a block of
// memory, Change_Mem writes a value into a word or a range, Change_Reg
// into the selected registers.  The value is any expression the change
// command takes; an empty value does nothing at all.
#include <string>

#include "gui/gui_dialog.h"
#include "gui/gui_dialogs.h"

namespace {

// "START" or "START..END".
std::string range_text(gui_dialog_rec *d, const char *start, const char *end)
{
    // The start goes in as typed, and a blank end leaves a single address: "10" with an end of
    // "1f" gives "10..1f", and without an end "10".
    std::string range = gui_dialog_text(d, start);
    std::string last = gui_dialog_text(d, end);
    if (!last.empty())
        range += ".." + last;
    return range;
}

void copy_mem_init(gui_dialog_rec *d)
{
    // One fetch fills both lists, so source and destination offer the same regions.
    std::vector<std::string> regions = gui_dialog_region_names();
    gui_dialog_fill_combo(d, "From/From_Memory_Space", regions);
    gui_dialog_fill_combo(d, "To/To_Memory_Space", regions);
}

// Only the source has an end; the destination is a start address alone. Regions A and B with 0, f
// and 100 give "copy A:0..f B:100".
int copy_mem_ok(gui_dialog_rec *d)
{
    return gui_dialog_run_line(d, "copy " + gui_dialog_text(d, "From/From_Memory_Space") + ":" +
                                      range_text(d, "From/From_Start_Address", "From/From_End_Address") + " " +
                                      gui_dialog_text(d, "To/To_Memory_Space") + ":" + gui_dialog_text(d, "To/To_Start_Address"));
}

void change_mem_init(gui_dialog_rec *d) { gui_dialog_fill_combo(d, "Memory_Space", gui_dialog_region_names()); }

int change_mem_ok(gui_dialog_rec *d)
{
    // The value is tested before the line is built, so an empty one returns 0 without reaching
    // gui_dialog_run_line. It goes in last and unquoted, after the range.
    std::string value = gui_dialog_text(d, "Value");
    if (value.empty())
        return 0;
    return gui_dialog_run_line(d, "change " + gui_dialog_text(d, "Memory_Space") + ":" +
                                      range_text(d, "Start_Address", "End_Address") + " " + value);
}

void change_reg_init(gui_dialog_rec *d) { gui_dialog_fill_list(d, "Regs/Registers", gui_dialog_register_rows()); }

int change_reg_ok(gui_dialog_rec *d)
{
    std::string value = gui_dialog_text(d, "Value_Text");
    if (value.empty())
        return 0;
    std::vector<std::string> lines;
    // Each selected row gets its own line with the same value text: two selected rows give two
    // change commands, in the order gui_dialog_selected returns them. With no selection the vector
    // handed on is empty.
    for (const std::string &row : gui_dialog_selected(d, "Regs/Registers"))
        lines.push_back("change " + row + " " + value);
    return gui_dialog_run_lines(d, lines);
}

// The kinds: resource, initialisation, OK handler.
constexpr gui_dialog_kind copy_mem = {.resource = "Copy_Mem",     .init = copy_mem_init,   .ok = copy_mem_ok,   .flags = 0, .list = nullptr};
constexpr gui_dialog_kind change_mem = {.resource = "Change_Mem", .init = change_mem_init, .ok = change_mem_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind change_reg = {.resource = "Change_Reg", .init = change_reg_init, .ok = change_reg_ok, .flags = 0, .list = nullptr};

// The records are static and not const: each dialog has one, reused at every opening, and it
// points to its constant kind above.
gui_dialog_rec copy_mem_rec = {.kind = &copy_mem};
gui_dialog_rec change_mem_rec = {.kind = &change_mem};
gui_dialog_rec change_reg_rec = {.kind = &change_reg};

} // namespace

void gui_open_copy_mem_dialog() { gui_dialog_open(&copy_mem_rec); }
void gui_open_change_mem_dialog() { gui_dialog_open(&change_mem_rec); }
void gui_open_change_reg_dialog() { gui_dialog_open(&change_reg_rec); }
