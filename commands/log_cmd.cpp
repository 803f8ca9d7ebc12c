// The log command (row, forms and executors).
//
//   log [c|s]                       show what is being logged
//   log c|s file [-a|-o|-c]         command log (".cmd") or session log (".log")
//   log off [c|s [file]]            close logs, and end profiling
//   log v / log off v               status line of the source display
//   log p file [-a|-o|-c] / log off p   profile
#include "commands/log_cmd.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"


namespace {

// Size of the path buffers that dbg_path_join fills here, so a path that fits has at most 255
// characters and its terminator.
constexpr int path_max = 256;

// The format must hold exactly one %s. The 64 spare characters cover the fixed text: "Logging
// commands to:{" and its closing brace add 22, so a 255-character path makes a line of 277, and
// snprintf would cut anything longer.
void print_path(const char *fmt, const char *path)
{
    char line[path_max + 64];
    snprintf(line, sizeof line, fmt, path);
    gui_print_line(line);
}

// Closes a log; a failed close (the last lines not written) is reported.
void close_log(FILE **log, char *path, const char *kind)
{
    if (*log && fclose(*log) != 0) {
        *log = nullptr;
        // After fclose the stream is gone whatever it returned, so the pointer is cleared before
        // the failure is reported. The path is emptied only afterwards because the report still
        // needs it.
        fe_log_failed(log, path, kind, errno);
    }
    *log = nullptr;
    path[0] = 0;
}

void close_command_log()
{
    close_log(&cmd_log_file, cmd_log_path, "command");
}

void close_session_log()
{
    close_log(&cur_dev_debug->dev_log, cur_dev_debug->dev_log_path, "session");
}

const char *work_dir()
{
    // Commands may run with no current device state, and the pointer must not be followed then.
    return cur_dev_state ? cur_dev_state->work_dir : "";
}

// Opens a log file with the open mode of cmd_ask_overwrite's answer.
FILE *open_log(const char *path, int mode)
{
    // Mode 1 keeps the old contents: "r+" does not truncate, and the seek puts new lines after the
    // existing ones. Any other mode starts the file empty.
    FILE *f = fopen(path, mode == 1 ? "r+" : "w");
    if (f && mode == 1)
        fseek(f, 0, SEEK_END);
    return f;
}

// Whether the profile can be written at path, found without changing
// what is there: the report replaces an older one only once it is
// complete, and a test file made here is removed again.
bool profile_writable(const char *path)
{
    if (FILE *f = fopen(path, "r+")) {
        fclose(f);
        return true;
    }
    // Only a missing file may be tried with "w". For one that exists but refused "r+", for example
    // for lack of read permission, "w" could succeed and empty it.
    if (errno != ENOENT)
        return false;
    FILE *f = fopen(path, "w");
    if (!f)
        return false;
    fclose(f);
    unlink(path);
    return true;
}

} // namespace

// The kind filters by exclusion, so log_any passes both tests and shows both logs. The profile
// line does not depend on the kind. Having nothing open prints nothing and still counts as
// success.
int cmd_log_show(int kind)
{
    cur_dev_debug->view_mode = 0;
    if (kind != log_session && cmd_log_file)
        print_path("Logging commands to:{%s}", cmd_log_path);
    if (kind != log_commands && cur_dev_debug->dev_log)
        print_path("Logging session to:{%s}", cur_dev_debug->dev_log_path);
    if (prof_available && cur_dev_debug->prof.enabled)
        print_path("Profiling to:{%s}", cur_dev_debug->prof.output_path);
    return 1;
}

// A kind other than log_commands is treated as the session log, which belongs to the current
// device, while the command log is shared.
int cmd_log_open(int kind, const char *name, int option)
{
    bool commands = kind == log_commands;
    char path[path_max];
    dbg_path_join(work_dir(), name, commands ? ".cmd" : ".log", path);
    print_path("Output log file:%s", path);
    // The old log is closed before the question and the open, so its buffered lines are on disk if
    // the same path is chosen again. It stays closed when the user then cancels or the open fails.
    if (commands)
        close_command_log();
    else
        close_session_log();
    int mode = cmd_ask_overwrite(path, option);
    if (mode < 0)
        return 1;
    FILE *f = open_log(path, mode);
    if (!f) {
        gui_report_error("Error opening file.");
        return 0;
    }
    if (commands) {
        cmd_log_file = f;
        snprintf(cmd_log_path, sizeof cmd_log_path, "%s", path);
    } else {
        cur_dev_debug->dev_log = f;
        snprintf(cur_dev_debug->dev_log_path, sizeof cur_dev_debug->dev_log_path, "%s", path);
    }
    return 1;
}

