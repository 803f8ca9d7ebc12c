// The callbacks through which the load-file readers and writers reach a
// device: memory through the device access layer (a write that lands in no
// region fails), the pc through the register lookup, region names through
// the device type's memory map.
#include <cstdint>

#include "commands/load_program.h"
#include "fe/fe_output.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

int dev_of(void *ctx)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(ctx));
}

const dev_type *type_of(int dev)
{
    return dev_types[dev_states[dev]->type_index];
}

int write_word(void *ctx, uint32_t space, uint32_t address, const uint32_t *value)
{
    int r = dev_mem_write(dev_of(ctx), static_cast<int32_t>(space), address, value);
    return r > 0 ? r : -1;
}

int write_packed(void *ctx, uint32_t space, uint32_t address, const uint32_t *value)
{
    int dev = dev_of(ctx);
    if (!dev_make_current(dev))
        return -1;
    const mem_methods *m = type_of(dev)->methods;
    int r = m->write_packed(static_cast<int32_t>(space), address, value[0], 0);
    return r > 0 ? r : -1;
}

int fill(void *ctx, uint32_t space, uint32_t address, uint32_t count, const uint32_t *value)
{
    int r = dev_mem_write_block(dev_of(ctx), static_cast<int32_t>(space), address, count, value);
    return r > 0 ? r : -1;
}

// The number of addresses of a space: its memory-map rows' address range
// (64K words for every space but the 32-bit em, e0 and e1).
uint64_t space_addresses(const dev_type *t, uint32_t space)
{
    uint64_t n = 0;
    for (int r = 0; r < t->region_count; r++)
        if (static_cast<uint32_t>(t->regions[r].space) == space &&
            uint64_t{t->regions[r].addr_mask} + 1 > n)
            n = uint64_t{t->regions[r].addr_mask} + 1;
    return n ? n : 0x10000;
}

// Walks the writes of a run without making them: every value must land
// where the device has memory (the memory methods' probe), and the run may
// cover at most its whole space.  A 32-bit space is paged memory through
// and through, so one probe answers for the whole run there.
int check_write(void *ctx, uint32_t space, uint32_t address, uint32_t count, int packed,
                uint32_t *next)
{
    int dev = dev_of(ctx);
    if (!dev_make_current(dev))
        return 0;
    const dev_type *t = type_of(dev);
    uint64_t limit = space_addresses(t, space);
    if (count > limit)
        return -1;
    int (*probe)(int32_t, uint32_t, int) = t->methods ? t->methods->probe_write : nullptr;
    if (!probe) {
        *next = address + count;
        return 1;
    }
    if (limit > 0x10000) {
        int step = count ? probe(static_cast<int32_t>(space), address, packed) : 1;
        if (step <= 0) {
            *next = address;
            return 0;
        }
        uint64_t covered = uint64_t{count} * static_cast<uint32_t>(step);
        if (covered > limit)
            return -1;
        *next = address + static_cast<uint32_t>(covered);
        return 1;
    }
    uint64_t covered = 0;
    for (uint32_t i = 0; i < count; i++) {
        int step = probe(static_cast<int32_t>(space), address, packed);
        if (step <= 0) {
            // The first address of the value that does not land.
            *next = address;
            dev_mem_find_unwritable(static_cast<int32_t>(space), address, packed ? 2 : 1, 1, next);
            return 0;
        }
        covered += static_cast<uint32_t>(step);
        if (covered > limit)
            return -1;
        address += static_cast<uint32_t>(step);
    }
    *next = address;
    return 1;
}

void report_refused(void *ctx, uint32_t space, uint32_t address)
{
    if (dev_make_current(dev_of(ctx)))
        dev_mem_report_unwritable(static_cast<int32_t>(space), address);
}

int space_find(void *ctx, const char *name, uint32_t *space, int *wpv)
{
    const dev_type *t = type_of(dev_of(ctx));
    for (int r = 0; r < t->region_count; r++)
        if (dev_space_name_cmp(t->regions[r].name, name) == 0) {
            *space = static_cast<uint32_t>(t->regions[r].space);
            *wpv = t->regions[r].width == width_pair ? 2 : 1;
            return 1;
        }
    return 0;
}

int set_pc(void *ctx, uint32_t pc)
{
    int dev = dev_of(ctx);
    int group, reg;
    if (!dev_reg_find(dev, "pc", &group, &reg))
        return 0;
    uint32_t value[4] = {pc, 0, 0, 0};  // registers may span three words
    return dev_reg_write(dev, group, reg, value) ? 1 : -1;
}

int read_word(void *ctx, uint32_t space, uint32_t address, uint32_t *value)
{
    int r = dev_mem_read(dev_of(ctx), static_cast<int32_t>(space), address, value);
    return r > 0 ? r : 1;
}

int poll_break(void *)
{
    return fe_poll_user_break();
}

void report_error(void *, const char *text)
{
    gui_report_error(text);
}

const lod_target_ops sim_ops = {.bind = nullptr, .no_elf = 0};
const lod_target_ops *installed_ops = &sim_ops;

} // namespace

void lod_target_install(const lod_target_ops *ops)
{
    installed_ops = ops ? ops : &sim_ops;
}

const lod_target_ops *lod_target()
{
    return installed_ops;
}

void obj_target_of_device(int dev, obj_target *t)
{
    const dev_type *type = type_of(dev);
    *t = obj_target{};
    t->ctx = reinterpret_cast<void *>(static_cast<intptr_t>(dev));
    t->core_id = type->core_id;
    t->more_magics = type->coff_magics;
    t->write_word = write_word;
    t->write_packed = type->methods && type->methods->write_packed ? write_packed : nullptr;
    t->check_write = check_write;
    t->report_refused = report_refused;
    t->fill = fill;
    t->space_find = space_find;
    t->set_pc = set_pc;
    t->read_word = read_word;
    t->poll_break = poll_break;
    t->report_error = report_error;
    if (installed_ops->bind)
        installed_ops->bind(dev, t);
}

uint32_t dev_type_addr_mask(const dev_type *type)
{
    return (dev_type_flags_of(type) & type_flag_addr16) ? 0xffffu : 0xffffffffu;
}

obj_save_block obj_block_of_region(int region, uint32_t start, uint32_t end)
{
    const mem_region &r = cur_dev_type->regions[region];
    return {.region = r.name,
            .space = static_cast<uint32_t>(r.space),
            .region_flags = r.flags,
            .mask = r.addr_mask,
            .words_per_value = r.width == width_pair ? 2 : 1,
            .start = start,
            .end = end};
}
