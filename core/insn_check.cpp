// The legality rules of the instruction classes.
//
// The rule table below lists, for each rule, the classes it governs, written
// as lists of numbers and ranges; the class-to-rule map is built from it at
// compile time, and a compile-time check proves that every class 0-205 has
// exactly one rule.  Rule terms, for an opcode w:
//
//     23                 8 7       0
//     +--------------------+---------+
//     |         m          |  ALU    |   d = bit 3 (ALU destination: 0 a, 1 b)
//     +------+------+------+---------+   bit = bits 0-4 (bit number)
//            |  ea  |                    ea = bits 8-13
//           13      8
#include "core/insn_check.h"

#include <array>
#include <cstddef>

#include "core/insn_class_table.h"

namespace {

// --- compile-time number lists --------------------------------------------

// Calls visit(v) for every value of a list such as "22-25, 99, 0x10-0x44".
template <typename Visit> constexpr bool for_each_in_list(const char *s, Visit visit) {
    // Skips blanks and commas, then reads one decimal or 0x number and leaves the shared cursor s
    // on the first character that is not a digit. Returns false when no digit was found, which is
    // how the caller learns that the list is over or malformed.
    auto number = [&](uint32_t &v) {
        while (*s == ' ' || *s == ',')
            s++;
        int base = 10;
        // Hex digits are taken in lower case only: 0x4C would stop after the 4, and the stray C
        // then makes the whole walk fail.
        if (s[0] == '0' && s[1] == 'x') {
            base = 16;
            s += 2;
        }
        bool any = false;
        v = 0;
        for (;; s++) {
            char c = *s;
            uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = uint32_t(c - '0');
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = uint32_t(c - 'a' + 10);
            else
                break;
            v = v * uint32_t(base) + digit;
            any = true;
        }
        return any;
    };
    while (*s) {
        uint32_t lo = 0, hi = 0;
        // Running out of numbers is success only at the terminating null, so trailing blanks or
        // commas pass but a foreign character is an error.
        if (!number(lo)) return *s == 0;
        hi = lo;
        // The dash must directly follow the low bound. For "22-25" lo is 22 and hi becomes 25, so
        // visit gets 22, 23, 24 and 25; a reversed range such as "25-22" fails before any of its
        // values is visited.
        if (*s == '-') {
            s++;
            if (!number(hi) || hi < lo) return false;
        }
        for (uint32_t v = lo; v <= hi; v++)
            if (!visit(v)) return false;
    }
    return true;
}

// Builds a membership table from a list. Every value has to be below N: the first one that is not
// ends the walk, and the entries after it stay false.
template <std::size_t N> constexpr std::array<bool, N> make_flag_table(const char *list) {
    std::array<bool, N> t{};
    for_each_in_list(list, [&](uint32_t v) {
        if (v >= N) return false;
        t[v] = true;
        return true;
    });
    return t;
}

// --- data-ALU byte tables (indexed by ALU bits 0-6) -------------------------

constexpr const char *alu_writes_list =
    "0x01, 0x02, 0x06, 0x09, 0x0a, 0x0e, 0x10-0x44, 0x46, 0x48-0x4c, 0x4e, 0x50-0x54, 0x56, "
    "0x58-0x5c, 0x5e, 0x60-0x64, 0x66, 0x68-0x6c, 0x6e, 0x70-0x74, 0x76, 0x78-0x7c, 0x7e";
// Each byte here is also in alu_writes_list. The move rules rely on neither list alone: they test
// writes first and then use logical to choose between a narrow and a wide conflict pattern.
constexpr const char *alu_logical_list =
    "0x17, 0x1f, 0x23, 0x27, 0x2b, 0x2f, 0x33, 0x37, 0x3b, 0x3f, 0x42, 0x43, 0x46, 0x4a, 0x4b, "
    "0x4e, 0x52, 0x53, 0x56, 0x5a, 0x5b, 0x5e, 0x62, 0x63, 0x66, 0x6a, 0x6b, 0x6e, 0x72, 0x73, "
    "0x76, 0x7a, 0x7b, 0x7e";

// 128 entries cover ALU bits 0-6; bytes with bit 7 set never reach the tables' upper half because
// the lookup functions below decide them from that bit.
constexpr auto alu_writes_table = make_flag_table<128>(alu_writes_list);
constexpr auto alu_logical_table = make_flag_table<128>(alu_logical_list);

// --- the fields a rule reads ------------------------------------------------

struct rule_fields {
    uint32_t w;   // the opcode (bit 3 set for ALU byte $15 in the parallel family)
    uint32_t alu; // bits 0-7
    uint32_t m;   // bits 8-23
    uint32_t ea;  // bits 8-13
    uint32_t bit; // bits 0-4
    bool d;       // bit 3
    bool writes;  // W: the operation writes its destination
    bool logical; // Lg: the operation writes the middle word only
    bool alu_ok;  // the ALU byte is not the reserved $0c
    bool bit14, bit15;
};

// R(e): the 6-bit register code e names a register.
bool reg_valid(uint32_t e) {
    // Refuses codes 0-3, all of 0x28-0x2f but 0x2a, and all of 0x30-0x37 but 0x30 and 0x31. There
    // is no upper bound check, so callers pass a value already masked to six bits.
    if (e < 4) return false;
    if (e >= 0x28 && e <= 0x2f) return e == 0x2a;
    if (e >= 0x30 && e <= 0x37) return e == 0x30 || e == 0x31;
    return true;
}

// Writing to an immediate: the address field $34 (MMM 6, RRR 4) as a target.
bool imm_target(const rule_fields &f) {
    return !f.bit15 && f.ea == 0x34;
}

using rule_fn = bool (*)(const rule_fields &f);

bool rule_always(const rule_fields &) {
    return true;
}
// Fills the table slot of the undefined row. core_insn_check returns on that row's outcome before
// it would call the function.
bool rule_never(const rule_fields &) {
    return false;
}

bool rule_v(const rule_fields &f) {
    return f.alu_ok;
}

// The first test refuses two move patterns whatever the ALU does. The others apply only if the ALU
// writes, and each pair differs in one bit of m that is compared with d: m = 0x8880 is refused
// with d = 0, since m & 0x8c80 is 0x8880, but passes with d = 1.
bool rule_d0(const rule_fields &f) {
    uint32_t m = f.m;
    if ((m & 0xcf80) == 0xcf80 || (m & 0xcf80) == 0xca80) return false;
    if (f.writes) {
        if (f.d && ((m & 0x8c80) == 0x8c80 || (m & 0xc300) == 0xc300)) return false;
        if (!f.d && ((m & 0x8c80) == 0x8880 || (m & 0xc300) == 0xc200)) return false;
    }
    return f.alu_ok;
}

bool rule_c1(const rule_fields &f) {
    return f.alu_ok && !imm_target(f);
}

// The logical masks also test bit 10 of m, so a logical operation conflicts with fewer moves than
// a full write. With d = 0, m = 0x5080 is refused for a full write but not for a logical one,
// which needs 0x5480 after masking.
bool rule_c3(const rule_fields &f) {
    uint32_t m = f.m;
    if (f.writes && f.logical) {
        if ((f.d && (m & 0xf580) == 0x5580) || (!f.d && (m & 0xf580) == 0x5480)) return false;
    }
    if (f.writes && !f.logical) {
        if ((f.d && (m & 0xf180) == 0x5180) || (!f.d && (m & 0xf180) == 0x5080)) return false;
    }
    // Narrower than imm_target: the address field 0x34 is refused here only while bit 14 is set as
    // well as bit 15 clear.
    return f.alu_ok && !(f.bit14 && !f.bit15 && f.ea == 0x34);
}

// When the ALU writes, 0x4b80 and 0x4a80 are refused for either accumulator, while the remaining
// patterns depend on d through bit 8 of m. The address field 0x34 is refused with bit 14 set,
// whatever bit 15 holds.
bool rule_c4(const rule_fields &f) {
    if (f.writes) {
        uint32_t t = f.m & 0xff80;
        if (t == 0x4b80 || t == 0x4a80) return false;
        if (f.d && (t == 0x4180 || t == 0x4980)) return false;
        if (!f.d && (t == 0x4080 || t == 0x4880)) return false;
    }
    return f.alu_ok && !(f.bit14 && f.ea == 0x34);
}

// As in rule_c3, the logical masks add bit 10 of m; bit 8 is what has to match d for a conflict.
bool rule_c5(const rule_fields &f) {
    uint32_t m = f.m;
    if (f.writes && f.logical) {
        if ((f.d && (m & 0xfd00) == 0x2d00) || (!f.d && (m & 0xfd00) == 0x2c00)) return false;
    }
    if (f.writes && !f.logical) {
        if ((f.d && (m & 0xf900) == 0x2900) || (!f.d && (m & 0xf900) == 0x2800)) return false;
    }
    return f.alu_ok;
}

// m holds two five-bit codes, in bits 0-4 and 5-9, and both must be at least 4 (0x80 is 4 << 5).
// For d = 1 a full write conflicts with low codes 0x09, 0x0b, 0x0d and 0x0f, a logical one only
// with 0x0d and 0x0f, because mask 0x1d keeps bit 2.
bool rule_c6(const rule_fields &f) {
    uint32_t m = f.m;
    if (f.writes && f.logical) {
        if ((f.d && (m & 0xfc1d) == 0x200d) || (!f.d && (m & 0xfc1d) == 0x200c)) return false;
    }
    if (f.writes && !f.logical) {
        if ((f.d && (m & 0xfc19) == 0x2009) || (!f.d && (m & 0xfc19) == 0x2008)) return false;
    }
    return (m & 0x1f) >= 4 && (m & 0x3e0) >= 0x80 && f.alu_ok;
}

// One move field is legal, and only with a nonzero ALU byte: 0x200001 passes, 0x200000 does not.
bool rule_c7(const rule_fields &f) {
    return f.m == 0x2000 && f.alu != 0 && f.alu_ok;
}

// Bit 8 of m is the one compared with d; bits 10 and 11 are left out of the mask, so they do not
// affect the conflict.
bool rule_c8(const rule_fields &f) {
    if (f.writes) {
        if ((f.d && (f.m & 0xf3c0) == 0x13c0) || (!f.d && (f.m & 0xf3c0) == 0x12c0)) return false;
    }
    return f.alu_ok && !imm_target(f);
}

// Here bit 10 of m is compared with d, and the conflict needs bit 15 of the opcode set and bit 14
// clear.
bool rule_c9(const rule_fields &f) {
    if (f.writes) {
        if ((f.d && (f.m & 0xfcc0) == 0x1c80) || (!f.d && (f.m & 0xfcc0) == 0x1880)) return false;
    }
    return !imm_target(f) && f.alu_ok;
}

// Refuses address fields 0x34-0x37. The conflict masks include opcode bit 3, so they test d
// directly in w and depend on core_insn_check having already forced that bit for ALU byte 0x15.
bool rule_m(const rule_fields &f) {
    if ((f.ea & 0x3c) == 0x34) return false;
    if (f.writes && ((f.w & 0xf4008) == 0x80000 || (f.w & 0xf4008) == 0x90008)) return false;
    return f.alu_ok;
}

bool rule_e34(const rule_fields &f) {
    return f.ea != 0x34;
}
// Refuses 0x30-0x37, in two groups of four.
bool rule_e30(const rule_fields &f) {
    return (f.ea & 0x3c) != 0x30 && (f.ea & 0x3c) != 0x34;
}
bool rule_w34(const rule_fields &f) {
    return !(!f.bit15 && (f.ea & 0x3c) == 0x34);
}
// The five-bit field can hold 0-31, but a 24-bit word has bits 0-23 only, so 24-31 are refused.
bool rule_b(const rule_fields &f) {
    return f.bit <= 23;
}
bool rule_b30(const rule_fields &f) {
    return f.bit <= 23 && rule_e30(f);
}
bool rule_b34(const rule_fields &f) {
    return f.bit <= 23 && (f.ea & 0x3c) != 0x34;
}
bool rule_br(const rule_fields &f) {
    return f.bit <= 23 && reg_valid(f.ea);
}
bool rule_r8(const rule_fields &f) {
    return reg_valid(f.ea);
}
bool rule_r0(const rule_fields &f) {
    return reg_valid(f.w & 0x3f);
}
bool rule_r0e(const rule_fields &f) {
    return reg_valid(f.w & 0x3f) && f.ea != 0x34;
}
// 0x3c passes reg_valid, so it has to be excluded separately.
bool rule_r8c(const rule_fields &f) {
    return f.ea != 0x3c && reg_valid(f.ea);
}
// Unlike rule_r8c, refuses 0x3c only when the low three opcode bits are 4.
bool rule_r8c4(const rule_fields &f) {
    return !(f.ea == 0x3c && (f.w & 7) == 4) && reg_valid(f.ea);
}
// Looks at opcode bits 3-6 as a four-bit value: 0, 1 and 8-15 pass, 2-7 are refused.
bool rule_t(const rule_fields &f) {
    return (f.w & 0x78) <= 8 || (f.w & 0x78) >= 0x40;
}
bool rule_n(const rule_fields &f) {
    uint32_t v = (f.w >> 8) & 0x1f;
    return v >= 1 && v <= 23;
}
bool rule_s01(const rule_fields &f) {
    return (f.w & 7) <= 1;
}
bool rule_s2(const rule_fields &f) {
    return (f.w & 7) == 2;
}

// How a rule's verdict becomes a check result.
enum rule_outcome : uint8_t {
    outcome_plain,     // legal or illegal
    outcome_undefined, // always undefined
    outcome_pcd,       // legal, or PC-relative under PCD
};

// A row's position is the number stored in class_rules. Rows can be reordered freely because the
// map is rebuilt from them, but positions must stay below 0xff, the marker for a bad class.
struct insn_rule_row {
    const char *name;
    const char *classes; // the classes the rule governs
    rule_fn legal;       // true when the opcode is legal under the rule
    rule_outcome outcome;
};

// clang-format off
constexpr insn_rule_row insn_rules[] = {
    {.name = "L",    .classes = "22-25, 75-78, 81-84, 87, 88, 93-107, 142, 143, 146-164, 166-171, 173-188, 200, 201, 203, 204",
                     .legal = rule_always, .outcome = outcome_plain},
    {.name = "U",    .classes = "91, 108, 110-125, 138-141, 165, 189-192, 202",
                     .legal = rule_never,  .outcome = outcome_undefined},
    {.name = "P",    .classes = "126-137, 144, 145",    .legal = rule_always, .outcome = outcome_pcd},
    {.name = "V",    .classes = "2, 4, 8, 11, 12, 14, 18, 92", .legal = rule_v, .outcome = outcome_plain},
    {.name = "D0",   .classes = "0",                     .legal = rule_d0,   .outcome = outcome_plain},
    {.name = "C1",   .classes = "1, 3, 7",               .legal = rule_c1,   .outcome = outcome_plain},
    {.name = "C3",   .classes = "5, 6",                  .legal = rule_c3,   .outcome = outcome_plain},
    {.name = "C4",   .classes = "9, 10",                 .legal = rule_c4,   .outcome = outcome_plain},
    {.name = "C5",   .classes = "13",                    .legal = rule_c5,   .outcome = outcome_plain},
    {.name = "C6",   .classes = "15, 16, 17",            .legal = rule_c6,   .outcome = outcome_plain},
    {.name = "C7",   .classes = "19",                    .legal = rule_c7,   .outcome = outcome_plain},
    {.name = "C8",   .classes = "20",                    .legal = rule_c8,   .outcome = outcome_plain},
    {.name = "C9",   .classes = "21",                    .legal = rule_c9,   .outcome = outcome_plain},
    {.name = "M",    .classes = "62, 63, 64, 68",        .legal = rule_m,    .outcome = outcome_plain},
    {.name = "E34",  .classes = "26, 27, 44, 45, 205",   .legal = rule_e34,  .outcome = outcome_plain},
    {.name = "E30",  .classes = "73, 74",                .legal = rule_e30,  .outcome = outcome_plain},
    {.name = "W34",  .classes = "65, 66, 79, 80",        .legal = rule_w34,  .outcome = outcome_plain},
    {.name = "B",    .classes = "32-35, 40-43, 50-53, 58-61", .legal = rule_b, .outcome = outcome_plain},
    {.name = "B30",  .classes = "36, 37, 54, 55",        .legal = rule_b30,  .outcome = outcome_plain},
    {.name = "B34",  .classes = "38, 39, 56, 57",        .legal = rule_b34,  .outcome = outcome_plain},
    {.name = "BR",   .classes = "28-31, 46-49",          .legal = rule_br,   .outcome = outcome_plain},
    {.name = "R8",   .classes = "67, 71, 86",            .legal = rule_r8,   .outcome = outcome_plain},
    {.name = "R0",   .classes = "70",                    .legal = rule_r0,   .outcome = outcome_plain},
    {.name = "R0E",  .classes = "69",                    .legal = rule_r0e,  .outcome = outcome_plain},
    {.name = "R8C",  .classes = "72",                    .legal = rule_r8c,  .outcome = outcome_plain},
    {.name = "R8C4", .classes = "85",                    .legal = rule_r8c4, .outcome = outcome_plain},
    {.name = "T",    .classes = "89, 90",                .legal = rule_t,    .outcome = outcome_plain},
    {.name = "N",    .classes = "109",                   .legal = rule_n,    .outcome = outcome_plain},
    {.name = "S01",  .classes = "172, 194, 196, 198",    .legal = rule_s01,  .outcome = outcome_plain},
    {.name = "S2",   .classes = "193, 195, 197, 199",    .legal = rule_s2,   .outcome = outcome_plain},
};
// clang-format on

constexpr int rule_count = int(sizeof insn_rules / sizeof insn_rules[0]);

// The rule of every class; 0xff where the rule table left a class out or
// listed it twice (rejected below).
constexpr std::array<uint8_t, insn_class_count> make_class_rules() {
    std::array<uint8_t, insn_class_count> rules{};
    // Counts how often each class is named. Without it an omitted class would keep the initial 0
    // and silently take the first row's rule.
    std::array<int, insn_class_count> seen{};
    for (int r = 0; r < rule_count; r++) {
        bool ok = for_each_in_list(insn_rules[r].classes, [&](uint32_t c) {
            if (c >= uint32_t(insn_class_count)) return false;
            rules[c] = uint8_t(r);
            seen[c]++;
            return true;
        });
        // A malformed list or a class number out of range spoils the whole map, so the
        // compile-time check below fails instead of accepting a partial one.
        if (!ok) {
            rules.fill(0xff);
            return rules;
        }
    }
    for (int c = 0; c < insn_class_count; c++)
        if (seen[c] != 1) rules[c] = 0xff;
    return rules;
}

constexpr std::array<uint8_t, insn_class_count> class_rules = make_class_rules();

constexpr bool every_class_has_one_rule() {
    for (uint8_t r : class_rules)
        if (r >= rule_count) return false;
    return true;
}
// This is what lets the lookups below index insn_rules with class_rules[c] without testing for
// 0xff.
static_assert(every_class_has_one_rule(), "the rule table must name every class exactly once");

} // namespace

