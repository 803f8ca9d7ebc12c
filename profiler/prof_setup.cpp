// The static half of a profile: its trees, and what the load file says
// about the program before it runs.  The load file is read and checked as
// a whole first (prof_coff.h); then its symbols become symbol records, the
// text sections instruction records (with their source lines), the data
// sections address records, and code labels are linked to the
// instructions at their addresses.  A file that cannot be read or does not
// check abandons the reading with a warning; the profile still counts.
#include "profiler/prof_setup.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "kernel/core_support.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "profiler/prof_coff.h"
#include "profiler/prof_count.h"
#include "profiler/prof_data.h"
#include "profiler/prof_report.h"
#include "profiler/prof_source.h"
#include "profiler/prof_trap.h"

int (*prof_line_starts_of)(const char *load_file, std::vector<prof_line_start> *out);

namespace {

const insn_stats_ops &stats_ops()
{
    return *cur_core_support->prof_classes;
}

struct file_closer {
    void operator()(FILE *f) const { fclose(f); }
};

struct source_closer {
    void operator()(prof_source_reader *r) const { prof_source_close(r); }
};

// The kind of a symbol by its type word, or -1 when it is not kept.
int32_t symbol_kind(uint32_t type, int32_t space_class)
{
    // This test comes first, so type 0x24 is a label in any space. Type 4 passes on to the switch
    // and is a label only with a nonzero space class. The mask there keeps bit 16, so 0x10004
    // matches no case and is dropped.
    if ((type & 0x30) == 0x20)
        return psk_label;
    switch (type & 0x1000f) {
    case 1: case 2: case 3: case 4: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
        return space_class == 0 ? psk_plain : psk_label;
    case 6: case 7:
        return psk_aggregate;
    case 5: case 15:
        return psk_value;
    default:
        return -1;
    }
}

// Copies the symbols worth keeping into the arena, names included, since the image is gone once
// read_object() returns. What class_or_value and address_or_space hold depends on the kind.
void add_symbols(prof_data *d, const prof_coff_image &img)
{
    for (const prof_coff_symbol &s : img.symbols) {
        const coff_syment &e = s.e;
        int32_t space_class = prof_classify_space(int32_t(e.space));
        int32_t kind = symbol_kind(e.type, space_class);
        if (kind < 0)
            continue;
        auto *sym = static_cast<prof_sym *>(prof_arena_alloc(&d->arena, sizeof(prof_sym)));
        sym->name = prof_arena_strdup(&d->arena, s.name.c_str());
        sym->section = e.section < 0 ? -1 : e.section;
        sym->storage_class = int32_t(e.sclass);
        sym->kind = kind;
        switch (kind) {
        case psk_plain:
            sym->class_or_value = int32_t(e.value);
            break;
        case psk_label:
            sym->class_or_value = space_class;
            sym->address_or_space = e.value;
            // A label first gets the end of its group's leading section as its range end;
            // link_symbols() shortens this when another label of the group follows. Labels without
            // a real section keep no such end.
            if (e.section > 0)
                sym->range_end = img.sections[size_t(img.sections[size_t(e.section)].group)].end;
            break;
        case psk_aggregate:
            sym->class_or_value = int32_t(e.value);
            sym->address_or_space = e.space;
            break;
        default:
            sym->class_or_value = int32_t(e.space);
            sym->address_or_space = e.value;
            break;
        }
        prof_tree_insert(d->symbols, sym, 0);
    }
}

// Both the counter and the location use class 3, the P class; the counters for classes 1 to 3 lie
// at pc_init_data plus the class.
void count_p_data(prof_data *d, uint32_t address)
{
    prof_counter(d, pc_init_data + 3)++;
    prof_loc_get(3, address)->flags |= pl_defined;
}

// Two load steps per instruction word when the load space holds 16-bit
// words and P 24-bit ones.
uint32_t load_step(int32_t load_space)
{
    const mem_region *rows = cur_dev_type->regions;
    if (!rows)
        return 1;
    const mem_region &load = rows[dev_region_find(load_space, 0)];
    const mem_region &p = rows[dev_region_find(space_p, 0)];
    return (load.width & 0x10000000) && (p.width & 0x4000000) ? 2 : 1;
}

// Walks a text section word by word alongside its line table and decodes an instruction only where
// a line entry has been reached. Words left over are counted as P data.
void scan_text(prof_data *d, const prof_coff_image &img, int32_t n, prof_source_reader *src)
{
    const prof_coff_section &s = img.sections[size_t(n)];
    const std::vector<coff_lineno> &lines = s.lines;
    bool overlay = !lines.empty() && (s.h.flags & coff_s_overlay);
    // An overlay is decoded at its run addresses, which begin at its first line entry, while
    // s.h.address is where it is loaded.
    uint32_t run_start = overlay ? lines[0].address : s.h.address;
    int32_t load_class = 3, load_space = space_p;
    uint32_t step = 1;
    if (overlay) {
        int32_t c = prof_classify_space(int32_t(s.h.space));
        load_class = c == 3 ? 3 : c == 1 ? 1 : 2;
        load_space = load_class == 3 ? space_p : load_class == 1 ? space_x : space_y;
        step = load_step(load_space);
    }
    const char *file = d->section_files[n];
    size_t next_line = 0;
    // Counts passes at the current place. A decoded instruction leaves it at 1 and a skipped word
    // restarts it at 0; at 2 the word is given up as data, so the loop always moves on.
    int idle = 0;
    for (uint32_t i = 0; i < s.h.size;) {
        if (idle == 2) {
            count_p_data(d, run_start + i);
            i++;
            idle = 0;
        }
        uint32_t at = run_start + i;
        // The size is tested again because the skip above may just have moved i to the end of the
        // section. One line entry is used per pass, and entries behind the current address are
        // used up as well.
        if (i < s.h.size && next_line < lines.size() && lines[next_line].address <= at) {
            prof_source_line line{};
            prof_source_fetch(src, file, int32_t(lines[next_line].line), s.marked, &line);
            next_line++;
            if (!line.dc_ds) {
                // The load address advances by step per word: with a load address of 0x100 and
                // step 2, word 3 comes from 0x106.
                uint32_t from = overlay ? s.h.address + i * step : at;
                prof_insn_rec *rec = prof_insn_create(at, load_class, from, &line);
                if (rec) {
                    rec->section = n;
                    if (overlay) {
                        rec->load_class = load_class;
                        rec->load_address = from;
                    }
                    // A two-word instruction takes its second word along, so that word is not
                    // counted as data.
                    i += (rec->insn.flags & pi_two_words) ? 2 : 1;
                    idle = 0;
                }
            }
        }
        idle++;
    }
}

// A C section: every instruction belongs to the line that starts at or
// before it (code before the section's first line start to none, line 0);
// only words that do not decode count as P data.
void scan_c_text(prof_data *d, const prof_coff_image &img, int32_t n,
                 const std::vector<prof_line_start> &starts)
{
    const prof_coff_section &s = img.sections[size_t(n)];
    const uint32_t first = s.h.address;
    auto next = std::lower_bound(starts.begin(), starts.end(), first,
                                 [](const prof_line_start &l, uint32_t a) { return l.first < a; });
    uint32_t line = 0;
    for (uint32_t i = 0; i < s.h.size;) {
        const uint32_t at = first + i;
        for (; next != starts.end() && next->first <= at; ++next)
            line = next->second;
        prof_source_line src{.file = d->section_files[n], .line = int32_t(line), .label = nullptr,
                             .directive = nullptr, .dc_ds = 0};
        prof_insn_rec *rec = prof_insn_create(at, 3, at, &src);
        if (!rec) {
            count_p_data(d, at);
            i++;
            continue;
        }
        rec->section = n;
        i += (rec->insn.flags & pi_two_words) ? 2 : 1;
    }
}

// Enters each word of a data section as a location and adds the words to the counter of its class.
// Only initialized words are marked as defined.
void scan_data(prof_data *d, const prof_coff_section &s)
{
    bool initialized = !(s.h.flags & 0x80);
    int32_t c = prof_classify_space(int32_t(s.h.space));
    int32_t classes[2] = {c, 0};
    // Class 4 stands for both class 1 and class 2, so 8 such words add 8 to each of the two
    // counters and make locations in both. For other classes the second slot stays 0 and is
    // skipped below.
    if (c == 4) {
        classes[0] = 1;
        classes[1] = 2;
    }
    uint32_t words = prof_coff_data_words(s.h);
    for (int32_t cls : classes) {
        if (cls < 1 || cls > 3)
            continue;
        prof_counter(d, (initialized ? pc_init_data : pc_uninit_data) + cls) += words;
        for (uint32_t i = 0; i < words; i++) {
            prof_loc *loc = prof_loc_get(cls, s.h.address + i);
            if (initialized)
                loc->flags |= pl_defined;
        }
    }
}

// Code labels and the instructions at their addresses, both ways; the
// range of a label runs to the next label of its group.
void link_symbols(prof_data *d, const prof_coff_image &img)
{
    auto group_of = [&](int32_t section) {
        return section >= 1 && size_t(section) < img.sections.size()
                   ? img.sections[size_t(section)].group
                   : -1;
    };
    std::vector<prof_sym *> syms;
    // The flag is set only while the second tree is built and listed. It is cleared before a
    // failure is passed on, so it does not stay set after this function is left.
    d->saving = 1;
    prof_tree *by_address = nullptr;
    bool ok = prof_trap_run([&] {
        by_address = prof_tree_rekey(d->symbols, order_sym_addr, 0);
        // The elements are copied out so that the temporary tree can be freed before the linking
        // starts.
        syms = prof_tree_elements<prof_sym>(by_address);
    });
    if (by_address)
        prof_tree_free(by_address, 0);
    d->saving = 0;
    if (!ok)
        prof_out_of_memory();
    const prof_sym *prev = nullptr;
    // Going backwards, prev is the symbol that follows in address order, and its range is already
    // settled.
    for (auto it = syms.rbegin(); it != syms.rend(); ++it) {
        prof_sym *sym = *it;
        if (sym->kind != psk_label) {
            prev = sym;
            continue;
        }
        int32_t group = group_of(sym->section);
        prof_insn_rec key{};
        key.insn.address = sym->address_or_space;
        // The same key as both bounds limits the walk to the records at the label's address. There
        // may be several, as overlays can share run addresses, so the group decides which belong
        // to this label.
        for (prof_iter *i = prof_tree_iterate(d->insns, &key, &key); i;) {
            auto *rec = static_cast<prof_insn_rec *>(prof_tree_iterate(i));
            if (!rec)
                break;
            if (group >= 0 && group_of(rec->section) == group) {
                // When several labels share an address, all of them point at the record, and the
                // record keeps the one handled last, which is the first in address order.
                rec->symbol = sym;
                sym->target = rec;
            }
        }
        // Labels at the same address share one range. With labels at 0x100, 0x100 and 0x120 in a
        // group, both at 0x100 end at 0x120, and the last keeps the end set by add_symbols().
        if (prev && prev->kind == psk_label && group_of(prev->section) == group)
            sym->range_end = prev->address_or_space == sym->address_or_space
                                 ? prev->range_end
                                 : prev->address_or_space;
        prev = sym;
    }
}

// The order matters: section files are needed by the scans, and symbols and instructions must both
// exist before they are linked. An abandon message leaves for the trap in prof_setup(), so the
// code after it can count on an open, checked file.
void read_object(prof_data *d)
{
    int64_t mtime = 0;
    std::unique_ptr<FILE, file_closer> f(
        prof_open_file(d->object_path, "rb", nullptr, prof_msg_abandon, &mtime));
    if (!f)
        prof_report_message(prof_msg_abandon, "Failed to open file %s", d->object_path);
    d->object_time = mtime;
    obj_input in{};
    prof_coff_image img{};
    if (obj_input_open(&in, f.get()) != 0 || prof_coff_read(&in, &img) != 0)
        prof_report_message(prof_msg_abandon, "Failed to handle COFF file");

    // Entry 0 of the image's sections is not counted; the arrays get n + 1 slots so that they can
    // be indexed by section number.
    int32_t n = int32_t(img.sections.size()) - 1;
    d->section_count = n;
    d->section_modules =
        static_cast<const char **>(prof_arena_alloc(&d->arena, sizeof(char *) * size_t(n + 1)));
    d->section_files =
        static_cast<const char **>(prof_arena_alloc(&d->arena, sizeof(char *) * size_t(n + 1)));
    for (int32_t i = 1; i <= n; i++) {
        d->section_modules[i] = prof_arena_strdup(&d->arena, img.modules[size_t(i)].c_str());
        d->section_files[i] = prof_arena_strdup(&d->arena, img.files[size_t(i)].c_str());
    }
    d->main_source = n >= 1 ? d->section_files[1] : nullptr;
    add_symbols(d, img);

    prof_source_reader reader;
    prof_source_reset(&reader);
    std::vector<prof_line_start> c_starts;
    bool c_starts_read = false;
    {
        // The reader lives on the stack, so the pointer only closes it and frees nothing. It does
        // so at the end of this block, also when the scan is left early.
        std::unique_ptr<prof_source_reader, source_closer> closing(&reader);
        // Section 1 is not scanned; it only supplied the main source name above.
        for (int32_t i = 2; i <= n; i++) {
            const prof_coff_section &s = img.sections[size_t(i)];
            bool c_text = s.text && s.c_source && !(s.h.flags & coff_s_overlay);
            // Line starts cover the whole load file and are asked for once, at the first C
            // section. The separate flag keeps an empty result from being fetched again; with no
            // starts the section goes through scan_text() instead.
            if (c_text && !c_starts_read && prof_line_starts_of) {
                if (prof_line_starts_of(d->object_path, &c_starts) != 0)
                    c_starts.clear();
                c_starts_read = true;
            }
            if (c_text && !c_starts.empty())
                scan_c_text(d, img, i, c_starts);
            else if (s.text)
                scan_text(d, img, i, &reader);
            else if (img.sections[size_t(i)].data)
                scan_data(d, img.sections[size_t(i)]);
        }
    }
    link_symbols(d, img);
}

// The do-loop nesting of the program's text, from the loop end addresses.
void static_nesting(prof_data *d)
{
    const insn_stats_ops &ops = stats_ops();
    std::vector<uint32_t> ends;
    for (prof_iter *it = prof_tree_iterate(d->insns, nullptr, nullptr); it;) {
        auto *rec = static_cast<prof_insn_rec *>(prof_tree_iterate(it));
        if (!rec)
            break;
        // Overlay records carry a load class; their run addresses would mix with the ordinary code
        // in this walk.
        if (rec->load_class)
            continue;
        uint32_t a = rec->insn.address;
        // The stack holds the address just after each loop, so the loop is popped before the
        // instruction there is counted.
        if (!ends.empty() && a == ends.back())
            ends.pop_back();
        int64_t depth = int64_t(ends.size());
        int32_t k = ops.stats_kind(&rec->insn);
        if (k >= 0 && k < stats_kind_count) {
            if (depth > 0) {
                // Each kind keeps its greatest depth and how many instructions reach it: depths 1,
                // 2, 2 give 2 and a count of 2. The overall maximum needs a look only when a
                // kind's own maximum grows, since it is never below any of those.
                uint64_t &deepest = prof_counter(d, pc_static_deepest + k);
                if (uint64_t(depth) > deepest) {
                    deepest = uint64_t(depth);
                    prof_counter(d, pc_static_deepest_count + k) = 1;
                    if (uint64_t(depth) > prof_counter(d, pc_static_nesting))
                        prof_counter(d, pc_static_nesting) = uint64_t(depth);
                } else if (uint64_t(depth) == deepest) {
                    prof_counter(d, pc_static_deepest_count + k)++;
                }
            } else {
                prof_counter(d, pc_static_outside + k)++;
            }
        }
        // The push comes after the counting, so a loop instruction itself counts at the outer
        // depth. Kind 1 holds the last address, kind 2 its distance: at 0x10, an extension word of
        // 0x15 or 5 respectively gives 0x16. The sum is kept to 24 bits.
        int lk = ops.loop_kind(&rec->insn);
        if (lk == 1)
            ends.push_back((rec->insn.ext_word + 1) & 0xffffff);
        else if (lk == 2)
            ends.push_back((a + rec->insn.ext_word + 1) & 0xffffff);
    }
}

} // namespace

void prof_setup()
{
    prof_data *d = prof_profile;
    d->insns = prof_tree_create(order_insn_addr);
    d->locations = prof_tree_create(order_loc);
    d->symbols = prof_tree_create(order_sym);
    d->subroutines = prof_tree_create(order_sub_id);
    // The reading has a trap of its own, so abandoning it ends only the reading; the trees made
    // above stay for the counting. Whatever instructions were recorded by then still go through
    // static_nesting(), unless memory ran out.
    if (d->object_path)
        prof_trap_run([&] { read_object(d); });
    if (!prof_is_out_of_memory())
        static_nesting(d);
}
