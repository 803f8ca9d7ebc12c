// Windows of the kit model: building them from layout tables, placing,
// stacking, resizing with stretch anchors, MDI areas and destruction
// (see kit_model.h).
#include <algorithm>

#include "platform/kit/kit_box.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_internal.h"
#include "platform/kit/kit_layout.h"

// Keeps the kit's shared window list and stacking order in step with windows that are loaded from
// a resource table or created empty. A window owns its items through one flat list, while parent
// and child links are plain pointers that form the tree. Creation finishes the tree before the
// back end is told; later changes update the model first and notify afterwards. Resizing works
// from the layout recorded at creation. Destruction moves a window from the live list to a
// graveyard, which is collected straight away only when the dispatch depth is zero.
kit_window::~kit_window() = default;

static void init_item_from_def(kit_item *it, const kit_item_def &d)
{
    it->label = d.label ? d.label : "";
    // An entry with no anchors is pinned left and top, so it keeps its place and size when the
    // parent grows.
    it->anchors = d.anchors ? d.anchors : (kit_anchor_left | kit_anchor_top);
    it->flags = d.flags;
    it->enabled = !(d.flags & kit_flag_disabled);
    it->visible = !(d.flags & kit_flag_hidden);
    it->role = d.role;
    it->mnemonic = d.mnemonic;
    it->value = d.value;
    it->min = d.min;
    it->max = d.max;
    // A menu item falls back to its name as command, so its entry needs at least one of the two. A
    // plain button gets a command only when the table gives one; kit_load adds the fallback for
    // palette buttons.
    if (d.kind == kit_menu_item || (d.kind == kit_button && d.command))
        it->command = d.command ? d.command : d.name;
    switch (d.kind) {
    case kit_text_field:
    case kit_label:
    case kit_status_bar:
        it->text = it->label;
        it->caret = it->anchor = int(it->text.size());
        break;
    case kit_int_field:
        it->text = std::to_string(d.value);
        it->caret = it->anchor = int(it->text.size());
        break;
    case kit_combo:
        it->choices = kit_init_choices(d.init);
        if (!it->choices.empty()) {
            it->selected = 0;
            it->text = it->choices[0];
        }
        break;
    case kit_list:
        it->choices = kit_init_choices(d.init);
        it->row_selected.assign(it->choices.size(), 0);
        break;
    case kit_scroll_bar:
        // The upper bound is raised to at least min because std::clamp is undefined when the
        // bounds are reversed. With min 10, max 0 and value 5 the result is 10.
        it->value = std::clamp(d.value, d.min, std::max(d.min, d.max));
        break;
    case kit_ruler:
        kit_init_numbers(d.init, &it->marks);
        break;
    default:
        break;
    }
}

// The window's item list takes ownership before the tree is linked, so the raw pointers in parent
// and children stay valid when that list reallocates. A null parent is used for the root.
kit_item *kit_item_new(kit_window *w, kit_item *parent, const char *name, kit_kind kind, kit_rect rect)
{
    auto owned = std::make_unique<kit_item>();
    kit_item *it = owned.get();
    w->items.push_back(std::move(owned));
    it->window = w;
    it->parent = parent;
    it->name = name ? name : "";
    it->kind = kind;
    it->rect = it->def_rect = rect;
    it->anchors = kit_anchor_left | kit_anchor_top;
    if (parent) {
        parent->children.push_back(it);
        // The parent's size at this moment is the baseline for relayout_item, which measures
        // growth against it, so the parent must have its layout size before children are added.
        it->def_parent_w = parent->rect.w;
        it->def_parent_h = parent->rect.h;
    }
    if (kind == kit_canvas)
        it->canvas = std::make_unique<kit_canvas_data>();
    if (kind == kit_cells) {
        it->cells = std::make_unique<kit_cells_data>();
        // A cell list makes its own hidden text field as a child. The recursion stops there
        // because the child is of another kind.
        kit_item *edit = kit_item_new(w, it, "edit", kit_text_field, {0, 0, 0, 0});
        edit->visible = false;
        it->cells->edit = edit;
    }
    return it;
}

// Registers the window but does not announce it, which leaves callers time to add items first.
static kit_window *window_alloc(const char *resource, const char *title, int w, int h)
{
    kit_state &s = kit_st();
    auto owned = std::make_unique<kit_window>();
    kit_window *win = owned.get();
    win->id = s.next_window_id++;
    win->resource = resource ? resource : "";
    win->title = title ? title : "";
    win->rect = {0, 0, w, h};
    win->root = kit_item_new(win, nullptr, "", kit_group, {0, 0, w, h});
    s.windows.push_back(std::move(owned));
    return win;
}

