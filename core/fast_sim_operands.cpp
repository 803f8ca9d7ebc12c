// Operands of the fast simulator: effective addresses under the modifier
// registers, post-updates, values and stores, and the memory accesses of an
// instruction with their wait states.
#include "core/agu.h"
#include "core/fast_sim.h"
#include "core/pipe_regs.h"
#include "core/pipe_regs_services.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "pipeline/pipe_cond.h"
#include "pipeline/pipe_mem.h"
#include "pipeline/pipe_mem_impl.h"
#include "pipeline/pipe_ws.h"
#include "core/core_model_hooks.h"

namespace {

constexpr uint32_t omr_sen = 0x1000;

uint32_t agu(uint32_t rn_code, uint32_t offset, int subtract) {
    cycle_ctx *c = fsim_cur.ctx;
    uint32_t n = uint32_t(rn_code - reg_r0) & 7;
    uint32_t r = pipe_read_register(reg_r0 + n); // marks the read for breakpoints
    uint32_t m = c->regs[reg_m0 + n];
    uint32_t out = 0;
    dis_agu_add(r, offset, m, subtract, &out, 1);
    return out & 0xffff;
}

uint32_t nn(uint32_t rn_code) {
    return fsim_cur.ctx->regs[reg_n0 + ((rn_code - reg_r0) & 7)];
}

int32_t space_code(int32_t space) {
    return space == ops_x ? space_x : space == ops_y ? space_y : space_p;
}

} // namespace

uint32_t pipe_effective_address(const insn_operand &op) {
    uint32_t r = uint32_t(op.reg);
    switch (op.mode) {
    case opm_post_dec_n:
    case opm_post_inc_n:
    case opm_post_dec:
    case opm_post_inc:
    case opm_indirect:
        return pipe_read_register(reg_r0 + ((r - reg_r0) & 7)) & 0xffff;
    case opm_indexed_n:
        return agu(r, nn(r), 0);
    case opm_pre_dec:
        return agu(r, 1, 1);
    case opm_absolute:
        return uint32_t(op.value);
    case opm_displaced:
        return agu(r, uint32_t(op.value), 0);
    case opm_register:
        return pipe_read_register(r);
    default:
        return 0;
    }
}

uint32_t pipe_updated_address(const insn_operand &op) {
    uint32_t r = uint32_t(op.reg);
    switch (op.mode) {
    case opm_post_dec_n:
        return agu(r, nn(r), 1);
    case opm_post_inc_n:
        return agu(r, nn(r), 0);
    case opm_post_dec:
    case opm_pre_dec:
        return agu(r, 1, 1);
    case opm_post_inc:
        return agu(r, 1, 0);
    case opm_displaced:
        return agu(r, uint32_t(op.value), 0);
    default:
        return 0;
    }
}

uint32_t pipe_operand_value(const insn_operand &op) {
    switch (op.mode) {
    case opm_post_dec_n:
    case opm_post_inc_n:
    case opm_post_dec:
    case opm_post_inc:
    case opm_indirect:
    case opm_indexed_n:
    case opm_pre_dec:
    case opm_absolute:
    case opm_displaced: {
        uint32_t a = pipe_effective_address(op);
        if (op.space != ops_none) a = pipe_fast_read_memory(a, op.space);
        if (op.mode == opm_absolute || op.mode == opm_displaced) return a;
        return a + uint32_t(op.value);
    }
    case opm_immediate:
        return uint32_t(op.value);
    case opm_register:
        return pipe_read_source_register(uint32_t(op.reg)) + uint32_t(op.value);
    default:
        return 0;
    }
}

uint32_t pipe_operand_bus_word(const insn_operand &op, uint32_t addr, uint32_t v) {
    return pipe_internal_ram_word(space_code(op.space), addr, v);
}

void pipe_operand_store(const insn_operand &op, uint32_t value) {
    if (op.mode == opm_register) {
        pipe_write_dest_register(uint32_t(op.reg), value);
    } else if (op.mode > 0 && op.mode <= opm_displaced) {
        pipe_fast_write_memory(pipe_effective_address(op), op.space, value);
    }
}

