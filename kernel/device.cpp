// Device life cycle: the two device tables, the current-device pointers,
// and create / select / reset / delete of a device with everything it
// owns (register blocks and flags, region stores and display states, the
// paged store, pin groups, simulation control, host-I/O buffers, the
// session ring and the instruction history).
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "kernel/dev_hooks.h"
#include "kernel/device.h"
#include "kernel/session_link.h"
#include "kernel/iof.h"
#include "kernel/mem_store.h"

// Keeps up to dev_max simulated devices, each split into a state record and a debug record at the
// same index of two tables, with one device at a time reachable through the cur_ pointers.
// Selecting a number that has no device builds one: records are registered, storage is allocated,
// then start values are set. A reset runs that last step again on the existing storage, after
// dropping what the session had added. Deletion also cleans up after a failed build and leaves no
// device current, so one must be selected again before calling functions that read the cur_
// pointers unchecked.
dev_debug *dev_debugs[dev_max];
dev_state *dev_states[dev_max];
dev_debug *cur_dev_debug;

// The output services reach the devices' sessions through the kernel's
// record from the start: any program or test that has devices has this.
static const struct session_link_init {
    session_link_init() { dev_install_session_link(); }
} session_link_init_once;
dev_state *cur_dev_state;
const dev_type *cur_dev_type;
const core_support *cur_core_support;
// Set by dev_select only after it succeeds. dev_make_current moves the cur_ pointers without
// touching this number, so the two can name different devices.
int cur_dev_num;
int dev_break_target;

