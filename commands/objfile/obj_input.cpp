// Bounded reading of load files (see obj_input.h) and the small helpers of
// the reader/target record.
#include "commands/objfile/obj_input.h"

#include "commands/objfile/obj_target.h"

#include <algorithm>
#include <vector>

// Guards reads of a load file against its measured size, and wraps the target record's optional
// callbacks so that a null one does no harm. obj_input_open must run first: it stores the size
// that obj_input_has tests and obj_read_at relies on before it seeks. The saving side goes through
// obj_read_block, which walks an address block and hands the values to emit, in whole blocks when
// the target has read_block and word by word otherwise.
int obj_input_open(obj_input *in, FILE *f)
{
    in->f = f;
    in->size = 0;
    if (!f || fseeko(f, 0, SEEK_END) != 0)
        return -1;
    off_t end = ftello(f);
    if (end < 0 || fseeko(f, 0, SEEK_SET) != 0)
        return -1;
    in->size = static_cast<uint64_t>(end);
    return 0;
}

bool obj_input_has(const obj_input *in, uint64_t offset, uint64_t length)
{
    // Subtracting instead of adding offset and length keeps huge values from wrapping. With size
    // 100, offset 96 and length 8, 8 <= 4 fails; offset 100 with length 0 passes.
    return offset <= in->size && length <= in->size - offset;
}

int obj_read_at(const obj_input *in, uint64_t offset, void *buf, size_t length)
{
    if (!obj_input_has(in, offset, length))
        return -1;
    if (fseeko(in->f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return -1;
    if (length && fread(buf, 1, length, in->f) != length)
        return -1;
    return 0;
}

bool obj_target_accepts(const obj_target *t, uint32_t magic)
{
    // Zero ends the more_magics list, so it can't be a magic, even when core_id is 0.
    if (magic == 0)
        return false;
    if (magic == t->core_id)
        return true;
    for (const uint32_t *m = t->more_magics; m && *m; m++)
        if (*m == magic)
            return true;
    return false;
}

void obj_target_error(const obj_target *t, const char *text)
{
    if (t->report_error)
        t->report_error(t->ctx, text);
}

int obj_target_break(const obj_target *t)
{
    return t->poll_break ? t->poll_break(t->ctx) : 0;
}

namespace {

// The block form of obj_read_block: each value covers one address.
uint64_t read_in_blocks(const obj_target *t, const obj_save_block *b, uint32_t mask,
                        int (*emit)(void *, uint32_t, const uint32_t *, uint32_t),
                        void *emit_ctx, bool *failed)
{
    uint64_t addresses = obj_block_addresses(b, mask);
    uint32_t per = t->block_max ? t->block_max : 256;
    std::vector<uint32_t> words(size_t{per} * 2);
    uint32_t address = b->start & mask;
    uint64_t values = 0;
    for (uint64_t done = 0; done < addresses;) {
        // A block does not run past the top of the space: it wraps there.
        uint64_t to_top = uint64_t{mask} - address + 1;
        uint64_t left = addresses - done;
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>({left, to_top, per}));
        if (t->read_block(t->ctx, b->space, address, n, words.data()) < 0) {
            obj_target_error(t, "Error reading memory");
            // Written only on failure, so the caller must set it to false beforehand.
            if (failed)
                *failed = true;
            return values;
        }
        for (uint32_t i = 0; i < n; i++) {
            values++;
            if (!emit(emit_ctx, (address + i) & mask, &words[2 * size_t{i}], 1))
                return values;
        }
        done += n;
        address = (address + n) & mask;
        if (done < addresses && obj_target_break(t))
            return values;
    }
    return values;
}

} // namespace

uint64_t obj_read_block(const obj_target *t, const obj_save_block *b, uint32_t mask,
                        int (*emit)(void *ctx, uint32_t address, const uint32_t *value,
                                    uint32_t covered),
                        void *emit_ctx, bool *failed)
{
    if (t->read_block)
        return read_in_blocks(t, b, mask, emit, emit_ctx, failed);
    uint32_t end = b->end & mask;
    uint64_t addresses = obj_block_addresses(b, mask);
    uint32_t address = b->start;
    uint64_t values = 0;
    for (uint64_t done = 0; done < addresses;) {
        uint32_t a = address & mask;
        uint32_t value[2] = {0, 0};
        int n = t->read_word(t->ctx, b->space, a, value);
        // A result of zero or less counts as one address, so the loop advances on each pass.
        uint32_t covered = n <= 0 ? 1u : static_cast<uint32_t>(n);
        values++;
        if (!emit(emit_ctx, a, value, covered))
            break;
        // The distance to the end is taken under the mask, so it also holds for a block that
        // wraps. At 0x102 with end 0x103, a value covering 2 addresses reaches the end: 1 < 2.
        if (((end - a) & mask) < covered)
            break;
        address = a + covered;
        done += covered;
    }
    return values;
}

uint64_t obj_block_addresses(const obj_save_block *b, uint32_t mask)
{
    // Start 0xfffe and end 1 under mask 0xffff give 3 + 1 = 4 addresses. The 1 is added in 64 bits
    // so that a full 32-bit space gives 2^32 and not 0.
    return uint64_t{(b->end - b->start) & mask} + 1;
}
