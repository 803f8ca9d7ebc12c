// ELF executables (see elf_reader.h).  Program headers and segment data are
// checked against the file, and the segments as a load plan against the
// machine (obj_plan.h), before any memory is written.
#include "commands/objfile/elf_reader.h"

#include <cstring>
#include <vector>

// Shared by every decoding function here. Reading another file's header changes it, so the fields
// of one file must be decoded before the next header is read.
static int elf_order = 1;

void elf_set_byte_order(int code)
{
    elf_order = code;
}

// The bytes 00 02 give 2 in order 2 and 512 otherwise; any code but 2 is taken as little-endian.
uint32_t elf_half(const uint8_t *b)
{
    return elf_order == 2 ? (uint32_t{b[0]} << 8) | b[1] : (uint32_t{b[1]} << 8) | b[0];
}

uint32_t elf_word(const uint8_t *b)
{
    if (elf_order == 2)
        return coff_be32(b);
    return (uint32_t{b[3]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[1]} << 8) | b[0];
}

uint32_t elf_off(const uint8_t *b)
{
    return elf_word(b);
}

uint32_t elf_addr(const uint8_t *b)
{
    return elf_word(b);
}

// Swaps regardless of the current byte order, so the caller decides whether it is needed. Lengths
// 2 and 3 exchange the first two bytes, and 0 and 1 change nothing.
void elf_swap(void *buf, size_t length)
{
    auto *b = static_cast<uint8_t *>(buf);
    if (length < 4) {
        if (length >= 2) {
            uint8_t t = b[0];
            b[0] = b[1];
            b[1] = t;
        }
        return;
    }
    coff_swap_words(buf, length);
}

int elf_read_header(const obj_input *in, const obj_target *t, elf_header *h)
{
    uint8_t b[elf_ehdr_size];
    if (obj_read_at(in, 0, b, sizeof b) != 0)
        return -1;
    // Up to here a failure stays quiet, since the file may belong to another reader. Once the
    // magic matches, refusals are reported.
    if (b[0] != 0x7f || b[1] != 'E' || b[2] != 'L' || b[3] != 'F')
        return -1;
    h->encoding = b[5];
    if (b[5] != 1 && b[5] != 2) {
        obj_target_error(t, "Error read ELF data encoding");
        return -2;
    }
    // Must come before the first multi-byte field is decoded, or the fields would be read in the
    // order of an earlier file.
    elf_set_byte_order(b[5]);
    h->type = elf_half(b + 16);
    h->machine = elf_half(b + 18);
    h->entry = elf_addr(b + 24);
    h->phoff = elf_off(b + 28);
    h->shoff = elf_off(b + 32);
    h->phnum = elf_half(b + 44);
    h->shnum = elf_half(b + 48);
    if (h->type != 2) {
        obj_target_error(t, "ELF file is not executable");
        return -2;
    }
    if (h->machine != elf_machine_dogwood) {
        obj_target_error(t, "Error reading ELF, unknown device");
        return -2;
    }
    return 0;
}

// The word at offset 12, the physical address, is skipped: loading goes by the virtual address.
static void get_phdr(const uint8_t *b, elf_phdr *p)
{
    p->type = elf_word(b);
    p->offset = elf_off(b + 4);
    p->vaddr = elf_addr(b + 8);
    p->filesz = elf_word(b + 16);
    p->memsz = elf_word(b + 20);
}

// The plan of one loadable segment: its bytes, then zeros up to its
// memory size.
static int plan_segment(const obj_input *in, const elf_phdr *ph, obj_plan *p)
{
    // The caller has already checked that filesz bytes lie in the file, which bounds this
    // allocation.
    std::vector<uint8_t> data(ph->filesz);
    if (ph->filesz && obj_read_at(in, ph->offset, data.data(), data.size()) != 0)
        return -1;
    obj_plan_run(p, coff_space_p, ph->vaddr, false, false);
    // The byte 0x80 becomes the word 0xffffff80, while 0x7f stays 0x7f.
    for (uint8_t b : data)
        obj_plan_value(p, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))), 0);
    // With filesz 10 and memsz 16, six zeros follow the ten bytes.
    if (ph->memsz > ph->filesz)
        obj_plan_fill(p, coff_space_p, 0, ph->memsz - ph->filesz, 0, 0, false, true);
    return 0;
}

