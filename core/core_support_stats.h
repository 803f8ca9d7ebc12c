// The dogwood core's counting rules of the profiler's instruction
// statistics (kernel/insn_stats.h).
#pragma once

#include <cstdint>

#include "kernel/insn_stats.h"

extern const insn_stats_ops core_insn_stats_ops;

int32_t core_stats_kind(const prof_insn *insn);
const char *core_stats_kind_name(int32_t kind);
const char *core_insn_kind_name(int32_t kind);
int32_t core_stats_mode(int32_t mode);
void core_stats_init_forms(const char *labels[stats_group_count][stats_mode_count]);
void core_stats_count_insn(prof_stats *stats, const prof_insn *insn);
void core_stats_count_moves(prof_stats *stats, const prof_insn *insn);
int core_stats_is_conditional(const prof_insn *insn);
int core_stats_is_call(const prof_insn *insn);
int core_stats_not_loop_or_wait(const prof_insn *insn);
int core_stats_is_return(const prof_insn *insn);
int core_stats_loop_kind(const prof_insn *insn);
const char *core_stats_disassemble(const prof_insn *insn);
// Decodes the instruction at (space, addr) of the device while profiling is on.
void core_stats_decode_at(int dev, int32_t space, uint32_t addr, uint32_t next, prof_insn *insn);
int core_stats_taken(const prof_insn *insn, uint32_t sr, uint32_t next);
void core_stats_status(prof_status *out);
