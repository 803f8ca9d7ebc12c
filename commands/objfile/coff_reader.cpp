// The COFF section loader (see coff_reader.h).
//
// What a file says is checked before it is used: the optional header must
// be 60 bytes, every section header must lie inside the file, and the raw
// data of every section that is loaded must lie inside the file and hold at
// least the one value that a block section repeats.  Only then is memory
// written, so a damaged file does not leave half a program behind.
#include "commands/objfile/coff_reader.h"

#include <cstring>
#include <vector>

int coff_read_file_header(const obj_input *in, const obj_target *t, coff_filehdr *h)
{
    uint8_t b[coff_filehdr_size];
    if (obj_read_at(in, 0, b, sizeof b) != 0)
        return -1;
    coff_get_filehdr(b, h);
    if (!obj_target_accepts(t, h->magic))
        return -1;
    return static_cast<int>(h->nsyms & 0x7fffffff);
}

int coff_read_opt_header(const obj_input *in, coff_opthdr *h, uint32_t size)
{
    uint8_t b[coff_opthdr_size];
    if (size != coff_opthdr_size || obj_read_at(in, coff_filehdr_size, b, sizeof b) != 0)
        return -1;
    coff_get_opthdr(b, h);
    return 0;
}

int coff_read_section_header(const obj_input *in, const coff_filehdr *fh, uint32_t number,
                             coff_scnhdr *sh)
{
    if (number < 1 || number > fh->nsections)
        return -1;
    uint64_t at = uint64_t{coff_filehdr_size} + fh->opthdr_size +
                  uint64_t{coff_scnhdr_size} * (number - 1);
    uint8_t b[coff_scnhdr_size];
    if (obj_read_at(in, at, b, sizeof b) != 0)
        return -1;
    coff_get_scnhdr(b, sh);
    return 0;
}

static bool section_is_loaded(const coff_scnhdr *sh)
{
    return coff_name_is(sh->name, ".txt") || coff_name_is(sh->name, ".dat");
}

// Whether a loaded section's data can be taken from the file.  A block
// section that repeats its value needs that value in the file.
static bool section_fits(const obj_input *in, const coff_scnhdr *sh)
{
    if ((sh->flags & coff_s_block) && sh->repeat != 0) {
        uint32_t need = coff_space_is_pair(sh->space) ? 2u : 1u;
        if (sh->raw_ptr == 0 || sh->size < need)
            return false;
    }
    if (sh->raw_ptr == 0 || sh->size == 0)
        return true;  // nothing in the file: nothing is written
    return obj_input_has(in, sh->raw_ptr, uint64_t{sh->size} * 4);
}

// One write of the loader; the address step it reports, or -1.
static int write_value(const obj_target *t, const coff_scnhdr *sh, uint32_t space,
                       uint32_t address, const uint32_t *value)
{
    int r;
    if ((sh->flags & coff_s_packed) && t->write_packed)
        r = t->write_packed(t->ctx, space, address, value);
    else
        r = t->write_word(t->ctx, space, address, value);
    if (r < 0) {
        obj_target_error(t, "Error writing memory");
        return -1;
    }
    return r == 0 ? 1 : r;
}

// Writes one section whose raw words are in `raw`; 0 or -1.
static int load_section(const obj_target *t, const coff_scnhdr *sh, const uint32_t *raw)
{
    uint32_t space = sh->space;
    if (t->core_id == coff_magic_dogwood && space == coff_space_e1 &&
        (sh->flags & coff_s_overlay) && !(sh->flags & coff_s_packed))
        space = coff_space_e0;
    uint32_t address = sh->address;
    bool pair = coff_space_is_pair(sh->space);
    if (sh->flags & coff_s_block) {
        uint32_t value[2] = {raw[0], pair ? raw[1] : 0};
        for (uint32_t i = 0; i < sh->repeat; i++) {
            if ((i & 0xffff) == 0xffff && obj_target_break(t))
                return -1;
            int step = write_value(t, sh, space, address, value);
            if (step < 0)
                return -1;
            address += static_cast<uint32_t>(step);
        }
        return 0;
    }
    uint32_t per = pair ? 2 : 1;
    uint32_t count = sh->size / per;
    for (uint32_t i = 0; i < count; i++) {
        int step = write_value(t, sh, space, address, raw + per * i);
        if (step < 0)
            return -1;
        address += static_cast<uint32_t>(step);
    }
    return 0;
}

int coff_load_sections(const obj_target *t, const obj_input *in)
{
    coff_filehdr fh;
    coff_opthdr oh;
    if (coff_read_file_header(in, t, &fh) < 0 || coff_read_opt_header(in, &oh, fh.opthdr_size))
        return -1;
    // The section table must lie inside the file before it is believed.
    if (!obj_input_has(in, coff_filehdr_size + uint64_t{fh.opthdr_size},
                       uint64_t{coff_scnhdr_size} * fh.nsections))
        return -1;
    std::vector<coff_scnhdr> loaded;
    for (uint32_t i = 1; i <= fh.nsections; i++) {
        coff_scnhdr sh;
        if (coff_read_section_header(in, &fh, i, &sh) != 0)
            return -1;
        if (!section_is_loaded(&sh))
            continue;
        if (!section_fits(in, &sh))
            return -1;
        loaded.push_back(sh);
    }
    std::vector<uint32_t> raw;
    for (const coff_scnhdr &sh : loaded) {
        if (sh.raw_ptr == 0 || sh.size == 0)
            continue;
        if (raw.size() < sh.size)
            raw.resize(2 * size_t{sh.size} + 2048);
        std::vector<uint8_t> bytes(size_t{sh.size} * 4);
        if (obj_read_at(in, sh.raw_ptr, bytes.data(), bytes.size()) != 0)
            return -1;
        for (uint32_t i = 0; i < sh.size; i++)
            raw[i] = coff_be32(&bytes[4 * size_t{i}]);
        if (load_section(t, &sh, raw.data()) != 0)
            return -1;
    }
    uint32_t pc = oh.entry;
    if (t->set_pc && t->set_pc(t->ctx, pc) < 0) {
        obj_target_error(t, "Error writing pc");
        return -1;
    }
    return 0;
}

int coff_load_image(FILE *f, const obj_target *t)
{
    obj_input in;
    if (obj_input_open(&in, f) != 0)
        return 0;
    coff_filehdr fh;
    coff_opthdr oh;
    if (coff_read_file_header(&in, t, &fh) < 0)
        return 0;
    if (coff_read_opt_header(&in, &oh, fh.opthdr_size) != 0)
        return 0;
    return coff_load_sections(t, &in) == 0 ? 1 : 0;
}
