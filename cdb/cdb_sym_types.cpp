// Tags and their members, enumeration helpers, and the compatibility of
// two C types.  A tag entry (struct 10, union 12, enum 15) is followed by
// its members and an end-of-struct entry (102) whose auxiliary word 2 is
// the size in words.  Structures compare member by member in order;
// unions and enums by name in either direction, enums also by value.
//
// Comparing two tags may lead back to the same pair through members (a
// list node pointing to its own kind): a pair already under comparison
// counts as equal, which is the answer for recursive types.  Nesting
// deeper than the tag stack allows, or more member steps than the budget
// (a table built to make the comparison explode), counts as unequal.
#include <cstring>

#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"

namespace {

constexpr int max_tag_nesting = 64;
constexpr int32_t member_step_budget = 1 << 20;

struct tag_pairs {
    int32_t a[max_tag_nesting];
    int32_t b[max_tag_nesting];
    int depth = 0;
    int32_t steps_left = member_step_budget;
};

bool compatible(const cdb_table &t, cdb_type t1, int32_t g1, cdb_type t2, int32_t g2, tag_pairs &p);

bool members_compatible(const cdb_table &t, int32_t m1, int32_t m2, tag_pairs &p) {
    return compatible(t, t.e[m1].type, int32_t(t.aux(m1, 0)), t.e[m2].type, int32_t(t.aux(m2, 0)), p);
}

bool is_end(const cdb_table &t, int32_t m) {
    return t.sclass(m) == cdb_class_end_of_struct;
}

// The member of `tag` named like entry `like`; -1 none.
int32_t member_like(const cdb_table &t, int32_t tag, int32_t like, tag_pairs &p) {
    for (int32_t j = t.next(tag); j < t.n && !is_end(t, j) && --p.steps_left >= 0; j = t.next(j))
        if (t.same_name(j, like)) return j;
    return -1;
}

bool structs_equal(const cdb_table &t, int32_t g1, int32_t g2, tag_pairs &p) {
    int32_t m1 = t.next(g1), m2 = t.next(g2);
    for (;;) {
        if (!t.has(m1) || !t.has(m2) || --p.steps_left < 0) return false;
        if (is_end(t, m1) || is_end(t, m2)) return is_end(t, m1) && is_end(t, m2);
        if (!t.same_name(m1, m2) || !members_compatible(t, m1, m2, p)) return false;
        m1 = t.next(m1);
        m2 = t.next(m2);
    }
}

// Unions and enums: in lockstep, each member of one has a compatible
// member of the same name in the other; enum members also agree in their
// space and value words.
bool named_members_equal(const cdb_table &t, int32_t g1, int32_t g2, bool enums, tag_pairs &p) {
    auto match = [&](int32_t m, int32_t other_tag, bool first) {
        int32_t k = member_like(t, other_tag, m, p);
        if (k < 0) return false;
        if (!(first ? members_compatible(t, m, k, p) : members_compatible(t, k, m, p))) return false;
        return !enums || (t.e[m].space == t.e[k].space && t.e[m].value == t.e[k].value);
    };
    int32_t m1 = t.next(g1), m2 = t.next(g2);
    for (;;) {
        if (!t.has(m1) || !t.has(m2) || --p.steps_left < 0) return false;
        if (is_end(t, m1) || is_end(t, m2)) return is_end(t, m1) && is_end(t, m2);
        if (!match(m1, g2, true) || !match(m2, g1, false)) return false;
        m1 = t.next(m1);
        m2 = t.next(m2);
    }
}

bool tags_equal(const cdb_table &t, cdb_type base, int32_t g1, int32_t g2, tag_pairs &p) {
    if (g1 == g2) return true;
    if (!t.has(g1) || !t.has(g2)) return false;
    for (int k = 0; k < p.depth; k++)
        if (p.a[k] == g1 && p.b[k] == g2) return true;
    if (p.depth == max_tag_nesting) return false;
    p.a[p.depth] = g1;
    p.b[p.depth] = g2;
    p.depth++;
    bool equal = base == cdb_t_struct ? structs_equal(t, g1, g2, p)
                                      : named_members_equal(t, g1, g2, base == cdb_t_enum, p);
    p.depth--;
    return equal;
}

bool compatible(const cdb_table &t, cdb_type t1, int32_t g1, cdb_type t2, int32_t g2, tag_pairs &p) {
    while (cdb_is_pointer(t1) && cdb_is_pointer(t2)) {
        t1 = cdb_type_remove_level(t1);
        t2 = cdb_type_remove_level(t2);
    }
    if (t1 != t2) return false;
    // Arrays never are, not even two equal ones.
    if (cdb_is_array(t1)) return false;
    cdb_type base = cdb_base(t1);
    if (base != cdb_t_struct && base != cdb_t_union && base != cdb_t_enum) return true;
    return tags_equal(t, base, g1, g2, p);
}

} // namespace

bool cdb_types_compatible(cdb_type t1, int32_t tag1, cdb_type t2, int32_t tag2) {
    tag_pairs p;
    return compatible(cdb_current_table(), t1, tag1, t2, tag2, p);
}

int32_t cdb_find_member(int32_t tag, const char *name) {
    cdb_table t = cdb_current_table();
    if (tag == 0 || !t.has(tag) || !name) return -1;
    for (int32_t j = t.next(tag); j < t.n && !is_end(t, j); j = t.next(j))
        if (t.c_named(j, name)) return j;
    return -1;
}

int32_t cdb_first_member(int32_t tag) {
    cdb_table t = cdb_current_table();
    if (tag <= 0 || !t.has(tag)) return -1;
    int32_t j = t.next(tag);
    return t.has(j) && !is_end(t, j) ? j : -1;
}

int32_t cdb_next_member(int32_t member) {
    cdb_table t = cdb_current_table();
    if (!t.has(member)) return -1;
    int32_t j = t.next(member);
    return t.has(j) && !is_end(t, j) ? j : -1;
}

uint32_t cdb_tag_size(int32_t tag) {
    cdb_table t = cdb_current_table();
    if (tag <= 0 || !t.has(tag)) return 1;
    for (int32_t j = tag; j < t.n; j = t.next(j))
        if (is_end(t, j)) return t.has_aux(j) ? t.aux(j, 2) : 1;
    return 1;
}

int32_t cdb_enum_tag_of(int32_t index) {
    cdb_table t = cdb_current_table();
    if (!t.has(index)) return -1;
    int32_t tag = -1;
    for (int32_t i = 0; i < index; i = t.next(i)) {
        int32_t c = t.sclass(i);
        if (c == cdb_class_enum_tag)
            tag = i;
        else if (c != cdb_class_enum_member)
            tag = -1;
    }
    return tag;
}

int32_t cdb_enum_member_by_value(int32_t tag, uint32_t value) {
    cdb_table t = cdb_current_table();
    if (!t.has(tag)) return -1;
    for (int32_t j = t.next(tag); j < t.n && t.sclass(j) == cdb_class_enum_member; j = t.next(j))
        if (t.e[j].value == value) return j;
    return -1;
}
