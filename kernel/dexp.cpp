// The assembler-syntax expression evaluator: the entries, the precedence
// loop, primaries (memory references, registers, symbols, "*", numbers and
// floating constants) and the range-checking entries of the assembler.
// The operators themselves are in dexp_ops.cpp.
#include "kernel/dexp.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kernel/dexp_internal.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_tokens.h"
#include "kernel/mem_store.h"

// Text at sv_optr becomes a dexp_value by recursive descent: dexp_eval calls eval_text, which
// reads a primary and lets dexp_parse_binary fold operators onto it by precedence, and the last
// entries check the range of the result. dexp_mode is shared by the helpers and has to be set
// before they run. While a recording is active, the parser also logs its steps in postfix order;
// dexp_code_run replays them on a stack without the text, and dexp_code_first_true searches a
// register-against-number comparison for the first value that makes it true. A null result means
// failure.
char *sv_optr;
uint32_t dexp_mode;
int dexp_tb_line_count;
uint32_t dexp_location;

namespace {
// Values given back, kept for the next evaluations: a breakpoint's
// condition is evaluated in every cycle of a run and takes and gives back a
// few values each time.
constexpr int dexp_kept_max = 32;
dexp_value *dexp_kept[dexp_kept_max];
int dexp_kept_count = 0;
} // namespace

dexp_value *dexp_new() {
    // (The allocation-failure hooks see every allocation: none is taken
    // from the kept values while they are set.)
    dexp_value *v = dexp_kept_count && !dsp_alloc_fail_count
                        ? dexp_kept[--dexp_kept_count]
                        : static_cast<dexp_value *>(dsp_alloc(sizeof(dexp_value), 1));
    // A kept value still holds its last contents, so it is cleared just like a fresh one. Callers
    // that set no flags get a one-word integer.
    if (v) {
        *v = dexp_value{};
        v->flags = dexp_integer | dexp_one_word;
    }
    return v;
}

// The caller gives up ownership here. A kept value stays allocated and may be handed out by the
// very next dexp_new, so no pointer to it may be used or freed again. Values beyond the first 32
// kept go back to the allocator.
void dexp_free(dexp_value *v) {
    if (!v) return;
    if (dexp_kept_count < dexp_kept_max)
        dexp_kept[dexp_kept_count++] = v;
    else
        dsp_free(v);
}

// ---- recorded evaluations ----

enum code_kind : int32_t {
    // The steps work on a stack of values: code_number and code_register push one, code_operator
    // replaces the top two by its result, and the others replace the top one.
    code_number,
    code_register,
    code_memory, // the address is the value on top
    code_negate,
    code_complement,
    code_not,
    code_operator,
};

// A request for one recording: dexp_eval takes the pointer and sets this back to null, so it must
// be set anew for each evaluation that is to be recorded.
dexp_code *dexp_recording;
// The form the evaluation in progress records into (nullptr: none).
static dexp_code *recording;

// Callers record a step after its operands have been parsed, which gives postfix order: "$2+$3"
// becomes number, number, operator. The form's state is 0 while it can still be recorded, 1 when
// complete and -1 when it cannot be kept. A form that runs out of steps goes to -1 and later steps
// are ignored, so a truncated form never becomes ready.
static void record(int32_t kind, int32_t arg = 0, int32_t reg = 0, int32_t tb_line = 0,
                   const dexp_value *value = nullptr) {
    dexp_code *c = recording;
    if (!c || c->state != 0) return;
    if (c->count >= dexp_code_max) {
        c->state = -1;
        return;
    }
    dexp_code_step &s = c->steps[c->count++];
    s.kind = kind;
    s.arg = arg;
    s.reg = reg;
    s.tb_line = tb_line;
    s.value = value ? *value : dexp_value{};
}

// The expression reads something a recording cannot keep.
static void spoil_recording() {
    if (recording && recording->state == 0) recording->state = -1;
}

static void skip_blanks() {
    while (*sv_optr == ' ' || *sv_optr == '\t')
        sv_optr++;
}

