// The change command: writes registers and memory words, either from
// (target, value) pairs on the command line or one by one in a dialogue
// in which the user edits a prompt line per register or memory word.
//
//   change r0..r3 0 p:$30..$300 0 x:$fffe $55 pc 100
//   change [reg]          interactive over the registers
//   change addr           interactive over the memory words
//
// Keys of the dialogue: CR writes an edited value (or moves on), ^N next,
// ^U previous, ESC ends.
#include <cstdio>
#include <cstring>

#include "platform/text_copy.h"
#include "kernel/dexp.h"
#include "commands/cmd_exec.h"
#include "commands/cmd_rows_util.h"
#include "commands/help_texts.h"
#include "commands/regmem_util.h"
#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/dev_hooks.h"
#include "kernel/device.h"
#include "kernel/value_text.h"

namespace {

constexpr int key_cr = 13, key_next = 14, key_prev = 21, key_esc = 27;

uint32_t type_flags() {
    return dev_type_flags_of(cur_dev_type);
}
uint32_t pc_now() {
    return cur_dev_state ? cur_dev_state->pc : 0;
}

// Converts a floating value to the words of a target format.
void float_to_words(double f, uint32_t flags, uint32_t words[3]) {
    dexp_value v{};
    v.fval = f;
    v.flags = flags;
    dexp_to_target(type_flags(), &v);
    words[0] = v.low;
    words[1] = v.mid;
    words[2] = v.ext;
}

// Value flags of a floating value written into the region's words.
uint32_t region_float_flags(int region) {
    uint32_t w = cur_dev_type->regions[region].width;
    return (w & 3) | 0x200 | (((w >> 22) & 0x3fd) << 22);
}

// The words of a value for a target of `words` words: a one-word register
// or memory word takes the value as one number (a 24-bit program word
// written as $123456 on a type with 16-bit data words), a register pair,
// an accumulator or an l: word pair its words as they are.
void target_words(const tok_value &v, int words, uint32_t out[3]) {
    out[0] = v.first;
    out[1] = v.second;
    out[2] = v.third;
    int w = dexp_word_bits(type_flags());
    if (words == 1 && w < 32) out[0] = v.first + (v.second << w);
}

// Packs a two-word value into one 16-bit word pair on packed types.
void pack_two_words(uint32_t words[3]) {
    uint32_t high = ((words[1] << 8) | (words[0] >> 16)) & 0xffff;
    words[0] &= 0xffff;
    words[1] = high;
}

int write_reg(int g, int r, const uint32_t words[3]) {
    if (!dev_reg_write(dev_working(), g, r, words)) {
        gui_report_error("Error writing register");
        return 0;
    }
    return 1;
}

// The end of a memory operation: the C frames were read from the old
// state and go; the code views follow the pc.
void after_change(uint32_t old_pc) {
    bool moved = pc_now() != old_pc;
    cdb_free_frames();
    if (cur_dev_debug && (cur_dev_debug->view_mode == 1 || cur_dev_debug->view_mode == 2))
        src_show_current_line(moved ? 0x7fff : 0);
}

// One (target, value) pair of the value form; 0 ends the command.
int change_pair(int p) {
    const tok_value &t = cmd_tok->values[p];
    const tok_value &v = cmd_tok->values[p + 1];
    bool floating = cmd_tok->kinds[p + 1] == tk_float;
    char kind = cmd_tok->kinds[p];
    if (kind == tk_reg || kind == tk_reg_range) {
        int g1 = t.group, r1 = t.reg, g2 = g1, r2 = r1;
        if (kind == tk_reg_range) {
            g2 = static_cast<int>(t.third);
            r2 = static_cast<int>(t.first);
            if (rm_reg_order(g2, r2, g1, r1) < 0) {
                int tg = g1, tr = r1;
                g1 = g2, r1 = r2, g2 = tg, r2 = tr;
            }
        }
        int ok = 1;
        rm_reg_walk(g1, r1, g2, r2, false, [&](int g, int r) {
            if (!ok) return;
            uint32_t attr = rm_reg_desc(g, r) ? rm_reg_desc(g, r)->attrs : 0;
            uint32_t words[3];
            if (floating)
                float_to_words(v.fval, (attr & 7) | 0x200, words);
            else
                target_words(v, (attr & 7) == 4 ? 3 : (attr & 7) == 2 ? 2 : 1, words);
            ok = write_reg(g, r, words);
        });
        return ok;
    }
    int region = t.group;
    if (region < 0 || region >= cur_dev_type->region_count) return 1;
    uint32_t mask = rm_region_mask(region);
    uint32_t start = t.first & mask;
    uint32_t end = (kind == tk_addr ? t.first : t.second) & mask;
    uint32_t words[3];
    target_words(v, (cur_dev_type->regions[region].width & 2) ? 2 : 1, words);
    if (floating) {
        dexp_value f{};
        f.fval = v.fval;
        f.flags = region_float_flags(dev_region_find(t.space, start));
        dexp_to_target(type_flags(), &f);
        words[0] = f.low;
        words[1] = f.mid;
        words[2] = f.ext;
        if ((f.flags & dexp_two_words) && (type_flags() & 0x1000)) pack_two_words(words);
    }
    if (!dev_mem_check_writable(t.space, start, uint64_t((end - start) & mask) + 1)) return 0;
    if (rm_mem_fill(t.space, start, end, mask, words)) return 1;
    if (fe_hardware_build) gui_report_error("Error writing memory");
    return 0;
}

// The prompt of the register dialogue; `left` gets the column after "=".
void reg_prompt(int g, int r, char *out, size_t size, int *left) {
    // Formatted in full first, then cut to the caller's buffer.
    char full[4 * dbg_value_text_max + 96];
    char hex[dbg_value_text_max], dec[dbg_value_text_max], frac[dbg_value_text_max];
    dbg_fmt_reg(g, r, 3, hex, sizeof hex);
    dbg_fmt_reg(g, r, 1, dec, sizeof dec);
    dbg_fmt_reg(g, r, 2, frac, sizeof frac);
    const char *name = rm_reg_desc(g, r)->name;
    const char *suffix = cur_dev_type->groups[g].suffix ? cur_dev_type->groups[g].suffix : "";
    uint32_t attr = rm_reg_desc(g, r)->attrs;
    if (!(type_flags() & 0x80))
        snprintf(full, sizeof full, "change %s%s= ;Hex:%s  Dec:%s  %s:%s", name, suffix, hex, dec,
                 "Fract", frac);
    else if (attr & 1)
        snprintf(full, sizeof full, "change %s%s= ;Hex:%s Dec:%s  %s:%s", name, suffix, hex, dec,
                 "Flt", frac);
    else if (attr & 2)
        snprintf(full, sizeof full, "change %s%s= ;Hex:%s  %s:%s", name, suffix, hex, "Flt", frac);
    else
        snprintf(full, sizeof full, "change %s%s= ;%s:%s", name, suffix, "Flt", frac);
    if (size == 0) return;
    size_t n = text_copy_cut(out, size, full);
    const char *eq = strchr(out, '=');
    *left = eq ? static_cast<int>(eq - out) + 1 : static_cast<int>(n);
}

void reg_echo(int g, int r) {
    char hex[dbg_value_text_max], dec[dbg_value_text_max], frac[dbg_value_text_max];
    char line[cmd_text_max + 64];
    dbg_fmt_reg(g, r, 3, hex, sizeof hex);
    dbg_fmt_reg(g, r, 1, dec, sizeof dec);
    dbg_fmt_reg(g, r, 2, frac, sizeof frac);
    const char *name = rm_reg_desc(g, r)->name;
    const char *suffix = cur_dev_type->groups[g].suffix ? cur_dev_type->groups[g].suffix : "";
    uint32_t attr = rm_reg_desc(g, r)->attrs;
    if (!(type_flags() & 0x80))
        snprintf(line, sizeof line, "change %s%s %s ;Dec:%s  %s:%s", name, suffix, hex, dec,
                 "Fract", frac);
    else if (attr & 1)
        snprintf(line, sizeof line, "change %s%s %s ;Dec:%s  %s:%s", name, suffix, hex, dec, "Flt",
                 frac);
    else if (attr & 2)
        snprintf(line, sizeof line, "change %s%s %s ;%s:%s", name, suffix, hex, "Flt", frac);
    else
        snprintf(line, sizeof line, "change %s%s %s", name, suffix, hex);
    gui_echo_line(line, 0);
}

// Evaluates the edited text after "="; nullptr (message on the status
// line) when it does not evaluate.
dexp_value *eval_field(char *text) {
    sv_optr = text;
    dexp_value *v = dexp_eval(type_flags());
    if (!v) cmd_status_show(cmd_error_msg && *cmd_error_msg ? cmd_error_msg : dexp_last_error);
    return v;
}

void skip_hidden(int *g, int *r, bool backward) {
    for (int n = 0; n < rm_reg_total() && rm_reg_hidden(*g, *r); n++) {
        if (backward)
            dev_reg_prev(r, g);
        else
            dev_reg_next(r, g);
    }
}

} // namespace