// Reads the header itself, which also sets the byte order for the table. On -1 the plan may
// already hold earlier segments, so it must not be applied.
int elf_plan_segments(const obj_target *t, const obj_input *in, obj_plan *p)
{
    elf_header h;
    if (elf_read_header(in, t, &h) < 0)
        return -1;
    // The count is a 16-bit field, so the table is at most 65535 * 32 bytes, about 2 MB.
    uint64_t table = uint64_t{elf_phdr_size} * h.phnum;
    std::vector<uint8_t> ph(table);
    if (obj_read_at(in, h.phoff, ph.data(), ph.size()) != 0)
        return -1;
    for (uint32_t i = 0; i < h.phnum; i++) {
        elf_phdr seg;
        get_phdr(&ph[size_t{i} * elf_phdr_size], &seg);
        // Type 1 marks a loadable segment; others are passed over without checks.
        if (seg.type != 1)
            continue;
        if (seg.filesz > seg.memsz) {
            obj_target_error(t, "Error in ELF, file size is greater than memory size for segment");
            return -1;
        }
        // The range check has to run before plan_segment, which allocates filesz bytes. A segment
        // with memsz 0 adds nothing.
        if (seg.memsz && (!obj_input_has(in, seg.offset, seg.filesz) || plan_segment(in, &seg, p)))
            return -1;
    }
    p->has_pc = true;
    p->pc = h.entry;
    p->pc_error = "Error writing pc";
    return 0;
}

int elf_plan_image(FILE *f, const obj_target *t, obj_plan *p)
{
    obj_input in;
    if (obj_input_open(&in, f) != 0)
        return 0;
    elf_header h;
    // A refused header ends here, so the second read in elf_plan_segments does not report the same
    // message again.
    if (elf_read_header(&in, t, &h) < 0)
        return 0;
    return elf_plan_segments(t, &in, p) == 0 ? 1 : 0;
}

int elf_load_image(FILE *f, const obj_target *t)
{
    obj_plan p;
    if (!elf_plan_image(f, t, &p))
        return 0;
    return obj_plan_apply(&p, t) == 0 ? 1 : 0;
}

// Builds the name in the form coff_syment_string_offset expects: up to seven characters inline,
// longer ones as an offset into the same ELF string table. An index outside the table leaves the
// name all zero. Section, type and auxiliary count stay zero.
void elf_convert_symbol(const uint8_t *sym, const char *strtab, uint32_t strtab_size,
                        coff_syment *out)
{
    memset(out, 0, sizeof *out);
    uint32_t name = elf_word(sym);
    uint32_t info = sym[12];
    size_t len = 0;
    if (strtab && name < strtab_size) {
        const char *s = strtab + name;
        size_t room = strtab_size - name;
        // Bounded by the table's end, so an unterminated last string stops there.
        while (len < room && s[len])
            len++;
        if (len < 8)
            memcpy(out->name, s, len);
    }
    // The first four bytes are still zero from the memset, which marks the name as an offset.
    if (len >= 8)
        coff_put_be32(reinterpret_cast<uint8_t *>(out->name) + 4, name);
    out->value = elf_word(sym + 4);
    // The high four bits are the binding, 0 meaning local. So info 0x12 gives class 210, 0x04 (a
    // local file symbol) gives 200 and 0x03 gives 213.
    uint32_t binding = info >> 4, type = info & 0xf;
    if (binding != 0)
        out->sclass = 210;
    else
        out->sclass = type == 4 ? 200 : 213;
}
