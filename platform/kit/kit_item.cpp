// Items of the kit model: lookup by name, enabling, fonts, and the
// program-side state of fields, toggles, groups, combo boxes, lists,
// scroll bars, rulers and text views (see kit_model.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/kit/kit_font.h"
#include "platform/kit/kit_internal.h"

// Keeps the state of a window's items and lets the program look them up, change them and read them
// back. A setter that alters what an item shows stores the new state first and then reports the
// kind of change through kit_notify_item, so whoever is notified reads the finished state.
// Enabling, visibility and fonts are worked out by walking up the parents, so a change to a group
// reaches what it holds. Setters ignore a null item and getters answer it with a neutral value.
// Item handlers are called from here only by kit_item_note.
const char *kit_kind_name(kit_kind kind)
{
    // Indexed by kit_kind, so the order must follow the enum; a new kind needs its name at the
    // same position.
    static const char *const names[kit_kind_count] = {
        "group", "exclusive", "int", "field", "toggle", "combo", "list", "button", "label", "view",
        "canvas", "scroll", "ruler", "cells", "menubar", "menu", "menuitem", "palette", "status", "mdi",
    };
    return kind >= 0 && kind < kit_kind_count ? names[kind] : "?";
}

static kit_item *child_named(kit_item *parent, const std::string &name)
{
    for (kit_item *c : parent->children)
        if (!c->removed && c->name == name)
            return c;
    return nullptr;
}

// Walks down one level for each part of the path: "a/b" looks for "a" among the root's children,
// then for "b" among the children of "a". A part that is not found ends the walk with null. Where
// siblings share a name, the first one wins.
kit_item *kit_try_find(kit_window *w, const char *path)
{
    if (!kit_window_alive(w) || !path)
        return nullptr;
    kit_item *it = w->root;
    const char *p = path;
    for (;;) {
        const char *slash = strchr(p, '/');
        std::string part(p, slash ? size_t(slash - p) : strlen(p));
        it = child_named(it, part);
        if (!it || !slash)
            return it;
        p = slash + 1;
    }
}

kit_item *kit_find(kit_window *w, const char *path)
{
    kit_item *it = kit_try_find(w, path);
    // Reports the miss with the window's resource name, or its title if it has none, and still
    // returns null, so a caller has to cope with that after the fault.
    if (!it) {
        if (!w)
            kit_fault(std::string("no window to find \"") + (path ? path : "") + "\" in");
        else
            kit_fault((w->resource.empty() ? w->title : w->resource) + ": no item \"" + (path ? path : "") + "\"" +
                      (w->destroyed ? " (window destroyed)" : ""));
    }
    return it;
}

std::string kit_item_path(const kit_item *item)
{
    std::string path;
    // The root has no parent and is left out, so the result can be handed to kit_try_find on the
    // same window. Names are put in front while climbing: "b" becomes "a/b".
    for (const kit_item *it = item; it && it->parent; it = it->parent)
        path = path.empty() ? it->name : it->name + "/" + path;
    return path;
}

int kit_item_note(kit_item *item, const kit_note &note)
{
    if (!item || !item->handler || !kit_window_alive(item->window))
        return 0;
    // Enter and leave must stay paired around the handler; an early return between them would
    // leave the dispatch depth raised.
    kit_dispatch_enter();
    int r = item->handler(item, &note);
    kit_dispatch_leave();
    return r;
}

void kit_item_enable(kit_item *item, bool on)
{
    if (!item || item->enabled == on)
        return;
    item->enabled = on;
    kit_notify_item(item, kit_change_enabled);
}

// An item counts as enabled only if its ancestors are too; its own flag is kept, so enabling a
// group again brings back the earlier state of its members.
bool kit_item_enabled(const kit_item *item)
{
    for (const kit_item *it = item; it; it = it->parent)
        if (!it->enabled)
            return false;
    return item != nullptr;
}

