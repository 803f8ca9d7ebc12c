// The List window: a text file, for example an assembler listing, in a
// read-only text view.  List windows belong to no device, are numbered
// from 1 and are not refreshed: a window shows its file as it was when
// it was loaded.
#pragma once

#include "platform/kit/kit_model.h"

void gui_list_open();
void gui_list_off();
void gui_list_set_busy(kit_window *w, int busy);
void gui_list_close(kit_window *w);