int cmd_change_run(const char *) {
    if (!cur_dev_type || !cur_dev_state || rm_reg_total() == 0) return -1;
    int g = 0, r = 0;
    if (cmd_tok->kinds[2] == tk_reg) {
        g = cmd_tok->values[2].group;
        r = cmd_tok->values[2].reg;
    }
    skip_hidden(&g, &r, false);
    int status = 0;
    for (;;) {
        char prompt[cmd_text_max], text[cmd_text_max];
        int left = 0;
        reg_prompt(g, r, prompt, sizeof prompt, &left);
        snprintf(text, sizeof text, "%s", prompt);
        cmd_hint_show(
            "{CR}=change   {^U}=previous reg   {^N}=next reg   {ESC}=exit register change");
        int key = cmd_edit_field(text, sizeof text, left, left, "change");
        cmd_status_show("");
        if (key == key_esc) break;
        bool forward = key != key_prev;
        if (key == key_cr && strcmp(text, prompt) != 0) {
            dexp_value *v = eval_field(text + left);
            if (!v) continue;
            uint32_t attr = rm_reg_desc(g, r)->attrs;
            if (v->flags & dexp_floating) {
                v->flags = (v->flags & ~uint32_t{7}) | (attr & 7);
                dexp_to_target(type_flags(), v);
            }
            uint32_t words[3] = {v->low, v->mid, v->ext};
            if ((v->flags & dexp_two_words) && (type_flags() & 0x14000000) == 0x14000000)
                words[0] |= (v->mid & 0xff) << 16;
            dexp_free(v);
            if (!write_reg(g, r, words)) {
                status = -1;
                break;
            }
            reg_echo(g, r);
            gui_screen_repaint();
            if (gui_active) fe_refresh_windows(cur_dev_num, 0);
        } else if (key != key_cr && key != key_next && key != key_prev) {
            continue;
        }
        if (forward)
            dev_reg_next(&r, &g);
        else
            dev_reg_prev(&r, &g);
        skip_hidden(&g, &r, !forward);
    }
    cdb_free_frames();
    return status;
}

