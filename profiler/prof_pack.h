// The packing of the dynamic call graph: the rectangles of a routine's
// children are laid side by side so that their bounding box stays small
// and square.  Each rectangle after the largest goes to a corner of what
// is packed already, with a corner of its own on that corner and outside
// the packed cells; of all the rectangles left and all the positions, the
// one that gives the best score of the new bounding box (W wide, H high)
// wins:
//
//     score = -W*H - (W-H)^2 + sign(W-H)
//
// A corner is a grid point where one or three of the four cells around it
// are packed (or two opposite ones); the free cells beside a packed one
// offer a position each:
//
//     . .      a convex corner (one packed cell #)   two positions (+)
//     # .        + .          . .
//                # .          # +
//
//     # .      a concave corner (three packed)       one position
//     # #
//
// Corners are tried from the bottom row up, left to right in a row.
#pragma once

#include <cstdint>
#include <vector>

struct prof_rect {
    int64_t x, y; // lower-left corner
    int64_t w, h;
};

struct prof_packing {
    std::vector<prof_rect> placed; // in the order of the sizes given
    int64_t width = 0, height = 0; // of the bounding box, which starts at (0, 0)
    bool too_big = false;          // the box grew beyond the limit: nothing else holds
};

// Packs rectangles of the given sizes (x and y of each are ignored).
// Packing stops as soon as the box is wider or higher than `limit`.
prof_packing prof_pack(const std::vector<prof_rect> &sizes, int64_t limit);
