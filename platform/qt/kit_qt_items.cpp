// Items on Qt: one widget (or action) per kit item, built from the item
// tree, kept in step with the model with signals blocked, and user input
// turned into the driver's operations.
//
//   fields          QLineEdit (textEdited with the caret, returnPressed,
//                   Escape/Up/Down as keys); integer fields QSpinBox
//   toggles         QCheckBox; members of exclusive groups QRadioButton in
//                   a QButtonGroup whose ids are the member positions
//   choices         QComboBox, QListWidget
//   text            QLabel, read-only QTextEdit with coloured spans
//   commands        QMenuBar/QMenu/QAction, QToolBar actions for palettes
//   frames          QStatusBar, QMdiArea, QGroupBox for titled groups
//   painted         canvases, rulers and cell lists (kit_qt_paint.cpp)
#include <algorithm>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>

#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_font.h"
#include "platform/qt/kit_qt.h"
#include "platform/qt/kit_qt_internal.h"

namespace {

// The item, when the user may act on it now.
kit_item *user_item(kit_item *item)
{
    if (!item || !kit_window_alive(item->window))
        return nullptr;
    qt_window_rec *w = qt_win(item->window);
    // While qt_item_sync writes the model's state into a widget, applying is above zero, so
    // signals raised by that write are not taken for user input.
    if (!w || w->applying)
        return nullptr;
    return item;
}

// A field's text changed in the widget: the change goes to the model as
// the keys that make it (the replaced range selected, then typed over or
// erased), so that handlers see what they see from the driver.
void user_edited(kit_item *f, const QString &now_q, int caret)
{
    if (!user_item(f))
        return;
    // Finds the one stretch that differs by trimming the common start and end. From "abcd" to
    // "abXd", p is 2 and s is 1, so bytes 2 to 3 are selected and "X" is typed over them. From
    // "abcd" to "abd" the same bytes are selected, nothing is typed, and a backspace erases them.
    std::string now = now_q.toStdString();
    const std::string old = f->text;
    size_t p = 0;
    while (p < old.size() && p < now.size() && old[p] == now[p])
        p++;
    size_t s = 0;
    // The limits keep the common end from running into the common start: from "aa" to "a", p is 1
    // and s stays 0, so one byte is replaced and not counted twice.
    while (s < old.size() - p && s < now.size() - p && old[old.size() - 1 - s] == now[now.size() - 1 - s])
        s++;
    qt_input_scope scope;
    kit_field_select(f, int(p), int(old.size() - s));
    std::string typed = now.substr(p, now.size() - s - p);
    if (!typed.empty())
        kit_drive_type(f, typed);
    else if (old.size() - s > p)
        kit_drive_key(f->window, f, kit_key_backspace);
    // Handlers run by the typing may have changed the text again. The widget's caret is carried
    // over only when the model ended up with the very text the widget shows, since otherwise it
    // would point into a different string.
    if (user_item(f) && f->text == now) {
        // The widget counts the caret in QString positions, the model in UTF-8 bytes: in "aéb" a
        // caret at 2 becomes byte 3.
        std::string prefix = now_q.left(caret).toStdString();
        kit_field_set_caret(f, int(prefix.size()));
    }
}

void user_key(kit_item *item, int key)
{
    if (!user_item(item))
        return;
    qt_input_scope scope;
    kit_drive_key(item->window, item, key);
}

// One-line fields: keys that QLineEdit keeps to itself go to the model.
class line_field : public QLineEdit {
  public:
    kit_item *item;
    line_field(kit_item *it, QWidget *parent) : QLineEdit(parent), item(it) {}

  protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        int key = qt_key(e);
        // These keys return without reaching QLineEdit, so the model alone decides what they do.
        // Enter takes the other way round: the base class emits returnPressed, and wire_line turns
        // that into the key.
        if (key == kit_key_escape || key == kit_key_up || key == kit_key_down) {
            user_key(item, key);
            return;
        }
        QLineEdit::keyPressEvent(e);
        // Enter was reported as returnPressed: it goes no further (Qt
        // would offer it to the window, which must not run it again).
        if (key == kit_key_enter)
            e->accept();
    }
};