void kit_item_show(kit_item *item, bool on)
{
    if (!item || item->visible == on)
        return;
    item->visible = on;
    // The parent is redrawn because the area that the item covers or uncovers belongs to it.
    if (item->parent)
        kit_item_redraw(item->parent);
    kit_notify_item(item, kit_change_visible);
}

bool kit_item_visible(const kit_item *item)
{
    for (const kit_item *it = item; it; it = it->parent)
        if (!it->visible)
            return false;
    // Beyond the chain of parents, the window itself must be visible.
    return item != nullptr && item->window && item->window->visible;
}

void kit_item_set_rect(kit_item *item, kit_rect r)
{
    if (!item)
        return;
    // The new rectangle also becomes the default one, and the parent's present size is stored with
    // it as the size it was meant for. combo_fit later takes def_rect as its lower limit, so both
    // must be updated together.
    item->rect = item->def_rect = r;
    if (item->parent) {
        item->def_parent_w = item->parent->rect.w;
        item->def_parent_h = item->parent->rect.h;
    }
    kit_notify_item(item, kit_change_rect);
}

void kit_item_set_handler(kit_item *item, kit_item_fn fn)
{
    if (item)
        item->handler = fn;
}

void kit_item_set_user_data(kit_item *item, void *data)
{
    if (item)
        item->user_data = data;
}

void kit_item_set_label(kit_item *item, const std::string &label, char mnemonic)
{
    if (!item)
        return;
    item->label = label;
    // A zero mnemonic keeps the old one, so a label can be changed alone.
    if (mnemonic)
        item->mnemonic = mnemonic;
    kit_notify_item(item, kit_change_text);
}

void kit_item_set_font(kit_item *item, const kit_font &font)
{
    if (!item)
        return;
    item->font = font;
    item->has_font = true;
    kit_item_redraw(item);
    kit_notify_item(item, kit_change_font);
}

kit_font kit_item_font(const kit_item *item)
{
    // The nearest font wins, starting with the item's own; has_font tells a font that was set from
    // one that is merely default-constructed.
    for (const kit_item *it = item; it; it = it->parent)
        if (it->has_font)
            return it->font;
    return kit_default_font();
}

void kit_item_focus(kit_item *item)
{
    if (!item || !kit_window_alive(item->window))
        return;
    item->window->focus = item;
    kit_notify_item(item, kit_change_focus);
}

void kit_item_redraw(kit_item *item)
{
    if (!item)
        return;
    item->redraws++;
    // Cell lists and canvases keep their own record of what needs painting, so it has to be marked
    // here as well as counted.
    if (item->cells)
        item->cells->all_dirty = true;
    if (item->canvas)
        item->canvas->pending = true;
    kit_notify_item(item, kit_change_redraw);
}

void kit_item_remove(kit_item *item)
{
    if (!item || !item->parent || item->removed)
        return;
    // The item is unlinked and flagged but not freed here, so pointers to it can still be tested
    // for `removed`. It also stops counting in group positions, since members() reads the list of
    // children.
    item->removed = true;
    auto &sib = item->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), item), sib.end());
    if (item->window && item->window->focus == item)
        item->window->focus = nullptr;
    kit_notify_item(item->parent, kit_change_children);
}

void kit_item_inner_size(const kit_item *item, int *w, int *h)
{
    // The frame is taken off on both sides: a width of 200 with a frame of 2 leaves 196. Sizes
    // stop at 0 for items smaller than their frame.
    int frame = item && item->cells ? item->cells->frame : 0;
    *w = item ? std::max(0, item->rect.w - 2 * frame) : 0;
    *h = item ? std::max(0, item->rect.h - 2 * frame) : 0;
    // Cells wider than the list give up a scroll bar's height.
    if (item && item->cells) {
        int content = 0;
        for (int cw : item->cells->widths)
            content += cw;
        // With 196 inside, columns of 100 and 120 add up to 220, so the height is cut by
        // scroll_bar; columns that fit exactly cost nothing.
        if (content > *w)
            *h = std::max(0, *h - kit_get_settings().scroll_bar);
    }
}

// Texts.

