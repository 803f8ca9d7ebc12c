// User actions on the model (see kit_drive.h).
#include "platform/kit/kit_drive.h"

#include <algorithm>

#include "platform/kit/kit_box.h"
#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_font.h"
#include "platform/kit/kit_internal.h"
#include "platform/kit/kit_menu.h"

// Turns user input into changes of the model. An action first tests whether a user could do it,
// then alters the item, and last sends the notes that run handlers. A refusal stores its reason in
// one shared string and returns false. Work that can run handlers is held inside an action_scope,
// because a handler may close the very window being acted on. Larger actions are built from
// smaller ones, so a click on a cell becomes a press and a release in pixels, and both scopes and
// checks nest.
static std::string drive_error;

const std::string &kit_drive_error() { return drive_error; }

// Returns false so that a caller can record the reason and refuse in a single return statement.
static bool fail(const std::string &why)
{
    drive_error = why;
    return false;
}

// Reads the item, so it may be used only once the null test has passed.
static std::string who(const kit_item *item)
{
    return "\"" + kit_item_path(item) + "\"";
}

// Can a user reach this item?  Its window open and shown, the item
// shown and enabled, and of one of the kinds given.
static bool reachable(const kit_item *item, std::initializer_list<kit_kind> kinds)
{
    // The order matters: the item is tested before its window is read, and the window is known to
    // be open before its visible flag is read.
    if (!item)
        return fail("no such item");
    if (!kit_window_alive(item->window))
        return fail(who(item) + ": its window is closed");
    if (!item->window->visible)
        return fail(who(item) + ": its window is hidden");
    // Kind comes before visibility, so a hidden item of the wrong kind is reported by its kind.
    if (std::find(kinds.begin(), kinds.end(), item->kind) == kinds.end())
        return fail(who(item) + " is a " + kit_kind_name(item->kind));
    if (!kit_item_visible(item))
        return fail(who(item) + " is hidden");
    if (!kit_item_enabled(item))
        return fail(who(item) + " is disabled");
    // Success empties the reason here, but the actions on window frames do not pass through this
    // test. Read the reason only after a false return.
    drive_error.clear();
    return true;
}

// Brackets an action so that windows destroyed by it are freed after it.
struct action_scope {
    // Tying enter and leave to the object's lifetime keeps the pair balanced on early returns too.
    action_scope() { kit_dispatch_enter(); }
    ~action_scope() { kit_dispatch_leave(); }
};

static void note_key(kit_item *item, int key)
{
    kit_note n = kit_make_note(kit_note_key);
    n.key = key;
    kit_item_note(item, n);
}

// Edits a field as the key would, then notes the key.
static void field_key(kit_item *f, int key)
{
    // a and b bound the selection with a <= b, and are equal when there is only a caret. With
    // "abcd" and 1-3 selected, backspace erases two bytes from 1, leaving "ad" and the caret at 1.
    int a, b;
    kit_field_selection(f, &a, &b);
    bool editable = !(f->flags & kit_flag_read_only);
    std::string &t = f->text;
    switch (key) {
    case kit_key_backspace:
        if (!editable)
            break;
        // Without a selection the range grows one byte to the left; at position 0 it stays empty
        // and the erase does nothing.
        if (a == b && a > 0)
            a--;
        t.erase(a, b - a);
        f->caret = f->anchor = a;
        break;
    case kit_key_delete:
        if (!editable)
            break;
        // The mirror of backspace: the range grows to the right, except at the end of the text.
        if (a == b && b < int(t.size()))
            b++;
        t.erase(a, b - a);
        f->caret = f->anchor = a;
        break;
    // A selection collapses to its left edge instead of moving past it. With 1-3 selected, left
    // gives 1 and right gives 3; with a bare caret at 1 they give 0 and 2.
    case kit_key_left: f->caret = f->anchor = a == b ? std::max(0, a - 1) : a; break;
    case kit_key_right: f->caret = f->anchor = a == b ? std::min(int(t.size()), b + 1) : b; break;
    case kit_key_home: f->caret = f->anchor = 0; break;
    case kit_key_end: f->caret = f->anchor = int(t.size()); break;
    case kit_key_select_all: f->anchor = 0; f->caret = int(t.size()); break;
    // These keys leave text and caret alone, and being listed keeps them out of the default case,
    // which could take them for text.
    case kit_key_enter:
    case kit_key_escape:
    case kit_key_tab:
    case kit_key_up:
    case kit_key_down:
        break;
    default:
        // One byte replaces the selection or goes in at the caret: key 120 in "ab" with the caret
        // at 1 gives "axb" and caret 2. Codes outside 32 to 255 are only noted.
        if (editable && key >= 32 && key < 256) {
            t.replace(a, b - a, 1, char(key));
            f->caret = f->anchor = a + 1;
        }
        break;
    }
    // Announced before the handlers run, and for each key, even one that a read-only field
    // ignored.
    kit_notify_item(f, kit_change_text | kit_change_selection);
    note_key(f, key);
    // The key's handler may have closed the window, so it is tested again before the second note.
    // The field can still be read because the caller's scope delays the freeing.
    if (key == kit_key_enter && kit_window_alive(f->window))
        kit_item_note(f, kit_make_note(kit_note_enter));
}