namespace {

// pipe_write_memory and the wait states of a write to x or y internal RAM
// that the class map keeps as plain, in a row that is not write-protected:
// the word, the access rings through the block's rows, the output files
// and the profiler.  False, having done nothing, for any other write.
bool write_plain(const cycle_ctx *c, int32_t s, uint32_t addr, uint32_t value) {
    if ((s != space_x && s != space_y) || addr > 0xffff) return false;
    // A kept map's device is never null, so this also asks for a device.
    const class_map *m = mem_last_map;
    if (!m || m->st != cur_dev_state || m->gen != dev_region_gen) return false;
    const dev_type *type = cur_dev_type;
    if (!type || (type->methods && type->methods->remap)) return false;
    const class_block *b = &m->blocks[s][addr >> class_block_bits];
    if (!b->plain || !b->log_ok || b->space != (s == space_x ? space_xi : space_yi)) return false;
    const mem_region &row = type->regions[b->row];
    if (row.space != b->space || (row.flags & region_write_protect)) return false;
    uint32_t &word = b->words[addr - b->start];
    if (word != (value & 0xffff)) core_model_note_store(&word, word);
    word = value & 0xffff;
    if (c->roll_state == 0 && c->refill_state == 0) {
        dbg_mem_log_rows(b->log_rows, addr, 0, 0);
        iof_put_mem_write(b->row, addr, value);
        if (prof_enabled) prof_record_data_access(b->space, addr, value, 1, 0);
    }
    return true;
}

} // namespace

fsim_read_watch_fn fsim_read_watch = nullptr;
fsim_read_watch_fn fsim_unanswered_watch = nullptr;

void pipe_fast_write_memory(uint32_t addr, int space, uint32_t value) {
    cycle_ctx *c = fsim_cur.ctx;
    int32_t s = space_code(space);
    // Memory takes the low 16 bits of an address (a long address or an
    // address register may hold more), as a read does; the wait states
    // are those of the whole address.
    const uint32_t word_addr = addr & 0xffff;
    if (!fsim_cur.fast) {
        // Lockstep: the pipeline makes the write; a store into plain RAM
        // is in memory from the boundary on.
        if (c && c->roll_state == 0) pipe_store_ahead(c, s, word_addr, value);
        return;
    }
    c->phase = phase_1100;
    // (write_plain takes no address above $ffff: the full path counts its
    // wait states.)
    if (write_plain(c, s, addr, value)) return;
    core_model_note_unplain();
    uint32_t v = value;
    pipe_write_memory(c, s, word_addr, &v);
    pipe_external_wait_states(c, s, addr);
}

