// Per-instruction collection: the hook the execution driver calls at
// every instruction boundary of a profiled device, and the recorder of the
// data accesses that the memory path reports in between.
//
// At a boundary the instruction that ran is the one where the pc stood as
// it started: it is decoded (or taken from the cache of its words),
// charged with the cycles since the previous boundary and with its
// accesses, and then the run-time do-loop nesting is followed from sr, la
// and lc, whose reading is also the next instruction's start sample.
#include <cstring>

#include "asm/dis.h"
#include "kernel/core_support.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"
#include "profiler/prof.h"
#include "profiler/prof_count.h"
#include "profiler/prof_hot.h"
#include "profiler/prof_trap.h"

namespace {

// Whether the model that runs the device reports an instruction's data
// accesses one boundary late.  The cycle-accurate pipeline does, as it
// completes them while the next instruction runs; the instruction-level
// model, which runs fast mode and (until the pipeline lands) mode 0,
// reports them during the instruction.
bool accesses_lag(const dev_state *st)
{
    return prof_mode0_reports_late && st->sim->fast_mode == 0;
}

bool p_operand(const prof_insn &x)
{
    for (const prof_operand &o : x.slot)
        if (o.space == 3)
            return true;
    if (x.moves)
        for (int i = 0; i < x.moves->count && i < 2; i++)
            if (x.moves->pair[i].src.space == 3 || x.moves->pair[i].dst.space == 3)
                return true;
    return false;
}

// A word of the current device's program memory, as the decoder reads it.
uint32_t program_word(uint32_t addr)
{
    uint32_t w[2] = {0, 0};
    cur_dev_type->methods->read_word(space_p, addr, w);
    return w[0];
}

// Fills the cache entry from a fresh decode.
void keep_decode(prof_hot_insn &h, const prof_insn &dec, uint32_t omr, bool sets_repeat)
{
    const insn_stats_ops &ops = *cur_core_support->prof_classes;
    h.address = dec.address;
    h.word1 = dec.opcode;
    h.word2 = dec.ext_word;
    h.omr = omr;
    h.dec = dec;
    if (dec.moves) {
        h.moves = *dec.moves;
        h.dec.moves = &h.moves;
    }
    h.sets_repeat = sets_repeat;
    h.p_operand = p_operand(dec);
    uint32_t words[2] = {dec.opcode, dec.ext_word};
    char text[dis_text_max + 1] = "";
    h.length = int8_t(dis_disassemble(words, text, 0, 0, nullptr));
    h.loop_start = text[0] == 'd' && text[1] == 'o';
    h.conditional = int8_t(ops.is_conditional(&h.dec));
    h.kind = ops.stats_kind(&h.dec);
    h.bump_count = -1;
    h.rec = nullptr;
    h.valid = 1;
}

// The instruction at the previous boundary's pc, decoded with the status
// it started with.  Returns its cache entry (null when it has none; then
// `scratch` holds the decode).
prof_hot_insn *decode_executed(int dev, prof_block &p, prof_data *d, uint32_t next,
                               prof_insn &scratch, prof_exec &r)
{
    const insn_stats_ops &ops = *cur_core_support->prof_classes;
    // Where the instruction started; the previous boundary's pc when no
    // sample was taken (the pc may have been set in between, as by go).
    uint32_t addr = p.sample_valid ? p.start_pc : p.last_pc;
    prof_hot_insn *h = d->hot && p.sample_valid ? &prof_hot_insn_at(d->hot, addr) : nullptr;
    if (h && h->valid && h->address == addr && h->omr == p.start_omr &&
        h->word1 == program_word(addr) &&
        (!(h->dec.flags & pi_two_words) || h->word2 == program_word(addr + 1))) {
        if (h->sets_repeat)
            p.repeat.state = 1;
        r.insn = &h->dec;
        r.sr = p.start_sr;
        r.omr = p.start_omr;
        // The taken flag counts only for a conditional instruction.
        r.taken = h->conditional ? ops.taken(&h->dec, p.start_sr, next) : 1;
        return h;
    }
    // The decoder arms the repeat record itself for a rep; whether it did is
    // kept with the words.
    int32_t repeat_state = p.repeat.state;
    p.repeat.state = 0;
    scratch = prof_insn{};
    ops.decode_at(dev, 0, addr, next, &scratch);
    bool sets_repeat = p.repeat.state == 1;
    if (!sets_repeat)
        p.repeat.state = repeat_state;
    r.insn = &scratch;
    r.sr = scratch.sr;
    r.omr = scratch.omr;
    r.taken = scratch.taken;
    if (!h)
        return nullptr;
    keep_decode(*h, scratch, p.start_omr, sets_repeat);
    r.insn = &h->dec;
    return h;
}

// sr's loop flag, and the flag of a do forever loop (as sr reads; bit 16
// of the core's 24-bit status image).
constexpr uint32_t sr_loop = 0x8000;
constexpr uint32_t sr_forever = 0x1000;

// Run-time do-loop nesting: a "do" instruction opens a level; the last
// instruction of a loop body (at la) executed with lc 1 closes one.
void track_loops(int dev, prof_block &p, const prof_insn &x, const prof_hot_insn *h)
{
    prof_status now;
    cur_core_support->prof_classes->status(&now);
    // Nothing runs between the boundary and the next instruction's first
    // cycle: what is read here is that instruction's sample.  (A run that
    // starts anew asks the driver for a fresh one.)
    p.start_pc = dev_states[dev]->pc;
    p.start_sr = now.word[status_sr];
    p.start_omr = now.word[status_omr];
    p.sample_valid = 1;
    p.sample_needed = 0;
    p.sr = now.word[status_sr];
    p.loop_flag = (p.sr & sr_loop) != 0;
    int n;
    bool loop_start;
    if (h) {
        n = h->length;
        loop_start = h->loop_start;
    } else {
        uint32_t words[2] = {x.opcode, x.ext_word};
        char text[dis_text_max + 1] = "";
        n = dis_disassemble(words, text, 0, 0, nullptr);
        loop_start = text[0] == 'd' && text[1] == 'o';
    }
    if (n && loop_start) {
        p.nesting++;
    } else {
        p.prev_la = p.la;
        p.la = now.word[status_la];
        uint32_t core = cur_dev_type->core_id;
        bool forever = (core == 712 || core == 714) && (p.sr & sr_forever);
        if (p.lc == 1 && x.address == p.prev_la - uint32_t(n - 1) &&
            ((p.repeat.state == 0 && p.prev_repeat_state == 0) || p.la != p.prev_la) &&
            p.nesting != 0 && !forever) {
            if (p.nesting > p.max_nesting)
                p.max_nesting = p.nesting;
            p.nesting--;
        }
    }
    p.prev_lc = p.lc;
    p.lc = now.word[status_lc];
    p.prev_repeat_state = p.repeat.state;
}

// After the count the slots are free again; a model reporting late keeps
// what it reported since the last boundary for the next instruction.
void pass_accesses(prof_block &p, bool lag)
{
    int32_t n = lag ? p.access_count[0] : 0;
    if (n)
        memcpy(p.access + prof_access_slots, p.access, sizeof(prof_access) * size_t(n));
    p.access_count[1] = n;
    p.access_count[0] = 0;
}

} // namespace

