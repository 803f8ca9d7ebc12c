// STAND-IN, to be replaced by the breakpoint task: the row
// of break with a provisional parse function that
// accepts any arguments and does nothing.
#include "kernel/cmd_table.h"

static int kernel_standin_run(const char *) { return 0; }
static const cmd_action kernel_standin_action = {.run = kernel_standin_run, .flags = 0};
static const cmd_action *kernel_standin_parse() { return &kernel_standin_action; }
static constexpr const char *kernel_no_help[] = {nullptr};

static constexpr const char *break_syntax[] = {
    "{B}REAK [{#}bn] [expression/{${}c_expression{$}}] [break_action]",
    "  [break_action] = [{H}(halt)/{In}(increment CNTn)/{N}(note)/{S}(show)/{X} [command]]",
    "{B}REAK [{#}bn] {R}(read)/{W}(write)/{RW}(access) reg/addr[_block] [break_action]]",
    "{B}REAK [{#}bn[,bn,...]] {OFF}/{E}(enable)/{D}(disable)",
    "{B}REAK [{#}bn] {DR}(dma read)/{DW}(dma write)/{DRW}(dma access) addr[_block] [break_action]",
    nullptr,
};

const cmd_row cmd_row_break = {.name = "break", .abbrev = "b", .topic = "break", .syntax = break_syntax, .help = kernel_no_help, .parse = kernel_standin_parse, .dev_list_mode = 2, .while_running = 0};
