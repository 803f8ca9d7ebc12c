// The differential harness of the cycle model against fast mode.
#include "tests/pipeline/diff_harness.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "asm/dis.h"
#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/fast_sim.h"
#include "core/insn_decode.h"
#include "fe/fe_output.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_access.h"
#include "kernel/dev_step.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/interp_link.h"
#include "kernel/mem_methods.h"
#include "kernel/mem_space.h"
#include "kernel/reg_group.h"
#include "pipeline/cycle_ctx.h"
#include "pipeline/phase_ring.h"
#include "pipeline/pipe_irq.h"
#include "pipeline/pipe_step.h"
#include "platform/headless.h"

const char *const diff_all_types[15] = {"dogwood",   "dogwood-a", "dogwood-b", "dogwood-c", "dogwood-d",
                                        "dogwood-e", "dogwood-f", "dogwood-g", "dogwood-h", "dogwood-i",
                                        "dogwood-j", "dogwood-k", "dogwood-m", "dogwood-p", "dogwood-q"};
const diff_type_list diff_types;

namespace {

const char *const default_types[4] = {"dogwood", "dogwood-a", "dogwood-p", "dogwood-g"};

// The list chosen by DSP_FUZZ_TYPES, made once.  A name that is no device
// type stays in the list, so every run on it fails with "cannot create".
struct chosen_types {
    std::vector<std::string> given;
    std::vector<const char *> names;
    chosen_types() {
        const char *e = getenv("DSP_FUZZ_TYPES");
        if (!e || !*e) {
            names.assign(std::begin(default_types), std::end(default_types));
            return;
        }
        if (std::string(e) == "all") {
            names.assign(std::begin(diff_all_types), std::end(diff_all_types));
            return;
        }
        std::stringstream list(e);
        for (std::string name; std::getline(list, name, ',');)
            if (!name.empty()) given.push_back(name);
        for (const std::string &name : given)
            names.push_back(name.c_str());
    }
};

const chosen_types &chosen() {
    static const chosen_types c;
    return c;
}

} // namespace

const char *const *diff_type_list::begin() const {
    return chosen().names.data();
}
const char *const *diff_type_list::end() const {
    return chosen().names.data() + chosen().names.size();
}

