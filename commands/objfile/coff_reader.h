// The COFF memory loader's reading half: checks a load file against the
// target's core family and writes its ".txt" and ".dat" sections through the
// target's callbacks (see obj_target.h), then sets the pc from the entry
// point of the optional header.
#pragma once

#include <cstdio>

#include "commands/objfile/coff_format.h"
#include "commands/objfile/obj_input.h"
#include "commands/objfile/obj_plan.h"
#include "commands/objfile/obj_target.h"

// Reads the file header; the symbol count (>= 0) when it was read and its
// magic is accepted by the target, -1 otherwise.
int coff_read_file_header(const obj_input *in, const obj_target *t, coff_filehdr *h);
// Reads the optional header of the given size (only 60 is accepted); 0 or -1.
int coff_read_opt_header(const obj_input *in, coff_opthdr *h, uint32_t size);
// Reads section header `number` (from 1); 0 or -1.
int coff_read_section_header(const obj_input *in, const coff_filehdr *fh, uint32_t number,
                             coff_scnhdr *sh);
// The section pass as a plan: the values of every ".txt" and ".dat"
// section and the pc; 0, or -1 for a damaged file.  Writes nothing.
int coff_plan_sections(const obj_target *t, const obj_input *in, obj_plan *p);
// 1 and the plan when the open file is a COFF file of the target's core
// family and not damaged, 0 otherwise (quiet).
int coff_plan_image(FILE *f, const obj_target *t, obj_plan *p);
// 1 when the open file is a COFF file of the target's core family and was
// loaded, 0 otherwise.  Quiet about files that are not COFF files of the
// family, so that the caller can try its other readers.
int coff_load_image(FILE *f, const obj_target *t);
