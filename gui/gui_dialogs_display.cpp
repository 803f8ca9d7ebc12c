// The dialogs of the Display menu: Where shows the C call stack, Evaluate
// evaluates an expression in a chosen radix, List_File pages through the
// source file or lists it at an address, Disassemble disassembles a
// memory range, and Disp_Reg and Disp_Mem set the display mode of
// registers and memory ranges or display them now.
#include <string>

#include "cdb/cdb_calls.h"
#include "gui/gui_dialog.h"
#include "gui/gui_dialogs.h"

namespace {

template <int N> const char *word_at(const char *const (&table)[N], int pos) { return pos >= 0 && pos < N ? table[pos] : ""; }

// ---- Where ----

void where_init(gui_dialog_rec *d)
{
    int frames;
    {
        gui_prompt_device_scope scope;
        frames = cdb_frame_count();
    }
    kit_set_int(gui_dialog_item(d, "Count"), frames);
}

// Innermost frames, outermost frames; any other: no sign.
constexpr const char *frame_signs[] = {"+", "-"};

int where_ok(gui_dialog_rec *d)
{
    // The decimal mark keeps the count decimal under any default radix.
    return gui_dialog_run_line(d, std::string("where ") + word_at(frame_signs, gui_dialog_position(d, "Frames")) + "`" +
                                      std::to_string(gui_dialog_int(d, "Count")));
}

// ---- Evaluate ----

// Binary, Decimal, Fractional, Floating_Point, Hexadecimal, Unsigned; any
// other: the default radix.
constexpr const char *evaluate_letters[] = {"b", "d", "f", "f", "h", "u"};

void evaluate_init(gui_dialog_rec *d)
{
    bool hazel = gui_dialog_core_id() == gui_core_hazel;
    gui_dialog_enable(d, "Radix/Fractional", !hazel);
    gui_dialog_enable(d, "Radix/Floating_Point", hazel);
}

int evaluate_ok(gui_dialog_rec *d)
{
    return gui_dialog_run_line(d, std::string("evaluate ") + word_at(evaluate_letters, gui_dialog_position(d, "Radix")) + " " +
                                      gui_dialog_text(d, "Expression"));
}

// ---- List_File ----

// Current, Next, Previous; Addr takes the address text.
constexpr const char *list_words[] = {".", "+", "-"};
constexpr int list_addr = 3;

void list_addr_on(gui_dialog_rec *d, int on)
{
    if (on)
        gui_dialog_enable(d, "Address", true);
}
void list_other_on(gui_dialog_rec *d, int on)
{
    if (on)
        gui_dialog_enable(d, "Address", false);
}

void list_file_init(gui_dialog_rec *d)
{
    gui_dialog_bind(d, "List/Addr", list_addr_on);
    for (const char *path : {"List/Current", "List/Next", "List/Previous"})
        gui_dialog_bind(d, path, list_other_on);
}

int list_file_ok(gui_dialog_rec *d)
{
    int pos = gui_dialog_position(d, "List");
    std::string word = pos == list_addr ? gui_dialog_text(d, "Address/Address") : word_at(list_words, pos);
    return gui_dialog_run_line(d, "list \"" + word + "\"");
}

// ---- Disassemble and Disp_Mem ----

void memory_space_init(gui_dialog_rec *d) { gui_dialog_fill_combo(d, "Memory_Space", gui_dialog_region_names()); }

// "region:start" or "region:start..end".
std::string memory_range(gui_dialog_rec *d)
{
    std::string range = gui_dialog_text(d, "Memory_Space") + ":" + gui_dialog_text(d, "Start_Address");
    std::string end = gui_dialog_text(d, "End_Address");
    if (!end.empty())
        range += ".." + end;
    return range;
}

int disassemble_ok(gui_dialog_rec *d) { return gui_dialog_run_line(d, "disassemble " + memory_range(d)); }

// Always, Never, Read, Write, Read_Write; any other: display now.
constexpr const char *display_modes[] = {"on", "off", "r", "w", "rw"};

void offer_access_modes(gui_dialog_rec *d)
{
    bool on = gui_dialog_variant_in_use->display_access_modes;
    for (const char *path : {"Display/Read", "Display/Write", "Display/Read_Write"})
        gui_dialog_enable(d, path, on);
}

void disp_mem_init(gui_dialog_rec *d)
{
    memory_space_init(d);
    offer_access_modes(d);
}

std::string display_mode(gui_dialog_rec *d) { return word_at(display_modes, gui_dialog_position(d, "Display")); }

int disp_mem_ok(gui_dialog_rec *d) { return gui_dialog_run_line(d, "display " + display_mode(d) + " " + memory_range(d)); }

// ---- Disp_Reg ----

void disp_reg_init(gui_dialog_rec *d)
{
    gui_dialog_fill_list(d, "Regs/Registers", gui_dialog_register_rows());
    offer_access_modes(d);
}

std::string disp_reg_line(gui_dialog_rec *d, const std::string &row) { return "display " + display_mode(d) + " " + row; }

int disp_reg_ok(gui_dialog_rec *d) { return gui_dialog_run_rows(d, "Regs/Registers", disp_reg_line); }

// The kinds: resource, initialisation, OK handler.  Disp_Reg's list stays
// as it opened.
constexpr gui_dialog_kind where = {.resource = "Where", .init = where_init, .ok = where_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind evaluate = {.resource = "Evaluate", .init = evaluate_init, .ok = evaluate_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind list_file = {.resource = "List_File", .init = list_file_init, .ok = list_file_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind disassemble = {.resource = "Disassemble", .init = memory_space_init, .ok = disassemble_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind disp_mem = {.resource = "Disp_Mem", .init = disp_mem_init, .ok = disp_mem_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind disp_reg = {.resource = "Disp_Reg", .init = disp_reg_init, .ok = disp_reg_ok, .flags = 0, .list = nullptr};

gui_dialog_rec where_rec = {.kind = &where};
gui_dialog_rec evaluate_rec = {.kind = &evaluate};
gui_dialog_rec list_file_rec = {.kind = &list_file};
gui_dialog_rec disassemble_rec = {.kind = &disassemble};
gui_dialog_rec disp_mem_rec = {.kind = &disp_mem};
gui_dialog_rec disp_reg_rec = {.kind = &disp_reg};

} // namespace

void gui_open_where_dialog() { gui_dialog_open(&where_rec); }
void gui_open_evaluate_dialog() { gui_dialog_open(&evaluate_rec); }
void gui_open_list_file_dialog() { gui_dialog_open(&list_file_rec); }
void gui_open_disassemble_dialog() { gui_dialog_open(&disassemble_rec); }
void gui_open_disp_mem_dialog() { gui_dialog_open(&disp_mem_rec); }
void gui_open_disp_reg_dialog() { gui_dialog_open(&disp_reg_rec); }
