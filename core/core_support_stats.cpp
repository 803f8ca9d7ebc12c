// Instruction statistics of the profiler: decoding an executed instruction
// into the profiler's record, the statistics kinds and groups, and the
// counting rules.
#include "core/core_support_stats.h"

#include <cstdio>

#include "kernel/core_support.h"
#include "core/core_reg.h"
#include "core/core_regs.h"
#include "core/insn_cond.h"
#include "core/insn_decode.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"

namespace {

// Turns an executed instruction into a prof_insn record and adds that record to counters by kind,
// operand form and parallel moves. core_stats_decode_at samples the status, reads and decodes the
// words, fills the operand slots and the move list, and sets the taken mark last; the counting and
// classifying functions then work from the finished record. Kinds and modes are folded by
// core_stats_kind and core_stats_mode before they index a counter, so variants of an instruction
// share one. Records with parallel moves point to one static list, so a record has to be counted
// before the next decode. The functions are handed out through core_insn_stats_ops.
constexpr const char *group_names[stats_group_count] = {
    "Multiplication", "Arithmetic/Logic", "Bit manipulation", "Bit field & Multi-bit shift",
    "Bit control",    "Control",          "Loop",             "Move source",
    "Move target",
};

// Indexed by the same group number as group_names, so an entry inserted in one table has to go in
// at the same place in the other.
constexpr const char *group_notes[stats_group_count] = {
    "(mac,mpy,macr,mpyr,dmac)",
    "(add,sub,and,or,eor,cmp)",
    "(bset,bclr,btst,bchg)",
    "(extract,extractu ,insert,asl,asr)",
    "(brset,brclr,bsclr,bsset,jclr,jset,jsclr,jsset)",
    "(jmp,jsr,jcc,jscc,bra,bsr,bcc,bscc)",
    "(do,dor)",
    "",
    "",
};

// One cell of the group by mode table of labels. The mode is the folded one from core_stats_mode,
// which is why the indirect forms have rows for mode 5 only.
struct form_label {
    int32_t group;
    int32_t mode;
    const char *text;
};
constexpr form_label form_labels[] = {
    {.group = stats_mul, .mode = 10, .text = "opcode reg,#n,acc"},
    {.group = stats_mul, .mode = 12, .text = "opcode reg1,reg2,acc"},
    {.group = stats_arith, .mode = 10, .text = "opcode immediate,acc"},
    {.group = stats_arith, .mode = 12, .text = "opcode reg,acc"},
    {.group = stats_bit, .mode = 5, .text = "opcode #n,s:indirect"},
    {.group = stats_bit, .mode = 9, .text = "opcode #n,s:absolute"},
    {.group = stats_bit, .mode = 12, .text = "opcode #n,reg"},
    {.group = stats_field, .mode = 10, .text = "opcode immediate,reg,acc"},
    {.group = stats_field, .mode = 12, .text = "opcode reg1,reg2,acc"},
    {.group = stats_bit_control, .mode = 5, .text = "opcode #n,s:indirect,label"},
    {.group = stats_bit_control, .mode = 9, .text = "opcode #n,s:absolute,label"},
    {.group = stats_bit_control, .mode = 12, .text = "opcode #n,reg,label"},
    {.group = stats_control, .mode = 5, .text = "opcode indirect"},
    {.group = stats_control, .mode = 9, .text = "opcode label"},
    {.group = stats_control, .mode = 12, .text = "opcode relative_label"},
    {.group = stats_control, .mode = 14, .text = "opcode relative_indirect"},
    {.group = stats_loop, .mode = 5, .text = "opcode s:indirect,label"},
    {.group = stats_loop, .mode = 9, .text = "opcode s:absolute,label"},
    {.group = stats_loop, .mode = 10, .text = "opcode immediate,label"},
    {.group = stats_loop, .mode = 12, .text = "opcode reg,label"},
    {.group = stats_move_src, .mode = 5, .text = "opcode s:indirect,dst"},
    {.group = stats_move_src, .mode = 9, .text = "opcode s:absolute,dst"},
    {.group = stats_move_src, .mode = 10, .text = "opcode immediate,dst"},
    {.group = stats_move_src, .mode = 12, .text = "opcode reg,dst"},
    {.group = stats_move_src, .mode = 13, .text = "opcode s:(Rn+absolute),dst"},
    {.group = stats_move_dst, .mode = 5, .text = "opcode src,s:indirect"},
    {.group = stats_move_dst, .mode = 9, .text = "opcode src,s:absolute"},
    {.group = stats_move_dst, .mode = 12, .text = "opcode src,reg"},
    {.group = stats_move_dst, .mode = 13, .text = "opcode src,s:(Rn+absolute)"},
};

// The jumps and calls that test a single bit. Their outcome depends on an operand and not on a
// condition code, so core_stats_is_conditional and core_stats_taken both treat them apart from
// cond.
bool is_bit_jump(int32_t k)
{
    return k == insn_jclr || k == insn_jsclr || k == insn_jset || k == insn_jsset ||
           k == insn_brclr || k == insn_bsclr || k == insn_brset || k == insn_bsset;
}

// The statistics group of a kind and the operand slot it counts, or -1.
int group_of(int32_t k, int *slot)
{
    // Expects a kind already folded by core_stats_kind: an immediate mac or mpy has no case here,
    // and the conditional jumps appear only under their stats_ values.
    switch (k) {
    case insn_bchg: case insn_bclr: case insn_bset: case insn_btst:
        *slot = 1;
        // Slot 0 holds the bit number, so the operand worth counting is in slot 1. The bit jumps
        // below follow the same layout.
        return stats_bit;
    case insn_do: case insn_dor:
        *slot = 0;
        return stats_loop;
    case insn_jmp: case insn_jsr: case insn_bra: case insn_bsr:
    case stats_jcc: case stats_jscc: case stats_bcc: case stats_bscc:
        *slot = 0;
        return stats_control;
    case insn_add: case insn_and: case insn_cmp: case insn_eor: case insn_or: case insn_sub:
        *slot = 0;
        return stats_arith;
    case insn_asl: case insn_asr: case insn_extract: case insn_extractu: case insn_insert:
        *slot = 0;
        return stats_field;
    case insn_dmac: case insn_mac: case insn_macr: case insn_mpy: case insn_mpyr:
        *slot = 1;
        // Slot 1 is the second factor, which separates the immediate form (mode 10) from the
        // register form (mode 12).
        return stats_mul;
    default:
        if (is_bit_jump(k)) {
            *slot = 1;
            return stats_bit_control;
        }
        // The slot is left unset here, so a caller must test the result before using it.
        return -1;
    }
}

void count_mode(prof_stats *s, int group, int32_t mode)
{
    // Each group owns stats_mode_count consecutive counters. Cell 0 is the group's total, raised
    // on every call, and the cell of the folded mode gives the breakdown.
    uint64_t *forms = &s->counter[pc_forms + stats_mode_count * group];
    forms[0]++;
    forms[core_stats_mode(mode)]++;
}

prof_operand to_slot(const insn_operand &o)
{
    prof_operand p{};
    p.mode = o.mode;
    p.reg = o.reg;
    p.value = o.value;
    p.space = o.space;
    return p;
}

bool same_operand(const prof_operand &a, const prof_operand &b)
{
    // True only for the same address expression used once in X and once in Y, with X in the first
    // pair. The reverse order does not match.
    return a.mode == b.mode && a.reg == b.reg && a.value == b.value && a.space == ops_x &&
           b.space == ops_y;
}

// The move list of the last decode.
prof_move_list stats_moves;

// The sr and omr for the decode: the values sampled as the instruction
// started, else the device's registers now.
void sample_status(int dev, uint32_t *sr, uint32_t *omr)
{
    const dev_debug *db = dev_debugs[dev];
    // After the instruction has run, sr and omr may already hold its results, so the values
    // sampled at its start are preferred.
    if (db && db->prof.sample_valid) {
        *sr = db->prof.start_sr;
        *omr = db->prof.start_omr;
        return;
    }
    // core_stats_status reads the current device, so dev is made current for the read. The four
    // pointers saved here are put back afterwards, so that the caller's current device does not
    // change.
    dev_state *st = cur_dev_state;
    dev_debug *cur_db = cur_dev_debug;
    const dev_type *type = cur_dev_type;
    const core_support *support = cur_core_support;
    dev_make_current(dev);
    prof_status now;
    core_stats_status(&now);
    *sr = now.word[status_sr];
    *omr = now.word[status_omr];
    cur_dev_state = st;
    cur_dev_debug = cur_db;
    cur_dev_type = type;
    cur_core_support = support;
}

} // namespace

