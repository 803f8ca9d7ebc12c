// Argument checkers for presence, the end of the line and keywords from
// fixed word lists (breakpoint actions, access kinds, radixes, file modes,
// reset modes, streams, condition codes and buses by the type's flags), and
// the two text helpers shared with the breakpoint code.
#include <cctype>
#include <cstring>
#include <iterator>

#include "kernel/cmd_args.h"
#include "kernel/cmd_args_internal.h"
#include "kernel/cmd_arg_names.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_tokens.h"

// Keyword checks go through cmd_arg_choice, which compares the token's work text with a word list,
// stores the matching index in values[p].first and marks the kind. A missing or unmatched token
// instead records a message and a column through arg_fail. For condition codes and buses the list
// is first picked from a table by the device type's flags, and the name getters pick from that
// same table. The text search helpers at the end return character positions, or -1 for no match.
void arg_fail(const char *msg, int col)
{
    cmd_set_error(msg);
    cmd_tok->error_col = col;
}

// The offset table has one entry past the last token, holding the end of the line: with 3 tokens,
// any p above 3 gives offsets[4].
int arg_col(int p)
{
    if (p < 1)
        return 0;
    if (p > cmd_tok->count)
        return cmd_tok->offsets[cmd_tok->count + 1];
    return cmd_tok->offsets[p];
}

void arg_set(int p, char kind)
{
    cmd_tok->kinds[p] = kind;
}

// The kind set here is provisional; a checker that goes on to accept the token replaces it. A
// missing token is reported at the end of the line, whatever p was.
int cmd_arg_present(int p)
{
    if (p < 1 || p > cmd_tok->count) {
        arg_fail("Need more parameters", arg_col(cmd_tok->count + 1));
        return 0;
    }
    arg_set(p, tk_present);
    return 1;
}

int cmd_arg_word(int p)
{
    if (!cmd_arg_present(p))
        return 0;
    arg_set(p, tk_word);
    return 1;
}

// Success means there is no token p. The slot test keeps the end mark inside the kinds array when
// the line fills it.
int cmd_expect_end(int p)
{
    if (p >= 1 && p <= cmd_tok->count) {
        arg_fail("Too many parameters", arg_col(p));
        return 0;
    }
    if (p >= 1 && p < cmd_tok_slots)
        arg_set(p, tk_end);
    return 1;
}

// Returns the index, so a match on the first word is 0 and failure is -1; test for >= 0, not for
// truth. The comparison is exact, including case. Since the index is what gets stored, reordering
// a word list changes the meaning of the parsed value.
int cmd_arg_choice(int p, const char *const *words, char kind, int count)
{
    if (!cmd_arg_present(p))
        return -1;
    const char *t = tok_work(p);
    for (int i = 0; i < count; i++)
        if (strcmp(words[i], t) == 0) {
            arg_set(p, kind);
            cmd_tok->values[p].first = static_cast<uint32_t>(i);
            return i;
        }
    arg_fail("Invalid parameter", arg_col(p));
    return -1;
}

int cmd_arg_keyword(int p, const char *word)
{
    const char *const words[] = {word};
    // With a one-word list the only index that means success is 0.
    return cmd_arg_choice(p, words, tk_keyword, 1) == 0;
}

// The array length is deduced from the list itself, so adding a word needs no change to a count.
template <size_t N> static int choose(int p, const char *const (&words)[N], char kind)
{
    return cmd_arg_choice(p, words, kind, static_cast<int>(N)) >= 0;
}

int cmd_arg_brk_action(int p)
{
    static constexpr const char *words[] = {"h", "i1", "i2", "i3", "i4", "n", "s", "x"};
    return choose(p, words, tk_brk_action);
}

int cmd_arg_access(int p)
{
    static constexpr const char *words[] = {"r", "rw", "w"};
    return choose(p, words, tk_access);
}

// The kind is tk_word, not tk_access, though the index order (read, both, write) matches
// cmd_arg_access.
int cmd_arg_dma_access(int p)
{
    static constexpr const char *words[] = {"dr", "drw", "dw"};
    return choose(p, words, tk_word);
}

