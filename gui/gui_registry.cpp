// The window registry: records attached to kit windows, the passes over
// every window, numbering, placement in the main window's view, the
// re-opening of saved windows and the default fonts (see gui_registry.h).
#include "gui/gui_registry.h"
#include "gui/gui_target.h"

#include <algorithm>
#include <cstdio>

#include "fe/fe_output.h"
#include "gui/gui_exec.h"
#include "gui/gui_main.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/device.h"
#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_loop.h"

// Keeps the list of records attached to open windows and runs the passes that close, refresh or
// mark them busy. The passes work on a snapshot from gui_list_windows and test each entry again
// before using it, since a handler may close other windows. A record is owned by the list from
// gui_attach_window until gui_free_window_record. Placement of new windows, the command lines that
// reopen saved ones and the default fonts build on the same records. In the passes, device -2
// stands for all devices.
std::optional<kit_font> gui_default_fonts[win_kind_count];

namespace {

// Records attached to open windows, in attaching order.  A window's user
// data is its record only when the record is listed here: dialogs keep
// their own data there.
std::vector<gui_window_rec *> &attached()
{
    static std::vector<gui_window_rec *> recs;
    return recs;
}

// While set, this overrides the normal placement of each window added to the main view.
std::optional<kit_rect> restore_rect;

// Keeps windows that a pass destroys readable until the pass is done.
struct pass_scope {
    pass_scope() { kit_dispatch_enter(); }
    ~pass_scope() { kit_dispatch_leave(); }
};

// Whether the window is alive is asked first, because its record is looked up through it. The
// entry's record pointer is only compared, so it may already have been freed.
bool still_open(const gui_window_entry &e)
{
    return kit_window_alive(e.window) && gui_window_record(e.window) == e.rec;
}

} // namespace

void gui_attach_window(kit_window *w, gui_window_rec *rec)
{
    // gui_window_record checks this back pointer as well as the user data, so both have to be set.
    rec->window = w;
    kit_window_set_user_data(w, rec);
    attached().push_back(rec);
}

gui_window_rec *gui_window_record(const kit_window *w)
{
    if (!w || !w->user_data)
        return nullptr;
    // The user data is compared as a bare pointer and not read through, since for a dialog it may
    // point at something else entirely.
    for (gui_window_rec *r : attached())
        if (r == w->user_data && r->window == w)
            return r;
    return nullptr;
}

// Does not destroy the window. It reads the window to clear its user data, so it has to run while
// the window is still readable.
void gui_free_window_record(gui_window_rec *rec)
{
    if (!rec)
        return;
    auto &recs = attached();
    recs.erase(std::remove(recs.begin(), recs.end(), rec), recs.end());
    // Cleared only if it still points at this record; data set by someone else stays.
    if (rec->window && rec->window->user_data == rec)
        kit_window_set_user_data(rec->window, nullptr);
    delete rec;
}

// Returns a copy in the reverse of the kit's window order, leaving out windows without a record.
// Callers can loop over it while windows open and close.
std::vector<gui_window_entry> gui_list_windows()
{
    std::vector<gui_window_entry> out;
    for (kit_window *w : kit_windows())
        if (gui_window_rec *r = gui_window_record(w))
            out.push_back({r, w});
    std::reverse(out.begin(), out.end());
    return out;
}

static void close_one(const gui_window_entry &e)
{
    if (!still_open(e))
        return;
    // A window's own close handler takes over the whole job, record and window included. Without
    // one, the record is freed first and the window destroyed after it.
    if (e.rec->close) {
        e.rec->close(e.window);
        return;
    }
    gui_free_window_record(e.rec);
    kit_window_destroy(e.window);
}

void gui_close_windows(int device)
{
    pass_scope scope;
    std::vector<gui_window_entry> list = gui_list_windows();
    // Points into the snapshot, which does not change during the loop, so it is still valid
    // afterwards.
    const gui_window_entry *main = nullptr;
    for (const gui_window_entry &e : list) {
        // When everything is closed, the main window waits until the others are gone.
        if (device == -2 && e.rec->kind == win_main) {
            main = &e;
            continue;
        }
        if (device == -2 || e.rec->device == device)
            close_one(e);
    }
    // close_one tests the entry again, in case closing another window has already taken the main
    // window with it.
    if (main)
        close_one(*main);
}

