// loadsizes: words of a COFF load file per memory class.
#include "tools/loadsizes.h"

int main(int argc, char **argv)
{
    return loadsizes_main(argc, argv);
}
