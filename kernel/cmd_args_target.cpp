// Argument checkers for what a command works on: devices and device types,
// memory regions, addresses, address blocks (a#n) and ranges (a..b),
// registers and register ranges, peripherals, ports and pins (with an
// optional "dvN:" device prefix), and the composite targets of the display,
// change and I/O file commands.
#include <cstring>
#include <strings.h>

#include "kernel/dexp.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_args_internal.h"
#include "kernel/cmd_devlink.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

// Checkers here take token p, try to read its text as one kind of target, and on success store the
// result in cmd_tok->values[p] and mark the token's kind. Names and attributes are looked up
// through devlink, so the answers follow the table installed there and the current device. Pairs
// such as a..b are first tried as a single item, then narrowed to each half in turn; both halves
// write the same value slot, so the first result is copied out before the second is parsed.
// Composite checkers chain the simple ones, and the first that accepts decides the meaning.
int cmd_arg_dev_type(int p) {
    if (p < 1 || p > cmd_tok->count) return 0;
    int t = devlink->dev_type_find(tok_work(p));
    if (t < 0) return 0;
    cmd_tok->values[p].first = static_cast<uint32_t>(t);
    arg_set(p, tk_periph);
    return 1;
}

// The row number goes into group, not first, which is where the address and range checkers also
// look for a region.
int cmd_arg_region(int p) {
    if (!cmd_arg_present(p)) return 0;
    const char *t = tok_work(p);
    for (int r = 0; r < devlink->region_count(); r++)
        if (strcasecmp(devlink->region_at(r)->name, t) == 0) {
            cmd_tok->values[p].group = static_cast<int16_t>(r);
            arg_set(p, tk_region);
            return 1;
        }
    arg_fail("Invalid parameter", arg_col(p));
    return 0;
}

// Device operations that supply their own address parser take over completely; the kernel parser
// runs only when there is none.
int cmd_arg_mem_addr_dev(int p, int dev) {
    if (cmd_device_ops_in_use && cmd_device_ops_in_use->parse_device_address)
        return cmd_device_ops_in_use->parse_device_address(p, dev);
    return cmd_arg_mem_addr_kernel(p, dev);
}

// Evaluation works on the current device, so this one is made current for the parse and the old
// one is put back at the single exit below. The existence test has to come before the switch.
int cmd_arg_mem_addr_kernel(int p, int dev) {
    if (!devlink->dev_exists(dev)) return 0;
    if (!cmd_arg_present(p)) return 0;
    devlink_saved saved;
    devlink_save(&saved);
    devlink->dev_point_at(dev);
    int ok = 0;
    // A source line reference is tried before the expression evaluator, which is not run when the
    // line form matches.
    if (src_parse_line_token(p)) {
        ok = 1;
    } else {
        dexp_value *v = arg_eval(p, false, 0);
        // A plain number is refused here: the result must carry the memory reference flag, and the
        // address is then taken from addr rather than from the numeric value.
        if (v && (v->flags & dexp_mem_ref)) {
            tok_value_from_dexp(&cmd_tok->values[p], v);
            cmd_tok->values[p].first = v->addr;
            ok = 1;
        }
        dexp_free(v);
    }
    if (ok) {
        cmd_tok->values[p].dev = static_cast<int16_t>(dev);
        arg_set(p, tk_addr);
    }
    devlink_restore(&saved);
    return ok;
}

int cmd_arg_mem_addr(int p) {
    return cmd_arg_mem_addr_dev(p, dev_working());
}

// "dvN:rest": checks rest with `check` for device N.
static int with_device_prefix(int p, int (*check)(int, int)) {
    if (p < 1 || p > cmd_tok->count) return 0;
    const char *t = tok_work(p);
    int colon = -1;
    // Only indexes 2 to 4 are searched, so "dv3:" (colon at 3) and "dv12:" (colon at 4) match
    // while a colon further along is left to other syntax. Testing t[i - 1] stops the scan at the
    // end of the text.
    for (int i = 2; i <= 4 && t[i - 1]; i++)
        if (t[i] == ':') {
            colon = i;
            break;
        }
    if (colon < 0) return 0;
    tok_narrow n;
    tok_narrow_begin(&n, p, 0, colon);
    int dev_ok = cmd_arg_device(p);
    // The device number must be read now, because check writes its own result over the same slot.
    // It is used only once dev_ok has been tested.
    int dev = static_cast<int>(cmd_tok->values[p].first);
    tok_narrow_end(&n);
    if (!dev_ok) return 0;
    tok_narrow_begin(&n, p, colon + 1, -1);
    int ok = check(p, dev);
    tok_narrow_end(&n);
    return ok;
}

