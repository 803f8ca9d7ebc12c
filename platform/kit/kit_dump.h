// Text dump of open windows: one line a window and one an item, indented
// by depth, with each kind's state, for end-to-end transcripts and tests.
//
//   window "Dv00 Session" Session 10,10 500x300 [busy] [modal]
//     Session_Text canvas 0,0 486x300
//       text 2,2 "0>"
//       text 2,14 "{error}" red
//     Session_Scroll scroll 0..100 value 100 page 21
//
// Colours other than the item's own are named (red, blue, magenta, ...)
// or written as #rrggbb; disabled and hidden items are marked.
#pragma once

#include <string>

#include "platform/kit/kit_model.h"

std::string kit_dump_window(kit_window *w);
// Every open window, in creation order.
std::string kit_dump_all();
// One item and what it holds, indented from column 0.
std::string kit_dump_item(kit_item *item);
std::string kit_colour_name(kit_colour c);
