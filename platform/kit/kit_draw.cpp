// Recording drawing contexts (see kit_draw.h).
#include "platform/kit/kit_draw.h"

#include <algorithm>

#include "platform/kit/kit_font.h"

// Records fills, texts and clips in gc->ops instead of painting them. Each operation is tested
// against the current clip and dropped if nothing of it would show. Font and clip are saved and
// restored together as a stack.
void kit_gc_set_font(kit_gc *gc, const kit_font &font) { gc->font = font; }

static bool clip_rect(const kit_rect &clip, kit_rect *r)
{
    int x0 = std::max(r->x, clip.x), y0 = std::max(r->y, clip.y);
    int x1 = std::min(r->x + r->w, clip.x + clip.w), y1 = std::min(r->y + r->h, clip.y + clip.h);
    // Rectangles that only touch do not overlap, and `r` stays unchanged on failure.
    if (x1 <= x0 || y1 <= y0)
        return false;
    *r = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

void kit_gc_fill(kit_gc *gc, kit_rect r, kit_colour colour)
{
    if (!clip_rect(gc->clip, &r))
        return;
    gc->ops->push_back({.kind = kit_draw_fill, .rect = r, .colour = colour});
}

void kit_gc_text(kit_gc *gc, int x, int y, const std::string &text, kit_colour colour)
{
    if (text.empty())
        return;
    kit_rect r = {x, y, int(kit_text_width(gc->font, text) + 0.5), kit_font_line_height(gc->font)};
    kit_rect visible = r;
    if (!clip_rect(gc->clip, &visible))
        return;
    // Records the full run, not the visible part; fills, by contrast, are cut.
    gc->ops->push_back({.kind = kit_draw_text, .rect = r, .colour = colour, .text = text,
                        .font = kit_font_spec(gc->font)});
}

void kit_gc_clip(kit_gc *gc, kit_rect r)
{
    // A clip can only narrow the current one; without overlap it becomes empty and later drawing
    // is dropped.
    if (!clip_rect(gc->clip, &r))
        r = {gc->clip.x, gc->clip.y, 0, 0};
    gc->clip = r;
    gc->ops->push_back({.kind = kit_draw_clip, .rect = r, .colour = kit_black});
}

void kit_gc_save(kit_gc *gc) { gc->stack.push_back({gc->font, gc->clip}); }

void kit_gc_restore(kit_gc *gc)
{
    if (gc->stack.empty())
        return;
    gc->font = gc->stack.back().font;
    // Recorded only on a real change. Fonts need no operation, since each text carries its own.
    if (!(gc->clip == gc->stack.back().clip)) {
        gc->clip = gc->stack.back().clip;
        gc->ops->push_back({.kind = kit_draw_clip, .rect = gc->clip, .colour = kit_black});
    }
    gc->stack.pop_back();
}