static bool is_name_start(char c) {
    return isalpha(static_cast<unsigned char>(c)) || c == '_';
}
static bool is_name_char(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// ---- numbers ----

static dexp_value *parse_float(const char *start) {
    const char *p = start;
    while (isdigit(static_cast<unsigned char>(*p)))
        p++;
    if (*p == '.') {
        p++;
        while (isdigit(static_cast<unsigned char>(*p)))
            p++;
    }
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        if (*q == '+' || *q == '-') q++;
        // The exponent is taken only when a digit follows the letter and its optional sign. In
        // "1e+" the number ends at "1" and the rest stays unread.
        if (isdigit(static_cast<unsigned char>(*q))) {
            while (isdigit(static_cast<unsigned char>(*q)))
                q++;
            p = q;
        }
    }
    char buf[128];
    size_t n = static_cast<size_t>(p - start);
    if (n == 0 || n >= sizeof buf) {
        dexp_error("Invalid expression");
        return nullptr;
    }
    memcpy(buf, start, n);
    buf[n] = 0;
    dexp_value *v = dexp_new();
    if (!v) return nullptr;
    v->fval = strtod(buf, nullptr);
    v->flags = dexp_floating | dexp_three_words;
    sv_optr = const_cast<char *>(p);
    return v;
}

// Stores the digits' value and marks the word count by the digit bits.
static void set_words_by_bits(dexp_value *v, unsigned __int128 acc, int digit_bits) {
    dexp_from_wide(dexp_mode, v, static_cast<__int128>(acc));
    int w = dexp_word_bits(dexp_mode);
    uint32_t count = digit_bits > 2 * w ? dexp_three_words
                     : digit_bits > w   ? dexp_two_words
                                        : dexp_one_word;
    v->flags = dexp_integer | count;
}

// Binary or hexadecimal digits at p; returns the end or nullptr for none.
static const char *scan_digits(const char *p, int base, unsigned __int128 *acc, int *bits) {
    const char *start = p;
    int per = base == 2 ? 1 : 4;
    for (;; p++) {
        int d;
        char c = *p;
        if (base == 2 && (c == '0' || c == '1'))
            d = c - '0';
        else if (base == 16 && isxdigit(static_cast<unsigned char>(c)))
            d = isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(c) - 'a' + 10);
        else
            break;
        *acc = (*acc << per) | static_cast<unsigned>(d);
        *bits += per;
    }
    return p == start ? nullptr : p;
}

// A prefix of "%", "$" or "`" selects binary, hexadecimal or decimal; without one the default
// radix decides (0 binary, 3 hexadecimal, 1, 2 and 4 decimal). The blocks are tried in that order,
// and one that finds no digits of its kind can fall through to the next. sv_optr moves only once a
// constant has been accepted.
static dexp_value *parse_number() {
    char *p = sv_optr;
    char c = *p;
    // Letters may name a symbol a later load brings.
    if (is_name_start(c)) spoil_recording();
    int radix = devlink->default_radix();
    unsigned __int128 acc = 0;
    int bits = 0;

    if (c == '%' || radix == 0) {
        if (*p == '%') p++;
        if (*p == '0' || *p == '1') {
            const char *start = p;
            const char *end = scan_digits(p, 2, &acc, &bits);
            // A single point after unprefixed digits makes the text a floating constant, so it is
            // read again from its start in decimal: "10.5" is ten and a half even in binary radix.
            // Two points are left alone for the caller, and so is a point after a prefixed number.
            if (*end == '.' && end[1] != '.' && c != '%') return parse_float(start);
            dexp_value *v = dexp_new();
            if (!v) return nullptr;
            set_words_by_bits(v, acc, bits);
            sv_optr = const_cast<char *>(end);
            return v;
        }
    }
    if (c == '$' || radix == 3) {
        if (*p == '$') p++;
        const char *start = p;
        const char *end = scan_digits(p, 16, &acc, &bits);
        if (end) {
            if (*end == '.' && end[1] != '.' && c != '$') return parse_float(start);
            dexp_value *v = dexp_new();
            if (!v) return nullptr;
            set_words_by_bits(v, acc, bits);
            sv_optr = const_cast<char *>(end);
            return v;
        }
        if (*p == '.' && c != '$' && isdigit(static_cast<unsigned char>(p[1])))
            return parse_float(p);
        // With hexadecimal as the default radix, a "`" constant also enters this block and finds
        // no hex digit. It must go on to the decimal block instead of ending in the error.
        if (c != '`') {
            dexp_error("Hex constant expected");
            return nullptr;
        }
    }
    if (c == '`' || radix == 1 || radix == 2 || radix == 4) {
        if (*p == '`') p++;
        if (isdigit(static_cast<unsigned char>(*p))) {
            const char *start = p;
            while (isdigit(static_cast<unsigned char>(*p)))
                acc = acc * 10 + static_cast<unsigned>(*p++ - '0');
            if ((*p == '.' && p[1] != '.') || *p == 'e') return parse_float(start);
            dexp_value *v = dexp_new();
            if (!v) return nullptr;
            dexp_from_wide(dexp_mode, v, static_cast<__int128>(acc));
            // Decimal digits have no fixed width in bits, so here the value itself decides: the
            // highest nonzero word gives the count.
            uint32_t count = v->ext ? dexp_three_words : v->mid ? dexp_two_words : dexp_one_word;
            v->flags = dexp_integer | count;
            sv_optr = p;
            return v;
        }
    }
    if (*p == '.' && isdigit(static_cast<unsigned char>(p[1]))) return parse_float(p);
    dexp_error("Invalid expression");
    return nullptr;
}

