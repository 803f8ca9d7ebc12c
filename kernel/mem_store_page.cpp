// The page file of a device: blocks of the paged store written out when
// memory runs short and read back on their next access.
//
// File: a sequence of 1024-byte slots, each the 256 words of one block,
// every word little-endian; no header.  Slots of blocks that were read
// back are reused first.  The file is created by this run (never an
// existing file), and removed when its device is reset or deleted or the
// program ends.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "kernel/mem_store_impl.h"

namespace {

bool cleanup_registered;

void remove_all_page_files() {
    for (int i = 0; i < dev_max; i++)
        mem_page_file_close(i);
}

// A page-file error fails the one allocation or access; the program goes on.
void page_error(dev_state *, const char *text) {
    gui_report_error(text);
}

// Creates the page file exclusively: DSPMEM<n>.MEM in the working
// directory when that name is free, else a fresh name of the same form.
FILE *create_page_file(dev_state *st, const dev_type *type) {
    char name[64];
    snprintf(name, sizeof name, "%s%d.MEM", type->page_base, st->dev_num);
    char path[256];
    dbg_path_join(st->work_dir, name, "", path);
    int fd = open(path, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
        char alt[64];
        snprintf(alt, sizeof alt, "%s%d_XXXXXX.MEM", type->page_base, st->dev_num);
        dbg_path_join(st->work_dir, alt, "", path);
        fd = mkstemps(path, 4);
    }
    if (fd < 0) return nullptr;
    FILE *f = fdopen(fd, "w+b");
    if (!f) {
        close(fd);
        unlink(path);
        return nullptr;
    }
    snprintf(st->page_path, sizeof st->page_path, "%s", path);
    if (!cleanup_registered) {
        cleanup_registered = true;
        atexit(remove_all_page_files);
    }
    return f;
}

void encode_block(const uint32_t *words, unsigned char *buf) {
    for (uint32_t i = 0; i < mem_block_words; i++) {
        uint32_t w = words[i];
        buf[4 * i] = static_cast<unsigned char>(w);
        buf[4 * i + 1] = static_cast<unsigned char>(w >> 8);
        buf[4 * i + 2] = static_cast<unsigned char>(w >> 16);
        buf[4 * i + 3] = static_cast<unsigned char>(w >> 24);
    }
}

void decode_block(const unsigned char *buf, uint32_t *words) {
    for (uint32_t i = 0; i < mem_block_words; i++)
        words[i] = uint32_t(buf[4 * i]) | uint32_t(buf[4 * i + 1]) << 8 |
                   uint32_t(buf[4 * i + 2]) << 16 | uint32_t(buf[4 * i + 3]) << 24;
}

} // namespace

int store_page_out(dev_state *st, const dev_type *type, mem_block *b) {
    if (!st->page_file) {
        st->page_file = create_page_file(st, type);
        if (!st->page_file) {
            page_error(st, "Error opening in m_pdisk");
            return 0;
        }
    }
    long pos;
    page_slot *slot = st->free_pages;
    if (slot) {
        pos = slot->pos;
        if (fseek(st->page_file, pos, SEEK_SET) != 0) {
            page_error(st, "Error seeking in m_pdisk");
            return 0;
        }
    } else {
        if (fseek(st->page_file, 0, SEEK_END) != 0 || (pos = ftell(st->page_file)) < 0) {
            page_error(st, "Error seeking in m_pdisk");
            return 0;
        }
    }
    unsigned char buf[mem_block_bytes];
    encode_block(b->words, buf);
    if (fwrite(buf, 1, sizeof buf, st->page_file) != sizeof buf || fflush(st->page_file) != 0) {
        page_error(st, "Error writing block in m_pdisk.");
        return 0;
    }
    if (slot) {
        st->free_pages = slot->next;
        dsp_free(slot);
    }
    dsp_free(b->words);
    b->words = nullptr;
    b->disk_pos = pos;
    b->state = block_on_disk;
    return 1;
}

