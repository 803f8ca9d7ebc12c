// The report files of a profile: every report line goes into a paged text
// file and into a PostScript copy beside it (".ps").  Lines are printf
// formats that may carry control bytes:
//
//   first byte 0x80   the line goes to the text file only
//   first byte 0x81   the line goes to the PostScript file only
//   first byte 0x82   the rest is raw PostScript
//   0x83 X ... 0x83   a command anywhere in the line:
//                       C<n>      move to horizontal position n (PostScript)
//                       N[-]<w><number>  the number squeezed into w columns
//                       P<c><n>   c written n times ('-' is a rule in PostScript)
//
// Text pages hold 58 lines with a header and end in "\f\r\n"; PostScript
// pages hold 62 lines.  Text that comes from outside (source lines, file
// names) goes through prof_plain_text so that it never starts a command.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The clock of the header date and of the random seed (tests fix it).
extern time_t (*prof_clock)();

// Opens the report (path) and its PostScript copy for the object file
// (null: none loaded); mode "w" writes anew, "r+" appends the text report
// (the PostScript copy is always written anew).  Both are written under
// temporary names beside their targets.  A file that cannot be opened
// abandons the operation.
void prof_output_open(const char *object, const char *path, const char *mode);
// Completes the report: both files replace their targets.  0, or the
// errno of the first failure with the file's path in *failed_path (the
// targets are then left as they were).
int prof_output_close(std::string *failed_path = nullptr);
// Drops a report not completed: the targets are left as they were.
void prof_output_discard();

void prof_log_message(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// A section title in the bold font, with a blank line before and after.
void prof_log_title(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The PostScript font stack (20 entries).  Fonts: 0 Helvetica, 1
// Helvetica-Oblique, 2 Helvetica-Bold, 3 Courier, 4 Courier-Bold, 5
// Courier-Oblique, 6 Times-Italic.  Overflow and underflow abandon the
// report.
enum prof_font_op {
    font_push = 0,      // (font, size)
    font_push_size = 1, // (size) with the current font
    font_push_font = 2, // (font) at the current size
    font_set = 3,       // (font, size) without a push
    font_set_size = 4,  // (size)
    font_set_font = 5,  // (font)
    font_pop = 6,
    font_reselect = 7,
};
void prof_ps_font(int op, int a = 0, int b = 0);

// Ends the PostScript page (unless nothing was drawn on it yet) and starts
// the next one with its header: a drawing begins on a page of its own.
void prof_ps_new_page();
// A PostScript string literal of the text, parentheses included.
std::string prof_ps_string(const char *text);

// The text of a squeezed number field: an optional "-" (left-justified),
// the width digit and the formatted number.
std::string prof_squeeze(const char *field);

// Outside text made safe to pass as a "%s" argument: the control bytes are
// written as one-character repeats, so they print as themselves.
std::string prof_plain_text(const char *text);
