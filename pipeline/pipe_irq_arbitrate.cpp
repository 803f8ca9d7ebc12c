// Interrupt arbitration: the core's own sources (exceptions, irqa-irqd, the
// derivative's extra lines), the register groups' requests through their
// irq_pending slots and the pin-level bus, compared by level; then the sr
// mask decides whether the best is taken.  The bare core takes requests
// from its boundary pins instead.
#include "pipeline/sim_mode.h"
#include "core/core_reg.h"
#include "core/core_regs.h"
#include "kernel/device.h"
#include "kernel/pin_park.h"
#include "pipeline/pipe_irq.h"

namespace {

constexpr uint32_t iprc_edge(int i) {
    return 0x4u << (3 * i);
}

bool has_dev_lines(uint32_t deriv) {
    return deriv == deriv_g || deriv == deriv_h;
}

// Vector of stage-3 source i, 0 when the source has none.
uint32_t source_vector(uint32_t deriv, int i) {
    if (i <= 3) return 0x10 + 2 * uint32_t(i);
    if (has_dev_lines(deriv)) {
        if (i <= 7) return 0x20 + 2 * uint32_t(i - 4);
        if (i <= 19) return 0x28 + 2 * uint32_t(i - 8);
        return 0x62 + 2 * uint32_t(i - 20);
    }
    static constexpr uint32_t others[4] = {0x24, 0x64, 0x62, 0x60};
    return i <= 7 ? others[i - 4] : 0;
}

uint32_t source_latched(uint32_t iprc, int i) {
    return i >= 4 ? 1 : (iprc & iprc_edge(i)) ? 1 : 0;
}

// Stage 2: device lines of pending word B.  The last pending line wins,
// whatever its level; a disabled line (level 0) stays pending without
// hiding the lines below it.
uint32_t arbitrate_word_b(const cycle_ctx *ctx, uint32_t *vector, uint32_t *latched) {
    if (!(ctx->irq_pend_b & 0x7fffffu)) return 0; // no line of word B is pending
    uint32_t iprp = ctx->regs[reg_iprp];
    int line = -1;
    uint32_t level = 0;
    for (int k = 0; k <= 22; k++) {
        uint32_t lvl = k <= 4 ? iprp & 3 : (iprp >> 6) & 3;
        if ((ctx->irq_pend_b & (1u << k)) && lvl) line = k, level = lvl;
    }
    if (line < 0) return 0;
    *vector = line <= 4 ? 0x60 + 2 * uint32_t(line) : 0x70 + 2 * uint32_t(line - 5);
    // The bits of word B are latched edges: clear them on acknowledge.
    *latched = 1;
    return level;
}

// Stage 3: irqa-irqd and the derivative's further sources of word A.
uint32_t arbitrate_word_a(const cycle_ctx *ctx, uint32_t deriv, uint32_t *vector,
                          uint32_t *latched) {
    uint32_t iprc = ctx->regs[reg_iprc];
    uint32_t iprp = ctx->regs[reg_iprp];
    int last = has_dev_lines(deriv) ? 23 : 7;
    bool extra = deriv == deriv_q || has_dev_lines(deriv) || deriv == deriv_ijk || deriv == deriv_f;
    // Sources 4 and up request only when pending (and the type has them).
    if (!extra || !(ctx->irq_pend_a >> 12)) last = 3;
    uint32_t result = 0;
    int source = -1;
    // irqa-irqd: an edge-mode line requests while pending, a level-mode
    // line while its pin is low (irqd of dogwood-a has no level mode).
    uint32_t edge = 0;
    for (int i = 0; i <= 3; i++)
        if (iprc & iprc_edge(i)) edge |= 1u << i;
    uint32_t level_lines = deriv == deriv_a ? 0x7 : 0xf;
    uint32_t asking = (edge & (ctx->irq_pend_a >> 8)) | (~edge & level_lines & ~ctx->pin_levels);
    for (asking &= 0xf; asking; asking &= asking - 1) {
        int i = __builtin_ctz(asking);
        uint32_t lvl = ctx->irq_levels[i] & 3;
        if (edge & (1u << i)) {
            if (lvl > result) result = lvl, source = i;
        } else if (lvl) {
            // level mode: a low pin requests, without comparison; a
            // disabled pin (level 0) never cancels an earlier request
            result = lvl, source = i;
        }
    }
    for (int i = 4; i <= last; i++) {
        if (!(ctx->irq_pend_a & (0x100u << i))) continue;
        uint32_t lvl = 1;
        if (has_dev_lines(deriv)) lvl = i <= 19 ? (iprp >> 6) & 3 : iprp & 3;
        if (lvl > result) result = lvl, source = i;
    }
    if (result == 0) return 0;
    *vector = source_vector(deriv, source);
    *latched = source_latched(iprc, source);
    return result;
}

// The current half of a pin group, to read (pin_view) or to change
// (pin_cur); null when the device has no such group.
const pin_group *pin_view(int g) {
    const dev_state *st = cur_dev_state;
    if (!st || !dev_pins(st) || !cur_dev_type || g >= cur_dev_type->pin_group_count) return nullptr;
    return &dev_pins(st)[g].cur;
}
pin_group *pin_cur(int g) {
    return pin_view(g) ? &dev_pin_cur(cur_dev_state, g) : nullptr;
}

uint32_t *bus_words(int needed) {
    dev_state *st = cur_dev_state;
    const dev_type *type = cur_dev_type;
    if (!st || !type || !st->bus_pins || !dev_type_pin_iface_on(type) ||
        type->pin_iface->bus_words <= needed)
        return nullptr;
    return st->bus_pins;
}

// The bare core: mnmirq (level 4) before the lines mirqn0-11; lines 0-7
// take their iprp field as level, lines 8-11, which iprp (16 bits) has no
// field for, level 1; the higher level wins, the lower line on a tie.
[[gnu::noinline]] int arbitrate_bare_core(cycle_ctx *ctx, uint32_t *latched, uint32_t *level) {
    uint32_t iprp = ctx->regs[reg_iprp];
    const pin_group *bnd = pin_view(pin_group_core_bnd);
    const pin_group *req = pin_view(pin_group_mirqn);
    uint32_t best = 0;
    int line = -1;
    if (bnd && (bnd->levels & 0x20)) {
        best = 4;
    } else if (req) {
        // Only the requesting lines, lowest first, so the lower line wins a tie.
        for (uint32_t lines = req->levels & 0xfff; lines; lines &= lines - 1) {
            int k = __builtin_ctz(lines);
            uint32_t lvl = k < 8 ? (iprp >> (2 * k)) & 3 : 1;
            if (lvl > best) best = lvl, line = k;
        }
    }
    *latched = 0;
    if (best == 0) {
        *level = 0;
        return 0;
    }
    ctx->arb_source = uint32_t(line);
    ctx->arb_level = best;
    // The vector is what the interrupt controller drives on vab, in words
    // of two.  The cycle model's stages load it when they fetch the vector;
    // the instruction-level step has no such stage and takes it here, or
    // it would enter at whatever vector the last interrupt or trap left.
    // The cycle model's stage takes it from vab at the vector take (0 here:
    // no exception's vector left behind).
    if (sim_runs_fast(cur_dev_state->sim)) {
        const pin_group *vab = pin_view(pin_group_vab);
        ctx->arb_vector = vab ? (vab->levels & 0xff) * 2 : 0;
    } else {
        ctx->arb_vector = 0;
    }
    if (pin_group *ack = pin_cur(pin_group_pivsse)) {
        ack->mode_b = 0xffffff;
        ack->mode_a = line >= 0 ? 1u << line : 0;
    }
    if (pin_group *b = pin_cur(pin_group_core_bnd)) {
        b->mode_b |= 0x100;
        if (best == 4)
            b->mode_a |= 0x100;
        else
            b->mode_a &= ~0x100u;
    }
    *level = best;
    return 1;
}

// The bare core's own exceptions (the stack error, the illegal
// instruction, trap): raised inside the core, not by a request pin, they
// go before every pin and enter their own vector, as on the other types.
constexpr uint32_t core_exceptions = 0x2 | 0x4 | 0x10;

[[gnu::noinline]] int take_bare_core_exception(cycle_ctx *ctx, uint32_t *latched, uint32_t *level) {
    const uint32_t exc = ctx->irq_pend_a;
    ctx->arb_vector = (exc & 0x2) ? 0x02 : (exc & 0x4) ? 0x04 : 0x08;
    ctx->arb_source = 0;
    ctx->arb_level = 3;
    *latched = 0;
    *level = 3;
    return 1;
}

struct arb_best {
    uint32_t level;
    uint32_t vector;
    int32_t source;
    uint32_t latched;
};

void arbitrate_groups(const cycle_ctx *ctx, arb_best &b) {
    const dev_type *type = cur_dev_type;
    dev_state *st = cur_dev_state;
    const dev_group_lists &lists = dev_group_lists_of(type);
    if (lists.requests_marked && !st->irq_groups) return;
    uint32_t iprp = ctx->regs[reg_iprp];
    bool any = false;
    for (int g : lists.requesting) {
        const reg_group &grp = type->groups[g];
        int32_t v = grp.ops->irq_pending(g);
        if (v < 0) continue;
        any = true;
        uint32_t lvl, vec;
        if (v & 0x40000000) {
            lvl = 4;
            vec = uint32_t(v) & 0xffffff;
        } else {
            lvl = (iprp & grp.prio_mask) >> (grp.prio_shift & 31);
            vec = uint32_t(v);
        }
        if (lvl > b.level) b = {lvl, vec, g, 0};
    }
    // No group asks: the marking groups set their bits again when one may.
    if (!any && lists.requests_marked) st->irq_groups = 0;
}

// Requests of the pin-level bus: in fast mode rising edges of device lines
// 0-2, in cycle-accurate simulation (fast_mode 0, whichever model steps
// the core) the bus's request words.
void arbitrate_pin_bus(const cycle_ctx *ctx, arb_best &b) {
    const dev_type *type = cur_dev_type;
    uint32_t deriv = type->deriv_bit;
    uint32_t iprp = ctx->regs[reg_iprp];
    const sim_control *sim = cur_dev_state->sim;
    if (!pipe_irq_bus_mode(sim)) {
        const pin_group_pair *pins = dev_pins(cur_dev_state);
        if (type->pin_group_count <= pin_group_dev_lines || !pins) return;
        const pin_group_pair &p = pins[pin_group_dev_lines];
        uint32_t rose = ~p.prev.levels & p.cur.levels;
        static constexpr uint32_t q_vec[3] = {0x70, 0x72, 0x28};
        static constexpr uint32_t gh_vec[3] = {0x1c, 0x1e, 0x4e};
        bool q = deriv == deriv_q;
        if (!q && !has_dev_lines(deriv)) return;
        for (int k = 0; k < 3; k++) {
            if (!(rose & (1u << k))) continue;
            uint32_t shift = q ? (k < 2 ? 8 : 10) : (k < 2 ? 12 : 14);
            uint32_t lvl = (iprp >> shift) & 3;
            // the first line with an edge replaces the best without
            // comparison, unless its level disables it
            if (lvl) b = {lvl, q ? q_vec[k] : gh_vec[k], -1, 0};
            return;
        }
        return;
    }
    uint32_t *bus = bus_words(bus_irq_nmi_ack);
    if (!bus) return;
    // The step's acknowledge strobe has stood for a cycle: released.
    if (sim_runs_fast(sim) && bus[bus_irq_ack_strobe]) {
        pipe_irq_bus_touch();
        bus[bus_irq_ack_strobe] = 0;
    }
    int line = -1;
    if (bus[bus_irq_nmi] == 0) {
        b.level = 4;
        b.source = -1;
    } else {
        for (int k = 0; k < 12; k++) {
            if (bus[bus_irq_lines] & (1u << k)) continue;
            uint32_t lvl = (iprp >> (2 * k)) & 3;
            if (lvl > b.level) {
                b.level = lvl;
                b.source = -1;
                b.latched = 0;
                line = k;
            }
        }
    }
    if (b.level == 0) return;
    bus[bus_irq_ack] = 0;
    if (b.level == 4) {
        bus[bus_irq_nmi_ack] = 1;
    } else {
        if (line >= 0) bus[bus_irq_ack] |= 1u << line;
        bus[bus_irq_nmi_ack] = 0;
    }
}

} // namespace

