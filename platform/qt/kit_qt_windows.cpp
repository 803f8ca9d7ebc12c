// Windows on Qt: a widget per kit window (top-level, or a QMdiSubWindow
// of the main window's area), message boxes as QMessageBox, file choosers
// as non-native QFileDialog and font choosers as QFontDialog.  Frame
// actions (close box, resize, move, activation) reach the model through
// the driver; model changes are applied with `applying` raised so that the
// resulting Qt events are not taken for the user's.
#include <chrono>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "platform/kit/kit_box.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_font.h"
#include "platform/kit/kit_menu.h"
#include "platform/qt/kit_qt.h"
#include "platform/qt/kit_qt_internal.h"

namespace {

struct applying_scope {
    qt_window_rec *rec;
    explicit applying_scope(qt_window_rec *r) : rec(r) { rec->applying++; }
    ~applying_scope() { rec->applying--; }
};

// The model's window behind a widget, when the user may act on it.
kit_window *user_window(qt_window_rec *rec)
{
    if (!rec || rec->applying || !kit_window_alive(rec->w))
        return nullptr;
    return rec->w;
}

void user_close(qt_window_rec *rec)
{
    if (kit_window *w = user_window(rec)) {
        qt_input_scope scope;
        kit_drive_close(w);
    }
}

void apply_rect(qt_window_rec *rec);
void apply_visible(qt_window_rec *rec);

// How a window stands on its own: dialogs (and boxes and choosers) as
// dialogs, windows built from a window resource as main windows.
bool is_leader(const kit_window *w) { return w->res && w->res->kind == kit_res_window; }
Qt::WindowFlags top_flags(const kit_window *w) { return is_leader(w) ? Qt::Window : Qt::Dialog; }

// The geometry the model keeps: the frame's position (the sub-window in
// an MDI area, else the top-level window) and the client area's size.
kit_rect shown_rect(const qt_window_rec *rec)
{
    if (rec->sub) {
        QMargins m = rec->sub->contentsMargins();
        QRect g = rec->sub->geometry();
        return {g.x(), g.y(), g.width() - m.left() - m.right(), g.height() - m.top() - m.bottom()};
    }
    return {rec->client->x(), rec->client->y(), rec->client->width(), rec->client->height()};
}

int64_t steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Moves and size changes made by the user, the window manager or an MDI
// area (maximize, tile), reported as one change: a move reported alone
// would carry the old size, and applying that back would undo the rest.
void user_geometry(qt_window_rec *rec)
{
    kit_window *w = user_window(rec);
    if (!w || !w->visible || rec->reporting || !rec->client || (rec->sub && rec->sub->isMinimized()))
        return;
    kit_rect r = shown_rect(rec);
    if (r == w->rect)
        return;
    if (!rec->sub && rec->asked_until) {
        QSize now(r.w, r.h);
        if (now == rec->left && now != rec->asked && steady_ns() < rec->asked_until)
            return;   // (its answer to the size asked comes later)
        rec->asked_until = 0;
    }
    {
        qt_input_scope scope;
        rec->reporting++;
        if (r.x != w->rect.x || r.y != w->rect.y)
            kit_drive_move(w, r.x, r.y);
        if (kit_window_alive(w) && (r.w != w->rect.w || r.h != w->rect.h))
            kit_drive_resize(w, r.w, r.h);
        rec->reporting--;
    }
    // The model may hold another size (its minimum): the frame follows.
    if (kit_window_alive(w) && qt_win(w) == rec && !(shown_rect(rec) == w->rect))
        apply_rect(rec);
}

// The window system made a window active: the model raises it too, and
// that raise is not sent back (asking for the activation of a window the
// window system is still activating others around would start a
// ping-pong between windows).
void user_activated(qt_window_rec *rec)
{
    kit_window *w = user_window(rec);
    if (!w || !w->visible || kit_active_window() == w || kit_modal_top())
        return;
    qt_input_scope scope;
    rec->reporting++;
    kit_drive_activate(w);
    rec->reporting--;
}

// Keys that reach the window: with the keyboard focus on one of its
// items, that item was offered the key first (a field reports Enter as
// returnPressed and lets it go on), so the window's own handler gets it;
// with the focus on no item, the item the model has focused does.
void user_key(qt_window_rec *rec, QKeyEvent *e)
{
    kit_window *w = user_window(rec);
    int key = qt_key(e);
    if (!w || !key)
        return;
    QWidget *f = QApplication::focusWidget();
    bool offered = f && f != rec->client && rec->client->isAncestorOf(f);
    qt_input_scope scope;
    if (offered)
        kit_drive_window_key(w, key);
    else
        kit_drive_key(w, nullptr, key);
}

// The plain window: the items' widgets are its children.
class client_widget : public QWidget {
  public:
    qt_window_rec *rec;
    explicit client_widget(qt_window_rec *r) : rec(r) {}

