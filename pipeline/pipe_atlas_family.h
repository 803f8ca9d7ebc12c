// The instruction families whose decode-B rows are designed, as the atlas
// and the differential corpus see them.  Each family names the instruction
// classes it brings up and, where the instruction-level decoder describes
// an operand in other terms than the control words can (a status-register
// target, an immediate that no move names), how its summary is read for
// the comparison.  A family joins the table once its rows are designed;
// the atlas compares only words of a listed family, parallel moves and nop.
#pragma once

#include <cstdint>

#include "core/insn_class.h"
#include "core/insn_decode.h"
#include "pipeline/pipe_atlas.h"

struct atlas_family {
    const char *name;
    const int16_t *classes; // the instruction classes of the family
    int class_count;
    // Called on the instruction-level summary of a word of the family
    // after the generic reading of its moves; nullptr: taken as it is.
    void (*insn_side)(uint32_t word, const decoded_insn &d, atlas_summary &sum);
    // Words of the family that the check counts apart instead of comparing
    // (nullptr: none).
    bool (*reserved)(uint32_t word) = nullptr;
};

extern const atlas_family atlas_families[];
extern const int atlas_family_count;

// The family of a word without a parallel move (nullptr: none designed).
const atlas_family *pipe_atlas_family_of(uint32_t word);
// The family of that name (nullptr: none).
const atlas_family *pipe_atlas_family_named(const char *name);
// The decode steps of an instruction without hazards: its timing row's
// count (the conditional count for a conditional form), at least its words.
int pipe_atlas_insn_steps(const decoded_insn &d);