uint32_t pipe_arbitrate_core(cycle_ctx *ctx, uint32_t *vector, uint32_t *latched) {
    uint32_t deriv = cur_dev_type ? cur_dev_type->deriv_bit : deriv_a;
    uint32_t exc = ctx->irq_pend_a;
    if (exc & (0x2 | 0x4 | 0x10)) {
        *vector = (exc & 0x2) ? 0x02 : (exc & 0x4) ? 0x04 : 0x08;
        *latched = 0;
        return 4;
    }
    if (deriv == deriv_ijk || deriv == deriv_f)
        if (uint32_t lvl = arbitrate_word_b(ctx, vector, latched)) return lvl;
    return arbitrate_word_a(ctx, deriv, vector, latched);
}

namespace {

// True when the core's own sources request nothing, as pipe_arbitrate_core
// would find: no exception, no pending edge or further source, no
// level-mode line low, nothing in word B.
bool core_quiet(const cycle_ctx *ctx, uint32_t deriv) {
    return pipe_core_sources_quiet(ctx, pipe_irq_level_lines(deriv), pipe_irq_word_b_lines(deriv));
}

// No register group can be asking: none can request, or every one marks
// its requests and no mark is set.
inline bool groups_quiet(const dev_group_lists &lists) {
    return lists.requesting.empty() || (lists.requests_marked && !cur_dev_state->irq_groups);
}

// The bare core while mnmirq and mirqn0-11 are all high: no request.
bool bare_core_quiet() {
    const dev_state *st = cur_dev_state;
    const pin_group_pair *pins = dev_pins(st);
    int n = pins ? cur_dev_type->pin_group_count : 0;
    if (n > pin_group_core_bnd && (pins[pin_group_core_bnd].cur.levels & 0x20)) return false;
    return n <= pin_group_mirqn || !(pins[pin_group_mirqn].cur.levels & 0xfff);
}

// The vector cycle of a request that came over the pin-level bus, where
// the instruction-level step stands in for the cycle model in cycle-
// accurate simulation.  The step that finds the request the winner raises
// the vector strobe (word 20) beside the acknowledge select that the
// arbitration has set in word 23, and takes nothing yet; the clock edges
// that follow let the requesting model drive its vector number onto word
// 22, and the next step takes the interrupt at twice that number (the
// acknowledge strobe, word 21, goes out with it: pipe_ack_irq).  A step
// that finds the request gone or beaten lowers the strobe again.  The
// strobes live in the bus record, which a state file does not hold: a
// state loaded between the two steps runs its vector cycle again, one
// loaded right after the taking step loses the acknowledge, so that the
// request, still standing, is taken once more.
void vector_cycle_drop() {
    const sim_control *sim = cur_dev_state->sim;
    if (!sim_runs_fast(sim) || !pipe_irq_bus_mode(sim)) return;
    uint32_t *bus = bus_words(bus_irq_nmi_ack);
    if (!bus || !bus[bus_irq_vector_strobe]) return;
    pipe_irq_bus_touch();
    bus[bus_irq_vector_strobe] = 0;
}

bool vector_cycle_done(arb_best &b) {
    uint32_t *bus = bus_words(bus_irq_nmi_ack);
    if (!bus) return false;
    pipe_irq_bus_touch();
    if (!bus[bus_irq_vector_strobe]) {
        bus[bus_irq_vector_strobe] = 1;
        return false;
    }
    bus[bus_irq_vector_strobe] = 0;
    b.vector = (bus[bus_irq_vector] & 0x7f) * 2;
    return true;
}

// The whole arbitration of a type other than the bare core.
[[gnu::noinline]] int arbitrate_device(cycle_ctx *ctx, const dev_type *type, uint32_t *latched,
                                       uint32_t *level) {
    arb_best b{0, 0, 0, 0};
    b.level = pipe_arbitrate_core(ctx, &b.vector, &b.latched);
    arbitrate_groups(ctx, b);
    if (dev_type_pin_iface_on(type)) arbitrate_pin_bus(ctx, b);

    *latched = b.latched;
    if (b.level == 0) {
        vector_cycle_drop();
        *level = 0;
        return 0;
    }
    const sim_control *sim = cur_dev_state->sim;
    const cycle_side *side = cycle_ctx_side(ctx);
    uint32_t sr = (!sim_runs_fast(sim) && side) ? side->regs[reg_sr] : ctx->regs[reg_sr];
    if (b.level <= ((sr >> 8) & 3)) {
        if (b.source == -1) vector_cycle_drop();
        return 0;
    }
    if (b.source == -1 && sim_runs_fast(sim) && pipe_irq_bus_mode(sim) && !vector_cycle_done(b))
        return 0;
    if (b.source != -1) vector_cycle_drop();
    uint32_t lvl = b.level > 3 ? 3 : b.level;
    ctx->arb_level = lvl;
    *level = lvl;
    ctx->arb_vector = b.vector;
    ctx->arb_source = uint32_t(b.source);
    return 1;
}

// Whether the pin-level bus asks nothing: in fast mode only a rising edge
// of the device lines asks (arbitrate_pin_bus).  The cycle model's bus
// words are always read.
bool pin_bus_quiet(const dev_type *type) {
    if (!dev_type_pin_iface_on(type)) return true;
    const sim_control *sim = cur_dev_state->sim;
    if (pipe_irq_bus_mode(sim)) {
        // A request line or a strobe left to release; in the cycle model
        // (whose phases read these words) only while its clock edges are
        // parked or run live, when the words stand as the last cycle left
        // them (core/core_pins.h).
        if (!sim_runs_fast(sim) && !cur_dev_state->edges.parked && !core_pins_edges_live(cur_dev_state)) return false;
        const uint32_t *bus = bus_words(bus_irq_nmi_ack);
        return !bus || ((bus[bus_irq_lines] & 0xfff) == 0xfff && bus[bus_irq_nmi] &&
                        !bus[bus_irq_vector_strobe] && !bus[bus_irq_ack_strobe]);
    }
    const pin_group_pair *pins = dev_pins(cur_dev_state);
    if (type->pin_group_count <= pin_group_dev_lines || !pins) return true;
    if (type->deriv_bit != deriv_q && !has_dev_lines(type->deriv_bit)) return true;
    const pin_group_pair &p = pins[pin_group_dev_lines];
    return !(~p.prev.levels & p.cur.levels & 7);
}

// A type other than the bare core whose own sources ask nothing: the
// groups and the pin bus are asked next.
[[gnu::noinline]] int arbitrate_core_quiet(cycle_ctx *ctx, const dev_type *type, uint32_t *latched,
                                           uint32_t *level) {
    if (!groups_quiet(dev_group_lists_of(type)) || !pin_bus_quiet(type))
        return arbitrate_device(ctx, type, latched, level);
    *latched = 0;
    *level = 0;
    return 0;
}

} // namespace

