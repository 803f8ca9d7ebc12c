// Contract checks of layout tables: the resources, item paths, kinds and
// member orders that the front end relies on, listed as rows and checked
// against the registered tables.  Each window and dialog adds its rows.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/kit/kit_types.h"

struct kit_contract_item {
    const char *resource;
    const char *path;      // "Name" or "Group/Name"
    kit_kind kind;
};

struct kit_contract_members {
    const char *resource;
    const char *group;     // path of an exclusive group
    const char *members;   // member names in order, separated by "|"
};

// One line per broken promise (missing resource or item, wrong kind,
// wrong member order); empty when every row holds.
std::vector<std::string> kit_contract_check(std::span<const kit_contract_item> items,
                                            std::span<const kit_contract_members> members);
