// Executors of the `input` and `output` commands: the listing in number
// order, removal (by number, by target text, everything), and the creation
// of an assignment from the tokens that the parse function checked.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/display_state.h"
#include "kernel/iof.h"
#include "kernel/iof_cmd.h"
#include "kernel/mem_store.h"
#include "platform/file_open.h"

namespace {

// Lists, removes and creates the file assignments of the current device. shape() finds the
// target's position behind an optional number and an optional "t"; the commands then work on four
// linked lists, picked by direction and timing. Creation goes through new_record(), which removes
// replaced assignments and links a fresh record; after that the file, if there is one, is opened,
// the target words are filled in and memory targets may be tagged with the record's id. The list
// helpers test the direction for nonzero, so dir_out must not be 0.
constexpr int dir_in = 0, dir_out = 1;

// Token positions count from 1. One outside the line is simply no match, so callers may ask about
// optional words past its end.
bool word_is(int p, const char *w) {
    return p >= 1 && p <= cmd_tok->count && strcmp(tok_work(p), w) == 0;
}

// Positions of the line: n (1 with "#n"), whether "t" was given and the
// target's position.
struct line_shape {
    int n;      // 0 or 1
    int number; // the n of "#n", 0 without
    // Either 0 or 1, because shape() adds it to the target position.
    int timed;
    int p; // target position
};

// With "#3 t" from token 2 on, n is 1, number 3, timed 1 and p 4; with neither, p is 2. The number
// token is known by its kind, which iof_hash_number() sets along with the value.
line_shape shape() {
    line_shape s{};
    if (cmd_tok->count >= 2 && cmd_tok->kinds[2] == tk_brk_number) {
        s.n = 1;
        s.number = int(cmd_tok->values[2].first);
    }
    s.timed = word_is(2 + s.n, "t");
    s.p = 2 + s.n + s.timed;
    return s;
}

// Gives the address of the list head, not the head, so that callers can link and unlink at the
// front.
iof_file **list_of(int dir, int timed) {
    if (dir == dir_out)
        return timed ? &cur_dev_debug->iof_out_timed : &cur_dev_debug->iof_out_untimed;
    return timed ? &cur_dev_debug->iof_in_timed : &cur_dev_debug->iof_in_untimed;
}

const iof_file *numbered(const iof_file *list, int n) {
    for (; list; list = list->next)
        if (list->number == n) return list;
    return nullptr;
}

void list_files(int dir) {
    cur_dev_debug->view_mode = 0;
    const iof_file *u = *list_of(dir, 0), *t = *list_of(dir, 1);
    // Asked with 0, iof_next_number() gives the highest number in the list, or 0 for an empty one;
    // with two empty lists the loop never starts.
    int nu = iof_next_number(0, u), nt = iof_next_number(0, t);
    int top = nu > nt ? nu : nt;
    char line[512];
    for (int i = 1; i <= top;) {
        const iof_file *f = numbered(u, i);
        bool timed = false;
        if (!f) {
            f = numbered(t, i);
            timed = f != nullptr;
        }
        if (f) {
            const char *fmt = dir == dir_out ? (timed ? "%d. Timed   writes of %s to   %s"
                                                      : "%d. Untimed writes of %s to   %s")
                                             : (timed ? "%d. Timed   reads of %s from %s"
                                                      : "%d. Untimed reads of %s from %s");
            snprintf(line, sizeof line, fmt, f->number, f->target, f->path);
            gui_echo_line(line);
            if (i == top) break; // the highest number may be the largest int
            i++;
            continue;
        }
        // Jumps over gaps: with only 1 and 5 in use, i = 2 finds 5 in one list and 0 in the other,
        // and goes on at 5. A 0 means that list has nothing further, so it must not win the
        // comparison.
        int a = iof_next_number(i, u), b = iof_next_number(i, t);
        int next = a == 0 ? b : b == 0 ? a : (a < b ? a : b);
        // Without progress the loop would never end.
        if (next <= i) break;
        i = next;
    }
}

void run_off(int dir, int target_pos, const line_shape &s) {
    // A number decides alone: it is looked up in both the timed and the untimed list, and the
    // target is not looked at.
    if (s.number) {
        iof_remove_number(dir, s.number);
        return;
    }
    // Both lists are emptied, whether or not "t" was given.
    if (word_is(target_pos, "off")) {
        iof_remove(list_of(dir, 0), nullptr, iof_all);
        iof_remove(list_of(dir, 1), nullptr, iof_all);
        return;
    }
    if (dir == dir_out && word_is(target_pos, "dsp_trace_buffer")) {
        int g, r;
        uint32_t v[3] = {};
        // The trace buffer's assignment is found through the register where create_output() stored
        // its number: low 16 bits in the first word, the rest in the second. 70000 is held as 4464
        // and 1.
        if (dev_reg_find_in(cur_dev_type, "tb_outfile_id", &g, &r) &&
            dev_reg_read(dev_working(), g, r, v))
            iof_remove_number(dir_out, int((v[0] & 0xffff) | (v[1] << 16)));
        return;
    }
    // Matches the text as typed, and only in the list that "t" selects.
    iof_remove(list_of(dir, s.timed), tok_typed(target_pos), iof_by_text);
}

// A new record with the common fields, linked at the head of its list
// after the replaced assignments were removed.
iof_file *new_record(int dir, const line_shape &s, int target_pos) {
    auto *f = static_cast<iof_file *>(dsp_alloc(sizeof(iof_file), 1));
    // Nothing has been removed yet, so a failed allocation leaves the old assignments in place.
    if (!f) return nullptr;
    if (s.number) iof_remove_number(dir, s.number);
    iof_file **list = list_of(dir, s.timed);
    snprintf(f->target, sizeof f->target, "%s", tok_typed(target_pos));
    // The record is not linked yet, so this cannot free it. Comparing with the stored copy cuts
    // both sides to the same length.
    iof_remove(list, f->target, iof_by_text);
    // Chosen after the removals, so a replaced assignment's number is free again: with 1, 2 and 3
    // in use, giving the target of 2 a new file yields 2 once more.
    f->number = s.number ? s.number : iof_free_number(dir);
    f->next = *list;
    *list = f;
    f->first = 1;
    f->radix = iof_hex;
    // Numbers are reused, ids count upward; the memory tags carry the id.
    f->id = ++cur_dev_debug->iof_next_id;
    return f;
}

// Takes back a record whose file was refused or could not be opened. It clears no memory tags or
// register flags, so it must be called before set_target_kind().
void unlink_record(int dir, int timed, iof_file *f) {
    for (iof_file **l = list_of(dir, timed); *l; l = &(*l)->next)
        if (*l == f) {
            *l = f->next;
            break;
        }
    iof_close_stream(f);
    dsp_free(f);
}

void set_reg_kind(iof_file *f, int p, uint32_t bit) {
    f->kind = iof_reg;
    f->a = uint32_t(cmd_tok->values[p].group);
    f->b = uint32_t(int32_t(cmd_tok->values[p].reg));
    f->c = bit;
    // free_record() clears the bits kept in c from the same flags word, so a, b and c must stay as
    // set here.
    cur_dev_debug->reg_flags[f->a].flags[f->b] |= bit;
}

// Kind and target words of a memory, peripheral, port, pin or register
// target token.
void set_target_kind(iof_file *f, int p, int dir, int timed) {
    // Needs the radix already set, since a pin with the float radix becomes an analog target.
    // Ranges include both ends, and a single address is stored as a range with b equal to c.
    const tok_value &v = cmd_tok->values[p];
    switch (cmd_tok->kinds[p]) {
    case tk_range:
    case tk_block:
    case tk_addr:
        f->kind = iof_mem;
        f->a = uint32_t(v.group);
        f->b = v.first;
        f->c = cmd_tok->kinds[p] == tk_addr ? v.first : v.second;
        break;
    case tk_pin_range:
        f->kind = iof_pins;
        f->b = v.first;
        f->c = v.second;
        break;
    case tk_pin:
        f->kind = f->radix == iof_float ? iof_analog : iof_pin;
        f->b = f->c = v.first;
        break;
    case tk_port:
        f->kind = iof_port;
        f->a = v.first;
        break;
    case tk_reg:
        set_reg_kind(f, p,
                     dir == dir_out ? (timed ? iof_reg_out_timed : iof_reg_out_untimed)
                                    : (timed ? iof_reg_in_timed : iof_reg_in_untimed));
        break;
    default:
        f->kind = iof_periph;
        f->a = uint32_t(v.group);
        break;
    }
}

int create_output() {
    line_shape s = shape();
    int p = s.p;
    iof_file *f = new_record(dir_out, s, p);
    if (!f) return 0;
    // An option of 0 means no file mode was given, hence the + 1 on the token's value.
    int q = p + 2, option = 0;
    if (q <= cmd_tok->count && cmd_tok->kinds[q] == tk_radix) {
        f->radix = int32_t(cmd_tok->values[q].first);
        q++;
    }
    if (q <= cmd_tok->count && cmd_tok->kinds[q] == tk_file_mode)
        option = int(cmd_tok->values[q].first) + 1;
    if (!word_is(p + 1, "term")) {
        dbg_path_join(cur_dev_state->work_dir, tok_typed(p + 1), s.timed ? ".tio" : ".io", f->path);
        int answer = cmd_ask_overwrite(f->path, option);
        // A negative answer drops the new record, yet the command counts as handled; 1 appends,
        // and other answers start the file afresh.
        if (answer < 0) {
            unlink_record(dir_out, s.timed, f);
            return 1;
        }
        f->stream = fopen(f->path, answer == 1 ? "a" : "w");
        if (!f->stream) gui_report_error("Error opening file.");
    } else {
        snprintf(f->path, sizeof f->path, "term");
    }
    // Trace words name no memory, register or pin, so they return before set_target_kind().
    int trace = iof_trace_word(tok_work(p));
    if (trace >= 0) {
        f->kind = iof_trace;
        f->c = trace == 0 ? 0 : trace == 2 ? 2 : 1;
        if (trace == 3) {
            int g, r;
            if (dev_reg_find_in(cur_dev_type, "tb_outfile_id", &g, &r)) {
                // The same split into 16-bit halves that run_off() puts together again.
                uint32_t v[3] = {uint32_t(f->number) & 0xffff, uint32_t(f->number) >> 16, 0};
                dev_reg_write(dev_working(), g, r, v);
            }
        }
        return 1;
    }
    set_target_kind(f, p, dir_out, s.timed);
    if (f->kind == iof_mem) dbg_mem_tag_range(0, int(f->a), f->b, f->c, uint32_t(f->id));
    return 1;
}

} // namespace