const char *core_insn_kind_name(int32_t kind)
{
    // Kind 0 is answered here and does not use the name table.
    if (kind == 0)
        return "move";
    if (kind > 0 && kind < insn_kind_decoded_count)
        return insn_kind_names[kind];
    // The table has one extra entry at index insn_kind_decoded_count, so kinds from that value on
    // are found one place further along.
    if (kind >= insn_kind_decoded_count && kind < insn_kind_count)
        return insn_kind_names[kind + 1];
    // Negative kinds, such as the -1 of an illegal instruction, and kinds past the end have no
    // name.
    return nullptr;
}

const char *core_stats_kind_name(int32_t kind) { return core_insn_kind_name(kind); }

int32_t core_stats_kind(const prof_insn *insn)
{
    // The decoder gives a conditional jump the same kind as the plain one and differs only in
    // cond. The statistics split them into two kinds, while the immediate multiplies are merged
    // with the register ones.
    bool cond = insn->cond != cc_always;
    switch (insn->kind) {
    case insn_jmp: return cond ? int32_t{stats_jcc} : int32_t{insn_jmp};
    case insn_jsr: return cond ? int32_t{stats_jscc} : int32_t{insn_jsr};
    case insn_bra: return cond ? int32_t{stats_bcc} : int32_t{insn_bra};
    case insn_bsr: return cond ? int32_t{stats_bscc} : int32_t{insn_bsr};
    case insn_maci: return insn_mac;
    case insn_macri: return insn_macr;
    case insn_mpyi: return insn_mpy;
    case insn_mpyri: return insn_mpyr;
    default: return insn->kind;
    }
}

