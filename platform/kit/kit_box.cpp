// Message boxes, notices and choosers built by the kit (see kit_box.h).
#include "platform/kit/kit_box.h"

#include <algorithm>

#include "platform/kit/kit_font.h"
#include "platform/kit/kit_internal.h"

// Builds message boxes, file choosers and font choosers as ordinary kit windows, and keeps one log
// of the boxes shown. kit_box_new makes a box, kit_box_log_shown enters it in the log once, and
// kit_box_answered fills in how it ended. A file chooser is made first, then given its directory,
// filters and callback; kit_chooser_offer then passes a path to that callback and ends the chooser
// if the path is taken. The log lives in a function-local static, so it is created on first use
// and shared by all boxes.
static std::vector<kit_box_log_entry> &box_log()
{
    static std::vector<kit_box_log_entry> log;
    return log;
}

const std::vector<kit_box_log_entry> &kit_boxes_shown() { return box_log(); }
// Boxes already logged keep their `logged` mark, so one still open at this point does not enter
// the log again when it is answered.
void kit_boxes_clear() { box_log().clear(); }

void kit_box_log_shown(kit_window *w)
{
    // The mark makes this safe to call on showing and again on answering: one box gives one entry.
    // Windows without box data are passed over.
    if (w->box && !w->box->logged) {
        w->box->logged = true;
        // The empty answer marks the entry as open; kit_box_answered searches for exactly that.
        box_log().push_back({w->box->text, w->box->kind, "", false});
    }
}

struct box_button {
    // Serves as item name and first label, and through the item also as the answer written to the
    // log.
    const char *name;
    kit_role role;
};

kit_window *kit_box_new(kit_box_kind kind, const std::string &text, const std::string &title,
                        const std::string &button_label)
{
    static const box_button ok[] = {{"OK", kit_role_ok}};
    static const box_button ok_cancel[] = {{"OK", kit_role_ok}, {"Cancel", kit_role_cancel}};
    static const box_button aoc[] = {{"Append", kit_role_ok}, {"Overwrite", kit_role_no}, {"Cancel", kit_role_cancel}};
    static const box_button ok_other[] = {{"OK", kit_role_ok}, {"Other", kit_role_no}};
    static const box_button button[] = {{"Cancel", kit_role_cancel}};
    std::span<const box_button> buttons;
    switch (kind) {
    case kit_box_ok: buttons = ok; break;
    case kit_box_ok_cancel: buttons = ok_cancel; break;
    case kit_box_append_overwrite_cancel: buttons = aoc; break;
    case kit_box_ok_other: buttons = ok_other; break;
    case kit_box_button: buttons = button; break;
    }
    kit_font font = kit_default_font();
    int cw = kit_font_char_width(font), lh = kit_font_line_height(font);
    // Width comes from the byte count plus 12 pixels of margin on each side, but is at least 200.
    // With 7-pixel characters, 40 bytes give 304 and 5 bytes give 200.
    int text_w = std::max(200, int(text.size()) * cw + 24);
    int bw = 80, bh = lh + 8;
    // Three buttons need 3 * 88 + 16 = 280 pixels, so the button row can be what sets the width.
    int w = std::max(text_w, int(buttons.size()) * (bw + 8) + 16);
    // The 32 is 12 above the label, 8 between label and buttons, and 12 below the buttons.
    int h = lh * 2 + bh + 32;
    kit_window *win = kit_window_new("Box", title.c_str(), w, h);
    win->special = kit_special_box;
    win->box = std::make_unique<kit_box_data>();
    win->box->kind = kind;
    win->box->text = text;
    kit_item *label = kit_item_new(win, win->root, "Text", kit_label, {12, 12, w - 24, lh * 2});
    label->text = text;
    // Aligns the row to the right, the last button ending 16 pixels before the edge. With w = 280
    // and three buttons they start at 8, 96 and 184.
    int x = w - int(buttons.size()) * (bw + 8) - 8;
    for (const box_button &b : buttons) {
        kit_item *it = kit_item_new(win, win->root, b.name, kit_button, {x, h - bh - 12, bw, bh});
        it->role = b.role;
        it->label = b.name;
        // Only the label changes; the name stays "Other" or "Cancel", so lookups by name and
        // logged answers do not depend on the wording. An empty button_label leaves "Cancel" on a
        // kit_box_button.
        if ((kind == kit_box_ok_other && b.role == kit_role_no) || (kind == kit_box_button && !button_label.empty()))
            it->label = button_label;
        it->anchors = kit_anchor_right | kit_anchor_bottom;
        x += bw + 8;
    }
    kit_window_place(win, kit_place_center);
    return win;
}

kit_role kit_answer_role(const kit_item *button) { return button ? button->role : kit_role_cancel; }

void kit_box_answered(kit_window *box, const kit_item *button, bool defaulted)
{
    if (!box || !box->box)
        return;
    // Makes sure there is an entry to fill when the box ends without having been logged before.
    kit_box_log_shown(box);
    // Entries are matched by text, newest first, and answered ones are skipped. Of two open boxes
    // with the same text, the later entry gets the answer.
    for (auto it = box_log().rbegin(); it != box_log().rend(); ++it)
        if (it->text == box->box->text && it->answer.empty()) {
            // "closed" stands for an end without a button; not being empty, it also keeps the
            // entry out of later searches.
            it->answer = button ? button->name : "closed";
            it->defaulted = defaulted;
            break;
        }
}

