// Placeholder command runner used until the command interpreter is in:
// echoes each line and ends the program on "quit".
#include <cstdlib>
#include <cstring>
#include <cctype>

#include "gui/fe_output.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"

int cmd_macro_depth;

int cmd_run_line(int dev, const char *line)
{
    dev_select(dev);
    more_line_count = 0;
    fe_begin_update();
    gui_echo_line(line, 1);
    fe_end_update();
    const char *p = line;
    while (isspace(static_cast<unsigned char>(*p)))
        p++;
    if (strncasecmp(p, "quit", 4) == 0 || (p[0] == 'q' && (p[1] == 0 || isspace((unsigned char)p[1]))))
        exit(exit_code);
    return 1;
}