bool pipe_irq_quiet(const cycle_ctx *ctx) {
    const dev_type *type = cur_dev_type;
    if (!type || !cur_dev_state) return true;
    if (type->deriv_bit == deriv_core) return !(ctx->irq_pend_a & core_exceptions) && bare_core_quiet();
    if (!core_quiet(ctx, type->deriv_bit)) return false;
    return groups_quiet(dev_group_lists_of(type)) && pin_bus_quiet(type);
}

bool pipe_irq_quiet_or_disabled(const cycle_ctx *ctx) {
    const dev_type *type = cur_dev_type;
    if (!type || !cur_dev_state || type->deriv_bit == deriv_core) return pipe_irq_quiet(ctx);
    if (!core_quiet(ctx, type->deriv_bit) || !pin_bus_quiet(type)) return false;
    const dev_group_lists &lists = dev_group_lists_of(type);
    if (groups_quiet(lists)) return true;
    // A group asking at the level its priority field gives 0 never wins
    // (arbitrate_groups); a non-maskable one always may.
    const uint32_t iprp = ctx->regs[reg_iprp];
    for (int g : lists.requesting) {
        const reg_group &grp = type->groups[g];
        const int32_t v = grp.ops->irq_pending(g);
        if (v < 0) continue;
        if ((v & 0x40000000) || ((iprp & grp.prio_mask) >> (grp.prio_shift & 31)) != 0) return false;
    }
    return true;
}