int prof_mode0_reports_late;

namespace {

// Space class and memory kind of every memory-space code.
struct space_info {
    int8_t space_class;
    int8_t kind;
};

constexpr space_info info_of(int32_t space)
{
    space_info i{.space_class = 0, .kind = 1};
    switch (space) {
    case 0: case 13: case 14: case 15:
        i.space_class = 3;
        break;
    case 1: case 18: case 19: case 20: case 290:
        i.space_class = 1;
        break;
    case 2: case 23: case 24: case 25: case 291:
        i.space_class = 2;
        break;
    case 3: case 9: case 10:
        i.space_class = 4;
        break;
    default:
        break;
    }
    switch (space) {
    case 10: case 14: case 19: case 24: case 290: case 291:
        i.kind = 0;
        break;
    case 15: case 20: case 25:
        i.kind = 2;
        break;
    default:
        break;
    }
    return i;
}

struct space_table {
    space_info row[mem_space_count];
    constexpr space_table() : row{}
    {
        for (int32_t s = 0; s < mem_space_count; s++)
            row[s] = info_of(s);
    }
};
constexpr space_table space_infos;

space_info space_info_of(int32_t space)
{
    return space >= 0 && space < mem_space_count ? space_infos.row[space] : info_of(space);
}

} // namespace

int32_t prof_classify_space(int32_t space)
{
    return space_info_of(space).space_class;
}

int32_t prof_memory_kind(int32_t space)
{
    return space_info_of(space).kind;
}

void prof_cycle_hook(int dev)
{
    dev_debug *db = dev_debugs[dev];
    if (!db || !db->prof.enabled || !db->prof.data)
        return;
    prof_block &p = db->prof;
    prof_data *d = p.data;
    const dev_state *st = dev_states[dev];
    prof_profile = d;
    prof_cur_block = &p;

    uint32_t cyc = st->cycle_count, pc = st->pc;
    // A counter that went back was reset to 0 since the last boundary: the
    // instruction took what it counts now.  (A step past 2^32 goes forward.)
    uint32_t delta = cyc - p.last_cycles;
    if (delta >= 0x80000000u)
        delta = cyc;
    prof_exec r{};
    r.cycles = delta;
    r.end_cycle = p.total_cycles + delta;
    r.stalls = p.stalls;
    r.next_pc = pc;
    prof_insn scratch;
    prof_hot_insn *h = decode_executed(dev, p, d, pc, scratch, r);
    r.hot = h;

    prof_loop &rep = p.repeat;
    if (rep.state == 1) {
        rep.address = r.insn->address;
        rep.cycles = 0;
        rep.count = 0;
        rep.state = 2;
    } else if (rep.state == 2) {
        rep.cycles += r.cycles;
        rep.count++;
        if (!(st->run_flags & run_rep_done)) {
            rep.state = 3;
            r.finished_repeat = &rep;
        }
    }

    // The accesses charged: those reported since the last boundary, or
    // (model reporting late) those of the boundary before.
    bool lag = accesses_lag(st);
    r.access = lag ? p.access + prof_access_slots : p.access;
    r.access_count = p.access_count[lag];
    r.p_operand = h ? h->p_operand : p_operand(*r.insn);
    prof_trap_run([&] { prof_update_insn(r); });
    pass_accesses(p, lag);

    if (r.finished_repeat)
        rep.state = 0;
    p.last_pc = pc;
    p.last_cycles = cyc;
    p.total_cycles = r.end_cycle;
    p.stalls = 0;
    track_loops(dev, p, *r.insn, h);
}

void prof_record_data_access(int32_t space, uint32_t addr, uint32_t value, int write, int)
{
    dev_debug *db = cur_dev_debug;
    if (!db || !db->prof.enabled)
        return;
    space_info info = space_info_of(space);
    prof_block &p = db->prof;
    // Slots are taken in turn and all freed at a boundary.
    if (!info.space_class || p.access_count[0] >= prof_access_slots)
        return;
    p.access[p.access_count[0]++] = prof_access{.space_class = info.space_class,
                                                .kind = info.kind,
                                                .address = addr,
                                                .value = value,
                                                .write = write ? 1 : 0};
}