// Shared by text fields, the line edit inside a spin box and the one inside an editable combo, so
// typing, Enter and caret moves reach the model alike from all three.
void wire_line(kit_item *item, QLineEdit *edit)
{
    // textEdited is emitted for the user's edits and not for setText, so sync_line does not come
    // back through here.
    QObject::connect(edit, &QLineEdit::textEdited, [item, edit](const QString &t) {
        user_edited(item, t, edit->cursorPosition());
    });
    QObject::connect(edit, &QLineEdit::returnPressed, [item] { user_key(item, kit_key_enter); });
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, [item, edit](int, int now) {
        // A caret position means the same place in both only when the texts agree. During an edit
        // they can differ for a moment, and user_edited sets the caret then. While text is
        // selected the model's caret is left as it is.
        if (user_item(item) && edit->text().toStdString() == item->text && !edit->hasSelectedText())
            kit_field_set_caret(item, int(edit->text().left(now).toStdString().size()));
    });
}

// Character offsets of the model (UTF-8 bytes) as QString positions.
int q_pos(const std::string &text, int byte)
{
    // Offsets outside the text are pulled to its ends. In "aéb", 4 bytes long, byte 3 gives
    // position 2 and byte 99 gives 3.
    byte = std::clamp(byte, 0, int(text.size()));
    return int(QString::fromStdString(text.substr(0, size_t(byte))).size());
}

void sync_line(kit_item *item, QLineEdit *edit, unsigned what)
{
    if (what & kit_change_text) {
        QString t = QString::fromStdString(item->text);
        // setText moves the caret to the end and drops the selection and the undo history, so it
        // is called only when the text really differs, which it does not after ordinary typing.
        if (edit->text() != t)
            edit->setText(t);
        edit->setReadOnly(item->flags & kit_flag_read_only);
    }
    // A text change restores the selection too, because setText above may just have lost it.
    if (what & (kit_change_selection | kit_change_text)) {
        int a = q_pos(item->text, item->anchor), c = q_pos(item->text, item->caret);
        if (a == c)
            edit->setCursorPosition(c);
        else
            edit->setSelection(a, c - a);
    }
}

// Styled text: the spans' colours over the view's default.
QColor span_colour(const kit_item *item, size_t pos)
{
    // Relies on the spans being sorted by start. The search finds the first span starting after
    // pos, and the walk goes back from there. A span that covers pos but has no foreground of its
    // own leaves the colour to the one before it.
    auto it = std::upper_bound(item->spans.begin(), item->spans.end(), pos,
                               [](size_t p, const kit_span &s) { return p < s.start; });
    while (it != item->spans.begin()) {
        --it;
        if (pos < it->start + it->len && it->style.has_fg)
            return qt_colour(it->style.fg);
        if (pos >= it->start + it->len)
            break;
    }
    return item->default_style.has_fg ? qt_colour(item->default_style.fg) : QColor(Qt::black);
}

// Adds the text from byte offset from to its end, cut so that each piece has one colour. With 10
// bytes and a span over 2 to 5, the cuts are 0, 2, 5 and 10, giving three pieces.
void append_styled(kit_item *item, QTextEdit *view, size_t from)
{
    const std::string &t = item->text;
    std::vector<size_t> cuts = {from, t.size()};
    for (const kit_span &s : item->spans) {
        if (s.start + s.len > from && s.start < t.size()) {
            cuts.push_back(std::max(s.start, from));
            cuts.push_back(std::min(s.start + s.len, t.size()));
        }
    }
    std::sort(cuts.begin(), cuts.end());
    // Spans that touch, or that begin at from, give the same cut twice; without this they would
    // make empty pieces. Empty text leaves a single cut, and the loop below inserts nothing.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    QTextCursor cur(view->document());
    cur.movePosition(QTextCursor::End);
    for (size_t i = 0; i + 1 < cuts.size(); i++) {
        QTextCharFormat f;
        // No span starts or ends inside a piece, so the colour at its first byte holds for all of
        // it.
        f.setForeground(span_colour(item, cuts[i]));
        cur.insertText(QString::fromStdString(t.substr(cuts[i], cuts[i + 1] - cuts[i])), f);
    }
}