namespace {

// The registers compared at a boundary: the debugger's registers less the
// composites, pc (the boundary's address is compared instead) and the
// peripheral words of the group.
// clang-format off
constexpr int compared_regs[] = {
    reg_a0, reg_a1, reg_a2, reg_b0, reg_b1, reg_b2, reg_bcr, reg_ep, reg_la, reg_lc,
    reg_m0, reg_m1, reg_m2, reg_m3, reg_m4, reg_m5, reg_m6, reg_m7,
    reg_n0, reg_n1, reg_n2, reg_n3, reg_n4, reg_n5, reg_n6, reg_n7,
    reg_omr, reg_r0, reg_r1, reg_r2, reg_r3, reg_r4, reg_r5, reg_r6, reg_r7,
    reg_sc, reg_sp, reg_sr, reg_sz, reg_vba, reg_x0, reg_x1, reg_y0, reg_y1,
};
// clang-format on
constexpr int compared_count = int(sizeof compared_regs / sizeof compared_regs[0]);

const char *reg_name(int reg) {
    const reg_desc *rows = cur_dev_type ? cur_dev_type->groups[0].ops->reg_table : nullptr;
    return rows ? rows[reg].name : "?";
}

// A memory read of the instruction-level model.
struct model_read {
    int32_t space;
    uint32_t addr, value;
    bool operator==(const model_read &) const = default;
};

// The reads the instruction-level model made since the last boundary.
std::vector<model_read> reads_seen;
void note_read(int32_t space, uint32_t addr, uint32_t value) {
    reads_seen.push_back({space, addr, value});
}
// And those of the cycle model's step that the pipeline had not made
// (answered 0, which the comparison of the words read misses when memory
// holds 0 there).
std::vector<model_read> unanswered_seen;
void note_unanswered(int32_t space, uint32_t addr, uint32_t value) {
    unanswered_seen.push_back({space, addr, value});
}

// What an instruction boundary shows.
struct boundary {
    uint32_t pc, w1, w2;
    uint32_t insn_count;
    uint32_t shown_pc; // the pc the device shows after it
    bool illegal;      // its step found an illegal word at the pc
    uint32_t regs[compared_count];
    uint32_t ssh[16], ssl[16];
    int cycle;
    std::vector<model_read> reads; // the reads its step made
    std::vector<model_read> unanswered; // of them, those the pipeline had not made
};

cycle_ctx *ctx_of(int dev) {
    return cycle_ctx_of(dev_states[dev]->reg_blocks[0]);
}

// A register word as the comparison sees it: vba without its vector byte,
// the address registers to 16 bits in 16-bit mode, and an m register's
// reset word $ffffff as $ffff.  The m registers keep 16 bits on every
// type; reset stores $ffffff whole in the instruction-level model's block,
// whose first read of the register leaves it masked to $ffff, while the
// pipeline's register file keeps the word it was given: the same linear
// modifier either way.
uint32_t compared_word(const cycle_ctx *c, int reg) {
    uint32_t v = c->regs[reg];
    if (reg == reg_vba) return v & ~0xffu;
    if (reg >= reg_m0 && reg <= reg_m7 && v == 0xffffff) return 0xffff;
    const bool short_mode = (c->regs[reg_sr] >> 13) & 1;
    const bool address = reg >= reg_m0 && reg <= reg_n7 ? true : (reg >= reg_r0 && reg <= reg_r7);
    if (short_mode && address) return v & 0xffff;
    return v;
}

boundary take_boundary(int dev, int cycle) {
    boundary b{};
    const dev_debug *dbg = dev_debugs[dev];
    const uint32_t *e = dbg->hist[dbg->hist_index];
    b.pc = e[0];
    b.w1 = e[1];
    b.w2 = e[2];
    b.insn_count = dev_states[dev]->insn_count;
    b.shown_pc = dev_states[dev]->pc;
    b.illegal = (dev_states[dev]->run_flags & run_illegal_opcode) != 0;
    const cycle_ctx *c = ctx_of(dev);
    for (int i = 0; i < compared_count; i++)
        b.regs[i] = compared_word(c, compared_regs[i]);
    for (int k = 0; k < 16; k++) {
        b.ssh[k] = c->ssh_stack[k];
        b.ssl[k] = c->ssl_stack[k];
    }
    b.cycle = cycle;
    b.reads = std::move(reads_seen);
    reads_seen.clear();
    b.unanswered = std::move(unanswered_seen);
    unanswered_seen.clear();
    return b;
}

struct device_run {
    std::vector<boundary> bounds;
    diff_timing timing;
    bool timed_out = false;
};

// The scripted register group of a run with group requests: a copy of
// the type whose first requesting group answers the harness's request
// (per device: 0 fast mode, 1 the cycle model) and counts its acknowledges.
struct scripted_group {
    dev_type type{};
    std::vector<reg_group> groups;
    periph_ops ops{};
    int32_t pending[2] = {-1, -1};
    int acks[2] = {0, 0};
};
scripted_group scripted;

int scripted_dev() {
    return cur_dev_state && cur_dev_state->dev_num == 1 ? 1 : 0;
}
int32_t scripted_irq_pending(int) {
    return scripted.pending[scripted_dev()];
}
void scripted_irq_ack(int, int32_t) {
    scripted.pending[scripted_dev()] = -1;
    scripted.acks[scripted_dev()]++;
}

// The type with its first requesting group scripted, or null when it has
// none.
const dev_type *script_first_group(const dev_type *type) {
    int g = 1;
    while (g < type->group_count &&
           !(type->groups[g].prio_mask && type->groups[g].ops && type->groups[g].ops->irq_pending))
        g++;
    if (g >= type->group_count) return nullptr;
    scripted.type = *type;
    scripted.groups.assign(type->groups, type->groups + type->group_count);
    scripted.ops = *type->groups[g].ops;
    scripted.ops.irq_pending = scripted_irq_pending;
    scripted.ops.irq_ack = scripted_irq_ack;
    scripted.ops.irq_marks = 0;
    scripted.ops.irq_pins = 0;
    scripted.groups[size_t(g)].ops = &scripted.ops;
    scripted.groups[size_t(g)].prio_mask = 0x3;
    scripted.groups[size_t(g)].prio_shift = 0;
    scripted.type.groups = scripted.groups.data();
    scripted.pending[0] = scripted.pending[1] = -1;
    scripted.acks[0] = scripted.acks[1] = 0;
    return &scripted.type;
}

// A request to raise during a run: its pending bits, once the run has
// reached the cycle or, with `after` >= 0, has completed that many
// instructions.
struct raise_at {
    uint32_t pend_a;
    int cycle;
    int after;
    bool done;
    uint32_t pins_low = 0;
    uint32_t pend_b = 0;
    uint32_t group_vector = 0;
    uint32_t bare_lines = 0;
    uint32_t entry = 0; // the vector's address: the lines fall behind its first word
    bool lines_high = false;
    uint32_t bus_line = 0;
    bool bus_high = false;
    bool bus_nmi = false;
    bool nmi_low = false;
    uint32_t nmi_vector = 0; // fast mode: the scripted group's top-priority request
    bool clear_at_entry = false; // fast mode: pend_a falls once the vector's first word has run
    bool bare_nmi = false;
};

// The core's stack-error request (pending word A) and its vector.
constexpr uint32_t stack_error_bit = 0x2, stack_error_vector = 0x02;

// The pin-level bus words of the device, null when it has none.
uint32_t *irq_bus_words(int dev) {
    dev_state *st = dev_states[dev];
    const dev_type *type = cur_dev_type;
    if (!st->bus_pins || !dev_type_pin_iface_on(type) || type->pin_iface->bus_words <= bus_irq_nmi_ack)
        return nullptr;
    return st->bus_pins;
}

// Raises (or lets go of) device line k of the pin-level bus: the request
// word and the vector word in cycle-accurate simulation, the device line
// in fast mode.
void drive_bus_line(int dev, uint32_t k, uint32_t entry, bool on) {
    const uint32_t bit = 1u << k;
    if (dev_states[dev]->sim->fast_mode == 0) {
        uint32_t *bus = irq_bus_words(dev);
        if (!bus) return;
        pipe_irq_bus_touch();
        if (on) {
            bus[bus_irq_lines] &= ~bit;
            bus[bus_irq_vector] = (entry & 0xff) >> 1;
        } else {
            bus[bus_irq_lines] |= bit;
        }
        return;
    }
    if (!dev_pins(dev_states[dev]) || cur_dev_type->pin_group_count <= pin_group_dev_lines) return;
    pin_group &g = dev_pin_cur(dev_states[dev], pin_group_dev_lines);
    g.known |= bit;
    g.levels = on ? g.levels | bit : g.levels & ~bit;
}

// Runs the device until it has completed `count` instructions, raising the
// requests as their time comes; `raised_after` takes, per request, the
// instructions completed when it was raised.
// `hold_back` (fast mode): bits of pending word A that the device raises
// itself and that are kept down except while a request of those bits,
// raised from the list, waits for its vector.  `stack_entries` (the cycle
// model): the instructions after which its interrupt sequence entered the
// stack-error vector; with `stack_words`, the run goes on for the
// vector's two words beyond `count` at each entry.
device_run run_device(int dev, int count, int max_cycles, std::vector<raise_at> *raise = nullptr,
                      std::vector<int> *raised_after = nullptr,
                      const std::vector<diff_edit> *edits = nullptr,
                      std::vector<int> *raised_cycle = nullptr, uint32_t hold_back = 0,
                      std::vector<int> *stack_entries = nullptr, bool stack_words = false) {
    const int cycles_per_insn = max_cycles / (count + 1);
    device_run r;
    dev_make_current(dev);
    const dev_debug *dbg = dev_debugs[dev];
    auto seen = dbg->hist_count;
    r.timing.start_cycle = int(dev_states[dev]->cycle_count);
    struct watch {
        watch() {
            reads_seen.clear();
            unanswered_seen.clear();
            fsim_read_watch = note_read;
            fsim_unanswered_watch = note_unanswered;
        }
        ~watch() {
            fsim_read_watch = nullptr;
            fsim_unanswered_watch = nullptr;
        }
    } watching;
    // A run with pin-level bus requests starts with every request line
    // high and the non-maskable line idle.
    if (raise && dev_states[dev]->sim->fast_mode == 0)
        if (uint32_t *bus = irq_bus_words(dev))
            for (const raise_at &q : *raise)
                if (q.bus_line || q.bus_nmi) {
                    pipe_irq_bus_touch();
                    bus[bus_irq_lines] = 0xfff;
                    bus[bus_irq_nmi] = 1;
                }
    bool stack_owed = false;
    uint32_t stack_at = 0; // the vector's address (vba at the turn)
    for (int cycle = 0; cycle < max_cycles && int(r.bounds.size()) < count; cycle++) {
        for (size_t k = 0; raise && k < raise->size(); k++) {
            raise_at &q = (*raise)[k];
            const bool due = q.after >= 0 ? int(r.bounds.size()) >= q.after : cycle >= q.cycle;
            if (q.done || !due) continue;
            q.done = true;
            ctx_of(dev)->irq_pend_a |= q.pend_a;
            ctx_of(dev)->irq_pend_b |= q.pend_b;
            if (q.group_vector) scripted.pending[dev == 1 ? 1 : 0] = int32_t(q.group_vector);
            if ((q.bare_lines || q.bare_nmi) && dev_pins(dev_states[dev]) &&
                cur_dev_type->pin_group_count > pin_group_vab) {
                dev_pin_cur(dev_states[dev], pin_group_mirqn).levels |= q.bare_lines;
                dev_pin_cur(dev_states[dev], pin_group_mirqn).known |= q.bare_lines;
                if (q.bare_nmi) {
                    dev_pin_cur(dev_states[dev], pin_group_core_bnd).levels |= 0x20;
                    dev_pin_cur(dev_states[dev], pin_group_core_bnd).known |= 0x20;
                }
                pin_group &vab = dev_pin_cur(dev_states[dev], pin_group_vab);
                vab.levels = (vab.levels & ~0xffu) | ((q.entry & 0xff) >> 1);
                vab.known |= 0xff;
                q.lines_high = true;
            }
            if (q.bus_line) {
                drive_bus_line(dev, q.bus_line - 1, q.entry, true);
                q.bus_high = true;
            }
            if (q.bus_nmi) {
                if (dev_states[dev]->sim->fast_mode) {
                    scripted.pending[0] = int32_t(q.nmi_vector | 0x40000000);
                } else if (uint32_t *bus = irq_bus_words(dev)) {
                    pipe_irq_bus_touch();
                    bus[bus_irq_nmi] = 0;
                    bus[bus_irq_vector] = (q.entry & 0xff) >> 1;
                    q.nmi_low = true;
                }
            }
            if (q.pins_low && dev_pins(dev_states[dev]) && cur_dev_type->pin_group_count > 0) {
                // Driven low, as a pin file drives them: known from now on.
                dev_pin_cur(dev_states[dev], 0).levels &= ~q.pins_low;
                dev_pin_cur(dev_states[dev], 0).known |= q.pins_low;
            }
            if (raised_after) (*raised_after)[k] = int(r.bounds.size());
            if (raised_cycle) (*raised_cycle)[k] = int(dev_states[dev]->cycle_count);
        }
        if (hold_back) {
            uint32_t waiting = 0;
            for (size_t k = 0; raise && k < raise->size(); k++)
                if ((*raise)[k].done && (*raise)[k].clear_at_entry) waiting |= (*raise)[k].pend_a;
            ctx_of(dev)->irq_pend_a &= ~(hold_back & ~waiting);
        }
        // The bare core's interrupt controller drives on vab the vector of
        // the line the core's acknowledge (pivsse, or pinmivse for mnmirq)
        // names, as soon as it names one: two lines may request at a time.
        if (raise && dev_states[dev]->sim->fast_mode == 0 && dev_pins(dev_states[dev]) &&
            cur_dev_type->pin_group_count > pin_group_pivsse)
            for (const raise_at &q : *raise)
                if (q.lines_high &&
                    ((dev_pin_cur(dev_states[dev], pin_group_pivsse).mode_a & q.bare_lines) ||
                     (q.bare_nmi && (dev_pin_cur(dev_states[dev], pin_group_core_bnd).mode_a & 0x100)))) {
                    pin_group &vab = dev_pin_cur(dev_states[dev], pin_group_vab);
                    vab.levels = (vab.levels & ~0xffu) | ((q.entry & 0xff) >> 1);
                }
        // The requester the acknowledge select names drives its vector.
        if (raise && dev_states[dev]->sim->fast_mode == 0)
            if (uint32_t *bus = irq_bus_words(dev))
                for (const raise_at &q : *raise)
                    if ((q.bus_high && (bus[bus_irq_ack] & (1u << (q.bus_line - 1)))) ||
                        (q.nmi_low && bus[bus_irq_nmi_ack]))
                        bus[bus_irq_vector] = (q.entry & 0xff) >> 1;
        dev_step_cycle(dev);
        // The instruction-level step entered the stack error's vector and
        // the cycle model restarted there: the first word's completion is
        // the entry (a program passing through that address on its own is
        // none).
        if (stack_entries) {
            const cycle_ctx *c = ctx_of(dev);
            if (c->stack_step & stack_step_entered) {
                stack_owed = true;
                stack_at = (compared_word(c, reg_vba) + stack_error_vector) & 0xffff;
            }
        }
        if (dbg->hist_count != seen) {
            seen = dbg->hist_count;
            r.bounds.push_back(take_boundary(dev, cycle));
            r.timing.done_cycles.push_back(int(dev_states[dev]->cycle_count));
            r.timing.retired.push_back(r.bounds.back().pc);
            r.timing.words.push_back(r.bounds.back().w1);
            r.timing.next_words.push_back(r.bounds.back().w2);
            if (stack_owed && r.bounds.size() > 1 && r.bounds.back().pc == stack_at) {
                stack_entries->push_back(int(r.bounds.size()) - 2);
                stack_owed = false;
                if (stack_words) {
                    count += 2;
                    max_cycles += 2 * cycles_per_insn;
                }
            }
            for (size_t k = 0; raise && k < raise->size(); k++) {
                raise_at &q = (*raise)[k];
                if (q.bus_high && r.bounds.back().pc == q.entry) {
                    drive_bus_line(dev, q.bus_line - 1, q.entry, false);
                    q.bus_high = false;
                }
                if (q.nmi_low && r.bounds.back().pc == q.entry) {
                    if (uint32_t *bus = irq_bus_words(dev)) {
                        pipe_irq_bus_touch();
                        bus[bus_irq_nmi] = 1;
                    }
                    q.nmi_low = false;
                }
                if (q.clear_at_entry && q.done && r.bounds.back().pc == q.entry) {
                    ctx_of(dev)->irq_pend_a &= ~q.pend_a;
                    q.clear_at_entry = false;
                }
                if (!q.lines_high || r.bounds.back().pc != q.entry) continue;
                dev_pin_cur(dev_states[dev], pin_group_mirqn).levels &= ~q.bare_lines;
                if (q.bare_nmi) dev_pin_cur(dev_states[dev], pin_group_core_bnd).levels &= ~0x20u;
                q.lines_high = false;
            }
            for (size_t k = 0; edits && k < edits->size(); k++)
                if ((*edits)[k].after == int(r.bounds.size()))
                    dev_reg_write(dev, 0, (*edits)[k].reg, (*edits)[k].value);
        }
    }
    r.timed_out = int(r.bounds.size()) < count;
    return r;
}

void fill_data(uint32_t seed, uint32_t base) {
    uint32_t v = seed * 0x9e3779b9u + 0x12345;
    for (int32_t space : {space_x, space_y}) {
        for (uint32_t a = 0; a < diff_data_words; a++) {
            v = v * 1103515245u + 12345u;
            uint32_t w = (v >> 4) & 0xffffff;
            core_mem_write(space, base + a, &w);
        }
    }
}

std::string hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "$%06" PRIx32, v);
    return b;
}

