// tbdebugcon entry point: the hardware debugger without windows.
//
//   tbdebugcon [-d LOCAL:|SERVER:host[:port]] [command-file]
#include "console/con_main.h"

int main(int argc, char **argv)
{
    return con_main(argc, argv);
}