// rec->shown is the text the widget holds now. When the new text merely continues it, as in a
// growing log, only the tail is inserted, and what is already there keeps the colours it was
// given.
void sync_view(qt_item_rec *rec, QTextEdit *view)
{
    kit_item *item = rec->item;
    const std::string &t = item->text;
    if (t == rec->shown)
        return;
    // A text shorter than the shown one never compares equal here, so a cut or replaced text takes
    // the other branch and is built anew.
    if (t.compare(0, rec->shown.size(), rec->shown) == 0 && !rec->shown.empty()) {
        append_styled(item, view, rec->shown.size());
    } else {
        view->clear();
        append_styled(item, view, 0);
    }
    // Must follow the insertion: the next call measures its tail from this length.
    rec->shown = t;
    view->moveCursor(QTextCursor::End);
    view->ensureCursorVisible();
}

void sync_list(kit_item *item, QListWidget *list, unsigned what)
{
    if (what & kit_change_choices) {
        list->clear();
        for (const std::string &row : item->choices)
            list->addItem(QString::fromStdString(row));
    }
    // Runs whatever the change was, since refilling the list drops its selection and
    // user_list_changed calls with no change bits just to have the rows set again. The shorter of
    // the two row counts is the limit.
    for (int i = 0; i < list->count() && i < int(item->row_selected.size()); i++)
        list->item(i)->setSelected(item->row_selected[i]);
}

void user_list_changed(kit_item *item, QListWidget *list)
{
    if (!user_item(item))
        return;
    qt_input_scope scope;
    // Rows turned on first, so that a single-selection list reports its
    // new row before the old one's release.
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < list->count() && user_item(item); i++) {
            // Widget and model are compared afresh for each row, because a handler run for an
            // earlier row may have changed either. When the user moves from row 2 to row 5, the
            // first pass reports 5 on, and the second reports 2 off only if the model still has it
            // on.
            bool on = list->item(i)->isSelected();
            if (i < int(item->row_selected.size()) && bool(item->row_selected[i]) != on && on == (pass == 0))
                kit_drive_list(item, i, on);
        }
    if (user_item(item)) {
        // The model has the last word on which rows are on. Signals are blocked so that setting
        // them does not start this function again.
        QSignalBlocker block(list);
        sync_list(item, list, 0);
    }
}

void sync_combo(kit_item *item, QComboBox *combo, unsigned what)
{
    if (what & kit_change_choices) {
        combo->clear();
        for (const std::string &c : item->choices)
            combo->addItem(QString::fromStdString(c));
    }
    // The order matters: refilling changes the current index, and setting the index writes that
    // row's text into an editable combo. So the index comes after the rows, the field's own text
    // after the index, and the selection last.
    if (combo->currentIndex() != item->selected)
        combo->setCurrentIndex(item->selected);
    if (combo->isEditable() && combo->currentText().toStdString() != item->text)
        combo->setEditText(QString::fromStdString(item->text));
    if (combo->isEditable() && (what & kit_change_selection))
        sync_line(item, combo->lineEdit(), kit_change_selection);
}

void sync_scroll(kit_item *item, QScrollBar *bar)
{
    // The range goes first because Qt clamps the value to it; a value set before would be cut to
    // the old range. A maximum below the minimum gives a bar with nowhere to move.
    bar->setRange(item->min, std::max(item->min, item->max));
    // The model's page is used when it is positive, else page_step, and never less than 1.
    bar->setPageStep(std::max(1, item->page > 0 ? item->page : item->page_step));
    bar->setSingleStep(std::max(1, item->line_step));
    bar->setValue(item->value);
}

// Turns on the members the model has on (exclusive groups, toggles).
void sync_toggle(kit_item *item, QAbstractButton *b) { b->setChecked(item->value != 0); }

// Counts toggles only, as these positions are the button ids handed to kit_drive_select_member:
// among a label, toggle A and toggle B, A is 0 and B is 1. The toggle must have a parent.
int member_position(const kit_item *toggle)
{
    int pos = 0;
    for (kit_item *c : toggle->parent->children) {
        if (c == toggle)
            return pos;
        if (c->kind == kit_toggle)
            pos++;
    }
    return -1;
}