static const gui_target_ops sim_target_ops = {};
const gui_target_ops *gui_target = &sim_target_ops;
// Null brings back the empty default table, so gui_target can be followed without a test; its
// single hooks may still be null.
void gui_install_target_ops(const gui_target_ops *ops) { gui_target = ops ? ops : &sim_target_ops; }

void gui_refresh_windows(int device, int relayout)
{
    // Cleared first so that only an error from this pass can stop it.
    gui_error_reported = 0;
    pass_scope scope;
    for (const gui_window_entry &e : gui_list_windows()) {
        if (!still_open(e) || !e.rec->refresh)
            continue;
        // Windows with device -1 are refreshed in every pass: one for device 2 reaches the windows
        // of 2 and -1, but not those of 0.
        if (device != -2 && e.rec->device != device && e.rec->device != -1)
            continue;
        // The device is tested before the hook is asked, which also keeps the index into
        // dev_debugs below from being negative.
        if (gui_target->refresh_held && e.rec->device >= 0 && gui_target->refresh_held(e.rec->device)) {
            // The Source window still records that it is open.
            if (e.rec->kind == win_source && dev_debugs[e.rec->device])
                dev_debugs[e.rec->device]->source_window_open = 1;
            continue;
        }
        e.rec->refresh(e.window, relayout);
        // The first reported error ends the pass, so the remaining windows do not report theirs as
        // well.
        if (gui_error_reported)
            break;
    }
}

void gui_set_windows_busy(int busy, int device)
{
    pass_scope scope;
    // Unlike a refresh, a pass for one device leaves out the windows with device -1.
    for (const gui_window_entry &e : gui_list_windows())
        if (still_open(e) && e.rec->set_busy && (device == -2 || e.rec->device == device))
            e.rec->set_busy(e.window, busy);
}

// Gives the lowest free number from 1 up, so with windows 1 and 3 open the next is 2. With device
// -2, numbers used on any device count as taken.
int gui_next_window_number(int device, int kind)
{
    for (int n = 1;; n++) {
        bool used = false;
        for (const gui_window_entry &e : gui_list_windows())
            if (e.rec->kind == kind && e.rec->number == n && (device == -2 || e.rec->device == device))
                used = true;
        if (!used)
            return n;
    }
}

gui_window_rec *gui_find_window(int kind, int device, int number)
{
    for (kit_window *w : kit_windows())
        if (gui_window_rec *r = gui_window_record(w))
            if (r->kind == kind && r->device == device && r->number == number)
                return r;
    return nullptr;
}

// ---- placement ----

void gui_set_restore_rect(const kit_rect *r)
{
    if (r)
        restore_rect = *r;
    else
        restore_rect.reset();
}

// The open window of the same kind that a new one is placed after: the
// highest number, else the highest device, the first in the kit's list on
// ties.
static kit_window *last_of_kind(const gui_window_rec *rec)
{
    const gui_window_rec *best = nullptr;
    for (kit_window *w : kit_windows()) {
        gui_window_rec *r = gui_window_record(w);
        // The new window is already attached when it is placed, so its own record has to be passed
        // over.
        if (!r || r == rec || r->kind != rec->kind)
            continue;
        bool numbered = rec->number > 0;
        if (!best || (numbered ? r->number > best->number : r->device > best->device))
            best = r;
    }
    return best ? best->window : nullptr;
}

void gui_view_room(int *width, int *height)
{
    const kit_settings &s = kit_get_settings();
    *width = s.screen_w;
    *height = s.screen_h;
    kit_item *view = gui_main_view();
    // Inside the main window the limit is the view area less the frame of a child window; a
    // backend without mdi_frame counts as having no frame.
    if (s.mdi && view) {
        int fw = 0, fh = 0;
        if (const kit_backend *b = kit_current_backend(); b && b->mdi_frame)
            b->mdi_frame(&fw, &fh);
        *width = view->rect.w - fw;
        *height = view->rect.h - fh;
        return;
    }
    int l, t, r, b;
    // The main window's frame is taken as the measure for the new window's. With a screen of 1920
    // and 8 on each side, the room is 1904 wide.
    kit_window_frame(gui_main_window(), &l, &t, &r, &b);
    *width -= l + r;
    *height -= t + b;
}

