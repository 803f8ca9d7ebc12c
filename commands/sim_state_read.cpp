// Reading a state file.  The whole file is read into memory and the saved
// session is built in fresh device records while the current devices are
// set aside; only when every section was read and checked do the new
// devices replace the old ones.  A damaged file leaves the session exactly
// as it was.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "cdb/cdb_parse.h"
#include "cdb/cdb_util.h"
#include "cdb/cdb_value.h"
#include "commands/load_cmd.h"
#include "commands/sim_state.h"
#include "kernel/brk_point.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"
#include "kernel/hio.h"
#include "kernel/interp_link.h"
#include "kernel/iof.h"
#include "kernel/mem_store.h"
#include "pipeline/pipe_rollback.h"
#include "profiler/prof.h"
#include "profiler/prof_save.h"
#include "platform/file_open.h"

namespace {

constexpr long max_file_bytes = 1L << 31;
constexpr int64_t max_breakpoints = 4096;
constexpr int64_t max_extra_lines = 1 << 20; // dropped history, stream and ring lines

// Output files that this read created (a redirected output or a session
// log whose file was gone): a refused state file removes them again, so
// it leaves no trace on the disk either.
std::vector<std::string> created_files;

FILE *open_append(const char *path) {
    bool existed = access(path, F_OK) == 0;
    FILE *f = fopen(path, "a");
    if (f && !existed) created_files.push_back(path);
    return f;
}

bool read_words(sim_in *in, uint32_t *w, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (!sim_in_hex(in, &w[i])) return false;
    return true;
}

// A register block: exactly the `n` words of this build's block before the
// next section.  A block of another size (written by a build with another
// core context or group layout) is refused as such rather than read out
// of step with the sections behind it.
bool read_block(sim_in *in, uint32_t *w, size_t n, bool core) {
    if (in->error) return false;
    size_t count = 0;
    for (const char *p = in->p; count <= n;) {
        while (p < in->end && isspace(static_cast<unsigned char>(*p)))
            p++;
        if (p >= in->end || *p == '[') break;
        count++;
        while (p < in->end && !isspace(static_cast<unsigned char>(*p)))
            p++;
    }
    if (count != n)
        return sim_in_fail(in, core ? "Core register block of another size in state file"
                                    : "Register block of another size in state file");
    return read_words(in, w, n);
}

bool read_pin_group(sim_in *in, pin_group *pg) {
    return sim_in_hex(in, &pg->levels) && sim_in_hex(in, &pg->known) &&
           sim_in_hex(in, &pg->mode_a) && sim_in_hex(in, &pg->mode_b) && sim_in_hex(in, &pg->word);
}

bool read_analog(sim_in *in, float *a) {
    for (int i = 0; i < 32; i++) {
        uint32_t bits;
        if (!sim_in_hex(in, &bits)) return false;
        memcpy(&a[i], &bits, 4);
    }
    return true;
}

bool read_buffer(sim_in *in, hio_buffer *b) {
    int32_t ready, count, capacity;
    if (!sim_in_int(in, 0, 1, &ready) || !sim_in_int(in, 0, hio_buffer_limit, &count) ||
        !sim_in_int(in, 1, hio_buffer_limit, &capacity))
        return false;
    if (count > capacity) return sim_in_fail(in, "Invalid host-I/O buffer in state file");
    auto *data = static_cast<uint32_t *>(dsp_alloc(size_t(capacity) * 4, 1));
    if (!data) return sim_in_fail(in, "Insufficient memory for the state file");
    for (int32_t i = 0; i < capacity; i++) {
        int64_t v;
        if (!sim_in_dec(in, INT32_MIN, UINT32_MAX, &v)) {
            dsp_free(data);
            return false;
        }
        data[i] = uint32_t(v);
    }
    dsp_free(b->data);
    b->data = data;
    b->ready = ready;
    b->count = count;
    b->capacity = capacity;
    return true;
}

// A register or compare breakpoint names a register of the device by
// group and index: the halt check reads it (and clears its marks) every
// cycle.
bool names_register(const tok_value &v) {
    const dev_type *t = cur_dev_type;
    return v.group >= 0 && v.group < t->group_count && v.reg >= 0 &&
           uint32_t(v.reg) < t->groups[v.group].ops->reg_count;
}

// Breakpoints, linked in file order (ascending numbers).  A C condition
// is parsed again from its text: no tree is kept in the file.
bool read_breakpoints(sim_in *in, brk_point **list) {
    int64_t n;
    if (!sim_in_dec(in, 0, max_breakpoints, &n) || !sim_in_header(in)) return false;
    brk_point **link = list;
    int32_t last = 0;
    for (int64_t i = 0; i < n; i++) {
        auto *bp = static_cast<brk_point *>(dsp_alloc(sizeof(brk_point), 1));
        if (!bp) return sim_in_fail(in, "Insufficient memory for the state file");
        *link = bp;
        link = &bp->next;
        int32_t mentions, words[4];
        int64_t number;
        tok_value &v = bp->value;
        // Above the last number; none can follow the largest.
        if (!sim_in_dec(in, int64_t(last) + 1, INT32_MAX, &number) ||
            !sim_in_int(in, brk_mem_read, brk_c_expr, &bp->kind) ||
            !sim_in_int(in, 0, brk_mentions_cyc | brk_mentions_pc, &mentions) ||
            !sim_in_int(in, brk_halt, brk_exec, &bp->action) ||
            !sim_in_text(in, bp->expr, sizeof bp->expr) ||
            !sim_in_text(in, bp->command, sizeof bp->command) ||
            !sim_in_int(in, 0, 1, &bp->enabled) || !sim_in_hex(in, &v.first) ||
            !sim_in_hex(in, &v.second) || !sim_in_hex(in, &v.third))
            return false;
        for (int k = 0; k < 4; k++)
            if (!sim_in_int(in, INT16_MIN, INT16_MAX, &words[k])) return false;
        if (bp->kind == brk_c_expr && !sim_read_tree(in)) return false;
        bp->number = int32_t(number);
        bp->mentions = uint32_t(mentions);
        v.reg = int16_t(words[0]);
        v.relation = int16_t(words[1]);
        v.group = int16_t(words[2]);
        v.dev = int16_t(words[3]);
        bool on_register =
            (bp->kind >= brk_reg_read && bp->kind <= brk_reg_write) || bp->kind == brk_compare;
        if (on_register && !names_register(v))
            return sim_in_fail(in, "Invalid breakpoint in state file");
        last = bp->number;
    }
    return true;
}

// Host open flags as they may be used again: the access mode and append.
int reopen_flags(int flags) {
    return (flags & O_ACCMODE) | (flags & O_APPEND);
}

} // namespace