// Puts the widget back to what the model says after a user action. Qt has already flipped the box
// or changed the row by itself, while a handler may have refused or altered the change.
void resync(kit_item *item)
{
    if (item && kit_window_alive(item->window) && qt_item(item))
        qt_item_sync(item, ~0u & ~kit_change_children);
}

// ---- menus and palettes ----

void fill_menu(kit_item *menu_item, QMenu *menu)
{
    for (kit_item *c : menu_item->children) {
        qt_item_rec *r = qt_item(c);
        // A child needs its record before this runs, or it is left out of the menu. One that
        // already has an action is passed over, so a repeated call does not add it twice.
        if (!r || r->action)
            continue;
        if (c->kind == kit_menu) {
            r->menu = menu->addMenu(qt_label(c));
            // A submenu is kept by its menuAction as well, so qt_item_sync can set the label,
            // state and visibility of menus and commands in the same way.
            r->action = r->menu->menuAction();
            fill_menu(c, r->menu);
        } else if (c->kind == kit_menu_item) {
            r->action = menu->addAction(qt_label(c));
            QObject::connect(r->action, &QAction::triggered, [c] {
                if (!user_item(c))
                    return;
                qt_input_scope scope;
                kit_drive_command(c->window, c->command.c_str());
            });
        } else {
            continue;
        }
        r->action->setEnabled(c->enabled);
        r->action->setVisible(c->visible && !c->removed);
    }
}

QWidget *make_menu_bar(kit_item *item, QWidget *into)
{
    auto *bar = new QMenuBar(into);
    for (kit_item *c : item->children) {
        qt_item_rec *r = qt_item(c);
        if (!r || c->kind != kit_menu)
            continue;
        r->menu = bar->addMenu(qt_label(c));
        r->action = r->menu->menuAction();
        r->action->setEnabled(c->enabled);
        r->action->setVisible(c->visible && !c->removed);
        fill_menu(c, r->menu);
    }
    return bar;
}

// Palette buttons become tool bar actions, not QPushButtons, so their records hold an action and
// no widget. Unlike menu commands, they are reported as a click on the item itself.
QWidget *make_palette(kit_item *item, QWidget *into)
{
    auto *bar = new QToolBar(into);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (kit_item *c : item->children) {
        qt_item_rec *r = qt_item(c);
        if (!r || c->kind != kit_button)
            continue;
        r->action = bar->addAction(qt_label(c));
        r->action->setEnabled(c->enabled);
        r->action->setVisible(c->visible && !c->removed);
        QObject::connect(r->action, &QAction::triggered, [c] {
            if (!user_item(c))
                return;
            qt_input_scope scope;
            kit_drive_click(c);
        });
    }
    return bar;
}

// ---- building ----