void gui_grow_main_window(int more_w, int more_h)
{
    kit_window *main = gui_main_window();
    if (!main || (more_w <= 0 && more_h <= 0))
        return;
    int l, t, r, b;
    kit_window_frame(main, &l, &t, &r, &b);
    const kit_settings &s = kit_get_settings();
    kit_rect rect = main->rect;
    // The inner minimum stops at the screen's edge, and the outer maximum keeps a window already
    // past it from shrinking. At x 100, width 800, 300 more wanted, screen 1024 and a frame of 8
    // on each side, the result is min(1100, 908) = 908.
    rect.w = std::max(rect.w, std::min(rect.w + std::max(0, more_w), s.screen_w - rect.x - l - r));
    rect.h = std::max(rect.h, std::min(rect.h + std::max(0, more_h), s.screen_h - rect.y - t - b));
    if (!(rect == main->rect))
        kit_window_set_rect(main, rect);
}

void gui_grow_window(kit_window *w, int need_w, int need_h)
{
    if (!kit_window_alive(w) || (need_w <= 0 && need_h <= 0))
        return;
    int room_w, room_h;
    gui_view_room(&room_w, &room_h);
    // Inside the main window the room grows with it, up to the screen.
    if (kit_get_settings().mdi && gui_main_view()) {
        // Only the part that does not fit is asked for: a window 300 wide needing 100 more in a
        // room of 350 asks for 50. A negative result asks for nothing.
        gui_grow_main_window(w->rect.w + need_w - room_w, w->rect.h + need_h - room_h);
        // The main window may have grown by less than asked, so the room is measured again.
        gui_view_room(&room_w, &room_h);
    }
    kit_rect r = w->rect;
    // Bounded by the room, but not made smaller than it already is.
    r.w = std::max(r.w, std::min(r.w + std::max(0, need_w), room_w));
    r.h = std::max(r.h, std::min(r.h + std::max(0, need_h), room_h));
    kit_window_set_rect(w, r);
}

// Without the multiple-document setting the windows open over the main
// window's view area, below its menus and palette, where they would
// open inside it; the screen's edges still bound them.
static void place_over_view(kit_window *w, kit_place how, bool cascaded)
{
    kit_window *main = gui_main_window();
    kit_item *view = gui_main_view();
    if (kit_get_settings().mdi || !main || !view || !kit_window_alive(w))
        return;
    int l, t, r, b;
    kit_window_frame(main, &l, &t, &r, &b);
    // The view's top left corner on the screen: the main window's position, plus its frame, plus
    // the view's place inside it.
    int ox = main->rect.x + l + view->rect.x, oy = main->rect.y + t + view->rect.y;
    kit_rect rect = w->rect;
    if (how == kit_place_top_right) {
        rect.x = ox + view->rect.w - rect.w - l - r;
        rect.y = oy;
    } else if (cascaded) {
        // The default placement is read as relative to the view and shifted to screen coordinates.
        rect.x += ox;
        rect.y += oy;
    } else {
        // A window set off from another of its kind takes its position from that one, so adding
        // the origin again would push it too far.
        return;
    }
    const kit_settings &s = kit_get_settings();
    // The outer maximum wins for a window wider than the screen, which then starts at 0. With a
    // screen of 1000, width 600 and a frame of 8 on each side, x is at most 384.
    rect.x = std::max(0, std::min(rect.x, s.screen_w - rect.w - l - r));
    rect.y = std::max(0, std::min(rect.y, s.screen_h - rect.h - t - b));
    kit_window_set_rect(w, rect);
}

void gui_main_view_add_window(kit_window *w) { gui_main_view_add_window_at(w, kit_place_default); }

