// The device types of the simulated chips in the Relay stand-in: the
// simulator's types with one difference of the chip's bus.  The page
// register pcr answers at $FFE5 in Y (as the simulator's `ddm` does) and
// the chip mirrors it at $FFE5 in X, so that a debugger's register view
// (which reads the X-mapped peripheral registers) and its page selection
// (which writes Y) see one register.
#include <vector>

#include "kernel/dev_type.h"
#include "kernel/group_ops.h"
#include "kernel/reg_group.h"
#include "platform/jtag/dogwood_chip.h"

namespace {

void pcr_read_x(int group, uint32_t addr, uint32_t *out, int flag)
{
    per_ddm_ops.read_y(group, addr, out, flag);
}

int pcr_write_x(int group, uint32_t addr, uint32_t value, int flag)
{
    return per_ddm_ops.write_y(group, addr, value, flag);
}

periph_ops mirrored_ddm()
{
    periph_ops ops = per_ddm_ops;
    ops.read_x = pcr_read_x;
    ops.write_x = pcr_write_x;
    return ops;
}

struct chip_type_store {
    bool built = false;
    periph_ops ddm;
    dev_type types[dev_type_count];
    std::vector<reg_group> groups[dev_type_count];
    const dev_type *list[dev_type_count] = {};
};
chip_type_store store;

void build()
{
    store.ddm = mirrored_ddm();
    for (int t = 0; t < dev_type_count; t++) {
        const dev_type &sim = *dev_types_sim[t];
        dev_type type = sim;
        std::vector<reg_group> &groups = store.groups[t];
        groups.assign(sim.groups, sim.groups + sim.group_count);
        for (reg_group &g : groups)
            if (g.ops == &per_ddm_ops)
                g.ops = &store.ddm;
        type.groups = groups.data();
        store.types[t] = type;
        store.list[t] = &store.types[t];
    }
    store.built = true;
}

}  // namespace

void dogwood_chip_types_install()
{
    if (!store.built)
        build();
    dev_types_install(store.list, dev_type_count);
}