namespace {

// A read of an address that the write log or the pending writes hold (the
// entry answers once): true with the entry's value.  The pipeline reads
// and notes the low 16 bits of an address (memory has no more), so a
// long address or an address register with bits 16-23 set is looked up
// by them.
[[gnu::noinline]] bool read_logged(cycle_ctx *c, uint32_t addr, int space, uint32_t *value) {
    uint32_t cls = space == ops_x ? 1 : space == ops_y ? 2 : 3;
    addr &= 0xffff;
    for (cycle_access_list *l : {&c->write_log, &c->pending_writes}) {
        uint32_t n = l->count > uint32_t(cycle_access_max) ? cycle_access_max : l->count;
        for (uint32_t i = 0; i < n; i++) {
            cycle_access &e = l->entry[i];
            if (e.address == addr && e.space == cls) {
                e.address = 0xffffffff;
                *value = e.value;
                return true;
            }
        }
    }
    return false;
}

// The read that the plain lane declined (or that has no device): the full
// memory path and the wait states.
[[gnu::noinline]] uint32_t read_full(cycle_ctx *c, int32_t s, uint32_t addr) {
    core_model_note_unplain();
    uint32_t v = 0;
    if (cur_dev_type && cur_dev_state) pipe_read_memory_full(c, s, addr & 0xffff, &v);
    pipe_external_wait_states(c, s, addr);
    return v;
}

// Any read: answered from the write log, then the plain lane or the full
// memory path with its wait states.
uint32_t read_answer(uint32_t addr, int space) {
    cycle_ctx *c = fsim_cur.ctx;
    if (c->write_log.count | c->pending_writes.count) {
        uint32_t v;
        if (read_logged(c, addr, space, &v)) return v;
    }
    // In the lockstep a read the pipeline did not make reads 0, but for
    // the stack extension's, which read memory themselves.
    if (!fsim_cur.fast && !(c->regs[reg_omr] & omr_sen)) {
        if (fsim_unanswered_watch) fsim_unanswered_watch(space_code(space), addr, 0);
        return 0;
    }
    int32_t s = space_code(space);
    if (s == space_p) c->sig.wide_access = 1;
    c->phase = phase_1100;
    // pipe_read_memory, its prologue here (phase 0x1100 is no first pass);
    // plain memory has no wait states.  An address above $ffff reads the
    // word of its low 16 bits, but its wait states are those of the whole
    // address, which may be external: the full path counts them.
    if (cur_dev_type && cur_dev_state) {
        pipe_mem_remap(c);
        uint32_t v;
        if (addr <= 0xffff && pipe_read_plain(c, s, addr, &v)) return v;
    }
    return read_full(c, s, addr);
}

[[gnu::noinline]] uint32_t read_general(uint32_t addr, int space) {
    const uint32_t v = read_answer(addr, space);
    if (fsim_read_watch) fsim_read_watch(space_code(space), addr, v);
    return v;
}

// The short lane of the reads: x or y plain memory at an address below
// $10000 in fast mode, nothing in the write log or pending, a type without
// a remap and the class map current.  A read the lane serves ends as
// read_general would end it; every other read goes to read_general before
// anything is touched.  The gate below is what all reads of an
// instruction share: nothing in the write log or pending, fast mode, the
// class map current and kept for the current type (which has no remap:
// rings are kept only for it), no roll state 1, no profiler (Profiled: the
// gate of read_profiled, which records the read for it) and no untimed
// input file that answers memory reads.  A kept map's device is never null, so this also asks for a
// device.
template <bool Profiled>
inline bool lane_gate(const cycle_ctx *c, const class_map *m, const dev_debug *db) {
    return !(c->write_log.count | c->pending_writes.count) && fsim_cur.fast && m && !fsim_read_watch &&
           m->st == cur_dev_state && m->gen == dev_region_gen && m->lane_type == cur_dev_type &&
           c->roll_state != 1 && (Profiled || !prof_enabled) && db &&
           !pipe_inputs_reach_memory(db->iof_in_untimed);
}

inline bool lane_open(const cycle_ctx *c, const class_map *m, const dev_debug *db) {
    return lane_gate<false>(c, m, db);
}

// One read through the open lane: true with the word, having logged the
// read in its rings and records; false, having done nothing, for a space
// other than x or y, an address above $ffff or a block without read rings
// of the device's records.  Settled: the caller knows the simulation fast
// and the roll state 0 (the tight loop's lane, fsim_lane_settled).
template <bool Settled = false>
inline __attribute__((always_inline)) bool lane_read(cycle_ctx *c, const class_map *m,
                                                     dev_debug *db, uint32_t addr, int space,
                                                     uint32_t *value,
                                                     int32_t *block_space = nullptr) {
    static_assert(int(ops_x) == int(space_x) && int(ops_y) == int(space_y),
                  "x and y operands name their spaces");
    // Space x or y (space - ops_x 0 or 1), an address below $10000.
    if ((addr >> 16) | (uint32_t(space - ops_x) >> 1)) return false;
    // A space's blocks fill 64K bytes and a block is 64: the block's byte
    // offset is the space above the address with its low bits cleared.
    static_assert(sizeof(class_block) == 1u << class_block_bits && sizeof(m->blocks[0]) == 0x10000,
                  "a block's offset is its space and address bits");
    const class_block *b = reinterpret_cast<const class_block *>(
        reinterpret_cast<const char *>(m->blocks) +
        ((uint32_t(space) << 16 | addr) & ~((1u << class_block_bits) - 1)));
    // Only a plain block whose rows log a read has its rings.
    if (b->rings_of != db->region_display) return false;
    dbg_access_ring *r0 = b->read_rings[0], *r1 = b->read_rings[1];
    uint32_t v = b->words[addr - b->start];
    uint64_t rows = b->log_rows;
    c->phase = phase_1100;
    db->rings_totalled |= rows;
    uint64_t epoch = db->ring_epoch;
    if (r0) dbg_ring_record(r0, addr, 0, epoch);
    if (r1) dbg_ring_record(r1, addr, 0, epoch);
    // Settled: fast mode, which keeps no event log (pipe_event_post).
    if constexpr (!Settled) {
        if (!sim_runs_fast(m->st->sim)) pipe_record_access(c, addr, v, space);
        if (c->roll_state == 0 || c->roll_state == 4) pipe_event_post(c, addr, v, space);
    }
    if (block_space) *block_space = b->space;
    *value = v;
    return true;
}

// A read while some device is profiled: the lane with the read recorded
// for the profiler, else read_general (which records it on its way).
[[gnu::noinline]] uint32_t read_profiled(uint32_t addr, int space) {
    cycle_ctx *c = fsim_cur.ctx;
    const class_map *m = mem_last_map;
    dev_debug *db = cur_dev_debug;
    uint32_t v;
    int32_t s;
    if (lane_gate<true>(c, m, db) && lane_read(c, m, db, addr, space, &v, &s)) {
        prof_record_data_access(s, addr, v, 0, 0);
        return v;
    }
    return read_general(addr, space);
}

// Any read the lane did not take.
[[gnu::noinline]] uint32_t read_other(uint32_t addr, int space) {
    return prof_enabled ? read_profiled(addr, space) : read_general(addr, space);
}

// The pair's reads when the lane does not serve the first: both as single
// reads; when it serves the first but not the second: the second.
// The pair while some device is profiled: as fsim_read_pair, with the
// lane's reads recorded for the profiler.
[[gnu::noinline]] uint64_t read_pair_profiled(uint32_t addr0, int space0, uint32_t addr1,
                                              int space1) {
    cycle_ctx *c = fsim_cur.ctx;
    const class_map *m = mem_last_map;
    dev_debug *db = cur_dev_debug;
    uint32_t v0, v1;
    int32_t s0, s1;
    if (!lane_gate<true>(c, m, db) || !lane_read(c, m, db, addr0, space0, &v0, &s0)) {
        uint64_t first = read_general(addr0, space0);
        return first | uint64_t(read_profiled(addr1, space1)) << 32;
    }
    prof_record_data_access(s0, addr0, v0, 0, 0);
    if (c->pending_writes.count || !lane_read(c, m, db, addr1, space1, &v1, &s1))
        return v0 | uint64_t(read_general(addr1, space1)) << 32;
    prof_record_data_access(s1, addr1, v1, 0, 0);
    return v0 | uint64_t(v1) << 32;
}

[[gnu::noinline]] uint64_t read_pair_general(uint32_t addr0, int space0, uint32_t addr1,
                                             int space1) {
    if (prof_enabled) return read_pair_profiled(addr0, space0, addr1, space1);
    uint64_t v0 = read_general(addr0, space0);
    return v0 | uint64_t(pipe_fast_read_memory(addr1, space1)) << 32;
}

[[gnu::noinline]] uint64_t read_second_general(uint32_t v0, uint32_t addr1, int space1) {
    return v0 | uint64_t(read_general(addr1, space1)) << 32;
}

} // namespace