int32_t core_stats_mode(int32_t mode)
{
    // Modes 1 to 6 and 8 are counted together as indirect, under 5. Mode 7 stays 7 and mode 9
    // stays 9, while a negative or too large mode becomes 0, so the result can always index a row
    // of forms.
    if ((mode >= 1 && mode <= 6) || mode == 8)
        return 5;
    return mode >= 0 && mode < stats_mode_count ? mode : 0;
}

void core_stats_init_forms(const char *labels[stats_group_count][stats_mode_count])
{
    // Writes only the cells listed in form_labels. The others keep what the caller put there, so
    // the caller has to clear the table first.
    for (const form_label &f : form_labels)
        labels[f.group][f.mode] = f.text;
}

void core_stats_count_insn(prof_stats *s, const prof_insn *insn)
{
    int32_t k = core_stats_kind(insn);
    // Drops the -1 of an illegal instruction and keeps the kind within the counters.
    if (k < 0 || k >= stats_kind_count)
        return;
    int slot = 0;
    // A plain move has its source in slot 0 and its target in slot 1, and counts once in each move
    // group.
    if (k == 0) {
        count_mode(s, stats_move_src, insn->slot[0].mode);
        count_mode(s, stats_move_dst, insn->slot[1].mode);
    } else {
        int g = group_of(k, &slot);
        if (g >= 0)
            count_mode(s, g, insn->slot[slot].mode);
    }
    if (!insn->moves)
        return;
    // Parallel moves count in the move groups in addition to the operation's own group. One mac
    // with two moves adds one multiplication, two sources and two targets.
    for (int i = 0; i < insn->moves->count && i < 2; i++) {
        count_mode(s, stats_move_src, insn->moves->pair[i].src.mode);
        count_mode(s, stats_move_dst, insn->moves->pair[i].dst.mode);
    }
}

