// The load, save, log and stream dialogs of the File menu: Load_COFF and
// Load_ELF load a program (whole, memory only or symbols only), Save_Mem
// writes a memory range to a load file of the kind its menu item chose,
// Log_Close closes the logs that are open, Redir_Stream sends a stream of
// the target program to a file and Redir_Off ends redirections.
//
// Paths from the chooser or typed go between double quotes, so blanks in
// them reach the command as one word.
#include <string>

#include "gui/gui_dialog.h"
#include "gui/gui_dialogs.h"
#include "fe/fe_output.h"
#include "gui/gui_modal.h"
#include "kernel/device.h"
#include "profiler/prof.h"

// The simulator's extensions: COFF .cld, ELF .eld, any other kind .lod.
constexpr gui_save_ext_row sim_save_exts[] = {
    {.kind = file_coff, .ext = ".cld"},
    {.kind = file_elf, .ext = ".eld"},
};
const gui_dialog_variant gui_dialog_sim_variant = {
    .save_exts = sim_save_exts,
    .save_ext_count = sizeof sim_save_exts / sizeof sim_save_exts[0],
    .save_ext_other = ".lod",
    .display_access_modes = true,
};
const gui_dialog_variant *gui_dialog_variant_in_use = &gui_dialog_sim_variant;

