// Canvases and the paint pass that runs pending redraws: canvases draw
// into their operation lists, cell lists decide their cells' colours.
#include <algorithm>

#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_internal.h"

void kit_canvas_set_draw(kit_item *item, void (*draw)(kit_item *, kit_gc *))
{
    if (!item || !item->canvas)
        return;
    item->canvas->draw = draw;
    kit_item_redraw(item);
}

void kit_canvas_set_colours(kit_item *item, kit_colour fg, kit_colour bg)
{
    if (!item || !item->canvas)
        return;
    item->canvas->fg = fg;
    item->canvas->bg = bg;
    kit_item_redraw(item);
}

kit_colour kit_canvas_fg(const kit_item *item) { return item && item->canvas ? item->canvas->fg : kit_black; }
kit_colour kit_canvas_bg(const kit_item *item) { return item && item->canvas ? item->canvas->bg : kit_white; }

const std::vector<kit_draw_op> &kit_canvas_ops(kit_item *item)
{
    static const std::vector<kit_draw_op> none;
    kit_flush_paints();
    return item && item->canvas ? item->canvas->ops : none;
}

static void paint_canvas(kit_item *it)
{
    kit_canvas_data *c = it->canvas.get();
    c->ops.clear();
    c->paints++;
    kit_gc gc = {&c->ops, kit_item_font(it), {0, 0, it->rect.w, it->rect.h}, {}};
    kit_gc_fill(&gc, {0, 0, it->rect.w, it->rect.h}, c->bg);
    if (c->draw) {
        kit_dispatch_enter();
        c->draw(it, &gc);
        kit_dispatch_leave();
    }
}

static void paint_cells(kit_item *it)
{
    kit_cells_data *c = it->cells.get();
    for (int r = 0; r < c->rows; r++)
        for (int k = 0; k < c->cols; k++) {
            size_t i = size_t(r) * c->cols + k;
            if (!c->all_dirty && !c->dirty[i])
                continue;
            c->dirty[i] = 0;
            kit_colour fg = kit_black;
            int drawn = 1;
            if (c->hooks.draw_cell) {
                kit_dispatch_enter();
                drawn = c->hooks.draw_cell(it, r, k, &fg);
                kit_dispatch_leave();
                if (!kit_window_alive(it->window))
                    return;
            }
            c->drawn[i] = fg;
            c->undrawn[i] = !drawn;
        }
    c->all_dirty = false;
}

// A window system may have shown the item between the redraw request and
// this pass, from the operations of the drawing before: it shows it again.
// (Not through kit_notify_item: that would ask for another pass.)
static void painted(kit_item *it)
{
    const kit_backend *b = kit_st().backend;
    if (b && b->item_changed && kit_window_alive(it->window) && !it->removed)
        b->item_changed(it, kit_change_painted);
}

static bool needs_paint(const kit_item *it)
{
    if (it->canvas)
        return it->canvas->pending;
    if (it->cells) {
        if (it->cells->all_dirty)
            return true;
        return std::find(it->cells->dirty.begin(), it->cells->dirty.end(), 1) != it->cells->dirty.end();
    }
    return false;
}

void kit_flush_paints()
{
    static bool flushing;
    kit_state &s = kit_st();
    if (flushing || !s.paint_wanted)
        return;
    flushing = true;
    s.paint_wanted = false;
    kit_dispatch_enter();   // a draw that destroys its window frees it after the pass
    for (kit_window *w : kit_windows()) {
        if (!kit_window_alive(w))
            continue;
        // Items may be added while painting; walk a copy of the pointers.
        std::vector<kit_item *> items;
        for (auto &it : w->items)
            if (!it->removed && (it->canvas || it->cells))
                items.push_back(it.get());
        for (kit_item *it : items) {
            if (!kit_window_alive(w))
                break;
            if (!needs_paint(it))
                continue;
            if (it->canvas) {
                it->canvas->pending = false;
                paint_canvas(it);
            } else {
                paint_cells(it);
            }
            painted(it);
        }
    }
    flushing = false;
    kit_dispatch_leave();
}