// The unprefixed form is tried first, on the working device; the prefix is looked at only if that
// fails.
int cmd_arg_mem_addr_any(int p) {
    if (cmd_arg_mem_addr(p)) return 1;
    return with_device_prefix(p, cmd_arg_mem_addr_dev);
}

// On success first and second hold the first and last address, both inclusive, for a block or a
// range. A single address returns early with kind tk_addr and no end filled in here. The failures
// after a split put the kind back to tk_unknown, since the half already parsed has marked the
// token.
int cmd_arg_mem_range(int p) {
    if (cmd_arg_mem_addr(p)) return 1;
    if (!cmd_arg_present(p)) return 0;
    const char *t = tok_typed(p);
    int hash = cmd_str_index(t, '#');
    int dots = cmd_str_find_word(t, "..");
    tok_narrow n;
    if (hash >= 0) {
        tok_narrow_begin(&n, p, 0, hash);
        int ok = cmd_arg_mem_addr(p);
        tok_narrow_end(&n);
        if (!ok) {
            arg_set(p, tk_unknown);
            return 0;
        }
        // Parsing the count overwrites the slot, so the whole start value, with its device and
        // region, is kept and put back afterwards.
        tok_value addr = cmd_tok->values[p];
        tok_narrow_begin(&n, p, hash + 1, -1);
        ok = cmd_arg_count(p);
        tok_narrow_end(&n);
        if (!ok) {
            arg_set(p, tk_unknown);
            return 0;
        }
        uint32_t count = cmd_tok->values[p].first;
        // A block that would wrap past the top of the 32-bit addresses has
        // no last address to end at.
        if (addr.first + (count - 1) < addr.first) {
            arg_fail("Block passes the top of memory", arg_col(p));
            arg_set(p, tk_unknown);
            return 0;
        }
        cmd_tok->values[p] = addr;
        // The count includes the start: address 100 with count 10 ends at 109.
        cmd_tok->values[p].second = addr.first + count - 1;
        arg_set(p, tk_block);
        return 1;
    }
    if (dots >= 0) {
        tok_narrow_begin(&n, p, 0, dots);
        int ok = cmd_arg_mem_addr(p);
        tok_narrow_end(&n);
        if (!ok) {
            arg_set(p, tk_unknown);
            return 0;
        }
        tok_value addr = cmd_tok->values[p];
        uint32_t flags = devlink->type_flags();
        // The region of the start address supplies the mask for both ends; flag 0x800 cuts it
        // further to 16 bits, so an end of 0x12345 becomes 0x2345.
        uint32_t mask = devlink->region_at(addr.group)->addr_mask;
        if (flags & 0x800) mask &= 0xffff;
        tok_narrow_begin(&n, p, dots + 2, -1);
        // The end is parsed as a plain integer without a memory space; it takes its space and
        // device from the start.
        ok = cmd_arg_int(p);
        tok_narrow_end(&n);
        if (!ok) {
            arg_set(p, tk_unknown);
            return 0;
        }
        uint32_t end = cmd_tok->values[p].first;
        uint32_t high = cmd_tok->values[p].second;
        // These types hold a wide integer in two parts, which are joined here. With 0x10000000,
        // first 0x1234 and second 0x2 give 0x21234; with 0x4000000 the low part is 24 bits, so
        // first 0x123456 and second 0x1 give 0x1123456.
        if (flags & 0x10000000)
            end = (cmd_tok->values[p].first & 0xffff) + (high << 16);
        else if (flags & 0x4000000)
            end = (cmd_tok->values[p].first & 0xffffff) + (high << 24);
        // A range ends at its last address: one that ends below its start
        // (after both are cut to the space) is refused, not walked around
        // the whole space.
        if ((end & mask) < (addr.first & mask)) {
            arg_fail("Range ends below its start", arg_col(p));
            arg_set(p, tk_unknown);
            return 0;
        }
        cmd_tok->values[p] = addr;
        cmd_tok->values[p].first = addr.first & mask;
        cmd_tok->values[p].second = end & mask;
        arg_set(p, tk_range);
        return 1;
    }
    arg_set(p, tk_unknown);
    return 0;
}

