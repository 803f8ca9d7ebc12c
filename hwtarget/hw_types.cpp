// The device types of the hardware debuggers, built at start-up from the
// simulator's: the same names, order and memory maps (so that type
// indexes and state files agree), with every register group bound to the
// operations that reach the chip -- the core group to the Relay's core
// registers, `count` to the break-action counters, every other peripheral
// to its X-memory-mapped registers -- the cycle model's `csim` left out,
// and the debug port `emport` and the `jtag` group added.  The memory
// methods are the hardware instance of the type's remap variant.  The
// list has the simulator's fifteen types; its last four slots are empty.
#include <cstring>
#include <deque>
#include <vector>

#include "hwtarget/hw_kernel.h"
#include "hwtarget/hw_regs_internal.h"
#include "kernel/cmd_table.h"
#include "periph/coproc.h"

namespace {

// Program reads and writes of peripheral space never reach these groups
// (the memory methods go to the chip); the slots answer nothing.
void no_read(int, uint32_t, uint32_t *, int) {}
int no_write(int, uint32_t, uint32_t, int) {
    return 0;
}

// clang-format off
// Instances by remap variant: read, write, fill, classify, remap, packed.
const mem_methods hw_mem_generic = {.read_word = hw_mem_read_word, .write_word = hw_mem_write_word, .fill = hw_mem_fill_words, .classify = core_mem_classify, .remap = nullptr, .read_packed = hw_mem_read_packed, .write_packed = hw_mem_write_packed, .read_words = hw_mem_read_words, .write_words = hw_mem_write_words};
// clang-format on

mem_methods with_remap(void (*remap)(uint32_t), uint32_t final_flag) {
    mem_methods m = hw_mem_generic;
    m.remap = remap;
    m.final_flag = final_flag;
    return m;
}
const mem_methods hw_mem_region_switch = with_remap(core_mem_remap_regions, 0);
const mem_methods hw_mem_ram_size = with_remap(core_mem_remap_ram_size, 0);
const mem_methods hw_mem_fixed_none = with_remap(core_mem_remap_none, 1);
const mem_methods hw_mem_fixed_nop = with_remap(core_mem_remap_nop, 0);

const mem_methods *hw_methods_of(const mem_methods *sim) {
    if (sim == &mem_methods_region_switch) return &hw_mem_region_switch;
    if (sim == &mem_methods_ram_size) return &hw_mem_ram_size;
    if (sim == &mem_methods_fixed_none) return &hw_mem_fixed_none;
    if (sim == &mem_methods_fixed_nop) return &hw_mem_fixed_nop;
    return &hw_mem_generic;
}

periph_ops hw_ops(int (*get)(int, int, uint32_t *), int (*set)(int, int, const uint32_t *),
                  uint32_t count, const reg_desc *table, uint32_t io_flags) {
    return periph_ops{.get_reg = get, .set_reg = set, .read_x = no_read, .write_x = no_write,
                      .io_flags = io_flags, .state_words = count ? count : 1,
                      .reg_count = count, .reg_table = table};
}

// The simulator's core table less the cycle model's own last row.
constexpr uint32_t hw_core_rows = 66;

const periph_ops hw_emport_ops = hw_ops(hw_emport_reg_read, hw_emport_reg_write, 22, hw_emport_rows, 0);
const periph_ops hw_jtag_ops = hw_ops(hw_jtag_reg_read, hw_jtag_reg_write, 3, hw_jtag_rows, 0);
const periph_ops hw_count_ops = hw_ops(hw_count_reg_read, hw_count_reg_write, 4, hw_count_rows, 0);

struct hw_type_store {
    bool built = false;
    dev_type types[dev_type_count];
    std::vector<reg_group> groups[dev_type_count];
    // One operations record per simulator record it stands for.
    std::deque<periph_ops> ops;
    std::vector<std::pair<const periph_ops *, const periph_ops *>> ops_of;
    const dev_type *list[dev_type_slots] = {};
};
hw_type_store store;

const periph_ops *bound_ops(const reg_group &g) {
    for (auto &p : store.ops_of)
        if (p.first == g.ops) return p.second;
    const periph_ops *sim = g.ops;
    periph_ops made;
    if (!strcmp(g.name, "core"))
        made = hw_ops(hw_core_reg_read, hw_core_reg_write,
                      sim->reg_count < hw_core_rows ? sim->reg_count : hw_core_rows, sim->reg_table,
                      sim->io_flags);
    else
        made = hw_ops(hw_periph_reg_read, hw_periph_reg_write, sim->reg_count, sim->reg_table,
                      sim->io_flags);
    store.ops.push_back(made);
    store.ops_of.emplace_back(sim, &store.ops.back());
    return &store.ops.back();
}

void build() {
    for (int t = 0; t < dev_type_count; t++) {
        const dev_type &sim = *dev_types_sim[t];
        std::vector<reg_group> &groups = store.groups[t];
        for (int g = 0; g < sim.group_count; g++) {
            reg_group row = sim.groups[g];
            if (!strcmp(row.name, "csim")) continue;
            row.ops = !strcmp(row.name, "count") ? &hw_count_ops : bound_ops(row);
            row.pin_map = nullptr;
            groups.push_back(row);
        }
        groups.push_back(reg_group{.name = "emport", .ops = &hw_emport_ops});
        groups.push_back(reg_group{.name = "jtag", .ops = &hw_jtag_ops});
        dev_type type = sim;
        type.group_count = int(groups.size());
        type.groups = groups.data();
        type.methods = hw_methods_of(sim.methods);
        type.pin_iface = nullptr; // no simulated core: no clock edges
        type.core_pin_ops = nullptr;
        store.types[t] = type;
        store.list[t] = &store.types[t];
    }
    store.built = true;
}

const dev_table_props hw_props = {.name = "hardware", .set_reg_always = 1, .region_first_row = 1};

} // namespace

const dev_type *const *hw_types() {
    if (!store.built) build();
    return store.list;
}

void hw_types_install() {
    dev_types_install(hw_types(), dev_type_count);
    dev_props_install(&hw_props);
    coproc_install(&coproc_hw_tables);
}
