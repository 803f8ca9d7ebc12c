// The core support record of every device type: display widths and help
// lines of the memory spaces, help topics and the shared services.
#include "kernel/core_support.h"

#include <iterator>

#include "core/core_support_impl.h"
#include "core/core_support_stats.h"
#include "core/core_regs.h"
#include "core/fast_shapes.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/dev_type.h"

// Every device type unwinds C frames with the default core's analysis.
const cdb_frame_ops *core_cdb_frame_ops = &cdb_frm_ops;

namespace {

// Display width of a value per space code: 19 for the two-word spaces
// (3 and 5 to 10), 15 for every other.
constexpr int32_t space_widths[core_space_width_count] = {
    15, 15, 15, 19, 15, 19, 19, 19, 19, 19, 19, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
};

// Space help lines of dogwood-a; the other types differ in single lines.
#define HELP_COMMON_0_10                                                                           \
    "pe, pi or pr depending upon address and omr value.",                                          \
        "xi or xr depending upon address and omr values",                                          \
        "yi or yr depending upon address and omr values",                                          \
        "li or lr depending upon address and omr values", nullptr, nullptr, nullptr, nullptr,      \
        nullptr, nullptr, "on-chip long data ram"
#define HELP_13_17                                                                                 \
    "external program memory", "internal program ram or program rom", "internal bootstrap rom",    \
        nullptr, nullptr
#define HELP_24_29                                                                                 \
    "internal y data ram", "internal y data rom", nullptr, nullptr,                                \
        "external peripheral memory", "external 1X16Mb SRAM (8 bit data), 16 bit words"

constexpr const char *help_a[core_space_help_count] = {
    HELP_COMMON_0_10, nullptr, nullptr, HELP_13_17, nullptr, "on-chip x data ram",
    "on-chip x data rom", nullptr, nullptr, nullptr, HELP_24_29,
    "external 1X16Mb SRAM (8 bit data) 24 bit words"};
constexpr const char *help_d[core_space_help_count] = {
    HELP_COMMON_0_10, nullptr, nullptr, HELP_13_17, nullptr, "on-chip x data ram",
    "on-chip x data rom", nullptr, nullptr, nullptr, HELP_24_29,
    "external 1X16Mb SRAM (8 bit data)"};
constexpr const char *help_c[core_space_help_count] = {
    HELP_COMMON_0_10, nullptr, nullptr, HELP_13_17, "external data x ram", "on-chip x data ram",
    "on-chip x data rom", nullptr, nullptr, "external data y ram", HELP_24_29,
    "external 1X16Mb SRAM (8 bit data) 24 bit words"};
constexpr const char *help_jk[core_space_help_count] = {
    HELP_COMMON_0_10, "paged internal program rom", "paged internal program rom", HELP_13_17,
    nullptr, "on-chip x data ram", "on-chip x data rom", nullptr, nullptr, nullptr, HELP_24_29,
    "external 1X16Mb SRAM (8 bit data)"};
constexpr const char *help_fhi[core_space_help_count] = {
    HELP_COMMON_0_10, "Program ROM Page 1", "Program ROM Page 2", HELP_13_17, nullptr,
    "on-chip x data ram", "on-chip x data rom", nullptr, nullptr, nullptr, HELP_24_29,
    "external 1X16Mb SRAM (8 bit data)"};

#undef HELP_COMMON_0_10
#undef HELP_13_17
#undef HELP_24_29

constexpr core_support make(const char *const *help, const help_topic *topics, int count)
{
    return core_support{
        .space_width = space_widths,
        .space_help = help,
        .group_help = per_module,
        .assemble_line = asm_assemble_line,
        .disassemble = dis_disassemble,
        .help_count = count,
        .help_topics = topics,
        .prof_classes = &core_insn_stats_ops,
        .cdb_ops = &core_cdb_frame_ops,
        .step_hook = nullptr,
        .run_fast = fsim_run_fast,
        .run_horizon = fsim_run_horizon,
        .reg_layout_of = nullptr,
        .read_stack_level = core_read_stack_level,
        .outputs_closing = core_outputs_closing,
        .run_stopped = core_run_stopped,
    };
}

// One record per type, in the order of the type table.
const core_support support_records[dev_type_count] = {
    make(help_a, core_topics_a, 5),    // dogwood-a
    make(help_d, core_topics_b, 5),    // dogwood-d
    make(help_a, core_topics_a, 5),    // dogwood-p
    make(help_a, core_topics_a, 5),    // dogwood-m
    make(help_a, core_topics_a, 5),    // dogwood
    make(help_c, core_topics_b, 5),    // dogwood-c
    make(help_d, core_topics_b, 5),    // dogwood-e
    make(help_a, core_topics_b, 5),    // dogwood-b
    make(help_a, core_topics_d, 5),    // dogwood-g
    make(help_jk, core_topics_e, 6),   // dogwood-j
    make(help_fhi, core_topics_e, 6),  // dogwood-f
    make(help_a, core_topics_c, 5),    // dogwood-q
    // dogwood-h has the peripherals of dogwood-g (and the paging of the
    // memory paging module): its vectors are those of list D.
    make(help_fhi, core_topics_d_paged, 6),  // dogwood-h
    make(help_fhi, core_topics_e, 6),  // dogwood-i
    make(help_jk, core_topics_e, 6),   // dogwood-k
};

// Their addresses: making a device current looks its record up every
// cycle, and a load from this table is cheaper than the index arithmetic.
static_assert(dev_type_count == 15, "one address per record");
constexpr const core_support *support_record_of[dev_type_count] = {
    &support_records[0],  &support_records[1],  &support_records[2],  &support_records[3],
    &support_records[4],  &support_records[5],  &support_records[6],  &support_records[7],
    &support_records[8],  &support_records[9],  &support_records[10], &support_records[11],
    &support_records[12], &support_records[13], &support_records[14],
};

} // namespace

const core_support *dev_core_support(int type_index)
{
    if (type_index < 0 || type_index >= dev_type_count)
        return nullptr;
    return support_record_of[type_index];
}
