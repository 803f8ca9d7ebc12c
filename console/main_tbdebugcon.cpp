// tbdebugcon entry point: the hardware debugger without windows.
//
//   tbdebugcon [-d LOCAL:|SERVER:host[:port]] [command-file]
#include "console/con_main.h"
#include "platform/temp_files.h"

int main(int argc, char **argv)
{
    // A save cut short by SIGTERM or SIGHUP leaves no partial file.
    plat_temp_install_cleanup();
    return con_main(argc, argv);
}