std::string reads_text(const std::vector<model_read> &reads) {
    if (reads.empty()) return "none";
    std::string s;
    for (const model_read &r : reads) {
        if (!s.empty()) s += " ";
        s += std::string(r.space == space_x ? "x:" : r.space == space_y ? "y:" : "p:") +
             hex(r.addr) + "=" + hex(r.value);
    }
    return s;
}

void compare_bounds(const device_run &fast, const device_run &model, diff_result &out, bool shown_pc) {
    const size_t n = std::min(fast.bounds.size(), model.bounds.size());
    for (size_t k = 0; k < n; k++) {
        const boundary &a = fast.bounds[k], &b = model.bounds[k];
        std::string at = "instruction " + std::to_string(k) + " at " + hex(a.pc) + ": ";
        if (a.pc != b.pc || a.w1 != b.w1 || a.w2 != b.w2)
            out.differences.push_back(at + "executed " + hex(b.pc) + " " + hex(b.w1) + " " +
                                      hex(b.w2) + ", fast mode " + hex(a.w1) + " " + hex(a.w2));
        if (a.illegal != b.illegal)
            out.differences.push_back(at + (b.illegal ? "an illegal opcode at pc " : "no illegal opcode at pc ") +
                                      hex(b.shown_pc));
        if (shown_pc && (a.shown_pc & 0xffff) != (b.shown_pc & 0xffff))
            out.differences.push_back(at + "shown pc " + hex(b.shown_pc) + ", fast mode " + hex(a.shown_pc));
        if (a.insn_count - fast.bounds[0].insn_count != b.insn_count - model.bounds[0].insn_count)
            out.differences.push_back(at + "instruction counter");
        for (int i = 0; i < compared_count; i++)
            if (a.regs[i] != b.regs[i])
                out.differences.push_back(at + reg_name(compared_regs[i]) + " " + hex(b.regs[i]) +
                                          ", fast mode " + hex(a.regs[i]));
        for (int s = 0; s < 16; s++)
            if (a.ssh[s] != b.ssh[s] || a.ssl[s] != b.ssl[s])
                out.differences.push_back(at + "system stack entry " + std::to_string(s));
        if (a.reads != b.reads)
            out.differences.push_back(at + "reads " + reads_text(b.reads) + ", fast mode " +
                                      reads_text(a.reads));
        if (!b.unanswered.empty())
            out.differences.push_back(at + "reads the pipeline had not made (answered 0) " +
                                      reads_text(b.unanswered));
    }
}