int cmd_arg_relop(int p)
{
    static constexpr const char *words[] = {"!=", "==", "<", ">"};
    return choose(p, words, tk_relop);
}

int cmd_arg_conj(int p)
{
    static constexpr const char *words[] = {"and", "or", "then"};
    return choose(p, words, tk_conj);
}

int cmd_arg_display_mode(int p)
{
    static constexpr const char *words[] = {"off", "on", "r", "rw", "w"};
    return choose(p, words, tk_display_mode);
}

int cmd_arg_radix(int p)
{
    static constexpr const char *words[] = {"b", "d", "f", "h", "u"};
    return choose(p, words, tk_radix);
}

// Same words and indexes as cmd_arg_radix; only the kind differs, which lets later code tell the
// two uses apart.
int cmd_arg_radix_name(int p)
{
    static constexpr const char *words[] = {"b", "d", "f", "h", "u"};
    return choose(p, words, tk_radix_name);
}

int cmd_arg_in_radix(int p)
{
    static constexpr const char *words[] = {"-rb", "-rd", "-rf", "-rh", "-ru"};
    return choose(p, words, tk_radix);
}

int cmd_arg_out_radix(int p)
{
    // The first five follow the order of the plain radix letters, so "-rh" and "h" both store 3.
    // The extra "-rs" comes last, as 5, to leave those numbers unchanged.
    static constexpr const char *words[] = {"-rb", "-rd", "-rf", "-rh", "-ru", "-rs"};
    return choose(p, words, tk_radix);
}

int cmd_arg_file_mode(int p)
{
    static constexpr const char *words[] = {"-a", "-c", "-o"};
    return choose(p, words, tk_file_mode);
}

int cmd_arg_reset_mode(int p)
{
    // The order makes the stored index equal the digit: "m3" stores 3.
    static constexpr const char *words[] = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"};
    return choose(p, words, tk_mode);
}

int cmd_arg_stream(int p)
{
    static constexpr const char *words[] = {"stdin", "stdout", "stderr"};
    return choose(p, words, tk_stream);
}

int cmd_arg_pullup(int p)
{
    static constexpr const char *words[] = {"pullup"};
    return choose(p, words, tk_unknown);
}

// Condition-code and bus lists by the type flags, rows tested in order.
struct flag_lists {
    // A row fits when all bits of set are present in the type flags and no bit of clear is.
    uint32_t set, clear;
    const char *const *codes;  // nullptr: take the last row's
    int code_count;
    const char *const *buses;
    int bus_count;
};

static constexpr const char *cc_common[] = {"al", "cc", "cs", "ec", "eq", "es", "ge", "gt", "lc",
                                            "le", "ls", "lt", "mi", "ne", "pl", "nr", "nn"};
static constexpr const char *cc_al[] = {"al"};
static constexpr const char *cc_float[] = {
    "cc",  "cs",  "eq",   "ge",   "gt",   "hi",   "le",   "ls",    "lt",   "mi",   "ne",  "pl",
    "vc",  "vs",  "al",   "fgt",  "flt",  "fge",  "fle",  "fgl",   "finf", "fgle", "for", "feq",
    "fpl", "ferr", "fngt", "fnlt", "fnge", "fnle", "fngl", "fninf", "fngle", "fun", "fne", "fmi"};
static constexpr const char *bus_16[] = {"pcf", "pcm", "xab1", "xab2"};
static constexpr const char *bus_ext4[] = {"pcf", "pcm", "xab1"};
static constexpr const char *bus_float[] = {"pcf", "pcm", "pcfm", "pdma", "xa", "ya", "xdma", "ydma"};
static constexpr const char *bus_dma[] = {"dma", "pa", "xa", "ya"};
static constexpr const char *bus_sim[] = {"pa", "xa", "ya"};
static constexpr const char *bus_other[] = {"pcf", "pcm", "pcfm", "pce", "pa", "xa", "ya"};

