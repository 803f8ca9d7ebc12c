// Modal runs that pause the running devices and the macro file, the file
// chooser with its kinds, titles and filters, and the wait notice (see
// gui_modal.h).
#include "gui/gui_modal.h"

#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

#include "fe/fe_output.h"
#include "gui/gui_exec.h"
#include "gui/gui_registry.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_macro.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "platform/kit/kit_box.h"
#include "platform/kit/kit_layout.h"
#include "platform/kit/kit_loop.h"

namespace {

// What a modal run paused: the devices that were running and the depth of
// the macro files that were active.
struct paused_work {
    std::vector<int> devices;
    int macro_depth = 0;
};

paused_work pause_work()
{
    paused_work p;
    for (int d = 0; d < dev_max; d++)
        if (dev_debugs[d] && dev_debugs[d]->running) {
            p.devices.push_back(d);
            dev_debugs[d]->running = 0;
        }
    p.macro_depth = cmd_macro_depth;
    cmd_macro_depth = 0;
    // Nothing may step or read a macro line while the dialog is up.
    gui_cancel_polling();
    return p;
}

// Puts the work back.  A run and a macro resume one after the other: the
// run polling hands over to the macro when the run ends.
void resume_work(const paused_work &p)
{
    bool ran = false;
    for (int d : p.devices)
        if (dev_debugs[d]) {
            dev_debugs[d]->running = 1;
            gui_set_windows_busy(1, d);
            ran = true;
        }
    if (p.macro_depth && !cmd_macro_depth)
        cmd_macro_depth = p.macro_depth;
    if (ran)
        gui_post_run_poll();
    else if (cmd_macro_depth)
        gui_post_macro_poll();
}

} // namespace

kit_item *gui_run_modal_kept(kit_window *dialog)
{
    paused_work p = pause_work();
    kit_item *ended = kit_run_modal(dialog);
    resume_work(p);
    return ended;
}

kit_role gui_run_modal(kit_window *dialog)
{
    // The button belongs to the dialog: its role is read before the
    // dialog is destroyed.
    kit_role role = kit_answer_role(gui_run_modal_kept(dialog));
    kit_window_destroy(dialog);
    return role;
}

void gui_run_file_chooser(kit_window *chooser)
{
    paused_work p = pause_work();
    for (int d : p.devices)
        gui_set_windows_busy(1, d);
    try {
        kit_run_modal(chooser);
    } catch (...) {
        // A failing chooser ends without a command.
    }
    kit_window_destroy(chooser);
    resume_work(p);
}

// ---- file chooser ----