bool kit_drive_type(kit_item *field, const std::string &text)
{
    if (!reachable(field, {kit_text_field, kit_int_field, kit_combo}))
        return false;
    action_scope scope;
    kit_item_focus(field);
    for (char ch : text) {
        // Tested before each character, since a handler may close the window halfway. The rest of
        // the text is then dropped and the action still counts as done.
        if (!kit_window_alive(field->window))
            break;
        // The cast through unsigned char keeps bytes above 127 positive where char is signed: 0xE9
        // arrives as 233, not -23, which field_key would not insert.
        field_key(field, ch == '\n' ? int(kit_key_enter) : int((unsigned char)ch));
    }
    return true;
}

bool kit_drive_key(kit_window *w, kit_item *target, int key)
{
    if (!target && kit_window_alive(w))
        target = w->focus;
    if (target) {
        // An item that is no field has nothing to edit, so it just gets the note. Passing its own
        // kind makes the kind test hold, leaving the window, visibility and enabled tests.
        if (target->kind != kit_text_field && target->kind != kit_int_field && target->kind != kit_combo) {
            if (!reachable(target, {target->kind}))
                return false;
            action_scope scope;
            note_key(target, key);
            return true;
        }
        if (!reachable(target, {kit_text_field, kit_int_field, kit_combo}))
            return false;
        action_scope scope;
        // The field takes the focus before the edit, as it does in kit_drive_type.
        kit_item_focus(target);
        field_key(target, key);
        return true;
    }
    // Reached when no target was given and the window has no focused item.
    return kit_drive_window_key(w, key);
}

bool kit_drive_window_key(kit_window *w, int key)
{
    if (!kit_window_alive(w) || !w->visible)
        return fail("no open window for the key");
    action_scope scope;
    kit_note n = kit_make_note(kit_note_key);
    n.key = key;
    // The handler's answer is not passed on: true means that the key was delivered, not that it
    // was used.
    kit_window_note(w, n);
    return true;
}

bool kit_drive_set_text(kit_item *field, const std::string &text)
{
    if (!reachable(field, {kit_text_field, kit_int_field, kit_combo}))
        return false;
    action_scope scope;
    // With everything selected, the first typed character replaces the whole old text and the
    // others follow it. An empty text has no such character, so a backspace clears the selection
    // instead.
    kit_field_select_all(field);
    if (text.empty()) {
        field_key(field, kit_key_backspace);
        return true;
    }
    return kit_drive_type(field, text);
}

// A member turned on or off: its handler, then the group's.
static void note_toggle(kit_item *t)
{
    // The value is read from the toggle, so callers must change it before calling this.
    kit_note n = kit_make_note(kit_note_changed);
    n.value = t->value;
    kit_item_note(t, n);
}