  protected:
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        user_close(rec);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        user_geometry(rec);
    }
    void moveEvent(QMoveEvent *e) override
    {
        QWidget::moveEvent(e);
        if (!rec->sub)
            user_geometry(rec);
    }
    void changeEvent(QEvent *e) override
    {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::ActivationChange && isActiveWindow() && !rec->sub)
            user_activated(rec);
    }
    void keyPressEvent(QKeyEvent *e) override { user_key(rec, e); }

};

class sub_window : public QMdiSubWindow {
  public:
    qt_window_rec *rec;
    explicit sub_window(qt_window_rec *r) : rec(r) {}

  protected:
    void moveEvent(QMoveEvent *e) override
    {
        QMdiSubWindow::moveEvent(e);
        user_geometry(rec);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QMdiSubWindow::resizeEvent(e);
        user_geometry(rec);
    }
};

kit_item *child_named(kit_window *w, const char *name) { return kit_try_find(w, name); }

void click(qt_window_rec *rec, const char *button)
{
    kit_window *w = user_window(rec);
    if (!w)
        return;
    qt_input_scope scope;
    kit_drive_click(child_named(w, button));
}

// Message boxes: the kit's buttons in the kit's order; a click goes to the
// kit, which ends the box (QMessageBox's own closing is held back).
class box_widget : public QMessageBox {
  public:
    qt_window_rec *rec;
    explicit box_widget(qt_window_rec *r) : rec(r) {}
    void done(int) override {}

  protected:
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        user_close(rec);
    }
};

QMessageBox::ButtonRole box_role(kit_role role)
{
    switch (role) {
    case kit_role_ok: return QMessageBox::AcceptRole;
    case kit_role_cancel:
    case kit_role_close: return QMessageBox::RejectRole;
    case kit_role_no: return QMessageBox::DestructiveRole;
    default: return QMessageBox::ActionRole;
    }
}

QWidget *make_box(qt_window_rec *rec)
{
    kit_window *w = rec->w;
    auto *box = new box_widget(rec);
    box->setText(QString::fromStdString(w->box->text));
    box->setIcon(w->box->kind == kit_box_ok ? QMessageBox::Information : QMessageBox::Question);
    for (kit_item *c : w->root->children) {
        if (c->kind != kit_button)
            continue;
        QPushButton *b = box->addButton(qt_label(c), box_role(c->role));
        qt_item(c)->widget = b;
        if (c->role == kit_role_ok)
            box->setDefaultButton(b);
        if (c->role == kit_role_cancel)
            box->setEscapeButton(b);
        QObject::connect(b, &QPushButton::clicked, [rec, c] {
            if (!user_window(rec))
                return;
            qt_input_scope scope;
            kit_drive_click(c);
        });
    }
    return box;
}

// File choosers: Qt's own dialog (never the desktop's, whose loop is not
// ours); an accepted path is offered to the kit, and the dialog stays open
// when the kit's apply callback refuses it.
class chooser_widget : public QFileDialog {
  public:
    qt_window_rec *rec;
    explicit chooser_widget(qt_window_rec *r) : rec(r) {}
    void done(int result) override
    {
        kit_window *w = user_window(rec);
        if (!w)
            return;
        if (result != QDialog::Accepted) {
            click(rec, "Cancel");
            return;
        }
        QStringList files = selectedFiles();
        if (files.isEmpty())
            return;
        kit_set_text(child_named(w, "Path"), files.first().toStdString());
        click(rec, "OK");
    }

  protected:
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        user_close(rec);
    }
};