kit_item *kit_modal_default(kit_window *w)
{
    if (!w || w->chooser)
        return nullptr;
    // The default for append or overwrite is Cancel, which does neither. A kit_box_button has no
    // button with the OK role, so the search finds nothing and the result is null.
    kit_role wanted = w->box && w->box->kind == kit_box_append_overwrite_cancel ? kit_role_cancel : kit_role_ok;
    for (const auto &it : w->items)
        if (it->kind == kit_button && it->role == wanted && !it->removed)
            return it.get();
    return nullptr;
}

// Choosers.

kit_window *kit_chooser_new(kit_chooser_style style, const std::string &title)
{
    kit_window *win = kit_window_new("Chooser", title.c_str(), 480, 360);
    win->special = kit_special_chooser;
    win->chooser = std::make_unique<kit_chooser_data>();
    win->chooser->style = style;
    // offer finds this field and the OK button by name, so "Path" and "OK" must stay as they are.
    kit_item_new(win, win->root, "Path", kit_text_field, {12, 300, 360, 24});
    kit_item *ok = kit_item_new(win, win->root, "OK", kit_button, {384, 300, 84, 24});
    ok->role = kit_role_ok;
    ok->label = style == kit_chooser_save ? "Save" : "Open";
    kit_item *cancel = kit_item_new(win, win->root, "Cancel", kit_button, {384, 328, 84, 24});
    cancel->role = kit_role_cancel;
    cancel->label = "Cancel";
    kit_window_place(win, kit_place_center);
    return win;
}

void kit_chooser_add_filter(kit_window *chooser, const std::string &label, const std::string &patterns)
{
    if (chooser && chooser->chooser)
        chooser->chooser->filters.emplace_back(label, patterns);
}

void kit_chooser_set_dir(kit_window *chooser, const std::string &dir)
{
    if (chooser && chooser->chooser)
        chooser->chooser->dir = dir;
}

void kit_chooser_set_apply(kit_window *chooser, int (*apply)(kit_window *, const char *), void *data)
{
    if (chooser && chooser->chooser) {
        chooser->chooser->apply = apply;
        // Kept as a bare pointer, so the caller must keep the data valid for as long as the
        // callback may use it. The callback is not handed it and fetches it with
        // kit_chooser_data_of.
        chooser->chooser->apply_data = data;
    }
}

void *kit_chooser_data_of(kit_window *chooser)
{
    return chooser && chooser->chooser ? chooser->chooser->apply_data : nullptr;
}

static bool offer(kit_window *chooser, const std::string &path);

bool kit_chooser_offer(kit_window *chooser, const std::string &path)
{
    if (!kit_window_alive(chooser) || !chooser->chooser)
        return false;
    // Wrapping offer here keeps enter and leave paired whichever of its returns is taken.
    kit_dispatch_enter();
    bool taken = offer(chooser, path);
    kit_dispatch_leave();
    return taken;
}

static bool offer(kit_window *chooser, const std::string &path)
{
    kit_chooser_data *c = chooser->chooser.get();
    std::string full = path;
    // With dir "/data", "a.txt" becomes "/data/a.txt"; with dir "/" it becomes "/a.txt". Absolute
    // and empty paths pass unchanged, as does any path while dir is empty.
    if (!full.empty() && full[0] != '/' && !c->dir.empty())
        full = c->dir + (c->dir.back() == '/' ? "" : "/") + full;
    kit_item *field = kit_try_find(chooser, "Path");
    // The field is set before the callback runs, so the callback already finds the full path in
    // it.
    kit_set_text(field, full);
    // Without a callback every path is taken.
    int taken = 1;
    if (c->apply)
        taken = c->apply(chooser, full.c_str());
    if (!taken) {
        c->tried.push_back(full);
        return false;
    }
    // The callback may have destroyed the chooser itself, so it is checked again before being
    // touched.
    if (kit_window_alive(chooser)) {
        // A modal run is ended with the OK button as its answer; otherwise nobody is waiting and
        // the window is destroyed directly.
        if (chooser->modal)
            kit_modal_end(chooser, kit_try_find(chooser, "OK"));
        else
            kit_window_destroy(chooser);
    }
    return true;
}

kit_window *kit_font_chooser_new(const std::string &title, const kit_font &start,
                                 void (*apply)(kit_window *, const kit_font &))
{
    kit_window *win = kit_window_new("FontChooser", title.c_str(), 360, 240);
    win->special = kit_special_font_chooser;
    // Having chooser data also means that kit_modal_default offers no default button for this
    // window.
    win->chooser = std::make_unique<kit_chooser_data>();
    win->chooser->font = start;
    win->chooser->font_apply = apply;
    kit_item *spec = kit_item_new(win, win->root, "Font", kit_text_field, {12, 12, 336, 24});
    spec->text = kit_font_spec(start);
    kit_item *ok = kit_item_new(win, win->root, "Apply", kit_button, {180, 200, 80, 24});
    ok->role = kit_role_apply;
    ok->label = "Apply";
    kit_item *close = kit_item_new(win, win->root, "Close", kit_button, {268, 200, 80, 24});
    close->role = kit_role_close;
    close->label = "Close";
    return win;
}