uint32_t *store_page_in(dev_state *st, mem_block *b) {
    auto *w = static_cast<uint32_t *>(dsp_alloc(mem_block_bytes, 0));
    if (!w) return nullptr;
    if (b->state != block_on_disk) { // paging inside the allocation cannot touch it, but be sure
        dsp_free(w);
        return b->words;
    }
    unsigned char buf[mem_block_bytes];
    if (!st->page_file || fseek(st->page_file, b->disk_pos, SEEK_SET) != 0) {
        dsp_free(w);
        page_error(st, "Error seeking in m_gdisk");
        return nullptr;
    }
    if (fread(buf, 1, sizeof buf, st->page_file) != sizeof buf) {
        dsp_free(w);
        page_error(st, "Error reading in m_gdisk.");
        return nullptr;
    }
    decode_block(buf, w);
    auto *slot = static_cast<page_slot *>(dsp_alloc(sizeof(page_slot), 1));
    if (slot) {
        slot->pos = b->disk_pos;
        slot->next = st->free_pages;
        st->free_pages = slot;
    }
    b->words = w;
    b->state = block_in_memory;
    return w;
}

int m_pdisk(mem_block *block) {
    if (!cur_dev_state || block->state != block_in_memory) return 0;
    return store_page_out(cur_dev_state, cur_dev_type, block);
}

uint32_t *m_gdisk(mem_block *block) {
    if (!cur_dev_state || block->state != block_on_disk) return nullptr;
    return store_page_in(cur_dev_state, block);
}

void mem_page_file_close(int dev) {
    if (dev < 0 || dev >= dev_max || !dev_states[dev]) return;
    dev_state *st = dev_states[dev];
    if (st->page_file) {
        fclose(st->page_file);
        st->page_file = nullptr;
    }
    if (st->page_path[0]) {
        unlink(st->page_path);
        st->page_path[0] = '\0';
    }
    while (st->free_pages) {
        page_slot *next = st->free_pages->next;
        dsp_free(st->free_pages);
        st->free_pages = next;
    }
}

namespace {

// Result of one page-out attempt: written, failed, or nothing found.
enum page_result { page_none, page_done, page_failed };

page_result try_page_out(dev_state *st, const dev_type *type, mem_block *b) {
    return store_page_out(st, type, b) ? page_done : page_failed;
}

page_result first_pass(dev_state *st, const dev_type *type) {
    for (int i = 0; i < type->region_count; i++) {
        region_store &rs = st->regions[i];
        if (!region_is_paged(type->regions[i]) || !rs.recent) continue;
        for (mem_block *b = rs.recent->prev; b != rs.recent; b = b->prev)
            if (b->state == block_in_memory && b != rs.previous) return try_page_out(st, type, b);
    }
    return page_none;
}

page_result second_pass(dev_state *st, const dev_type *type) {
    for (int i = 0; i < type->region_count; i++) {
        region_store &rs = st->regions[i];
        if (!region_is_paged(type->regions[i]) || !rs.recent) continue;
        if (rs.previous && rs.previous->state == block_in_memory)
            return try_page_out(st, type, rs.previous);
        if (rs.recent->state == block_in_memory) return try_page_out(st, type, rs.recent);
    }
    return page_none;
}

} // namespace

int mem_page_out() {
    static bool busy; // a page-out never nests (its own allocations do not page)
    if (busy) return 0;
    busy = true;
    page_result r = page_none;
    for (int pass = 0; pass < 2 && r == page_none; pass++) {
        for (int d = 0; d < dev_max && r == page_none; d++) {
            dev_state *st = dev_states[d];
            if (!st || !st->regions) continue;
            const dev_type *type = dev_types[st->type_index];
            r = pass == 0 ? first_pass(st, type) : second_pass(st, type);
        }
    }
    busy = false;
    return r == page_done;
}