namespace {

// Name of the memory space of an address.
const char *space_name(int32_t space, uint32_t addr) {
    int i = dev_region_find(space, addr);
    return cur_dev_type->regions[i].space == space ? cur_dev_type->regions[i].name : "?";
}

// False when the word could not be read.
bool mem_texts(int32_t space, uint32_t addr, bool long_mem, char *hex, char *dec, char *frac) {
    const char *fw = (type_flags() & 0x80) ? (long_mem ? "%25.25s" : "%14.14s") : nullptr;
    return dbg_fmt_mem(space, addr, 3, hex, dbg_value_text_max) &&
           dbg_fmt_mem(space, addr, 1, dec, dbg_value_text_max) &&
           dbg_fmt_mem(space, addr, 2, frac, dbg_value_text_max, fw);
}

// False (after "Error reading memory") when the word could not be read.
bool mem_line(int32_t space, uint32_t addr, bool prompt, char *out, size_t size) {
    // Formatted in full first, then cut to the caller's buffer.
    char full[4 * dbg_value_text_max + 96];
    char at[32], hex[dbg_value_text_max], dec[dbg_value_text_max], frac[dbg_value_text_max];
    int region = dev_region_find(space, addr);
    bool long_mem = cur_dev_type->regions[region].class_bits & 0x10000000;
    dbg_fmt_addr(addr, at, sizeof at);
    if (!mem_texts(space, addr, long_mem, hex, dec, frac)) {
        gui_report_error("Error reading memory");
        if (size) *out = 0;
        return false;
    }
    const char *name = space_name(space, addr);
    bool flt = type_flags() & 0x80;
    const char *label = flt ? "Flt" : "Fract";
    if (prompt) {
        if (flt && long_mem)
            snprintf(full, sizeof full, "change %s:$%s=  ;Hex:%s  %s:%s", name, at, hex, label,
                     frac);
        else
            snprintf(full, sizeof full, "change %s:$%s=  ;Hex:%s  Dec:%s  %s:%s", name, at, hex,
                     dec, label, frac);
    } else {
        if (flt && long_mem)
            snprintf(full, sizeof full, "change %s:$%s %s ;%s:%s", name, at, hex, label, frac);
        else
            snprintf(full, sizeof full, "change %s:$%s %s ;Dec:%s  %s:%s", name, at, hex, dec,
                     label, frac);
    }
    text_copy_cut(out, size, full);
    return true;
}

} // namespace