// The chooser's settings, taken from the model when it is shown: the
// front end adds filters and the start directory after making it.
void sync_chooser(qt_window_rec *rec)
{
    kit_chooser_data *c = rec->w->chooser.get();
    auto *d = static_cast<QFileDialog *>(rec->client);
    if (!c->dir.empty())
        d->setDirectory(QString::fromStdString(c->dir));
    QStringList filters;
    for (auto &[label, patterns] : c->filters) {
        QString p = QString::fromStdString(patterns);
        p.replace(';', ' ');
        filters << QString::fromStdString(label) + " (" + p + ")";
    }
    if (!filters.isEmpty() && d->nameFilters() != filters) {
        d->setNameFilters(filters);
        d->selectNameFilter(filters.first());
    }
}

QWidget *make_chooser(qt_window_rec *rec)
{
    kit_chooser_data *c = rec->w->chooser.get();
    auto *d = new chooser_widget(rec);
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setFileMode(c->style == kit_chooser_open ? QFileDialog::ExistingFile
                   : c->style == kit_chooser_dir ? QFileDialog::Directory : QFileDialog::AnyFile);
    d->setAcceptMode(c->style == kit_chooser_save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (c->style == kit_chooser_save)
        d->setOption(QFileDialog::DontConfirmOverwrite, true);   // the front end asks its own question
    return d;
}

// Font choosers: OK applies the font and closes, Cancel closes.
class font_widget : public QFontDialog {
  public:
    qt_window_rec *rec;
    explicit font_widget(qt_window_rec *r) : rec(r) {}
    void done(int result) override
    {
        kit_window *w = user_window(rec);
        if (!w)
            return;
        if (result == QDialog::Accepted) {
            kit_set_text(child_named(w, "Font"), kit_font_spec(qt_kit_font(currentFont())));
            click(rec, "Apply");
        }
        click(rec, "Close");
    }

  protected:
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        user_close(rec);
    }
};

QWidget *make_font_chooser(qt_window_rec *rec)
{
    auto *d = new font_widget(rec);
    d->setOption(QFontDialog::DontUseNativeDialog, true);
    d->setCurrentFont(qt_font(rec->w->chooser->font));
    return d;
}

// The client widget, made on the first change after the window exists, so
// that the special kinds (set after creation) are known.
QWidget *ensure_client(qt_window_rec *rec)
{
    if (rec->client)
        return rec->client;
    kit_window *w = rec->w;
    applying_scope busy(rec);
    for (auto &it : w->items)
        if (!it->backend_data) {
            auto *r = new qt_item_rec;
            r->item = it.get();
            it->backend_data = r;
        }
    switch (w->special) {
    case kit_special_box: rec->client = make_box(rec); break;
    case kit_special_chooser:
        rec->client = make_chooser(rec);
        sync_chooser(rec);
        break;
    case kit_special_font_chooser: rec->client = make_font_chooser(rec); break;
    case kit_special_none: {
        auto *c = new client_widget(rec);
        c->setWindowFlags(top_flags(w));
        rec->client = c;
        qt_build_items(w->root, c);
        break;
    }
    }
    rec->client->setAttribute(Qt::WA_DeleteOnClose, false);
    rec->client->setWindowTitle(QString::fromStdString(w->title));
    if (w->special == kit_special_none) {
        rec->client->move(w->rect.x, w->rect.y);
        rec->client->resize(w->rect.w, w->rect.h);
        rec->client->setMinimumSize(w->min_w, w->min_h);
    }
    return rec->client;
}

void apply_rect(qt_window_rec *rec)
{
    kit_window *w = rec->w;
    applying_scope busy(rec);
    if (w->special != kit_special_none) {
        if (!rec->client->isVisible())
            rec->client->move(w->rect.x, w->rect.y);
        return;
    }
    // While the frame's own geometry is being reported the model is
    // catching up with it: nothing to push back yet.
    if (rec->reporting || shown_rect(rec) == w->rect)
        return;
    if (rec->sub) {
        // A rectangle set by the program (tiling, a restored layout) ends
        // a maximized or minimized state.
        if (rec->sub->isMaximized() || rec->sub->isMinimized())
            rec->sub->showNormal();
        // The model's size is the client area's; the frame comes on top.
        QMargins m = rec->sub->contentsMargins();
        rec->sub->setGeometry(w->rect.x, w->rect.y, w->rect.w + m.left() + m.right(), w->rect.h + m.top() + m.bottom());
        rec->client->resize(w->rect.w, w->rect.h);
        return;
    }
    if (rec->client->isMaximized() && rec->client->isVisible())
        rec->client->showNormal();
    if (rec->client->isVisible() && rec->client->size() != QSize(w->rect.w, w->rect.h)) {
        // A window manager may first report the move with the old size:
        // taken as the user's, that would undo the size asked for.
        rec->left = rec->client->size();
        rec->asked = QSize(w->rect.w, w->rect.h);
        rec->asked_until = steady_ns() + 1000000000;
    }
    rec->client->resize(w->rect.w, w->rect.h);
    rec->client->move(w->rect.x, w->rect.y);
}