// Strips an optional "prefix:" from the work text of token p.
static const char *after_prefix(int p, const char *prefix) {
    const char *t = tok_work(p);
    size_t n = strlen(prefix);
    return strncmp(t, prefix, n) == 0 ? t + n : t;
}

// The result is the pair group and reg; first is left alone, which lets the range checker use it
// for the far end.
int cmd_arg_reg(int p) {
    if (p < 1 || p > cmd_tok->count) return 0;
    int group = 0, reg = 0;
    if (!devlink->reg_find(after_prefix(p, "reg:"), &group, &reg)) return 0;
    tok_value &v = cmd_tok->values[p];
    v.reg = static_cast<int16_t>(reg);
    v.group = static_cast<int16_t>(group);
    v.dev = static_cast<int16_t>(dev_working());
    arg_set(p, tk_reg);
    return 1;
}

// The start stays in reg and group, while the last register goes into first and its group into
// third, so the two ends may lie in different groups.
int cmd_arg_reg_range(int p) {
    if (cmd_arg_reg(p)) return 1;
    if (p < 1 || p > cmd_tok->count) return 0;
    int dots = cmd_str_find_word(tok_work(p), "..");
    if (dots < 0) return 0;
    tok_narrow n;
    tok_narrow_begin(&n, p, 0, dots);
    int ok = cmd_arg_reg(p);
    tok_narrow_end(&n);
    if (!ok) return 0;
    tok_value first = cmd_tok->values[p];
    tok_narrow_begin(&n, p, dots + 2, -1);
    ok = cmd_arg_reg(p);
    tok_narrow_end(&n);
    if (!ok) return 0;
    tok_value last = cmd_tok->values[p];
    cmd_tok->values[p] = first;
    cmd_tok->values[p].first = static_cast<uint32_t>(last.reg);
    cmd_tok->values[p].third = static_cast<uint32_t>(last.group);
    arg_set(p, tk_reg_range);
    return 1;
}

// Accepts a register whose low three attribute bits equal 1. If its attributes also have
// 0x2000000, the device type must have that flag too: attributes 0x2000001 pass only on such a
// type. A refusal leaves the token marked tk_reg, so go by the return value.
int cmd_arg_reg_plain(int p) {
    if (!cmd_arg_reg(p)) return 0;
    const tok_value &v = cmd_tok->values[p];
    uint32_t attr = devlink->reg_attr(v.group, v.reg);
    if ((attr & 7) != 1) return 0;
    return !(attr & 0x2000000) || (devlink->type_flags() & 0x2000000);
}

int cmd_arg_reg_attr(int p, uint32_t mask) {
    if (!cmd_arg_reg(p)) return 0;
    const tok_value &v = cmd_tok->values[p];
    return (devlink->reg_attr(v.group, v.reg) & mask) != 0;
}

int cmd_arg_in_reg(int p) {
    return cmd_arg_reg_attr(p, 0x800);
}
int cmd_arg_out_reg(int p) {
    return cmd_arg_reg_attr(p, 0x1000);
}

static int find_group(const char *name) {
    for (int g = 0; g < devlink->group_count(); g++)
        if (strcasecmp(devlink->group_name(g), name) == 0) return g;
    return -1;
}

int cmd_arg_periph(int p) {
    if (p < 1 || p > cmd_tok->count) return 0;
    int g = find_group(after_prefix(p, "per:"));
    if (g < 0) return 0;
    cmd_tok->values[p].group = static_cast<int16_t>(g);
    cmd_tok->values[p].dev = static_cast<int16_t>(dev_working());
    arg_set(p, tk_periph);
    return 1;
}

int cmd_arg_periph_io(int p) {
    return cmd_arg_periph(p) && (devlink->group_io_flags(cmd_tok->values[p].group) & 0x4);
}

// The group words are stored as numbers just past the real groups: with 10 groups, "all" is 10,
// "io" 11 and "dsp" 12. Code that reads group must test for these before using it as an index. A
// real peripheral name wins over the words.
int cmd_arg_periph_all(int p) {
    if (cmd_arg_periph(p)) {
        arg_set(p, tk_periph_all);
        return 1;
    }
    if (p < 1 || p > cmd_tok->count) return 0;
    static constexpr const char *words[] = {"all", "io", "dsp"};
    const char *t = tok_work(p);
    for (int i = 0; i < 3; i++)
        if (strcmp(t, words[i]) == 0) {
            cmd_tok->values[p].group = static_cast<int16_t>(devlink->group_count() + i);
            cmd_tok->values[p].dev = static_cast<int16_t>(dev_working());
            arg_set(p, tk_periph_all);
            return 1;
        }
    return 0;
}