namespace {

// A count of 0 still asks for one byte, so callers can treat a null result as a failed allocation
// even for a type with no regions or pin groups.
template <typename T> T *alloc_array(size_t n, int zero) {
    return static_cast<T *>(dsp_alloc(n ? n * sizeof(T) : 1, zero));
}

void free_display_lists(dev_debug *db, const dev_type *type) {
    if (!db->region_display) return;
    for (int i = 0; i < type->region_count; i++)
        dbg_region_display_free(&db->region_display[i]);
}

// Region reset: display state cleared, disabled word and row end back to
// the table, word storage reloaded from the ROM image or zeroed.
void reset_regions(dev_state *st, dev_debug *db, const dev_type *type) {
    // The counter moves whenever the region stores change: here, when build_device allocates the
    // table, and when dev_delete frees it.
    dev_region_gen++;
    for (int i = 0; i < type->region_count; i++) {
        const mem_region &row = type->regions[i];
        // This wipes the display record without freeing what it owns, so free_display_lists has to
        // run first on a device that has been used.
        if (db->region_display) memset(&db->region_display[i], 0, sizeof(dbg_region_display));
        if (!st->regions) continue;
        region_store &rs = st->regions[i];
        rs.disabled = 0;
        rs.end = row.end;
        if (!rs.words) continue;
        // Capacity counts 32-bit words, hence the factor 4. Clearing comes before the copy so that
        // a region without an image reads as zero.
        memset(rs.words, 0, size_t(rs.capacity) * 4);
        if (row.init) memcpy(rs.words, row.init, size_t(row.size) * 4);
    }
}

// A descriptor's name, and its host file when the program left it open.
void hio_desc_release(hio_desc *d, int index) {
    // Entries 0 to 2 and host handles 0 to 2 are the standard streams, which belong to the host
    // process and must stay open. An entry without a name has no file of its own to close.
    if (d->name && index > 2 && d->handle > 2) close(d->handle);
    dsp_free(d->name);
    d->name = nullptr;
}

// Counts and capacities are left as they were, so this suits only a record that is about to be
// freed; reset_hio is the one that leaves a usable state.
void free_hio(hio_state *h) {
    dsp_free(h->name1);
    h->name1 = nullptr;
    dsp_free(h->recv.data);
    dsp_free(h->send.data);
    h->recv.data = h->send.data = nullptr;
    if (h->descs) {
        for (int i = 0; i < h->desc_count; i++)
            hio_desc_release(&h->descs[i], i);
        dsp_free(h->descs);
        h->descs = nullptr;
    }
    for (int i = 0; i < 3; i++) {
        if (h->redir[i]) fclose(h->redir[i]);
        h->redir[i] = nullptr;
    }
}

// Returns host I/O to its start values but keeps the two transfer buffers, which are only cleared.
// Files and names opened by the previous program are released before the descriptor table is
// replaced.
void reset_hio(hio_state *h) {
    h->enabled = 1;
    for (hio_buffer *b : {&h->recv, &h->send}) {
        b->ready = 0;
        b->count = 0;
        if (b->data) memset(b->data, 0, size_t(b->capacity) * 4);
    }
    h->send_entry = h->recv_entry = 0;
    for (int i = 0; i < 3; i++) {
        if (h->redir[i]) fclose(h->redir[i]);
        h->redir[i] = nullptr;
        h->redir_on[i] = 0;
        h->redir_path[i][0] = '\0';
    }
    // The three standard streams start in text mode, all other entries in binary.
    for (int i = 0; i < hio_text_flags; i++)
        h->text_mode[i] = i < 3 ? 1 : 0;
    h->state = 0;
    dsp_free(h->name1);
    h->name1 = nullptr;
    h->session_len = 0;
    if (h->descs) {
        for (int i = 0; i < h->desc_count; i++)
            hio_desc_release(&h->descs[i], i);
        dsp_free(h->descs);
    }
    // The new table holds only the standard streams, with handles 0, 1 and 2 and no names. If the
    // allocation fails, the count becomes 0 and the loop below does nothing.
    h->descs = alloc_array<hio_desc>(3, 1);
    h->desc_count = h->descs ? 3 : 0;
    h->first_free = h->desc_count;
    for (int i = 0; i < h->desc_count; i++)
        h->descs[i].handle = i;
}

int alloc_hio_buffer(hio_buffer *b) {
    b->data = alloc_array<uint32_t>(hio_buffer_words, 1);
    b->capacity = b->data ? hio_buffer_words : 0;
    return b->data != nullptr;
}

// Allocations of a new device after its two records; 1 when all succeeded.
int build_device(int num, dev_state *st, dev_debug *db, const dev_type *type) {
    int ok = 1;
    db->ring = alloc_array<session_ring>(1, 1);
    if (!db->ring || !session_ring_init(db->ring)) ok = 0;
    db->hist = alloc_array<uint32_t[dev_history_words]>(dev_history_size, 1);
    if (!db->hist) ok = 0;

    int groups = type->group_count;
    db->reg_flags = alloc_array<reg_flag_pair>(size_t(groups), 1);
    st->reg_blocks = alloc_array<uint32_t *>(size_t(groups), 1);
    if (!db->reg_flags || !st->reg_blocks) return 0;
    for (int g = 0; g < groups; g++) {
        const periph_ops *ops = type->groups[g].ops;
        db->reg_flags[g].flags = alloc_array<uint32_t>(ops->reg_count, 1);
        st->reg_blocks[g] = alloc_array<uint32_t>(ops->state_words, 1);
        if (!db->reg_flags[g].flags || !st->reg_blocks[g]) ok = 0;
    }

    int regions = type->region_count;
    db->region_display = alloc_array<dbg_region_display>(size_t(regions), 1);
    st->regions = alloc_array<region_store>(size_t(regions), 1);
    dev_region_gen++;
    if (!db->region_display || !st->regions) return 0;
    for (int i = 0; i < regions; i++) {
        uint32_t size = type->regions[i].size;
        // An empty region keeps null words and capacity 0, which reset_regions skips.
        if (!size) continue;
        // No zeroing is asked for here because reset_regions fills the words below.
        st->regions[i].words = alloc_array<uint32_t>(size, 0);
        if (!st->regions[i].words) return 0;
        st->regions[i].capacity = size;
    }
    reset_regions(st, db, type);
    if (!mem_store_init()) return 0;

    st->pin_pairs = alloc_array<pin_group_pair>(size_t(type->pin_group_count), 1);
    // The block is at least 32 words: a type asking for 10 gets 128 bytes, one asking for 40 gets
    // 160.
    size_t sim_words = type->sim_control_words > 32 ? size_t(type->sim_control_words) : 32;
    st->sim = static_cast<sim_control *>(dsp_alloc(sim_words * 4, 1));
    if (!st->pin_pairs || !st->sim) return 0;
    if (!ok) return 0;

    if (!alloc_hio_buffer(&db->hio.recv) || !alloc_hio_buffer(&db->hio.send)) return 0;

    // The core's init hook runs only once bus_pins exists, and dev_delete uses that same pointer
    // to decide whether the matching free hook is due.
    if (dev_type_pin_iface_on(type)) {
        st->bus_pins = alloc_array<uint32_t>(size_t(type->pin_iface->bus_words), 1);
        if (!st->bus_pins) return 0;
        if (type->core_pin_ops && type->core_pin_ops->init) type->core_pin_ops->init(num);
    }
    return 1;
}

// Works on the current device. Register flags return to the table's initial values, or to 0 where
// the group has no register table, and the register block is cleared.
void init_group(int g) {
    const reg_group &grp = cur_dev_type->groups[g];
    const periph_ops *ops = grp.ops;
    reg_flag_pair &fp = cur_dev_debug->reg_flags[g];
    fp.io_flags = ops->io_flags;
    if (fp.flags)
        for (uint32_t r = 0; r < ops->reg_count; r++)
            fp.flags[r] = ops->reg_table ? ops->reg_table[r].init_flags : 0;
    if (dev_type_pin_iface_on(cur_dev_type) && ops->edge_ops)
        return; // the pin-level model owns the block
    if (cur_dev_state->reg_blocks[g])
        memset(cur_dev_state->reg_blocks[g], 0, size_t(ops->state_words) * 4);
}

} // namespace

