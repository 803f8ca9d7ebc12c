// Reading a hardware state file (".pod").  The file is read whole and
// then section by section in the writer's order; every count and index is
// checked before anything is allocated or indexed by it.  A file that is
// not complete (first number other than 711) or goes wrong before its
// first device entry changes nothing.  From the first device entry on the
// saved devices replace the slots they name, their registers, stack and
// memory go to the chip; a bad section from there on deletes every device
// and leaves a fresh device 0 of the first type, current and shown.  A
// register or memory write that the chip refuses ends the load at once.
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "cdb/cdb_frame.h"
#include "cdb/cdb_parse.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"
#include "commands/load_cmd.h"
#include "commands/sim_state.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_state.h"
#include "hwtarget/hw_state_internal.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/display_state_watch.h"
#include "kernel/iof.h"
#include "kernel/mem_store.h"
#include "platform/file_open.h"

namespace {

constexpr size_t max_file_bytes = size_t(1) << 30;
constexpr int64_t max_breakpoints = 99;
constexpr int64_t max_iof_files = 4096;

// How a device section ended.
enum result { ok, bad_file, chip_refused };

bool hex_words(sim_in *in, uint32_t *w, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (!sim_in_hex(in, &w[i])) return false;
    return true;
}

// One stack level: sp names it, and the ssh and ssl writes replace its
// words in place.
bool write_level(int dev, uint32_t level, uint32_t hi, uint32_t lo) {
    return hw_reg_set(dev, "sp", nullptr, level) && hw_reg_set(dev, "ssh", nullptr, hi) &&
           hw_reg_set(dev, "ssl", nullptr, lo);
}

// Levels 15 down to 1 (line i holds level 15 - i; level 0 holds
// nothing); sp is put back.
int target_write_stack(int dev, const uint32_t levels[][2]) {
    uint32_t sp = 0;
    if (!hw_reg_get(dev, "sp", nullptr, &sp)) return 0;
    for (int i = 0; i < hw_stack_levels - 1; i++)
        if (!write_level(dev, uint32_t(hw_stack_levels - 1 - i), levels[i][0], levels[i][1]))
            return 0;
    return hw_reg_set(dev, "sp", nullptr, sp);
}

result read_stack(sim_in *in, int dev) {
    uint32_t levels[hw_stack_levels][2];
    if (!sim_in_header(in)) return bad_file;
    for (int i = 0; i < hw_stack_levels; i++)
        if (!hex_words(in, levels[i], 2)) return bad_file;
    if (!hw_state_chip.write_stack(dev, levels)) {
        gui_report_error("Error writing registers");
        return chip_refused;
    }
    return ok;
}

// The stack rows of the core group: the [stack] section put them back.
bool stack_row(const dev_type *type, int g, uint32_t r) {
    const periph_ops *ops = type->groups[g].ops;
    if (g != 0 || !ops->reg_table) return false;
    const char *name = ops->reg_table[r].name;
    return name && (!strcmp(name, "ssh") || !strcmp(name, "ssl"));
}

// The register flags are put in place once the chip has been written
// (the writes mark what they change).
using flag_store = std::vector<std::pair<uint32_t, std::vector<uint32_t>>>;

result read_registers(sim_in *in, int dev, flag_store *saved_flags) {
    const dev_type *type = cur_dev_type;
    for (int g = 0; g < type->group_count; g++) {
        const periph_ops *ops = type->groups[g].ops;
        std::vector<uint32_t> flags(ops->reg_count), values(ops->state_words);
        uint32_t io_flags;
        if (!sim_in_header(in) || !sim_in_hex(in, &io_flags) || !sim_in_header(in) ||
            !hex_words(in, flags.data(), flags.size()) || !sim_in_header(in) ||
            !hex_words(in, values.data(), values.size()))
            return bad_file;
        saved_flags->emplace_back(io_flags, flags);
        // The debug port's own registers stay as the chip has them.
        if (!strcmp(type->groups[g].name, "emport")) continue;
        for (uint32_t r = 0; r < ops->reg_count && r < ops->state_words; r++) {
            if (stack_row(type, g, r)) continue;
            uint32_t v[4] = {values[r], 0, 0, 0};
            if (!hw_state_chip.write_reg(dev, g, int(r), v)) {
                gui_report_error("Error writing registers");
                return chip_refused;
            }
        }
        dev_make_current(dev);
    }
    return ok;
}

result read_memory(sim_in *in, int dev) {
    const dev_type *type = cur_dev_type;
    std::vector<uint32_t> words(2 * hw_state_block);
    for (int i = 0; i < type->region_count; i++) {
        const mem_region &row = type->regions[i];
        int32_t disabled;
        if (!sim_in_header(in) || !sim_in_int(in, 0, 1, &disabled) || !sim_in_header(in))
            return bad_file;
        dev_states[dev]->regions[i].disabled = disabled;
        const uint32_t per = hw_state_region_value_words(type, row);
        const uint32_t start = hw_state_region_start(type, row);
        for (uint32_t done = 0; done < row.size;) {
            uint32_t n = row.size - done < hw_state_block ? row.size - done : hw_state_block;
            if (!hex_words(in, words.data(), size_t(n) * per)) return bad_file;
            if (!hw_state_chip.write_mem(dev, row.space, start + done, n, words.data())) {
                gui_report_error("Error writing memory");
                return chip_refused;
            }
            done += n;
        }
        dev_make_current(dev);
        dbg_range *modes = nullptr, *formats = nullptr;
        if (!sim_in_header(in) || !sim_read_ranges(in, &modes)) return bad_file;
        if (!sim_read_ranges(in, &formats)) {
            dbg_range_free(&modes);
            return bad_file;
        }
        dbg_region_display &rd = dev_debugs[dev]->region_display[i];
        dbg_range_free(&rd.modes);
        dbg_range_free(&rd.formats);
        rd.modes = modes;
        rd.formats = formats;
    }
    return ok;
}

// Breakpoints in ascending numbers; a C condition is parsed again from its
// text once the device's symbols are back.
bool read_breakpoints(sim_in *in, hw_debug_ext *e) {
    int64_t n;
    if (!sim_in_header(in) || !sim_in_dec(in, 0, max_breakpoints, &n) || !sim_in_header(in))
        return false;
    hw_brk_point **link = &e->brk_list;
    int32_t last = 0;
    for (int64_t i = 0; i < n; i++) {
        auto *bp = static_cast<hw_brk_point *>(dsp_alloc(sizeof(hw_brk_point), 1));
        if (!bp) return sim_in_fail(in, "Insufficient memory for the state file");
        *link = bp;
        link = &bp->next;
        bp->scope_fn = bp->scope_block = -1;
        tok_value &v = bp->value;
        int32_t kind, half[4];
        uint32_t w[13];
        if (!sim_in_int(in, last + 1, int32_t(max_breakpoints), &bp->number) ||
            !sim_in_int(in, INT32_MIN, INT32_MAX, &kind) ||
            !sim_in_int(in, INT32_MIN, INT32_MAX, &bp->spare1) ||
            !sim_in_int(in, 0, 7, &bp->action) || !sim_in_text(in, bp->cond, sizeof bp->cond) ||
            !sim_in_text(in, bp->command, sizeof bp->command) ||
            !sim_in_int(in, 0, 1, &bp->enabled) || !sim_in_hex(in, &v.first) ||
            !sim_in_hex(in, &v.second) || !sim_in_hex(in, &v.third))
            return false;
        for (int k = 0; k < 4; k++)
            if (!sim_in_int(in, INT16_MIN, INT16_MAX, &half[k])) return false;
        if (!hex_words(in, w, 13)) return false;
        if (w[0] > 3 || w[1] > 3 || w[2] > 3 || w[3] > 3 || w[4] > 2)
            return sim_in_fail(in, "Invalid breakpoint in state file");
        bp->kind = uint32_t(kind);
        v.reg = int16_t(half[0]);
        v.relation = int16_t(half[1]);
        v.group = int16_t(half[2]);
        v.dev = int16_t(half[3]);
        bp->access1 = int32_t(w[0]);
        bp->access2 = int32_t(w[1]);
        bp->relation1 = int32_t(w[2]);
        bp->relation2 = int32_t(w[3]);
        bp->combination = int32_t(w[4]);
        bp->addr1 = w[5];
        bp->addr2 = w[6];
        bp->count = int32_t(w[7]);
        bp->remaining = int32_t(w[8]);
        bp->debug_insn = w[9];
        bp->saved_word = w[10];
        bp->spare2 = int32_t(w[11]);
        bp->file_number = int32_t(w[12]);
        last = bp->number;
    }
    return true;
}

// An I/O file named by the state opens for update at its position; an
// input file that may only be read opens for reading.
FILE *reopen(const char *path, bool input, long pos) {
    FILE *f = plat_fopen_regular(path, "r+b");
    if (!f && input && (errno == EACCES || errno == EROFS)) f = plat_fopen_regular(path, "rb");
    if (f && fseek(f, pos, SEEK_SET) != 0) {
        fclose(f);
        f = nullptr;
    }
    return f;
}

void free_iof_list(iof_file *list) {
    while (list) {
        iof_file *next = list->next;
        iof_close_stream(list);
        dsp_free(list);
        list = next;
    }
}

bool read_iof_list(sim_in *in, bool input, iof_file **out) {
    iof_file *head = nullptr, **link = &head;
    const dev_type *type = cur_dev_type;
    int32_t last_number = 0;
    for (int64_t i = 0;; i++) {
        int32_t more;
        if (!sim_in_int(in, 0, 1, &more)) break;
        if (!more) break;
        if (i >= max_iof_files) {
            sim_in_fail(in, "Too many I/O files in state file");
            break;
        }
        auto *f = static_cast<iof_file *>(dsp_alloc(sizeof(iof_file), 1));
        if (!f) {
            sim_in_fail(in, "Insufficient memory for the state file");
            break;
        }
        *link = f;
        link = &f->next;
        uint32_t id, src_region, src_dev, first, radix, flags;
        int64_t pos, count;
        int32_t depth, open;
        if (!sim_in_text(in, f->path, sizeof f->path) ||
            !sim_in_text(in, f->target, sizeof f->target) ||
            !sim_in_int(in, iof_mem, iof_mem, &f->kind) || !sim_in_hex(in, &f->a) ||
            !sim_in_hex(in, &f->b) || !sim_in_hex(in, &f->c) || !sim_in_hex(in, &id) ||
            !sim_in_hex(in, &src_region) || !sim_in_hex(in, &f->src_addr) ||
            !sim_in_hex(in, &src_dev) || !sim_in_hex(in, &first)) {
            break;
        }
        uint32_t pos_hex;
        if (!sim_in_hex(in, &pos_hex) || !sim_in_int(in, last_number + 1, INT32_MAX, &f->number) ||
            !sim_in_hex(in, &f->value.low) || !sim_in_hex(in, &f->value.mid) ||
            !sim_in_hex(in, &radix) || !sim_in_hex(in, &flags) ||
            !sim_in_int(in, 0, INT32_MAX, &depth) || !sim_in_int(in, 0, 1, &f->write_failed) ||
            !sim_in_dec(in, -1, INT64_MAX >> 2, &count) || !sim_in_int(in, 0, 1, &open))
            break;
        pos = pos_hex;
        if (f->a >= uint32_t(type->region_count) || radix > uint32_t(iof_string) ||
            (input && radix == uint32_t(iof_string))) {
            sim_in_fail(in, "Invalid I/O file in state file");
            break;
        }
        last_number = f->number;
        f->id = int32_t(id);
        f->src_region = int32_t(src_region);
        f->src_dev = int32_t(src_dev);
        f->first = int32_t(first);
        f->radix = int32_t(radix);
        f->value.flags = flags;
        f->count = count;
        f->depth = depth;
        // The open repeat groups: at most as many as a file keeps.
        int groups = 0;
        for (;;) {
            int32_t node;
            if (!sim_in_int(in, 0, 1, &node) || !node) break;
            uint32_t state, passes;
            int64_t gpos;
            if (groups >= iof_group_depth || groups >= depth) {
                sim_in_fail(in, "Invalid I/O file in state file");
                break;
            }
            if (!sim_in_hex(in, &state) || !sim_in_hex(in, &passes) ||
                !sim_in_dec(in, 0, LONG_MAX, &gpos))
                break;
            if (state > 3) {
                sim_in_fail(in, "Invalid I/O file in state file");
                break;
            }
            f->groups[groups].started = int32_t(state & 1);
            f->groups[groups].empty = int32_t(state >> 1);
            f->groups[groups].passes = int32_t(passes);
            f->groups[groups].pos = long(gpos);
            groups++;
        }
        if (in->error) break;
        if (groups != (depth > iof_group_depth ? iof_group_depth : depth)) {
            sim_in_fail(in, "Invalid I/O file in state file");
            break;
        }
        if (!open) continue;
        f->stream = reopen(f->path, input, long(pos));
        if (!f->stream) {
            char line[300];
            snprintf(line, sizeof line, "{Error opening:%s}", f->path);
            gui_print_line(line, 1);
        }
    }
    if (in->error) {
        free_iof_list(head);
        return false;
    }
    *out = head;
    return true;
}

result read_device(sim_in *in, int dev) {
    flag_store flags;
    result r = read_stack(in, dev);
    if (r == ok) r = read_registers(in, dev, &flags);
    if (r == ok) r = read_memory(in, dev);
    if (r != ok) return r;
    dev_make_current(dev);
    dev_state *st = dev_states[dev];
    dev_debug *db = dev_debugs[dev];
    for (size_t g = 0; g < flags.size(); g++) {
        db->reg_flags[g].io_flags = flags[g].first;
        if (!flags[g].second.empty())
            memcpy(db->reg_flags[g].flags, flags[g].second.data(), flags[g].second.size() * 4);
    }
    int32_t run_flags, run_word, end_of_input, log_open;
    uint32_t run_count;
    if (!sim_in_header(in) || !sim_in_hex(in, &st->pc) || !sim_in_hex(in, &st->cycle_count) ||
        !sim_in_hex(in, &st->insn_count) || !sim_in_int(in, INT32_MIN, INT32_MAX, &run_flags) ||
        !sim_in_int(in, INT32_MIN, INT32_MAX, &st->user_break))
        return bad_file;
    st->run_flags = uint32_t(run_flags);
    if (!sim_in_header(in) || !sim_in_int(in, 0, 1, &db->display_labels) ||
        !sim_in_int(in, 0, 1, &db->log_status_line) || !sim_in_hex(in, &db->asm_address) ||
        !sim_in_hex(in, &db->disasm_next) || !sim_in_int(in, INT32_MIN, INT32_MAX, &run_word) ||
        !sim_in_int(in, INT32_MIN, INT32_MAX, &end_of_input) ||
        !sim_in_int(in, INT32_MIN, INT32_MAX, &db->disasm_space) ||
        !sim_in_int(in, 0, 1, &db->disasm_continue) || !sim_in_hex(in, &run_count) ||
        !sim_in_int(in, INT32_MIN, INT32_MAX, &db->run_break_number) ||
        !sim_in_int(in, 0, 4, &db->default_radix) || !sim_in_int(in, 0, 21, &db->run_stop_mode) ||
        !sim_in_int(in, 0, 1, &db->running) || !sim_in_int(in, 0, INT32_MAX, &db->iof_next_id) ||
        !sim_in_int(in, 0, 1, &log_open) ||
        !sim_in_text(in, db->dev_log_path, sizeof db->dev_log_path))
        return bad_file;
    db->run_word = uint32_t(run_word);
    db->end_of_input = uint32_t(end_of_input);
    db->run_count = int32_t(run_count);
    if (!sim_in_header(in) || !sim_in_text(in, st->work_dir, sizeof st->work_dir)) return bad_file;
    uint32_t cnt[4], hist_count;
    if (!sim_in_header(in) || !hex_words(in, cnt, 4) || !sim_in_hex(in, &hist_count) ||
        !sim_in_int(in, 0, dev_history_size - 1, &db->hist_index) ||
        !sim_in_int(in, 0, 2, &db->view_mode) || !sim_in_header(in))
        return bad_file;
    for (int k = 0; k < 4; k++)
        db->cnt[k] = int32_t(cnt[k]);
    db->hist_count = int32_t(hist_count);
    if (!read_breakpoints(in, hw_debug_of(dev)) || !(sim_in_header(in) && sim_read_watches(in, &db->watches)) ||
        !sim_read_hio(in, &db->hio) || !sim_read_ring(in, db->ring) || !sim_in_header(in))
        return bad_file;
    iof_file *inputs = nullptr, *outputs = nullptr;
    if (!read_iof_list(in, true, &inputs)) return bad_file;
    db->iof_in_untimed = inputs;
    if (!read_iof_list(in, false, &outputs)) return bad_file;
    db->iof_out_untimed = outputs;
    int32_t has_load;
    char load_path[256];
    if (!sim_in_int(in, 0, 1, &has_load) || !sim_in_text(in, load_path, sizeof load_path))
        return bad_file;
    if (log_open && db->dev_log_path[0]) {
        db->dev_log = plat_fopen_regular(db->dev_log_path, "a+");
        if (!db->dev_log) {
            char line[300];
            snprintf(line, sizeof line, "{Error opening:%s}", db->dev_log_path);
            gui_print_line(line, 1);
        }
    }
    if (has_load && load_path[0]) {
        strcpy(db->load_path, load_path);
        if (coff_read_debug_info(dev, load_path) == -1) gui_report_error("Error reading symbols");
        dev_make_current(dev);
    }
    return ok;
}

// C breakpoint conditions and C watches come back from their texts, with
// the symbols of the load file read again.
void parse_c_items(int dev) {
    if (!dev_make_current(dev)) return;
    cdb_set_quiet(1);
    if (hw_debug_ext *e = hw_debug_of(dev))
        for (hw_brk_point *bp = e->brk_list; bp; bp = bp->next)
            if (bp->cond[0] == '{') {
                bp->c_tree = cdb_parse_expr(bp->cond);
                cdb_last_scope(&bp->scope_fn, &bp->scope_block);
            }
    for (watch_entry *w = dev_debugs[dev]->watches.next; w; w = w->next) {
        if (w->kind != watch_c_expr) continue;
        w->cexpr = cdb_parse_expr(w->text);
        int32_t fn = -1, block = -1;
        cdb_last_scope(&fn, &block);
        w->scope[0] = block;
        w->scope[1] = fn;
    }
    cdb_set_quiet(0);
}

void show(int dev) {
    cur_dev_num = dev;
    dev_make_current(dev);
    dev_debugs[dev]->running = 0;
    gui_show_device_session(dev);
}

// The rule for a file found bad among its devices.
void fall_back() {
    for (int d = 0; d < dev_max; d++)
        hw_delete_device(d);
    if (dev_types[0] && hw_create_device(0, dev_types[0]->name)) show(0);
}

bool read_text(const char *path, std::string *text) {
    FILE *f = plat_fopen_regular(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t got;
    bool fits = true;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0) {
        if (text->size() + got > max_file_bytes) {
            fits = false;
            break;
        }
        text->append(buf, got);
    }
    bool failed = ferror(f) != 0;
    fclose(f);
    if (!fits) gui_report_error("State file too large");
    return fits && !failed;
}

} // namespace