// Memory at the end: data and program words of the device's spaces.
void compare_memory(diff_result &out, const diff_program &p) {
    struct span {
        int32_t space;
        const char *name;
        uint32_t start, end;
    };
    const span spans[] = {{space_x, "x", 0, 0x400},
                          {space_y, "y", 0, 0x400},
                          {space_p, "p", 0, 0x200},
                          {space_x, "x", p.data_base, p.data_base + 0x400},
                          {space_y, "y", p.data_base, p.data_base + 0x400},
                          {space_p, "p", p.origin & ~0xffu, (p.origin & ~0xffu) + 0x200}};
    for (const span &s : spans) {
        int reported = 0;
        for (uint32_t a = s.start; a < s.end; a++) {
            uint32_t w[2][2] = {};
            for (int dev : {0, 1}) {
                dev_make_current(dev);
                core_mem_read(s.space, a, w[dev]);
            }
            if (w[0][0] != w[1][0] && reported++ < 4)
                out.differences.push_back(std::string("memory ") + s.name + ":" + hex(a) + " " +
                                          hex(w[1][0]) + ", fast mode " + hex(w[0][0]));
        }
    }
}

// The pipeline's register file after the drain, against the registers.
void compare_drained(diff_result &out) {
    dev_make_current(1);
    cycle_ctx *c = ctx_of(1);
    // Bound again: fast mode may have run after it.
    cycle_ctx_bind_blocks(c, dev_states[1]->reg_blocks[0], dev_states[1]->reg_blocks[1]);
    auto copy = std::make_unique<cycle_ctx>();
    *copy = *c;
    core_copy_shadow_regs(cycle_ctx_side(c), copy.get(), 1);
    for (int reg : compared_regs) {
        const uint32_t core = compared_word(c, reg), side = compared_word(copy.get(), reg);
        if (core != side)
            out.drained.push_back(std::string("drained pipeline register ") + reg_name(reg) + " " +
                                  hex(side) + ", registers " + hex(core));
    }
    for (int s = 0; s < 16; s++)
        if (c->ssh_stack[s] != copy->ssh_stack[s] || c->ssl_stack[s] != copy->ssl_stack[s])
            out.drained.push_back("drained pipeline stack entry " + std::to_string(s) + " " +
                                  hex(copy->ssh_stack[s]) + ":" + hex(copy->ssl_stack[s]) +
                                  ", registers " + hex(c->ssh_stack[s]) + ":" + hex(c->ssl_stack[s]));
}

