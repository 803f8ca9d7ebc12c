// The program-loader entry and the COFF and ELF loaders of a device: open
// the file, make the device current, run the reader over the device's
// callbacks.  A load is planned first (the whole file read and checked
// against the device) and written only when the plan holds, so a refused
// file leaves the device as it was.
#include "commands/load_program.h"

#include <cstdio>

#include "commands/objfile/coff_reader.h"
#include "commands/objfile/elf_reader.h"
#include "commands/objfile/omf_reader.h"
#include "kernel/device.h"
#include "platform/file_open.h"

static bool dev_valid(int dev)
{
    return dev >= 0 && dev < dev_max && dev_states[dev];
}

// Runs one reader's planning step on the file at path.
static int plan_with(int dev, const char *path, const char *mode,
                     int (*plan)(FILE *, const obj_target *, obj_plan *), obj_plan *p)
{
    if (!dev_valid(dev) || !dev_make_current(dev))
        return 0;
    FILE *f = plat_fopen_regular(path, mode);
    if (!f)
        return 0;
    obj_target t;
    obj_target_of_device(dev, &t);
    *p = obj_plan{};
    int ok = plan(f, &t, p);
    fclose(f);
    dev_make_current(dev);
    return ok;
}

int lod_plan_file(int dev, const char *path, obj_plan *p)
{
    // A reading the user broke off ends the search for a reader.
    if (plan_with(dev, path, "rb", coff_plan_image, p))
        return lod_coff;
    if (p->interrupted)
        return lod_none;
    if (!lod_target()->no_elf && plan_with(dev, path, "rb", elf_plan_image, p))
        return lod_elf;
    if (p->interrupted)
        return lod_none;
    if (plan_with(dev, path, "r", omf_plan_image, p))
        return lod_omf;
    return lod_none;
}

int lod_check_plan(int dev, const obj_plan *p)
{
    if (!dev_valid(dev) || !dev_make_current(dev))
        return 0;
    obj_target t;
    obj_target_of_device(dev, &t);
    int ok = obj_plan_check(p, &t) == 0;
    dev_make_current(dev);
    return ok;
}

int lod_apply_plan(int dev, int reader, const obj_plan *p)
{
    if (!dev_valid(dev) || !dev_make_current(dev))
        return 0;
    obj_target t;
    obj_target_of_device(dev, &t);
    int ok = obj_plan_apply(p, &t) == 0;
    dev_make_current(dev);
    if (ok)
        dev_set_elf_flag(dev, reader == lod_elf ? 1 : 0);
    return ok;
}

int coff_load_file(int dev, const char *path)
{
    obj_plan p;
    return plan_with(dev, path, "rb", coff_plan_image, &p) && lod_apply_plan(dev, lod_coff, &p);
}

int elf_load_file(int dev, const char *path)
{
    obj_plan p;
    return plan_with(dev, path, "rb", elf_plan_image, &p) && lod_apply_plan(dev, lod_elf, &p);
}

int lod_load_file(int dev, const char *path)
{
    obj_plan p;
    int reader = lod_plan_file(dev, path, &p);
    return reader != lod_none && lod_apply_plan(dev, reader, &p);
}
