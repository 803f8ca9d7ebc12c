// Writing a state file: the sections of every device slot in a fixed
// order, into a temporary file beside the target that replaces the target
// only when it was written completely, so an earlier good file survives a
// failed save.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

#include "commands/objfile/obj_replace.h"
#include "commands/sim_state.h"
#include "kernel/brk_point.h"
#include "kernel/device.h"
#include "kernel/hio.h"
#include "kernel/mem_store.h"
#include "platform/temp_files.h"
#include "profiler/prof.h"
#include "profiler/prof_save.h"

namespace {

// The blank line before the bracketed name separates sections. A section whose data is missing
// still has its header, so the order of the headers stays fixed.
void header(FILE *f, const char *name) {
    fprintf(f, "\n[%s]\n", name);
}

// Words in hexadecimal, eight to a line.
void write_words(FILE *f, const uint32_t *w, size_t n) {
    // The last word ends its line even when the row is short: ten words give a line of eight and a
    // line of two. With n equal to 0 nothing is written, not even a newline.
    for (size_t i = 0; i < n; i++)
        fprintf(f, "%x%c", w[i], (i % 8 == 7 || i + 1 == n) ? '\n' : ' ');
}

// Ends in a space rather than a newline so that two groups can share a line; the caller closes it.
void write_pin_group(FILE *f, const pin_group &pg) {
    fprintf(f, "%x %x %x %x %x ", pg.levels, pg.known, pg.mode_a, pg.mode_b, pg.word);
}

void write_analog(FILE *f, const float *a) {
    for (int i = 0; i < 32; i++) {
        // The bit pattern is stored instead of decimal text, so each value comes back exactly,
        // NaNs included. 1.0f is written as 3f800000.
        uint32_t bits;
        memcpy(&bits, &a[i], 4);
        fprintf(f, "%x ", bits);
    }
    fputc('\n', f);
}

void write_buffer(FILE *f, const hio_buffer &b) {
    fprintf(f, "%d %u %u\n", b.ready, uint32_t(b.count), uint32_t(b.capacity));
    // The whole capacity is dumped, not just the count elements in use. A buffer without data has
    // only its first line.
    for (int32_t i = 0; i < b.capacity && b.data; i++)
        fprintf(f, "%d%c", int32_t(b.data[i]), (i % 8 == 7 || i + 1 == b.capacity) ? '\n' : ' ');
}

// Host open flags as they are stored: only the access mode and append.
int saved_open_flags(int flags) {
    // Creation and truncation bits are dropped: O_WRONLY | O_CREAT | O_TRUNC is stored as
    // O_WRONLY, so reopening with the stored flags cannot empty the host file.
    return (flags & O_ACCMODE) | (flags & O_APPEND);
}

} // namespace

void sim_write_hio(FILE *f, const hio_state &h) {
    header(f, "hio enabled");
    fprintf(f, "%d\n", h.enabled);
    header(f, "send buffer");
    write_buffer(f, h.send);
    header(f, "recv buffer");
    write_buffer(f, h.recv);
    header(f, "send address recv address");
    fprintf(f, "%d %u\n%d %u\n", 0, h.send_entry, 0, h.recv_entry);
    header(f, "afi ufi");
    // A missing descriptor table counts as zero entries whatever desc_count says, which also keeps
    // the loop below from touching it.
    int count = h.descs ? h.desc_count : 0;
    fprintf(f, "%d %d\n", count, h.first_free);
    for (int i = 0; i < count; i++) {
        const hio_desc &d = h.descs[i];
        fprintf(f, "%d %d\n", saved_open_flags(d.flags), d.mode);
        if (d.name) {
            // Seeking by 0 from the current position reads the offset without moving it. A closed
            // handle, or one that cannot seek such as a pipe, is stored as position 0.
            long pos = d.handle >= 0 ? long(lseek(d.handle, 0, SEEK_CUR)) : 0;
            fprintf(f, "^%s\n%ld\n", d.name, pos < 0 ? 0 : pos);
        } else {
            // An unnamed descriptor keeps the same shape, an empty name and a position, so each
            // entry takes three lines.
            fprintf(f, "^\n0\n");
        }
    }
    header(f, "redirect flag, filename, fileposition");
    for (int i = 0; i < 3; i++) {
        long pos = 0;
        if (h.redir[i]) {
            // Flushing first puts the buffered output into the host file, so the file really holds
            // the bytes that the stored position counts.
            fflush(h.redir[i]);
            pos = ftell(h.redir[i]);
            if (pos < 0) pos = 0;
        }
        fprintf(f, "%d\n^%s\n%ld\n", h.redir_on[i], h.redir_path[i], pos);
    }
    header(f, "FOPEN_MAX");
    fprintf(f, "%d\n", hio_text_flags);
    for (int i = 0; i < hio_text_flags; i++)
        fprintf(f, "%d\n", h.text_mode[i]);
    header(f, "state");
    fprintf(f, "%d\n", h.state);
}