QWidget *make_widget(kit_item *item, QWidget *into)
{
    switch (item->kind) {
    case kit_group:
    case kit_exclusive: {
        // The choice is made once, at building: a group without a label then is a plain QWidget,
        // and a label set later has no box to show it.
        QWidget *w = item->label.empty() ? new QWidget(into) : new QGroupBox(qt_label(item), into);
        if (item->kind == kit_exclusive) {
            auto *group = new QButtonGroup(w);
            group->setExclusive(true);
            // Kept in the record because the members are built after their group and look it up
            // there to join it.
            qt_item(item)->group = group;
            // idClicked comes from clicks and not from setChecked, so syncing the members does not
            // report a choice.
            QObject::connect(group, &QButtonGroup::idClicked, [item](int id) {
                if (!user_item(item))
                    return;
                {
                    qt_input_scope scope;
                    kit_drive_select_member(item, id);
                }
                // All members are set again, not just the clicked one: Qt does not let the checked
                // button of an exclusive group be turned off directly, it goes off when another is
                // turned on.
                for (kit_item *c : item->children)
                    resync(c);
            });
        }
        return w;
    }
    case kit_int_field: {
        auto *spin = new QSpinBox(into);
        // A range is used only when min is below max. With both 0, the field takes nearly every
        // int.
        spin->setRange(item->min < item->max ? item->min : -2147483647, item->min < item->max ? item->max : 2147483647);
        // Set before the signals are connected, so the starting value is not reported as the
        // user's. Empty text counts as 0, moved into the range if 0 lies outside it.
        spin->setValue(atoi(item->text.c_str()));
        // The spin box's own lineEdit() is protected, hence the search among its children.
        wire_line(item, spin->findChild<QLineEdit *>());
        QObject::connect(spin, &QSpinBox::valueChanged, [item](int v) {
            // Digits typed go to the model through wire_line; this connection serves the arrows
            // and the wheel. A value the model's text already has is dropped, so a typed 12 is not
            // sent a second time.
            if (!user_item(item) || atoi(item->text.c_str()) == v)
                return;
            qt_input_scope scope;
            kit_drive_set_text(item, std::to_string(v));
        });
        return spin;
    }
    case kit_text_field: {
        auto *edit = new line_field(item, into);
        wire_line(item, edit);
        return edit;
    }
    case kit_toggle: {
        bool member = item->parent && item->parent->kind == kit_exclusive;
        QAbstractButton *b = member ? static_cast<QAbstractButton *>(new QRadioButton(qt_label(item), into))
                                    : new QCheckBox(qt_label(item), into);
        // A member has no handler of its own, as the group's idClicked reports it; a toggle
        // outside an exclusive group reports itself.
        if (member) {
            if (QButtonGroup *g = qt_item(item->parent)->group)
                g->addButton(b, member_position(item));
        } else {
            QObject::connect(b, &QAbstractButton::clicked, [item](bool on) {
                if (!user_item(item))
                    return;
                {
                    qt_input_scope scope;
                    kit_drive_toggle(item, on);
                }
                resync(item);
            });
        }
        return b;
    }
    case kit_combo: {
        auto *combo = new QComboBox(into);
        combo->setEditable(!(item->flags & kit_flag_read_only));
        if (combo->isEditable())
            wire_line(item, combo->lineEdit());
        // activated is emitted for the user's choice only, even when the same row is picked again,
        // and not when sync_combo sets the index.
        QObject::connect(combo, &QComboBox::activated, [item](int index) {
            if (!user_item(item))
                return;
            {
                qt_input_scope scope;
                kit_drive_combo(item, index);
            }
            resync(item);
        });
        return combo;
    }
    case kit_list: {
        auto *list = new QListWidget(into);
        // No selection wins over multiple when both flags are set.
        list->setSelectionMode(item->flags & kit_flag_no_select  ? QAbstractItemView::NoSelection
                               : item->flags & kit_flag_multiple ? QAbstractItemView::MultiSelection
                                                                 : QAbstractItemView::SingleSelection);
        QObject::connect(list, &QListWidget::itemSelectionChanged, [item, list] { user_list_changed(item, list); });
        return list;
    }
    case kit_button: {
        auto *b = new QPushButton(qt_label(item), into);
        QObject::connect(b, &QPushButton::clicked, [item] {
            if (!user_item(item))
                return;
            qt_input_scope scope;
            kit_drive_click(item);
        });
        return b;
    }
    case kit_label: return new QLabel(into);
    case kit_text_view: {
        auto *view = new QTextEdit(into);
        view->setReadOnly(true);
        view->setLineWrapMode(QTextEdit::NoWrap);
        // Out of the Tab chain: a read-only view that got the focus from a
        // field being disabled would take the next typed blanks as paging.
        view->setFocusPolicy(Qt::ClickFocus);
        // A view of one line (help and error lines) shows its line, not
        // scroll bars over it.
        if (item->rect.h < 2 * QFontMetrics(view->font()).lineSpacing() + 8) {
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setFrameShape(QFrame::NoFrame);
            view->document()->setDocumentMargin(1);
        }
        return view;
    }
    case kit_canvas: return qt_canvas_new(item, into);
    case kit_scroll_bar: {
        auto *bar = new QScrollBar(item->flags & kit_flag_horizontal ? Qt::Horizontal : Qt::Vertical, into);
        // actionTriggered comes from the user only; the position is already
        // the new one while the value is not.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, [item, bar](int) {
            if (!user_item(item))
                return;
            {
                qt_input_scope scope;
                kit_drive_scroll(item, bar->sliderPosition());
            }
            if (user_item(item)) {
                QSignalBlocker block(bar);
                // Qt takes the slider position as the bar's value once this handler returns, so
                // putting the model's value there makes a limited or refused move spring back.
                bar->setSliderPosition(item->value);
            }
        });
        return bar;
    }
    case kit_ruler: return qt_ruler_new(item, into);
    case kit_cells: return qt_cells_new(item, into);
    case kit_menu_bar: return make_menu_bar(item, into);
    case kit_palette: return make_palette(item, into);
    case kit_status_bar: {
        auto *bar = new QStatusBar(into);
        bar->setSizeGripEnabled(false);
        // qt_item_sync finds this label by its type and writes the item's text into it; the
        // stretch of 1 gives it the free width.
        bar->addWidget(new QLabel(bar), 1);
        return bar;
    }
    case kit_mdi_area: {
        auto *area = new QMdiArea(into);
        area->setBackground(QColor(0x80, 0x80, 0x80));
        return area;
    }
    case kit_menu:
    case kit_menu_item:
    case kit_kind_count: break;
    }
    return nullptr;
}