static void announce(kit_window *w)
{
    const kit_backend *b = kit_st().backend;
    if (b && b->window_created)
        b->window_created(w);
}

kit_window *kit_window_new(const char *name, const char *title, int w, int h)
{
    kit_window *win = window_alloc(name, title, w, h);
    announce(win);
    return win;
}

// Walks the flat table and rebuilds the tree from each entry's depth. An unknown resource is
// reported and gives nullptr; the name goes into that message, so it must not be null.
kit_window *kit_load(const char *resource)
{
    const kit_resource *res = kit_find_resource(resource);
    if (!res) {
        kit_fault(std::string("no resource \"") + resource + "\"");
        return nullptr;
    }
    kit_window *win = window_alloc(res->name, res->title, res->width, res->height);
    win->res = res;
    win->class_name = res->class_name ? res->class_name : "";
    win->min_w = res->min_width;
    win->min_h = res->min_height;
    std::vector<kit_item *> parents;
    for (const kit_item_def &d : res->items) {
        // An entry may go at most one level below the last one accepted. A skipped entry leaves
        // the path as it was, so the entries after it are judged against the same parents.
        if (d.depth < 0 || size_t(d.depth) > parents.size()) {
            kit_fault(std::string(res->name) + ": item \"" + (d.name ? d.name : "?") + "\" skips a level");
            continue;
        }
        // The vector holds the path to the last item, and cutting it to the new depth leaves the
        // parent at the back. For depths 0, 1, 1 the third entry cuts the path to one item and
        // becomes a sibling of the second.
        parents.resize(d.depth);
        kit_item *parent = parents.empty() ? win->root : parents.back();
        kit_item *it = kit_item_new(win, parent, d.name, d.kind, d.rect);
        init_item_from_def(it, d);
        if (d.kind == kit_button && parent->kind == kit_palette && it->command.empty())
            it->command = d.name;
        // For a cell list the table's value is the row count and its init data gives one width per
        // column. The value that init_item_from_def copied is therefore reset to 0.
        if (d.kind == kit_cells) {
            std::vector<int> widths;
            kit_init_numbers(d.init, &widths);
            kit_cells_set_size(it, std::max(0, d.value), int(widths.size()));
            it->cells->widths = widths;
            it->value = 0;
        }
        parents.push_back(it);
    }
    announce(win);
    return win;
}

// Reads the window's own flag, so the pointer must still refer to an object that has not been
// freed.
bool kit_window_alive(const kit_window *w)
{
    return w && !w->destroyed;
}

std::vector<kit_window *> kit_windows()
{
    std::vector<kit_window *> out;
    for (auto &w : kit_st().windows)
        out.push_back(w.get());
    return out;
}

// The top of the stack is the end of the vector. Hidden windows keep their place in it and are
// passed over here.
kit_window *kit_active_window()
{
    auto &st = kit_st().stacking;
    for (auto it = st.rbegin(); it != st.rend(); ++it)
        if ((*it)->visible)
            return *it;
    return nullptr;
}

// A title match on any window beats a resource match, even one on an earlier window. Among equals
// the earliest in the list wins.
kit_window *kit_find_window(const std::string &name)
{
    for (auto &w : kit_st().windows)
        if (w->title == name)
            return w.get();
    for (auto &w : kit_st().windows)
        if (w->resource == name)
            return w.get();
    return nullptr;
}

kit_note kit_make_note(kit_note_kind kind)
{
    kit_note n = {};
    n.kind = kind;
    n.row = n.col = -1;
    return n;
}

int kit_window_note(kit_window *w, const kit_note &note)
{
    if (!kit_window_alive(w) || !w->handler)
        return 0;
    // Enter and leave must stay paired around the handler, since kit_window_destroy looks at the
    // depth to decide whether to collect at once.
    kit_dispatch_enter();
    int r = w->handler(w, &note);
    kit_dispatch_leave();
    return r;
}

// Removing before appending keeps a window in the stack at most once, and also works for one not
// stacked yet. Inside an MDI area the raised window becomes that area's active one.
static void stack_top(kit_window *w)
{
    auto &st = kit_st().stacking;
    st.erase(std::remove(st.begin(), st.end(), w), st.end());
    st.push_back(w);
    if (w->mdi)
        w->mdi->mdi_active = w;
}