bool sim_read_watches(sim_in *in, watch_list *list) {
    int64_t n;
    if (!sim_in_dec(in, 0, 255, &n)) return false;
    for (int64_t i = 0; i < n; i++) {
        auto *w = static_cast<watch_entry *>(gui_dsp_alloc(sizeof(watch_entry), 1));
        if (!w) return sim_in_fail(in, "Insufficient memory for the state file");
        int64_t r0, r1;
        if (!sim_in_int(in, 1, 255, &w->number) || !sim_in_text(in, w->text, sizeof w->text) ||
            !sim_in_int(in, watch_c_expr, watch_float, &w->kind) ||
            !sim_in_int(in, -1, 4, &w->radix) || !sim_in_dec(in, 0, UINT32_MAX, &r0) ||
            !sim_in_dec(in, 0, UINT32_MAX, &r1) ||
            (w->kind == watch_c_expr && !sim_read_tree(in)) || dbg_watch_find(list, w->number)) {
            gui_dsp_free(w);
            return sim_in_fail(in, "Invalid watch in state file");
        }
        w->reserved[0] = int32_t(r0);
        w->reserved[1] = int32_t(r1);
        dbg_watch_insert(list, w);
    }
    return true;
}

bool sim_read_hio(sim_in *in, hio_state *h) {
    int32_t space;
    int64_t send_entry, recv_entry;
    if (!sim_in_header(in) || !sim_in_int(in, 0, 1, &h->enabled) || !sim_in_header(in) ||
        !read_buffer(in, &h->send) || !sim_in_header(in) || !read_buffer(in, &h->recv) ||
        !sim_in_header(in) || !sim_in_int(in, 0, mem_space_count - 1, &space) ||
        !sim_in_dec(in, 0, UINT32_MAX, &send_entry) ||
        !sim_in_int(in, 0, mem_space_count - 1, &space) ||
        !sim_in_dec(in, 0, UINT32_MAX, &recv_entry))
        return false;
    h->send_entry = uint32_t(send_entry);
    h->recv_entry = uint32_t(recv_entry);

    int32_t count, first_free;
    if (!sim_in_header(in) || !sim_in_int(in, 3, hio_desc_max, &count) ||
        !sim_in_int(in, 0, count, &first_free))
        return false;
    auto *descs = static_cast<hio_desc *>(dsp_alloc(size_t(count) * sizeof(hio_desc), 1));
    if (!descs) return sim_in_fail(in, "Insufficient memory for the state file");
    // The descriptors replace the fresh device's standard three.
    for (int i = 0; i < h->desc_count; i++)
        dsp_free(h->descs[i].name);
    dsp_free(h->descs);
    h->descs = descs;
    h->desc_count = count;
    h->first_free = first_free;
    char name[256];
    for (int i = 0; i < count; i++) {
        hio_desc &d = descs[i];
        int64_t pos;
        d.handle = i;
        if (!sim_in_int(in, INT32_MIN, INT32_MAX, &d.flags) || !sim_in_int(in, 0, 07777, &d.mode) ||
            !sim_in_text(in, name, sizeof name) || !sim_in_dec(in, 0, LONG_MAX, &pos))
            return false;
        d.flags = reopen_flags(d.flags);
        if (!name[0]) continue;
        if (i < 3) return sim_in_fail(in, "Invalid host-I/O descriptor in state file");
        int fd = open(name, d.flags, d.mode);
        if (fd < 0 || lseek(fd, off_t(pos), SEEK_SET) < 0) {
            gui_printf("{Error opening:%s}", name);
            if (fd >= 0) close(fd);
            d.handle = -1;
            continue; // the descriptor stays free
        }
        d.name = static_cast<char *>(dsp_alloc(strlen(name) + 1, 0));
        if (!d.name) {
            close(fd);
            return sim_in_fail(in, "Insufficient memory for the state file");
        }
        strcpy(d.name, name);
        d.handle = fd;
    }

    if (!sim_in_header(in)) return false;
    for (int i = 0; i < 3; i++) {
        int64_t pos;
        if (!sim_in_int(in, 0, 1, &h->redir_on[i]) ||
            !sim_in_text(in, h->redir_path[i], sizeof h->redir_path[i]) ||
            !sim_in_dec(in, 0, LONG_MAX, &pos))
            return false;
        if (!h->redir_on[i] || !h->redir_path[i][0]) continue;
        h->redir[i] = i == 0 ? plat_fopen_regular(h->redir_path[i], "r") : open_append(h->redir_path[i]);
        if (!h->redir[i] || fseek(h->redir[i], long(pos), SEEK_SET) != 0) {
            gui_printf("{Error opening:%s}", h->redir_path[i]);
            if (h->redir[i]) fclose(h->redir[i]);
            h->redir[i] = nullptr;
            h->redir_on[i] = 0;
        }
    }

    int32_t n;
    if (!sim_in_header(in) || !sim_in_int(in, 0, max_extra_lines, &n)) return false;
    for (int i = 0; i < n; i++) {
        int32_t v;
        if (!sim_in_int(in, 0, 1, &v)) return false;
        if (i < hio_text_flags) h->text_mode[i] = v;
    }
    return sim_in_header(in) && sim_in_int(in, INT32_MIN, INT32_MAX, &h->state);
}

