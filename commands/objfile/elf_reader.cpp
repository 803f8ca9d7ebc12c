// ELF executables (see elf_reader.h).  Program headers and segment data are
// checked against the file before any memory is written.
#include "commands/objfile/elf_reader.h"

#include <cstring>
#include <vector>

static int elf_order = 1;

void elf_set_byte_order(int code)
{
    elf_order = code;
}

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
    if (b[0] != 0x7f || b[1] != 'E' || b[2] != 'L' || b[3] != 'F')
        return -1;
    h->encoding = b[5];
    if (b[5] != 1 && b[5] != 2) {
        obj_target_error(t, "Error read ELF data encoding");
        return -2;
    }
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

static void get_phdr(const uint8_t *b, elf_phdr *p)
{
    p->type = elf_word(b);
    p->offset = elf_off(b + 4);
    p->vaddr = elf_addr(b + 8);
    p->filesz = elf_word(b + 16);
    p->memsz = elf_word(b + 20);
}

// One write into program memory; the address step, or -1.
static int write_p(const obj_target *t, uint32_t address, uint32_t value)
{
    uint32_t v[2] = {value, 0};
    int r = t->write_word(t->ctx, coff_space_p, address, v);
    if (r < 0) {
        obj_target_error(t, "Error writing memory");
        return -1;
    }
    return r == 0 ? 1 : r;
}

static int load_segment(const obj_target *t, const obj_input *in, const elf_phdr *p)
{
    std::vector<uint8_t> data(p->filesz);
    if (p->filesz && obj_read_at(in, p->offset, data.data(), data.size()) != 0)
        return -1;
    uint32_t address = p->vaddr;
    for (uint32_t i = 0; i < p->memsz; i++) {
        if ((i & 0xffff) == 0xffff && obj_target_break(t))
            return -1;
        uint32_t value = 0;
        if (i < p->filesz)
            value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(data[i])));
        int step = write_p(t, address, value);
        if (step < 0)
            return -1;
        address += static_cast<uint32_t>(step);
    }
    return 0;
}

int elf_load_segments(const obj_target *t, const obj_input *in)
{
    elf_header h;
    if (elf_read_header(in, t, &h) < 0)
        return -1;
    uint64_t table = uint64_t{elf_phdr_size} * h.phnum;
    std::vector<uint8_t> ph(table);
    if (obj_read_at(in, h.phoff, ph.data(), ph.size()) != 0)
        return -1;
    // Every loadable segment is checked before the first one is written.
    for (uint32_t i = 0; i < h.phnum; i++) {
        elf_phdr p;
        get_phdr(&ph[size_t{i} * elf_phdr_size], &p);
        if (p.type != 1)
            continue;
        if (p.filesz > p.memsz) {
            obj_target_error(t, "Error in ELF, file size is greater than memory size for segment");
            return -1;
        }
        if (p.memsz && !obj_input_has(in, p.offset, p.filesz))
            return -1;
    }
    for (uint32_t i = 0; i < h.phnum; i++) {
        elf_phdr p;
        get_phdr(&ph[size_t{i} * elf_phdr_size], &p);
        if (p.type == 1 && p.memsz && load_segment(t, in, &p) != 0)
            return -1;
        if (obj_target_break(t))
            break;
    }
    if (t->set_pc && t->set_pc(t->ctx, h.entry) < 0) {
        obj_target_error(t, "Error writing pc");
        return -1;
    }
    return 0;
}

int elf_load_image(FILE *f, const obj_target *t)
{
    obj_input in;
    if (obj_input_open(&in, f) != 0)
        return 0;
    elf_header h;
    if (elf_read_header(&in, t, &h) < 0)
        return 0;
    return elf_load_segments(t, &in) == 0 ? 1 : 0;
}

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
        while (len < room && s[len])
            len++;
        if (len < 8)
            memcpy(out->name, s, len);
    }
    if (len >= 8)
        coff_put_be32(reinterpret_cast<uint8_t *>(out->name) + 4, name);
    out->value = elf_word(sym + 4);
    uint32_t binding = info >> 4, type = info & 0xf;
    if (binding != 0)
        out->sclass = 210;
    else
        out->sclass = type == 4 ? 200 : 213;
}