namespace {

struct chooser_kind_row {
    int kind;
    const char *filter;     // entry of "Filter Types"
    const char *save_title; // open 0
    const char *open_title; // open 1
};

//                kind            filter       open 0                 open 1
constexpr chooser_kind_row chooser_kinds[] = {
    {.kind = file_sim_state, .filter = "SimState", .save_title = "Save State", .open_title = "Load State"},
    {.kind = file_coff, .filter = "COFF", .save_title = "Save Memory COFF", .open_title = "Load Memory COFF"},
    {.kind = file_elf, .filter = "ELF", .save_title = "Save Memory ELF", .open_title = "Load Memory ELF"},
    {.kind = file_io, .filter = "IO", .save_title = "Open IO File", .open_title = "Open IO File"},
    {.kind = file_log, .filter = "Log", .save_title = "Open Log File", .open_title = "Open Log File"},
    {.kind = file_macro, .filter = "Macro", .save_title = "Open Log File", .open_title = "Execute Macro File"},
    {.kind = file_omf, .filter = "OMF", .save_title = "Save Memory OMF", .open_title = "Load Memory OMF"},
    {.kind = file_tio, .filter = "TIO", .save_title = "Open Timed IO File", .open_title = "Open Timed IO File"},
    {.kind = file_list, .filter = "Default", .save_title = "Open List File", .open_title = "Open List File"},
    {.kind = file_stream, .filter = "Default", .save_title = "Open Stream File", .open_title = "Open Stream File"},
    {.kind = file_dir, .filter = "Dir", .save_title = "Select Directory", .open_title = "Select Directory"},
};
static_assert(sizeof chooser_kinds / sizeof chooser_kinds[0] == file_kind_count);

const chooser_kind_row *kind_row(int kind)
{
    for (const chooser_kind_row &r : chooser_kinds)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

// The handler of the chooser that is up (choosers are modal: one at a time).
gui_file_handler chooser_handler;

int chooser_apply(kit_window *, const char *path)
{
    return chooser_handler ? chooser_handler(path) : 0;
}

void add_filter(kit_window *chooser, const char *entry)
{
    if (const char *patterns = kit_dict_lookup("Filter Types", entry))
        kit_chooser_add_filter(chooser, entry, patterns);
}

} // namespace

const char *gui_chooser_title(int kind, int open)
{
    const chooser_kind_row *r = kind_row(kind);
    return r ? (open ? r->open_title : r->save_title) : "";
}

const char *gui_chooser_filter(int kind)
{
    const chooser_kind_row *r = kind_row(kind);
    return r ? r->filter : "";
}

int gui_choose_file(gui_file_handler handler, int kind, int open)
{
    if (cur_dev_num >= 0 && cur_dev_num < dev_max && dev_states[cur_dev_num])
        dev_make_current(cur_dev_num);
    kit_chooser_style style = kind == file_dir ? kit_chooser_dir : open ? kit_chooser_open : kit_chooser_save;
    kit_window *chooser = kit_chooser_new(style, gui_chooser_title(kind, open));
    // The kind's own filter first, so that it is the one in force, then
    // the catch-all.
    if (kind != file_dir) {
        if (kind != file_list && std::string(gui_chooser_filter(kind)) != "Default")
            add_filter(chooser, gui_chooser_filter(kind));
        add_filter(chooser, "Default");
    }
    gui_file_handler outer = chooser_handler;
    chooser_handler = handler;
    kit_chooser_set_apply(chooser, chooser_apply, nullptr);
    std::string dir = cur_dev_state ? cur_dev_state->work_dir : ".";
    if (dir.empty() || dir[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            dir = dir.empty() || dir == "." || dir == "./" ? std::string(cwd) : std::string(cwd) + "/" + dir;
    }
    kit_chooser_set_dir(chooser, dir);
    kit_window_place(chooser, kit_place_center);
    gui_run_file_chooser(chooser);
    chooser_handler = outer;
    return 1;
}

// ---- the wait notice ----

namespace {

kit_window *wait_notice;
kit_event wait_timer;

int wait_timer_fired(kit_event *)
{
    gui_wait_end();
    return 1;
}

int wait_cancel_clicked(kit_item *, const kit_note *)
{
    gui_wait_end();
    return 1;
}

int wait_notice_note(kit_window *, const kit_note *note)
{
    if (note->kind != kit_note_close_request)
        return 0;
    gui_wait_end();
    return 1;
}

} // namespace

void gui_wait_dialog()
{
    // A wait typed while another holds ends that one first.
    gui_wait_end();
    wait_notice = kit_box_new(kit_box_button, "Wait command: Press Cancel to continue", "", "Cancel");
    kit_item_set_handler(kit_try_find(wait_notice, "Cancel"), wait_cancel_clicked);
    kit_window_set_handler(wait_notice, wait_notice_note);
    kit_window_place(wait_notice, kit_place_center);
    gui_wait_pending = 1;
    kit_window_show(wait_notice);
    if (cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_count) {
        uint32_t seconds = cmd_tok->values[2].first;
        wait_timer.callback = wait_timer_fired;
        kit_post(&wait_timer, seconds > INT_MAX ? INT_MAX : long(seconds), 0);
    }
}

void gui_wait_end()
{
    if (!gui_wait_pending)
        return;
    gui_wait_pending = 0;
    // The timer of an ended wait never ends a later one.
    kit_cancel(&wait_timer);
    kit_window *notice = wait_notice;
    wait_notice = nullptr;
    kit_window_destroy(notice);
    gui_refresh_windows(-2, 0);
    if (cmd_macro_depth)
        gui_post_macro_poll();
}