bool kit_drive_toggle(kit_item *toggle, bool on)
{
    if (!reachable(toggle, {kit_toggle}))
        return false;
    action_scope scope;
    // Null for a toggle that stands alone, which may then be switched either way.
    kit_item *group = toggle->parent && toggle->parent->kind == kit_exclusive ? toggle->parent : nullptr;
    if (group) {
        if (!on)   // a member of an exclusive group is turned off by picking another
            return fail(who(toggle) + " is turned off by choosing another member");
        // Counts toggles only, as kit_drive_select_member does. With children label, A, B, the
        // position of B is 1, not 2.
        int pos = 0;
        for (kit_item *c : group->children) {
            if (c == toggle)
                break;
            if (c->kind == kit_toggle)
                pos++;
        }
        return kit_drive_select_member(group, pos);
    }
    // Already in the wanted state, so nothing changes and no handler runs.
    if (bool(toggle->value) == on)
        return true;
    kit_toggle_set(toggle, on);
    note_toggle(toggle);
    return true;
}

bool kit_drive_select_member(kit_item *group, int position)
{
    if (!reachable(group, {kit_exclusive}))
        return false;
    std::vector<kit_item *> m;
    for (kit_item *c : group->children)
        if (c->kind == kit_toggle)
            m.push_back(c);
    if (position < 0 || position >= int(m.size()))
        return fail(who(group) + " has no member " + std::to_string(position));
    // A reachable group may still hold a disabled or hidden member, so the member is tested by
    // itself.
    if (!reachable(m[position], {kit_toggle}))
        return false;
    action_scope scope;
    // The member that is on must be found before the selection changes; it stays null when none is
    // on.
    kit_item *old = nullptr;
    for (kit_item *c : m)
        if (c->value)
            old = c;
    if (old == m[position])
        return true;
    kit_group_select(group, position);
    // Notes go out after the selection is made, so handlers see the new state. Moving from member
    // 0 to member 2 notes member 0, then member 2, then the group with value and index 2.
    if (old)
        note_toggle(old);
    note_toggle(m[position]);
    kit_note n = kit_make_note(kit_note_changed);
    n.value = position;
    n.index = position;
    kit_item_note(group, n);
    return true;
}

bool kit_drive_combo(kit_item *combo, int index)
{
    if (!reachable(combo, {kit_combo}))
        return false;
    if (index < 0 || index >= int(combo->choices.size()))
        return fail(who(combo) + " has no choice " + std::to_string(index));
    action_scope scope;
    // Picking the current choice again is noted like any other pick; there is no early return as
    // for toggles.
    kit_combo_select(combo, index);
    kit_note n = kit_make_note(kit_note_changed);
    n.value = index;
    kit_item_note(combo, n);
    return true;
}

bool kit_drive_list(kit_item *list, int row, bool on)
{
    if (!reachable(list, {kit_list}))
        return false;
    if (row < 0 || row >= int(list->choices.size()))
        return fail(who(list) + " has no row " + std::to_string(row));
    // Such a list accepts the click without effect: no row changes and no handler runs. A row out
    // of range has been refused before this.
    if (list->flags & kit_flag_no_select)
        return true;
    action_scope scope;
    kit_list_select(list, row, on);
    kit_note n = kit_make_note(kit_note_changed);
    n.value = on;
    n.row = row;
    kit_item_note(list, n);
    return true;
}

// The default work of a role button (or the close box, role close).
static void role_action(kit_window *w, kit_item *button, kit_role role)
{
    // The chooser cases must precede the modal test, or OK in a modal chooser would end it without
    // offering the path.
    if (w->chooser && w->special == kit_special_chooser && role == kit_role_ok) {
        kit_chooser_offer(w, kit_text(kit_try_find(w, "Path")));
        return;
    }
    // Apply hands the font over and leaves the window open. A spec that does not parse, or a
    // chooser without the callback, makes it do nothing.
    if (w->special == kit_special_font_chooser && role == kit_role_apply) {
        kit_font f;
        if (kit_font_from_spec(kit_text(kit_try_find(w, "Font")), &f) && w->chooser->font_apply) {
            kit_dispatch_enter();
            w->chooser->font_apply(w, f);
            kit_dispatch_leave();
        }
        return;
    }
    // In a modal window any role left at this point ends it, with the button as the answer. A box
    // is told of the answer before the modal state ends.
    if (w->modal) {
        if (w->box)
            kit_box_answered(w, button, false);
        kit_modal_end(w, button);
        return;
    }
    // Outside a modal window these roles only inform the window's handler; nothing is closed here.
    if (role == kit_role_ok || role == kit_role_apply) {
        kit_window_note(w, kit_make_note(role == kit_role_ok ? kit_note_ok : kit_note_apply));
        return;
    }
    if (w->box)
        kit_box_answered(w, button, false);
    // The other roles ask to close. The window is destroyed only when no handler took the request.
    if (!kit_window_note(w, kit_make_note(kit_note_close_request)))
        kit_window_destroy(w);
}