void core_stats_count_moves(prof_stats *s, const prof_insn *insn)
{
    int32_t k = core_stats_kind(insn);
    // The counters at pc_moves_allowed act as a flag for each kind: zero means that moves are not
    // counted for it.
    if (k < 0 || k >= stats_kind_count || s->counter[pc_moves_allowed + k] == 0)
        return;
    int n = insn->moves ? insn->moves->count : 0;
    if (n < 0 || n > 2)
        return;
    // Selects the column in pc_move_pairs: 0 for a plain move, 1 for any other kind.
    int op = k != 0;
    // Three rows of 200 counters, one row for each move count. Kind 7 with two moves lands at
    // offset 407. Kinds have to stay below 200, or the rows would overlap.
    s->counter[pc_dyn_moves + 200 * n + k]++;
    if (n == 1)
        s->counter[pc_move_pairs + op]++;
    if (n == 2) {
        s->counter[pc_move_pairs + 2 + op]++;
        const prof_move_pair &a = insn->moves->pair[0], &b = insn->moves->pair[1];
        // A subset of the two-move count: either both sources or both targets use the same address
        // expression in X and Y.
        if (same_operand(a.src, b.src) || same_operand(a.dst, b.dst))
            s->counter[pc_move_pairs + 4 + op]++;
    }
}

int core_stats_is_conditional(const prof_insn *insn)
{
    // Any kind with a condition counts, not just jumps.
    return insn->cond != cc_always || is_bit_jump(insn->kind);
}

int core_stats_is_call(const prof_insn *insn)
{
    // Tests the unfolded kind, so a conditional jsr or bsr is also reported as a call.
    int32_t k = insn->kind;
    return k == insn_jsclr || k == insn_jsr || k == insn_jsset || k == insn_bsr ||
           k == insn_bsclr || k == insn_bsset;
}

int core_stats_not_loop_or_wait(const prof_insn *insn)
{
    int32_t k = insn->kind;
    return !(k == insn_do || k == insn_doforever || k == insn_dor || k == insn_dorforever ||
             k == insn_rep || k == insn_stop || k == insn_wait);
}

int core_stats_is_return(const prof_insn *insn)
{
    return insn->kind == insn_rti || insn->kind == insn_rts;
}

int core_stats_loop_kind(const prof_insn *insn)
{
    int32_t k = insn->kind;
    // 1 for the do forms, 2 for the dor forms. A rep gives 0, although core_stats_not_loop_or_wait
    // excludes it too.
    return k == insn_do || k == insn_doforever ? 1 : k == insn_dor || k == insn_dorforever ? 2 : 0;
}

const char *core_stats_disassemble(const prof_insn *insn)
{
    // Holds eight spaces, the text, and three bytes for CR, LF and the ending zero. The buffer is
    // static, so the next call overwrites the returned line.
    static char line[8 + dis_text_max + 3];
    uint32_t words[2] = {insn->opcode, insn->ext_word};
    char text[dis_text_max + 1];
    dis_disassemble(words, text, insn->sr, insn->omr, nullptr);
    snprintf(line, sizeof line, "        %s\r\n", text);
    return line;
}

