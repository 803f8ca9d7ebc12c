// Loads and saves of the hardware debuggers.  The shared load-file readers
// and writers reach the chip through the block slots of their target
// record: a load writes at most 256 values per call (one Relay request
// each, or one per word half of an L block) with the progress line
// "Loading Dv#n at p:$0100" on the hint line, records what it wrote in the
// pending memory-block list and honours a user break between blocks; a
// save reads the same way with "Saving Dv#n from ...".
//
// The byte-wide load spreads each word of an OMF text file over b
// consecutive memory words, least significant byte first (b = 2 on types
// with 16-bit data words, 3 otherwise), the layout of a byte-wide boot
// memory:
//
//   _DATA p 0 123456 789ABC   at offset $1000:  p:$1000..$1003 = 56 34 BC 9A
//
// In a two-word (L) space each value is two tokens, high word then low
// word; it takes 2 x b addresses, the high word's bytes then the low
// word's, each address holding {Y 0, X byte}.  The whole file is read and
// checked before the first write, so a damaged file writes nothing.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/cmd_exec.h"
#include "commands/load_cmd.h"
#include "commands/load_program.h"
#include "commands/objfile/omf_reader.h"
#include "commands/save_cmd.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_dispatch.h"
#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_load.h"
#include "hwtarget/hw_state.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/dev_hooks.h"
#include "kernel/device.h"
#include "kernel/value_text.h"
#include "platform/file_open.h"

void (*hw_progress_observer)(const char *text);