bool kit_drive_click(kit_item *button)
{
    // A click inverts a lone toggle, but in an exclusive group it asks for "on", because
    // kit_drive_toggle refuses to turn a member off.
    if (button && button->kind == kit_toggle)
        return kit_drive_toggle(button, !button->value || (button->parent && button->parent->kind == kit_exclusive));
    if (!reachable(button, {kit_button}))
        return false;
    action_scope scope;
    kit_window *w = button->window;
    // A palette button runs its command by name, ahead of any handler or role, and passes on the
    // reason if the command fails.
    if (!button->command.empty() && button->parent && button->parent->kind == kit_palette) {
        std::string why;
        if (!kit_invoke_command(w, button->command.c_str(), &why))
            return fail(why);
        return true;
    }
    // A handler of the button's own takes the place of role_action.
    if (button->handler) {
        kit_item_note(button, kit_make_note(kit_note_clicked));
        // A role button still ends its modal window after its handler. The handler may have closed
        // the window or ended the modal state already, and these tests prevent a second ending.
        if (w->modal && button->role != kit_role_none && kit_window_alive(w) && !w->modal_ended) {
            if (w->box)
                kit_box_answered(w, button, false);
            kit_modal_end(w, button);
        }
        return true;
    }
    // A button with neither handler nor role can be clicked, to no effect.
    if (button->role != kit_role_none)
        role_action(w, button, button->role);
    return true;
}

static bool pointer_note(kit_item *item, kit_note_kind kind, int x, int y)
{
    if (!reachable(item, {kit_canvas, kit_cells}))
        return false;
    action_scope scope;
    kit_note n = kit_make_note(kind);
    n.x = x;
    n.y = y;
    // A cell list needs the row and column under the pixel, so they are filled in before its hook
    // or the base handling sees the note. A canvas gets the plain pixel position.
    if (item->cells) {
        kit_cells_hit(item, x, y, &n.row, &n.col);
        if (item->cells->hooks.mouse) {
            kit_dispatch_enter();
            item->cells->hooks.mouse(item, &n);
            kit_dispatch_leave();
        } else {
            kit_cells_base_mouse(item, &n);
        }
        return true;
    }
    kit_item_note(item, n);
    return true;
}

bool kit_drive_press(kit_item *item, int x, int y) { return pointer_note(item, kit_note_press, x, y); }
bool kit_drive_release(kit_item *item, int x, int y) { return pointer_note(item, kit_note_release, x, y); }

bool kit_drive_click_at(kit_item *item, int x, int y, int dx, int dy)
{
    if (!kit_drive_press(item, x, y))
        return false;
    // The offset makes a drag: a press at (10, 5) with dx 30 is released at (40, 5).
    return kit_drive_release(item, x + dx, y + dy);
}

bool kit_drive_double_click(kit_item *item, int x, int y)
{
    // Handlers see a press and a release before the double-click note, and a refused click sends
    // no such note.
    if (!kit_drive_click_at(item, x, y))
        return false;
    return pointer_note(item, kit_note_double_click, x, y);
}

static bool cell_centre(kit_item *list, int row, int col, int *x, int *y)
{
    if (!reachable(list, {kit_cells}))
        return false;
    if (row < 0 || row >= kit_cells_rows(list) || col < 0 || col >= kit_cells_cols(list))
        return fail(who(list) + " has no cell " + std::to_string(row) + "," + std::to_string(col));
    // Scrolling comes first because the cell's rectangle is wanted as it lies after the scroll.
    kit_cells_scroll_to_row(list, row);
    // The centre is rounded down: x 20 and width 50 give 45, y 30 and height 15 give 37.
    kit_rect r = kit_cells_cell_rect(list, row, col);
    *x = r.x + r.w / 2;
    *y = r.y + r.h / 2;
    return true;
}