// ---- primaries ----

// Converts a value read from a fractional display to floating.
static void make_fractional(dexp_value *v, uint32_t width_word) {
    dexp_as_double(dexp_mode, v);
    // The flags are rebuilt from nothing, which drops dexp_integer; otherwise the value would
    // count as both integer and floating.
    v->flags = (width_word & 0xFF400003u) | dexp_mem_ref | dexp_floating;
}

// The word at the address `a` holds in a region; `a` becomes the value,
// or is freed when the read failed (nullptr).
static dexp_value *memory_value(int found, dexp_value *a) {
    const devlink_region *reg = devlink->region_at(found);
    // The address has to be read out before `a` is cleared, since the same object carries the
    // result. Bits outside the region's mask are dropped without an error.
    uint32_t addr = dexp_value_word(a) & reg->addr_mask;
    if (dexp_mode & dmode_ref16) addr &= 0xffff;
    *a = dexp_value{};
    // A two-word space (l, li) gives its Y word as the low word and its X
    // word as the middle word: the pair X:Y as one value.
    uint32_t words[2] = {0, 0};
    if (!devlink->mem_read(reg->space, addr, words)) {
        // A word that could not be read is no value.  The read reported
        // why; no older message may stand for it.
        cmd_set_error(nullptr);
        dexp_free(a);
        return nullptr;
    }
    a->low = words[0];
    a->flags = (reg->value_width & 0xFF400003u) | dexp_mem_ref | dexp_integer;
    if (a->flags & dexp_two_words) a->mid = words[1];
    a->addr = addr;
    a->space = reg->space;
    a->region = static_cast<int16_t>(found);
    // The display format of the address decides the type: a word shown as a fraction enters the
    // expression as a floating value, so the same expression can give another result after a
    // format change.
    if (devlink->display_format(found, addr) == 2) make_fractional(a, reg->value_width);
    return a;
}

// "space:address" when the text starts with the name of a memory region.
static dexp_value *try_memory_ref(bool *matched) {
    *matched = false;
    const char *s = sv_optr;
    int colon = 0;
    // The colon must be among the first five characters, so a region name has one to four letters.
    // A prefix that names no region, as "reg:" may, leaves `matched` false and the text untouched
    // for the next parser.
    for (int i = 0; i < 5 && s[i]; i++)
        if (s[i] == ':') {
            colon = i;
            break;
        }
    if (colon < 1) return nullptr;
    int count = devlink->region_count();
    int found = -1;
    for (int r = 0; r < count; r++) {
        const devlink_region *reg = devlink->region_at(r);
        if (strlen(reg->name) == static_cast<size_t>(colon) &&
            strncasecmp(reg->name, s, static_cast<size_t>(colon)) == 0) {
            found = r;
            break;
        }
    }
    if (found < 0) return nullptr;
    *matched = true;
    sv_optr += colon + 1;
    // The address is a single primary, so "x:$10+1" adds 1 to the word at $10, while "x:($10+1)"
    // reads the word at $11. Once a region name has matched, a failure here is final: `matched`
    // stays true and the caller tries nothing else.
    dexp_value *a = dexp_parse_primary();
    if (!a) return nullptr;
    record(code_memory, found);
    return memory_value(found, a);
}

// A register's value as an expression reads it, from the register's words.
static dexp_value *register_value_of(int group, int reg, const uint32_t *words) {
    dexp_value *v = dexp_new();
    if (!v) return nullptr;
    v->low = words[0];
    v->mid = words[1];
    v->ext = words[2];
    uint32_t attr = devlink->reg_attr(group, reg);
    v->flags = (attr & 0xFFFC0007u) | dexp_integer;
    if ((dexp_mode & (dmode_words16 | dmode_words24)) && (attr & 0x1) && (attr & 0x2000000)) {
        v->flags = 0x2000002u | dexp_integer;
        dexp_normalise(dexp_mode, v);
    }
    uint32_t rflags = devlink->reg_flags(group, reg);
    if (rflags & 0x2000000) {
        v->flags |= dexp_truth;
    } else if (rflags & 0x2000) {
        dexp_as_double(dexp_mode, v);
        v->flags |= dexp_floating;
        v->flags &= ~static_cast<uint32_t>(dexp_integer);
    }
    return v;
}

