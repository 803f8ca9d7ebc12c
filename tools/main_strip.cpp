// strip: removes symbols, relocation entries and line numbers from absolute
// COFF load files.
#include "tools/strip.h"

int main(int argc, char **argv)
{
    return strip_main(argc, argv);
}