void core_stats_decode_at(int dev, int32_t space, uint32_t addr, uint32_t next, prof_insn *insn)
{
    // Leaves the record untouched when the device is absent or not profiling, so the caller can't
    // tell from a result that nothing was decoded.
    if (dev < 0 || dev >= dev_max || !dev_states[dev] || !dev_debugs[dev] ||
        !dev_debugs[dev]->prof.enabled)
        return;
    const dev_state *st = dev_states[dev];
    const dev_type *type = dev_types[st->type_index];
    uint32_t sr, omr;
    sample_status(dev, &sr, &omr);
    insn->address = addr;
    insn->sr = sr;
    insn->omr = omr;

    uint32_t w[4] = {};
    uint32_t region_w = type->regions[dev_region_find_in(type, st, space, addr)].width;
    int first_p = type->space_map ? type->space_map[space_p] : -1;
    // Decides from the width flags of two regions, the one holding the address and the first P
    // region, whether instructions are kept in 16-bit pieces. Without a space map the plain path
    // is used.
    bool from16 = (region_w & 0x10000000) && first_p >= 0 &&
                  (type->regions[first_p].width & 0x4000000);
    uint32_t opcode, ext;
    if (from16) {
        for (uint32_t i = 0; i < 4; i++)
            dev_mem_read(dev, space, addr + i, &w[i]);
        // Low piece first: $4080 followed by $0008 gives the opcode $084080.
        opcode = (w[0] & 0xffff) | ((w[1] & 0xff) << 16);
        ext = (w[2] & 0xffff) | ((w[3] & 0x3) << 16);
    } else {
        dev_mem_read(dev, space, addr, &w[0]);
        dev_mem_read(dev, space, addr + 1, &w[1]);
        opcode = w[0];
        ext = w[1];
    }

    decoded_insn d{};
    d.opcode = static_cast<int32_t>(opcode);
    d.ext_word = static_cast<int32_t>(ext);
    uint32_t ill = 0;
    int legal = core_decode_insn_on(d, sr, omr, type->deriv_bit, &ill);
    // An illegal word is marked -1 only if execution also stayed at the same address. Otherwise
    // the decoder's kind is kept.
    insn->kind = !legal && next == addr ? -1 : d.kind;
    insn->cond = d.cond;
    insn->opcode = opcode;
    insn->ext_word = ext;

    uint32_t op = opcode & 0xffffff;
    // Sets the record's kind from the opcode bits alone. With $07 in the top byte, exactly one of
    // bits 14 and 7 set means movep, while both or neither means movem. d.kind is not changed, and
    // the operand handling below still goes by it.
    if ((op & 0xfe4080) == 0x084080 || (op & 0xfe40c0) == 0x084040 ||
        (op & 0xfe40c0) == 0x084000 || (op & 0xff4080) == 0x074000 ||
        (op & 0xff4080) == 0x070080 || (op & 0xff40a0) == 0x044080 ||
        (op & 0xff40a0) == 0x044020 || (op & 0xff8080) == 0x008000)
        insn->kind = stats_movep;
    else if ((op & 0xff00a0) == 0x0500a0 || (op & 0xff40a0) == 0x054020 ||
             (op & 0xff40a0) == 0x050020 || (op & 0xff40a0) == 0x0440a0)
        insn->kind = stats_movec;
    else if ((op & 0xff4080) == 0x074080 || (op & 0xff4080) == 0x070000)
        insn->kind = stats_movem;

    uint32_t f = 0;
    if (d.kind == insn_stop || d.kind == insn_wait)
        f |= pi_stop_wait;
    if (d.flags & insn_flag_two_word)
        f |= pi_two_words;
    if (d.form == insn_if)
        f |= pi_if;
    if (d.form == insn_ifu)
        f |= pi_ifu;
    if (d.sign == -1)
        f |= pi_negated;
    if (d.flags & insn_flag_uu)
        f |= pi_uu;
    if (d.flags & insn_flag_su)
        f |= pi_su_uu;
    if (d.flags & insn_flag_parallel)
        f |= pi_parallel;
    if (d.flags & insn_flag_alu)
        f |= pi_alu;
    if (d.flags & insn_flag_cache)
        f |= pi_cache;
    // Merged into the flags already in the record, so bits left from an earlier use stay set
    // unless the caller clears them. pi_two_words has to be in place before core_stats_taken is
    // called.
    insn->flags |= f;

    // Operand slots: the data-ALU operands, then the transfers.
    int last = -1;
    for (int i = 0; i < 4; i++) {
        insn->slot[i] = to_slot(d.alu_operand[i]);
        // Keeps the highest used index, not a count, so transfers added later go after any gap.
        if (d.alu_operand[i].mode != opm_none)
            last = i;
    }
    insn->moves = nullptr;
    if ((d.flags & insn_flag_parallel) && d.move_operand[0].mode != opm_none) {
        // The register transfer of a tcc belongs to the instruction itself, so it goes into slots
        // 2 and 3 and not into the move list.
        if (d.kind == insn_tcc) {
            insn->slot[2] = to_slot(d.move_operand[0]);
            insn->slot[3] = to_slot(d.move_operand[1]);
        } else {
            stats_moves = prof_move_list{};
            // Operands 0 and 1 form the first pair, 2 and 3 the second. A used operand 2 therefore
            // means two moves.
            stats_moves.count = d.move_operand[2].mode != opm_none ? 2 : 1;
            for (int i = 0; i < stats_moves.count; i++) {
                stats_moves.pair[i].src = to_slot(d.move_operand[2 * i]);
                stats_moves.pair[i].dst = to_slot(d.move_operand[2 * i + 1]);
            }
            insn->moves = &stats_moves;
        }
    } else if (!(d.flags & insn_flag_parallel)) {
        // With two data-ALU operands last is 1, so transfers fill slots 2 and 3. The test on last
        // stops the loop before it writes past slot 3.
        for (int i = 0; i < 4 && last < 3; i++)
            if (d.move_operand[i].mode != opm_none)
                insn->slot[++last] = to_slot(d.move_operand[i]);
    }

    // Adjusts label operands, so it has to run after the slots are filled. The loop end is in slot
    // 1 behind the count, or in slot 0 for the forever forms, which have no count.
    switch (d.kind) {
    case insn_do:
        insn->slot[1].value++;
        break;
    case insn_dor:
        insn->slot[1].value++;
        insn->slot[1].mode = stats_mode_relative;
        break;
    case insn_doforever:
        insn->slot[0].value++;
        break;
    case insn_dorforever:
        insn->slot[0].value++;
        insn->slot[0].mode = stats_mode_relative;
        break;
    case insn_lra:
        if (insn->slot[0].mode == opm_immediate)
            insn->slot[0].mode = stats_mode_relative;
        break;
    case insn_bra:
    case insn_bsr:
        // Only a label target becomes relative. A register target keeps its mode.
        if (insn->slot[0].mode == opm_absolute)
            insn->slot[0].mode = stats_mode_relative;
        break;
    case insn_brclr:
    case insn_bsclr:
    case insn_brset:
    case insn_bsset:
        // Slots 0 and 1 hold the bit number and the tested operand, so the label is in slot 2.
        insn->slot[2].mode = stats_mode_relative;
        break;
    default:
        break;
    }

    insn->taken = core_stats_taken(insn, sr, next);
    // A side effect outside the record: the device's profiler is told that a repeat has begun.
    if (d.kind == insn_rep)
        dev_debugs[dev]->prof.repeat.state = 1;
}

