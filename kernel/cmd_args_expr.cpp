// Argument checkers for numbers and expressions: integers, truth values,
// bounded integers and addresses, any value, counts, "#n" breakpoint,
// frame and watch numbers, breakpoint number lists and window numbers.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kernel/dexp.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_args_internal.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

// Checks numeric tokens by evaluating their text and leaving the result in the token's slot.
// arg_eval runs the evaluator over one token, and take_value stores the result and frees it. A
// token with a prefix or an operator is first narrowed: its offset moves forward by `skip` and a
// zero is written at `cut`, counted from the old start, so the ordinary checkers see only the part
// between. Each tok_narrow_begin needs its tok_narrow_end on every path, and nested ones must be
// undone in reverse order. Breakpoint lists, window and device names are scanned by hand instead,
// as plain decimal digits.
void tok_narrow_begin(tok_narrow *n, int p, int skip, int cut) {
    n->p = p;
    n->old_offset = cmd_tok->offsets[p];
    n->cut_at = cut >= 0 ? n->old_offset + cut : -1;
    if (n->cut_at >= 0) {
        n->cut_typed = cmd_tok->typed[n->cut_at];
        n->cut_work = cmd_tok->work[n->cut_at];
        cmd_tok->typed[n->cut_at] = 0;
        cmd_tok->work[n->cut_at] = 0;
    }
    cmd_tok->offsets[p] = n->old_offset + skip;
}

// Puts back the offset and, if a cut was made, the character it replaced in both the typed and the
// work text.
void tok_narrow_end(const tok_narrow *n) {
    cmd_tok->offsets[n->p] = n->old_offset;
    if (n->cut_at >= 0) {
        cmd_tok->typed[n->cut_at] = n->cut_typed;
        cmd_tok->work[n->cut_at] = n->cut_work;
    }
}

// Returns a value that the caller must free, or nullptr with the error column set to where the
// evaluator stopped.
dexp_value *arg_eval(int p, bool masked, uint32_t mask) {
    char *text = tok_typed(p);
    // The evaluator reads from this shared cursor and leaves it behind the last character it used.
    sv_optr = text;
    uint32_t mode = devlink->type_flags();
    dexp_value *v = masked ? dexp_eval_masked(mode, mask) : dexp_eval(mode);
    // A valid start is not enough: the whole token must be used up, so the value is dropped when
    // text remains.
    if (v && *sv_optr != 0) {
        dexp_free(v);
        v = nullptr;
        cmd_set_error("Extra characters beyond expression");
    }
    if (!v) {
        long stop = sv_optr ? sv_optr - text : 0;
        cmd_tok->error_col = arg_col(p) + static_cast<int>(stop);
    }
    return v;
}

// Takes ownership of `v` and frees it. The first word is overwritten with the value as a single
// word, unlike in cmd_arg_value, which keeps the words apart.
static void take_value(int p, dexp_value *v, char kind) {
    tok_value_from_dexp(&cmd_tok->values[p], v);
    cmd_tok->values[p].first = dexp_value_word(v);
    dexp_free(v);
    arg_set(p, kind);
}

int cmd_arg_int(int p) {
    dexp_value *v = arg_eval(p, false, 0);
    if (!v) return 0;
    // Truth values are refused too, so the result of a relation does not count as an integer. Only
    // a floating result gets a message here.
    if ((v->flags & dexp_floating) || !(v->flags & dexp_integer) || (v->flags & dexp_truth)) {
        if (v->flags & dexp_floating) arg_fail("Expression result must be integer", arg_col(p));
        dexp_free(v);
        return 0;
    }
    take_value(p, v, tk_int);
    return 1;
}

int cmd_arg_expr_flagged(int p) {
    dexp_value *v = arg_eval(p, false, 0);
    if (!v) return 0;
    // The counterpart of cmd_arg_int: only a truth result passes, and a plain number is refused
    // without a message. The slot's kind is tk_int all the same.
    if (!(v->flags & dexp_truth)) {
        dexp_free(v);
        return 0;
    }
    take_value(p, v, tk_int);
    return 1;
}

// The limit is left to the evaluator through the mask, and the kind of result is not tested here.
int cmd_arg_int_max(int p, uint32_t mask) {
    dexp_value *v = arg_eval(p, true, mask);
    if (!v) return 0;
    take_value(p, v, tk_int);
    return 1;
}

int cmd_arg_int_any(int p) {
    return cmd_arg_present(p) && cmd_arg_int(p);
}