// On a bad or empty number it returns 0 and leaves the previous device current.
int dev_make_current(int num) {
    if (num < 0 || num >= dev_max || !dev_states[num]) return 0;
    cur_dev_state = dev_states[num];
    cur_dev_debug = dev_debugs[num];
    cur_dev_type = dev_type_of_state(cur_dev_state);
    cur_core_support = dev_core_support(cur_dev_state->type_index);
    return 1;
}

const dev_type *dev_type_of_state(const dev_state *st) {
    return st->type_override ? st->type_override : dev_types[st->type_index];
}

// The fallback matters after dev_delete, which clears the current state pointer but keeps the
// selected number.
int dev_working() {
    return cur_dev_state ? cur_dev_state->dev_num : cur_dev_num;
}

// The type name is looked up before anything is deleted, so an unknown name leaves an existing
// device at this number intact. Otherwise that device is replaced.
int dev_create(int num, const char *type_name) {
    if (num < 0 || num >= dev_max) return 0;
    int t = dev_type_find(type_name);
    if (t < 0) return 0;
    dev_type_build_maps_once();
    if (dev_states[num] || dev_debugs[num]) dev_delete(num);

    const dev_type *type = dev_types[t];
    cur_dev_type = type;
    cur_core_support = dev_core_support(t);
    auto *db = static_cast<dev_debug *>(dsp_alloc(sizeof(dev_debug), 1));
    auto *st = static_cast<dev_state *>(dsp_alloc(sizeof(dev_state), 1));
    if (!db || !st) {
        dsp_free(db);
        dsp_free(st);
        return 0;
    }
    st->type_index = t;
    st->dev_num = num;
    st->irq_groups = ~0u; // asked until the arbitration finds them quiet
    // Groups 0 to 30 get a bit each and all higher ones share bit 31: group 5 sets 0x20, while
    // groups 31 and 40 both set 0x80000000.
    for (int g = 0; g < type->group_count; g++)
        if (type->groups[g].ops && type->groups[g].ops->irq_pins)
            st->pin_irq_groups |= g < 31 ? 1u << g : 0x80000000u;
    db->streams_enabled = 1; // host I/O of the target program is served
    // The records enter the tables before the build, since dev_delete finds them there if the
    // build fails.
    dev_states[num] = st;
    dev_debugs[num] = db;
    cur_dev_state = st;
    cur_dev_debug = db;

    if (!build_device(num, st, db, type)) {
        dev_delete(num);
        return 0;
    }
    dev_reset_run_state();
    return 1;
}

// Each group is reset by one model only: with the pin interface on, a group that has edge_ops
// never reaches ops->reset. The kind and arg values are passed on only to ops->reset; the
// pin-level path merely tests for kind 1.
void dev_reset_groups(int kind, int32_t arg) {
    const dev_type *type = cur_dev_type;
    int pin_on = dev_type_pin_iface_on(type);
    for (int g = 0; g < type->group_count; g++) {
        const periph_ops *ops = type->groups[g].ops;
        if (pin_on && ops->edge_ops) {
            // A device reset brings a pin-level model back to its power-on
            // state, as the reset input alone leaves its registers and
            // command state as they were (a program that ran to its end
            // would find the coprocessor still enabled and wait for ever).
            if (kind == 1 && ops->edge_ops->init) ops->edge_ops->init(cur_dev_state->bus_pins, g);
            if (ops->edge_ops->reset) ops->edge_ops->reset(cur_dev_state->bus_pins, g);
        } else if (ops->reset) {
            ops->reset(g, kind, arg);
        }
    }
}