// A register's value as an expression reads it; nullptr when the read failed.
static dexp_value *register_value(int group, int reg, int tb_line) {
    uint32_t words[3] = {0, 0, 0};
    if (!devlink->reg_read(group, reg, words)) {
        cmd_set_error(nullptr); // the read reported why
        return nullptr;
    }
    dexp_value *v = register_value_of(group, reg, words);
    // This only notes that the register was read, it does not count reads. The recorded step
    // carries tb_line so that a replay sets the note as well.
    if (v && tb_line) dexp_tb_line_count = 1;
    return v;
}

// A register of the current device; *state: 0 not a register, 1 value, -1 error.
static dexp_value *try_register(int *state) {
    *state = 0;
    if (dexp_mode & dmode_no_regs) return nullptr;
    const char *p = sv_optr;
    bool forced = strncasecmp(p, "reg:", 4) == 0;
    if (forced) p += 4;
    char name[64];
    size_t n = 0;
    if (is_name_start(*p)) {
        while (is_name_char(p[n]) && n < sizeof name - 1) {
            name[n] = p[n];
            n++;
        }
    }
    name[n] = 0;
    int group = 0, reg = 0;
    // The loop above stops at 63 characters, so a name character still standing at p[n] means the
    // name is too long; it is refused rather than looked up cut short. Without the "reg:" prefix a
    // miss is no error, because the text may still be a symbol or a number.
    if (n == 0 || is_name_char(p[n]) || !devlink->reg_find(name, &group, &reg)) {
        if (forced) {
            *state = -1;
            dexp_error("Invalid register name");
        }
        return nullptr;
    }
    int tb_line = strcasecmp(name, "tb_line_count") == 0;
    dexp_value *v = register_value(group, reg, tb_line);
    if (!v) {
        *state = -1;
        return nullptr;
    }
    record(code_register, group, reg, tb_line);
    *state = 1;
    sv_optr = const_cast<char *>(p + n);
    return v;
}

// A program symbol or a source line; *state as for try_register.
static dexp_value *try_symbol(int *state) {
    *state = 0;
    const char *p = sv_optr;
    bool at = *p == '@';
    if (!at && !(devlink->has_debug_info() && is_name_start(*p))) return nullptr;
    char name[256];
    size_t n = 0;
    const char *q = p;
    if (at) name[n++] = *q++;
    while (n < sizeof name - 1 &&
           (isalnum(static_cast<unsigned char>(*q)) || *q == '_' || (*q == '.' && q[1] != '.'))) {
        name[n++] = *q++;
    }
    if (*q == '@' && n < sizeof name - 1) {
        name[n++] = *q++;
        while (n < sizeof name - 1 && (isalnum(static_cast<unsigned char>(*q)) || *q == '_'))
            name[n++] = *q++;
    }
    name[n] = 0;
    dexp_value *v = dexp_new();
    if (!v) {
        *state = -1;
        return nullptr;
    }
    // A lone leading "@" only forces the symbol lookup and is dropped: "@main" looks for "main".
    // With a second "@" the text is passed whole. The line lookup gets the full text in both
    // cases.
    const char *lookup = at && name[1] != 0 && !strchr(name + 1, '@') ? name + 1 : name;
    // On a miss sv_optr has not moved and the state stays 0, so a word such as "abc" can still be
    // read as a hexadecimal number.
    if (!devlink->symbol_find(lookup, v) && !devlink->line_find(name, v)) {
        dexp_free(v);
        return nullptr;
    }
    sv_optr = const_cast<char *>(q);
    *state = 1;
    int w = dexp_word_bits(dexp_mode);
    if (v->space == 4) {
        uint32_t value = v->addr;
        *v = dexp_value{};
        v->low = value;
        // A symbol in this space is a plain number, with its value in `addr`. If it fits one word
        // and that word's top bit is set, the upper words are filled with ones to make it
        // negative: with 16-bit words $8000 is extended, while $18000 exceeds the word mask and is
        // split into words by dexp_normalise.
        if (w < 32 && value <= dexp_word_mask(dexp_mode) && (value >> (w - 1)) & 1) {
            v->mid = dexp_word_mask(dexp_mode);
            v->ext = dexp_ext_mask(dexp_mode);
        } else {
            dexp_normalise(dexp_mode, v);
        }
        v->flags = (dexp_mode & 0x16100000u) | dexp_integer | dexp_one_word;
        return v;
    }
    uint32_t addr = v->addr;
    int32_t space = v->space;
    int region = devlink->region_find(space, addr);
    // A sign directly after the name belongs to the address, so the sum stays a memory reference
    // and is checked against the region. After a blank the sign is left to dexp_parse_binary as an
    // ordinary operator. The offset is one primary; operators after it apply to the sum.
    if (*sv_optr == '+' || *sv_optr == '-') {
        char sign = *sv_optr++;
        dexp_value *off = dexp_parse_primary();
        if (!off) {
            dexp_free(v);
            *state = -1;
            dexp_error("Address offset expected");
            return nullptr;
        }
        uint32_t o = dexp_value_word(off);
        dexp_free(off);
        addr = sign == '+' ? addr + o : addr - o;
    }
    const devlink_region *reg = devlink->region_at(region);
    uint32_t outside = addr & ~reg->addr_mask;
    // The bits outside the mask must be all zeros or all ones, which lets a small negative address
    // through: with a mask of $FFFF, $FFFFFFFE passes and $10000 is refused.
    if (outside != 0 && outside != ~reg->addr_mask) {
        dexp_free(v);
        *state = -1;
        dexp_error("Address too large");
        return nullptr;
    }
    *v = dexp_value{};
    v->low = v->addr = addr;
    v->space = space;
    v->region = static_cast<int16_t>(region);
    v->flags = (reg->value_width & 0xFF400003u) | dexp_mem_ref | dexp_integer;
    return v;
}