void kit_window_show(kit_window *w)
{
    if (!kit_window_alive(w))
        return;
    // Read before shown_once is set, so the shown note goes out on the first showing only. Showing
    // again still raises the window.
    bool first = !w->shown_once;
    w->visible = true;
    w->shown_once = true;
    stack_top(w);
    kit_notify_window(w, kit_change_visible);
    kit_box_log_shown(w);
    if (first)
        kit_window_note(w, kit_make_note(kit_note_shown));
}

void kit_window_hide(kit_window *w)
{
    if (!kit_window_alive(w) || !w->visible)
        return;
    w->visible = false;
    kit_notify_window(w, kit_change_visible);
}

void kit_window_detach(kit_window *w)
{
    kit_state &s = kit_st();
    // The window leaves the stack before a successor is sought; otherwise the search below could
    // pick the window itself, whose mdi link is still set.
    s.stacking.erase(std::remove(s.stacking.begin(), s.stacking.end(), w), s.stacking.end());
    if (w->mdi && w->mdi->mdi_active == w) {
        w->mdi->mdi_active = nullptr;
        for (auto it = s.stacking.rbegin(); it != s.stacking.rend(); ++it)
            if ((*it)->mdi == w->mdi) {
                w->mdi->mdi_active = *it;
                break;
            }
    }
    w->mdi = nullptr;
}

void kit_window_destroy(kit_window *w)
{
    if (!w || w->destroyed)
        return;
    kit_state &s = kit_st();
    // Set before anything else, so a nested destroy returns at once and functions that check
    // kit_window_alive ignore the window from here on.
    w->destroyed = true;
    w->visible = false;
    w->focus = nullptr;
    kit_cancel_for(w);
    kit_window_detach(w);
    // Windows held in this window's MDI areas become top-level.
    for (auto &other : s.windows)
        if (other->mdi && other->mdi->window == w)
            kit_window_detach(other.get());
    const kit_backend *b = s.backend;
    if (b && b->window_destroyed)
        b->window_destroyed(w);
    // The window is looked up only after the back end's callback, so no iterator is held across
    // it. Ownership moves to the graveyard first, so the erase frees nothing.
    for (auto it = s.windows.begin(); it != s.windows.end(); ++it)
        if (it->get() == w) {
            s.graveyard.push_back(std::move(*it));
            s.windows.erase(it);
            break;
        }
    if (s.depth == 0)
        kit_collect();
}

void kit_window_set_title(kit_window *w, const std::string &title)
{
    if (!kit_window_alive(w))
        return;
    w->title = title;
    kit_notify_window(w, kit_change_title);
}

// Places children from their creation rectangles instead of their current ones, so repeated
// resizes do not pile up rounding errors. Recursion comes before the notification, so deeper items
// report their change first.
static void relayout_item(kit_item *it)
{
    for (kit_item *c : it->children) {
        int dw = it->rect.w - c->def_parent_w, dh = it->rect.h - c->def_parent_h;
        kit_rect r = c->def_rect;
        auto axis = [](int pos, int size, int delta, bool lo, bool hi, int *out_pos, int *out_size) {
            *out_pos = pos;
            *out_size = size;
            if (lo && hi)
                *out_size = std::max(0, size + delta);
            else if (hi)
                *out_pos = pos + delta;
            else if (!lo)
                *out_pos = pos + delta / 2;
        };
        // Take x 10 and width 80 in a parent that grew from 100 to 150. Both anchors give width
        // 130, right alone gives x 60, neither gives x 35, and left alone changes nothing.
        axis(c->def_rect.x, c->def_rect.w, dw, c->anchors & kit_anchor_left, c->anchors & kit_anchor_right, &r.x, &r.w);
        axis(c->def_rect.y, c->def_rect.h, dh, c->anchors & kit_anchor_top, c->anchors & kit_anchor_bottom, &r.y, &r.h);
        bool changed = !(r == c->rect);
        c->rect = r;
        relayout_item(c);
        // A list grown to hold all its rows shows them all.
        if (changed && c->cells && c->cells->first_row > 0 && c->cells->rows <= kit_cells_visible_rows(c))
            c->cells->first_row = 0;
        if (changed) {
            kit_notify_item(c, kit_change_rect);
            if (c->cells && c->cells->hooks.geometry) {
                kit_dispatch_enter();
                c->cells->hooks.geometry(c);
                kit_dispatch_leave();
            }
            if (c->canvas || c->cells)
                kit_item_redraw(c);
        }
    }
}

