// Load plans (see obj_plan.h).
#include "commands/objfile/obj_plan.h"

#include <cstddef>

// Builds a list of write operations, checks it against the target and then carries it out. Each op
// holds an index into the shared word list, so runs and fills must be appended in file order.
// obj_plan_apply calls obj_plan_check itself and writes only when that returns 0, choosing for
// each op between fill, block and single-value writes, with the pc last.
void obj_plan_run(obj_plan *p, uint32_t space, uint32_t address, bool packed, bool chained)
{
    p->ops.push_back({.space = space,
                      .address = address,
                      .count = 0,
                      .first = static_cast<uint32_t>(p->words.size()),
                      .fill = 0,
                      .packed = packed,
                      .chained = chained});
}

// Needs an op in the plan, and that op must be a run: after a fill, the count would rise but the
// new words would not be used, as a fill repeats its first value.
void obj_plan_value(obj_plan *p, uint32_t w0, uint32_t w1)
{
    p->words.push_back(w0);
    p->words.push_back(w1);
    p->ops.back().count++;
}

void obj_plan_fill(obj_plan *p, uint32_t space, uint32_t address, uint32_t count, uint32_t w0,
                   uint32_t w1, bool packed, bool chained)
{
    // The op is recorded before its words are pushed, so first is the index at which they land.
    p->ops.push_back({.space = space,
                      .address = address,
                      .count = count,
                      .first = static_cast<uint32_t>(p->words.size()),
                      .fill = 1,
                      .packed = packed,
                      .chained = chained});
    p->words.push_back(w0);
    p->words.push_back(w1);
}

// A chained op is checked again from the start of its chain. After 4 values at 0x100, a chained op
// of 4 more is checked as 8 values from 0x100, so a chain can't get past the size limit in small
// parts.
int obj_plan_check(const obj_plan *p, const obj_target *t)
{
    uint32_t next = 0, start = 0;
    uint64_t run = 0;  // values of the chain of ops that this op ends
    for (const obj_plan_op &op : p->ops) {
        // Chained ops are checked as the one run they make together.
        if (!op.chained) {
            start = op.address;
            run = 0;
        }
        run += op.count;
        // The same choice as in obj_plan_apply, so the check looks at the kind of write that will
        // be made.
        bool packed = op.packed && t->write_packed;
        // The sum is kept in 64 bits and refused here before it is narrowed to 32. Without
        // check_write this is the one test left.
        int r = run > 0xffffffffu ? -1 : 1;
        if (r > 0 && t->check_write)
            r = t->check_write(t->ctx, op.space, start, static_cast<uint32_t>(run), packed, &next);
        if (r < 0) {
            obj_target_error(t, "Damaged load file: a count reaches beyond its memory space");
            return -1;
        }
        if (r == 0) {
            if (t->report_refused)
                t->report_refused(t->ctx, op.space, next);
            else
                obj_target_error(t, "Error writing memory");
            return -1;
        }
    }
    return 0;
}

int obj_plan_apply(const obj_plan *p, const obj_target *t)
{
    if (obj_plan_check(p, t) != 0)
        return -1;
    // Lives across ops: each write path leaves it just past its last value, which is where a
    // chained op goes on.
    uint32_t address = 0;
    for (const obj_plan_op &op : p->ops) {
        if (!op.chained)
            address = op.address;
        bool packed = op.packed && t->write_packed;
        // A packed fill doesn't come here; it is written value by value below.
        if (op.fill && !packed && t->fill) {
            // In pieces, so that the user break is honoured between them.
            const uint32_t *v = &p->words[op.first];
            const uint32_t piece = t->block_max ? t->block_max : 0x10000;
            for (uint32_t done = 0; done < op.count;) {
                uint32_t n = op.count - done < piece ? op.count - done : piece;
                int step = t->fill(t->ctx, op.space, address, n, v);
                if (step < 0) {
                    obj_target_error(t, "Error writing memory");
                    return -1;
                }
                // The step is the addresses per value: 3 values with step 2 move on by 6.
                address += n * static_cast<uint32_t>(step == 0 ? 1 : step);
                done += n;
                // Polled only while values remain, so a break can't fail an op that is already
                // complete.
                if (done < op.count && t->apply_stops_on_break && obj_target_break(t))
                    return -1;
            }
            continue;
        }
        if (!op.fill && !packed && t->write_block) {
            const uint32_t piece = t->block_max ? t->block_max : 256;
            for (uint32_t done = 0; done < op.count;) {
                uint32_t n = op.count - done < piece ? op.count - done : piece;
                // Two words per value: with first 10 and 256 values done, the next piece starts at
                // word 522.
                if (t->write_block(t->ctx, op.space, address, n,
                                   &p->words[op.first + 2 * size_t{done}]) < 0) {
                    obj_target_error(t, "Error writing memory");
                    return -1;
                }
                address += n;
                done += n;
                if (done < op.count && t->apply_stops_on_break && obj_target_break(t))
                    return -1;
            }
            continue;
        }
        for (uint32_t i = 0; i < op.count; i++) {
            // Polls after 65535 values of an op, then every 65536, so a shorter op does not poll
            // here.
            if ((i & 0xffff) == 0xffff && t->apply_stops_on_break && obj_target_break(t))
                return -1;
            // A fill stays on its one value while a run steps two words at a time.
            const uint32_t *v = &p->words[op.first + (op.fill ? 0 : 2 * size_t{i})];
            int r = packed ? t->write_packed(t->ctx, op.space, address, v)
                           : t->write_word(t->ctx, op.space, address, v);
            if (r < 0) {
                obj_target_error(t, "Error writing memory");
                return -1;
            }
            address += r == 0 ? 1u : static_cast<uint32_t>(r);
        }
    }
    // Comes after the memory writes, so a failed write leaves the pc alone. A result of 0, no such
    // register, is not an error.
    if (p->has_pc && t->set_pc && t->set_pc(t->ctx, p->pc) < 0) {
        obj_target_error(t, p->pc_error);
        return -1;
    }
    return 0;
}
