// Driver scripts (see kit_script.h).
#include "platform/kit/kit_script.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/kit/kit_cells.h"
#include "platform/kit/kit_drive.h"
#include "platform/kit/kit_dump.h"
#include "platform/kit/kit_loop.h"
#include "platform/kit/kit_model.h"

// Waits give up after this many kit events without their condition.
constexpr uint64_t wait_event_cap = 20000000;

// Splits at blanks and tabs. A quote opens a quoted word only at the start of a word; inside a
// bare word it is an ordinary character. A closing quote ends the word at once, so "a"b gives the
// two words a and b, and "" gives one empty word.
static bool split_words(const std::string &line, std::vector<std::string> *words, std::string *error)
{
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            i++;
            continue;
        }
        std::string w;
        if (line[i] == '"') {
            i++;
            bool closed = false;
            while (i < line.size()) {
                char ch = line[i++];
                if (ch == '"') {
                    closed = true;
                    break;
                }
                // Backslash n and t become newline and tab; any other escaped character stands for
                // itself, which is how a quote or a backslash gets into a quoted word.
                if (ch == '\\' && i < line.size()) {
                    char e = line[i++];
                    w += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    w += ch;
                }
            }
            if (!closed) {
                *error = "unterminated quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                w += line[i++];
        }
        words->push_back(w);
    }
    return true;
}

// One action's shape, checked while parsing so that run_action can index its words without testing
// the count again. A row with window_first needs min_args of at least 1, since words[1] is then
// read as the window.
struct verb_row {
    const char *verb;
    int min_args, max_args;   // words after the verb
    bool window_first;        // the first argument names a window
};

// A new verb needs a row here to get through the parser and a branch in run_action to do anything.
// dump has window_first false although it may name a window, so it never counts as foreign to a
// modal window and can look at other windows while one is open.
static constexpr verb_row verbs[] = {
    {.verb = "dump", .min_args = 0, .max_args = 2, .window_first = false},
    {.verb = "echo", .min_args = 1, .max_args = 1, .window_first = false},
    {.verb = "type", .min_args = 3, .max_args = 3, .window_first = true},
    {.verb = "key", .min_args = 3, .max_args = 64, .window_first = true},
    {.verb = "set", .min_args = 3, .max_args = 3, .window_first = true},
    {.verb = "toggle", .min_args = 2, .max_args = 3, .window_first = true},
    {.verb = "select", .min_args = 3, .max_args = 3, .window_first = true},
    {.verb = "deselect", .min_args = 3, .max_args = 3, .window_first = true},
    {.verb = "click", .min_args = 2, .max_args = 6, .window_first = true},
    {.verb = "press", .min_args = 4, .max_args = 4, .window_first = true},
    {.verb = "release", .min_args = 4, .max_args = 4, .window_first = true},
    {.verb = "dclick", .min_args = 4, .max_args = 4, .window_first = true},
    {.verb = "cell", .min_args = 4, .max_args = 6, .window_first = true},
    {.verb = "dcell", .min_args = 4, .max_args = 4, .window_first = true},
    {.verb = "ruler", .min_args = 4, .max_args = 4, .window_first = true},
    {.verb = "scroll", .min_args = 3, .max_args = 3, .window_first = true},
    {.verb = "menu", .min_args = 2, .max_args = 2, .window_first = true},
    {.verb = "answer", .min_args = 1, .max_args = 1, .window_first = false},
    {.verb = "choose", .min_args = 1, .max_args = 1, .window_first = false},
    {.verb = "cancel", .min_args = 0, .max_args = 0, .window_first = false},
    {.verb = "font", .min_args = 1, .max_args = 1, .window_first = false},
    {.verb = "close", .min_args = 1, .max_args = 1, .window_first = true},
    {.verb = "activate", .min_args = 1, .max_args = 1, .window_first = true},
    {.verb = "resize", .min_args = 3, .max_args = 3, .window_first = true},
    {.verb = "move", .min_args = 3, .max_args = 3, .window_first = true},
    {.verb = "break", .min_args = 0, .max_args = 0, .window_first = false},
    {.verb = "advance", .min_args = 1, .max_args = 1, .window_first = false},
    {.verb = "wait", .min_args = 2, .max_args = 2, .window_first = false},
};