int cmd_arg_port(int p) {
    if (p < 1 || p > cmd_tok->count) return 0;
    const char *name = after_prefix(p, "port:");
    for (int i = 0; i < devlink->port_count(); i++)
        if (strcasecmp(devlink->port_name(i), name) == 0) {
            cmd_tok->values[p].first = static_cast<uint32_t>(i);
            cmd_tok->values[p].dev = static_cast<int16_t>(dev_working());
            arg_set(p, tk_port);
            return 1;
        }
    return 0;
}

// The device is passed to the lookup, so the current device need not be switched as it is for
// addresses.
int cmd_arg_pin_dev(int p, int dev) {
    if (p < 1 || p > cmd_tok->count || !devlink->dev_exists(dev)) return 0;
    int pin = devlink->pin_find(dev, after_prefix(p, "pin:"));
    if (pin < 0) return 0;
    cmd_tok->values[p].first = static_cast<uint32_t>(pin);
    cmd_tok->values[p].dev = static_cast<int16_t>(dev);
    arg_set(p, tk_pin);
    return 1;
}

int cmd_arg_pin(int p) {
    if (cmd_arg_pin_dev(p, dev_working())) return 1;
    return with_device_prefix(p, cmd_arg_pin_dev);
}

// Both ends are looked up on the working device, and no device prefix is accepted. Pins found at
// indexes 3 and 7 are stored as first 3 and second 7.
int cmd_arg_pin_range(int p) {
    int dev = dev_working();
    if (cmd_arg_pin_dev(p, dev)) return 1;
    if (p < 1 || p > cmd_tok->count) return 0;
    int dots = cmd_str_find_word(tok_work(p), "..");
    if (dots < 0) return 0;
    tok_narrow n;
    tok_narrow_begin(&n, p, 0, dots);
    int ok = cmd_arg_pin_dev(p, dev);
    tok_narrow_end(&n);
    if (!ok) return 0;
    uint32_t first = cmd_tok->values[p].first;
    tok_narrow_begin(&n, p, dots + 2, -1);
    ok = cmd_arg_pin_dev(p, dev);
    tok_narrow_end(&n);
    if (!ok) return 0;
    cmd_tok->values[p].second = cmd_tok->values[p].first;
    cmd_tok->values[p].first = first;
    arg_set(p, tk_pin_range);
    return 1;
}

// Memory is tried first, so a token that could be both an address and a register is taken as
// memory. An alternative that fails may leave an error message pending even though a later one
// accepts the token.
int cmd_arg_in_target(int p) {
    return cmd_arg_mem_range(p) || cmd_arg_periph_io(p) || cmd_arg_port(p) ||
           cmd_arg_pin_range(p) || cmd_arg_in_reg(p);
}

int cmd_arg_out_target(int p) {
    return cmd_arg_mem_range(p) || cmd_arg_periph_io(p) || cmd_arg_port(p) ||
           cmd_arg_pin_range(p) || cmd_arg_out_reg(p);
}

// Registers come first here, the reverse of cmd_args_reg_or_mem, so a text valid as both gets a
// different kind from each.
int cmd_arg_reg_or_mem(int p) {
    return cmd_arg_reg_range(p) || cmd_arg_mem_range(p);
}

// At least one token is required, and a single bad one refuses the list, though the tokens before
// it keep their parsed values.
int cmd_args_display(int p) {
    if (p > cmd_tok->count) return 0;
    for (int i = p; i <= cmd_tok->count; i++)
        if (!cmd_arg_mem_range(i) && !cmd_arg_reg_range(i) && !cmd_arg_periph_all(i)) return 0;
    return 1;
}

int cmd_args_reg_or_mem(int p) {
    if (p > cmd_tok->count) return 0;
    for (int i = p; i <= cmd_tok->count; i++)
        if (!cmd_arg_mem_range(i) && !cmd_arg_reg_range(i)) return 0;
    return 1;
}
