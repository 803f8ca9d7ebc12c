// The fixed help topics of the help command: terminal input examples,
// value formats, user comments and macro commands.
#include "commands/help_cmd.h"

namespace {

// Holds the fixed help topics as arrays of text lines and gathers them in one table that pairs
// each topic name with its lines. Each array ends in nullptr, because a table entry carries no
// line count. In the timed example the values arrive at cycles 100, 250 and 270, and the repeated
// group gives 15 values.
constexpr const char *tio_lines[] = {
    "{----------- Terminal Input Examples ----------}",
    " ",
    "  Untimed input: hexadecimal values separated by blanks, taken one",
    "  per request of the input:",
    "     {12 3f 7ff0 0}",
    "  Timed input: pairs of a decimal time and a hexadecimal value; the",
    "  time is an absolute cycle number, or relative to the previous",
    "  value when it is preceded by \"+\":",
    "     {100 12  250 3f  +20 7ff0}",
    "  A group in parentheses followed by \"#n\" is repeated n times:",
    "     {(dd ff ec)#5}",
    nullptr,
};

// In 10x1 the leftmost character is the highest of four pins, so pin 1 is the unknown one.
constexpr const char *tio2_lines[] = {
    "{----------- Terminal Input Examples ----------}",
    " ",
    "  Values are written in these formats:",
    "     {3f}        hexadecimal, without \"$\"",
    "     {-25}       decimal integer",
    "     {0.5}       floating point (a fraction of the word)",
    "     {10x1}      pin data: 1, 0 or x (unknown) for each pin, the",
    "                 first character for the highest pin",
    nullptr,
};

constexpr const char *comment_lines[] = {
    "  {----------- User Comments -----------}",
    " ",
    "  Text after a semicolon is a comment: it is shown in the session",
    "  and written to the command and session logs, so that a logged",
    "  session can be annotated:",
    "     {; start of test 3}",
    "     {step 20 ;past the setup code}",
    nullptr,
};

// The .cmd extension is left off both when a macro is run and in the log example.
constexpr const char *macro_lines[] = {
    "  {----------- Macro Commands -----------}",
    " ",
    "  A word that is not a command runs the macro file of that name with",
    "  the extension .cmd: its lines are run as commands, one by one. A",
    "  macro file may call further macro files.",
    "     {mytest}     runs the commands of the file mytest.cmd",
    "  Macro files can be made by logging the commands of a session:",
    "     {log c mytest}",
    nullptr,
};

} // namespace

// A new topic needs a line array ending in nullptr and a row here.
const help_fixed_topic help_fixed_topics[] = {
    {.name = "tio", .lines = tio_lines},
    {.name = "tio2", .lines = tio2_lines},
    {.name = "comments", .lines = comment_lines},
    {.name = "macros", .lines = macro_lines},
};
// Computed from the array, so it follows added rows by itself.
const int help_fixed_topic_count = sizeof help_fixed_topics / sizeof help_fixed_topics[0];