int pipe_arbitrate_irq(cycle_ctx *ctx, uint32_t *latched, uint32_t *level) {
    // The step of the one-call cycle: the binding's facts tell which tests
    // can find a request (the first use ends the hand-over).  Only the
    // fast step's own arbitration comes here, and it reads neither *latched
    // nor *level, so the quiet answer leaves them as they are.
    if (ctx == core_cur.step_ctx) {
        core_cur.step_ctx = nullptr;
        bool quiet = false;
        if (core_cur.arb_kind == arb_core_only) {
            quiet = pipe_core_sources_quiet(ctx, core_cur.arb_level_lines, core_cur.arb_word_b);
        } else if (core_cur.arb_kind == arb_core_marked) {
            quiet = !cur_dev_state->irq_groups &&
                    pipe_core_sources_quiet(ctx, core_cur.arb_level_lines, core_cur.arb_word_b);
        } else if (core_cur.arb_kind == arb_pins_marked) {
            quiet = !cur_dev_state->irq_groups && pin_bus_quiet(cur_dev_type) &&
                    pipe_core_sources_quiet(ctx, core_cur.arb_level_lines, core_cur.arb_word_b);
        } else if (core_cur.arb_kind == arb_bare_pins) {
            const pin_group_pair *p = dev_pins(cur_dev_state);
            quiet = !(ctx->irq_pend_a & core_exceptions) &&
                    (!p || (!(p[pin_group_core_bnd].cur.levels & 0x20) &&
                            !(p[pin_group_mirqn].cur.levels & 0xfff)));
        }
        if (quiet) return 0;
    }
    const dev_type *type = cur_dev_type;
    if (!type || !cur_dev_state) return 0;
    if (type->deriv_bit == deriv_core) {
        if (ctx->irq_pend_a & core_exceptions) return take_bare_core_exception(ctx, latched, level);
        if (!bare_core_quiet()) return arbitrate_bare_core(ctx, latched, level);
        *latched = 0;
        *level = 0;
        return 0;
    }
    // Most instructions: no source of any stage asks.
    if (!core_quiet(ctx, type->deriv_bit)) return arbitrate_device(ctx, type, latched, level);
    // Found without a call, so that a quiet instruction saves no registers.
    const dev_group_lists *lists = dev_group_lists_kept(type);
    if (!lists || !groups_quiet(*lists) || !pin_bus_quiet(type))
        return arbitrate_core_quiet(ctx, type, latched, level);
    *latched = 0;
    *level = 0;
    return 0;
}
