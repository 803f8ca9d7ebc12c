// The headless back end: no screen, a virtual clock and synthetic
// metrics, with the user played by a driver script.  It carries every
// test and the scripted runs of the windowed front end.
//
// Metrics: every font is monospaced; a size-N font is N pixels a
// character, 2N pixels a line (ascent 1.5N, descent 0.5N).
//
// Clock: virtual, from 0.  With nothing due now it jumps to the next
// timed event, so long timers cost no wall time; every kit event that
// runs costs 1 ms of virtual time, so loops that post themselves
// immediately (run polling, waits) let timers come due.
//
// The script: its next action runs between kit events (kit_script.h).
// A modal window that the script does not answer (the script is spent,
// or its next action is for another window) gets its default at once:
// OK, Cancel for the Append/Overwrite box, choosers cancelled; marked
// in the transcript as "ui: ... (default)".  Without a script, modal
// windows wait while kit events run and take the default only when
// nothing is pending.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit/kit_loop.h"

const kit_backend *kit_headless_backend();
// kit_start with the headless back end and a fresh clock.
void kit_headless_start(const char *app_name, const kit_settings &settings = {});
// Loads the driver script; false with a reason.
bool kit_headless_load_script(const std::string &path, std::string *error);
bool kit_headless_set_script_text(const std::string &text, std::string *error);
bool kit_headless_script_spent();
bool kit_headless_script_failed();
// Virtual time.
int64_t kit_headless_now();
void kit_headless_set_event_cost(int64_t ns);
