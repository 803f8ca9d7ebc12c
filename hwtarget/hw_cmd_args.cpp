// The hardware debuggers' own argument checkers: device lists written
// after the command word (dv1,2,5 / dv0..3 / dv2), the JTAG chain
// coordinates of the device command (cc, tms, pos), the command
// converter's named locations, addresses and blocks, and memory addresses
// qualified by a region name ("x:-1" is the last word of the region named
// x; the first row of that name holding the address wins).
#include <cctype>
#include <cstring>
#include <strings.h>

#include "kernel/dexp.h"
#include "hwtarget/hw_dispatch.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_args_internal.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

// Digits only, at least one, value at most `max`: the value, else -1.
long digits_value(const char *s, size_t n, long max) {
    if (n == 0) return -1;
    long v = 0;
    for (size_t i = 0; i < n; i++) {
        if (!isdigit(static_cast<unsigned char>(s[i]))) return -1;
        v = v * 10 + (s[i] - '0');
        if (v > max) return -1;
    }
    return v;
}

// "<prefix><digits>" with a value in [0, max]; the digits may be limited
// to 0 and 1 (`binary`).
int prefixed(int p, const char *prefix, long max, char kind, bool binary = false) {
    if (!cmd_arg_present(p)) return 0;
    const char *t = tok_work(p);
    size_t n = strlen(prefix);
    if (strncmp(t, prefix, n) != 0) return 0;
    if (binary && strspn(t + n, "01") != strlen(t + n)) return 0;
    long v = digits_value(t + n, strlen(t + n), max);
    if (v < 0) return 0;
    cmd_tok->values[p].first = static_cast<uint32_t>(v);
    arg_set(p, kind);
    return 1;
}

int comma_list(const char *s) {
    int count = 0;
    while (true) {
        const char *comma = strchr(s, ',');
        size_t n = comma ? static_cast<size_t>(comma - s) : strlen(s);
        long v = digits_value(s, n, dev_max - 1);
        if (v < 0 || count == cmd_dev_list_max) return 0;
        cmd_tok->devs[count++] = static_cast<int>(v);
        if (!comma) break;
        s = comma + 1;
    }
    cmd_tok->dev_count = count;
    return 1;
}

int range_list(const char *s, const char *dots) {
    long a = digits_value(s, static_cast<size_t>(dots - s), dev_max - 1);
    long b = digits_value(dots + 2, strlen(dots + 2), dev_max - 1);
    if (a < 0 || b < 0) return 0;
    if (b < a) {
        long t = a;
        a = b;
        b = t;
    }
    cmd_tok->dev_count = 0;
    for (long d = a; d <= b; d++)
        cmd_tok->devs[cmd_tok->dev_count++] = static_cast<int>(d);
    return 1;
}

// Width of an integer's low word under the type's flags.
int word_bits(uint32_t flags) {
    if (flags & dmode_words16) return 16;
    if (flags & dmode_words24) return 24;
    return 32;
}

// "name:offset" against the regions of the current device named `name`.
int region_address(int p, int colon, int dev) {
    char name[32];
    if (colon <= 0 || colon >= static_cast<int>(sizeof name)) return 0;
    memcpy(name, tok_work(p), static_cast<size_t>(colon));
    name[colon] = 0;
    bool named = false;
    for (int r = 0; r < devlink->region_count() && !named; r++)
        named = strcasecmp(devlink->region_at(r)->name, name) == 0;
    if (!named) return -1;
    tok_narrow n;
    tok_narrow_begin(&n, p, colon + 1, -1);
    dexp_value *v = cmd_arg_present(p) ? arg_eval(p, false, 0) : nullptr;
    tok_narrow_end(&n);
    if (!v) return 0;
    bool integer = (v->flags & dexp_integer) && !(v->flags & (dexp_floating | dexp_mem_ref));
    int bits = word_bits(devlink->type_flags());
    uint64_t low = bits == 32 ? v->low : v->low & ((1u << bits) - 1);
    bool negative = v->ext != 0;
    int64_t value = negative ? static_cast<int64_t>(low) - (int64_t(1) << bits)
                             : static_cast<int64_t>(low) + (static_cast<int64_t>(v->mid) << bits);
    dexp_free(v);
    if (!integer) return 0;
    for (int r = 0; r < devlink->region_count(); r++) {
        const devlink_region *row = devlink->region_at(r);
        if (strcasecmp(row->name, name) != 0) continue;
        int64_t start = row->start & row->addr_mask, end = row->end & row->addr_mask;
        int64_t a = value < 0 ? value + end + 1 : value;
        if (a < start || a > end) continue;
        tok_value &tv = cmd_tok->values[p];
        tv = tok_value{};
        tv.first = tv.addr = static_cast<uint32_t>(a);
        tv.space = row->space;
        tv.flags = dexp_mem_ref | dexp_integer;
        tv.group = static_cast<int16_t>(r);
        tv.dev = static_cast<int16_t>(dev);
        arg_set(p, tk_addr);
        return 1;
    }
    arg_fail("Address out of range", arg_col(p) + colon + 1);
    return 0;
}

} // namespace