static void logical_not(dexp_value *v) {
    bool t = dexp_truth_of(dexp_mode, v);
    *v = dexp_value{};
    v->low = t ? 0 : 1;
    v->flags = 0x2101;
}

// Unary operators call this method again and not the expression parser, so they bind tighter than
// any binary operator: "-$2+$3" negates 2 and then adds 3. Parentheses need no recorded step,
// because postfix order already holds the grouping.
dexp_value *dexp_parse_primary() {
    skip_blanks();
    char c = *sv_optr;
    dexp_value *v;
    switch (c) {
    case '+':
        sv_optr++;
        return dexp_parse_primary();
    case '-':
        sv_optr++;
        v = dexp_parse_primary();
        if (v) {
            record(code_negate);
            dexp_negate(dexp_mode, v);
        }
        return v;
    case '~':
        sv_optr++;
        v = dexp_parse_primary();
        if (v) record(code_complement);
        if (v && !dexp_complement(dexp_mode, v)) {
            dexp_free(v);
            return nullptr;
        }
        return v;
    case '!':
        sv_optr++;
        v = dexp_parse_primary();
        if (v) {
            record(code_not);
            logical_not(v);
        }
        return v;
    case '(':
        sv_optr++;
        v = dexp_parse_expr();
        if (!v) return nullptr;
        skip_blanks();
        if (*sv_optr != ')') {
            dexp_free(v);
            dexp_error("Missing ')' in expression");
            return nullptr;
        }
        sv_optr++;
        return v;
    default:
        break;
    }
    bool matched;
    // The order of these tries settles ambiguous text: a name the device knows as a register wins
    // over a symbol, and both win over hexadecimal digits. A nonzero state or `matched` ends the
    // search even when v is null, so the first error reported stands.
    v = try_memory_ref(&matched);
    if (matched) return v;
    int state;
    v = try_register(&state);
    if (state) return v;
    v = try_symbol(&state);
    if (state) {
        spoil_recording();
        return v;
    }
    if (c == '*') {
        // The location can differ at the next evaluation, so a recorded form must not freeze it as
        // a number. "*" means the location only where an operand is due; between operands it is
        // read by dexp_scan_operator.
        spoil_recording();
        sv_optr++;
        v = dexp_new();
        if (v) v->low = dexp_location;
        return v;
    }
    v = parse_number();
    if (v) record(code_number, 0, 0, 0, v);
    return v;
}

