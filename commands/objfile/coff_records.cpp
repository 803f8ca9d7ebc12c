// Field-by-field conversion of the COFF records between file bytes
// (32-bit big-endian words, names in file order) and their in-memory form,
// and the word-order operations the object-file utilities share.
#include "commands/objfile/coff_format.h"

#include <cstring>

// Entry i of the list is filled from bytes 4*i to 4*i+3, so the order of the list is the file
// layout and b must hold 4*n bytes. Going through pointers keeps the structure's own member order
// and padding out of the file format.
static void get_words(const uint8_t *b, uint32_t *const *fields, int n)
{
    for (int i = 0; i < n; i++)
        *fields[i] = coff_be32(b + 4 * i);
}

static void put_words(uint8_t *b, const uint32_t *const *fields, int n)
{
    for (int i = 0; i < n; i++)
        coff_put_be32(b + 4 * i, *fields[i]);
}

void coff_get_filehdr(const uint8_t *b, coff_filehdr *h)
{
    uint32_t *f[] = {&h->magic,  &h->nsections,   &h->timestamp, &h->symptr,
                     &h->nsyms, &h->opthdr_size, &h->flags};
    // The count must match the list above: 7 words are the whole 28-byte record.
    get_words(b, f, 7);
}

void coff_put_filehdr(const coff_filehdr *h, uint8_t *b)
{
    const uint32_t *f[] = {&h->magic,  &h->nsections,   &h->timestamp, &h->symptr,
                           &h->nsyms, &h->opthdr_size, &h->flags};
    put_words(b, f, 7);
}

// One list serves both directions, so reading and writing cannot disagree about the order. Its 15
// words make up the 60-byte record; moving an entry changes the file format.
#define COFF_OPTHDR_FIELDS(h)                                                                      \
    {&h->magic,      &h->vstamp,           &h->text_size,  &h->data_size,                          \
     &h->bss_size,   &h->entry,            &h->entry_space, &h->text_start,                        \
     &h->text_start_space, &h->data_start, &h->data_start_space, &h->text_end,                     \
     &h->text_end_space,   &h->data_end,   &h->data_end_space}

void coff_get_opthdr(const uint8_t *b, coff_opthdr *h)
{
    uint32_t *f[] = COFF_OPTHDR_FIELDS(h);
    get_words(b, f, 15);
}

void coff_put_opthdr(const coff_opthdr *h, uint8_t *b)
{
    const uint32_t *f[] = COFF_OPTHDR_FIELDS(h);
    put_words(b, f, 15);
}

void coff_get_scnhdr(const uint8_t *b, coff_scnhdr *h)
{
    // The name is copied as bytes, without word conversion. A name of eight characters fills the
    // field and has no terminator, so it must not be handled as a C string.
    memcpy(h->name, b, 8);
    uint32_t *f[] = {&h->address,    &h->space,  &h->repeat,  &h->address2, &h->size,
                     &h->raw_ptr,    &h->reloc_ptr, &h->lineno_ptr, &h->nreloc,
                     &h->nlineno,    &h->flags};
    get_words(b + 8, f, 11);
}

void coff_put_scnhdr(const coff_scnhdr *h, uint8_t *b)
{
    memcpy(b, h->name, 8);
    const uint32_t *f[] = {&h->address,    &h->space,  &h->repeat,  &h->address2, &h->size,
                           &h->raw_ptr,    &h->reloc_ptr, &h->lineno_ptr, &h->nreloc,
                           &h->nlineno,    &h->flags};
    put_words(b + 8, f, 11);
}

void coff_get_syment(const uint8_t *b, coff_syment *s)
{
    memcpy(s->name, b, 8);
    s->value = coff_be32(b + 8);
    s->space = coff_be32(b + 12);
    // The section number is signed: the file word 0xffffffff becomes -1.
    s->section = static_cast<int32_t>(coff_be32(b + 16));
    s->type = coff_be32(b + 20);
    s->sclass = coff_be32(b + 24);
    s->naux = coff_be32(b + 28);
}

void coff_put_syment(const coff_syment *s, uint8_t *b)
{
    memcpy(b, s->name, 8);
    coff_put_be32(b + 8, s->value);
    coff_put_be32(b + 12, s->space);
    coff_put_be32(b + 16, static_cast<uint32_t>(s->section));
    coff_put_be32(b + 20, s->type);
    coff_put_be32(b + 24, s->sclass);
    coff_put_be32(b + 28, s->naux);
}

void coff_get_lineno(const uint8_t *b, coff_lineno *l)
{
    l->address = coff_be32(b);
    l->space = coff_be32(b + 4);
    l->line = coff_be32(b + 8);
}

void coff_put_lineno(const coff_lineno *l, uint8_t *b)
{
    coff_put_be32(b, l->address);
    coff_put_be32(b + 4, l->space);
    coff_put_be32(b + 8, l->line);
}

// A name whose first four bytes are zero lives in the string table, and its last four bytes are
// the big-endian offset: 00 00 00 00 00 00 01 04 gives 260. The 64-bit result keeps every 32-bit
// offset distinct from the -1 that marks an inline name.
int64_t coff_syment_string_offset(const coff_syment *s)
{
    const auto *n = reinterpret_cast<const uint8_t *>(s->name);
    if (n[0] || n[1] || n[2] || n[3])
        return -1;
    return coff_be32(n + 4);
}

// Reverses each whole word in place, so a second call restores the buffer. Bytes after the last
// whole word stay as they are: with length 10, bytes 8 and 9 are untouched.
void coff_swap_words(void *buf, size_t length)
{
    auto *b = static_cast<uint8_t *>(buf);
    for (size_t i = 0; i + 4 <= length; i += 4) {
        uint8_t t0 = b[i], t1 = b[i + 1];
        b[i] = b[i + 3];
        b[i + 1] = b[i + 2];
        b[i + 2] = t1;
        b[i + 3] = t0;
    }
}

size_t coff_read_words(void *buf, size_t size, size_t count, FILE *f)
{
    size_t n = fread(buf, size, count, f);
    coff_swap_words(buf, size * count);
    return n;
}

// Space code table: index = code.
static constexpr const char *coff_space_names[] = {
    "p",  "x",  "y",  "l",  "n",  "laa", "lab", "lba", "lbb", "le",
    "li", "pa", "pb", "pe", "pi", "pr",  "xa",  "xb",  "xe",  "xi",
    "xr", "ya", "yb", "ye", "yi", "yr",  "pt",  "pf",  "em",
};
// Ties the table to the literal 29 in the lookup below; both must change when a code is added.
static_assert(sizeof coff_space_names / sizeof coff_space_names[0] == 29);

const char *coff_space_name(uint32_t code)
{
    return code < 29 ? coff_space_names[code] : nullptr;
}

// True for the spaces whose values take two words: "l" and the run from "laa" to "li". Code 4,
// "n", lies between them and takes one. Codes outside the table also count as one word.
bool coff_space_is_pair(uint32_t code)
{
    return code == 3 || (code >= 5 && code <= 10);
}

// Compares all eight bytes against the zero-padded wanted name, so ".txt" does not match ".txt1",
// and a full eight-character name needs no terminator.
bool coff_name_is(const char name[8], const char *want)
{
    char w[8] = {};
    size_t n = strlen(want);
    // A longer name could not match and would overrun w in the copy below.
    if (n > 8)
        return false;
    memcpy(w, want, n);
    return memcmp(name, w, 8) == 0;
}