int cmd_arg_address(int p) {
    // The end of region 0 serves as the address mask, or 0xffff when the device has no regions.
    // Type flag 0x800 holds it to 16 bits in either case.
    uint32_t mask = devlink->region_count() > 0 ? devlink->region_at(0)->end : 0xffff;
    if (devlink->type_flags() & 0x800) mask &= 0xffff;
    return cmd_arg_int_max(p, mask);
}

int cmd_arg_value(int p) {
    if (!cmd_arg_present(p)) return 0;
    dexp_value *v = arg_eval(p, false, 0);
    if (!v) return 0;
    // The words stay apart, in their order: a value for a register pair,
    // an accumulator or an l: word pair is written and shown as a whole.
    dexp_fill_value(devlink->type_flags(), v);
    tok_value_from_dexp(&cmd_tok->values[p], v);
    // The flags are read before the value is freed on the next line.
    arg_set(p, v->flags & dexp_floating ? tk_float : tk_int);
    dexp_free(v);
    return 1;
}

int cmd_arg_count(int p) {
    if (!cmd_arg_present(p) || !cmd_arg_int(p)) return 0;
    // The signed comparison refuses zero and also words with the top bit set, such as 0x80000000.
    if (static_cast<int32_t>(cmd_tok->values[p].first) <= 0) {
        arg_fail("Invalid parameter", arg_col(p));
        return 0;
    }
    arg_set(p, tk_count);
    return 1;
}

// "<prefix>expression": evaluates the text after the prefix character.
static int int_after(int p, char prefix, bool masked, uint32_t mask) {
    // Gives three results: -1 when the prefix is missing, 0 when the expression fails and 1 when
    // it is accepted. Callers must not treat -1 as success.
    if (tok_work(p)[0] != prefix) return -1;
    tok_narrow n;
    tok_narrow_begin(&n, p, 1, -1);
    int ok = masked ? cmd_arg_int_max(p, mask) : cmd_arg_int(p);
    tok_narrow_end(&n);
    return ok;
}

int cmd_arg_colon_count(int p) {
    int ok = cmd_arg_present(p) ? int_after(p, ':', false, 0) : 0;
    // A count is a number of occurrences: zero and negative counts (and
    // those past the largest signed count) are refused alike.
    if (ok != 1 || static_cast<int32_t>(cmd_tok->values[p].first) <= 0) {
        arg_fail("Invalid parameter", arg_col(p));
        return 0;
    }
    cmd_tok->values[p].second = cmd_tok->values[p].first;
    arg_set(p, tk_colon_count);
    return 1;
}

int cmd_arg_brk_number(int p) {
    if (!cmd_arg_present(p)) return 0;
    // What follows the "#" is an expression, so "#1+1" means breakpoint 2; cmd_arg_brk_numbers
    // takes digits only.
    int ok = int_after(p, '#', false, 0);
    if (ok < 0) {
        arg_fail("Invalid parameter", arg_col(p));
        return 0;
    }
    // The evaluation has already failed with its own error, which is kept instead of a general
    // message.
    if (!ok) return 0;
    auto n = static_cast<int32_t>(cmd_tok->values[p].first);
    if (n < 1 || n > 99) {
        arg_fail("Range of Break Number is 1-99", arg_col(p) + 1);
        return 0;
    }
    cmd_tok->values[p].second = cmd_tok->values[p].first;
    arg_set(p, tk_brk_number);
    return 1;
}

int cmd_arg_frame(int p) {
    if (!cmd_arg_present(p)) return 0;
    // The mask limits the number to 16 bits. Zero is a valid frame, unlike a breakpoint or watch
    // number.
    int ok = int_after(p, '#', true, 0xffff);
    if (ok < 0) {
        arg_fail("Invalid parameter", arg_col(p));
        return 0;
    }
    if (!ok) return 0;
    if (static_cast<int32_t>(cmd_tok->values[p].first) < 0) {
        arg_fail("Frame number must be positive", arg_col(p) + 1);
        return 0;
    }
    cmd_tok->values[p].second = cmd_tok->values[p].first;
    arg_set(p, tk_frame);
    return 1;
}

