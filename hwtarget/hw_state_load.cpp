// Reading a hardware state file (".pod").  The file is read whole and
// then section by section in the writer's order; every count and index is
// checked before anything is allocated or indexed by it.  A load is all or
// nothing: the devices the file names are built afresh beside the
// session (the devices of their slots set aside), the chip's registers,
// stack levels and memory words are kept, and no file is opened, until
// the whole file has been read and checked.  A file found bad anywhere
// leaves the session exactly as it was.  Only then do the new devices
// replace the old ones, the kept words go to the chip (a write the chip
// refuses ends the load there), and the files they name are opened again.
#include <cerrno>
#include <climits>
#include <cstring>
#include <strings.h>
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

// What a device section holds for the chip, kept until the file is known
// good: the stack levels, every register group's state words (the debug
// port's are read and not kept), the words of every region, and the
// register flags that are put in place once the chip has been written
// (the writes mark what they change).
struct chip_words {
    uint32_t stack[hw_stack_levels][2];
    std::vector<std::vector<uint32_t>> regs;
    std::vector<std::vector<uint32_t>> mem;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> flags;
};

// An I/O file or device log to open again once the load is applied.
struct reopen_item {
    iof_file *file; // null: the device log
    bool input;
    long pos;
};

// One device entry of the file.
struct pod_entry {
    int32_t num;
    bool present;      // type -1: the slot is left empty
    chip_words chip;
    std::vector<reopen_item> reopen;
    char load_path[256];
};

bool read_stack(sim_in *in, chip_words *c) {
    if (!sim_in_header(in)) return false;
    for (int i = 0; i < hw_stack_levels; i++)
        if (!hex_words(in, c->stack[i], 2)) return false;
    return true;
}

// The stack rows of the core group: the [stack] section put them back.
bool stack_row(const dev_type *type, int g, uint32_t r) {
    const periph_ops *ops = type->groups[g].ops;
    if (g != 0 || !ops->reg_table) return false;
    const char *name = ops->reg_table[r].name;
    return name && (!strcmp(name, "ssh") || !strcmp(name, "ssl"));
}

bool read_registers(sim_in *in, chip_words *c) {
    const dev_type *type = cur_dev_type;
    for (int g = 0; g < type->group_count; g++) {
        const periph_ops *ops = type->groups[g].ops;
        std::vector<uint32_t> flags(ops->reg_count), values(ops->state_words);
        uint32_t io_flags;
        if (!sim_in_header(in) || !sim_in_hex(in, &io_flags) || !sim_in_header(in) ||
            !hex_words(in, flags.data(), flags.size()) || !sim_in_header(in) ||
            !hex_words(in, values.data(), values.size()))
            return false;
        c->flags.emplace_back(io_flags, std::move(flags));
        // The debug port's own registers stay as the chip has them.
        if (!strcmp(type->groups[g].name, "emport")) values.clear();
        c->regs.push_back(std::move(values));
    }
    return true;
}