void sim_write_ring(FILE *f, const session_ring *ring) {
    header(f, "win next, head");
    // The lines below are written in storage order, not by age, so these two indexes are needed to
    // make sense of them.
    fprintf(f, "%d %d\n", ring->newest, ring->below_view);
    header(f, "winsz");
    fprintf(f, "%d\n", session_ring_size);
    for (int i = 0; i < session_ring_size; i++)
        fprintf(f, "^%s\n", ring->lines[i]);
}

namespace {

void write_breakpoints(FILE *f, const brk_point *list) {
    // The list holds no length, so it is walked once to put the count ahead of the records and a
    // second time to write them.
    int n = 0;
    for (const brk_point *bp = list; bp; bp = bp->next)
        n++;
    header(f, "breakpoint count");
    fprintf(f, "%d\n", n);
    header(f, "breakpoint info");
    for (const brk_point *bp = list; bp; bp = bp->next) {
        const tok_value &v = bp->value;
        fprintf(f, "%d %d %d %d\n^%s\n^%s\n", bp->number, bp->kind, int32_t(bp->mentions),
                bp->action, bp->expr, bp->command);
        fprintf(f, "%d %x %x %x %d %d %d %d\n", bp->enabled, v.first, v.second, v.third, v.reg,
                v.relation, v.group, v.dev);
        // Only this kind is followed by a tree, so the kind on the record's first line decides how
        // far the record extends.
        if (bp->kind == brk_c_expr) sim_write_tree(f);
    }
}

void write_watches(FILE *f, const watch_list &list) {
    int n = 0;
    // The watch_list itself is only the head: the walk starts at its next pointer, and both loops
    // must start there for the count to match the records.
    for (const watch_entry *w = list.next; w; w = w->next)
        n++;
    fprintf(f, "%d\n", n);
    for (const watch_entry *w = list.next; w; w = w->next) {
        fprintf(f, "%u\n^%s\n%d %d %u %u\n", uint32_t(w->number), w->text, w->kind, w->radix,
                uint32_t(w->reserved[0]), uint32_t(w->reserved[1]));
        if (w->kind == watch_c_expr) sim_write_tree(f);
    }
}

// The sections of the current device; 0 when the I/O files or the memory
// blocks could not be written.
int write_device(FILE *f, int num) {
    // Everything here comes from the current-device globals, so dev_make_current must have
    // succeeded for this slot first. The num argument is used only for mem_store_save.
    dev_state *st = cur_dev_state;
    dev_debug *db = cur_dev_debug;
    const dev_type *type = cur_dev_type;
    for (int g = 0; g < type->group_count; g++) {
        const periph_ops *ops = type->groups[g].ops;
        header(f, "perattr");
        fprintf(f, "%x\n", db->reg_flags[g].io_flags);
        header(f, "regattr");
        // The two dumps differ in length: one flag word per register, but state_words words of
        // values.
        write_words(f, db->reg_flags[g].flags, ops->reg_count);
        header(f, "regval");
        write_words(f, st->reg_blocks[g], ops->state_words);
    }
    for (int i = 0; i < type->region_count; i++) {
        const region_store &rs = st->regions[i];
        header(f, "mem disabled");
        fprintf(f, "%x\n", uint32_t(rs.disabled));
        header(f, "memval");
        // A region without storage leaves the section empty under its header.
        if (rs.words) write_words(f, rs.words, type->regions[i].size);
        header(f, "memory display tags");
        const dbg_region_display &rd = db->region_display[i];
        sim_write_ranges(f, rd.modes);
        sim_write_ranges(f, rd.formats);
        sim_write_ranges(f, rd.out_tags);
        sim_write_ranges(f, rd.in_tags);
    }
    header(f, "global signals");
    // The clamp comes before the conversion to size_t, where a negative count would turn into a
    // huge one.
    write_words(f, reinterpret_cast<const uint32_t *>(st->sim),
                size_t(type->sim_control_words > 0 ? type->sim_control_words : 0));
    const pin_group_pair *pins = dev_pins(st);
    for (int i = 0; i < type->pin_group_count; i++) {
        header(f, "port values");
        // Current and previous group share one line of ten hexadecimal values, closed by the fputc
        // below.
        write_pin_group(f, pins[i].cur);
        write_pin_group(f, pins[i].prev);
        fputc('\n', f);
        header(f, "analog pc.aval values");
        write_analog(f, pins[i].cur.analog);
        header(f, "analog pp.aval values");
        write_analog(f, pins[i].prev.analog);
    }
    // The pin-level bus as the last edge left it: what the models on it see
    // next (the address and data a cycle-accurate core last drove).
    if (st->bus_pins) {
        header(f, "bus words");
        // This section exists only for devices with bus pins. Its length goes first, because it
        // depends on the device type.
        fprintf(f, "%d\n", int(type->pin_iface->bus_words));
        write_words(f, st->bus_pins, size_t(type->pin_iface->bus_words));
    }
    header(f, "reg_exec,reg_cycl,reg_icnt,flg_stat");
    fprintf(f, "%x %x %x %d %d\n", st->pc, st->cycle_count, st->insn_count, int32_t(st->run_flags),
            st->user_break);
    header(f, "sv_var.stat");
    // Fifteen values on one line, then the log path. The log itself is a pointer with no meaning
    // outside this process, so only whether one is open is stored.
    fprintf(f, "%d %d %x %x %d %d %d %d %x %d %d %d %d %d %d\n^%s\n", db->display_labels,
            db->log_status_line, db->asm_address, db->disasm_next, int32_t(db->run_word),
            int32_t(db->end_of_input), db->disasm_space, db->disasm_continue,
            uint32_t(db->run_count), db->run_break_number, db->default_radix, db->run_stop_mode,
            db->running, db->iof_next_id, db->dev_log ? 1 : 0, db->dev_log_path);
    header(f, "pathwork");
    fprintf(f, "^%s\n", st->work_dir);
    header(f, "counters and history");
    fprintf(f, "%x %x %x %x %x %d %d\n", uint32_t(db->cnt[0]), uint32_t(db->cnt[1]),
            uint32_t(db->cnt[2]), uint32_t(db->cnt[3]), uint32_t(db->hist_count), db->hist_index,
            db->view_mode);
    header(f, "histsz and hist log");
    fprintf(f, "%d\n", dev_history_size);
    for (int i = 0; i < dev_history_size; i++) {
        fprintf(f, "%x", db->hist[i][0]);
        // The first word is written before the loop so that each later one can bring its own
        // leading space and the line has no trailing one.
        for (int w = 1; w < dev_history_words; w++)
            fprintf(f, " %x", db->hist[i][w]);
        fputc('\n', f);
    }
    write_breakpoints(f, db->brk_list);
    header(f, "watch list");
    write_watches(f, db->watches);
    sim_write_hio(f, db->hio);
    sim_write_ring(f, db->ring);
    header(f, "io files and external memory");
    sim_write_iof_lists(f);
    // The stream's error flag is sticky, so this one test covers all the writes above, none of
    // which checks its own result.
    if (ferror(f) || !mem_store_save(num, f)) return 0;
    // The leading 1 or 0 tells whether a load path follows; the ELF flag is written only along
    // with a path.
    if (db->load_path[0])
        fprintf(f, "1\n^%s\n%d\n", db->load_path, st->elf_flag ? 1 : 0);
    else
        fprintf(f, "0\n^\n");
    return ferror(f) ? 0 : 1;
}

// The profiles' side file (named without a directory, beside the state
// file) is noted for removal on SIGTERM and SIGHUP while the state file is
// being written.
struct side_note {
    // Stays -1 when there is no side file, and the destructor passes it on unchanged.
    int slot = -1;
    side_note(const char *state_path, const std::string &side) {
        if (side.empty()) return;
        std::string p = state_path;
        size_t slash = p.find_last_of('/');
        // "run.st" gives ".", "/tmp/run.st" gives "/tmp", and "/run.st" keeps the single slash
        // instead of becoming an empty name.
        std::string dir = slash == std::string::npos ? "." : p.substr(0, slash == 0 ? 1 : slash);
        slot = plat_temp_note((dir + "/" + side).c_str());
    }
    ~side_note() { plat_temp_forget(slot); }
    // A copy would make two destructors release the same slot.
    side_note(const side_note &) = delete;
    side_note &operator=(const side_note &) = delete;
};

// A failed save, reported with its reason.
int report_failure(const char *path, int err) {
    char msg[1200];
    // An err of 0 is reported as an I/O error, since strerror(0) would describe success. An
    // overlong path is cut to fit the buffer.
    snprintf(msg, sizeof msg, "Error writing file:%s (%s)", path, strerror(err ? err : EIO));
    gui_report_error(msg);
    return 1;
}

// Drops the temporary file on every failure path.
int fail_temp(obj_out *o, const char *path, int err) {
    // The error number was passed by value, so whatever the discard does to errno cannot change
    // the reported reason.
    obj_out_discard(o);
    return report_failure(path, err);
}

} // namespace

