// Breakpoints of a simulated device: the record, the per-device list
// sorted by number, the `break` command's actions and the halt check that
// the per-cycle driver runs after every cycle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/dexp.h"
#include "kernel/cmd_table.h"
#include "kernel/dev_access.h"
#include "kernel/cmd_tokens.h"

struct cdb_node;
struct dev_state;

enum brk_kind : int32_t {
    brk_mem_read = 0,
    brk_mem_access = 1,
    brk_mem_write = 2,
    brk_reg_read = 3,
    brk_reg_access = 4,
    brk_reg_write = 5,
    brk_expr = 6,
    brk_compare = 7,
    brk_address = 8,
    brk_dma_read = 9,
    brk_dma_access = 10,
    brk_dma_write = 11,
    brk_c_expr = 12,
};

enum brk_action : int32_t {
    brk_halt = 0,
    brk_count1 = 1, // 1-4: add 1 to CNT1-CNT4
    brk_count4 = 4,
    brk_note = 5,
    brk_show = 6,
    brk_exec = 7,
};

// Bits of `mentions`: the expression names "cyc" (tested every cycle) or
// "pc" (tested in cycles that wrote the pc as well).
constexpr uint32_t brk_mentions_cyc = 0x1;
constexpr uint32_t brk_mentions_pc = 0x2;

constexpr int brk_text_max = 256;

struct brk_point {
    int32_t number;
    int32_t kind;      // brk_kind
    uint32_t mentions; // brk_mentions_* bits
    int32_t action;    // brk_action
    char expr[brk_text_max];
    char command[brk_text_max];
    int32_t enabled;
    tok_value value;
    brk_point *next;
    cdb_node *c_tree; // kind 12
    int32_t scope_fn, scope_block;
    // The register names of `expr`, looked up on its first test and not in
    // every cycle; emptied when the text changes.
    mutable dev_reg_name_memo names;
    // The expression kept as its evaluation's steps after its first test,
    // for the device type in `code.owner`; emptied with `names`.
    mutable dexp_code code;
    // What the halt check found of a comparison of the cycle count: the
    // count register of `type`, and (for the steps kept in `steps`) that
    // the expression is false for every count in [from, until).
    struct quiet_memo {
        const void *type;
        int32_t cyc_group, cyc_reg;
        int32_t valid;
        uint32_t mode;
        dexp_code_step steps[3];
        uint32_t from;
        uint64_t until;
    };
    mutable quiet_memo quiet;
};

// Texts of the kinds and actions in lists and reports.
extern const char *const brk_kind_text[13];
extern const char *const brk_action_text[8];

// A breakpoint as the `break` listing shows it: "Break #N ..." or, when
// numbered, "N. ...".  A buffer of brk_line_max holds any of them.
constexpr size_t brk_line_max = 600;
void brk_format(const brk_point *bp, int numbered, char *text, size_t size);

// The `break` command: parse function and its six actions.
const cmd_action *cmd_break_parse();
int brk_create(const char *line);
int brk_modify(const char *line);
int brk_delete(const char *line);
int brk_list(const char *line);
int brk_enable(const char *line);
int brk_disable(const char *line);

// Empties the current device's list.
void brk_delete_all();
// The halt check of the current device after a cycle: nonzero to stop.
int brk_check();
// The cycles from now on in which breakpoint bp (of the current device), an
// expression that compares the cycle count with a number and does nothing
// else ("cyc>=$100000", "$40==cyc"), cannot hit: the
// counts the halt checks of the next n cycles see all leave it false.
// False for any other breakpoint, for one that may hit in the next cycle,
// and for an expression not yet tested once (its steps are not kept yet).
bool brk_cycle_quiet(const brk_point *bp, uint32_t *n);
// Reports a hit and runs its action; *stop and *refresh are set as needed.
void brk_report_hit(brk_point *bp, int *stop, int *refresh);
// The device whose halt check is testing its breakpoints at an instruction
// boundary it has not yet counted in the rings' epoch (null otherwise): a
// model brought up to date from within (a hit, an action) leaves it to the
// check.
extern const dev_state *brk_boundary_open;
// Counts the hits brk_report_hit reported (its action may have run a
// command): a burst of driver cycles ends after one.
extern uint32_t brk_hits;

// Services of the command and C-debugger subsystems that the halt check
// calls (interim versions do nothing until those land).
void src_step_check(int *refresh, int *stop);
// Evaluates on a node stack of its own: 1 done, the root in *result.
int cdb_eval_aside(cdb_node *root, cdb_node **result);
int cdb_node_is_true(const cdb_node *node);
int cdb_is_line_address(uint32_t address);
int cdb_scope_active(int32_t fn, int32_t block);
void cdb_last_scope(int32_t *fn, int32_t *block);