void dev_clear_run_state() {
    dev_state *st = cur_dev_state;
    dev_debug *db = cur_dev_debug;
    st->run_flags = 0;
    db->run_word = 0;
    // Registers may have been changed since the run stopped: the profiler
    // takes its sample afresh.
    if (db->prof.enabled) db->prof.sample_needed = 1;
    for (int i = 0; i < cur_dev_type->region_count; i++) {
        // Only the access totals restart; the rest of the display record survives a new run.
        db->region_display[i].writes.total = 0;
        db->region_display[i].reads.total = 0;
    }
    for (int g = 0; g < cur_dev_type->group_count; g++) {
        reg_flag_pair &fp = db->reg_flags[g];
        // Only the run marks are masked out, so the flags that init_group loaded from the register
        // table stay.
        for (uint32_t r = 0; r < cur_dev_type->groups[g].ops->reg_count; r++)
            fp.flags[r] &= ~uint32_t(reg_flag_run_marks);
    }
}

// Shared by creation and reset. It needs the cur_ pointers set and all storage allocated, and it
// drops several pointers without freeing them, so the caller must have released their targets.
void dev_reset_run_state() {
    dev_state *st = cur_dev_state;
    dev_debug *db = cur_dev_debug;
    const dev_type *type = cur_dev_type;

    // 1. Run words up to the breakpoint list; the list heads.  An open
    // profile goes on (it takes the cycle counter going back).
    prof_block profile = db->prof;
    // Clears every member from boundary_word up to, but not including, brk_list. The member order
    // in dev_debug therefore decides what a reset wipes, and a field moved into this span is
    // zeroed too.
    memset(&db->boundary_word, 0,
           offsetof(dev_debug, brk_list) - offsetof(dev_debug, boundary_word));
    db->prof = profile;
    db->reset_word = 1;
    db->default_radix = 3; // constants without a prefix read as hexadecimal
    // Only the list head is dropped here; dev_reset has already called brk_delete_all, and a new
    // device has no list.
    db->brk_list = nullptr;
    dbg_watch_clear(&db->watches);
    cdb_free_frames();

    // 2. Host I/O.
    reset_hio(&db->hio);

    // 3. History, view, debug information.
    db->hist_index = 0;
    db->hist_count = 0;
    db->view_mode = 0;
    cdb_set_data_space();
    cdb_set_target_params();
    db->debug_info = nullptr;

    // 4. Simulation control and register groups.
    memset(st->sim, 0, sizeof(sim_control));
    // This must come before the group resets in step 8, because clearing the blocks afterwards
    // would erase the values the reset hooks write.
    for (int g = 0; g < type->group_count; g++)
        init_group(g);

    // 5. Working directory.
    if (gui_active)
        gui_get_working_dir();
    else
        strcpy(st->work_dir, "./");

    // 6. Session ring and the front end's cursor row.
    session_ring_clear(db->ring);
    screen_grid.cursor_row = screen_grid.rows > 0 ? screen_grid.rows : 21;

    // 7. Pin groups from the type's initial images.
    for (int i = 0; i < type->pin_group_count; i++) {
        pin_group pg = {};
        const pin_image &im = type->pin_images[i];
        pg.levels = im.levels;
        pg.known = im.known;
        pg.mode_a = im.mode_a;
        pg.mode_b = im.mode_b;
        pg.word = im.word;
        pin_group_pair &p = dev_pins_edit(st)[i];
        // Current and previous images start equal, so comparing them shows no pin change at the
        // start.
        p.cur = pg;
        p.prev = pg;
    }

    // 8. Reset of every group, reset pin released, run state cleared.
    dev_reset_groups(1, type->reset_arg);
    st->sim->reset_held = 0;
    dev_clear_run_state();
}

// Returns an existing device to its start state while keeping its records, register blocks and
// region storage. A number without a device is ignored.
void dev_reset(int num, int mode) {
    if (!dev_make_current(num)) return;
    dev_state *st = cur_dev_state;
    dev_debug *db = cur_dev_debug;
    iof_outputs_closing();
    // The display lists go first, as reset_regions zeroes the records that point to them.
    free_display_lists(db, cur_dev_type);
    reset_regions(st, db, cur_dev_type);
    mem_store_reset(num);
    dbg_debug_info_free();
    iof_close_all();
    brk_delete_all();
    if (db->dev_log) {
        fclose(db->dev_log);
        db->dev_log = nullptr;
    }
    dev_reset_run_state();
    // Set last because dev_reset_run_state clears the simulation control block. A mode of 0 or
    // less leaves the value from that reset.
    if (mode > 0) st->sim->mode_pins = uint32_t(mode);
}

