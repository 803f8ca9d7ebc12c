// Instruction statistics of the profiler (`insn_stats_ops`): the core's
// view of an executed instruction as the profiler records it (`prof_insn`),
// the statistics kinds and groups, and the table of counting rules that
// fill the profile's counter table (`prof_stats`).  The core support
// record names a type's table; the core fills it in
// (core/core_support_stats.h), the profiler and the per-cycle driver call it.
#pragma once

#include <cstdint>

constexpr int stats_group_count = 9;
constexpr int stats_kind_count = 102;  // insn_kind 0-94 and 95 jcc ... 101 movep
constexpr int stats_mode_count = 16;

// Statistics kinds beyond the execution kinds.
enum stats_kind : int32_t {
    stats_jcc = 95,
    stats_jscc = 96,
    stats_bcc = 97,
    stats_bscc = 98,
    stats_movec = 99,
    stats_movem = 100,
    stats_movep = 101,
};

enum stats_group : int32_t {
    stats_mul = 0,
    stats_arith = 1,
    stats_bit = 2,
    stats_field = 3,
    stats_bit_control = 4,
    stats_control = 5,
    stats_loop = 6,
    stats_move_src = 7,
    stats_move_dst = 8,
};

// Operand mode of the statistics: the decoder's modes, plus 14 relative.
constexpr int32_t stats_mode_relative = 14;

// prof_insn flags.
enum prof_insn_flag : uint32_t {
    pi_stop_wait = 0x2,
    pi_two_words = 0x4,
    pi_if = 0x8,
    pi_ifu = 0x10,
    pi_negated = 0x20,
    pi_uu = 0x40,
    pi_su_uu = 0x80,
    pi_parallel = 0x100,
    pi_alu = 0x200,
    pi_cache = 0x400,
};

struct prof_operand {
    int32_t mode;
    int32_t reg;
    int32_t value;
    int32_t space;
    int32_t own[3];  // the profiler's own words
};

// One parallel transfer: its source and destination operands.
struct prof_move_pair {
    prof_operand src;
    prof_operand dst;
};
struct prof_move_list {
    int32_t count;  // 1 or 2
    prof_move_pair pair[2];
};

// One executed instruction as the profiler records it.
struct prof_insn {
    uint32_t address;
    uint32_t opcode;
    uint32_t ext_word;
    uint32_t flags;  // prof_insn_flag
    int32_t kind;    // statistics kind (-1: nothing decoded at the end address)
    prof_operand slot[4];
    const prof_move_list *moves;  // null, or static storage of the last decode
    int32_t cond;                 // cond_code, 16 unconditional
    uint32_t sr;
    uint32_t omr;
    int32_t taken;
};

// The counter table of a profile.  The profiler owns it; the counting rules
// here add to the counters named below (k a statistics kind, g a group, f
// an operand form, n the number of parallel moves).
constexpr int prof_counter_count = 3359;
enum prof_counter : int {
    pc_moves_allowed = 23,     // + k: instructions of kind k allow parallel moves
    pc_dyn_moves = 2423,       // + 200 n + k: executed with n parallel moves
    pc_move_pairs = 3031,      // + 2 m + p: moves by width m, paired (p 1) with an operation
    pc_forms = 3037,           // + 16 g (+ f): operand forms of a group
};
struct prof_stats {
    uint64_t counter[prof_counter_count];
};

// The registers the profiler follows at each instruction, as the register
// display shows them.
enum prof_status_word { status_sr, status_omr, status_la, status_lc, status_words };
struct prof_status {
    uint32_t word[status_words];
};

struct insn_stats_ops {
    int32_t group_count;
    int32_t kind_count;
    const char *const *group_names;
    const char *const *group_notes;
    int32_t (*stats_kind)(const prof_insn *insn);
    const char *(*kind_name)(int32_t kind);
    void (*init_forms)(const char *labels[stats_group_count][stats_mode_count]);
    void (*count_insn)(prof_stats *stats, const prof_insn *insn);
    void (*count_moves)(prof_stats *stats, const prof_insn *insn);
    int (*is_conditional)(const prof_insn *insn);
    int (*is_call)(const prof_insn *insn);
    int (*not_loop_or_wait)(const prof_insn *insn);
    int (*is_return)(const prof_insn *insn);
    int (*loop_kind)(const prof_insn *insn);
    const char *(*disassemble)(const prof_insn *insn);
    // Fills a zeroed record.  Apart from sr, omr and the taken flag, what it
    // fills depends only on the words, omr and the device's type, so a
    // caller may keep the record and renew those three with `taken`.
    void (*decode_at)(int dev, int32_t space, uint32_t addr, uint32_t next, prof_insn *insn);
    // Whether the decoded instruction takes its branch or condition with
    // status sr when execution went on at `next`.
    int (*taken)(const prof_insn *insn, uint32_t sr, uint32_t next);
    // sr, omr, la and lc of the current device, read in one call.
    void (*status)(prof_status *out);
};