// Kinds whose children are built as widgets inside their own widget; cell lists are among them for
// the fields placed over cells. MDI areas are not, as qt_area_sync looks after their children.
bool holds_widgets(kit_kind kind)
{
    return kind == kit_group || kind == kit_exclusive || kind == kit_cells;
}

} // namespace

qt_item_rec *qt_item(const kit_item *item)
{
    return item ? static_cast<qt_item_rec *>(item->backend_data) : nullptr;
}

// May be called again when children are added: records and widgets that exist are kept, and only
// the lacking ones are made. With no widget to build into, it makes just the records, which is
// enough for menus and palettes, whose children show as actions.
void qt_build_items(kit_item *parent, QWidget *into)
{
    for (kit_item *c : parent->children) {
        qt_item_rec *r = qt_item(c);
        if (!r) {
            r = new qt_item_rec;
            r->item = c;
            c->backend_data = r;
        }
        if (!into)
            continue;
        if (!r->widget && !r->action && c->kind != kit_menu && c->kind != kit_menu_item) {
            r->widget = make_widget(c, into);
            if (r->widget) {
                QSignalBlocker block(r->widget);
                // The first sync gives the new widget its place, state and text. It also shows it,
                // since Qt keeps a child added to a visible parent hidden until told otherwise.
                qt_item_sync(c, ~0u & ~kit_change_children);
            }
        }
        // Comes after the widget is made, so that a group's button group is in its record before
        // its members ask for it.
        if (r->widget && holds_widgets(c->kind))
            qt_build_items(c, r->widget);
        else if (c->kind == kit_menu_bar || c->kind == kit_palette)
            qt_build_items(c, nullptr);
    }
}