namespace {

constexpr uint32_t block_words = 256;

int dev_of(void *ctx) {
    return static_cast<int>(reinterpret_cast<intptr_t>(ctx));
}

int words_per_value(int32_t space) {
    return mem_space_value_words(space) == 2 ? 2 : 1;
}

// ---- block slots of the load-file readers and writers

int write_block(void *ctx, uint32_t space, uint32_t address, uint32_t count,
                const uint32_t *values) {
    int dev = dev_of(ctx);
    hw_show_progress("Loading Dv#%d at %s:$%s\t", dev, int32_t(space), address);
    int wpv = words_per_value(int32_t(space));
    std::vector<uint32_t> w;
    w.reserve(size_t(count) * size_t(wpv));
    for (uint32_t i = 0; i < count; i++) {
        w.push_back(values[2 * size_t(i)]);
        if (wpv == 2) w.push_back(values[2 * size_t(i) + 1]);
    }
    if (!dev_mem_write_words(dev, int32_t(space), address, count, w.data())) return -1;
    if (wpv == 1) hw_memblock_add(dev, int32_t(space), address, count, 0, w.data());
    return 0;
}

int fill_block(void *ctx, uint32_t space, uint32_t address, uint32_t count,
               const uint32_t *value) {
    int dev = dev_of(ctx);
    if (dev_mem_write_block(dev, int32_t(space), address, count, value) <= 0) return -1;
    if (words_per_value(int32_t(space)) == 1)
        hw_memblock_add(dev, int32_t(space), address, count, 1, value);
    return 1;
}

int read_block(void *ctx, uint32_t space, uint32_t address, uint32_t count, uint32_t *values) {
    int dev = dev_of(ctx);
    hw_show_progress("Saving Dv#%d from %s:$%s\t", dev, int32_t(space), address);
    int wpv = words_per_value(int32_t(space));
    std::vector<uint32_t> w(size_t(count) * size_t(wpv));
    if (!dev_mem_read_block(dev, int32_t(space), address, count, w.data())) return -1;
    for (uint32_t i = 0; i < count; i++) {
        values[2 * size_t(i)] = w[size_t(i) * size_t(wpv)];
        values[2 * size_t(i) + 1] = wpv == 2 ? w[size_t(i) * 2 + 1] : 0;
    }
    return 0;
}

void bind_blocks(int, obj_target *t) {
    t->write_block = write_block;
    t->read_block = read_block;
    t->fill = fill_block;
    t->block_max = block_words;
    // The chip takes block after block over the Relay: a user break may end
    // a long load there.
    t->apply_stops_on_break = 1;
}

const lod_target_ops hw_lod_ops = {.bind = bind_blocks, .no_elf = 1};

// ---- the byte-wide load

// One write of the byte-wide load: `words` at space:address, `repeat`
// times `stride` addresses apart (1 for a _DATA chunk).
struct bw_write {
    int32_t space;
    uint32_t address;
    std::vector<uint32_t> words; // as the memory methods take them
    uint32_t addresses;          // addresses one write covers
    uint32_t repeat;
    bool progress;               // a _DATA chunk: progress line and user break
};

struct bw_plan {
    std::vector<bw_write> writes;
    bool has_pc = false;
    uint32_t pc = 0;
};

int bytes_per_word(const dev_type *type) {
    return (dev_type_flags_of(type) & type_flag_data16) ? 2 : 3;
}

// The number of addresses of a space on the current type (64K words for
// every space but the 32-bit ones).
uint64_t space_size(int32_t space) {
    uint64_t n = 0;
    for (int r = 0; r < cur_dev_type->region_count; r++)
        if (cur_dev_type->regions[r].space == space &&
            uint64_t{cur_dev_type->regions[r].addr_mask} + 1 > n)
            n = uint64_t{cur_dev_type->regions[r].addr_mask} + 1;
    return n ? n : 0x10000;
}

struct bw_reader {
    omf_lexer lx;
    bool pending; // lx.tok holds a token not yet taken
    int b;
    uint32_t offset;
};

bool next(bw_reader *r) {
    if (r->pending) {
        r->pending = false;
        return true;
    }
    return omf_next_token(&r->lx) != 0;
}

// The b bytes of a word, least significant first; in an L space each byte
// is the X half of an address whose Y half is 0.
void spread(uint32_t value, int b, int wpv, std::vector<uint32_t> *out) {
    for (int k = 0; k < b; k++) {
        uint32_t byte = (value >> (8 * k)) & 0xff;
        if (wpv == 2) out->push_back(0);
        out->push_back(byte);
    }
}

// Adds a write after checking that it stays inside its space.
bool add_write(bw_plan *p, bw_write w) {
    uint64_t end = uint64_t{w.address} + uint64_t{w.addresses} * (w.repeat ? w.repeat : 1);
    if (end > space_size(w.space)) return false;
    p->writes.push_back(std::move(w));
    return true;
}

bool read_space(bw_reader *r, int32_t *space, int *wpv) {
    if (!next(r) || r->lx.tok[0] == '_') return false;
    if (!dev_space_find(cur_dev_state->dev_num, r->lx.tok, space)) return false;
    *wpv = words_per_value(*space);
    return true;
}

bool read_hex(bw_reader *r, uint32_t *v) {
    return next(r) && r->lx.tok[0] != '_' && omf_parse_hex(r->lx.tok, v);
}

// _DATA space address value...: chunks of 256 values.
bool read_data(bw_reader *r, bw_plan *p) {
    int32_t space;
    int wpv;
    uint32_t a;
    if (!read_space(r, &space, &wpv) || !read_hex(r, &a)) return false;
    const uint32_t per_value = uint32_t(r->b) * uint32_t(wpv); // addresses a value takes
    uint64_t at = uint64_t{r->offset} + a;
    bw_write w{.space = space, .address = 0, .words = {}, .addresses = 0, .repeat = 1,
               .progress = true};
    uint32_t values = 0;
    auto flush = [&]() {
        if (values == 0) return true;
        if (at > 0xffffffffu) return false;
        w.address = uint32_t(at);
        w.addresses = values * per_value;
        at += w.addresses;
        values = 0;
        bool ok = add_write(p, w);
        w.words.clear();
        return ok;
    };
    while (next(r)) {
        if (r->lx.tok[0] == '_') {
            r->pending = true;
            break;
        }
        uint32_t v, low;
        if (!omf_parse_hex(r->lx.tok, &v)) return false;
        if (wpv == 2) {
            if (!read_hex(r, &low)) return false;
            spread(v, r->b, 2, &w.words);
            spread(low, r->b, 2, &w.words);
        } else {
            spread(v, r->b, 1, &w.words);
        }
        if (++values == block_words && !flush()) return false;
    }
    return flush();
}

// _BLOCKDATA space address count value: the value's bytes count times.
bool read_blockdata(bw_reader *r, bw_plan *p) {
    int32_t space;
    int wpv;
    uint32_t a, count, value;
    if (!read_space(r, &space, &wpv) || !read_hex(r, &a) || !read_hex(r, &count) ||
        !read_hex(r, &value))
        return false;
    if (count == 0) return true;
    uint64_t at = uint64_t{r->offset} + a;
    if (at > 0xffffffffu) return false;
    // Each byte takes one address ({Y 0, X byte} in an L space).
    bw_write w{.space = space, .address = uint32_t(at), .words = {}, .addresses = uint32_t(r->b),
               .repeat = count, .progress = false};
    spread(value, r->b, wpv, &w.words);
    return add_write(p, std::move(w));
}

// Reads the whole file: 1, or 0 for a file that is not a valid byte-wide
// load file for this device.
int bw_read(FILE *f, int b, uint32_t offset, bw_plan *p) {
    bw_reader r{.lx = {.f = f, .tok = {}, .tok_pos = 0}, .pending = false, .b = b, .offset = offset};
    if (!next(&r) || r.lx.tok[0] != '_') return 0;
    r.pending = true;
    while (next(&r)) {
        if (r.lx.tok[0] != '_') return 0;
        switch (lod_lookup_keyword(r.lx.tok + 1, omf_keywords, 6)) {
        case omf_data:
            if (!read_data(&r, p)) return 0;
            break;
        case omf_blockdata:
            if (!read_blockdata(&r, p)) return 0;
            break;
        case omf_end: {
            uint32_t pc;
            if (!next(&r)) break;
            if (r.lx.tok[0] == '_') {
                r.pending = true;
                break;
            }
            if (!omf_parse_hex(r.lx.tok, &pc)) return 0;
            p->has_pc = true;
            p->pc = pc;
            break;
        }
        case omf_comment:
        case omf_start:
        case omf_symbol:
            while (next(&r))
                if (r.lx.tok[0] == '_') {
                    r.pending = true;
                    break;
                }
            break;
        default:
            return 0;
        }
    }
    return 1;
}

int bw_write_plan(int dev, const bw_plan &p) {
    for (const bw_write &w : p.writes) {
        uint32_t address = w.address;
        for (uint32_t k = 0; k < w.repeat; k++) {
            if (w.progress) hw_show_progress("Byte Loading Dv#%d at %s:$%s\t", dev, w.space, address);
            if (!dev_mem_write_words(dev, w.space, address, w.addresses, w.words.data())) {
                gui_report_error("Error writing memory");
                return -1;
            }
            address += w.addresses;
            if ((w.progress || (k & 0xff) == 0xff) && fe_poll_user_break()) return -1;
        }
    }
    if (p.has_pc) {
        int g, r;
        uint32_t v[4] = {p.pc, 0, 0, 0};
        if (!dev_reg_find(dev, "pc", &g, &r) || !dev_reg_write(dev, g, r, v)) {
            gui_report_error("Error writing register");
            return -1;
        }
    }
    return 1;
}

// ---- the load and save rows

int load_run_program(const char *line) {
    hw_memblock_clear();
    return cmd_load_run(line);
}

int load_run_memory(const char *line) {
    hw_memblock_clear();
    return cmd_load_run_memory(line);
}

int load_run_bytewide(const char *) {
    int dev = cur_dev_state->dev_num;
    uint32_t offset = cmd_tok->values[3].first;
    cdb_free_frames();
    char path[256];
    dbg_path_find(tok_typed(4), ".lod", path);
    char line[320];
    snprintf(line, sizeof line, "Loading bytewide with offset %lx file:%s", (unsigned long)offset,
             path);
    gui_print_line(line);
    gui_screen_repaint();
    int r = hw_load_bytewide(dev, offset, path);
    if (r == 0) gui_report_error("Error reading input file");
    return r == 1 ? 0 : -1;
}

const cmd_action load_actions[] = {
    {.run = load_run_program, .flags = 0},
    {.run = hw_load_run_state, .flags = 0},
    {.run = cmd_load_run_debug, .flags = 0},
    {.run = load_run_memory, .flags = 0},
    {.run = load_run_bytewide, .flags = 0},
};

const cmd_action save_state_action = {.run = hw_save_run_state, .flags = 0};

std::vector<const char *> load_help_lines;

} // namespace

