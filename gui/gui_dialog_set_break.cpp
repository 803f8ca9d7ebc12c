// The Set_Break dialog: one breakpoint of the prompt's device from a form.
// The kind (memory address or range, register, expression) enables the
// items it uses and disables the others, so that the form only offers
// what the break command accepts; the line always names the number
// ("break #`N ..."), which creates the breakpoint or modifies it.
#include <string>

#include "gui/gui_dialog.h"
#include "gui/gui_dialogs.h"
#include "gui/gui_services.h"

namespace {

enum brk_form_kind { kind_memory = 0, kind_register = 1, kind_expression = 2 };

// Letters of the `Access` positions: read, write, read or write, the
// three DMA accesses, execute (none).
constexpr const char *access_letters[] = {"r", "w", "rw", "dr", "dw", "drw", ""};
// Letters of the `Action` positions: Halt, Note, Show, Command, Inc1-Inc4.
constexpr const char *action_letters[] = {"h", "n", "s", "x", "i1", "i2", "i3", "i4"};
constexpr int action_command = 3;

template <int N> const char *letters_at(const char *const (&table)[N], int pos) { return pos >= 0 && pos < N ? table[pos] : ""; }

void enable_dma(gui_dialog_rec *d, bool on)
{
    for (const char *path : {"Access/DMA_Read", "Access/DMA_Write", "Access/DMA_Read_Write"})
        gui_dialog_enable(d, path, on);
}

// What each kind enables (+) and disables (-); the expression kind leaves
// the access members as they are, since it disables the whole group.
struct kind_row {
    int mem, reg, expr, access, execute, dma;   // 1 +, 0 -, -1 unchanged, 2 + on the hazel family
};
//                                  Mem  Reg  Expr Access Execute DMA
constexpr kind_row kind_rows[] = {
    {.mem = 1, .reg = 0, .expr = 0, .access = 1, .execute = 1,  .dma = 2},
    {.mem = 0, .reg = 1, .expr = 0, .access = 1, .execute = 0,  .dma = 0},
    {.mem = 0, .reg = 0, .expr = 1, .access = 0, .execute = -1, .dma = -1},
};

void choose_kind(gui_dialog_rec *d, int kind)
{
    d->remembered = kind;
    const kind_row &r = kind_rows[kind];
    gui_dialog_enable(d, "Mem", r.mem);
    gui_dialog_enable(d, "Reg", r.reg);
    gui_dialog_enable(d, "Expr", r.expr);
    gui_dialog_enable(d, "Access", r.access);
    if (r.execute >= 0)
        gui_dialog_enable(d, "Access/Execute", r.execute);
    if (r.dma >= 0)
        enable_dma(d, r.dma == 2 ? gui_dialog_core_id() == gui_core_hazel : r.dma);
}

void memory_on(gui_dialog_rec *d, int on)
{
    if (on)
        choose_kind(d, kind_memory);
}
void register_on(gui_dialog_rec *d, int on)
{
    if (on)
        choose_kind(d, kind_register);
}
void expression_on(gui_dialog_rec *d, int on)
{
    if (on)
        choose_kind(d, kind_expression);
}
void command_changed(gui_dialog_rec *d, int on) { gui_dialog_enable(d, "Cmd", on); }
void other_action_changed(gui_dialog_rec *d, int) { gui_dialog_enable(d, "Cmd", false); }

void set_break_init(gui_dialog_rec *d)
{
    d->remembered = kind_memory;
    kit_set_int(gui_dialog_item(d, "Number"), gui_next_breakpoint_number());
    gui_dialog_fill_combo(d, "Mem/Space", gui_dialog_region_names());
    gui_dialog_fill_combo(d, "Reg/Reg_Combo", gui_dialog_register_rows());
    gui_dialog_bind(d, "Type/Memory", memory_on);
    gui_dialog_bind(d, "Type/Register", register_on);
    gui_dialog_bind(d, "Type/Expression", expression_on);
    gui_dialog_bind(d, "Action/Command", command_changed);
    for (const char *path : {"Action/Halt", "Action/Note", "Action/Show", "Action/Inc1", "Action/Inc2", "Action/Inc3", "Action/Inc4"})
        gui_dialog_bind(d, path, other_action_changed);
    enable_dma(d, gui_dialog_core_id() == gui_core_hazel);
}

std::string target_text(gui_dialog_rec *d)
{
    switch (d->remembered) {
    case kind_register: return gui_dialog_text(d, "Reg/Reg_Combo");
    case kind_expression: return gui_dialog_text(d, "Expr/Expression");
    default: break;
    }
    std::string target = gui_dialog_text(d, "Mem/Space") + ":" + gui_dialog_text(d, "Mem/Start_Addr");
    std::string end = gui_dialog_text(d, "Mem/End_Addr");
    if (!end.empty())
        target += ".." + end;
    return target;
}

int set_break_ok(gui_dialog_rec *d)
{
    int number = gui_dialog_int(d, "Number");
    std::string target = target_text(d);
    std::string access = d->remembered == kind_expression ? "" : letters_at(access_letters, gui_dialog_position(d, "Access"));
    int action = gui_dialog_position(d, "Action");
    std::string command = action == action_command ? gui_dialog_text(d, "Cmd/Command_Text") : "";
    std::string line = "break #`" + std::to_string(number) + " " + access + " " + target + " " +
                       letters_at(action_letters, action) + " " + command;
    if (!gui_dialog_run_line(d, line))
        return 0;
    if (gui_dialog_is_open(d))
        kit_set_int(gui_dialog_item(d, "Number"), gui_next_breakpoint_number());
    return 1;
}

constexpr gui_dialog_kind set_break = {.resource = "Set_Break", .init = set_break_init, .ok = set_break_ok, .flags = 0, .list = nullptr};
gui_dialog_rec set_break_rec = {.kind = &set_break};

} // namespace

void gui_open_set_break_dialog() { gui_dialog_open(&set_break_rec); }