void kit_window_relayout(kit_window *w)
{
    // The root starts at 0,0 because the window's own x and y are its position in its container,
    // not an offset for items.
    w->root->rect = {0, 0, w->rect.w, w->rect.h};
    relayout_item(w->root);
}

void kit_window_set_rect(kit_window *w, kit_rect r)
{
    if (!kit_window_alive(w))
        return;
    // The size never drops below the window's minimum or 1. With a minimum width of 200, a request
    // for 150 becomes 200. A plain move skips the relayout.
    r.w = std::max(r.w, std::max(w->min_w, 1));
    r.h = std::max(r.h, std::max(w->min_h, 1));
    bool resized = r.w != w->rect.w || r.h != w->rect.h;
    w->rect = r;
    if (resized)
        kit_window_relayout(w);
    kit_notify_window(w, kit_change_rect);
}

void kit_window_set_min_size(kit_window *w, int min_w, int min_h)
{
    if (!kit_window_alive(w))
        return;
    w->min_w = min_w;
    w->min_h = min_h;
    if (w->rect.w < min_w || w->rect.h < min_h)
        kit_window_set_rect(w, w->rect);
}

void kit_window_set_busy(kit_window *w, bool busy)
{
    if (!kit_window_alive(w) || w->busy == busy)
        return;
    w->busy = busy;
    kit_notify_window(w, kit_change_busy);
}

void kit_window_raise(kit_window *w)
{
    if (!kit_window_alive(w))
        return;
    stack_top(w);
    kit_notify_window(w, kit_change_stacking);
}

void kit_window_set_handler(kit_window *w, kit_window_fn fn)
{
    if (w)
        w->handler = fn;
}

void kit_window_set_user_data(kit_window *w, void *data)
{
    if (w)
        w->user_data = data;
}

// Size of what holds the window: its MDI area, else the screen.
static void container_size(const kit_window *w, int *cw, int *ch)
{
    if (w->mdi) {
        *cw = w->mdi->rect.w;
        *ch = w->mdi->rect.h;
    } else {
        *cw = kit_st().settings.screen_w;
        *ch = kit_st().settings.screen_h;
    }
}

// Changes only the position, so no relayout is needed. The modes that need rel leave the position
// as it was when rel is null.
void kit_window_place(kit_window *w, kit_place how, const kit_window *rel, int dx, int dy)
{
    if (!kit_window_alive(w))
        return;
    kit_state &s = kit_st();
    int cw, ch;
    container_size(w, &cw, &ch);
    kit_rect r = w->rect;
    switch (how) {
    case kit_place_center:
        r.x = (cw - r.w) / 2;
        r.y = (ch - r.h) / 2;
        break;
    case kit_place_center_over:
        if (rel) {
            r.x = rel->rect.x + (rel->rect.w - r.w) / 2;
            r.y = rel->rect.y + (rel->rect.h - r.h) / 2;
        }
        break;
    case kit_place_at:
        r.x = dx;
        r.y = dy;
        break;
    case kit_place_top_right:
        r.x = cw - r.w;
        r.y = 0;
        break;
    case kit_place_offset:
        if (rel) {
            r.x = rel->rect.x + dx;
            r.y = rel->rect.y + dy;
        }
        break;
    case kit_place_default:
        // The running position is shared by all windows and steps by 24 until one would not fit.
        // In a container 800 wide, a window 700 wide fits at 96, but 120 would reach 820, so it
        // restarts at 24.
        s.last_place_x += 24;
        s.last_place_y += 24;
        if (s.last_place_x + r.w > cw || s.last_place_y + r.h > ch)
            s.last_place_x = s.last_place_y = 24;
        r.x = s.last_place_x;
        r.y = s.last_place_y;
        break;
    }
    // Keeps the top left corner reachable: centring a width of 1000 in 800 gives -100, which
    // becomes 0.
    r.x = std::max(0, r.x);
    r.y = std::max(0, r.y);
    if (!(r == w->rect)) {
        w->rect = r;
        kit_notify_window(w, kit_change_rect);
    }
}

void kit_window_frame(const kit_window *w, int *left, int *top, int *right, int *bottom)
{
    *left = *top = *right = *bottom = 0;
    const kit_backend *b = kit_st().backend;
    if (kit_window_alive(w) && !w->mdi && b && b->frame_margins)
        b->frame_margins(w, left, top, right, bottom);
}

// MDI areas.

