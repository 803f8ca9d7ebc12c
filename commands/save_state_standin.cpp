// STAND-IN, to be deleted by the state-file task: the simulator state
// file.  Until it lands, "load s" and "save s" say that state files are not
// available.
#include "commands/save_cmd.h"

#include "gui/fe_output.h"

int sim_state_save(const char *path)
{
    (void)path;
    gui_report_error("State files are not available in this version");
    return 0;
}

int sim_state_read(const char *path)
{
    (void)path;
    gui_report_error("State files are not available in this version");
    return 0;
}