bool sim_read_ring(sim_in *in, session_ring *ring) {
    int32_t newest, below, n;
    if (!sim_in_header(in) || !sim_in_int(in, 0, session_ring_size - 1, &newest) ||
        !sim_in_int(in, 0, session_ring_size, &below) || !sim_in_header(in) ||
        !sim_in_int(in, 0, max_extra_lines, &n))
        return false;
    char line[session_line_max];
    for (int i = 0; i < n; i++) {
        if (!sim_in_text(in, line, sizeof line)) return false;
        if (i < session_ring_size) memcpy(ring->lines[i], line, sizeof line);
    }
    ring->newest = newest;
    ring->below_view = below;
    return true;
}

namespace {

bool paged_type(const dev_type *type) {
    for (int i = 0; i < type->region_count; i++)
        if (type->regions[i].flags & region_paged) return true;
    return false;
}

// The paged memory through the kernel's block reader.
bool read_mem_blocks(sim_in *in, int num) {
    if (in->error) return false;
    if (!paged_type(cur_dev_type)) return true;
    size_t left = size_t(in->end - in->p);
    if (left == 0) return sim_in_fail(in, "State file ends early");
    FILE *mf = fmemopen(const_cast<char *>(in->p), left, "r");
    if (!mf) return sim_in_fail(in, "Insufficient memory for the state file");
    int ok = mem_store_load(num, mf);
    long used = ftell(mf);
    fclose(mf);
    if (!ok || used < 0 || size_t(used) > left)
        return sim_in_fail(in, "Invalid memory blocks in state file");
    in->p += used;
    return true;
}

bool has_debug_suffix(const char *path) {
    size_t n = strlen(path);
    if (n <= 4) return false;
    const char *ext = path + n - 4;
    return !strcmp(ext, ".cld") || !strcmp(ext, ".CLD") || !strcmp(ext, ".eld") ||
           !strcmp(ext, ".ELD");
}

// The sections of one device, read into the new device `num`.
bool read_device(sim_in *in, int num) {
    dev_state *st = cur_dev_state;
    dev_debug *db = cur_dev_debug;
    const dev_type *type = cur_dev_type;
    for (int g = 0; g < type->group_count && !in->error; g++) {
        const periph_ops *ops = type->groups[g].ops;
        sim_in_header(in) && sim_in_hex(in, &db->reg_flags[g].io_flags) && sim_in_header(in) &&
            read_words(in, db->reg_flags[g].flags, ops->reg_count) && sim_in_header(in) &&
            read_block(in, st->reg_blocks[g], ops->state_words,
                       g == 0 && ops->state_words == core_state_words);
    }
    // Restored requests are found by the next arbitration.
    st->irq_groups = ~0u;
    // The core's roll-back words index its block: a damaged one refuses
    // the file.
    if (!in->error && type->group_count > 0 && st->reg_blocks[0] &&
        type->groups[0].ops->state_words == core_state_words)
        if (const char *fault = pipe_state_fault(st->reg_blocks[0])) return sim_in_fail(in, fault);
    for (int i = 0; i < type->region_count && !in->error; i++) {
        region_store &rs = st->regions[i];
        dbg_region_display &rd = db->region_display[i];
        if (!sim_in_header(in) || !sim_in_int(in, 0, 1, &rs.disabled) || !sim_in_header(in))
            return false;
        dev_region_gen++;
        if (rs.words && !read_words(in, rs.words, type->regions[i].size)) return false;
        dev_code_changed(st);
        if (!sim_in_header(in)) return false;
        dbg_range_free(&rd.modes);
        dbg_range_free(&rd.formats);
        dbg_range_free(&rd.out_tags);
        dbg_range_free(&rd.in_tags);
        if (!sim_read_ranges(in, &rd.modes) || !sim_read_ranges(in, &rd.formats) ||
            !sim_read_ranges(in, &rd.out_tags) || !sim_read_ranges(in, &rd.in_tags))
            return false;
    }
    // The models derive what they keep outside their blocks (a program
    // quadrant's page) from the words just read.
    for (int g = 0; g < type->group_count && !in->error; g++)
        if (const periph_ops *ops = type->groups[g].ops; ops->state_loaded) ops->state_loaded(g);
    if (in->error || !sim_in_header(in) ||
        !read_words(in, reinterpret_cast<uint32_t *>(st->sim),
                    size_t(type->sim_control_words > 0 ? type->sim_control_words : 0)))
        return false;
    pin_group_pair *pins = dev_pins_edit(st);
    for (int i = 0; i < type->pin_group_count; i++) {
        if (!sim_in_header(in) || !read_pin_group(in, &pins[i].cur) ||
            !read_pin_group(in, &pins[i].prev) || !sim_in_header(in) ||
            !read_analog(in, pins[i].cur.analog) || !sim_in_header(in) ||
            !read_analog(in, pins[i].prev.analog))
            return false;
    }
    st->analog_pins = 1;
    // Files of the earlier formats carry no bus words: the bus stays as a
    // new device has it.
    if (st->bus_pins && in->version >= 3) {
        int32_t words;
        if (!sim_in_header(in) || !sim_in_int(in, 0, INT32_MAX, &words)) return false;
        if (words != type->pin_iface->bus_words)
            return sim_in_fail(in, "Invalid bus words in state file");
        if (!read_words(in, st->bus_pins, size_t(words))) return false;
    }
    int32_t run_flags, run_word, end_of_input, log_open;
    uint32_t run_count;
    if (!sim_in_header(in) || !sim_in_hex(in, &st->pc) || !sim_in_hex(in, &st->cycle_count) ||
        !sim_in_hex(in, &st->insn_count) || !sim_in_int(in, INT32_MIN, INT32_MAX, &run_flags) ||
        !sim_in_int(in, INT32_MIN, INT32_MAX, &st->user_break))
        return false;
    st->run_flags = uint32_t(run_flags);
    if (!sim_in_header(in) || !sim_in_int(in, INT32_MIN, INT32_MAX, &db->display_labels) ||
        !sim_in_int(in, 0, 1, &db->log_status_line) || !sim_in_hex(in, &db->asm_address) ||
        !sim_in_hex(in, &db->disasm_next) || !sim_in_int(in, INT32_MIN, INT32_MAX, &run_word) ||
        !sim_in_int(in, INT32_MIN, INT32_MAX, &end_of_input) ||
        !sim_in_int(in, INT32_MIN, INT32_MAX, &db->disasm_space) ||
        !sim_in_int(in, INT32_MIN, INT32_MAX, &db->disasm_continue) ||
        !sim_in_hex(in, &run_count) ||
        !sim_in_int(in, INT32_MIN, INT32_MAX, &db->run_break_number) ||
        !sim_in_int(in, 0, 4, &db->default_radix) || !sim_in_int(in, 0, 21, &db->run_stop_mode) ||
        !sim_in_int(in, 0, 1, &db->running) || !sim_in_int(in, 0, INT32_MAX, &db->iof_next_id) ||
        !sim_in_int(in, 0, 1, &log_open) ||
        !sim_in_text(in, db->dev_log_path, sizeof db->dev_log_path))
        return false;
    db->run_word = uint32_t(run_word);
    db->end_of_input = uint32_t(end_of_input);
    db->run_count = int32_t(run_count);
    if (!sim_in_header(in) || !sim_in_text(in, st->work_dir, sizeof st->work_dir)) return false;

    uint32_t cnt[4], hist_count;
    int32_t hist_size;
    if (!sim_in_header(in) || !read_words(in, cnt, 4) || !sim_in_hex(in, &hist_count) ||
        !sim_in_int(in, 0, dev_history_size - 1, &db->hist_index) ||
        !sim_in_int(in, 0, 2, &db->view_mode) || !sim_in_header(in) ||
        !sim_in_int(in, 0, max_extra_lines, &hist_size))
        return false;
    for (int k = 0; k < 4; k++)
        db->cnt[k] = int32_t(cnt[k]);
    db->hist_count = int32_t(hist_count);
    for (int i = 0; i < hist_size; i++) {
        uint32_t entry[dev_history_words];
        if (!read_words(in, entry, dev_history_words)) return false;
        if (i < dev_history_size) memcpy(db->hist[i], entry, sizeof entry);
    }
    if (!sim_in_header(in) || !read_breakpoints(in, &db->brk_list) || !sim_in_header(in) ||
        !sim_read_watches(in, &db->watches) || !sim_read_hio(in, &db->hio) || !sim_read_ring(in, db->ring) ||
        !sim_in_header(in))
        return false;

    iof_file *lists[4];
    if (!sim_read_iof_lists(in, lists)) return false;
    db->iof_in_untimed = lists[0];
    db->iof_in_timed = lists[1];
    db->iof_out_untimed = lists[2];
    db->iof_out_timed = lists[3];
    if (!read_mem_blocks(in, num)) return false;

    int32_t has_load, elf = 0;
    char load_path[256];
    if (!sim_in_int(in, 0, 1, &has_load) || !sim_in_text(in, load_path, sizeof load_path) ||
        (has_load && !sim_in_int(in, 0, 1, &elf)))
        return false;
    if (log_open && db->dev_log_path[0]) {
        db->dev_log = open_append(db->dev_log_path);
        if (!db->dev_log) gui_printf("{Error opening:%s}", db->dev_log_path);
    }
    if (has_load && load_path[0]) {
        strcpy(db->load_path, load_path);
        st->elf_flag = elf;
        // Debug information comes from COFF and ELF load files, as the
        // load command reads it.
        if (has_debug_suffix(load_path) && coff_read_debug_info(num, load_path) == -1)
            gui_report_error("Error reading symbols");
    }
    return true;
}

// C breakpoint conditions and C watch expressions name the program's
// symbols, which a device has again only once its load file is read, and
// the parse needs the device current: they are parsed when every device
// of the state file is in place.  A text that no longer parses keeps no
// tree (the breakpoint never hits, the watch shows its error).
void parse_c_items() {
    cdb_set_quiet(1);
    for (int i = 0; i < dev_max; i++) {
        if (!dev_states[i] || !dev_debugs[i] || !dev_make_current(i)) continue;
        dev_debug *db = dev_debugs[i];
        for (brk_point *bp = db->brk_list; bp; bp = bp->next) {
            if (bp->kind != brk_c_expr) continue;
            if (bp->c_tree) cdb_free_tree(bp->c_tree);
            bp->c_tree = cdb_parse_expr(bp->expr);
            cdb_last_scope(&bp->scope_fn, &bp->scope_block);
        }
        for (watch_entry *w = db->watches.next; w; w = w->next) {
            if (w->kind != watch_c_expr || !dbg_watch_free_tree) continue;
            if (w->cexpr) dbg_watch_free_tree(w->cexpr);
            w->cexpr = cdb_parse_expr(w->text);
            int32_t fn = -1, block = -1;
            cdb_last_scope(&fn, &block);
            w->scope[0] = block;
            w->scope[1] = fn;
        }
    }
    cdb_set_quiet(0);
}

// A state file is not trusted as a command file is: what a restored
// session would do on its own is shown before it can happen.  Every file
// the restore reopened for writing is named; breakpoints that run
// commands stay enabled only when the user, asked at a terminal with the
// commands listed, says so, and are restored disabled otherwise (from a
// command file, in the windowed front end, without a terminal), each with
// a warning that names it and the line that enables it.
bool asked_at_terminal() {
    return cmd_macro_depth == 0 && !gui_active && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

void name_reopened_outputs() {
    auto note = [](const char *path) { gui_printf("Reopened for writing: %s", path); };
    for (int i = 0; i < dev_max; i++) {
        const dev_debug *db = dev_debugs[i];
        if (!db) continue;
        for (const iof_file *list : {db->iof_out_untimed, db->iof_out_timed})
            for (const iof_file *f = list; f; f = f->next)
                if (f->stream) note(f->path);
        if (db->dev_log) note(db->dev_log_path);
        const hio_state &h = db->hio;
        for (int k = 0; k < h.desc_count; k++) {
            const hio_desc &d = h.descs[k];
            if (d.name && d.handle >= 0 && (d.flags & O_ACCMODE) != O_RDONLY) note(d.name);
        }
        for (int k = 1; k < 3; k++)
            if (h.redir[k]) note(h.redir_path[k]);
    }
}

void vet_breakpoint_commands() {
    struct found {
        int dev;
        brk_point *bp;
    };
    std::vector<found> runs;
    for (int i = 0; i < dev_max; i++)
        for (brk_point *bp = dev_debugs[i] ? dev_debugs[i]->brk_list : nullptr; bp; bp = bp->next)
            if (bp->action == brk_exec && bp->enabled && bp->command[0]) runs.push_back({i, bp});
    if (runs.empty()) return;
    if (asked_at_terminal()) {
        gui_print_line("The state file has breakpoints that run commands:");
        for (const found &f : runs)
            gui_printf("  dv%d breakpoint #%d: %s", f.dev, f.bp->number, f.bp->command);
        int key = gui_ask_key("Restore these breakpoints enabled?", "{y = yes, n = no :}", "yn");
        if (key == 'y') return;
    }
    for (const found &f : runs) {
        f.bp->enabled = 0;
        gui_printf("{Warning: breakpoint #%d of dv%d runs \"%s\": restored disabled (\"break #%d e\" on "
                   "dv%d enables it)}",
                   f.bp->number, f.dev, f.bp->command, f.bp->number, f.dev);
    }
}

// The devices set aside while the saved session is built.
struct saved_tables {
    dev_state *st[dev_max];
    dev_debug *db[dev_max];
    int cur_num;
    int break_target;
};

void set_aside(saved_tables *s) {
    for (int i = 0; i < dev_max; i++) {
        s->st[i] = dev_states[i];
        s->db[i] = dev_debugs[i];
        dev_states[i] = nullptr;
        dev_debugs[i] = nullptr;
    }
    s->cur_num = cur_dev_num;
    s->break_target = dev_break_target;
}

// Failure: the new devices go, the old ones come back as they were.
void put_back(const saved_tables *s) {
    for (int i = 0; i < dev_max; i++) {
        dev_delete(i);
        dev_states[i] = s->st[i];
        dev_debugs[i] = s->db[i];
    }
    cur_dev_num = s->cur_num;
    dev_break_target = s->break_target;
    dev_make_current(cur_dev_num);
}

// Success: the old devices are deleted one by one in their own slots.
void drop_old(const saved_tables *s) {
    for (int i = 0; i < dev_max; i++) {
        if (!s->st[i] && !s->db[i]) continue;
        dev_state *new_st = dev_states[i];
        dev_debug *new_db = dev_debugs[i];
        dev_states[i] = s->st[i];
        dev_debugs[i] = s->db[i];
        dev_delete(i);
        dev_states[i] = new_st;
        dev_debugs[i] = new_db;
    }
}

bool read_session(sim_in *in, char *search_path, int *view, std::string *side) {
    int32_t len, status, devices;
    char profiler[256];
    if (!sim_in_int(in, INT32_MIN, INT32_MAX, &status)) return false;
    if (status != sim_status_complete) return sim_in_fail(in, "State file is incomplete");
    if (!sim_in_version_header(in) || !sim_in_header(in) || !sim_in_int(in, 0, 1023, &len) ||
        !sim_in_text(in, search_path, 1024) || !sim_in_header(in))
        return false;
    // The profiler's side file name: a bare word on its line.
    while (in->p < in->end && (*in->p == ' ' || *in->p == '\n' || *in->p == '\r'))
        in->p++;
    size_t n = 0;
    while (in->p < in->end && *in->p != '\n' && n + 1 < sizeof profiler)
        profiler[n++] = *in->p++;
    while (n > 0 && (profiler[n - 1] == ' ' || profiler[n - 1] == '\r')) n--;
    profiler[n] = '\0';
    *side = profiler;
    if (!sim_in_header(in) || !sim_in_int(in, 0, dev_max, &devices)) return false;
    for (int d = 0; d < devices; d++) {
        int32_t num, type;
        if (!sim_in_header(in) || !sim_in_int(in, 0, dev_max - 1, &num) ||
            !sim_in_int(in, -1, dev_types_listed() - 1, &type))
            return false;
        if (dev_states[num]) return sim_in_fail(in, "Device saved twice in state file");
        if (type < 0) continue;
        if (!dev_create(num, dev_types[type]->name))
            return sim_in_fail(in, "Insufficient memory for the state file");
        if (!read_device(in, num)) return false;
    }
    int32_t v;
    if (!sim_in_header(in) || !sim_in_int(in, 0, dev_max - 1, &v)) return false;
    if (!dev_states[v]) return sim_in_fail(in, "Shown device of the state file does not exist");
    *view = v;
    return true;
}

} // namespace

int sim_state_read(const char *path) {
    FILE *f = plat_fopen_regular(path, "rb");
    if (!f) return 1;
    std::string text;
    char buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0) {
        if (text.size() + got > size_t(max_file_bytes)) {
            fclose(f);
            gui_report_error("State file too large");
            return 1;
        }
        text.append(buf, got);
    }
    bool read_error = ferror(f) != 0;
    fclose(f);
    if (read_error) return 1;

    sim_in in{text.data(), text.data() + text.size(), nullptr};
    static char search_path[1024];
    int view = 0;
    saved_tables saved;
    set_aside(&saved);
    created_files.clear();
    std::string side;
    if (!read_session(&in, search_path, &view, &side)) {
        put_back(&saved);
        for (const std::string &path : created_files)
            unlink(path.c_str());
        created_files.clear();
        gui_report_error(in.error ? in.error : "Invalid state file");
        return 1;
    }
    created_files.clear();
    drop_old(&saved);
    strcpy(dbg_search_path, search_path);
    parse_c_items();
    // The profiles continue in the devices just made.
    if (prof_available) prof_state_hooks.state_restore(path, side.c_str());
    name_reopened_outputs();
    vet_breakpoint_commands();
    dev_select(view);
    cur_dev_debug->running = 0;
    gui_show_device_session(view);
    return 0;
}
