// The program-loader entry and the COFF and ELF loaders of a device: open
// the file, make the device current, run the reader over the device's
// callbacks.
#include "commands/load_program.h"

#include <cstdio>

#include "commands/objfile/coff_reader.h"
#include "commands/objfile/elf_reader.h"
#include "commands/objfile/omf_reader.h"
#include "kernel/device.h"

static bool dev_valid(int dev)
{
    return dev >= 0 && dev < dev_max && dev_states[dev];
}

int coff_load_file(int dev, const char *path)
{
    if (!dev_valid(dev) || !dev_make_current(dev))
        return 0;
    FILE *f = fopen(path, "rb");
    if (!f)
        return 0;
    obj_target t;
    obj_target_of_device(dev, &t);
    int ok = coff_load_image(f, &t);
    fclose(f);
    dev_make_current(dev);
    return ok;
}

int elf_load_file(int dev, const char *path)
{
    if (!dev_valid(dev) || !dev_make_current(dev))
        return 0;
    FILE *f = fopen(path, "rb");
    if (!f)
        return 0;
    obj_target t;
    obj_target_of_device(dev, &t);
    int ok = elf_load_image(f, &t);
    fclose(f);
    dev_make_current(dev);
    return ok;
}

int lod_load_file(int dev, const char *path)
{
    if (coff_load_file(dev, path)) {
        dev_set_elf_flag(dev, 0);
        return 1;
    }
    if (elf_load_file(dev, path)) {
        dev_set_elf_flag(dev, 1);
        return 1;
    }
    if (!dev_valid(dev))
        return 0;
    dev_set_elf_flag(dev, 0);
    FILE *f = fopen(path, "r");
    if (!f)
        return 0;
    obj_target t;
    obj_target_of_device(dev, &t);
    int ok = omf_load_image(f, &t);
    fclose(f);
    dev_make_current(dev);
    return ok;
}