static void clamp_caret(kit_item *item)
{
    // Caret and anchor are byte offsets from 0 to the text's length, the end included.
    int n = int(item->text.size());
    item->caret = std::clamp(item->caret, 0, n);
    item->anchor = std::clamp(item->anchor, 0, n);
}

void kit_set_text(kit_item *item, const std::string &text)
{
    if (!item)
        return;
    // A text view keeps style spans beside its text, so replacing the text has to go through clear
    // and append to keep the two in step.
    if (item->kind == kit_text_view) {
        kit_view_clear(item);
        kit_view_append(item, text);
        return;
    }
    item->text = text;
    if (item->kind == kit_text_field || item->kind == kit_int_field)
        item->caret = item->anchor = int(text.size());
    if (item->kind == kit_combo) {
        // The selection follows the text: the first equal choice is selected, and a text that is
        // not among the choices gives -1.
        auto it = std::find(item->choices.begin(), item->choices.end(), text);
        item->selected = it == item->choices.end() ? -1 : int(it - item->choices.begin());
    }
    kit_notify_item(item, kit_change_text);
}

std::string kit_text(const kit_item *item)
{
    return item ? item->text : std::string();
}

void kit_field_set_caret(kit_item *item, int caret)
{
    if (!item)
        return;
    item->caret = item->anchor = caret;
    clamp_caret(item);
    kit_notify_item(item, kit_change_selection);
}

void kit_field_select(kit_item *item, int anchor, int caret)
{
    if (!item)
        return;
    item->anchor = anchor;
    item->caret = caret;
    clamp_caret(item);
    kit_notify_item(item, kit_change_selection);
}

void kit_field_select_all(kit_item *item)
{
    if (item)
        kit_field_select(item, 0, int(item->text.size()));
}

int kit_field_caret(const kit_item *item) { return item ? item->caret : 0; }

// The anchor may lie behind the caret after a backward selection, so the two are put in order:
// anchor 7 and caret 3 give 3 to 7.
void kit_field_selection(const kit_item *item, int *start, int *end)
{
    *start = item ? std::min(item->anchor, item->caret) : 0;
    *end = item ? std::max(item->anchor, item->caret) : 0;
}

void kit_set_int(kit_item *item, int value)
{
    if (!item)
        return;
    // The number is stored twice, but kit_int reads only the text, so that what the user typed
    // counts.
    item->value = value;
    kit_set_text(item, std::to_string(value));
}

int kit_int(const kit_item *item)
{
    if (!item)
        return 0;
    const char *s = item->text.c_str();
    char *end;
    long v = strtol(s, &end, 10);
    while (*end == ' ')
        end++;
    // The whole text must be a number, with blanks allowed around it: "12 " gives 12, while "",
    // "12x" and values beyond plus or minus 2147483647 give 0. A caller cannot tell these from a
    // real 0.
    if (end == s || *end || v < -2147483647L || v > 2147483647L)
        return 0;
    return int(v);
}

// Toggles and exclusive groups.

static std::vector<kit_item *> members(const kit_item *group)
{
    std::vector<kit_item *> out;
    // Only toggles count, so a label between two of them does not shift positions.
    for (kit_item *c : group->children)
        if (c->kind == kit_toggle)
            out.push_back(c);
    return out;
}

void kit_toggle_set(kit_item *item, bool on)
{
    if (!item)
        return;
    // The others are switched off before this one goes on, so a notified reader never sees two
    // members on. Switching a member off selects no other, which leaves the group with none on.
    if (on && item->parent && item->parent->kind == kit_exclusive)
        for (kit_item *m : members(item->parent))
            if (m != item && m->value) {
                m->value = 0;
                kit_notify_item(m, kit_change_value);
            }
    item->value = on;
    kit_notify_item(item, kit_change_value);
}

bool kit_toggle_on(const kit_item *item) { return item && item->value; }

int kit_group_position(const kit_item *group)
{
    if (!group)
        return -1;
    std::vector<kit_item *> m = members(group);
    for (size_t i = 0; i < m.size(); i++)
        if (m[i]->value)
            return int(i);
    return -1;
}