void gui_main_view_add_window_at(kit_window *w, kit_place how)
{
    if (kit_item *view = gui_main_view())
        kit_mdi_add(view, w);
    gui_window_rec *rec = gui_window_record(w);
    // A saved rectangle is taken as it stands, with no cascading and no limit to the screen.
    if (restore_rect) {
        kit_window_set_rect(w, *restore_rect);
        return;
    }
    kit_window *after = rec ? last_of_kind(rec) : nullptr;
    if (how != kit_place_default)
        kit_window_place(w, how);
    else if (after)
        kit_window_place(w, kit_place_offset, after, 24, 24);
    else
        kit_window_place(w, kit_place_default);
    place_over_view(w, how, how == kit_place_default && !after);
}

void gui_main_view_remove_window(kit_window *w)
{
    // Windows that were not added to the main view are left alone, and so is a null window.
    if (gui_main_view() && w && w->mdi == gui_main_view())
        kit_mdi_remove(w);
}

void gui_tile_windows() { kit_mdi_tile(gui_main_view()); }
void gui_cascade_windows() { kit_mdi_cascade(gui_main_view()); }

// ---- re-opening saved windows ----

std::string gui_reopen_line(int kind, int device, int number, int region, int group)
{
    char line[cmd_edit_max];
    // An empty line is the answer for a window that cannot be reopened, such as one whose region
    // or group the type does not have.
    line[0] = 0;
    // Uses the type of the window's own device if that device exists, otherwise the current type.
    const dev_type *type = device >= 0 && device < dev_max && dev_states[device]
                               ? dev_types[dev_states[device]->type_index]
                               : cur_dev_type;
    switch (kind) {
    case win_assembly: return "wasm";
    case win_breakpoints: return "wbreak";
    case win_calls: return "wcalls";
    case win_command: return "wcommand";
    case win_input: return "winput";
    case win_list: snprintf(line, sizeof line, "wlist win%d", number); break;
    case win_memory:
        if (type && region >= 0 && region < type->region_count) {
            const mem_region &row = type->regions[region];
            uint32_t start = row.start;
            // Types with 16-bit addresses keep only the low half of the start: 0x12ff80 becomes
            // $ff80.
            if (dev_type_flags_of(type) & type_flag_addr16)
                start &= 0xffff;
            snprintf(line, sizeof line, "wmemory win%d %s $%lx", number, row.name,
                     static_cast<unsigned long>(start));
        }
        break;
    case win_output: return "woutput";
    case win_register:
        if (type && group >= 0 && group < type->group_count)
            snprintf(line, sizeof line, "wregister win%d %s", number, type->groups[group].name);
        break;
    case win_session: return "wsession";
    case win_source: return "wsource";
    case win_stack: return "wstack";
    case win_watch: snprintf(line, sizeof line, "wwatch win%d", number); break;
    default: break;
    }
    return line;
}

int gui_reopen_window(int kind, int device, int number, int region, int group)
{
    int remembered = cur_dev_num;
    // The reopening command works on the selected device, so the window's device is selected first
    // and the earlier one restored after the command. A negative device keeps the current one.
    if (device >= 0)
        dev_select(device);
    std::string line = gui_reopen_line(kind, device, number, region, group);
    int ran = 0;
    // The line runs only if cmd_dispatch accepts it; otherwise the result stays 0.
    if (!line.empty() && cmd_dispatch(line.c_str()))
        ran = gui_execute_command(line.c_str());
    dev_select(remembered);
    cmd_prompt();
    return ran;
}

// ---- default fonts ----

void gui_apply_default_font(gui_window_rec *rec)
{
    // A font set for the window's kind wins over the common one. Only the common font is also
    // stored in the record, and with neither set the list keeps the font it has.
    const std::optional<kit_font> &own = gui_default_fonts[rec->kind];
    const std::optional<kit_font> &common = gui_default_fonts[win_all];
    if (own) {
        kit_item_set_font(rec->main_item, *own);
    } else if (common) {
        rec->font = common;
        kit_item_set_font(rec->main_item, *common);
    }
}
