// Painted items on Qt: canvases paint the draw operations the model
// recorded, rulers draw their markers and let the user drag them, and
// cell lists are a QTableView over the model's cells in the colours the
// list chose at drawing time.  Pointer input goes to the driver in item
// coordinates.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_font.h"
#include "platform/qt/kit_qt_internal.h"

namespace {

kit_item *live(kit_item *item)
{
    if (!item || !kit_window_alive(item->window))
        return nullptr;
    qt_window_rec *w = qt_win(item->window);
    return w && !w->applying ? item : nullptr;
}

// Pointer input shared by canvases and cell lists.  A double click is
// reported as the driver's double click (which presses and releases
// first); the release that follows it in Qt is dropped.
struct pointer_input {
    bool drop_release = false;

    void press(kit_item *item, QPoint at)
    {
        if (!live(item))
            return;
        qt_input_scope scope;
        kit_drive_press(item, at.x(), at.y());
    }
    void release(kit_item *item, QPoint at)
    {
        if (drop_release) {
            drop_release = false;
            return;
        }
        if (!live(item))
            return;
        qt_input_scope scope;
        kit_drive_release(item, at.x(), at.y());
    }
    void double_click(kit_item *item, QPoint at)
    {
        if (!live(item))
            return;
        qt_input_scope scope;
        drop_release = true;
        kit_drive_double_click(item, at.x(), at.y());
    }
};

// A font whose characters all advance alike (what the font database
// says of a font is not always so).
bool fixed_pitch(const QFont &font)
{
    QFontMetricsF m(font);
    return m.horizontalAdvance(QLatin1Char('i')) == m.horizontalAdvance(QLatin1Char('W'));
}

// Text of a fixed-pitch font is laid on the grid the front end counts
// columns by (whole pixels a character): a run that starts at column c
// then lines up with the text around it, whatever the font's own
// fractional advance.
void draw_text(QPainter &p, const kit_draw_op &op, qreal ascent, int cell_w)
{
    QString text = QString::fromStdString(op.text);
    qreal y = op.rect.y + ascent;
    if (cell_w <= 0) {
        p.drawText(QPointF(op.rect.x, y), text);
        return;
    }
    for (qsizetype i = 0; i < text.size(); i++)
        if (!text[i].isSpace())
            p.drawText(QPointF(op.rect.x + qreal(i) * cell_w, y), QString(text[i]));
}

class canvas_widget : public QWidget {
  public:
    kit_item *item;
    pointer_input pointer;
    canvas_widget(kit_item *it, QWidget *parent) : QWidget(parent), item(it)
    {
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (!item || !item->canvas) {
            p.fillRect(rect(), Qt::white);
            return;
        }
        std::string font_spec;
        QFont font;
        qreal ascent = 0;
        int cell_w = 0;   // fixed-pitch fonts: the kit's whole-pixel character width
        for (const kit_draw_op &op : item->canvas->ops) {
            QRect r(op.rect.x, op.rect.y, op.rect.w, op.rect.h);
            switch (op.kind) {
            case kit_draw_fill: p.fillRect(r, qt_colour(op.colour)); break;
            case kit_draw_clip: p.setClipRect(r); break;
            case kit_draw_text:
                if (op.font != font_spec || font_spec.empty()) {
                    kit_font kf;
                    kit_font_from_spec(op.font, &kf);
                    font = qt_font(kf);
                    font_spec = op.font;
                    p.setFont(font);
                    ascent = QFontMetricsF(font).ascent();
                    cell_w = fixed_pitch(font) ? kit_font_char_width(kf) : 0;
                }
                p.setPen(qt_colour(op.colour));
                draw_text(p, op, ascent, cell_w);
                break;
            }
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            pointer.press(item, e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            pointer.release(item, e->position().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            pointer.double_click(item, e->position().toPoint());
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        int key = qt_key(e);
        if (!key || !live(item)) {
            QWidget::keyPressEvent(e);
            return;
        }
        qt_input_scope scope;
        kit_drive_key(item->window, item, key);
    }
};

// Markers are drawn as triangles at their positions less the ruler's
// common offset; a drag reports the marker's new position on release.
class ruler_widget : public QWidget {
  public:
    kit_item *item;
    int dragging = -1, drag_x = 0;
    ruler_widget(kit_item *it, QWidget *parent) : QWidget(parent), item(it) {}

  protected:
    int shown_x(int marker) const { return item->marks[marker] - item->value; }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().windowText().color());
        p.drawLine(0, height() - 1, width(), height() - 1);
        if (!item)
            return;
        for (int x = 0; x < width(); x += 8)
            p.drawLine(x, height() - ((x + item->value) % 64 == 0 ? 6 : 3), x, height() - 1);
        p.setBrush(palette().windowText());
        for (int i = 0; i < int(item->marks.size()); i++) {
            int x = i == dragging ? drag_x : shown_x(i);
            QPoint tri[3] = {{x - 4, 0}, {x + 4, 0}, {x, 7}};
            p.drawPolygon(tri, 3);
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (!live(item))
            return;
        int x = int(e->position().x()), best = 5;
        dragging = -1;
        for (int i = 0; i < int(item->marks.size()); i++)
            if (std::abs(shown_x(i) - x) < best) {
                best = std::abs(shown_x(i) - x);
                dragging = i;
            }
        drag_x = x;
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (dragging >= 0) {
            drag_x = std::max(0, int(e->position().x()));
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        int marker = dragging;
        dragging = -1;
        if (marker < 0 || !live(item))
            return;
        qt_input_scope scope;
        kit_drive_ruler(item, marker, drag_x + item->value);
        update();
    }
};

// The cells as a table model: texts, the colours of the last drawing,
// and the selection as the background.
class cells_model : public QAbstractTableModel {
  public:
    kit_item *item;
    explicit cells_model(kit_item *it) : item(it) {}
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() || !item ? 0 : kit_cells_rows(item);
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() || !item ? 0 : kit_cells_cols(item);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!item || !index.isValid())
            return {};
        const kit_cells_data *c = item->cells.get();
        size_t i = size_t(index.row()) * c->cols + index.column();
        if (index.row() >= c->rows || index.column() >= c->cols || i >= c->text.size())
            return {};
        bool undrawn = i < c->undrawn.size() && c->undrawn[i];
        switch (role) {
        case Qt::DisplayRole: return undrawn ? QString() : QString::fromStdString(c->text[i]);
        case Qt::ForegroundRole:
            if (c->selected.size() > i && c->selected[i])
                return QColor(Qt::white);
            return i < c->drawn.size() ? qt_colour(c->drawn[i]) : QColor(Qt::black);
        case Qt::BackgroundRole:
            if (c->selected.size() > i && c->selected[i])
                return QColor(0, 0, 0x80);
            return {};
        default: return {};
        }
    }
    void reshape()
    {
        beginResetModel();
        endResetModel();
    }
};

// Cells are drawn as the model measures them: the text at the list's
// cell margin, clipped to the cell and never elided (the front end sizes
// its columns to their texts with that margin).
class cell_delegate : public QStyledItemDelegate {
  public:
    kit_item *item;
    cell_delegate(kit_item *it, QObject *parent) : QStyledItemDelegate(parent), item(it) {}
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        int margin = item && item->cells ? item->cells->margin : 2;
        QVariant bg = index.data(Qt::BackgroundRole);
        if (bg.isValid())
            p->fillRect(opt.rect, bg.value<QColor>());
        p->save();
        p->setClipRect(opt.rect);
        p->setFont(opt.font);
        QVariant fg = index.data(Qt::ForegroundRole);
        p->setPen(fg.isValid() ? fg.value<QColor>() : opt.palette.text().color());
        p->drawText(opt.rect.adjusted(margin, 0, -margin, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
        p->restore();
    }
};

// The list scrolls only as the model says (its first shown row); the
// front end's own scroll bars drive that.
class cells_view : public QTableView {
  public:
    kit_item *item;
    cells_model model;
    pointer_input pointer;
    cell_delegate delegate;
    cells_view(kit_item *it, QWidget *parent) : QTableView(parent), item(it), model(it), delegate(it, this)
    {
        setModel(&model);
        setItemDelegate(&delegate);
        horizontalHeader()->hide();
        verticalHeader()->hide();
        setShowGrid(false);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The sideways bar is shown when the model says the cells are
        // wider than the list; the user's moves go to the model, which
        // moves the cells (and an edit field over one of them).
        connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int) {
            if (!live(item))
                return;
            {
                qt_input_scope scope;
                kit_drive_scroll_cells(item, horizontalScrollBar()->sliderPosition());
            }
            if (live(item)) {
                QSignalBlocker block(horizontalScrollBar());
                horizontalScrollBar()->setSliderPosition(kit_cells_first_x(item));
            }
        });
        setFocusPolicy(Qt::ClickFocus);
        setWordWrap(false);
    }
    // Viewport points in the list's coordinates (its frame included).
    QPoint list_point(QMouseEvent *e) const
    {
        return e->position().toPoint() + viewport()->geometry().topLeft();
    }

  protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            pointer.press(item, list_point(e));
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            pointer.release(item, list_point(e));
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            pointer.double_click(item, list_point(e));
    }
    void mouseMoveEvent(QMouseEvent *) override {}
    void wheelEvent(QWheelEvent *) override {}
    void keyPressEvent(QKeyEvent *e) override
    {
        int key = qt_key(e);
        if (!key || !live(item))
            return;
        qt_input_scope scope;
        kit_drive_key(item->window, item, key);
    }
};

} // namespace

QWidget *qt_canvas_new(kit_item *item, QWidget *parent) { return new canvas_widget(item, parent); }
QWidget *qt_ruler_new(kit_item *item, QWidget *parent) { return new ruler_widget(item, parent); }
QWidget *qt_cells_new(kit_item *item, QWidget *parent) { return new cells_view(item, parent); }

void qt_cells_sync(kit_item *item, unsigned what)
{
    qt_item_rec *rec = qt_item(item);
    auto *view = static_cast<cells_view *>(rec->widget);
    const kit_cells_data *c = item->cells.get();
    if (rec->rows != c->rows || rec->cols != c->cols) {
        rec->rows = c->rows;
        rec->cols = c->cols;
        view->model.reshape();
        what |= kit_change_rect;
    }
    if (what & (kit_change_rect | kit_change_cells)) {
        for (int k = 0; k < c->cols; k++)
            view->setColumnWidth(k, k < int(c->widths.size()) ? c->widths[k] : 0);
        view->verticalHeader()->setMinimumSectionSize(1);
        view->verticalHeader()->setDefaultSectionSize(std::max(1, c->row_height));
    }
    bool sideways = kit_cells_hbar(item) > 0;
    view->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    view->verticalScrollBar()->setValue(c->first_row);
    view->horizontalScrollBar()->setValue(sideways ? kit_cells_first_x(item) : 0);
    view->viewport()->update();
}

void qt_painted_forget(QWidget *widget)
{
    if (auto *c = dynamic_cast<canvas_widget *>(widget))
        c->item = nullptr;
    else if (auto *r = dynamic_cast<ruler_widget *>(widget))
        r->item = nullptr;
    else if (auto *v = dynamic_cast<cells_view *>(widget)) {
        v->item = nullptr;
        v->model.item = nullptr;
        v->delegate.item = nullptr;
    }
}
