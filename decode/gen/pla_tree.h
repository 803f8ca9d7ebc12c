// Building a decoder's tree from its leaves' paths (or from the nested
// notation of its group lines), and placing its within rows in the leaves.
// Internal to the table reader.
#pragma once

#include <string>
#include <vector>

#include "decode/gen/pla_table.h"

// One group line: the values of I19, I18, I17 and the rest of the tree in
// nested notation.
struct pla_group_line {
    std::string bits;
    std::string notation;
    bool closed = false;
    int line = 0;
};

// Turn group lines into leaves named L1, L2, ... in tree order.
bool pla_expand_groups(pla_table &t, const std::vector<pla_group_line> &groups, std::string &err);

// Build t.tree from the leaves' paths; the paths must form one complete
// binary tree with the leaves in tree order.
bool pla_build_tree(pla_table &t, std::string &err);

// Fill every leaf's `placed` rows: its own rows, then the within rows.
bool pla_place_rows(pla_table &t, std::string &err);