void qt_item_sync(kit_item *item, unsigned what)
{
    qt_item_rec *rec = qt_item(item);
    qt_window_rec *wrec = qt_win(item->window);
    if (!rec || !wrec)
        return;
    // Only a change of painting and nothing else takes this short way; combined with other bits it
    // goes through the full sync.
    if (what == kit_change_painted) {
        // Qt may have painted the redraw's request before the paint pass
        // ran, from the last pass's drawing: show the new one.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(rec->widget))
            area->viewport()->update();
        else if (rec->widget)
            rec->widget->update();
        return;
    }
    // A counter and not a flag, because building children below calls this function again for each
    // new one. Any return added between here and the decrement would leave the window deaf to the
    // user.
    wrec->applying++;
    if (rec->action) {
        if (what & kit_change_enabled)
            rec->action->setEnabled(item->enabled);
        if (what & kit_change_visible)
            rec->action->setVisible(item->visible && !item->removed);
        if (what & kit_change_text)
            rec->action->setText(qt_label(item));
    }
    if (what & kit_change_children) {
        for (kit_item *c : item->children)
            if (qt_item_rec *r = qt_item(c)) {
                if (r->action)
                    r->action->setVisible(c->visible && !c->removed);
                else if (r->widget)
                    r->widget->setVisible(c->visible && !c->removed);
            }
        if (item->kind == kit_mdi_area)
            qt_area_sync(item);
        else if (rec->widget && holds_widgets(item->kind))
            qt_build_items(item, rec->widget);
    }
    QWidget *w = rec->widget;
    if (w) {
        // Blocks the signals of this widget only. The line edit inside a spin box or combo still
        // emits its own, and those are stopped by the applying check in user_item.
        QSignalBlocker block(w);
        if (what & kit_change_rect)
            w->setGeometry(item->rect.x, item->rect.y, item->rect.w, item->rect.h);
        if (what & kit_change_enabled) {
            // Qt moves the focus on from a widget it disables and does
            // not bring it back: the field a command line was typed into
            // gets it again when the command has run.
            bool had_focus = !item->enabled && w->hasFocus();
            w->setEnabled(item->enabled);
            if (had_focus) {
                rec->lost_focus = true;
                rec->focus_moved_to = QApplication::focusWidget();
            }
            if (item->enabled && (rec->lost_focus || item->window->focus == item)) {
                // Unless something else took the focus meanwhile (a window
                // the command opened, the user's click): the focus left
                // where Qt put it, or on nothing a user can type into.
                QWidget *now = QApplication::focusWidget();
                // The focus is free when nothing has it, when its holder is disabled, or when it
                // still sits where Qt moved it on disabling. Anything else was chosen meanwhile
                // and is left alone.
                bool free = !now || !now->isEnabled() || now == rec->focus_moved_to.data();
                if (item->window->focus == item && kit_active_window() == item->window && free && !w->hasFocus())
                    w->setFocus(Qt::OtherFocusReason);
                // Cleared even when the focus was not given back, so that a later enabling does
                // not pull it here out of turn.
                rec->lost_focus = false;
            }
        }
        if (what & kit_change_visible)
            w->setVisible(item->visible && !item->removed);
        if ((what & kit_change_font) && item->has_font)
            w->setFont(qt_font(item->font));
        // Comes after enabling and showing, as Qt gives no focus to a disabled widget. isHidden is
        // asked rather than isVisible, so a field in a window not yet on screen can still be
        // chosen and has the focus when the window appears.
        if ((what & kit_change_focus) && item->window->focus == item && !w->isHidden() && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
        switch (item->kind) {
        case kit_text_field: sync_line(item, static_cast<QLineEdit *>(w), what); break;
        case kit_int_field: {
            auto *spin = static_cast<QSpinBox *>(w);
            // The spin box is touched only for a text change, so other syncs leave half-typed
            // digits alone.
            if (what & kit_change_text)
                spin->setValue(atoi(item->text.c_str()));
            break;
        }
        case kit_toggle: sync_toggle(item, static_cast<QAbstractButton *>(w)); break;
        case kit_combo: sync_combo(item, static_cast<QComboBox *>(w), what); break;
        case kit_list: sync_list(item, static_cast<QListWidget *>(w), what); break;
        case kit_button:
            static_cast<QPushButton *>(w)->setText(qt_label(item));
            break;
        case kit_label: static_cast<QLabel *>(w)->setText(QString::fromStdString(item->text)); break;
        case kit_text_view: sync_view(rec, static_cast<QTextEdit *>(w)); break;
        case kit_scroll_bar: sync_scroll(item, static_cast<QScrollBar *>(w)); break;
        case kit_status_bar:
            if (QLabel *l = w->findChild<QLabel *>())
                l->setText(QString::fromStdString(item->text));
            break;
        case kit_group:
        case kit_exclusive:
            if (auto *box = qobject_cast<QGroupBox *>(w))
                box->setTitle(qt_label(item));
            break;
        case kit_cells: qt_cells_sync(item, what); break;
        case kit_canvas:
        case kit_ruler: w->update(); break;
        default: break;
        }
    }
    wrec->applying--;
}

// Once the records are gone qt_item gives null for these items, and qt_item_sync and resync then
// return without doing anything.
void qt_forget_items(kit_window *w)
{
    for (auto &it : w->items) {
        delete qt_item(it.get());
        it->backend_data = nullptr;
    }
}

QWidget *kit_qt_item_widget(const kit_item *item)
{
    qt_item_rec *r = qt_item(item);
    return r ? r->widget : nullptr;
}

// Null for an item without a record and for one shown as a widget. Menus, menu commands and
// palette buttons are the items that have an action.
QAction *kit_qt_item_action(const kit_item *item)
{
    qt_item_rec *r = qt_item(item);
    return r ? r->action : nullptr;
}
