// The chooser actions of the menus (see gui_choose_actions.h).  A path is
// put between double quotes so that blanks stay inside it; a path that
// holds a double quote itself cannot be written that way and is not
// taken.  Nothing is ever cut: a line over the command length is refused
// by the checker like any other.
#include "gui/gui_choose_actions.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "gui/gui_exec.h"
#include "kernel/cmd_table.h"

namespace {

enum entry_need { need_dir, need_file, need_nothing };

int take(const char *path, entry_need need, const char *before)
{
    if (!path || !*path || strchr(path, '"'))
        return 0;
    if (need != need_nothing) {
        struct stat st;
        if (stat(path, &st) != 0)
            return 0;
        if (need == need_dir ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
            return 0;
    }
    std::string line = std::string(before) + "\"" + path + "\"";
    if (!cmd_dispatch(line.c_str()))
        return 0;
    gui_execute_command(line.c_str());
    return 1;
}

} // namespace

int gui_choose_path_set(const char *path) { return take(path, need_dir, "path "); }
int gui_choose_path_add(const char *path) { return take(path, need_dir, "path + "); }
int gui_choose_load(const char *path) { return take(path, need_file, "load "); }
int gui_choose_load_state(const char *path) { return take(path, need_file, "load s "); }
int gui_choose_macro(const char *path) { return take(path, need_file, ""); }
int gui_choose_list_file(const char *path) { return take(path, need_file, "wlist "); }
int gui_choose_save_state(const char *path) { return take(path, need_nothing, "save s "); }
int gui_choose_log_commands(const char *path) { return take(path, need_nothing, "log c "); }
int gui_choose_log_session(const char *path) { return take(path, need_nothing, "log s "); }
int gui_choose_log_profile(const char *path) { return take(path, need_nothing, "log p "); }