int hw_parse_device_list(int p) {
    if (cmd_arg_device(p)) {
        arg_set(p, tk_dev_list);
        return 1;
    }
    if (!cmd_arg_present(p)) return 0;
    const char *t = tok_work(p);
    if (strncmp(t, "dv", 2) != 0 || !t[2]) return 0;
    const char *rest = t + 2;
    const char *dots = strstr(rest, "..");
    int ok;
    if (strchr(rest, ','))
        ok = comma_list(rest);
    else if (dots)
        ok = range_list(rest, dots);
    else {
        // A "dv" token that names no device: an empty list, which makes
        // the dispatcher refuse the line.
        cmd_tok->dev_count = 0;
        ok = 1;
    }
    if (!ok) return 0;
    arg_set(p, tk_dev_list);
    return 1;
}

int cmd_arg_converter(int p) {
    return prefixed(p, "cc", 31, tk_converter);
}

int cmd_arg_tms_line(int p) {
    return prefixed(p, "tms", 1, tk_tms_line, true);
}

int cmd_arg_chain_pos(int p) {
    return prefixed(p, "pos", 23, tk_chain_pos);
}

int cmd_arg_cc_name(int p) {
    static const char *const names[] = {"flag", "xptr", "yptr"};
    if (!cmd_arg_present(p)) return 0;
    for (uint32_t i = 0; i < 3; i++)
        if (strcmp(tok_work(p), names[i]) == 0) {
            cmd_tok->values[p].first = i;
            arg_set(p, tk_cc_name);
            return 1;
        }
    return 0;
}

int cmd_arg_cc_addr(int p) {
    static const char *const spaces[] = {"y:", "x:", "p:"};
    if (!cmd_arg_present(p)) return 0;
    const char *t = tok_work(p);
    for (int s = 0; s < 3; s++) {
        if (strncmp(t, spaces[s], 2) != 0) continue;
        tok_narrow n;
        tok_narrow_begin(&n, p, 2, -1);
        int ok = cmd_arg_present(p) && cmd_arg_int_max(p, 0xffff);
        tok_narrow_end(&n);
        if (!ok) return 0;
        cmd_tok->values[p].space = s;
        arg_set(p, tk_addr);
        return 1;
    }
    return 0;
}

int cmd_arg_cc_block(int p) {
    if (!cmd_arg_present(p)) return 0;
    const char *t = tok_typed(p);
    int hash = cmd_str_index(t, '#');
    int dots = cmd_str_find_word(t, "..");
    int cut = hash >= 0 ? hash : dots;
    if (cut < 0) {
        if (!cmd_arg_cc_addr(p)) return 0;
        cmd_tok->values[p].second = cmd_tok->values[p].first;
        return 1;
    }
    tok_narrow n;
    tok_narrow_begin(&n, p, 0, cut);
    int ok = cmd_arg_cc_addr(p);
    tok_narrow_end(&n);
    if (!ok) return 0;
    tok_value start = cmd_tok->values[p];
    tok_narrow_begin(&n, p, cut + (hash >= 0 ? 1 : 2), -1);
    ok = hash >= 0 ? cmd_arg_count(p) : cmd_arg_int_any(p);
    tok_narrow_end(&n);
    if (!ok) return 0;
    uint32_t other = cmd_tok->values[p].first;
    cmd_tok->values[p] = start;
    cmd_tok->values[p].second = hash >= 0 ? start.first + other - 1 : other;
    arg_set(p, hash >= 0 ? tk_block : tk_range);
    return 1;
}

int cmd_args_cc_display(int p) {
    if (!cmd_arg_present(p)) return 0;
    for (; cmd_arg_present(p); p++)
        if (!cmd_arg_cc_name(p) && !cmd_arg_cc_block(p)) return 0;
    return 1;
}

int hw_parse_device_address(int p, int dev) {
    if (!devlink->dev_exists(dev) || !cmd_arg_present(p)) return 0;
    int colon = cmd_str_index(tok_work(p), ':');
    if (colon < 0 || strchr(tok_work(p), '@')) return cmd_arg_mem_addr_kernel(p, dev);
    devlink_saved saved;
    devlink_save(&saved);
    devlink->dev_point_at(dev);
    int ok = region_address(p, colon, dev);
    devlink_restore(&saved);
    // A text before the colon that names no region ("dv1:...", a symbol
    // with a colon) is the kernel's to judge.
    if (ok < 0) return cmd_arg_mem_addr_kernel(p, dev);
    return ok;
}