// Accepts a half-built device, hence the null checks throughout. Even for an empty slot it clears
// the current device pointers, whichever device they referred to.
void dev_delete(int num) {
    if (num < 0 || num >= dev_max) return;
    dev_state *st = dev_states[num];
    dev_debug *db = dev_debugs[num];
    if (st) {
        // The device is made current first because several cleanup calls below, such as
        // prof_discard and brk_delete_all, take no device argument.
        cur_dev_state = st;
        cur_dev_debug = db;
        cur_dev_type = dev_types[st->type_index];
        cur_core_support = dev_core_support(st->type_index);
        const dev_type *type = cur_dev_type;
        if (db) iof_outputs_closing();
        if (dev_type_pin_iface_on(type) && st->bus_pins) {
            dsp_free(st->bus_pins);
            st->bus_pins = nullptr;
            if (type->core_pin_ops && type->core_pin_ops->free) type->core_pin_ops->free(num);
        }
        if (db) {
            prof_discard();
            if (db->ring) {
                session_ring_free(db->ring);
                dsp_free(db->ring);
                db->ring = nullptr;
            }
            dsp_free(db->hist);
            db->hist = nullptr;
            free_hio(&db->hio);
        }
        if (st->regions) mem_store_clear(num);
        mem_page_file_close(num);
        // The per-group arrays are freed before the tables that hold their pointers.
        for (int g = 0; g < type->group_count; g++) {
            if (db && db->reg_flags) dsp_free(db->reg_flags[g].flags);
            if (st->reg_blocks) dsp_free(st->reg_blocks[g]);
        }
        if (db) {
            dsp_free(db->reg_flags);
            db->reg_flags = nullptr;
        }
        dsp_free(st->reg_blocks);
        dsp_free(st->sim);
        dsp_free(st->pin_pairs);
        if (db) {
            // The lists hang off region_display, so they are released before that array is freed
            // further down.
            free_display_lists(db, type);
            iof_close_all();
        }
        if (st->regions)
            for (int i = 0; i < type->region_count; i++)
                dsp_free(st->regions[i].words);
        dsp_free(st->regions);
        dev_region_gen++;
        if (db) {
            dsp_free(db->region_display);
            dbg_debug_info_free();
            brk_delete_all();
            dbg_watch_clear(&db->watches);
            cdb_free_frames();
            if (db->dev_log) fclose(db->dev_log);
        }
    }
    // Needs the state record, so it runs before the record itself is freed.
    if (st) pipe_steady_free(st);
    dsp_free(db);
    dsp_free(st);
    dev_states[num] = nullptr;
    dev_debugs[num] = nullptr;
    cur_dev_debug = nullptr;
    cur_dev_state = nullptr;
}

void dev_delete_all() {
    for (int i = 0; i < dev_max; i++)
        dev_delete(i);
}

// Returns the type index of the selected device, or -1. A missing device is created with the first
// type in the table.
int dev_select(int num) {
    if (num < 0 || num >= dev_max) return -1;
    if (!dev_debugs[num] || !dev_states[num]) {
        dev_debug *prev_debug = cur_dev_debug;
        dev_state *prev_state = cur_dev_state;
        const dev_type *prev_type = cur_dev_type;
        const core_support *prev_support = cur_core_support;
        if (!dev_create(num, dev_types[0]->name)) {
            // dev_create changes the current pointers before it can fail, so the earlier selection
            // is put back and its run is stopped.
            cur_dev_debug = prev_debug;
            cur_dev_state = prev_state;
            cur_dev_type = prev_type;
            cur_core_support = prev_support;
            if (cur_dev_debug) cur_dev_debug->running = 0;
            return -1;
        }
    }
    cur_dev_num = num;
    dev_break_target = num;
    dev_make_current(num);
    return cur_dev_state->type_index;
}

void dev_set_elf_flag(int num, int value) {
    if (num >= 0 && num < dev_max && dev_states[num]) dev_states[num]->elf_flag = value;
}

// Returns null when no device is current or the group is outside the current type's range, so
// callers need to check the result.
uint32_t *dev_group_block(int group) {
    if (!cur_dev_state || group < 0 || group >= cur_dev_type->group_count) return nullptr;
    return cur_dev_state->reg_blocks[group];
}
