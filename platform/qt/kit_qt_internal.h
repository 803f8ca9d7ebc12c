// Records shared by the Qt back end's files: what widget shows each
// window and item, the input scope that brackets user input, fonts,
// colours and keys.
#pragma once

#include <string>

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include "platform/kit/kit_backend.h"
#include "platform/kit/kit_model.h"

class QAction;
class QButtonGroup;
class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QObject;
class QWidget;

struct qt_window_rec {
    kit_window *w = nullptr;
    QWidget *client = nullptr;      // holds the items; the box or chooser for those
    QMdiSubWindow *sub = nullptr;   // its frame inside an MDI area
    QMdiArea *area = nullptr;
    int applying = 0;               // > 0 while the model is pushed into widgets
    int reporting = 0;              // > 0 while the frame's geometry or activation is reported to the model
    // A top-level window's size asked of the window system, the size it
    // had then, and until when (steady clock, ns) reports of that old
    // size are taken as the window manager not having caught up yet.
    QSize asked, left;
    int64_t asked_until = 0;
};

struct qt_item_rec {
    kit_item *item = nullptr;
    QWidget *widget = nullptr;
    QAction *action = nullptr;      // menu items, palette buttons, menus
    QMenu *menu = nullptr;
    QButtonGroup *group = nullptr;  // exclusive groups
    std::string shown;              // text views: the text shown so far
    int rows = -1, cols = -1;       // cell lists: the shape the view knows
    bool lost_focus = false;        // disabled while it had the keyboard focus ...
    QPointer<QWidget> focus_moved_to;   // ... which Qt moved on to this widget (or none)
};

qt_window_rec *qt_win(const kit_window *w);
qt_item_rec *qt_item(const kit_item *item);

// Brackets our handlers of Qt input: widgets of destroyed windows are
// deleted only when no such handler is on the stack.
struct qt_input_scope {
    qt_input_scope();
    ~qt_input_scope();
    qt_input_scope(const qt_input_scope &) = delete;
    qt_input_scope &operator=(const qt_input_scope &) = delete;
};
// Hides a widget tree, cuts it off from the model and deletes it later.
void qt_bury(QWidget *widget);

QFont qt_font(const kit_font &font);
kit_font qt_kit_font(const QFont &font);
QColor qt_colour(kit_colour c);
// The kit key code of a key press, 0 for keys the kit does not know.
int qt_key(const QKeyEvent *e);
// "Fi&le" for a label with mnemonic 'l'; literal "&" doubled.
QString qt_label(const kit_item *item);

// Items: builds the widgets of an item tree that lack one (children of
// `parent` into `into`), pushes model changes, and forgets the records of
// a window's items.
void qt_build_items(kit_item *parent, QWidget *into);
void qt_item_sync(kit_item *item, unsigned what);
void qt_forget_items(kit_window *w);

// Painted items (kit_qt_paint.cpp).
QWidget *qt_canvas_new(kit_item *item, QWidget *parent);
QWidget *qt_ruler_new(kit_item *item, QWidget *parent);
QWidget *qt_cells_new(kit_item *item, QWidget *parent);
void qt_cells_sync(kit_item *item, unsigned what);
// Cuts a painted widget off from its item.
void qt_painted_forget(QWidget *widget);

// Windows (kit_qt_windows.cpp).
void qt_window_created(kit_window *w);
void qt_window_destroyed(kit_window *w);
void qt_window_changed(kit_window *w, unsigned what);
// An MDI area's children changed: windows enter or leave it.
void qt_area_sync(kit_item *area);
// What a sub-window's frame adds to its client area.
void qt_mdi_frame(int *extra_w, int *extra_h);
// What the window manager's frame adds around a top-level window.
void qt_frame_margins(const kit_window *w, int *left, int *top, int *right, int *bottom);
