// What the subroutine sections share: the subroutines in a report order,
// a routine's callees in the order of its callees tree, and the two
// PostScript drawings.
#pragma once

#include <vector>

#include "profiler/prof_data.h"

// Re-sorts the subroutines tree in place under the order; its elements.
std::vector<prof_sub *> prof_sub_sorted(prof_data *d, int32_t order);
// The edge to the partner in a tree of any order, or null.
const prof_edge *prof_edge_find_named(const prof_tree *tree, const prof_sub *partner);
// Whether the routine calls a routine other than itself.
bool prof_sub_calls_others(const prof_sub *s);
// The routines it calls, itself left out, in the order of its callees tree.
std::vector<prof_sub *> prof_sub_callees(const prof_sub *s);

// The call tree and the dynamic call graph, each from a new page, in the
// PostScript copy only.
void prof_draw_call_tree(prof_data *d);
void prof_draw_call_graph(prof_data *d);