// A name is joined with both extensions in the same way as when a log is opened, so "log off c
// macro1" finds the log that "log c macro1" started as long as the working directory is unchanged.
// A name that matches no open log closes none and is not an error; the result is that of ending
// the profile.
int cmd_log_close(int kind, const char *name)
{
    char cmd_path[path_max] = "", log_path[path_max] = "";
    if (name) {
        dbg_path_join(work_dir(), name, ".cmd", cmd_path);
        dbg_path_join(work_dir(), name, ".log", log_path);
    }
    if (kind != log_session && cmd_log_file && (!name || strcmp(cmd_path, cmd_log_path) == 0))
        close_command_log();
    if (kind != log_commands && cur_dev_debug->dev_log &&
        (!name || strcmp(log_path, cur_dev_debug->dev_log_path) == 0))
        close_session_log();
    return cmd_log_profile_off();
}

// Every check that can refuse or cancel comes before the first change to the profile block, so a
// profile already running carries on undisturbed in those cases.
int cmd_log_profile(const char *name, int option)
{
    if (!prof_available) {
        gui_report_error("Profiler not available in this simulator");
        return 0;
    }
    char path[path_max];
    dbg_path_join(work_dir(), name, ".log", path);
    print_path("Output profile:%s", path);
    int mode = cmd_ask_overwrite(path, option);
    if (mode < 0)
        return 1;
    if (!profile_writable(path)) {
        gui_report_error("Error opening file.");
        return 0;
    }
    prof_block &p = cur_dev_debug->prof;
    prof_data *kept = p.data; // an earlier profile: prof_start drops it
    // The reset clears every field, including the data pointer, which is put back at once so that
    // the earlier profile is not lost before prof_start runs.
    p = prof_block{};
    p.data = kept;
    snprintf(p.output_path, sizeof p.output_path, "%s", path);
    p.enabled = 1;
    p.last_cycles = 0;
    // Profiling can start in the middle of a program, so the previous pc begins as the current
    // one.
    p.last_pc = cur_dev_state->pc;
    p.sample_needed = 1;
    gui_print_line("Initializing profiler. Please wait...");
    gui_screen_repaint();
    prof_enabled = 1;
    // An empty load path means no program file is known, which prof_start is told with a null
    // pointer.
    const char *program = cur_dev_debug->load_path[0] ? cur_dev_debug->load_path : nullptr;
    prof_start(program, path, mode == 1 ? "r+" : "w");
    p.repeat.state = 0;
    gui_print_line("Done.");
    gui_screen_repaint();
    return 1;
}

int cmd_log_profile_off()
{
    // No running profile counts as success, which lets cmd_log_close call this unconditionally.
    if (!prof_available || !cur_dev_debug->prof.enabled)
        return 1;
    gui_print_line("Generating profile. Please wait...");
    gui_screen_repaint();
    int written = prof_write_report(cur_dev_debug->prof.total_cycles);
    // Cleared whether or not the report was written, so a failed write also ends profiling, and
    // cleared before the refresh so that the refresh sees the new state.
    cur_dev_debug->prof.enabled = 0;
    prof_refresh_enabled();
    if (written != 0)
        return 0;
    gui_print_line("Done.");
    gui_screen_repaint();
    return 1;
}

// Executors: they read the tokens that the parse function checked.
namespace {

// A missing token or one that is not a keyword gives log_any, so plain "log" shows everything.
int kind_at(int p)
{
    if (p > cmd_tok->count || cmd_tok->kinds[p] != tk_keyword)
        return log_any;
    return tok_work(p)[0] == 'c' ? log_commands : log_session;
}

// Without a file-mode token the option is 0. The token's value counts from 0 and is shifted by one
// to stay distinct from that: 0 becomes 1, 2 becomes 3.
int option_at(int p)
{
    return p <= cmd_tok->count && cmd_tok->kinds[p] == tk_file_mode
               ? static_cast<int>(cmd_tok->values[p].first) + 1
               : 0;
}

// Turns the 1 and 0 of the plain entry points into the 0 and -1 of the executors.
int result(int ok)
{
    return ok ? 0 : -1;
}

} // namespace

int cmd_log_run(const char *)
{
    return result(cmd_log_show(kind_at(2)));
}

int cmd_log_run_off(const char *)
{
    int kind = log_any;
    const char *name = nullptr;
    // In "log off c macro1" token 3 sets the kind and token 4 the name; plain "log off" skips the
    // loop and closes both logs.
    for (int p = 3; p <= cmd_tok->count; p++) {
        if (cmd_tok->kinds[p] == tk_keyword)
            kind = kind_at(p);
        else
            name = tok_typed(p);
    }
    return result(cmd_log_close(kind, name));
}

int cmd_log_run_file(const char *)
{
    return result(cmd_log_open(kind_at(2), tok_typed(3), option_at(4)));
}

int cmd_log_run_view(const char *)
{
    cur_dev_debug->log_status_line = 1;
    return 0;
}

int cmd_log_run_view_off(const char *)
{
    cur_dev_debug->log_status_line = 0;
    return 0;
}

