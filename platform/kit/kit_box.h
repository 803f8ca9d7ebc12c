// Message boxes, notices, the file chooser and the font chooser: windows
// that the kit builds itself.
//
// A box is a window with a text (`Text`) and buttons named after what
// they say ("OK", "Cancel", "Append", "Overwrite", "Other"); run it with
// kit_run_modal for an answer, or show it for a notice that does not
// block and handle its buttons.  Every box shown is logged for readers.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit_model.h"

enum kit_box_kind {
    kit_box_ok,                       // OK
    kit_box_ok_cancel,                // OK, Cancel
    kit_box_append_overwrite_cancel,  // Append (OK role), Overwrite (No role), Cancel
    kit_box_ok_other,                 // OK and a titled button "Other" (No role)
    kit_box_button,                   // one titled button "Cancel" (Cancel role)
};

struct kit_box_data {
    kit_box_kind kind;
    std::string text;
    bool logged = false;
};

kit_window *kit_box_new(kit_box_kind kind, const std::string &text, const std::string &title = "",
                        const std::string &button_label = "");
// The role of the button that ended a box (kit_role_cancel for none).
kit_role kit_answer_role(const kit_item *button);

struct kit_box_log_entry {
    std::string text;
    kit_box_kind kind;
    std::string answer;   // the ending button's name, "" while open or when closed otherwise
    bool defaulted;       // answered by the back end for a user who was not there
};
const std::vector<kit_box_log_entry> &kit_boxes_shown();
void kit_boxes_clear();
// Notes the answer of a box in its log entry (the driver and the modal
// default do this).
void kit_box_answered(kit_window *box, const kit_item *button, bool defaulted);

// File chooser: open an existing entry, save under a name, or pick a
// directory.  Filters are (label, patterns) pairs, the patterns
// separated by ";".  The apply callback gets the chosen full path and
// answers 1 to take it (the chooser ends) or 0 to keep the chooser open.
enum kit_chooser_style { kit_chooser_open, kit_chooser_save, kit_chooser_dir };

struct kit_chooser_data {
    kit_chooser_style style;
    std::vector<std::pair<std::string, std::string>> filters;
    std::string dir;
    int (*apply)(kit_window *chooser, const char *path) = nullptr;
    void *apply_data = nullptr;
    kit_font font;                       // font choosers: the start font
    void (*font_apply)(kit_window *chooser, const kit_font &font) = nullptr;
    std::vector<std::string> tried;      // paths offered and refused
};

kit_window *kit_chooser_new(kit_chooser_style style, const std::string &title);
void kit_chooser_add_filter(kit_window *chooser, const std::string &label, const std::string &patterns);
void kit_chooser_set_dir(kit_window *chooser, const std::string &dir);
void kit_chooser_set_apply(kit_window *chooser, int (*apply)(kit_window *, const char *), void *data);
void *kit_chooser_data_of(kit_window *chooser);
// Offers a path as the user's choice (relative paths are taken from the
// chooser's directory); true when the apply callback took it, which ends
// a modal run.
bool kit_chooser_offer(kit_window *chooser, const std::string &path);

// Font chooser: not blocking; `apply` receives each font the user applies.
kit_window *kit_font_chooser_new(const std::string &title, const kit_font &start,
                                 void (*apply)(kit_window *, const kit_font &));
