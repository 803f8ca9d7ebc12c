// Reference evaluation of a decoder, for tests only: the flat OR over every
// term of the table, each term's condition being its leaf's path (or its
// within line) together with its own condition.  It uses neither the tree
// nor the placement of within rows, so it checks both.
#pragma once

#include <cstdint>
#include <vector>

#include "decode/gen/pla_table.h"

struct pla_ref_term {
    uint32_t insn_mask, insn_match, state_mask, state_match;
    pla_effect effect;
};

struct pla_reference {
    std::vector<pla_ref_term> terms;
};

pla_reference pla_ref_build(const pla_table &t);

// Only the terms that can fire for some input that meets `path`: the
// reference answer for those inputs, cheaper to evaluate.
pla_reference pla_ref_within(const pla_reference &r, const std::vector<pla_step> &path);

pla_effect pla_ref_eval(const pla_reference &r, uint32_t insn, uint32_t state);