int cmd_log_run_profile(const char *)
{
    return result(cmd_log_profile(tok_typed(3), option_at(4)));
}

int cmd_log_run_profile_off(const char *)
{
    return result(cmd_log_profile_off());
}

// cmd_log_parse picks entries by index, so a change of order here must be matched there.
static constexpr cmd_action log_actions[] = {
    {.run = cmd_log_run, .flags = 0},           {.run = cmd_log_run_off, .flags = 0},
    {.run = cmd_log_run_file, .flags = 0},      {.run = cmd_log_run_view, .flags = 0},
    {.run = cmd_log_run_view_off, .flags = 0},  {.run = cmd_log_run_profile, .flags = 0},
    {.run = cmd_log_run_profile_off, .flags = 0},
};

// "c" or "s" at p.
static int log_kind_word(int p)
{
    if (p > cmd_tok->count)
        return 0;
    const char *t = tok_work(p);
    if (strcmp(t, "c") != 0 && strcmp(t, "s") != 0)
        return 0;
    return cmd_arg_keyword(p, t);
}

static int word_is(int p, const char *w)
{
    return p <= cmd_tok->count && strcmp(tok_work(p), w) == 0;
}

// Returns the action whose executor fits the line, or null when no form does. The executors do
// little checking of their own and rely on the token positions accepted here.
static const cmd_action *cmd_log_parse()
{
    if (word_is(2, "off")) {
        cmd_arg_keyword(2, "off");
        if (cmd_expect_end(3))
            return &log_actions[1];
        if (word_is(3, "v"))
            return cmd_arg_keyword(3, "v") && cmd_expect_end(4) ? &log_actions[4] : nullptr;
        if (word_is(3, "p"))
            return cmd_arg_keyword(3, "p") && cmd_expect_end(4) ? &log_actions[6] : nullptr;
        if (!log_kind_word(3))
            return nullptr;
        // The file name is optional, so the line may end at token 4 or after one word there.
        if (cmd_expect_end(4) || (cmd_arg_word(4) && cmd_expect_end(5)))
            return &log_actions[1];
        return nullptr;
    }
    if (cmd_expect_end(2))
        return &log_actions[0];
    if (word_is(2, "v"))
        return cmd_arg_keyword(2, "v") && cmd_expect_end(3) ? &log_actions[3] : nullptr;
    if (word_is(2, "p")) {
        if (cmd_arg_keyword(2, "p") && cmd_arg_word(3) &&
            (cmd_expect_end(4) || (cmd_arg_file_mode(4) && cmd_expect_end(5))))
            return &log_actions[5];
        return nullptr;
    }
    if (!log_kind_word(2)) {
        cmd_arg_choice(2, nullptr, tk_unknown, 0);
        return nullptr;
    }
    // "log c" or "log s" without a file name opens nothing; it shares the show action, which reads
    // the kind from token 2.
    if (cmd_expect_end(3))
        return &log_actions[0];
    if (cmd_arg_word(3) && (cmd_expect_end(4) || (cmd_arg_file_mode(4) && cmd_expect_end(5))))
        return &log_actions[2];
    return nullptr;
}

// The null pointer ends the list, as the command row carries no count.
static constexpr const char *log_syntax[] = {
    "{LO}G [{OFF}] [{C}(commands)/{S}(session)/{P}(profile) [filename [{-A}/{-O}/{-C}]]]",
    "{LO}G [{OFF}] {V}(source display status line)", nullptr};
static constexpr const char *log_help[] = {
    "{----------- LOG: Log Commands and/or Session -----------",
    "",
    "  {LO}G [{OFF}] [{C}(commands)/{S}(session)/{P}(profile) [filename [{-A}/{-O}/{-C}]]]",
    "  {LO}G [{OFF}] {V}(source display status line)",
    "",
    "  {log }",
    "    Shows the files that commands, the session and the profile go to.",
    "",
    "  {log s \\debugger\\session1}",
    "    Writes the session of the device to session1.log.",
    "",
    "  {log c macro1 -a}",
    "    Appends the commands given from now on to macro1.cmd.",
    "",
    "  {log off c}",
    "    Closes the command log.",
    "",
    "  {log off}",
    "    Closes the command and session logs and writes the profile.",
    "",
    "  {log v}",
    "    Writes the status line of the source display to the session log too.",
    "",
    "  {log off v}",
    "    Stops writing the status line to the session log.",
    "",
    "  {log p}",
    "    Profiles the program into a profile file.",
    "",
    "  {log off p}",
    "    Writes the profile and ends profiling.",
    "",
    nullptr};

const cmd_row cmd_row_log = {.name = "log",
                             .abbrev = "lo",
                             .topic = "log",
                             .syntax = log_syntax,
                             .help = log_help,
                             .parse = cmd_log_parse,
                             .dev_list_mode = 2,
                             .while_running = 1};