void hw_show_progress(const char *fmt, int dev, int32_t space, uint32_t addr) {
    int row = dev_make_current(dev) ? dev_region_find(space, addr) : -1;
    const char *name = row >= 0 && row < cur_dev_type->region_count ? cur_dev_type->regions[row].name : "?";
    char a[24], text[96];
    dbg_fmt_addr(addr, a, sizeof a);
    snprintf(text, sizeof text, fmt, dev, name, a);
    cmd_hint_show(text);
    if (!gui_active) gui_screen_repaint();
    if (hw_progress_observer) hw_progress_observer(text);
}

void hw_load_install() {
    lod_target_install(&hw_lod_ops);
}

int hw_load_bytewide(int device, uint32_t offset, const char *path) {
    if (device < 0 || device >= dev_max || !dev_states[device] || !dev_make_current(device))
        return 0;
    FILE *f = plat_fopen_regular(path, "r");
    if (!f) return 0;
    bw_plan p;
    int ok = bw_read(f, bytes_per_word(cur_dev_type), offset, &p);
    fclose(f);
    if (!ok) return 0;
    return bw_write_plan(device, p);
}

const cmd_action *hw_load_parse() {
    if (cmd_tok->count >= 3 && strcmp(tok_work(2), "b") == 0) {
        if (cmd_arg_keyword(2, "b") && cmd_arg_address(3) && cmd_arg_word(4) && cmd_expect_end(5))
            return &load_actions[4];
        return nullptr;
    }
    const cmd_action *a = cmd_row_load.parse();
    if (!a) return nullptr;
    if (a->run == cmd_load_run) return &load_actions[0];
    if (a->run == cmd_load_run_state) return &load_actions[1];
    if (a->run == cmd_load_run_debug) return &load_actions[2];
    if (a->run == cmd_load_run_memory) return &load_actions[3];
    return a;
}

const cmd_action *hw_save_parse() {
    const cmd_action *a = cmd_row_save.parse();
    return a && a->run == cmd_save_run_state ? &save_state_action : a;
}

const char *const hw_load_syntax[] = {
    "{L}OAD [dev_list] [{S}(state)|{M}(memory-only)|{D}(debug symbols-only)] (from) filename",
    "{L}OAD [dev_list] {B}(byte wide) offset (from) filename", nullptr};

const char *const *hw_load_help() {
    if (load_help_lines.empty()) {
        load_help_lines.push_back("  {----------- LOAD: Load Testbed File -----------}");
        const char *const *h = cmd_row_load.help;
        for (int i = h && h[0] ? 1 : 0; h && h[i]; i++)
            load_help_lines.push_back(h[i]);
        load_help_lines.push_back(nullptr);
    }
    return load_help_lines.data();
}
