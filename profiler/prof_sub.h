// The subroutines of the call graph: making them (with the symbol that
// names them), finding them by name, merging two that turn out to be one
// routine, and the names the reports print.
#pragma once

#include "profiler/prof_data.h"

// A new subroutine, entered at `entry` (may be null), named `name` (may be
// null) as a subroutine (kind 4) or an inline one (kind 5).
prof_sub *prof_sub_create(prof_insn_rec *entry, const char *name, int32_t kind);
// The subroutine of that name and kind, or null.
prof_sub *prof_sub_by_name(const char *name, int32_t kind);
// Adds an entry record to the subroutine (its address keeps the lowest).
void prof_sub_add_entry(prof_sub *s, prof_insn_rec *entry);
// Merges b into a and answers what is left (b when a is null).
prof_sub *prof_sub_merge(prof_sub *a, prof_sub *b);
// The subroutine a record's link leads to now (following merges).
prof_sub *prof_sub_current(prof_sub *s);
// The edge to `partner` in an edge tree, made (with no calls) when missing.
prof_edge *prof_edge_get(prof_tree *tree, prof_sub *partner);
prof_edge *prof_edge_find(const prof_tree *tree, const prof_sub *partner);
// Names the subroutine for the reports (sets flag 0x2).
void prof_sub_name(prof_sub *s);
