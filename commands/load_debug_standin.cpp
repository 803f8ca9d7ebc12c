// STAND-IN, to be deleted by the debug-information task: the reader of
// the debug information of a load file.  Until it lands, a program loads
// without symbols and "load d" says that it cannot read them yet.
#include "commands/load_cmd.h"

// Marks this stand-in; the load command reads it through a weak reference,
// so deleting this file is all the debug-information task has to do.
extern const int coff_debug_info_standin = 1;

int coff_read_debug_info(int dev, const char *path)
{
    (void)dev;
    (void)path;
    return 0;
}
