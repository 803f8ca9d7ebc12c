// Interrupt requests of the peripheral models and the register-group stage
// of the core's arbitration.
//
// A model keeps one request bit per source in its state block; its
// `irq_pending` gives the vector of the first set bit in the model's fixed
// order and its `irq_ack` clears the bit of the acknowledged vector.  The
// core asks every group with a priority field; the level of a request is
// the group's IPR-P field:
//
//     level = (iprp & prio_mask) >> prio_shift      (0..3; 4 for an NMI vector)
#include "periph/periph.h"

#include "kernel/dev_type.h"
#include "kernel/device.h"

namespace {

inline int32_t source_vector(int group, const per_irq_source &s, bool fixed) {
    return fixed ? s.vector : static_cast<int32_t>(per_row(group).vector) + s.vector;
}

} // namespace

int32_t per_irq_first(int group, uint32_t pending, const per_irq_source *src, int n,
                      bool fixed_vectors) {
    if (!pending) return -1;
    for (int i = 0; i < n; i++)
        if (pending & src[i].bit) return source_vector(group, src[i], fixed_vectors);
    return -1;
}

uint32_t per_irq_bit(int group, int32_t vector, const per_irq_source *src, int n,
                     bool fixed_vectors) {
    for (int i = 0; i < n; i++)
        if ((source_vector(group, src[i], fixed_vectors) & ~1) == (vector & ~1)) return src[i].bit;
    return 0;
}

void per_irq_poll_groups(const reg_group *groups, int count, uint32_t iprp, per_irq_choice &best) {
    for (int g = 1; g < count; g++) {
        const reg_group &row = groups[g];
        if (!row.prio_mask || !row.ops || !row.ops->irq_pending) continue;
        int32_t v = row.ops->irq_pending(g);
        if (v < 0) continue;
        int level;
        int32_t vector;
        if (v & per_vector_nmi) {
            level = 4;
            vector = v & 0xffffff;
        } else {
            // A shift outside the word would be undefined; no row has one.
            uint32_t shift = static_cast<uint32_t>(row.prio_shift) & 31;
            level = static_cast<int>((iprp & row.prio_mask) >> shift);
            vector = v;
        }
        if (level > best.level) {
            best.group = g;
            best.vector = vector;
            best.level = level;
        }
    }
}

void per_irq_acknowledge(const reg_group *groups, const per_irq_choice &choice) {
    if (choice.group < 0) return;
    const periph_ops *ops = groups[choice.group].ops;
    if (ops && ops->irq_ack) ops->irq_ack(choice.group, choice.vector & ~1);
}

int per_irq_take(uint32_t iprp, int sr_mask, per_irq_choice *out) {
    per_irq_choice best = {.group = -1, .vector = 0, .level = 0};
    per_irq_poll_groups(cur_dev_type->groups, cur_dev_type->group_count, iprp, best);
    if (best.level == 0 || best.level <= sr_mask) return 0;
    if (best.level > 3) best.level = 3;
    per_irq_acknowledge(cur_dev_type->groups, best);
    *out = best;
    return 1;
}