bool kit_drive_click_cell(kit_item *list, int row, int col, int dx, int dy)
{
    int x, y;
    // x and y are set only when cell_centre succeeds, and the && keeps them from being read
    // otherwise.
    return cell_centre(list, row, col, &x, &y) && kit_drive_click_at(list, x, y, dx, dy);
}

bool kit_drive_double_click_cell(kit_item *list, int row, int col)
{
    int x, y;
    return cell_centre(list, row, col, &x, &y) && kit_drive_double_click(list, x, y);
}

bool kit_drive_ruler(kit_item *ruler, int marker, int position)
{
    if (!reachable(ruler, {kit_ruler}))
        return false;
    if (marker < 0 || marker >= int(ruler->marks.size()))
        return fail(who(ruler) + " has no marker " + std::to_string(marker));
    action_scope scope;
    // Negative positions become 0, while there is no upper limit. The note carries the stored
    // value, so a request for -5 reports 0.
    ruler->marks[marker] = std::max(0, position);
    kit_notify_item(ruler, kit_change_value);
    kit_note n = kit_make_note(kit_note_marker);
    n.index = marker;
    n.value = ruler->marks[marker];
    kit_item_note(ruler, n);
    return true;
}

bool kit_drive_scroll(kit_item *bar, int value)
{
    if (!reachable(bar, {kit_scroll_bar}))
        return false;
    action_scope scope;
    // Needs min <= max. In a range of 0 to 100, asking for 121 gives 100, and a bar already at 100
    // then succeeds without a note.
    value = std::clamp(value, bar->min, bar->max);
    if (value == bar->value)
        return true;
    bar->value = value;
    kit_notify_item(bar, kit_change_value);
    kit_note n = kit_make_note(kit_note_scrolled);
    n.value = value;
    kit_item_note(bar, n);
    return true;
}

bool kit_drive_scroll_cells(kit_item *list, int x)
{
    if (!reachable(list, {kit_cells}))
        return false;
    if (!kit_cells_hbar(list))
        return fail(who(list) + " has nothing to scroll sideways");
    action_scope scope;
    kit_cells_set_first_x(list, x);
    return true;
}

bool kit_drive_scroll_step(kit_item *bar, kit_scroll_step step)
{
    if (!reachable(bar, {kit_scroll_bar}))
        return false;
    // The last branch is page down. From 50 with a page step of 20, page up asks for 30;
    // kit_drive_scroll limits steps that run past an end.
    int d = step == kit_line_up ? -bar->line_step : step == kit_line_down ? bar->line_step
          : step == kit_page_up ? -bar->page_step : bar->page_step;
    return kit_drive_scroll(bar, bar->value + d);
}

bool kit_drive_command(kit_window *w, const char *command)
{
    if (!kit_window_alive(w) || !w->visible)
        return fail("the window is not open");
    action_scope scope;
    std::string why;
    if (!kit_invoke_command(w, command, &why))
        return fail(why);
    return true;
}

bool kit_drive_close(kit_window *w)
{
    if (!kit_window_alive(w) || !w->visible)
        return fail("the window is not open");
    action_scope scope;
    // Done if a handler took the request or destroyed the window itself. Only otherwise does the
    // default closing follow.
    if (kit_window_note(w, kit_make_note(kit_note_close_request)) || !kit_window_alive(w))
        return true;
    if (w->modal) {
        if (w->box)
            kit_box_answered(w, nullptr, false);
        // The null button tells that the modal window was ended without one being chosen.
        kit_modal_end(w, nullptr);
    } else {
        kit_window_destroy(w);
    }
    return true;
}

bool kit_drive_resize(kit_window *w, int width, int height)
{
    if (!kit_window_alive(w) || !w->visible)
        return fail("the window is not open");
    action_scope scope;
    kit_rect old = w->rect;
    kit_window_set_rect(w, {old.x, old.y, width, height});
    // Compares the size the window really has now, not the one asked for, so an unchanged size
    // sends no note.
    if (w->rect.w != old.w || w->rect.h != old.h)
        kit_window_note(w, kit_make_note(kit_note_resized));
    return true;
}