int sim_state_write(const char *path, int first, int last) {
    if (first < 0) first = 0;
    if (last >= dev_max) last = dev_max - 1;
    // Written beside the file and renamed over it when complete.
    obj_out out;
    if (obj_out_open(&out, path, false) != 0) return report_failure(path, errno);
    FILE *f = out.f;
    // This first line is overwritten in place at the end, so until then the file is marked as
    // incomplete.
    fprintf(f, "%d\n", sim_status_writing);
    fprintf(f, "\n[dspsim state file %d]\n", int(sim_state_version));
    header(f, "source_path");
    fprintf(f, "%d\n^%s\n", int(strlen(dbg_search_path)), dbg_search_path);
    // The profiles go into a side file of their own, named here.
    std::string side;
    // Failing to save the profiles does not fail the state file: the name is cleared and "(null)"
    // is written in its place.
    if (prof_available && prof_state_hooks.state_save(path, first, last, &side) != 0)
        side.clear();
    // The side file goes with a state file that is never completed.
    side_note note(path, side);
    header(f, "profiler");
    fprintf(f, "%s\n", side.empty() ? "(null)" : side.c_str());
    header(f, "numdevices");
    // Both ends are included: slots 2 to 5 give 4.
    fprintf(f, "%d\n", last - first + 1);

    int ok = 1;
    for (int n = first; n <= last && ok; n++) {
        header(f, "devindex devtype");
        // A slot that cannot be made current is still listed, with type -1 and no sections, and
        // does not count as a failure.
        if (!dev_make_current(n)) {
            fprintf(f, "%d %d\n", n, -1);
            continue;
        }
        fprintf(f, "%d %d\n", n, cur_dev_state->type_index);
        ok = write_device(f, n);
    }
    // The loop switched the current device, so the user's is selected again, before the result is
    // tested so that failed saves restore it too.
    dev_make_current(cur_dev_num);
    auto fail = [&](int err) {
        // The side file was made for this state file only, so it is discarded together with the
        // temporary one.
        if (!side.empty()) prof_state_hooks.state_discard(path, side.c_str());
        return fail_temp(&out, path, err);
    };
    if (!ok) return fail(errno);
    header(f, "viewdev");
    fprintf(f, " %d\n", cur_dev_num);
    // Complete: the status line becomes 711.
    if (fflush(f) != 0 || fseek(f, 0, SEEK_SET) != 0 ||
        fprintf(f, "%d", sim_status_complete) != 3)
        return fail(errno);
    // When the commit fails, the reason comes from out.err rather than errno.
    if (obj_out_commit(&out) != 0) {
        if (!side.empty()) prof_state_hooks.state_discard(path, side.c_str());
        return report_failure(path, out.err);
    }
    return 0;
}

int sim_state_save(const char *path) {
    return sim_state_write(path, 0, dev_max - 1);
}