uint32_t pipe_fast_read_memory(uint32_t addr, int space) {
    cycle_ctx *c = fsim_cur.ctx;
    const class_map *m = mem_last_map;
    dev_debug *db = cur_dev_debug;
    uint32_t v;
    if (lane_open(c, m, db) && lane_read(c, m, db, addr, space, &v)) return v;
    return read_other(addr, space);
}

// The gate is asked once: a read of the lane leaves it open but for the
// record of the read in the pending writes (a simulation that is not
// fast); posting a read for a re-run touches nothing the gate asks.
uint64_t fsim_read_pair(uint32_t addr0, int space0, uint32_t addr1, int space1) {
    cycle_ctx *c = fsim_cur.ctx;
    const class_map *m = mem_last_map;
    dev_debug *db = cur_dev_debug;
    uint32_t v0, v1;
    if (!lane_open(c, m, db) || !lane_read(c, m, db, addr0, space0, &v0))
        return read_pair_general(addr0, space0, addr1, space1);
    if (c->pending_writes.count || !lane_read(c, m, db, addr1, space1, &v1))
        return read_second_general(v0, addr1, space1);
    return v0 | uint64_t(v1) << 32;
}

bool fsim_lane_settled(const cycle_ctx *c) {
    const class_map *m = mem_last_map;
    return lane_open(c, m, cur_dev_debug) && c->roll_state == 0 && sim_runs_fast(m->st->sim);
}

// fsim_read_pair with the gate's standing part known (fsim_lane_settled for
// the map that is still the last one): of the gate, only the write lists
// are asked again.
uint64_t fsim_read_pair_settled(uint32_t addr0, int space0, uint32_t addr1, int space1) {
    cycle_ctx *c = fsim_cur.ctx;
    const class_map *m = mem_last_map;
    dev_debug *db = cur_dev_debug;
    uint32_t v0, v1;
    if ((c->write_log.count | c->pending_writes.count) ||
        !lane_read<true>(c, m, db, addr0, space0, &v0))
        return read_pair_general(addr0, space0, addr1, space1);
    if (c->pending_writes.count || !lane_read<true>(c, m, db, addr1, space1, &v1))
        return read_second_general(v0, addr1, space1);
    return v0 | uint64_t(v1) << 32;
}

int fsim_cond(const decoded_insn &d) {
    if (d.cond == cc_always) return 1;
    return pipe_cond_true(d.cond, fsim_cur.ctx->regs[reg_sr]) != 0;
}