void kit_group_select(kit_item *group, int position)
{
    if (!group)
        return;
    std::vector<kit_item *> m = members(group);
    for (size_t i = 0; i < m.size(); i++) {
        // A position outside the group, such as -1, matches no member and so clears them all. Only
        // members whose value really changes are notified.
        int on = int(i) == position;
        if (m[i]->value != on) {
            m[i]->value = on;
            kit_notify_item(m[i], kit_change_value);
        }
    }
}

// Combo boxes.

static kit_combo_rule combo_rule;

kit_combo_metrics kit_combo_measure(const kit_item *combo)
{
    kit_font f = kit_item_font(combo);
    int content = 0;
    // The widest choice sets the content width, each rounded to the nearest pixel. With the
    // headless metrics at size 10, "abc" gives 30, and 38 with the 8 pixels added; a line of 20
    // makes a height of 24.
    if (combo)
        for (const std::string &c : combo->choices)
            content = std::max(content, int(kit_text_width(f, c) + 0.5));
    int lh = kit_font_line_height(f);
    return {content, content + 8, lh, 4, lh + 4};
}

void kit_set_combo_size_rule(kit_combo_rule rule) { combo_rule = rule; }

void kit_combo_preferred_size(const kit_item *combo, int *w, int *h)
{
    kit_combo_metrics m = kit_combo_measure(combo);
    *w = m.natural_width + m.button_width;
    *h = m.natural_height;
    // The rule runs last and gets the default size in w and h, so it may keep, adjust or replace
    // it.
    if (combo_rule)
        combo_rule(combo, m, w, h);
}

// Grows a combo box to its preferred size after its choices changed.
static void combo_fit(kit_item *item)
{
    // Without a size rule, combo boxes keep the rectangle they were given.
    if (!combo_rule)
        return;
    int w, h;
    kit_combo_preferred_size(item, &w, &h);
    kit_rect r = item->rect;
    // Measured from the default rectangle, not the current one, so the box shrinks again when long
    // choices go. With a default width of 100, a preferred 140 gives 140, and a later 60 gives
    // 100.
    r.w = std::max(item->def_rect.w, w);
    r.h = std::max(item->def_rect.h, h);
    if (!(r == item->rect)) {
        item->rect = r;
        kit_notify_item(item, kit_change_rect);
    }
}

void kit_combo_clear(kit_item *item)
{
    if (!item)
        return;
    // The text stays as it was; only the choices and the selection are reset.
    item->choices.clear();
    item->selected = -1;
    combo_fit(item);
    kit_notify_item(item, kit_change_choices);
}

void kit_combo_append(kit_item *item, const std::string &choice)
{
    if (!item)
        return;
    item->choices.push_back(choice);
    combo_fit(item);
    kit_notify_item(item, kit_change_choices);
}

void kit_combo_select(kit_item *item, int index)
{
    if (!item || index < 0 || index >= int(item->choices.size()))
        return;
    item->selected = index;
    item->text = item->choices[index];
    kit_notify_item(item, kit_change_text | kit_change_selection);
}

int kit_combo_selected(const kit_item *item) { return item ? item->selected : -1; }
int kit_combo_count(const kit_item *item) { return item ? int(item->choices.size()) : 0; }

std::string kit_combo_choice(const kit_item *item, int index)
{
    if (!item || index < 0 || index >= int(item->choices.size()))
        return "";
    return item->choices[index];
}

// Lists.

void kit_list_set_rows(kit_item *item, const std::vector<std::string> &rows)
{
    if (!item)
        return;
    item->choices = rows;
    // row_selected must always have one entry per row, since kit_list_selected indexes it by row
    // without a check. New rows start unselected.
    item->row_selected.assign(rows.size(), 0);
    kit_notify_item(item, kit_change_choices);
}

const std::vector<std::string> &kit_list_rows(const kit_item *item)
{
    static const std::vector<std::string> none;
    return item ? item->choices : none;
}

