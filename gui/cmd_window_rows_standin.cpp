// STAND-IN, to be deleted by the front-end window task: the command rows
// of the window commands with a provisional parse function that accepts
// any arguments and does nothing (there are no windows in a headless run).
#include "kernel/cmd_table.h"

static int window_standin_run(const char *) { return 0; }
static const cmd_action window_standin_action = {.run = window_standin_run, .flags = 0};
static const cmd_action *window_standin_parse() { return &window_standin_action; }
static constexpr const char *window_no_help[] = {nullptr};

static constexpr const char *wcalls_syntax[] = {"{WC}ALLS [args]", nullptr};
static constexpr const char *wsource_syntax[] = {"{WS}OURCE [args]", nullptr};
static constexpr const char *wwatch_syntax[] = {"{WW}ATCH [args]", nullptr};

const cmd_row cmd_row_wcalls = {.name = "wcalls", .abbrev = "wc", .topic = "wcalls", .syntax = wcalls_syntax, .help = window_no_help, .parse = window_standin_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_wsource = {.name = "wsource", .abbrev = "ws", .topic = "wsource", .syntax = wsource_syntax, .help = window_no_help, .parse = window_standin_parse, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_wwatch = {.name = "wwatch", .abbrev = "ww", .topic = "wwatch", .syntax = wwatch_syntax, .help = window_no_help, .parse = window_standin_parse, .dev_list_mode = 2, .while_running = 1};