// Lower levels bind tighter, and an operator at or above `limit` is put back for the caller. The
// right side is parsed with the operator's own level as limit, so it takes in only tighter
// operators and equal ones group to the left. With levels 5 and 3, "a op5 b op3 c" applies op3
// first. `left` is owned here and is freed on every failure.
dexp_value *dexp_parse_binary(dexp_value *left, int limit) {
    while (left) {
        char *save = sv_optr;
        int op = dexp_scan_operator();
        if (op < 0 || dexp_operator_precedence(op) >= limit) {
            sv_optr = save;
            return left;
        }
        dexp_value *right = dexp_parse_primary();
        if (!right) {
            dexp_free(left);
            return nullptr;
        }
        right = dexp_parse_binary(right, dexp_operator_precedence(op));
        if (!right) {
            dexp_free(left);
            return nullptr;
        }
        record(code_operator, op);
        // dexp_apply takes over both operands, so nothing is freed here even when it fails; a null
        // result ends the loop.
        left = dexp_apply(dexp_mode, op, left, right);
    }
    return nullptr;
}

dexp_value *dexp_parse_expr() {
    dexp_value *v = dexp_parse_primary();
    if (!v) return nullptr;
    return dexp_parse_binary(v, dexp_loosest_level + 1);
}

// ---- entries ----

static dexp_value *eval_text(uint32_t mode) {
    dexp_mode = mode;
    if (!sv_optr) {
        dexp_error("sv_optr pointing to NULL address");
        return nullptr;
    }
    skip_blanks();
    if (*sv_optr == 0) {
        dexp_error("Missing expression");
        return nullptr;
    }
    dexp_value *v = dexp_parse_expr();
    if (!v) return nullptr;
    skip_blanks();
    char c = *sv_optr;
    // These characters end an expression inside a larger command. sv_optr is left on them so that
    // the caller can go on from there.
    if (c != 0 && c != ',' && c != ')' && c != ';') {
        dexp_free(v);
        dexp_error("Extra characters beyond expression");
        return nullptr;
    }
    return v;
}

dexp_value *dexp_eval(uint32_t mode) {
    // A recording is made by this evaluation only, not by the ones it
    // may start on its way.
    dexp_code *outer = recording;
    recording = dexp_recording;
    dexp_recording = nullptr;
    dexp_code *c = recording;
    // A form left at state 0 by a failed evaluation starts over here, or its old steps would stand
    // before the new ones.
    if (c && c->state == 0) c->count = 0;
    dexp_value *v = eval_text(mode);
    if (c && c->state == 0 && v) {
        c->state = 1;
        c->mode = mode;
        c->radix = devlink->default_radix();
    }
    recording = outer;
    return v;
}

// Recorded numbers are already converted, so they hold only for the mode and radix they were read
// with: an unprefixed "10" is 16 under radix 3 but 10 under radix 1. When either has changed, the
// text has to be evaluated again.
bool dexp_code_ready(const dexp_code *code, uint32_t mode) {
    return code->state == 1 && code->mode == mode && code->radix == devlink->default_radix();
}

dexp_value *dexp_code_run(const dexp_code *code) {
    dexp_mode = code->mode;
    // The stack cannot overflow, since a step pushes at most one value and record stops at
    // dexp_code_max steps. "-$2+$3" runs as number, negate, number, operator, with depths 1, 1, 2,
    // 1.
    dexp_value *stack[dexp_code_max];
    int n = 0;
    for (int i = 0; i < code->count; i++) {
        const dexp_code_step &s = code->steps[i];
        dexp_value *v = nullptr;
        switch (s.kind) {
        case code_number:
            v = dexp_new();
            if (v) *v = s.value;
            break;
        case code_register:
            v = register_value(s.arg, s.reg, s.tb_line);
            break;
        case code_memory:
            if (n < 1) break;
            v = memory_value(s.arg, stack[--n]);
            break;
        case code_negate:
            if (n < 1) break;
            v = stack[--n];
            dexp_negate(dexp_mode, v);
            break;
        case code_complement:
            if (n < 1) break;
            v = stack[--n];
            if (!dexp_complement(dexp_mode, v)) {
                dexp_free(v);
                v = nullptr;
            }
            break;
        case code_not:
            if (n < 1) break;
            v = stack[--n];
            logical_not(v);
            break;
        case code_operator:
            if (n < 2) break;
            n -= 2;
            v = dexp_apply(dexp_mode, s.arg, stack[n], stack[n + 1]);
            break;
        default:
            break;
        }
        // A failing step has already popped and given up its operands, so only the values below
        // them remain to be freed.
        if (!v) {
            while (n > 0)
                dexp_free(stack[--n]);
            return nullptr;
        }
        stack[n++] = v;
    }
    if (n == 1) return stack[0];
    while (n > 0)
        dexp_free(stack[--n]);
    return nullptr;
}

