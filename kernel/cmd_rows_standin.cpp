// STAND-IN, to be replaced by the I/O file task: the rows
// of input and output with a provisional parse function that
// accepts any arguments and does nothing.
#include "kernel/cmd_table.h"

static int kernel_standin_run(const char *) { return 0; }
static const cmd_action kernel_standin_action = {.run = kernel_standin_run, .flags = 0};
static const cmd_action *kernel_standin_parse() { return &kernel_standin_action; }
static constexpr const char *kernel_no_help[] = {nullptr};

static constexpr const char *input_syntax[] = {"{I}NPUT [{#}n] [{OFF}] [target] [filename]", nullptr};
static constexpr const char *output_syntax[] = {"{O}UTPUT [{#}n] [{OFF}] [target] [filename]", nullptr};

const cmd_row cmd_row_input = {.name = "input", .abbrev = "i", .topic = "input", .syntax = input_syntax, .help = kernel_no_help, .parse = kernel_standin_parse, .dev_list_mode = 2, .while_running = 0};
const cmd_row cmd_row_output = {.name = "output", .abbrev = "o", .topic = "output", .syntax = output_syntax, .help = kernel_no_help, .parse = kernel_standin_parse, .dev_list_mode = 2, .while_running = 0};