// Null for an unknown verb. The parser refuses those, so for a parsed action the result is never
// null, and kit_script_next_is_foreign relies on that.
static const verb_row *find_verb(const std::string &v)
{
    for (const verb_row &r : verbs)
        if (v == r.verb)
            return &r;
    return nullptr;
}

// Stops at the first bad line; the actions before it stay in *script, so the caller must heed the
// result. Verbs and argument counts are checked here, but numbers, windows and items only when the
// action runs, since windows may open in the course of the script.
bool kit_script_parse(const std::string &text, kit_script *script, std::string *error)
{
    *script = kit_script();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        // getline leaves the carriage return of a CRLF line ending, which would otherwise become
        // part of the last word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // The source keeps its quotes because it is echoed as written; only the words have them
        // removed. As the line has a character that is not blank, splitting yields at least one
        // word and words[0] exists.
        kit_script_action a = {n, line.substr(first), {}};
        std::string why;
        if (!split_words(a.source, &a.words, &why)) {
            *error = "line " + std::to_string(n) + ": " + why;
            return false;
        }
        const verb_row *v = find_verb(a.words[0]);
        int args = int(a.words.size()) - 1;
        if (!v)
            why = "unknown action \"" + a.words[0] + "\"";
        else if (args < v->min_args || args > v->max_args)
            why = "\"" + a.words[0] + "\" takes " + std::to_string(v->min_args) +
                  (v->max_args != v->min_args ? " to " + std::to_string(v->max_args) : "") + " arguments";
        else if (a.words[0] == "wait" && a.words[1] != "events" && a.words[1] != "text" && a.words[1] != "gone")
            why = "wait for events, text or gone";
        // The tests above form one chain so that v is used only when it was found. For example,
        // "click W" has 1 argument against a range of 2 to 6 and reports that click takes 2 to 6
        // arguments.
        if (!why.empty()) {
            *error = "line " + std::to_string(n) + ": " + why;
            return false;
        }
        script->actions.push_back(std::move(a));
    }
    return true;
}

