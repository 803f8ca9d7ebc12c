// romimage: converts COFF and OMF text load files into S-record files.
#include "tools/romimage.h"

int main(int argc, char **argv)
{
    return romimage_main(argc, argv);
}