// The main window that top-level dialogs stay with.
QWidget *leader_for(const kit_window *w)
{
    if (is_leader(w))
        return nullptr;
    for (kit_window *o : kit_windows()) {
        qt_window_rec *r = qt_win(o);
        if (o != w && is_leader(o) && r && r->client && !r->sub)
            return r->client;
    }
    return nullptr;
}

// A top-level dialog, box or chooser is made transient for the main
// window before it is shown, so that the window manager keeps it above
// the main window instead of above a hidden group leader.
void adopt(qt_window_rec *rec)
{
    QWidget *leader = leader_for(rec->w);
    if (!leader || rec->client->parentWidget() == leader)
        return;
    rec->client->setParent(leader, rec->client->windowFlags() | top_flags(rec->w));
    rec->client->move(rec->w->rect.x, rec->w->rect.y);
}

// True when `inner` lies inside `outer`, across window boundaries.
bool held_by(const QWidget *outer, const QWidget *inner)
{
    for (const QWidget *p = inner ? inner->parentWidget() : nullptr; p; p = p->parentWidget())
        if (p == outer)
            return true;
    return false;
}

// Windows whose widgets a dying window holds (its transient dialogs, the
// sub-windows of its MDI area) are taken out first, so that deleting its
// widget deletes none of theirs.
void release_held_windows(qt_window_rec *dying)
{
    for (kit_window *o : kit_windows()) {
        qt_window_rec *r = qt_win(o);
        if (!r || r == dying || !r->client || !held_by(dying->client, r->client))
            continue;
        applying_scope busy(r);
        if (QMdiSubWindow *sub = r->sub) {
            r->sub = nullptr;
            r->area = nullptr;
            sub->setWidget(nullptr);
            qt_bury(sub);
        }
        r->client->hide();
        r->client->setParent(nullptr, top_flags(o));
        apply_rect(r);
        if (o->visible)
            apply_visible(r);
    }
}

void apply_visible(qt_window_rec *rec)
{
    kit_window *w = rec->w;
    applying_scope busy(rec);
    if (w->visible) {
        qt_build_items(w->root, w->special == kit_special_none ? rec->client : nullptr);
        if (w->special == kit_special_chooser && !rec->client->isVisible())
            sync_chooser(rec);
        if (!rec->sub && !rec->client->isVisible())
            adopt(rec);
        QWidget *outer = rec->sub ? static_cast<QWidget *>(rec->sub) : rec->client;
        if (!rec->sub)
            rec->client->setWindowModality(w->modal ? Qt::ApplicationModal : Qt::NonModal);
        rec->client->show();
        if (rec->sub) {
            rec->sub->show();
            rec->area->setActiveSubWindow(rec->sub);
        } else {
            outer->raise();
            outer->activateWindow();
        }
    } else {
        if (rec->sub)
            rec->sub->hide();
        else
            rec->client->hide();
    }
}

void apply_stacking(qt_window_rec *rec)
{
    if (rec->reporting)
        return;
    applying_scope busy(rec);
    if (rec->sub) {
        rec->area->setActiveSubWindow(rec->sub);
        return;
    }
    rec->client->raise();
    if (rec->w->visible)
        rec->client->activateWindow();
}

} // namespace

qt_window_rec *qt_win(const kit_window *w)
{
    return w ? static_cast<qt_window_rec *>(w->backend_data) : nullptr;
}

void qt_window_created(kit_window *w)
{
    auto *rec = new qt_window_rec;
    rec->w = w;
    w->backend_data = rec;
}