int iof_hash_number(int p) {
    if (p < 1 || p > cmd_tok->count) return 0;
    const char *t = tok_work(p);
    if (t[0] != '#') return 0;
    // The number is decimal; the command language's decimal mark may say so.
    const char *digits = t[1] == '`' ? t + 2 : t + 1;
    // strtol() would accept a sign or leading blanks, so the first character must be a digit. The
    // check on the end pointer then refuses a tail as in "#3a", and 0 is refused because it stands
    // for "no number" in line_shape.
    if (!isdigit(static_cast<unsigned char>(digits[0]))) return 0;
    char *end;
    long n = strtol(digits, &end, 10);
    if (*end || n < 1 || n > 0x7fffffff) return 0;
    cmd_tok->values[p].first = uint32_t(n);
    cmd_tok->kinds[p] = tk_brk_number;
    return 1;
}

// The index matters: create_output() derives the trace kind from it and treats 3 as the trace
// buffer.
int iof_trace_word(const char *word) {
    static constexpr const char *words[] = {"history", "ehistory", "dhistory", "dsp_trace_buffer"};
    for (int i = 0; i < 4; i++)
        if (strcmp(word, words[i]) == 0) return i;
    return -1;
}

int cmd_output_run(const char *) {
    list_files(dir_out);
    return 1;
}