// The kept registers to the chip, the stack rows excepted (the stack
// levels put them back).
result write_registers(int dev, const chip_words &c) {
    const dev_type *type = dev_types[dev_states[dev]->type_index];
    for (int g = 0; g < type->group_count && size_t(g) < c.regs.size(); g++) {
        const periph_ops *ops = type->groups[g].ops;
        const std::vector<uint32_t> &values = c.regs[size_t(g)];
        for (uint32_t r = 0; r < ops->reg_count && r < values.size(); r++) {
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

bool read_memory(sim_in *in, int dev, chip_words *c) {
    const dev_type *type = cur_dev_type;
    for (int i = 0; i < type->region_count; i++) {
        const mem_region &row = type->regions[i];
        int32_t disabled;
        if (!sim_in_header(in) || !sim_in_int(in, 0, 1, &disabled) || !sim_in_header(in))
            return false;
        dev_states[dev]->regions[i].disabled = disabled;
        const uint32_t per = hw_state_region_value_words(type, row);
        std::vector<uint32_t> words;
        if (!in->p || size_t(in->end - in->p) < size_t(row.size) * per)
            return sim_in_fail(in, "State file ends early"); // no word is shorter than a byte
        words.resize(size_t(row.size) * per);
        if (!hex_words(in, words.data(), words.size())) return false;
        c->mem.push_back(std::move(words));
        dbg_range *modes = nullptr, *formats = nullptr;
        if (!sim_in_header(in) || !sim_read_ranges(in, &modes)) return false;
        if (!sim_read_ranges(in, &formats)) {
            dbg_range_free(&modes);
            return false;
        }
        dbg_region_display &rd = dev_debugs[dev]->region_display[i];
        dbg_range_free(&rd.modes);
        dbg_range_free(&rd.formats);
        rd.modes = modes;
        rd.formats = formats;
    }
    return true;
}

// The kept words to the chip, a block of at most 256 words at a time.
result write_memory(int dev, const chip_words &c) {
    const dev_type *type = dev_types[dev_states[dev]->type_index];
    for (int i = 0; i < type->region_count && size_t(i) < c.mem.size(); i++) {
        const mem_region &row = type->regions[i];
        const uint32_t per = hw_state_region_value_words(type, row);
        const uint32_t start = hw_state_region_start(type, row);
        const std::vector<uint32_t> &words = c.mem[size_t(i)];
        for (uint32_t done = 0; done < row.size;) {
            uint32_t n = row.size - done < hw_state_block ? row.size - done : hw_state_block;
            if (!hw_state_chip.write_mem(dev, row.space, start + done, n,
                                         words.data() + size_t(done) * per)) {
                gui_report_error("Error writing memory");
                return chip_refused;
            }
            done += n;
        }
        dev_make_current(dev);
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

bool read_iof_list(sim_in *in, bool input, iof_file **out, std::vector<reopen_item> *reopens) {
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
        // Opened again once the whole file is known good.
        if (open) reopens->push_back({.file = f, .input = input, .pos = long(pos)});
    }
    if (in->error) {
        free_iof_list(head);
        return false;
    }
    *out = head;
    return true;
}

// The sections of one device into its new records (`dev` current) and
// `e`; nothing reaches the chip or opens a file.
bool read_device(sim_in *in, int dev, pod_entry *e) {
    if (!read_stack(in, &e->chip) || !read_registers(in, &e->chip) ||
        !read_memory(in, dev, &e->chip))
        return false;
    dev_make_current(dev);
    dev_state *st = dev_states[dev];
    dev_debug *db = dev_debugs[dev];
    int32_t run_flags, run_word, end_of_input, log_open;
    uint32_t run_count;
    if (!sim_in_header(in) || !sim_in_hex(in, &st->pc) || !sim_in_hex(in, &st->cycle_count) ||
        !sim_in_hex(in, &st->insn_count) || !sim_in_int(in, INT32_MIN, INT32_MAX, &run_flags) ||
        !sim_in_int(in, INT32_MIN, INT32_MAX, &st->user_break))
        return false;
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
        return false;
    db->run_word = uint32_t(run_word);
    db->end_of_input = uint32_t(end_of_input);
    db->run_count = int32_t(run_count);
    if (!sim_in_header(in) || !sim_in_text(in, st->work_dir, sizeof st->work_dir)) return false;
    uint32_t cnt[4], hist_count;
    if (!sim_in_header(in) || !hex_words(in, cnt, 4) || !sim_in_hex(in, &hist_count) ||
        !sim_in_int(in, 0, dev_history_size - 1, &db->hist_index) ||
        !sim_in_int(in, 0, 2, &db->view_mode) || !sim_in_header(in))
        return false;
    for (int k = 0; k < 4; k++)
        db->cnt[k] = int32_t(cnt[k]);
    db->hist_count = int32_t(hist_count);
    if (!read_breakpoints(in, hw_debug_of(dev)) || !(sim_in_header(in) && sim_read_watches(in, &db->watches)) ||
        !sim_read_hio(in, &db->hio) || !sim_read_ring(in, db->ring) || !sim_in_header(in))
        return false;
    iof_file *inputs = nullptr, *outputs = nullptr;
    if (!read_iof_list(in, true, &inputs, &e->reopen)) return false;
    db->iof_in_untimed = inputs;
    if (!read_iof_list(in, false, &outputs, &e->reopen)) return false;
    db->iof_out_untimed = outputs;
    int32_t has_load;
    if (!sim_in_int(in, 0, 1, &has_load) || !sim_in_text(in, e->load_path, sizeof e->load_path))
        return false;
    if (!has_load) e->load_path[0] = 0;
    if (log_open && db->dev_log_path[0])
        e->reopen.push_back({.file = nullptr, .input = false, .pos = 0});
    return true;
}

// Debug information comes from COFF and ELF load files, as the load
// command reads it; an OMF file has none to read again.
bool has_debug_suffix(const char *path) {
    size_t n = strlen(path);
    if (n <= 4) return false;
    const char *ext = path + n - 4;
    return !strcasecmp(ext, ".cld") || !strcasecmp(ext, ".eld");
}

// The kept words of a device to its chip: 0, or chip_refused (reported).
result apply_chip(int dev, pod_entry &e) {
    dev_make_current(dev);
    if (!hw_state_chip.write_stack(dev, e.chip.stack)) {
        gui_report_error("Error writing registers");
        return chip_refused;
    }
    if (write_registers(dev, e.chip) != ok || write_memory(dev, e.chip) != ok) return chip_refused;
    dev_make_current(dev);
    dev_debug *db = dev_debugs[dev];
    for (size_t g = 0; g < e.chip.flags.size(); g++) {
        db->reg_flags[g].io_flags = e.chip.flags[g].first;
        if (!e.chip.flags[g].second.empty())
            memcpy(db->reg_flags[g].flags, e.chip.flags[g].second.data(),
                   e.chip.flags[g].second.size() * 4);
    }
    return ok;
}

// The files a device had open, opened again at their positions, and the
// symbols of its load file read again.
void reopen_files(int dev, pod_entry &e) {
    dev_make_current(dev);
    dev_debug *db = dev_debugs[dev];
    for (const reopen_item &r : e.reopen) {
        const char *path = r.file ? r.file->path : db->dev_log_path;
        FILE *f = r.file ? reopen(path, r.input, r.pos) : plat_fopen_regular(path, "a+");
        if (r.file)
            r.file->stream = f;
        else
            db->dev_log = f;
        if (!f) {
            char line[300];
            snprintf(line, sizeof line, "{Error opening:%s}", path);
            gui_print_line(line, 1);
        }
    }
    if (e.load_path[0]) {
        strcpy(db->load_path, e.load_path);
        if (has_debug_suffix(e.load_path) && coff_read_debug_info(dev, e.load_path) == -1)
            gui_report_error("Error reading symbols");
        dev_make_current(dev);
    }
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

// The devices of the slots a file names, set aside while the file's
// devices are built in their places.
struct set_aside {
    dev_state *st[dev_max] = {};
    dev_debug *db[dev_max] = {};
    bool named[dev_max] = {};
};

void put_aside(set_aside *a, int num) {
    a->named[num] = true;
    a->st[num] = dev_states[num];
    a->db[num] = dev_debugs[num];
    dev_states[num] = nullptr;
    dev_debugs[num] = nullptr;
}

// Failure: the file's devices go, the old ones come back as they were.
void put_back(const set_aside &a) {
    for (int i = 0; i < dev_max; i++) {
        if (!a.named[i]) continue;
        hw_delete_device(i);
        dev_states[i] = a.st[i];
        dev_debugs[i] = a.db[i];
    }
}

// Success: the old devices of the named slots are deleted in their slots.
void drop_old(const set_aside &a) {
    for (int i = 0; i < dev_max; i++) {
        if (!a.named[i] || !a.st[i]) continue;
        dev_state *new_st = dev_states[i];
        dev_debug *new_db = dev_debugs[i];
        dev_states[i] = a.st[i];
        dev_debugs[i] = a.db[i];
        hw_delete_device(i);
        dev_states[i] = new_st;
        dev_debugs[i] = new_db;
    }
}

// The device entries and the shown device, read into devices apart from
// the session: false at the first fault.
bool read_devices(sim_in *in, int32_t devices, set_aside *aside,
                  std::vector<pod_entry> *entries, int32_t *view) {
    entries->reserve(size_t(devices));
    for (int d = 0; d < devices; d++) {
        int32_t num, type;
        if (!sim_in_header(in) || !sim_in_int(in, INT32_MIN, INT32_MAX, &num) ||
            !sim_in_int(in, -1, dev_types_listed() - 1, &type))
            return false;
        if (num < 0 || num >= dev_max) return sim_in_fail(in, "Invalid device number in state file");
        if (aside->named[num]) return sim_in_fail(in, "Device saved twice in state file");
        put_aside(aside, num);
        entries->push_back(pod_entry{});
        pod_entry &e = entries->back();
        e.num = num;
        e.present = type >= 0;
        if (!e.present) continue;
        if (!hw_create_device_apart(num, dev_types[type]->name))
            return sim_in_fail(in, "Insufficient memory for the state file");
        int32_t chain[3];
        for (int32_t &w : chain)
            if (!sim_in_int(in, INT32_MIN, INT32_MAX, &w)) return false;
        dev_make_current(num);
        if (!read_device(in, num, &e)) return false;
    }
    if (!sim_in_header(in) || !sim_in_int(in, 0, dev_max - 1, view) || !dev_states[*view])
        return sim_in_fail(in, "Shown device of the state file does not exist");
    return true;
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
    int before = cur_dev_num;
    set_aside aside;
    std::vector<pod_entry> entries;
    int32_t view = -1;
    if (!read_devices(&in, devices, &aside, &entries, &view)) {
        put_back(aside);
        cur_dev_num = before;
        keep.device = before;
        gui_report_error(in.error ? in.error : "Invalid state file");
        return 1;
    }
    // The file is good: its devices join the session.
    drop_old(aside);
    strcpy(dbg_search_path, len ? search_path : "");
    const pod_entry *last = nullptr;
    for (const pod_entry &e : entries)
        if (e.present) last = &e;
    for (const pod_entry &e : entries)
        if (e.present) hw_join_shared_ring(e.num, &e == last);
    // Then the chip, in the file's order; a write the chip refuses ends the
    // load there, with the devices as they are.
    for (pod_entry &e : entries) {
        if (!e.present) continue;
        if (apply_chip(e.num, e) != ok) {
            // The prompt's device must exist.
            int d = dev_states[before] ? before : view;
            show(d);
            keep.device = d;
            return 1;
        }
    }
    for (pod_entry &e : entries)
        if (e.present) reopen_files(e.num, e);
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