namespace {

// The steps of a relation form: which one reads the register, and the
// comparison as seen from the register (the number written first turns it
// round: "$40<=cyc" is "cyc>=$40").
struct relation_form {
    int reg_step, number_step;
    int op;
};

bool relation_of(const dexp_code *code, relation_form *out) {
    if (code->state != 1 || code->count != 3 || (code->mode & dmode_float_target)) return false;
    const dexp_code_step *s = code->steps;
    if (s[2].kind != code_operator || s[2].arg < dop_lt || s[2].arg > dop_ne) return false;
    int op = s[2].arg;
    if (s[0].kind == code_register && s[1].kind == code_number) {
        *out = {0, 1, op};
    } else if (s[0].kind == code_number && s[1].kind == code_register) {
        // Indexed by the operator's distance from dop_lt, so the table must keep the order of the
        // dop_ constants from dop_lt to dop_ne. Equality and inequality stay as they are when the
        // sides change places.
        static constexpr int turned[] = {dop_gt, dop_lt, dop_ge, dop_le, dop_eq, dop_ne};
        *out = {1, 0, turned[op - dop_lt]};
    } else {
        return false;
    }
    const dexp_code_step &reg = s[out->reg_step], &num = s[out->number_step];
    return !reg.tb_line && (num.value.flags & dexp_integer) && !(num.value.flags & dexp_floating);
}

// The register against the number with `op` (as the form holds it now):
// 1 true, 0 false, -1 the evaluation failed.
int relation_at(const dexp_code *code, const relation_form &f, int op) {
    const dexp_code_step &reg = code->steps[f.reg_step];
    // Both values are made anew for each comparison because dexp_apply consumes them; the recorded
    // number has to stay intact for the next probe.
    dexp_value *a = register_value(reg.arg, reg.reg, 0);
    if (!a) return -1;
    if (!(a->flags & dexp_integer) || (a->flags & dexp_floating)) {
        dexp_free(a);
        return -1;
    }
    dexp_value *b = dexp_new();
    if (!b) {
        dexp_free(a);
        return -1;
    }
    *b = code->steps[f.number_step].value;
    dexp_value *r = dexp_apply(code->mode, op, a, b);
    if (!r) return -1;
    const int t = dexp_truth_of(code->mode, r) ? 1 : 0;
    dexp_free(r);
    return t;
}

// The first value v in [from, to] for which `holds` is true, given that it
// is false up to some value and true from there on; to + 1 when none is.
template <typename F> uint64_t first_from(uint64_t from, uint64_t to, F holds) {
    uint64_t lo = from, hi = to + 1; // the answer lies in [lo, hi]
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        const int t = holds(uint32_t(mid));
        if (t < 0) return ~uint64_t(0);
        if (t)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

bool dexp_code_relation(const dexp_code *code, int32_t *group, int32_t *reg) {
    relation_form f;
    if (!relation_of(code, &f)) return false;
    *group = code->steps[f.reg_step].arg;
    *reg = code->steps[f.reg_step].reg;
    return true;
}

// Returns false when the form is no plain relation, a probe fails or the final check disagrees;
// *first counts only on true, where 2^32 means the relation never holds from `from` on. Probes
// overwrite the register through `put` and the last value stays, so a caller that needs the old
// one must save it.
bool dexp_code_first_true(const dexp_code *code, void (*put)(uint32_t), uint32_t from, uint64_t *first) {
    relation_form f;
    if (!relation_of(code, &f)) return false;
    const uint32_t mode = dexp_mode;
    // The register reads below convert by the global mode, so it must match the recorded one
    // during the search and is set back at the end.
    dexp_mode = code->mode;
    // The register's value against the number rises with the value: below
    // it on [from, ge), equal on [ge, gt), above on [gt, end].
    constexpr uint64_t end = 0xffffffffu, none = end + 1;
    auto at = [&](int op) {
        return [code, &f, put, op](uint32_t v) {
            put(v);
            return relation_at(code, f, op);
        };
    };
    const uint64_t ge = first_from(from, end, at(dop_ge));
    const uint64_t gt = ge > end ? ge : first_from(ge, end, at(dop_gt));
    bool ok = ge != ~uint64_t(0) && gt != ~uint64_t(0);
    uint64_t t = none;
    // The two borders answer every operator. For a register against $40, starting at $10, `ge` is
    // $40 and `gt` is $41: "<" and "!=" hold at once at $10, "==" first at $40 and ">" at $41.
    // Starting at $40, "<" never holds and "!=" first holds at $41.
    switch (f.op) {
    case dop_lt:
        t = ge > from ? from : none;
        break;
    case dop_le:
        t = gt > from ? from : none;
        break;
    case dop_gt:
        t = gt;
        break;
    case dop_ge:
        t = ge;
        break;
    case dop_eq:
        t = ge < gt ? ge : none;
        break;
    default: // dop_ne
        t = ge > from ? from : gt;
        break;
    }
    // The form itself, run as the halt check runs it, agrees: false at
    // `from` when it becomes true later, true where it becomes true.
    auto form_at = [&](uint64_t v) {
        put(uint32_t(v));
        dexp_value *r = dexp_code_run(code);
        if (!r) return -1;
        const int h = dexp_truth_of(code->mode, r) ? 1 : 0;
        dexp_free(r);
        return h;
    };
    // A failed run gives -1 and so fails either test. The second test is skipped when no value was
    // found.
    if (ok && t > from && form_at(from) != 0) ok = false;
    if (ok && t <= end && form_at(t) != 1) ok = false;
    dexp_mode = mode;
    *first = t;
    return ok;
}

uint32_t dexp_value_word(const dexp_value *v) {
    // Joins the low and middle words and ignores `ext`. With 16-bit words, middle $12 and low
    // $3456 give $123456; a negative value keeps its ones, as $FFFF and $FFFE give $FFFFFFFE.
    if (dexp_mode & dmode_words16) return v->low + (v->mid << 16);
    if (dexp_mode & dmode_words24) return v->low + (v->mid << 24);
    return v->low;
}

// Accepts a value that fits as unsigned or as negative: for the mask $FFFF0000 both $FFFE and
// $FFFFFFFE pass, while $12345 fails because only some of the masked bits are set.
static bool fits_mask(uint32_t value, uint32_t mask) {
    uint32_t outside = value & mask;
    return outside == 0 || outside == mask;
}

dexp_value *dexp_eval_masked(uint32_t mode, uint32_t mask) {
    dexp_value *v = dexp_eval(mode);
    if (!v) return nullptr;
    if (v->flags & dexp_floating) {
        dexp_free(v);
        dexp_error("Expression result must be integer");
        return nullptr;
    }
    // The caller's mask names the bits the result may use, so it is inverted for the test; the
    // masks in the two entries below already name the bits outside.
    if (!fits_mask(dexp_value_word(v), ~mask)) {
        dexp_free(v);
        dexp_error("Expression result too large");
        return nullptr;
    }
    return v;
}

// Reads a forcing prefix; `io` allows "<<".
static uint32_t scan_forcing(bool io) {
    if (!sv_optr) return 0;
    skip_blanks();
    // The double sign must be tested first, or "<<" would be taken as "<" with a stray "<" left at
    // the start of the expression.
    if (io && sv_optr[0] == '<' && sv_optr[1] == '<') {
        sv_optr += 2;
        return dexp_force_io_short;
    }
    if (sv_optr[0] == '<') {
        sv_optr++;
        return dexp_force_short;
    }
    if (sv_optr[0] == '>') {
        sv_optr++;
        return dexp_force_long;
    }
    return 0;
}

dexp_value *dexp_eval_address(uint32_t mode) {
    uint32_t force = scan_forcing(true);
    // The narrowest-first order is not by width but by test: the first mode bit found decides.
    // With none of them set the mask is 0 and any address passes.
    uint32_t mask = (mode & dmode_addr19)   ? 0xFFF80000u
                    : (mode & dmode_addr24) ? 0xFF000000u
                    : (mode & dmode_addr16) ? 0xFFFF0000u
                                            : 0;
    dexp_value *v = dexp_eval(mode);
    if (!v) return nullptr;
    if (v->flags & dexp_floating) {
        dexp_free(v);
        dexp_error("Expression result must be integer");
        return nullptr;
    }
    if (mask && !fits_mask(dexp_value_word(v), mask)) {
        dexp_free(v);
        dexp_error("Expression result too large");
        return nullptr;
    }
    v->flags |= force;
    return v;
}

dexp_value *dexp_eval_immediate(uint32_t mode) {
    uint32_t force = scan_forcing(false);
    uint32_t mask = (mode & dmode_words16) ? 0xFFFF0000u : (mode & dmode_words24) ? 0xFF000000u : 0;
    dexp_value *v = dexp_eval(mode);
    if (!v) return nullptr;
    // A floating result skips the range check, since the word mask says nothing about it. Without
    // a 16-bit or 24-bit word mode there is no limit either.
    if (!(v->flags & dexp_floating) && mask && !fits_mask(dexp_value_word(v), mask)) {
        dexp_free(v);
        dexp_error("Expression result too large");
        return nullptr;
    }
    v->flags |= force;
    return v;
}