const hw_state_chip_ops hw_state_chip_target = {
    .write_stack = target_write_stack,
    .write_reg = dev_reg_write,
    .write_mem = dev_mem_write_words,
};
hw_state_chip_ops hw_state_chip = hw_state_chip_target;

int hw_state_load(const char *path) {
    std::string text;
    if (!read_text(path, &text)) return 1;
    sim_in in{text.data(), text.data() + text.size(), nullptr};
    char search_path[1024];
    int32_t status, len, devices;
    if (!sim_in_int(&in, INT32_MIN, INT32_MAX, &status)) return 1;
    if (status != sim_status_complete) {
        gui_report_error("State file is incomplete");
        return 1;
    }
    if (!sim_in_header(&in) || !sim_in_header(&in) || !sim_in_int(&in, 0, 1023, &len) ||
        !sim_in_text(&in, search_path, sizeof search_path) || !sim_in_header(&in)) {
        gui_report_error(in.error);
        return 1;
    }
    // The profiler's word ("(null)"): one word, read and ignored.
    while (in.p < in.end && (*in.p == ' ' || *in.p == '\n' || *in.p == '\r' || *in.p == '\t'))
        in.p++;
    while (in.p < in.end && *in.p != ' ' && *in.p != '\n' && *in.p != '\r' && *in.p != '\t')
        in.p++;
    if (!sim_in_header(&in) || !sim_in_int(&in, 0, dev_max, &devices)) {
        gui_report_error(in.error);
        return 1;
    }
    hw_working_keep keep;
    bool started = false;
    result r = ok;
    for (int d = 0; d < devices && r == ok; d++) {
        int32_t num, type;
        if (!sim_in_header(&in)) {
            r = bad_file;
            break;
        }
        // From the first device entry on, a bad file leaves the fresh
        // device 0.
        if (!started) {
            started = true;
            strcpy(dbg_search_path, len ? search_path : "");
        }
        if (!sim_in_int(&in, INT32_MIN, INT32_MAX, &num) ||
            !sim_in_int(&in, -1, dev_types_listed() - 1, &type)) {
            r = bad_file;
            break;
        }
        if (num < 0 || num >= dev_max) {
            sim_in_fail(&in, "Invalid device number in state file");
            r = bad_file;
            break;
        }
        hw_delete_device(num);
        if (type < 0) continue;
        int32_t chain[3];
        if (!hw_create_device(num, dev_types[type]->name)) {
            sim_in_fail(&in, "Insufficient memory for the state file");
            r = bad_file;
            break;
        }
        if (!sim_in_int(&in, INT32_MIN, INT32_MAX, &chain[0]) ||
            !sim_in_int(&in, INT32_MIN, INT32_MAX, &chain[1]) ||
            !sim_in_int(&in, INT32_MIN, INT32_MAX, &chain[2])) {
            r = bad_file;
            break;
        }
        dev_make_current(num);
        r = read_device(&in, num);
    }
    int32_t view = -1;
    if (r == ok && (!sim_in_header(&in) || !sim_in_int(&in, 0, dev_max - 1, &view) ||
                    !dev_states[view])) {
        sim_in_fail(&in, "Shown device of the state file does not exist");
        r = bad_file;
    }
    if (r == chip_refused) {
        // The devices read so far stay; the prompt's device must exist.
        if (!dev_states[cur_dev_num]) {
            int d = 0;
            while (d < dev_max && !dev_states[d])
                d++;
            if (d < dev_max)
                show(d);
            else
                fall_back();
        }
        keep.device = cur_dev_num;
        return 1;
    }
    if (r == bad_file) {
        gui_report_error(in.error ? in.error : "Invalid state file");
        if (started) fall_back();
        keep.device = cur_dev_num;
        return 1;
    }
    for (int d = 0; d < dev_max; d++)
        if (dev_states[d]) parse_c_items(d);
    show(view);
    keep.device = view;
    return 0;
}

int hw_load_run_state(const char *) {
    cdb_free_frames();
    char path[256];
    dbg_path_find(tok_typed(3), ".pod", path);
    char line[300];
    snprintf(line, sizeof line, "Loading State file:%s", path);
    gui_print_line(line);
    gui_screen_repaint();
    if (hw_state_load(path) != 0) {
        char msg[300];
        snprintf(msg, sizeof msg, "Error reading file:%s", path);
        gui_report_error(msg);
        return -1;
    }
    return 0;
}
