// The COFF section loader (see coff_reader.h).
//
// What a file says is checked before it is used: the optional header must
// be 60 bytes, every section header must lie inside the file, and the raw
// data of every section that is loaded must lie inside the file and hold at
// least the one value that a block section repeats.  The sections become a
// load plan (obj_plan.h), which is checked against the machine as a whole
// before memory is written, so a damaged file leaves nothing behind.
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

// The plan of one section whose raw words are in `raw`.
static void plan_section(const obj_target *t, const coff_scnhdr *sh, const uint32_t *raw,
                         obj_plan *p)
{
    uint32_t space = sh->space;
    if (t->core_id == coff_magic_dogwood && space == coff_space_e1 &&
        (sh->flags & coff_s_overlay) && !(sh->flags & coff_s_packed))
        space = coff_space_e0;
    bool pair = coff_space_is_pair(sh->space);
    bool packed = (sh->flags & coff_s_packed) != 0;
    if (sh->flags & coff_s_block) {
        obj_plan_fill(p, space, sh->address, sh->repeat, raw[0], pair ? raw[1] : 0, packed, false);
        return;
    }
    uint32_t per = pair ? 2 : 1;
    uint32_t count = sh->size / per;
    obj_plan_run(p, space, sh->address, packed, false);
    for (uint32_t i = 0; i < count; i++)
        obj_plan_value(p, raw[per * i], pair ? raw[per * i + 1] : 0);
}

int coff_plan_sections(const obj_target *t, const obj_input *in, obj_plan *p)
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
    std::vector<uint8_t> bytes;
    for (const coff_scnhdr &sh : loaded) {
        if (sh.raw_ptr == 0 || sh.size == 0)
            continue;
        if (obj_target_break(t)) {
            p->interrupted = true;
            return -1;
        }
        // A block section takes only its value from the file.
        uint32_t words = (sh.flags & coff_s_block) ? (coff_space_is_pair(sh.space) ? 2u : 1u)
                                                    : sh.size;
        raw.resize(words);
        bytes.resize(size_t{words} * 4);
        if (obj_read_at(in, sh.raw_ptr, bytes.data(), bytes.size()) != 0)
            return -1;
        for (uint32_t i = 0; i < words; i++)
            raw[i] = coff_be32(&bytes[4 * size_t{i}]);
        plan_section(t, &sh, raw.data(), p);
    }
    p->has_pc = true;
    p->pc = oh.entry;
    p->pc_error = "Error writing pc";
    return 0;
}

int coff_plan_image(FILE *f, const obj_target *t, obj_plan *p)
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
    return coff_plan_sections(t, &in, p) == 0 ? 1 : 0;
}

int coff_load_image(FILE *f, const obj_target *t)
{
    obj_plan p;
    if (!coff_plan_image(f, t, &p))
        return 0;
    return obj_plan_apply(&p, t) == 0 ? 1 : 0;
}