void kit_list_select(kit_item *item, int row, bool on)
{
    if (!item || row < 0 || row >= int(item->row_selected.size()))
        return;
    // In a single-selection list, selecting a row first clears the rest; deselecting touches only
    // the row given.
    if (on && !(item->flags & kit_flag_multiple))
        std::fill(item->row_selected.begin(), item->row_selected.end(), 0);
    item->row_selected[row] = on;
    kit_notify_item(item, kit_change_selection);
}

bool kit_list_is_selected(const kit_item *item, int row)
{
    return item && row >= 0 && row < int(item->row_selected.size()) && item->row_selected[row];
}

std::vector<std::string> kit_list_selected(const kit_item *item)
{
    std::vector<std::string> out;
    if (item)
        for (size_t i = 0; i < item->choices.size(); i++)
            if (item->row_selected[i])
                out.push_back(item->choices[i]);
    return out;
}

// Scroll bars and rulers.

void kit_scroll_set(kit_item *item, int min, int max, int value, int page)
{
    if (!item)
        return;
    item->min = min;
    // The maximum is raised to at least the minimum, because std::clamp below needs an ordered
    // range: min 5, max 2 and value 9 give a value of 5.
    item->max = std::max(min, max);
    item->page = std::max(0, page);
    item->value = std::clamp(value, item->min, item->max);
    kit_notify_item(item, kit_change_value);
}

void kit_scroll_set_value(kit_item *item, int value)
{
    if (item)
        kit_scroll_set(item, item->min, item->max, value, item->page);
}

void kit_scroll_set_steps(kit_item *item, int line_step, int page_step)
{
    if (!item)
        return;
    // Steps are at least 1, so that a step always moves the value.
    item->line_step = std::max(1, line_step);
    item->page_step = std::max(1, page_step);
}

int kit_scroll_value(const kit_item *item) { return item ? item->value : 0; }

void kit_ruler_set(kit_item *item, int marker, int position)
{
    if (!item || marker < 0)
        return;
    // Markers come into being on first use, and any gap is filled with 0: setting marker 3 when
    // only marker 0 exists also creates 1 and 2.
    if (marker >= int(item->marks.size()))
        item->marks.resize(marker + 1, 0);
    item->marks[marker] = position;
    kit_notify_item(item, kit_change_value);
}

int kit_ruler_marker(const kit_item *item, int marker)
{
    return item && marker >= 0 && marker < int(item->marks.size()) ? item->marks[marker] : 0;
}

int kit_ruler_count(const kit_item *item) { return item ? int(item->marks.size()) : 0; }
int kit_ruler_offset(const kit_item *item) { return item ? item->value : 0; }

// Text views.

void kit_view_clear(kit_item *item)
{
    if (!item)
        return;
    item->text.clear();
    item->spans.clear();
    kit_notify_item(item, kit_change_text);
}

void kit_view_append(kit_item *item, const std::string &text, const kit_style *style)
{
    if (!item || text.empty())
        return;
    kit_style st = style ? *style : item->default_style;
    size_t start = item->text.size();
    item->text += text;
    // The first append puts in an empty span with the new style, which the test below then always
    // extends. After that, text of the same colour as the last span lengthens it: "ab" and "cd"
    // make one span of 4, while a second colour starts a new one at 2 with length 2.
    kit_span &last = item->spans.empty() ? item->spans.emplace_back(kit_span{start, 0, st}) : item->spans.back();
    if (last.start + last.len == start && last.style.has_fg == st.has_fg && last.style.fg == st.fg)
        last.len += text.size();
    else
        item->spans.push_back({start, text.size(), st});
    kit_notify_item(item, kit_change_text);
}

void kit_view_set_default_style(kit_item *item, kit_style style)
{
    if (item)
        item->default_style = style;
}

const std::vector<kit_span> &kit_view_spans(const kit_item *item)
{
    // Gives null items something to refer to, since the function returns a reference.
    static const std::vector<kit_span> none;
    return item ? item->spans : none;
}