int cmd_change_run_addr(const char *) {
    if (!cur_dev_type || !cur_dev_state) return -1;
    int32_t space = cmd_tok->values[2].space;
    uint32_t addr = cmd_tok->values[2].first;
    uint32_t mask = rm_region_mask(cmd_tok->values[2].group);
    const mem_methods *m = cur_dev_type->methods;
    int status = 0;
    for (;;) {
        char prompt[cmd_text_max], text[cmd_text_max], line[cmd_text_max + 64];
        if (!mem_line(space, addr, true, prompt, sizeof prompt)) {
            status = -1;
            break;
        }
        int left = static_cast<int>(strchr(prompt, '=') - prompt) + 1;
        snprintf(text, sizeof text, "%s", prompt);
        cmd_hint_show(
            "{CR}=change   {^U}=previous addr   {^N}=next addr   {ESC}=exit memory change");
        int key = cmd_edit_field(text, sizeof text, left, left, "change");
        cmd_status_show("");
        if (key == key_esc) break;
        uint32_t step = 1;
        if (key == key_cr && strcmp(text, prompt) != 0) {
            dexp_value *v = eval_field(text + left);
            if (!v) continue;
            if (v->flags & dexp_floating) {
                v->flags = region_float_flags(dev_region_find(space, addr));
                dexp_to_target(type_flags(), v);
            }
            uint32_t words[3] = {v->low, v->mid, v->ext};
            if ((v->flags & dexp_two_words) && (type_flags() & 0x1000)) pack_two_words(words);
            dexp_free(v);
            if (!dev_mem_check_writable(space, addr, 1)) {
                status = -1;
                break;
            }
            if (!m->write_word(space, addr, words)) {
                gui_report_error("Error writing memory");
                status = -1;
                break;
            }
            if (mem_line(space, addr, false, line, sizeof line)) gui_echo_line(line, 0);
            gui_screen_repaint();
            if (gui_active) fe_refresh_windows(cur_dev_num, 0);
        } else if (key != key_cr && key != key_next && key != key_prev) {
            continue;
        }
        addr = (key == key_prev ? addr - step : addr + step) & mask;
    }
    cdb_free_frames();
    return status;
}

int cmd_change_run_values(const char *) {
    if (!cur_dev_type || !cur_dev_state) return -1;
    uint32_t old_pc = pc_now();
    for (int p = 2; p + 1 <= cmd_tok->count; p += 2)
        if (!change_pair(p)) return -1;
    after_change(old_pc);
    return 0;
}

namespace {

const cmd_action change_actions[] = {
    {.run = cmd_change_run, .flags = cmd_action_interactive},
    {.run = cmd_change_run_addr, .flags = cmd_action_interactive},
    {.run = cmd_change_run_values, .flags = 0},
};

const cmd_action *change_parse() {
    if (cmd_expect_end(2)) return &change_actions[0];
    if (cmd_tok->count == 2) {
        if (cmd_arg_reg(2)) return &change_actions[0];
        return cmd_arg_mem_addr(2) ? &change_actions[1] : nullptr;
    }
    for (int p = 2; p <= cmd_tok->count; p += 2) {
        if (!cmd_arg_reg_range(p) && !cmd_arg_mem_range(p)) return nullptr;
        if (!cmd_arg_value(p + 1)) return nullptr;
    }
    return &change_actions[2];
}

} // namespace

// clang-format off
// name, abbreviation, topic, syntax, help, parse, device-list mode, while running
const cmd_row cmd_row_change = {.name = "change", .abbrev = "c", .topic = "change", .syntax = syntax_change, .help = help_change, .parse = change_parse, .dev_list_mode = 2, .while_running = 0};
// clang-format on