void qt_window_destroyed(kit_window *w)
{
    qt_window_rec *rec = qt_win(w);
    if (!rec)
        return;
    rec->applying++;   // held for good: nothing from these widgets reaches the model
    if (rec->client) {
        release_held_windows(rec);
        for (QWidget *c : rec->client->findChildren<QWidget *>())
            qt_painted_forget(c);
        if (rec->sub) {
            rec->area->removeSubWindow(rec->sub);
            qt_bury(rec->sub);
        }
        qt_bury(rec->client);
    }
    qt_forget_items(w);
    w->backend_data = nullptr;
    // The record is held by the widgets' handlers until they are deleted.
    if (rec->client)
        QObject::connect(rec->client, &QObject::destroyed, [rec] { delete rec; });
    else
        delete rec;
}

void qt_window_changed(kit_window *w, unsigned what)
{
    qt_window_rec *rec = qt_win(w);
    if (!rec)
        return;
    ensure_client(rec);
    if (what & kit_change_title) {
        applying_scope busy(rec);
        rec->client->setWindowTitle(QString::fromStdString(w->title));
    }
    if (what & kit_change_rect)
        apply_rect(rec);
    if (what & kit_change_visible)
        apply_visible(rec);
    if (what & kit_change_stacking)
        apply_stacking(rec);
    if (what & kit_change_busy) {
        if (w->busy)
            rec->client->setCursor(Qt::WaitCursor);
        else
            rec->client->unsetCursor();
    }
}

void qt_area_sync(kit_item *area_item)
{
    auto *area = static_cast<QMdiArea *>(qt_item(area_item)->widget);
    if (!area)
        return;
    for (kit_window *w : kit_windows()) {
        qt_window_rec *rec = qt_win(w);
        if (!rec)
            continue;
        bool inside = w->mdi == area_item;
        if (inside && !rec->sub && w->special == kit_special_none) {
            QWidget *client = ensure_client(rec);
            applying_scope busy(rec);
            bool shown = w->visible;
            auto *sub = new sub_window(rec);
            sub->setWidget(client);
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            area->addSubWindow(sub);
            rec->sub = sub;
            rec->area = area;
            QObject::connect(area, &QMdiArea::subWindowActivated, sub, [rec](QMdiSubWindow *active) {
                if (active && active == rec->sub)
                    user_activated(rec);
            });
            apply_rect(rec);
            if (shown)
                apply_visible(rec);
        } else if (!inside && rec->sub && rec->area == area) {
            applying_scope busy(rec);
            QMdiSubWindow *sub = rec->sub;
            rec->sub = nullptr;
            rec->area = nullptr;
            sub->setWidget(nullptr);
            rec->client->setParent(nullptr, top_flags(w));
            area->removeSubWindow(sub);
            qt_bury(sub);
            apply_rect(rec);
            if (w->visible)
                apply_visible(rec);
        }
    }
}

void qt_mdi_frame(int *extra_w, int *extra_h)
{
    *extra_w = *extra_h = 0;
    for (kit_window *w : kit_windows())
        if (qt_window_rec *rec = qt_win(w); rec && rec->sub) {
            rec->sub->ensurePolished();
            QMargins m = rec->sub->contentsMargins();
            *extra_w = m.left() + m.right();
            *extra_h = m.top() + m.bottom();
            return;
        }
}

QWidget *kit_qt_window_widget(const kit_window *w)
{
    qt_window_rec *rec = qt_win(w);
    if (!rec)
        return nullptr;
    return rec->sub ? static_cast<QWidget *>(rec->sub) : rec->client;
}

void qt_frame_margins(const kit_window *w, int *left, int *top, int *right, int *bottom)
{
    qt_window_rec *rec = qt_win(w);
    // A window not shown yet has no frame: another top-level window's
    // frame stands in for it (the window manager frames them alike).
    QWidget *shown = rec && rec->client && !rec->sub && rec->client->isVisible() ? rec->client : nullptr;
    for (kit_window *o : kit_windows()) {
        if (shown)
            break;
        qt_window_rec *r = qt_win(o);
        if (r && r->client && !r->sub && r->client->isVisible() && o->special == kit_special_none)
            shown = r->client;
    }
    if (!shown)
        return;
    QRect f = shown->frameGeometry(), g = shown->geometry();
    *left = g.x() - f.x();
    *top = g.y() - f.y();
    *right = f.right() - g.right();
    *bottom = f.bottom() - g.bottom();
}