// Order matters because the first fitting row wins. The clear bits in the first row let a type
// with 0x14000000 pass on to the later row for that pair. The last row demands nothing, so it
// catches every remaining type, and it must keep a code list for the rows that have none.
static constexpr flag_lists cc_bus_rows[] = {
    {.set = 0x10000000, .clear = 0x4000000 | 0x1000000, .codes = cc_common, .code_count = static_cast<int>(std::size(cc_common)), .buses = bus_16, .bus_count = static_cast<int>(std::size(bus_16))},
    {.set = 0x1000000,  .clear = 0, .codes = cc_al, .code_count = static_cast<int>(std::size(cc_al)),     .buses = bus_ext4, .bus_count = static_cast<int>(std::size(bus_ext4))},
    {.set = 0x80,       .clear = 0, .codes = cc_float, .code_count = static_cast<int>(std::size(cc_float)),  .buses = bus_float, .bus_count = static_cast<int>(std::size(bus_float))},
    {.set = 0x200,      .clear = 0, .codes = nullptr, .code_count = 0, .buses = bus_dma, .bus_count = static_cast<int>(std::size(bus_dma))},
    {.set = 0x14000000, .clear = 0, .codes = nullptr, .code_count = 0, .buses = bus_sim, .bus_count = static_cast<int>(std::size(bus_sim))},
    {.set = 0,          .clear = 0, .codes = cc_common, .code_count = static_cast<int>(std::size(cc_common)), .buses = bus_other, .bus_count = static_cast<int>(std::size(bus_other))},
};

static const flag_lists &list_row(bool want_codes)
{
    uint32_t flags = devlink->type_flags();
    constexpr int n = sizeof cc_bus_rows / sizeof cc_bus_rows[0];
    for (int i = 0; i < n; i++) {
        const flag_lists &r = cc_bus_rows[i];
        // The full comparison with r.set matters for rows with two bits, where one alone is not
        // enough. When codes are wanted, rows without them are skipped: flags 0x200 give the
        // bus_dma buses but the cc_common codes.
        if ((flags & r.set) == r.set && !(flags & r.clear) && (!want_codes || r.codes))
            return r;
    }
    return cc_bus_rows[n - 1];
}

int cmd_arg_cond_code(int p)
{
    const flag_lists &r = list_row(true);
    return cmd_arg_choice(p, r.codes, tk_cond_code, r.code_count) >= 0;
}

int cmd_arg_bus(int p)
{
    const flag_lists &r = list_row(false);
    return cmd_arg_choice(p, r.buses, tk_bus, r.bus_count) >= 0;
}

// The caller gets a pointer to the static list that cmd_arg_cond_code checks against, so it must
// not be freed.
int cmd_cond_code_names(const char *const **names)
{
    const flag_lists &r = list_row(true);
    *names = r.codes;
    return r.code_count;
}

int cmd_bus_names(const char *const **names)
{
    const flag_lists &r = list_row(false);
    *names = r.buses;
    return r.bus_count;
}

int cmd_str_index(const char *text, char c)
{
    const char *p = strchr(text, c);
    // strchr finds the terminator when asked for a null character; testing c turns that case into
    // -1 as well.
    return p && c ? static_cast<int>(p - text) : -1;
}

// The cast is needed because isalnum is undefined for negative values, which a plain char may
// hold.
static bool is_word_char(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Finds word only where no letter, digit or underscore touches it: in "band and", "and" at 1 is
// rejected because of the "b" and the result is 5. An empty word gives -1.
int cmd_str_find_word(const char *text, const char *word)
{
    size_t n = strlen(word);
    if (n == 0)
        return -1;
    // The dots normally sit directly between word characters, as in "100..200", so the boundary
    // test is dropped for them and the result there is 3.
    bool anywhere = strcmp(word, "..") == 0;
    for (const char *p = strstr(text, word); p; p = strstr(p + 1, word)) {
        if (anywhere)
            return static_cast<int>(p - text);
        if ((p == text || !is_word_char(p[-1])) && !is_word_char(p[n]))
            return static_cast<int>(p - text);
    }
    return -1;
}
