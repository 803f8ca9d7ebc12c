// The program loaders of the simulator: the load-file readers of
// commands/objfile bound to a device through its access layer.
#pragma once

#include <cstdint>

#include "commands/objfile/obj_plan.h"
#include "commands/objfile/obj_target.h"

struct dev_type;

// The program-loader entry: COFF, then ELF, then OMF text.  1 loaded,
// 0 failed (and then nothing was written).  Records which reader succeeded
// in the device's ELF flag.
int lod_load_file(int dev, const char *path);

// The same in steps, for a load that checks more than memory before it
// writes: the reader that took the file (or lod_none) and its plan; the
// plan's check against the device (1 holds); the writing (1 done), which
// also records the reader in the ELF flag.
enum lod_reader { lod_none, lod_coff, lod_elf, lod_omf };
int lod_plan_file(int dev, const char *path, obj_plan *p);
int lod_check_plan(int dev, const obj_plan *p);
int lod_apply_plan(int dev, int reader, const obj_plan *p);
// The single readers; each makes the device current and leaves it so.
int coff_load_file(int dev, const char *path);
int elf_load_file(int dev, const char *path);

// Fills the reader/writer callbacks for a device (which must exist).
void obj_target_of_device(int dev, obj_target *t);

// What a program's build changes in the loaders: the hardware debuggers
// move memory in blocks and read no ELF files.
struct lod_target_ops {
    // Called last by obj_target_of_device: may set the block slots.
    void (*bind)(int dev, obj_target *t);
    int no_elf; // the entry tries COFF and OMF text only; no ".eld" name
};
void lod_target_install(const lod_target_ops *ops); // null: the simulator's
const lod_target_ops *lod_target();
// The address mask of a device type: 0xffff with 16-bit addresses.
uint32_t dev_type_addr_mask(const dev_type *type);
// The save block of a memory-region row of the current device type.
obj_save_block obj_block_of_region(int region, uint32_t start, uint32_t end);
