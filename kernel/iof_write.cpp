// Output writers: what a simulated device does at a target becomes lines of
// its output files.  The untimed list gets value lines with "#n" repeat
// counts (cycles since the last line), the timed list lines stamped with
// the cycle counter.  A record without a stream (terminal output) prints
// its lines to the session as "<target> cyc=<n>:<text>".
//
// Every value is written in the record's radix; the unsigned radix writes
// unsigned decimal on every kind of target, so that the file reads back
// with the same radix.
#include <cinttypes>
#include <cstdarg>
#include <initializer_list>
#include <cstring>

#include "kernel/core_support.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/iof.h"
#include "kernel/value_text.h"
#include "periph/periph.h"

namespace {

// emitf and put_outputs build their text in buffers of this size, so a longer piece is cut at 319
// characters.
constexpr size_t text_max = 320;

uint32_t cycle() {
    return cur_dev_state ? cur_dev_state->cycle_count : 0;
}

uint32_t type_flags() {
    return dev_type_flags_of(cur_dev_type);
}

// The trace-buffer registers of a type, looked up once per type.
struct tb_regs {
    // Zero means not looked up yet, which is what a static array starts with, so tb_cache needs no
    // setup.
    int looked;
    int id_group, id_reg;       // tb_outfile_id, -1 none
    int count_group, count_reg; // tb_line_count, -1 none
};
tb_regs tb_cache[dev_type_slots];

const tb_regs &tb_of_current() {
    tb_regs &t = tb_cache[cur_dev_state->type_index];
    // The search by name runs once for a type. A register that the type lacks is kept as group -1,
    // so a failed search is not repeated for every piece of output.
    if (!t.looked) {
        t.looked = 1;
        if (!dev_reg_find_in(cur_dev_type, "tb_outfile_id", &t.id_group, &t.id_reg))
            t.id_group = -1;
        if (!dev_reg_find_in(cur_dev_type, "tb_line_count", &t.count_group, &t.count_reg))
            t.count_group = -1;
    }
    return t;
}

// Adds one to the trace line counter if the id register holds this file's number. iof_emit calls
// it once for each piece of text it sends to a stream.
void count_trace_line(const iof_file *f) {
    const tb_regs &t = tb_of_current();
    if (t.id_group < 0 || t.count_group < 0) return;
    uint32_t id[3] = {}, n[3] = {};
    if (!dev_reg_read(dev_working(), t.id_group, t.id_reg, id) || id[0] != uint32_t(f->number))
        return;
    dev_reg_read(dev_working(), t.count_group, t.count_reg, n);
    // The counter is spread over two register words of 16 bits. With n[0] = 0xffff and n[1] = 0, v
    // becomes 0x10000 and is written back as 0 and 1, so the carry reaches the high word.
    uint32_t v = ((n[0] & 0xffff) | (n[1] << 16)) + 1;
    uint32_t out[3] = {v & 0xffff, v >> 16, 0};
    dev_reg_write(dev_working(), t.count_group, t.count_reg, out);
}

void emitf(iof_file *f, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void emitf(iof_file *f, const char *fmt, ...) {
    char text[text_max];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    iof_emit(f, text);
}

// The first record of a list of the kind with target a (and b).
iof_file *find_a(iof_file *list, int32_t kind, uint32_t a) {
    for (; list; list = list->next)
        if (list->kind == kind && list->a == a) return list;
    return nullptr;
}

// The first memory output of a list over the address in a region that
// the record's region covers (one memory seen through several rows).
iof_file *find_covering(iof_file *list, int region, uint32_t addr) {
    uint32_t inner = cur_dev_type->regions[region].class_bits;
    for (; list; list = list->next) {
        // Both ends of the range b to c belong to the file. The region index is tested here
        // because the next step indexes the region table with it.
        if (list->kind != iof_mem || addr < list->b || addr > list->c ||
            list->a >= uint32_t(cur_dev_type->region_count))
            continue;
        uint32_t outer = cur_dev_type->regions[list->a].class_bits;
        // Another region covers this one if it has all of its class bits and the same low byte. An
        // inner 0x301 is covered by an outer 0x701, but an inner 0x901 is not, as bit 0x800 is
        // missing there.
        if (int(list->a) == region || ((inner & ~outer) == 0 && (inner & 0xff) == (outer & 0xff)))
            return list;
    }
    return nullptr;
}

iof_file *first_trace(iof_file *list) {
    for (; list; list = list->next)
        if (list->kind == iof_trace) return list;
    return nullptr;
}

int binary_bits() {
    uint32_t F = type_flags();
    // The first flag wins: a type with both flags set gets 16 digits.
    return F & 0x10000000 ? 16 : F & 0x2000000 ? 32 : 24;
}

// Writes the highest bit first with leading zeros: 5 on a 24-bit type gives 21 zeros and then 101.
// There is no size argument, so out must hold at least 33 characters, for 32 digits and the end
// mark.
void binary_text(uint32_t v, char *out) {
    int n = binary_bits();
    for (int i = 0; i < n; i++)
        out[i] = (v >> (n - 1 - i)) & 1 ? '1' : '0';
    out[n] = 0;
}

// Value text of a port or peripheral value by radix; false for radixes
// that write nothing.
bool port_value_text(const uint32_t *value, int radix, bool port, char *out, size_t size) {
    switch (radix) {
    case iof_bin:
        binary_text(value[0], out);
        return true;
    case iof_dec:
        // The sign is taken from bit 31, so a negative value must arrive extended to 32 bits:
        // 0xffffffff prints as -1, but 0xffffff prints as 16777215.
        snprintf(out, size, "%" PRId32, int32_t(value[0]));
        return true;
    case iof_float: {
        dexp_value v{};
        v.low = value[0];
        v.flags = dexp_one_word;
        uint32_t F = type_flags();
        double d = dexp_frac_to_double(F, &v);
        if (port && (F & 0x80))
            snprintf(out, size, "%s", dbg_fmt_double("%15.15s", d));
        else
            snprintf(out, size, "%1.7f", d);
        return true;
    }
    case iof_hex:
        snprintf(out, size, "%" PRIx32, value[0]);
        return true;
    case iof_unsigned:
        snprintf(out, size, "%" PRIu32, value[0]);
        return true;
    default:
        return false;
    }
}

// The shared pattern of the port and peripheral writers.
void put_value(iof_file *u, iof_file *t, int group, const uint32_t *value, int32_t repeat,
               bool port) {
    char text[per_format_max + text_max];
    if (u) {
        // A negative repeat asks for the cycles since this record's last such line: at cycle 130
        // with count 100 it becomes 30, and count moves to 130. A caller that passes its own
        // repeat leaves count as it is.
        if (repeat < 0) {
            repeat = int32_t(cycle() - uint32_t(u->count));
            u->count = cycle();
        }
        // The first line has no earlier line to repeat, so its count is dropped. This comes after
        // count has been set, so that the next line is measured from this one.
        if (u->first) {
            u->first = 0;
            repeat = 0;
        }
        // An untimed value starts with its newline instead of ending with it, which leaves the
        // line open for the count that becomes known later. The pieces "\n1a", "#30" and "\n2b"
        // thus put the 30 on the line of 1a.
        if (repeat > 0 && (!port || u->stream)) emitf(u, "#%" PRId32, repeat);
        // A peripheral may have its own text for the value; the plain radix text is used when
        // per_format_value returns zero.
        if (!port && per_format_value(group, u, value, text))
            emitf(u, "\n%s", text);
        else if (port_value_text(value, u->radix, port, text, sizeof text))
            emitf(u, "\n%s", text);
    }
    if (t) {
        char prefix[24] = "";
        // Without a stream the stamp is left out, because iof_emit puts the cycle in front of a
        // session line itself.
        if (t->stream) snprintf(prefix, sizeof prefix, "%" PRIu32 " ", cycle());
        if ((!port && per_format_value(group, t, value, text)) ||
            port_value_text(value, t->radix, port, text, sizeof text))
            emitf(t, "%s%s\n", prefix, text);
    }
}

} // namespace

// The single exit for output text: a stream gets the text as it is, and the session gets one line
// per call.
void iof_emit(iof_file *f, const char *text) {
    if (f->stream) {
        count_trace_line(f);
        int bad = fputs(text, f->stream) < 0;
        // fputs may only fill the buffer, so a full disk can show up as late as the flush. Both
        // results are needed to notice a failed write.
        bad |= fflush(f->stream) != 0;
        // The flag limits the message to one per record. Later writes are still tried.
        if (bad && !f->write_failed) {
            f->write_failed = 1;
            char msg[300];
            snprintf(msg, sizeof msg, "Error writing output file %s", f->path);
            gui_report_error(msg);
        }
        return;
    }
    // A repeat count would mean nothing as a session line of its own, and the cycle stamp already
    // gives the time.
    if (text[0] == '#') return;
    char line[256];
    snprintf(line, sizeof line, "%s cyc=%" PRIu32 ":%s", f->target, cycle(), text);
    // Callers put newlines before or after their text for the sake of the files. On the session
    // they become blanks, so that each call stays on one line: "\n1f" at cycle 12 shows as
    // "cyc=12: 1f" after the target.
    for (char *p = line; *p; p++)
        if (*p == '\n') *p = ' ';
    gui_print_line(line, 1);
}

// Writes the present state of the pins from b to c into out and returns whether it differs from
// the previous state. The text is filled in even when the result is 0, which lets put_outputs
// write a first line without a change. A pin number out of range gives an empty text and 0.
int iof_pin_text(const iof_file *f, char *out, size_t size) {
    const dev_type *type = cur_dev_type;
    uint32_t deriv = type->deriv_bit;
    if (size == 0) return 0;
    out[0] = 0;
    if (f->b >= uint32_t(type->pin_count) || f->c >= uint32_t(type->pin_count)) return 0;
    if (f->kind == iof_analog) {
        const pin_row &row = type->pins[f->b];
        const pin_group_pair &pg = dev_pins(cur_dev_state)[row.group];
        // An analog value is stored under the number of the pin's highest mask bit: mask 0x10
        // gives 31 - 27 = 4. A zero mask is handled apart because __builtin_clz is undefined for
        // 0.
        int bit = row.mask ? 31 - __builtin_clz(row.mask) : 0;
        float p = pg.cur.analog[bit], q = pg.prev.analog[bit];
        snprintf(out, size, "%f", double(p));
        return p != q || f->first;
    }
    int changed = 0;
    size_t n = 0;
    // If c lies below b the walk goes downwards, so the characters come in the order in which the
    // pins were named.
    int step = f->c >= f->b ? 1 : -1;
    for (int32_t i = int32_t(f->b);; i += step) {
        const pin_row &row = type->pins[i];
        // The first pin is shown in any case, the others only if the current derivative has them.
        if (i == int32_t(f->b) || (row.deriv & deriv)) {
            const pin_group_pair &pg = dev_pins(cur_dev_state)[row.group];
            uint32_t m = row.mask;
            int lp = (pg.cur.known & m) ? ((pg.cur.levels & m) ? 1 : 0) : 2;
            int lq = (pg.prev.known & m) ? ((pg.prev.levels & m) ? 1 : 0) : 2;
            // With the pin's bit set in mode_b, its level comes from mode_a and shows as a capital
            // letter, the same pair that iof_link_pin reads from a source pin. Otherwise the
            // sampled level shows, or x if it is not known.
            char c = (pg.cur.mode_b & m) ? ((pg.cur.mode_a & m) ? 'H' : 'L') : "01x"[lp];
            // The mode bits count as a change as well as the levels, so a new line can carry the
            // same characters as the one before it.
            if (lp != lq || ((pg.cur.mode_a ^ pg.prev.mode_a) & m) ||
                ((pg.cur.mode_b ^ pg.prev.mode_b) & m))
                changed = 1;
            // Pins that no longer fit in out are left off the text, but a change on them still
            // counts.
            if (n + 1 < size) out[n++] = c;
        }
        if (i == int32_t(f->c)) break;
    }
    out[n] = 0;
    return changed;
}

namespace {

__attribute__((noinline)) void put_outputs() {
    char text[text_max];
    for (iof_file *f = cur_dev_debug->iof_out_timed; f; f = f->next) {
        if (f->kind != iof_pin && f->kind != iof_pins && f->kind != iof_analog) continue;
        if (iof_pin_text(f, text, sizeof text)) {
            if (f->stream)
                emitf(f, "%" PRIu32 " %s\n", cycle(), text);
            else
                iof_emit(f, text);
        }
        f->first = 0;
    }
    for (iof_file *f = cur_dev_debug->iof_out_untimed; f; f = f->next) {
        if (f->kind != iof_pin && f->kind != iof_pins && f->kind != iof_analog) continue;
        // The digital branch of iof_pin_text does not look at first, so it is tested here to get
        // the opening line out.
        if (iof_pin_text(f, text, sizeof text) || f->first) {
            int32_t n = int32_t(cycle() - uint32_t(f->count));
            f->count = cycle();
            // The count completes the line written before, so it must go out ahead of the new one.
            // With the last line at cycle 100 and a change at 107 it is "#7"; a change on the very
            // next cycle needs no count.
            if (f->stream && !f->first && n > 1) emitf(f, "#%" PRId32, n);
            emitf(f, "\n%s", text);
        }
        f->first = 0;
    }
}

} // namespace

// Every cycle: nothing to do unless an output file is open.
void iof_put_outputs() {
    if (!cur_dev_debug || !cur_dev_state) return;
    if (!cur_dev_debug->iof_out_timed && !cur_dev_debug->iof_out_untimed) return;
    put_outputs();
}

// Reads one character from the low byte of each word, until a zero word, a failed read, 99
// characters or a full buffer. The end mark is written in any case, so size must be at least 1.
void iof_mem_string(int region, uint32_t addr, char *out, size_t size) {
    size_t n = 0;
    const mem_methods *mm = cur_dev_type->methods;
    int32_t space = cur_dev_type->regions[region].space;
    while (n < 99 && n + 1 < size) {
        uint32_t w[2] = {};
        if (!mm || !mm->read_word || !mm->read_word(space, addr + uint32_t(n), w) || w[0] == 0)
            break;
        out[n++] = char(w[0] & 0xff);
    }
    out[n] = 0;
}

void iof_put_mem_write(int region, uint32_t addr, uint32_t value) {
    if (!cur_dev_debug || !cur_dev_debug->region_display || region < 0 ||
        region >= cur_dev_type->region_count)
        return;
    uint32_t mask = cur_dev_type->regions[region].addr_mask;
    // A tag of 0 means that no file watches the address. This ends the call for ordinary writes
    // before any list is searched.
    uint32_t id = dbg_range_get(cur_dev_debug->region_display[region].out_tags, addr & mask);
    if (!id) return;
    // The tag names the newest file on the address; an untimed and a timed
    // file may share it, and each of them gets the value.
    iof_file *u = iof_find_by_id(cur_dev_debug->iof_out_untimed, int32_t(id));
    iof_file *t = iof_find_by_id(cur_dev_debug->iof_out_timed, int32_t(id));
    // A list that does not hold the tagged id is searched by address range instead, and its first
    // match is taken.
    if (!u) u = find_covering(cur_dev_debug->iof_out_untimed, region, addr);
    if (!t) t = find_covering(cur_dev_debug->iof_out_timed, region, addr);
    char text[dbg_value_text_max + 100];
    for (iof_file *f : {u, t}) {
        if (!f) continue;
        // For the string radix the written word is a pointer: the text is read from that address
        // in the same region.
        if (f->radix == iof_string)
            iof_mem_string(region, value, text, sizeof text);
        else
            dbg_fmt_mem_word(region, addr, f->radix, text, sizeof text, value);
        // A file over a single address leaves the address out of its lines. A timed file over
        // 100-1ff writes a store to 120 at cycle 50 as "50 120" and the value, with the cycle in
        // decimal and the address in hexadecimal.
        bool one = f->b == f->c;
        if (f == u) {
            if (one)
                emitf(f, "%s\n", text);
            else
                emitf(f, "%" PRIx32 " %s\n", addr, text);
        } else if (f->stream) {
            if (one)
                emitf(f, "%" PRIu32 " %s\n", cycle(), text);
            else
                emitf(f, "%" PRIu32 " %" PRIx32 " %s\n", cycle(), addr, text);
        } else if (one) {
            iof_emit(f, text);
        } else {
            emitf(f, "%" PRIx32 " %s\n", addr, text);
        }
    }
}

void iof_put_port(int port, const uint32_t *value, int32_t repeat) {
    if (!cur_dev_debug || !(cur_dev_debug->iof_out_untimed || cur_dev_debug->iof_out_timed)) return;
    iof_file *u = find_a(cur_dev_debug->iof_out_untimed, iof_port, uint32_t(port));
    iof_file *t = find_a(cur_dev_debug->iof_out_timed, iof_port, uint32_t(port));
    // Group -1 is just a filler, as put_value does not ask for a peripheral's text when port is
    // true.
    put_value(u, t, -1, value, repeat, true);
}

void iof_put_bus(int pin_group, const uint32_t *value) {
    if (!cur_dev_debug || !(cur_dev_debug->iof_out_untimed || cur_dev_debug->iof_out_timed)) return;
    // Several ports can lie on one pin group, and each gets the value. A repeat of 0 writes no
    // count and leaves the record's cycle mark alone, so every access simply adds a line.
    for (int port = 0; port < cur_dev_type->port_count; port++)
        if (cur_dev_type->ports[port].group == pin_group) iof_put_port(port, value, 0);
}

void iof_put_periph(int group, const uint32_t *value, int32_t repeat) {
    if (!cur_dev_debug || !(cur_dev_debug->iof_out_untimed || cur_dev_debug->iof_out_timed)) return;
    iof_file *u = find_a(cur_dev_debug->iof_out_untimed, iof_periph, uint32_t(group));
    iof_file *t = find_a(cur_dev_debug->iof_out_timed, iof_periph, uint32_t(group));
    put_value(u, t, group, value, repeat, false);
}

// No value is passed in: dbg_fmt_reg gets just the register's place, so the register must already
// hold its new value. The two files are formatted separately because their radixes can differ.
void iof_put_reg(int group, int reg) {
    if (!cur_dev_debug || !(cur_dev_debug->iof_out_untimed || cur_dev_debug->iof_out_timed)) return;
    char text[dbg_value_text_max + 8];
    iof_file *u = iof_find(cur_dev_debug->iof_out_untimed, iof_reg, uint32_t(group), uint32_t(reg));
    if (u && dbg_fmt_reg(group, reg, u->radix, text, sizeof text)) emitf(u, "%s\n", text);
    iof_file *t = iof_find(cur_dev_debug->iof_out_timed, iof_reg, uint32_t(group), uint32_t(reg));
    if (t && dbg_fmt_reg(group, reg, t->radix, text, sizeof text)) {
        if (t->stream)
            emitf(t, "%" PRIu32 " %s\n", cycle(), text);
        else
            emitf(t, "%s\n", text);
    }
}

namespace {

__attribute__((noinline)) void put_history(int ring_index) {
    iof_file *u = first_trace(cur_dev_debug->iof_out_untimed);
    iof_file *t = first_trace(cur_dev_debug->iof_out_timed);
    if (!u && !t) return;
    if (!cur_dev_debug->hist || ring_index < 0 || ring_index >= dev_history_size) return;
    // An entry holds the program address first and the instruction words after it.
    const uint32_t *entry = cur_dev_debug->hist[ring_index];
    int g, r;
    uint32_t sr[3] = {}, omr[3] = {};
    // These are the register values of now, not of the time of the entry. A register that the type
    // lacks leaves zeros for the disassembler.
    if (dev_reg_find_in(cur_dev_type, "sr", &g, &r)) dev_reg_read(dev_working(), g, r, sr);
    if (dev_reg_find_in(cur_dev_type, "omr", &g, &r)) dev_reg_read(dev_working(), g, r, omr);
    uint32_t F = type_flags();
    const char *head, *more;
    // The pair of flags has to be tested before the single flag, which would match too and print
    // the words with four digits instead of six.
    if ((F & 0x10000000) && (F & 0x4000000)) {
        head = "P:$%04" PRIx32 " %06" PRIx32 " ";
        more = "%06" PRIx32 " ";
    } else if (F & 0x10000000) {
        head = "P:$%04" PRIx32 " %04" PRIx32 " ";
        more = "%04" PRIx32 " ";
    } else if (F & 0x200) {
        head = "P:$%06" PRIx32 " %06" PRIx32 " ";
        more = "%06" PRIx32 " ";
    } else if (F & 0x2000000) {
        head = "P:$%08" PRIx32 " %08" PRIx32 " ";
        more = "%08" PRIx32 " ";
    } else {
        head = "P:$%04" PRIx32 " %06" PRIx32 " ";
        more = "%06" PRIx32 " ";
    }
    char line[text_max];
    int n = snprintf(line, sizeof line, head, entry[0], entry[1]);
    char dis[dbg_line_text_max] = "";
    // Without a disassembler the line shows one instruction word and nothing after the equals
    // sign.
    int words = 1;
    if (cur_core_support && cur_core_support->disassemble) {
        uint32_t w[2] = {entry[1], entry[2]};
        dis_ea_info ea{};
        words = cur_core_support->disassemble(w, dis, sr[0], omr[0], &ea);
    }
    // snprintf returns the length it wanted, so n can pass the end of line. Testing n first keeps
    // the size left from wrapping around, and the bound on i keeps entry[1 + i] inside the entry.
    for (int i = 1; i < words && i < dev_history_words - 1 && n < int(sizeof line); i++)
        n += snprintf(line + n, sizeof line - size_t(n), more, entry[1 + i]);
    if (n < int(sizeof line)) snprintf(line + n, sizeof line - size_t(n), "= %s", dis);
    if (u) emitf(u, "\n%s", line);
    if (t) {
        if (t->stream)
            emitf(t, "%" PRIu32 " %s\n", cycle(), line);
        else
            iof_emit(t, line);
    }
}

} // namespace

// Every instruction: nothing to do unless an output file is open.
void iof_put_history(int ring_index) {
    if (!cur_dev_debug || !(cur_dev_debug->iof_out_untimed || cur_dev_debug->iof_out_timed)) return;
    put_history(ring_index);
}

namespace {

// Sends an event to the first trace file of each list, if its c field equals the given one, and
// returns 1 if a file took it. The compiler cannot check formats passed in like this: timed_fmt
// must take the cycle and then the text, the other two the text alone.
int put_event(const char *text, uint32_t c, const char *untimed_fmt, const char *timed_fmt,
              const char *term_fmt) {
    if (!cur_dev_debug) return 0;
    iof_file *u = first_trace(cur_dev_debug->iof_out_untimed);
    iof_file *t = first_trace(cur_dev_debug->iof_out_timed);
    int result = 0;
    if (u && u->c == c) {
        emitf(u, untimed_fmt, text);
        result = 1;
    }
    if (t && t->c == c) {
        if (t->stream)
            emitf(t, timed_fmt, cycle(), text);
        else
            emitf(t, term_fmt, text);
        result = 1;
    }
    return result;
}

} // namespace

int iof_put_pipe_event(const char *text) {
    if (!cur_dev_debug) return 0;
    // Stalls are counted before any file is looked for, so the profile is right even when no trace
    // file is open.
    if (cur_dev_debug->prof.enabled &&
        (strcmp(text, "stall") == 0 || strcmp(text, "dalu") == 0 || strcmp(text, "cont") == 0))
        cur_dev_debug->prof.stalls++;
    return put_event(text, 1, "\n*** %s", "%" PRIu32 " *** %s\n", " *** %s");
}

int iof_put_dhistory(const char *text) {
    // Trace files with 2 in their c field take these lines, those with 1 the pipe events, so one
    // file does not get both.
    return put_event(text, 2, "\n* %s", "%" PRIu32 " * %s\n", " * %s");
}