// Any byte with bit 7 set counts as writing; the others are looked up. Bits above 7 are ignored.
bool insn_alu_writes(uint32_t alu_byte) {
    return (alu_byte & 0x80) || alu_writes_table[alu_byte & 0x7f];
}

bool insn_alu_logical(uint32_t alu_byte) {
    return !(alu_byte & 0x80) && alu_logical_table[alu_byte & 0x7f];
}

// Returns null for a class outside the map, otherwise a string literal from the rule table that
// the caller must not free.
const char *insn_rule_name(insn_class c) {
    if (c < 0 || c >= insn_class_count) return nullptr;
    return insn_rules[class_rules[c]].name;
}

// Splits the opcode into fields once, finds the class's row and lets its outcome decide; the row's
// function is called only for plain outcomes. omr matters only to the PC-relative row.
insn_check core_insn_check(uint32_t opcode, uint32_t derivative, uint32_t omr, int mode) {
    (void)derivative; // no mode-0 rule differs between device types
    (void)mode;       // every caller checks in mode 0
    uint32_t w = opcode & 0xffffff;
    // The class is taken from the unmodified opcode, before bit 3 may be forced, so that change
    // affects the rules but not the choice of rule.
    insn_class c = core_insn_class(w);
    // ALU operation $15 (maxm a,b) writes b whatever bit 3 says.
    if ((w & 0xff) == 0x15 && insn_class_has_alu_byte(c)) w |= 0x08;

    rule_fields f{};
    f.w = w;
    f.alu = w & 0xff;
    f.m = (w >> 8) & 0xffff;
    f.ea = (w >> 8) & 0x3f;
    f.bit = w & 0x1f;
    f.d = w & 0x08;
    // After the forced bit, operation 0x15 arrives here as 0x1d. Both bytes are listed as writing
    // and neither as logical, so the flags come out the same.
    f.writes = insn_alu_writes(f.alu);
    f.logical = insn_alu_logical(f.alu);
    f.alu_ok = f.alu != 0x0c;
    f.bit14 = w & 0x4000;
    f.bit15 = w & 0x8000;

    const insn_rule_row &rule = insn_rules[class_rules[c]];
    switch (rule.outcome) {
    case outcome_undefined:
        return insn_check_undefined;
    case outcome_pcd:
        return (omr & omr_pcd) ? insn_check_pcd : insn_check_legal;
    default:
        return rule.legal(f) ? insn_check_legal : insn_check_illegal;
    }
}