int core_stats_taken(const prof_insn *insn, uint32_t sr, uint32_t next)
{
    // The record does not hold the tested bit, so the outcome is read from where execution went. A
    // two-word jclr at $100 followed by $102 was not taken, and one followed by $200 was.
    if (is_bit_jump(insn->kind)) {
        uint32_t len = (insn->flags & pi_two_words) ? 2 : 1;
        if (next == insn->address + len)
            return 0;
    }
    // Instructions without a condition count as taken. For the others sr must be the value the
    // condition was tested against.
    return insn->cond == cc_always ? 1 : core_cc_true(sr, insn->cond);
}

void core_stats_status(prof_status *out)
{
    // The words are filled as one array, so the named indexes must match this order.
    static_assert(status_sr == 0 && status_omr == 1 && status_la == 2 && status_lc == 3);
    // On failure the whole record is zeroed, so no partly filled values reach the caller.
    if (!core_get_status_words(out->word))
        *out = prof_status{};
}

// Each entry is a function or table above, so a change to a signature here also has to fit
// insn_stats_ops.
const insn_stats_ops core_insn_stats_ops = {
    .group_count = stats_group_count,
    .kind_count = stats_kind_count,
    .group_names = group_names,
    .group_notes = group_notes,
    .stats_kind = core_stats_kind,
    .kind_name = core_stats_kind_name,
    .init_forms = core_stats_init_forms,
    .count_insn = core_stats_count_insn,
    .count_moves = core_stats_count_moves,
    .is_conditional = core_stats_is_conditional,
    .is_call = core_stats_is_call,
    .not_loop_or_wait = core_stats_not_loop_or_wait,
    .is_return = core_stats_is_return,
    .loop_kind = core_stats_loop_kind,
    .disassemble = core_stats_disassemble,
    .decode_at = core_stats_decode_at,
    .taken = core_stats_taken,
    .status = core_stats_status,
};