void kit_mdi_add(kit_item *area, kit_window *w)
{
    if (!area || area->kind != kit_mdi_area || !kit_window_alive(w) || !kit_st().settings.mdi)
        return;
    // The link must be set before stack_top, which uses it to make the window active in the area.
    // A hidden window is stacked when it is shown.
    w->mdi = area;
    if (w->visible)
        stack_top(w);
    kit_notify_item(area, kit_change_children);
}

void kit_mdi_remove(kit_window *w)
{
    if (!kit_window_alive(w) || !w->mdi)
        return;
    // Saved because kit_window_detach clears the link, and the area must still be notified.
    // Detaching also drops the window from the stack, so a visible one is put back on top.
    kit_item *area = w->mdi;
    kit_window_detach(w);
    if (w->visible)
        stack_top(w);
    kit_notify_item(area, kit_change_children);
}

// Lists visible children in window list order, not stacking order, so raising a window does not
// change where tiling puts it.
std::vector<kit_window *> kit_mdi_children(const kit_item *area)
{
    std::vector<kit_window *> out;
    if (!area)
        return out;
    for (auto &w : kit_st().windows)
        if (w->mdi == area && w->visible)
            out.push_back(w.get());
    return out;
}

kit_window *kit_mdi_active(const kit_item *area) { return area ? area->mdi_active : nullptr; }

// The kit moved or resized a child: tell it as a user change.
static void kit_moved(kit_window *w, kit_rect r)
{
    // Compared before kit_window_set_rect overwrites the old size. A change of both place and size
    // sends only the resized note.
    bool resized = r.w != w->rect.w || r.h != w->rect.h;
    kit_window_set_rect(w, r);
    if (resized)
        kit_window_note(w, kit_make_note(kit_note_resized));
    else
        kit_window_note(w, kit_make_note(kit_note_moved));
}

void kit_mdi_tile(kit_item *area)
{
    std::vector<kit_window *> kids = kit_mdi_children(area);
    if (kids.empty())
        return;
    int n = int(kids.size());
    int cols = 1;
    // Finds the smallest square grid width that holds all windows: 5 windows give 3 columns and 2
    // rows.
    while (cols * cols < n)
        cols++;
    int rows = (n + cols - 1) / cols;
    int fw = 0, fh = 0;
    if (const kit_backend *b = kit_st().backend; b && b->mdi_frame)
        b->mdi_frame(&fw, &fh);
    // Each column as wide as its widest window is now (the size a window
    // opens at is what its contents need), the room left over shared
    // evenly; columns that do not all fit shrink in proportion.
    std::vector<int> need(size_t(cols), 1), width(need.size(), 0);
    for (int i = 0; i < n; i++)
        need[size_t(i % cols)] = std::max(need[size_t(i % cols)], kids[i]->rect.w + fw);
    int total = 0;
    for (int w : need)
        total += w;
    int room = area->rect.w, given = 0;
    for (int c = 0; c < cols; c++) {
        // With needs of 300 and 500, a room of 1000 leaves 200 to share and gives 400 and 600. A
        // room of 600 shrinks them to 225 and 375. The 64-bit product avoids overflow.
        width[size_t(c)] = total <= room ? need[size_t(c)] + (room - total) / cols
                                         : int(int64_t(need[size_t(c)]) * room / total);
        given += width[size_t(c)];
    }
    // The last column takes what integer division left over, so the widths add up to the area's
    // width.
    width[size_t(cols - 1)] += room - given;
    int chh = area->rect.h / rows;
    for (int i = 0; i < n; i++) {
        int c = i % cols, x = 0;
        for (int k = 0; k < c; k++)
            x += width[size_t(k)];
        kit_moved(kids[i], {x, (i / cols) * chh, std::max(1, width[size_t(c)] - fw), std::max(1, chh - fh)});
    }
}

void kit_mdi_cascade(kit_item *area)
{
    std::vector<kit_window *> kids = kit_mdi_children(area);
    int step = 24, k = 0;
    for (kit_window *w : kids) {
        kit_rect r = {k * step, k * step, w->rect.w, w->rect.h};
        // Trims a window to the room left of the area at its offset. The third window starts at
        // 48, so in an area 400 wide it gets at most 352.
        r.w = std::min(r.w, std::max(area->rect.w - r.x, 1));
        r.h = std::min(r.h, std::max(area->rect.h - r.y, 1));
        kit_moved(w, r);
        stack_top(w);
        k++;
    }
}
