// The load command (row, forms and executors).
//
//   load file      program: memory, then the debug information of a
//                  ".cld" or ".eld" file
//   load m file    memory only
//   load d file    debug information only
//   load s file    a state file
#include "commands/load_cmd.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands/dbg_info.h"
#include "commands/load_program.h"
#include "commands/save_cmd.h"
#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_hooks.h"
#include "kernel/device.h"
#include "platform/file_open.h"

// Present while the debug-information reader is a stand-in.
extern const int coff_debug_info_standin __attribute__((weak));

namespace {

constexpr int path_max = 256;

int cur_dev()
{
    return cur_dev_state ? cur_dev_state->dev_num : cur_dev_num;
}

// The first extension of the list under which the file is found; the path
// of the last one tried when none is, and then *tried names every file
// tried, as joined with the working directory ("a, b or c").
bool find_file(const char *name, const char *const *exts, int n, char *path, std::string *tried)
{
    for (int i = 0; i < n; i++)
        if (dbg_path_find(name, exts[i], path))
            return true;
    std::vector<std::string> names;
    char joined[path_max];
    for (int i = 0; i < n; i++) {
        dbg_path_join(cur_dev_state ? cur_dev_state->work_dir : "", name, exts[i], joined);
        if (std::find(names.begin(), names.end(), joined) == names.end())
            names.push_back(joined);
    }
    tried->clear();
    for (size_t i = 0; i < names.size(); i++)
        *tried += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return false;
}

// Reports a program file that none of the names found.
void report_not_found(const std::string &tried)
{
    std::string msg = "Error reading input file: no file " + tried;
    gui_report_error(msg.c_str());
}

void announce(const char *fmt, const char *path)
{
    char line[path_max + 64];
    snprintf(line, sizeof line, fmt, path);
    gui_print_line(line);
    gui_screen_repaint();
}

bool has_debug_extension(const char *path)
{
    size_t n = strlen(path);
    if (n <= 4)
        return false;
    const char *e = path + n - 4;
    return !strcmp(e, ".cld") || !strcmp(e, ".CLD") || !strcmp(e, ".eld") || !strcmp(e, ".ELD");
}

int read_debug(int dev, const char *path)
{
    if (coff_read_debug_info(dev, path) == -1) {
        gui_report_error("Error reading symbols");
        return 0;
    }
    return 1;
}

// Loads the program file at path into the current device: memory and pc,
// and with `debug` its debug information.  Everything the file holds is
// read and checked before the device is touched, so a refused file, or a
// load the user breaks off while it is read, leaves memory, registers and
// debug information as they were.
int load_program_file(const char *path, bool debug)
{
    int dev = cur_dev();
    if (plat_not_regular(path)) {
        char msg[path_max + 64];
        snprintf(msg, sizeof msg, "Error reading input file: not a regular file:%s", path);
        gui_report_error(msg);
        return 0;
    }
    obj_plan plan;
    int reader = lod_plan_file(dev, path, &plan);
    if (plan.interrupted) {
        gui_report_error("load interrupted");
        return 0;
    }
    if (reader == lod_none || !lod_check_plan(dev, &plan)) {
        gui_report_error("Error reading input file");
        return 0;
    }
    dbg_info *info = nullptr;
    if (debug && coff_stage_debug_info(dev, path, reader == lod_elf, &info) != 0) {
        gui_report_error("Error reading symbols");
        return 0;
    }
    // A load is all or nothing: a break up to here stops it with nothing
    // written; the writing, once begun, completes (and a break during it
    // then ends the command file as any break does).
    if (dev_make_current(dev) && fe_poll_user_break()) {
        coff_discard_debug_info(dev, info);
        gui_report_error("load interrupted");
        return 0;
    }
    if (!lod_apply_plan(dev, reader, &plan)) {
        coff_discard_debug_info(dev, info);
        gui_report_error("Error reading input file");
        return 0;
    }
    if (debug)
        coff_install_debug_info(dev, info, path);
    if (dev_make_current(dev))
        snprintf(cur_dev_debug->load_path, sizeof cur_dev_debug->load_path, "%s", path);
    return 1;
}

} // namespace

int cmd_load_program(const char *name)
{
    static constexpr const char *exts[] = {".lod", ".cld", ".eld"};
    char path[path_max];
    std::string tried;
    cdb_free_frames();
    bool found = find_file(name, exts, lod_target()->no_elf ? 2 : 3, path, &tried);
    announce("Loading file:%s", path);
    if (!found) {
        report_not_found(tried);
        return 0;
    }
    return load_program_file(path, has_debug_extension(path));
}