namespace {

// ---- Load_COFF and Load_ELF ----

int load_ok(gui_dialog_rec *d);
void load_init(gui_dialog_rec *d);

constexpr gui_dialog_kind load_coff = {.resource = "Load_COFF", .init = load_init, .ok = load_ok, .flags = 0, .list = nullptr};
constexpr gui_dialog_kind load_elf = {.resource = "Load_ELF", .init = load_init, .ok = load_ok, .flags = 0, .list = nullptr};
gui_dialog_rec load_coff_rec = {.kind = &load_coff};
gui_dialog_rec load_elf_rec = {.kind = &load_elf};

int load_file_kind(gui_dialog_rec *d) { return d == &load_elf_rec ? file_elf : file_coff; }

void load_init(gui_dialog_rec *d) { gui_dialog_bind_chooser(d, "File_Name/Select_File", "File_Name/File_Name", load_file_kind, 1); }

// Memory only, symbols only, both.
constexpr const char *load_words[] = {"m", "d"};

int load_ok(gui_dialog_rec *d)
{
    int pos = gui_dialog_position(d, "Load");
    std::string word = pos == 0 || pos == 1 ? load_words[pos] : "";
    return gui_dialog_run_line(d, "load " + word + " \"" + gui_dialog_text(d, "File_Name/File_Name") + "\"");
}

// ---- Save_Mem ----

void save_init(gui_dialog_rec *d);
int save_ok(gui_dialog_rec *d);
constexpr gui_dialog_kind save_mem = {.resource = "Save_Mem", .init = save_init, .ok = save_ok, .flags = 0, .list = nullptr};
// `remembered` is the file kind of the menu item that opened it.
gui_dialog_rec save_mem_rec = {.kind = &save_mem};

int save_file_kind(gui_dialog_rec *d) { return d->remembered; }

void save_init(gui_dialog_rec *d)
{
    gui_dialog_fill_combo(d, "Memory_Map", gui_dialog_region_names());
    gui_dialog_bind_chooser(d, "File", "File_Name", save_file_kind, 0);
}

const char *save_extension(int kind)
{
    const gui_dialog_variant &v = *gui_dialog_variant_in_use;
    for (int i = 0; i < v.save_ext_count; i++)
        if (v.save_exts[i].kind == kind)
            return v.save_exts[i].ext;
    return v.save_ext_other;
}

int save_ok(gui_dialog_rec *d)
{
    std::string name = gui_dialog_text(d, "File_Name");
    if (name.empty())
        return 0;
    char path[256];
    dbg_path_join("", name.c_str(), save_extension(d->remembered), path);
    if (!path[0]) { // the path does not fit
        gui_report_error("Command line too long (255 characters at most)");
        return 0;
    }
    return gui_dialog_run_line(d, "save " + gui_dialog_text(d, "Memory_Map") + ":" + gui_dialog_text(d, "Start_Address") +
                                      ".." + gui_dialog_text(d, "End_Address") + " \"" + path + "\"");
}

// ---- Log_Close ----

bool command_log_open() { return cmd_log_file != nullptr; }
bool session_log_open() { return cur_dev_debug && cur_dev_debug->dev_log; }
bool profiling() { return prof_available && cur_dev_debug && cur_dev_debug->prof.enabled; }
bool logging_status_line() { return cur_dev_debug && cur_dev_debug->log_status_line; }

// A toggle of a dialog of closing toggles: enabled while its state holds
// (asked for the prompt's device), its line run when it is enabled and on.
struct closing_toggle {
    const char *path;
    bool (*state)();
    const char *line;
};
//                                         toggle                state                line
constexpr closing_toggle log_toggles[] = {
    {.path = "File_Type/Commands", .state = command_log_open,    .line = "log off c"},
    {.path = "File_Type/Session",  .state = session_log_open,    .line = "log off s"},
    {.path = "File_Type/Profile",  .state = profiling,           .line = "log off p"},
    {.path = "File_Type/Source",   .state = logging_status_line, .line = "log off v"},
};

bool stdin_redirected() { return cur_dev_debug && cur_dev_debug->hio.redir_on[0]; }
bool stdout_redirected() { return cur_dev_debug && cur_dev_debug->hio.redir_on[1]; }
bool stderr_redirected() { return cur_dev_debug && cur_dev_debug->hio.redir_on[2]; }

constexpr closing_toggle stream_toggles[] = {
    {.path = "Streams/Std_In",  .state = stdin_redirected,  .line = "redirect stdin off"},
    {.path = "Streams/Std_Out", .state = stdout_redirected, .line = "redirect stdout off"},
    {.path = "Streams/Std_Err", .state = stderr_redirected, .line = "redirect stderr off"},
};

template <int N> void enable_by_state(gui_dialog_rec *d, const closing_toggle (&toggles)[N])
{
    gui_prompt_device_scope scope;
    for (const closing_toggle &t : toggles)
        gui_dialog_enable(d, t.path, t.state());
}

template <int N> int run_toggles(gui_dialog_rec *d, const closing_toggle (&toggles)[N])
{
    std::vector<std::string> lines;
    for (const closing_toggle &t : toggles) {
        kit_item *toggle = gui_dialog_item(d, t.path);
        if (kit_item_enabled(toggle) && kit_toggle_on(toggle))
            lines.emplace_back(t.line);
    }
    return gui_dialog_run_each(d, lines);
}

void log_close_init(gui_dialog_rec *d) { enable_by_state(d, log_toggles); }

int log_close_ok(gui_dialog_rec *d)
{
    run_toggles(d, log_toggles);
    if (gui_dialog_is_open(d))
        log_close_init(d);
    return 1;
}

constexpr gui_dialog_kind log_close = {.resource = "Log_Close", .init = log_close_init, .ok = log_close_ok, .flags = 0, .list = nullptr};
gui_dialog_rec log_close_rec = {.kind = &log_close};

// ---- Redir_Stream and Redir_Off ----

void redir_stream_init(gui_dialog_rec *d);
int redir_stream_ok(gui_dialog_rec *d);
constexpr gui_dialog_kind redir_stream = {.resource = "Redir_Stream", .init = redir_stream_init, .ok = redir_stream_ok, .flags = 0, .list = nullptr};
gui_dialog_rec redir_stream_rec = {.kind = &redir_stream};

int stream_file_kind(gui_dialog_rec *) { return file_stream; }

void redir_stream_init(gui_dialog_rec *d) { gui_dialog_bind_chooser(d, "File_Name/Select_File", "File_Name/File_Name", stream_file_kind, 0); }

constexpr const char *stream_words[] = {"stdin", "stdout", "stderr"};

int redir_stream_ok(gui_dialog_rec *d)
{
    int pos = gui_dialog_position(d, "Stream");
    std::string word = pos >= 0 && pos < 3 ? stream_words[pos] : "";
    return gui_dialog_run_line(d, "redirect " + word + " \"" + gui_dialog_text(d, "File_Name/File_Name") + "\"");
}

// The toggles keep the states of the opening: a stream restored by OK
// stays offered until the dialog opens again.
void redir_off_init(gui_dialog_rec *d) { enable_by_state(d, stream_toggles); }
int redir_off_ok(gui_dialog_rec *d) { return run_toggles(d, stream_toggles); }

constexpr gui_dialog_kind redir_off = {.resource = "Redir_Off", .init = redir_off_init, .ok = redir_off_ok, .flags = 0, .list = nullptr};
gui_dialog_rec redir_off_rec = {.kind = &redir_off};

} // namespace

void gui_open_load_coff_dialog() { gui_dialog_open(&load_coff_rec); }
void gui_open_load_elf_dialog() { gui_dialog_open(&load_elf_rec); }

void gui_open_save_mem_dialog(int file_kind)
{
    // An open Save_Mem keeps the kind it was opened with.
    if (!gui_dialog_is_open(&save_mem_rec))
        save_mem_rec.remembered = file_kind;
    gui_dialog_open(&save_mem_rec);
}

void gui_open_log_close_dialog() { gui_dialog_open(&log_close_rec); }
void gui_open_redir_stream_dialog() { gui_dialog_open(&redir_stream_rec); }
void gui_open_redir_off_dialog() { gui_dialog_open(&redir_off_rec); }
