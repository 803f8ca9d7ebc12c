// The memory-block lines of the state files: each paged region of a device
// as its block count, then per block its start (hex), its state and its
// value (uniform) or its 256 words (eight to a line).
//
//   \n3\n0\n2\n0 \n12300\n4\n<8 words>\n...<8 words> \n12400\n2\n0 \n
//
// A file is untrusted: the whole text of a device is read and checked
// (counts, alignment, order, states, numbers) before the device is
// touched, and a bad text is refused with a message.
#include <cctype>
#include <cstring>

#include "kernel/mem_methods.h"
#include "kernel/mem_store_impl.h"

namespace {

constexpr uint32_t max_blocks = 1u << 24; // 256-word blocks of a 32-bit space

// Writes one block's text; a block on disk is read back first.
int save_block(dev_state *st, mem_block *b, FILE *f) {
    if (b->state == block_on_disk && !store_page_in(st, b)) return 0;
    if (b->state == block_uniform) {
        fprintf(f, "\n%x\n%d\n%x ", b->start, int(block_uniform), b->value);
        return 1;
    }
    fprintf(f, "\n%x\n%d\n", b->start, int(block_in_memory));
    for (uint32_t i = 0; i < mem_block_words; i++) {
        if (i > 0 && i % 8 == 0) fputc('\n', f);
        fprintf(f, "%x ", b->words[i]);
    }
    return 1;
}

// Reads the next blank-separated token; false at the end of the file or
// when the token is longer than any valid number.
bool next_token(FILE *f, char *tok, size_t size) {
    int c;
    do
        c = fgetc(f);
    while (c != EOF && isspace(c));
    if (c == EOF) return false;
    size_t n = 0;
    while (c != EOF && !isspace(c)) {
        if (n + 1 >= size) return false;
        tok[n++] = char(c);
        c = fgetc(f);
    }
    tok[n] = '\0';
    // Consume the blanks after the token, as the line format puts them.
    while (c != EOF && (c == ' ' || c == '\t'))
        c = fgetc(f);
    if (c != EOF) ungetc(c, f);
    return true;
}

bool parse_number(const char *tok, int base, uint32_t *out) {
    if (!*tok || strlen(tok) > 8 + (base == 10 ? 2 : 0)) return false;
    uint64_t v = 0;
    for (const char *p = tok; *p; p++) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    if (v > 0xffffffffu) return false;
    *out = uint32_t(v);
    return true;
}

bool read_number(FILE *f, int base, uint32_t *out) {
    char tok[16];
    return next_token(f, tok, sizeof tok) && parse_number(tok, base, out);
}

void free_ring(mem_block *first) {
    region_store rs = {};
    rs.recent = first;
    store_ring_free(&rs);
}

// Reads one region's ring into a new ring; null with *err set on failure.
mem_block *load_ring(FILE *f, const char **err, int *count_read) {
    uint32_t count;
    if (!read_number(f, 10, &count)) {
        *err = "Invalid memory block count in state file";
        return nullptr;
    }
    *count_read = 1;
    if (count < 1 || count > max_blocks) {
        *err = "Invalid memory block count in state file";
        return nullptr;
    }
    mem_block *first = nullptr;
    mem_block *last = nullptr;
    uint64_t min_start = 0; // starts ascend in whole blocks, the first is 0
    for (uint32_t i = 0; i < count; i++) {
        uint32_t start, state;
        if (!read_number(f, 16, &start) || !read_number(f, 10, &state) || (start & 0xff) != 0 ||
            (i == 0 && start != 0) || uint64_t(start) < min_start ||
            (state != block_uniform && state != block_in_memory)) {
            *err = "Invalid memory block in state file";
            break;
        }
        min_start = uint64_t(start) + mem_block_words;
        mem_block *b = store_block_new(start, 0);
        if (!b) {
            *err = "Insufficient memory for the memory blocks of the state file";
            break;
        }
        if (last)
            store_link_after(last, b);
        else
            first = b;
        last = b;
        bool ok = true;
        if (state == block_uniform) {
            ok = read_number(f, 16, &b->value);
        } else {
            b->words = static_cast<uint32_t *>(dsp_alloc(mem_block_bytes, 0));
            if (!b->words) {
                *err = "Insufficient memory for the memory blocks of the state file";
                break;
            }
            b->state = block_in_memory;
            for (uint32_t w = 0; ok && w < mem_block_words; w++)
                ok = read_number(f, 16, &b->words[w]);
        }
        if (!ok) {
            *err = "Invalid memory block in state file";
            break;
        }
    }
    if (*err) {
        free_ring(first);
        return nullptr;
    }
    return first;
}

} // namespace

int mem_store_save(int dev, FILE *f) {
    if (dev < 0 || dev >= dev_max || !dev_states[dev]) return 0;
    dev_state *st = dev_states[dev];
    const dev_type *type = dev_types[st->type_index];
    for (int i = 0; i < type->region_count; i++) {
        if (!region_is_paged(type->regions[i]) || !st->regions[i].recent) continue;
        mem_block *first = store_find(&st->regions[i], 0);
        fprintf(f, "\n%d", mem_store_block_count(dev, i));
        mem_block *b = first;
        do {
            if (!save_block(st, b, f)) return 0;
            b = b->next;
        } while (b != first);
        fputc('\n', f);
    }
    return ferror(f) ? 0 : 1;
}

int mem_store_load(int dev, FILE *f) {
    if (dev < 0 || dev >= dev_max || !dev_states[dev]) return 0;
    dev_state *st = dev_states[dev];
    dev_code_changed(st); // whatever the file holds, the kept decodes go
    const dev_type *type = dev_types[st->type_index];
    mem_block *rings[256] = {};
    int n = 0;
    int count_read = 0;
    const char *err = nullptr;
    for (int i = 0; i < type->region_count && !err; i++) {
        if (!region_is_paged(type->regions[i])) continue;
        if (n >= 256) {
            err = "Too many paged regions";
            break;
        }
        rings[n] = load_ring(f, &err, &count_read);
        if (!err) n++;
    }
    if (err) {
        for (int k = 0; k < n; k++)
            free_ring(rings[k]);
        gui_report_error(err);
        return 0;
    }
    mem_page_file_close(dev);
    int k = 0;
    for (int i = 0; i < type->region_count; i++) {
        if (!region_is_paged(type->regions[i])) continue;
        store_ring_free(&st->regions[i]);
        st->regions[i].recent = rings[k++];
    }
    return count_read;
}