int cmd_load_memory(const char *name)
{
    static constexpr const char *exts[] = {".lod", ".cld"};
    char path[path_max];
    std::string tried;
    cdb_free_frames();
    bool found = find_file(name, exts, 2, path, &tried);
    announce("Loading file:%s", path);
    if (!found) {
        report_not_found(tried);
        return 0;
    }
    return load_program_file(path, false);
}

int cmd_load_debug(const char *name)
{
    static constexpr const char *exts[] = {".cld", ".eld"};
    char path[path_max];
    std::string tried;
    cdb_free_frames();
    bool found = find_file(name, exts, 2, path, &tried);
    announce("Loading Debug info from file:%s", path);
    if (!found) {
        std::string msg = "Error reading symbols: no file " + tried;
        gui_report_error(msg.c_str());
        return 0;
    }
    if (&coff_debug_info_standin) {
        gui_report_error("Loading debug information alone is not available in this version");
        return 0;
    }
    int dev = cur_dev();
    if (!read_debug(dev, path))
        return 0;
    if (dev_make_current(dev) && !cur_dev_debug->debug_info) {
        cur_dev_debug->view_mode = 0;
        gui_print_line("{No Debug Info}");
    }
    return 1;
}

int cmd_load_state(const char *name)
{
    char path[path_max];
    cdb_free_frames();
    dbg_path_find(name, ".sim", path);
    announce("Loading State file:%s", path);
    if (sim_state_read(path) != 0) {
        char msg[path_max + 64];
        snprintf(msg, sizeof msg,
                 plat_not_regular(path) ? "Error reading file:%s: not a regular file"
                                        : "Error reading file:%s",
                 path);
        gui_report_error(msg);
        return 0;
    }
    return 1;
}

int cmd_load_run(const char *)
{
    return cmd_load_program(tok_typed(2)) ? 0 : -1;
}

int cmd_load_run_state(const char *)
{
    return cmd_load_state(tok_typed(3)) ? 0 : -1;
}

int cmd_load_run_debug(const char *)
{
    return cmd_load_debug(tok_typed(3)) ? 0 : -1;
}

int cmd_load_run_memory(const char *)
{
    return cmd_load_memory(tok_typed(3)) ? 0 : -1;
}

static constexpr cmd_action load_actions[] = {
    {.run = cmd_load_run, .flags = 0},
    {.run = cmd_load_run_state, .flags = 0},
    {.run = cmd_load_run_debug, .flags = 0},
    {.run = cmd_load_run_memory, .flags = 0},
};

static const cmd_action *cmd_load_parse()
{
    static constexpr const char *keys[] = {"s", "d", "m"};
    for (int form = 1; form <= 3; form++)
        if (cmd_arg_keyword(2, keys[form - 1]) && cmd_arg_word(3) && cmd_expect_end(4))
            return &load_actions[form];
    if (cmd_arg_word(2) && cmd_expect_end(3))
        return &load_actions[0];
    return nullptr;
}

static constexpr const char *load_syntax[] = {
    "{L}OAD [{S}(state)|{M}(memory-only)|{D}(debug symbols-only)] (from) filename", nullptr};
static constexpr const char *load_help[] = {
    "{----------- LOAD: Load Simulator File -----------}",
    "",
    "  {L}OAD [{S}(state)|{M}(memory-only)|{D}(debug symbols-only)] (from) filename",
    "",
    "  {load \\source\\testloop.obj}",
    "    Loads the program file testloop.obj into the device.",
    "",
    "  {load lasttest}",
    "    Loads lasttest.lod, or lasttest.cld, or lasttest.eld, whichever is",
    "    found first.",
    "",
    "  {load test.cld}",
    "    Loads the memory and the debug information of test.cld.",
    "",
    "  {load m test.cld}",
    "    Loads only the memory of test.cld; the debug information stays.",
    "",
    "  {load d test.cld}",
    "    Loads only the debug information of test.cld.",
    "",
    "  {load s lunchbrk}",
    "    Restores the whole session from the state file lunchbrk.sim.",
    "",
    nullptr};

const cmd_row cmd_row_load = {.name = "load",
                              .abbrev = "l",
                              .topic = "load",
                              .syntax = load_syntax,
                              .help = load_help,
                              .parse = cmd_load_parse,
                              .dev_list_mode = 2,
                              .while_running = 0};