// The files through which a device shows its memory writes (X and Y, in
// order) and its stall reports (stamped with the cycle).
struct output_files {
    std::filesystem::path dir;
    explicit output_files(int dev) {
        dir = std::filesystem::temp_directory_path() /
              ("diff_" + std::to_string(getpid()) + "_" + std::to_string(dev));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~output_files() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void open(int dev) const {
        snprintf(dev_states[dev]->work_dir, sizeof dev_states[dev]->work_dir, "%s", dir.c_str());
        dev_select(dev);
        cmd_run_line(dev, "output x:$0..$ffff xw -rh");
        cmd_run_line(dev, "output y:$0..$ffff yw -rh");
        // A ROM row of program memory on some types: its writes are only
        // notified.
        cmd_run_line(dev, "output p:$200..$3ff pw -rh");
        cmd_run_line(dev, "output t ehistory ev");
        dev_make_current(dev);
    }
    void close(int dev) const {
        dev_select(dev);
        cmd_run_line(dev, "output off");
    }
    std::string read(const char *name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stall reports: "<cycle> *** <word>" lines.
    std::vector<std::pair<uint32_t, std::string>> reports() const {
        std::vector<std::pair<uint32_t, std::string>> out;
        std::istringstream in(read("ev.tio"));
        std::string line;
        while (std::getline(in, line)) {
            size_t at = line.find(" *** ");
            if (at == std::string::npos) continue;
            out.emplace_back(uint32_t(std::stoul(line.substr(0, at))), line.substr(at + 5));
        }
        return out;
    }
};

bool load_program(const diff_program &p, std::vector<uint32_t> *words, diff_result &out) {
    uint32_t at = p.origin;
    if (p.lines.empty()) {
        *words = p.words;
    } else {
        for (const std::string &line : p.lines) {
            asm_assemble_line(line.c_str(), at);
            if (asm_result.status <= 0) {
                out.differences.push_back("cannot assemble \"" + line +
                                          "\": " + (asm_result.message ? asm_result.message : ""));
                return false;
            }
            words->push_back(asm_result.word0);
            if (asm_result.status > 1) words->push_back(asm_result.word1);
            at += uint32_t(asm_result.status);
        }
    }
    return true;
}

// The program's words and the words of its further code parts; false (with
// the message in `out`) when a line does not assemble.
using code_parts = std::vector<std::pair<uint32_t, std::vector<uint32_t>>>;
bool load_with_parts(const diff_program &p, std::vector<uint32_t> *words, code_parts *code, diff_result &out) {
    if (!load_program(p, words, out)) return false;
    for (const auto &[at, lines] : p.code) {
        diff_program part;
        part.lines = lines;
        part.origin = at;
        code->emplace_back(at, std::vector<uint32_t>());
        if (!load_program(part, &code->back().second, out)) return false;
    }
    return true;
}

// How many instructions the words hold (a two-word form counts once).
int count_instructions(const diff_program &p, const std::vector<uint32_t> &words) {
    if (!p.lines.empty()) return int(p.lines.size());
    int count = 0;
    for (size_t k = 0; k < words.size(); k++, count++) {
        decoded_insn d{};
        d.opcode = int32_t(words[k]);
        d.ext_word = k + 1 < words.size() ? int32_t(words[k + 1]) : 0;
        uint32_t illegal = 0;
        core_decode_insn(d, 0x300, 0, &illegal);
        if (d.flags & insn_flag_two_word) k++;
    }
    return count;
}

} // namespace

std::string diff_result::text() const {
    std::vector<std::string> all = differences;
    all.insert(all.end(), drained.begin(), drained.end());
    std::string s;
    const size_t shown = getenv("DSP_DIFF_ALL") ? all.size() : 12;
    for (size_t i = 0; i < all.size() && i < shown; i++)
        s += all[i] + "\n";
    if (all.size() > shown) s += "... " + std::to_string(all.size() - shown) + " more\n";
    return s;
}

int diff_fast_path(const char *type, const diff_program &p, uint32_t end, int max_cycles) {
    diff_result scratch;
    std::vector<uint32_t> words;
    code_parts code;
    if (!load_with_parts(p, &words, &code, scratch)) return -1;
    dev_delete_all();
    headless_install(false);
    gui_active = 0;
    quit_on_error = 0;
    if (dev_create(0, type) != 1) return -1;
    dev_make_current(0);
    dev_states[0]->sim->fast_mode = 1;
    dev_states[0]->sim->unified = p.unified;
    core_mem_write_words(space_p, p.origin, uint32_t(words.size()), words.data());
    for (const auto &[at, part] : code)
        core_mem_write_words(space_p, at, uint32_t(part.size()), part.data());
    fill_data(p.data_seed, p.data_base);
    for (const diff_reg &r : p.regs)
        dev_reg_write(0, 0, r.reg, r.value);
    uint32_t pc[3] = {p.origin, 0, 0};
    dev_reg_write(0, 0, reg_pc, pc);
    const dev_debug *dbg = dev_debugs[0];
    auto seen = dbg->hist_count;
    int done = 0, found = -1;
    for (int cycle = 0; cycle < max_cycles && found < 0; cycle++) {
        // (the stack error's vector words are the harness's to add: diff_run
        // runs on for them at each entry; the step raises no stack error
        // here, its edge standing as if the error were on)
        ctx_of(0)->irq_pend_a &= ~stack_error_bit;
        ctx_of(0)->stack_step |= stack_step_seen;
        dev_step_cycle(0);
        if (dbg->hist_count == seen) continue;
        seen = dbg->hist_count;
        done++;
        if ((dbg->hist[dbg->hist_index][0] & 0xffff) == (end & 0xffff)) found = done;
    }
    dev_delete_all();
    return found;
}

diff_result diff_run(const char *type, const diff_program &p) {
    diff_result out;
    std::vector<uint32_t> words;
    code_parts code;
    if (!load_with_parts(p, &words, &code, out)) return out;
    for (int k = 0; k < diff_drain_nops; k++)
        words.push_back(0);
    const int count =
        p.path ? p.path : count_instructions(p, words) + (p.lines.empty() ? 0 : diff_drain_nops);

    dev_delete_all();
    headless_install(false);
    gui_active = 0;
    quit_on_error = 0;
    const output_files files[2] = {output_files(0), output_files(1)};
    scripted.acks[0] = scripted.acks[1] = 0;
    bool group_requests = false;
    for (const diff_irq &q : p.irqs)
        group_requests = group_requests || q.group_vector || q.bus_nmi;
    for (int dev : {0, 1}) {
        if (dev_create(dev, type) != 1) {
            out.differences.push_back(std::string("cannot create a ") + type);
            return out;
        }
        if (group_requests) {
            dev_make_current(dev);
            const dev_type *copy = dev == 0 ? script_first_group(cur_dev_type) : &scripted.type;
            if (!copy) {
                out.differences.push_back(std::string("no register group of ") + type + " takes requests");
                dev_delete_all();
                return out;
            }
            dev_states[dev]->type_override = copy;
        }
        dev_make_current(dev);
        dev_states[dev]->sim->fast_mode = dev == 0 ? 1 : 0;
        // The unified mode first, so that the program and the data land in
        // the stores the run reads.
        dev_states[dev]->sim->unified = p.unified;
        core_mem_write_words(space_p, p.origin, uint32_t(words.size()), words.data());
        for (const auto &[at, part] : code)
            core_mem_write_words(space_p, at, uint32_t(part.size()), part.data());
        // What follows the program runs on as nops.
        fill_data(p.data_seed, p.data_base);
        for (const diff_reg &r : p.regs)
            dev_reg_write(dev, 0, r.reg, r.value);
        uint32_t pc[3] = {p.origin, 0, 0};
        dev_reg_write(dev, 0, reg_pc, pc);
        dev_debugs[dev]->default_radix = 3;
        files[dev].open(dev);
    }
    const int max_cycles = p.cycles_per_insn * (count + 1);
    // The cycle model first: where it entered each request's vector says
    // where fast mode is to take it.
    std::vector<raise_at> model_raise, fast_raise;
    for (const diff_irq &q : p.irqs)
        model_raise.push_back({q.model_raises ? 0 : q.pend_a, q.cycle, -1, false, q.pins_low, q.pend_b, q.group_vector, q.bare_lines,
                               (compared_word(ctx_of(1), reg_vba) + q.vector) & 0xffff});
    for (size_t k = 0; k < p.irqs.size(); k++) {
        model_raise[k].bus_line = p.irqs[k].bus_line;
        model_raise[k].bus_nmi = p.irqs[k].bus_nmi;
        model_raise[k].bare_nmi = p.irqs[k].bare_nmi;
    }
    std::vector<int> raised_after(p.irqs.size(), 0);
    std::vector<int> model_raised(p.irqs.size(), -1), fast_raised(p.irqs.size(), -1);
    // The program's path holds no stack-error vector unless it names that
    // request itself: the runs go on for the words of each entry.
    bool stack_named = false;
    for (const diff_irq &q : p.irqs)
        stack_named = stack_named || (q.pend_a & stack_error_bit);
    device_run model = run_device(1, count, max_cycles, &model_raise, &raised_after, &p.edits, &model_raised, 0,
                                  &out.stack_error_entries, !stack_named);
    const uint32_t vba = compared_word(ctx_of(1), reg_vba);
    for (size_t k = 0; k < p.irqs.size(); k++) {
        const uint32_t entry = (vba + p.irqs[k].vector) & 0xffff;
        int at = -1;
        for (size_t j = size_t(raised_after[k]); j < model.bounds.size() && at < 0; j++)
            if (j > 0 && model.bounds[j].pc == entry) at = int(j) - 1;
        out.irq_entries.push_back(at);
        // A request the cycle model met frozen in stop or wait: fast mode
        // runs that instruction again each turn it waits, so it gets the
        // request before its first turn, which the cycle model had completed.
        int after = at >= 0 ? at : p.irqs[k].unentered_after >= 0 ? p.irqs[k].unentered_after : raised_after[k];
        const size_t last = size_t(after) - 1;
        if (at < 0 && after > 0 && last < model.bounds.size() && (model.bounds[last].w1 & 0xffffae) == 0x86)
            after--;
        fast_raise.push_back({p.irqs[k].pend_a, 0, after, false, p.irqs[k].pins_low, p.irqs[k].pend_b,
                              p.irqs[k].group_vector, p.irqs[k].bare_lines, entry});
        fast_raise.back().bus_line = p.irqs[k].bus_line;
        fast_raise.back().bus_nmi = p.irqs[k].bus_nmi;
        fast_raise.back().bare_nmi = p.irqs[k].bare_nmi;
        fast_raise.back().nmi_vector = p.irqs[k].vector;
        // Fast mode takes no core exception from the pending word by
        // itself: the request falls once its vector has been entered.
        fast_raise.back().clear_at_entry = p.irqs[k].model_raises;
    }
    // The stack error: both models enter its vector by themselves, right
    // behind the instruction that pushed past the top or pulled from the
    // empty stack (or the first boundary after it that allows an entry);
    // the runs go on for the vector's two words at each entry.
    fast_raised.resize(fast_raise.size(), -1);
    const int stack_words = stack_named ? 0 : 2 * int(out.stack_error_entries.size());
    device_run fast = run_device(0, count + stack_words, max_cycles + stack_words * p.cycles_per_insn,
                                 &fast_raise, nullptr, &p.edits, &fast_raised, stack_named ? stack_error_bit : 0);
    // The cycles from each request to the completion of its vector's first
    // word, in both models.
    for (size_t k = 0; k < p.irqs.size(); k++) {
        const size_t first = size_t(out.irq_entries[k] + 1);
        const bool entered = out.irq_entries[k] >= 0;
        auto cycles = [&](const device_run &run, int raised) {
            if (!entered || raised < 0 || first >= run.timing.done_cycles.size()) return -1;
            return run.timing.done_cycles[first] - raised;
        };
        // (A request the cycle model raised itself has no raising cycle here.)
        const bool outside = !p.irqs[k].model_raises;
        out.irq_cycles_model.push_back(outside ? cycles(model, model_raised[k]) : -1);
        out.irq_cycles_fast.push_back(outside ? cycles(fast, fast_raised[k]) : -1);
    }
    if (fast.timed_out)
        out.differences.push_back("fast mode completed " + std::to_string(fast.bounds.size()) +
                                  " of " + std::to_string(count) + " instructions");
    if (model.timed_out)
        out.differences.push_back("the cycle model completed " +
                                  std::to_string(model.bounds.size()) + " of " +
                                  std::to_string(count) + " instructions");
    for (int dev : {0, 1})
        files[dev].close(dev);
    for (const char *name : {"xw.io", "yw.io", "pw.io"})
        if (files[0].read(name) != files[1].read(name))
            out.differences.push_back(std::string("memory writes of ") + name + ": " +
                                      files[1].read(name) + "fast mode: " + files[0].read(name));
    for (const auto &[cycle, word] : files[1].reports()) {
        model.timing.report_cycles.push_back(int(cycle));
        model.timing.report_words.push_back(word);
    }
    compare_bounds(fast, model, out, p.shown_pc);
    compare_memory(out, p);
    compare_drained(out);
    // (the stack-error vector words the runs went on for not counted)
    out.instructions = int(std::min(fast.bounds.size(), model.bounds.size())) - stack_words;
    out.timing = model.timing;
    out.timing.vector_behind = out.stack_error_entries;
    out.group_acks_fast = scripted.acks[0];
    out.group_acks_model = scripted.acks[1];
    dev_make_current(1);
    if (const uint32_t *bus = irq_bus_words(1)) {
        out.bus_lines_model = bus[bus_irq_lines];
        out.bus_ack_model = bus[bus_irq_ack];
        out.bus_nmi_ack_model = bus[bus_irq_nmi_ack];
    }
    for (int dev : {0, 1})
        if (dev_states[dev]) dev_states[dev]->type_override = nullptr;
    dev_delete_all();
    return out;
}

namespace {

// The program's instructions: its lines, or its words split at each
// instruction (a two-word form keeps its extension word).
std::vector<std::vector<uint32_t>> split_words(const std::vector<uint32_t> &words) {
    std::vector<std::vector<uint32_t>> out;
    for (size_t k = 0; k < words.size(); k++) {
        decoded_insn d{};
        d.opcode = int32_t(words[k]);
        d.ext_word = k + 1 < words.size() ? int32_t(words[k + 1]) : 0;
        uint32_t illegal = 0;
        core_decode_insn(d, 0x300, 0, &illegal);
        std::vector<uint32_t> one = {words[k]};
        if ((d.flags & insn_flag_two_word) && k + 1 < words.size()) one.push_back(words[++k]);
        out.push_back(std::move(one));
    }
    return out;
}

} // namespace

diff_program diff_shrink(const char *type, const diff_program &p,
                         const std::function<bool(const diff_result &)> &fails) {
    diff_program best = p;
    if (p.path) return best; // a program with jumps keeps its path
    bool smaller = true;
    while (smaller) {
        smaller = false;
        if (!best.lines.empty()) {
            for (size_t k = 0; k < best.lines.size() && best.lines.size() > 1; k++) {
                diff_program t = best;
                t.lines.erase(t.lines.begin() + long(k));
                if (fails(diff_run(type, t))) {
                    best = std::move(t);
                    smaller = true;
                    k--;
                }
            }
        } else {
            std::vector<std::vector<uint32_t>> insns = split_words(best.words);
            for (size_t k = 0; k < insns.size() && insns.size() > 1; k++) {
                std::vector<std::vector<uint32_t>> less = insns;
                less.erase(less.begin() + long(k));
                diff_program t = best;
                t.words.clear();
                for (const auto &in : less)
                    t.words.insert(t.words.end(), in.begin(), in.end());
                if (fails(diff_run(type, t))) {
                    best = std::move(t);
                    insns = std::move(less);
                    smaller = true;
                    k--;
                }
            }
        }
    }
    return best;
}

std::string diff_program_text(const diff_program &p) {
    std::string s;
    for (const diff_reg &r : p.regs) {
        char b[64];
        snprintf(b, sizeof b, "  reg %d = $%06" PRIx32 " $%06" PRIx32 " $%06" PRIx32 "\n", r.reg,
                 r.value[0], r.value[1], r.value[2]);
        s += b;
    }
    if (!p.lines.empty()) {
        for (const std::string &l : p.lines)
            s += "  " + l + "\n";
        return s;
    }
    for (const std::vector<uint32_t> &in : split_words(p.words)) {
        const uint32_t w[2] = {in[0], in.size() > 1 ? in[1] : 0};
        char text[dis_text_max + 1] = {};
        dis_disassemble(w, text, 0x300, 0, nullptr);
        char b[dis_text_max + 40];
        if (in.size() > 1)
            snprintf(b, sizeof b, "  $%06" PRIx32 " $%06" PRIx32 "  %s\n", w[0], w[1], text);
        else
            snprintf(b, sizeof b, "  $%06" PRIx32 "          %s\n", w[0], text);
        s += b;
    }
    return s;
}
