// Drawing contexts of canvases.  A canvas's draw operation draws into a
// context that records what it draws (fills, text runs, clips); every
// back end shows the recorded operations, and the driver reads them back.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit_types.h"

enum kit_draw_kind { kit_draw_fill, kit_draw_text, kit_draw_clip };

struct kit_draw_op {
    kit_draw_kind kind;
    kit_rect rect;        // fill and clip; text: x, y of the run's top left, its size
    kit_colour colour;
    std::string text;     // text runs
    std::string font;     // spec string of the run's font
};

struct kit_gc {
    std::vector<kit_draw_op> *ops;
    kit_font font;
    kit_rect clip;
    struct saved {
        kit_font font;
        kit_rect clip;
    };
    std::vector<saved> stack;
};

void kit_gc_set_font(kit_gc *gc, const kit_font &font);
void kit_gc_fill(kit_gc *gc, kit_rect r, kit_colour colour);
// Draws a run of text with its top left corner at (x, y).
void kit_gc_text(kit_gc *gc, int x, int y, const std::string &text, kit_colour colour);
void kit_gc_clip(kit_gc *gc, kit_rect r);
void kit_gc_save(kit_gc *gc);
void kit_gc_restore(kit_gc *gc);