bool kit_script_load(const std::string &path, kit_script *script, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!kit_script_parse(text.str(), script, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

// A null script counts as spent, so callers without a script need no test of their own. A failed
// script is spent whatever actions remain, which is how a failure ends it.
bool kit_script_spent(const kit_script *script)
{
    return !script || script->failed || script->next >= script->actions.size();
}

// Only the first failure is reported, so nested runs of the script cannot add a second line. The
// line number is passed in because kit_script_step has already moved next past the failing action.
static void fail_at(kit_script *script, int line, const std::string &why)
{
    if (script->failed)
        return;
    kit_transcript("ui: line " + std::to_string(line) + ": " + why);
    script->failed = true;
}

void kit_script_fail(kit_script *script, const std::string &why)
{
    // When next is already past the end, the last action gets the blame: with 5 actions and next
    // at 5, the line is that of actions[4]. The script must hold at least one action.
    fail_at(script, script->actions[std::min(script->next, script->actions.size() - 1)].line, why);
}

static kit_window *window_of(const std::string &word)
{
    if (word == ".")
        return kit_drive_box();
    return kit_find_window(word);
}

bool kit_script_next_is_foreign(const kit_script *script, const kit_window *modal)
{
    if (kit_script_spent(script))
        return false;
    const kit_script_action &a = script->actions[script->next];
    const verb_row *v = find_verb(a.words[0]);
    if (!v->window_first)
        return false;
    kit_window *w = window_of(a.words[1]);
    // A window that is not open gives null, which also differs from an open modal window, so such
    // an action counts as foreign too.
    return w != modal;
}

// The whole word must be a decimal number: "12x" leaves *end at the x and fails. The limit of
// 1000000000 either way fits an int and also catches the extreme values that strtol returns on
// overflow. *out is untouched on failure.
static bool parse_int(const std::string &s, int *out)
{
    char *end;
    long v = strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < -1000000000L || v > 1000000000L)
        return false;
    *out = int(v);
    return true;
}

// Key names are tried before single characters. The cast to unsigned char keeps bytes above 127
// from turning negative, since callers take a negative code for an unknown key.
static int key_code(const std::string &name)
{
    static const struct {
        const char *name;
        int code;
    } keys[] = {
        {"Enter", kit_key_enter}, {"Escape", kit_key_escape}, {"Backspace", kit_key_backspace},
        {"Delete", kit_key_delete}, {"Left", kit_key_left}, {"Right", kit_key_right}, {"Home", kit_key_home},
        {"End", kit_key_end}, {"Up", kit_key_up}, {"Down", kit_key_down}, {"Tab", kit_key_tab},
        {"SelectAll", kit_key_select_all}, {"Space", ' '},
    };
    for (const auto &k : keys)
        if (name == k.name)
            return k.code;
    if (name.size() == 1)
        return (unsigned char)name[0];
    return -1;
}

// The position of a choice: "#n", a member name or a row text.
static int choice_index(kit_item *it, const std::string &choice)
{
    int n;
    // The number is not checked against the number of choices here. A word such as "#abc" does not
    // parse and goes on to be matched as text.
    if (choice.size() > 1 && choice[0] == '#' && parse_int(choice.substr(1), &n))
        return n;
    if (it->kind == kit_exclusive) {
        int pos = 0;
        for (kit_item *c : it->children) {
            // Only toggles count as positions: with a label followed by toggles a and b, choosing
            // b gives 1, not 2.
            if (c->kind != kit_toggle)
                continue;
            if (c->name == choice || c->label == choice)
                return pos;
            pos++;
        }
        // Names and labels go first, so a member labelled "2" wins over position 2. Lists and
        // combos have no such fallback: a bare "2" must match a row text there, and position 2 is
        // written "#2".
        if (parse_int(choice, &n))
            return n;
        return -1;
    }
    for (size_t i = 0; i < it->choices.size(); i++)
        if (it->choices[i] == choice)
            return int(i);
    return -1;
}

// Sends the keys named from the fourth word on.
static bool send_keys(kit_window *win, kit_item *it, const std::vector<std::string> &w, std::string *why)
{
    // Keys go out one by one, so those before an unknown or refused key have already taken effect
    // when this fails. it may be null here, when "-" was given and nothing has the focus.
    for (size_t i = 3; i < w.size(); i++) {
        int code = key_code(w[i]);
        if (code < 0) {
            *why = "unknown key \"" + w[i] + "\"";
            return false;
        }
        if (!kit_drive_key(win, it, code)) {
            *why = kit_drive_error();
            return false;
        }
    }
    return true;
}

// Runs one action; false with the reason in `why`.
static bool run_action(const kit_script_action &a, std::string *why)
{
    const std::vector<std::string> &w = a.words;
    const std::string &verb = w[0];
    // Always returns false, so a branch can set the reason and leave in one statement.
    auto fail = [&](const std::string &s) {
        *why = s;
        return false;
    };
    // Passes a driver call's result on and fetches the driver's own message when the call failed.
    auto drove = [&](bool ok) {
        if (!ok)
            *why = kit_drive_error();
        return ok;
    };
    std::vector<int> nums;
    // Reads words from up to but not including to, stopping early at the end of the line, so nums
    // may be shorter than the range asked for. On failure the reason is already set and the caller
    // just returns false.
    auto numbers = [&](size_t from, size_t to) {
        nums.clear();
        for (size_t i = from; i < to && i < w.size(); i++) {
            int v;
            if (!parse_int(w[i], &v))
                return fail("\"" + w[i] + "\" is no number");
            nums.push_back(v);
        }
        return true;
    };

    // The verbs from here to advance must come before the window lookup below: their w[1], where
    // they have one, is a text, button, path or number, and cancel and break have no w[1] at all.
    if (verb == "echo") {
        kit_transcript(w[1]);
        return true;
    }
    if (verb == "dump") {
        if (w.size() == 1) {
            kit_transcript(kit_dump_all());
            return true;
        }
        kit_window *win = window_of(w[1]);
        if (!win)
            return fail("no open window \"" + w[1] + "\"");
        if (w.size() == 2) {
            kit_transcript(kit_dump_window(win));
            return true;
        }
        kit_item *it = kit_try_find(win, w[2].c_str());
        if (!it)
            return fail("no item \"" + w[2] + "\" in \"" + w[1] + "\"");
        kit_transcript(kit_dump_item(it));
        return true;
    }
    if (verb == "answer")
        return drove(kit_drive_answer(w[1]));
    if (verb == "choose") {
        bool taken = false;
        if (!kit_drive_choose(w[1], &taken))
            return drove(false);
        // A chooser that did not take the path is no failure; it is noted in the transcript and
        // the script goes on.
        if (!taken)
            kit_transcript("ui: chooser kept \"" + w[1] + "\" untaken");
        return true;
    }
    if (verb == "cancel")
        return drove(kit_drive_cancel_chooser());
    if (verb == "font")
        return drove(kit_drive_font(w[1]));
    if (verb == "break")
        return drove(kit_drive_break());
    if (verb == "advance") {
        char *end;
        double s = strtod(w[1].c_str(), &end);
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        // Below 1e6 seconds the product with 1e9 stays under 1e15, well within int64_t; "1.5"
        // becomes 1500000000.
        if (*end || !(s >= 0 && s < 1e6))
            return fail("\"" + w[1] + "\" is no number of seconds");
        kit_drive_advance(int64_t(std::llround(s * 1e9)));
        return true;
    }

    kit_window *win = window_of(w[1]);
    if (!win)
        return fail("no open window \"" + w[1] + "\"");
    if (verb == "close")
        return drove(kit_drive_close(win));
    if (verb == "activate")
        return drove(kit_drive_activate(win));
    if (verb == "resize" || verb == "move") {
        if (!numbers(2, 4))
            return false;
        return drove(verb == "resize" ? kit_drive_resize(win, nums[0], nums[1]) : kit_drive_move(win, nums[0], nums[1]));
    }
    if (verb == "menu")
        return drove(kit_drive_command(win, w[2].c_str()));

    // "-" stands for the focused item, which may be null. Only key accepts that, so it is handled
    // before the null test; every branch after the test has an item.
    kit_item *it = w[2] == "-" ? win->focus : kit_try_find(win, w[2].c_str());
    if (verb == "key" && w[2] == "-")   // the focused item, else the window itself
        return send_keys(win, it, w, why);
    if (!it)
        return fail(w[2] == "-" ? "no item has the focus" : "no item \"" + w[2] + "\" in \"" + w[1] + "\"");
    if (verb == "type")
        return drove(kit_drive_type(it, w[3]));
    if (verb == "set")
        return drove(kit_drive_set_text(it, w[3]));
    if (verb == "key")
        return send_keys(win, it, w, why);
    if (verb == "toggle") {
        // Without a third argument the present state is inverted. A word other than on or off
        // would read as off here, but the next test rejects it before on is used.
        bool on = w.size() > 3 ? w[3] == "on" : !kit_toggle_on(it);
        if (w.size() > 3 && w[3] != "on" && w[3] != "off")
            return fail("toggle on or off");
        return drove(kit_drive_toggle(it, on));
    }
    if (verb == "select" || verb == "deselect") {
        int index = choice_index(it, w[3]);
        // Negative covers both an unmatched text and an explicit "#-1". Indexes that are too large
        // are passed on to the driver call.
        if (index < 0)
            return fail("\"" + w[2] + "\" has no choice \"" + w[3] + "\"");
        if (it->kind == kit_exclusive)
            return drove(kit_drive_select_member(it, index));
        if (it->kind == kit_combo)
            return drove(kit_drive_combo(it, index));
        return drove(kit_drive_list(it, index, verb == "select"));
    }
    if (verb == "click") {
        if (w.size() == 3)
            return drove(kit_drive_click(it));
        // The verb table can only give a range, so lines with 4 or 6 words reach this point and
        // are refused here: coordinates and distances come in pairs.
        if (w.size() != 5 && w.size() != 7)
            return fail("click takes X Y and optionally DX DY");
        if (!numbers(3, w.size()))
            return false;
        // nums now holds 2 or 4 values, so more than 2 means that nums[3] exists as well. Without
        // a distance the release is at the point of the press.
        return drove(kit_drive_click_at(it, nums[0], nums[1], nums.size() > 2 ? nums[2] : 0,
                                        nums.size() > 2 ? nums[3] : 0));
    }
    if (verb == "press" || verb == "release" || verb == "dclick") {
        if (!numbers(3, 5))
            return false;
        if (verb == "press")
            return drove(kit_drive_press(it, nums[0], nums[1]));
        if (verb == "release")
            return drove(kit_drive_release(it, nums[0], nums[1]));
        return drove(kit_drive_double_click(it, nums[0], nums[1]));
    }
    if (verb == "cell" || verb == "dcell") {
        // The numbers are read first, so for "cell W I 1 x 3" the complaint is about x. The
        // message on the count is used only when why is still empty, which relies on the caller
        // passing an empty string.
        if (!numbers(3, w.size()) || (w.size() != 5 && w.size() != 7))
            return why->empty() ? fail("cell takes ROW COL and optionally DX DY") : false;
        if (verb == "dcell")
            return drove(kit_drive_double_click_cell(it, nums[0], nums[1]));
        return drove(kit_drive_click_cell(it, nums[0], nums[1], nums.size() > 2 ? nums[2] : 0,
                                          nums.size() > 2 ? nums[3] : 0));
    }
    if (verb == "ruler") {
        if (!numbers(3, 5))
            return false;
        return drove(kit_drive_ruler(it, nums[0], nums[1]));
    }
    if (verb == "scroll") {
        static const struct {
            const char *word;
            kit_scroll_step step;
        } steps[] = {{"-line", kit_line_up}, {"+line", kit_line_down}, {"-page", kit_page_up}, {"+page", kit_page_down}};
        // The step words are tried before the number, because "+line" would fail as one. "-5"
        // matches no step word and so is read as the value -5.
        for (const auto &s : steps)
            if (w[3] == s.word)
                return drove(kit_drive_scroll_step(it, s.step));
        if (!numbers(3, 4))
            return false;
        if (it && it->kind == kit_cells)
            return drove(kit_drive_scroll_cells(it, nums[0]));
        return drove(kit_drive_scroll(it, nums[0]));
    }
    return fail("cannot run \"" + verb + "\"");
}

// Does the wait at the head of the script hold?
static bool wait_holds(kit_script *script)
{
    // True means that the wait is over, not that it succeeded: a bad count or giving up marks the
    // script failed and also returns true, so that nobody goes on waiting for it.
    const kit_script_action &a = script->actions[script->next];
    if (a.words[1] == "events") {
        int n;
        if (!parse_int(a.words[2], &n) || n < 0) {
            kit_script_fail(script, "\"" + a.words[2] + "\" is no count");
            return true;
        }
        // Counted from the moment the wait was echoed: if 10 events had run by then, "wait events
        // 3" holds once the total reaches 13.
        return kit_events_run() - script->wait_from >= uint64_t(n);
    }
    bool found = kit_dump_all().find(a.words[2]) != std::string::npos;
    // One comparison serves both forms: text holds when the string is found in the dump of all
    // windows, gone when it is not.
    if ((a.words[1] == "text") == found)
        return true;
    // Tested after the condition, so a wait that comes true at the last moment still succeeds.
    if (kit_events_run() - script->wait_from > wait_event_cap) {
        kit_script_fail(script, "gave up waiting");
        return true;
    }
    return false;
}

// A wait is polled many times, and started makes only the first poll echo the line and set
// wait_from. Setting it again on each poll would restart the count, and "wait events 3" might
// never hold.
static void echo_current(kit_script *script)
{
    if (script->started)
        return;
    script->started = true;
    script->wait_from = kit_events_run();
    kit_transcript("ui> " + script->actions[script->next].source);
}

// More than a query: the first call on a wait echoes its line, and any call may fail the script
// through wait_holds.
bool kit_script_waiting(kit_script *script)
{
    if (kit_script_spent(script))
        return false;
    const kit_script_action &a = script->actions[script->next];
    if (a.words[0] != "wait")
        return false;
    echo_current(script);
    return !wait_holds(script);
}

bool kit_script_step(kit_script *script)
{
    // A wait that still holds the script back counts as nothing to run, so false does not mean
    // that the script has ended; kit_script_spent tells that.
    if (kit_script_spent(script) || kit_script_waiting(script))
        return false;
    // The wait just tested may have failed the script. Its line has been reported, so nothing more
    // runs, but the step did do something.
    if (script->failed)
        return true;
    echo_current(script);
    // The action may run a modal loop in which the script goes on, so the
    // script moves past it first.
    kit_script_action a = script->actions[script->next];
    script->next++;
    // Cleared before the action runs, so that a step taken from inside a modal loop echoes its own
    // action. The action is a copy and keeps its words and line number whatever next points to by
    // then.
    script->started = false;
    // A wait that gets here already holds, and moving past it was all there was to do.
    if (a.words[0] != "wait") {
        // Windows the action destroys stay readable until it has finished.
        kit_dispatch_enter();
        std::string why;
        if (!run_action(a, &why))
            fail_at(script, a.line, why);
        // Must pair with the enter above on failure as well, which is why run_action's result is
        // only recorded and does not return early.
        kit_dispatch_leave();
    }
    return true;
}