int cmd_arg_watch_number(int p) {
    if (!cmd_arg_present(p)) return 0;
    int ok = int_after(p, '#', true, 0xff);
    if (ok < 0) {
        arg_fail("Invalid parameter", arg_col(p));
        return 0;
    }
    if (!ok) return 0;
    // Only the lower bound is tested here; the upper one rests on the 0xff mask given to the
    // evaluator.
    if (static_cast<int32_t>(cmd_tok->values[p].first) < 1) {
        arg_fail("Range of Watch Number is 1-255", arg_col(p) + 1);
        return 0;
    }
    cmd_tok->values[p].second = cmd_tok->values[p].first;
    arg_set(p, tk_watch);
    return 1;
}

// A signed decimal number at s; the end, or nullptr when there is none.
static const char *scan_decimal(const char *s, int32_t *out) {
    const char *p = s;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    // A sign without a digit after it is no number.
    if (!isdigit(static_cast<unsigned char>(*p))) return nullptr;
    int64_t v = 0;
    while (isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p++ - '0');
        // Holds the value at the largest signed 32-bit number, so a long row of digits cannot
        // overflow and the negated value still fits.
        if (v > 0x7fffffff) v = 0x7fffffff;
    }
    *out = static_cast<int32_t>(neg ? -v : v);
    return p;
}

// Spreads one token over several slots, one range each: "#1,3,4..6" at slot 2 fills slots 2 to 4
// with 1-1, 3-3 and 4-6 and puts tk_end in slot 5. Kinds and values of later tokens are
// overwritten, so those tokens must be checked before this call.
int cmd_arg_brk_numbers(int p) {
    if (!cmd_arg_present(p)) return 0;
    const char *s = tok_work(p);
    int col = arg_col(p);
    if (*s != '#') {
        arg_fail("Invalid parameter", col);
        return 0;
    }
    s++;
    int slot = p;
    for (;;) {
        int32_t a, b;
        s = scan_decimal(s, &a);
        if (!s) {
            arg_fail("Invalid parameter", col);
            return 0;
        }
        // A number without ".." is a range of one.
        b = a;
        if (s[0] == '.' && s[1] == '.') {
            s = scan_decimal(s + 2, &b);
            if (!s) {
                arg_fail("Invalid parameter", col);
                return 0;
            }
        }
        // Keeps one slot free for the tk_end that closes the list.
        if (slot + 1 >= cmd_tok_slots) {
            arg_fail("Too many breakpoint numbers in one list", col);
            return 0;
        }
        cmd_tok->kinds[slot] = tk_brk_number;
        cmd_tok->values[slot].first = static_cast<uint32_t>(a);
        cmd_tok->values[slot].second = static_cast<uint32_t>(b);
        slot++;
        // Another number must follow a comma: "#1," fails in the next round.
        if (*s == ',') {
            s++;
            continue;
        }
        if (*s != 0) {
            arg_fail("Invalid parameter", col);
            return 0;
        }
        // Without this mark, for_listed could run on into a slot left from another token.
        cmd_tok->kinds[slot] = tk_end;
        return 1;
    }
}

// "<prefix>digits" with a value from `min` to `max`; -1 when not.
static int prefixed_number(int p, const char *prefix, int min, int max) {
    if (p < 1 || p > cmd_tok->count) return -1;
    const char *s = tok_work(p);
    size_t n = strlen(prefix);
    // At least one character must follow the prefix, so "win" alone is refused.
    if (strncmp(s, prefix, n) != 0 || !s[n]) return -1;
    long v = 0;
    for (const char *d = s + n; *d; d++) {
        if (!isdigit(static_cast<unsigned char>(*d))) return -1;
        v = v * 10 + (*d - '0');
        // Stops as soon as the limit is passed, before further digits are added.
        if (v > max) return -1;
    }
    return v < min ? -1 : static_cast<int>(v);
}

int cmd_arg_window(int p) {
    // Windows count from 1, so "win0" is refused.
    int n = prefixed_number(p, "win", 1, 0x7fffffff - 1);
    if (n < 0) return 0;
    cmd_tok->values[p].first = static_cast<uint32_t>(n);
    arg_set(p, tk_window);
    return 1;
}

int cmd_arg_device(int p) {
    // Devices count from 0, so the highest name is one below dev_max.
    int n = prefixed_number(p, "dv", 0, dev_max - 1);
    if (n < 0) return 0;
    cmd_tok->values[p].first = static_cast<uint32_t>(n);
    arg_set(p, tk_device);
    // One device is a device list of one (the hardware builds' check pass
    // and their device, force and wait commands read it).
    cmd_tok->dev_count = 1;
    cmd_tok->devs[0] = n;
    return 1;
}
