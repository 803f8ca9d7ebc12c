// Driver scripts: the driver's actions read from a text, one a line, so
// that end-to-end cases drive windows through the real program.  The
// headless back end runs the next action between kit events, so actions
// also land while devices run; a wait holds the script until its
// condition holds while kit events keep running.
//
// Lines (blank lines and lines starting with "#" are skipped; texts with
// blanks are quoted "...", with \" \\ \n and \t inside):
//   dump [WIN [ITEM]]            text dump into the transcript
//   echo TEXT                    a line into the transcript
//   type WIN ITEM TEXT           typed character by character
//   key WIN ITEM KEY...          Enter Escape Backspace Delete Left Right
//                                Home End Up Down Tab SelectAll Space, or
//                                one character; ITEM "-": the focused
//                                item, else the window itself
//   set WIN ITEM TEXT            select all and type
//   toggle WIN ITEM [on|off]
//   select WIN ITEM CHOICE       group member (name or position), combo
//                                choice or list row (text or #index)
//   deselect WIN ITEM ROW        list row (text or #index)
//   click WIN ITEM [X Y [DX DY]] button, toggle, or press and release on
//                                a canvas or cell list, released DX,DY away
//   press|release|dclick WIN ITEM X Y
//   cell WIN ITEM ROW COL [DX DY]    click a cell
//   dcell WIN ITEM ROW COL           double-click a cell
//   ruler WIN ITEM MARKER POS
//   scroll WIN ITEM VALUE|+line|-line|+page|-page
//   menu WIN COMMAND             menu item or palette button
//   answer BUTTON                the open box, by button name or label
//   choose PATH | cancel         the open file chooser
//   font SPEC                    the open font chooser
//   close|activate WIN
//   resize WIN W H | move WIN X Y
//   break                        user break (Stop)
//   advance SECONDS              let time pass (decimals allowed)
//   wait events N | wait text TEXT | wait gone TEXT
// WIN is a window title, else a resource name (the first open one); "."
// is the open box or chooser.
//
// Each action is echoed into the transcript as "ui> LINE"; a failing
// action ends the script with "ui: line N: REASON".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct kit_window;

struct kit_script_action {
    int line;
    std::string source;
    std::vector<std::string> words;   // verb first, quotes removed
};

struct kit_script {
    std::vector<kit_script_action> actions;
    size_t next = 0;
    bool failed = false;
    bool started = false;             // the current action was echoed
    uint64_t wait_from = 0;           // events run when the wait began
};

// Parses a script; false with "line N: reason" for an unreadable line.
bool kit_script_parse(const std::string &text, kit_script *script, std::string *error);
bool kit_script_load(const std::string &path, kit_script *script, std::string *error);

bool kit_script_spent(const kit_script *script);
// True when the next action waits and its condition does not hold yet.
bool kit_script_waiting(kit_script *script);
// True when the next action acts on a window other than `modal` (so the
// user must have answered the modal window first).
bool kit_script_next_is_foreign(const kit_script *script, const kit_window *modal);
// Runs the next action (or finishes a wait that holds); false when
// there was nothing to run.
bool kit_script_step(kit_script *script);
// Ends the script with a failure line.
void kit_script_fail(kit_script *script, const std::string &why);