int cmd_input_run(const char *) {
    list_files(dir_in);
    return 1;
}

int cmd_output_run_off(const char *) {
    line_shape s = shape();
    run_off(dir_out, s.p, s);
    return 1;
}

int cmd_input_run_off(const char *) {
    line_shape s = shape();
    run_off(dir_in, s.p, s);
    return 1;
}

int cmd_output_run_file(const char *) {
    return create_output();
}

int cmd_input_run_file(const char *) {
    return iof_input_create(nullptr);
}

// A term_path is used as the file's path unchanged and rules out the pin and memory links, which
// have no stream. Returns 0 when the record cannot be allocated or the file cannot be opened.
int iof_input_create(const char *term_path) {
    line_shape s = shape();
    int p = s.p;
    iof_file *f = new_record(dir_in, s, p);
    if (!f) return 0;
    f->value = {};
    if (p + 2 <= cmd_tok->count && cmd_tok->kinds[p + 2] == tk_radix)
        f->radix = int32_t(cmd_tok->values[p + 2].first);
    const tok_value &src = cmd_tok->values[p + 1];
    if (!s.timed && cmd_tok->kinds[p] == tk_pin && cmd_tok->kinds[p + 1] == tk_pin && !term_path) {
        // A link opens no file; path holds the source's name, which the listing prints.
        snprintf(f->path, sizeof f->path, "%s", tok_typed(p + 1));
        for (char *c = f->path; *c; c++)
            *c = char(tolower(static_cast<unsigned char>(*c)));
        f->kind = word_is(p + 2, "pullup") ? iof_pin_pullup : iof_pin_link;
        f->b = cmd_tok->values[p].first;
        f->src_addr = src.first;
        f->src_dev = src.dev;
        return 1;
    }
    if (!s.timed && cmd_tok->kinds[p] == tk_addr && cmd_tok->kinds[p + 1] == tk_addr &&
        !term_path) {
        snprintf(f->path, sizeof f->path, "%s", tok_typed(p + 1));
        f->kind = iof_mem_link;
        f->a = uint32_t(cmd_tok->values[p].group);
        f->b = cmd_tok->values[p].first;
        f->src_region = src.group;
        f->src_addr = src.first;
        f->src_dev = src.dev;
        // Only the one target address is tagged, for reads, as retag() does it again later.
        dbg_mem_tag_range(1, int(f->a), f->b, f->b, uint32_t(f->id));
        return 1;
    }
    const char *ext = s.timed ? ".tio" : ".io";
    if (term_path)
        snprintf(f->path, sizeof f->path, "%s", term_path);
    else if (!dbg_path_find(tok_typed(p + 1), ext, f->path))
        dbg_path_join(cur_dev_state->work_dir, tok_typed(p + 1), ext, f->path);
    // Binary mode keeps stream offsets and the file size in step with the bytes the read-ahead
    // takes; the readers skip carriage returns themselves.
    f->stream = plat_fopen_regular(f->path, "rb");
    if (!f->stream) {
        char line[300];
        snprintf(line, sizeof line, plat_not_regular(f->path) ? "{Not a regular file:%s}"
                                                              : "{Error opening:%s}",
                 f->path);
        gui_print_line(line, 1);
        unlink_record(dir_in, s.timed, f);
        return 0;
    }
    set_target_kind(f, p, dir_in, s.timed);
    // Timed inputs get no tag; iof_timed_due() delivers their values by cycle, not on an access.
    if (f->kind == iof_mem && !s.timed)
        dbg_mem_tag_range(1, int(f->a), f->b, f->c, uint32_t(f->id));
    // The first time must be known before iof_timed_due() is asked: "+5 1A" leaves a count of 5,
    // and the fifth call reads the value.
    if (s.timed) iof_read_time(f);
    return 1;
}
