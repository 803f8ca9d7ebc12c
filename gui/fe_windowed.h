// The windowed front end's output hooks: message boxes through modal
// runs, the paging notice, the Append/Overwrite/Cancel question, the
// interactive input dialog, the Session canvas as the painted screen and
// the Command window's prompt, error and help lines.
#pragma once

#include <string>

#include "platform/kit/kit_model.h"

struct fe_backend;

// Installs the hooks; with `session_to_stdout` every printed session line
// is also written to standard output (the scripted runs on the virtual
// back end, which have no screen).
void fe_windowed_install(bool session_to_stdout);
const fe_backend *fe_windowed_backend();

// Appends text to a text view: runs in braces get `style`, "$" before a
// brace gives the brace (see the Command window's error and help lines).
void gui_insert_marked_text(const std::string &text, kit_item *view, const kit_style &style);

// The paging notice, created on first use and reused; the Session
// window's close destroys it.
void gui_forget_page_notice();
