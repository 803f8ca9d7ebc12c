// Debugger writes that would land nowhere (see dev_access.h): the memory
// methods' probe says, without writing, whether a word lands; the report
// names the address as the user writes it and the row of the type's
// memory map that holds it (read-only), or says that no row does.
#include <cinttypes>
#include <cstdio>

#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/mem_methods.h"

namespace {

// The name the user types for a space code: its first row's.
const char *space_name(const dev_type *t, int32_t space)
{
    for (int r = 0; r < t->region_count; r++)
        if (t->regions[r].space == space)
            return t->regions[r].name;
    return "?";
}

// "%s:$%04x", or eight digits in a 32-bit space.
void address_text(const dev_type *t, int32_t space, uint32_t addr, char *out, size_t size)
{
    bool wide = false;
    for (int r = 0; r < t->region_count; r++)
        if (t->regions[r].space == space && t->regions[r].addr_mask > 0xffff)
            wide = true;
    snprintf(out, size, wide ? "%s:$%08" PRIx32 : "%s:$%04" PRIx32, space_name(t, space), addr);
}

} // namespace

void dev_mem_unwritable_text(int32_t space, uint32_t addr, char *out, size_t size)
{
    const dev_type *t = cur_dev_type;
    if (!t) {
        snprintf(out, size, "memory is not writable");
        return;
    }
    char where[64], row_text[96] = "";
    address_text(t, space, addr, where, sizeof where);
    const mem_methods *m = t->methods;
    int32_t phys = m && m->classify ? m->classify(space, addr) : space;
    if (t->region_count > 0) {
        int r = dev_region_find(phys, addr);
        const mem_region &row = t->regions[r];
        uint32_t end = cur_dev_state && cur_dev_state->regions ? cur_dev_state->regions[r].end : row.end;
        uint32_t a = row.addr_mask <= 0xffff ? addr & 0xffff : addr;
        if (row.space == phys && a >= row.start && a <= end && (row.flags & region_read_only))
            snprintf(row_text, sizeof row_text, "read-only %s $%04" PRIx32 "..$%04" PRIx32, row.name,
                     row.start, end);
    }
    snprintf(out, size, "%s is not writable: %s in the memory map of %s", where,
             row_text[0] ? row_text : "no memory there", t->name);
}

void dev_mem_report_unwritable(int32_t space, uint32_t addr)
{
    char msg[256];
    dev_mem_unwritable_text(space, addr, msg, sizeof msg);
    gui_report_error(msg);
}

bool dev_mem_find_unwritable(int32_t space, uint32_t addr, uint64_t count, uint32_t stride,
                             uint32_t *refused)
{
    const mem_methods *m = cur_dev_type ? cur_dev_type->methods : nullptr;
    if (!m || !m->probe_write || count == 0)
        return true;
    if (stride == 0)
        stride = 1;
    // A 32-bit space is paged memory through and through: one probe
    // answers for a whole run there.
    bool wide = false;
    for (int r = 0; r < cur_dev_type->region_count; r++)
        if (cur_dev_type->regions[r].space == space && cur_dev_type->regions[r].addr_mask > 0xffff)
            wide = true;
    if (wide)
        count = 1;
    // Beyond 64K values the addresses of a 16-bit space repeat.
    if (count > 0x10000)
        count = 0x10000;
    for (uint64_t i = 0; i < count; i++) {
        uint32_t a = addr + uint32_t(i) * stride;
        if (!wide)
            a &= 0xffff;
        if (m->probe_write(space, a, 0) <= 0) {
            *refused = a;
            return false;
        }
    }
    return true;
}

bool dev_mem_check_writable(int32_t space, uint32_t addr, uint64_t count, uint32_t stride)
{
    uint32_t refused = 0;
    if (dev_mem_find_unwritable(space, addr, count, stride, &refused))
        return true;
    dev_mem_report_unwritable(space, refused);
    return false;
}
