/*
 * Recomputes decoder results straight from a table, as a yardstick for the generated code.
 * Building flattens each row into one mask and match pair, evaluation ORs the effects of all terms
 * that match, and narrowing drops terms that cannot fire under a given path.
 */
#include "pla_reference.h"

namespace {

// Adds a conjunct to a flat term; false when the two cannot both hold.
bool conjoin(pla_ref_term &t, uint32_t im, uint32_t iv, uint32_t sm, uint32_t sv) {
    // Only bits tested by both sides can clash: S0=1 joined with S0=0 gives (1 ^ 0) & 1 & 1, so
    // the term is impossible.
    if (((t.insn_match ^ iv) & t.insn_mask & im) || ((t.state_match ^ sv) & t.state_mask & sm))
        return false;
    // Shared bits agree by now, so OR merges the matches without changing one.
    t.insn_mask |= im;
    t.insn_match |= iv;
    t.state_mask |= sm;
    t.state_match |= sv;
    return true;
}

bool conjoin(pla_ref_term &t, const pla_cond &c) {
    return conjoin(t, c.insn_mask, c.insn_match, c.state_mask, c.state_match);
}

bool conjoin_path(pla_ref_term &t, const std::vector<pla_step> &path) {
    for (const pla_step &st : path) {
        uint32_t bit = 1u << st.bit, val = st.value ? bit : 0;
        if (!(st.state ? conjoin(t, 0, 0, bit, val) : conjoin(t, bit, val, 0, 0)))
            return false;
    }
    return true;
}

} // namespace

pla_reference pla_ref_build(const pla_table &t) {
    pla_reference r;
    for (const pla_leaf &leaf : t.leaves)
        for (const pla_row &row : leaf.rows) {
            pla_ref_term term{0, 0, 0, 0, row.effect};
            if (conjoin_path(term, leaf.path) && conjoin(term, row.cond))
                r.terms.push_back(term);
        }
    for (const pla_scope &sc : t.scopes)
        for (const pla_row &row : sc.rows) {
            pla_ref_term term{0, 0, 0, 0, row.effect};
            if (conjoin(term, sc.cond) && conjoin(term, row.cond))
                r.terms.push_back(term);
        }
    return r;
}

pla_reference pla_ref_within(const pla_reference &r, const std::vector<pla_step> &path) {
    pla_reference out;
    for (const pla_ref_term &term : r.terms) {
        pla_ref_term t = term;
        // The trial copy `t` absorbs the path, even partly on failure; the untouched term is what
        // gets stored.
        if (conjoin_path(t, path))
            out.terms.push_back(term);
    }
    return out;
}

pla_effect pla_ref_eval(const pla_reference &r, uint32_t insn, uint32_t state) {
    pla_effect e;
    for (const pla_ref_term &t : r.terms)
        if ((insn & t.insn_mask) == t.insn_match && (state & t.state_mask) == t.state_match)
            for (int k = 0; k < 3; k++)
                e.w[k] |= t.effect.w[k];
    return e;
}