bool kit_drive_move(kit_window *w, int x, int y)
{
    if (!kit_window_alive(w) || !w->visible)
        return fail("the window is not open");
    action_scope scope;
    kit_window_set_rect(w, {x, y, w->rect.w, w->rect.h});
    // Sent even when the position is the same as before, unlike the note for a resize.
    kit_window_note(w, kit_make_note(kit_note_moved));
    return true;
}

bool kit_drive_activate(kit_window *w)
{
    if (!kit_window_alive(w) || !w->visible)
        return fail("the window is not open");
    action_scope scope;
    kit_window_raise(w);
    kit_window_note(w, kit_make_note(kit_note_activated));
    return true;
}

kit_window *kit_drive_box()
{
    if (kit_window *m = kit_modal_top())
        return m;
    // Walked backwards so that the newest comes first. Hidden windows and ordinary ones are passed
    // over.
    std::vector<kit_window *> ws = kit_windows();
    for (auto it = ws.rbegin(); it != ws.rend(); ++it)
        if ((*it)->visible && (*it)->special != kit_special_none)
            return *it;
    return nullptr;
}

bool kit_drive_answer(const std::string &button)
{
    kit_window *w = kit_drive_box();
    if (!w)
        return fail("no box to answer");
    // Looks only at the direct children of the root, and the first match wins. The click makes its
    // own checks, so a disabled button is still refused.
    for (kit_item *c : w->root->children)
        if (c->kind == kit_button && (c->name == button || c->label == button))
            return kit_drive_click(c);
    return fail("the box \"" + (w->box ? w->box->text : w->title) + "\" has no button \"" + button + "\"");
}

static kit_window *top_chooser(kit_window_special kind)
{
    kit_window *w = kit_drive_box();
    // A chooser covered by another modal window gives null, as a user could not reach it.
    return w && w->special == kind ? w : nullptr;
}

bool kit_drive_choose(const std::string &path, bool *taken)
{
    kit_window *w = top_chooser(kit_special_chooser);
    if (!w)
        return fail("no file chooser is open");
    action_scope scope;
    // A path that is turned down is still a completed action, so the result goes to taken and not
    // to the return value.
    bool ok = kit_chooser_offer(w, path);
    if (taken)
        *taken = ok;
    return true;
}

bool kit_drive_cancel_chooser()
{
    kit_window *w = kit_drive_box();
    if (!w || (w->special != kit_special_chooser && w->special != kit_special_font_chooser))
        return fail("no chooser is open");
    return kit_drive_close(w);
}

bool kit_drive_font(const std::string &spec)
{
    kit_window *w = top_chooser(kit_special_font_chooser);
    if (!w)
        return fail("no font chooser is open");
    kit_font f;
    // Parsed before anything is touched, so a bad spec leaves the chooser's field as it was.
    if (!kit_font_from_spec(spec, &f))
        return fail("\"" + spec + "\" is no font");
    action_scope scope;
    // Keeps the field in step with the font that the callback gets.
    kit_set_text(kit_try_find(w, "Font"), spec);
    if (w->chooser->font_apply) {
        kit_dispatch_enter();
        w->chooser->font_apply(w, f);
        kit_dispatch_leave();
    }
    return true;
}

bool kit_drive_break()
{
    action_scope scope;
    kit_user_break();
    return true;
}

void kit_drive_advance(int64_t ns)
{
    const kit_backend *b = kit_current_backend();
    // Fixed at the start, so events that queue more events cannot push the end further out.
    int64_t target = kit_now_ns() + ns;
    for (;;) {
        kit_flush_paints();
        int64_t due = kit_next_due_ns();
        // A negative time means that nothing is waiting. Starting at 1000 with ns 100, an event
        // due at 1050 runs and one due at 1200 stays queued.
        if (due < 0 || due > target || kit_loop_stopping())
            break;
        // The clock is moved only forwards, and only by a back end that can jump; an overdue event
        // runs at the present time.
        if (due > kit_now_ns() && b && b->advance_to)
            b->advance_to(due);
        if (!kit_run_due_event())
            break;
    }
    // Covers the time after the last event, so that the clock in the example ends at 1100.
    if (b && b->advance_to && kit_now_ns() < target)
        b->advance_to(target);
    kit_flush_paints();
}
