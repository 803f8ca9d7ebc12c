// The help command: its row and forms, the command summary and the lookup
// of help topics (command rows, the device type's topics, the topics of
// its register groups, the fixed topics).
//
//   help                 summary of all commands and topics
//   help cmd|reg|topic   a command's help, a register's bits, a topic
//   help sym|reg|periph|mem
#include "commands/help_cmd.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands/cmd_exec.h"
#include "commands/dbg_info.h"
#include "commands/help_texts.h"
#include "kernel/core_support.h"
#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_table.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "periph/periph.h"

// The header does not declare these functions, so their signatures here must be kept equal to
// their definitions by hand.
void help_show_stack();
void help_show_pins();
void help_show_io();
void help_show_map();
void help_show_ports();

namespace {

// The closing null is what ends the loop in print_lines.
constexpr const char *summary_trailer[] = {
    " {;}comment string entry",
    " {Macro filename}",
    "{----------- Other Help Topics ----------------}",
    " {io}    : list of on-chip io registers and their addresses",
    " {map}   : memory map descriptions for various omr settings",
    " {mem}   : memory names with block addresses",
    " {pin}   : list of pin names with index and pin values",
    " {periph}: list of periperhal names with index",
    " {port}  : list of port names with index and mask",
    " {reg}   : list of register names,size, and index by peripheral",
    " {stack} : display of values on device stack",
    " {sym}   : display of debug symbol information",
    nullptr,
};

void set_view_session() {
    if (cur_dev_debug) cur_dev_debug->view_mode = 0;
}

// The topic table of register group g, or null.
const periph_desc *group_desc(int g) {
    // Callers can pass any group without a device being set up: each missing link, and a group
    // without a module, gives null.
    if (!cur_dev_state || !cur_core_support || !cur_core_support->group_help) return nullptr;
    const periph_module *m = cur_core_support->group_help(cur_dev_state->type_index, g);
    return m ? m->desc : nullptr;
}

// A null list prints nothing. The stop request is tested before each line and ends this list only;
// a caller that goes on to another list is stopped again at its first line while the flag stays
// set.
void print_lines(const char *const *lines) {
    for (; lines && *lines; lines++) {
        if (cmd_help_user_stop(0) < 0) return;
        gui_print_line(*lines);
    }
}

} // namespace

// Passing the state through lets a listing loop test for a stop and keep its own result in one
// call; the callers here pass 0 and test for a negative value.
int cmd_help_user_stop(int state) {
    return user_break_flag ? -1 : state;
}

// Lists the syntax of the command rows, then the fixed trailer, the device type's topics and those
// of its register groups, all within one output update.
void cmd_help_list_commands() {
    set_view_session();
    fe_begin_update();
    gui_print_line(fe_hardware_build ? "{     ----------------- DSP Testbed COMMANDS -----------------}"
                                     : "{     -------------- DSP SIMULATOR COMMANDS --------------}");
    for (int i = 0; i < cmd_table_count; i++)
        print_lines(cmd_table[i]->syntax);
    print_lines(summary_trailer);
    char line[256];
    if (cur_core_support)
        for (int i = 0; i < cur_core_support->help_count; i++) {
            const help_topic &t = cur_core_support->help_topics[i];
            // A topic without a description is left out of the summary, yet cmd_help_show_topic
            // still finds it by name.
            if (t.name && t.description) {
                snprintf(line, sizeof line, " {%s} : %s", t.name, t.description);
                gui_print_line(line);
            }
        }
    for (int g = 0; cur_dev_type && g < cur_dev_type->group_count; g++) {
        const periph_desc *d = group_desc(g);
        if (!d) continue;
        bool seen = false;
        // Groups can share one topic table. Comparing table pointers with the earlier groups lists
        // it once: if groups 2 and 5 share a table, it appears at group 2 and is skipped at 5.
        for (int e = 0; e < g && !seen; e++)
            seen = group_desc(e) == d;
        for (int i = 0; !seen && i < d->topic_count; i++) {
            const periph_title &t = d->topics[i];
            if (t.name && t.description) {
                snprintf(line, sizeof line, " {%s} : %s", t.name, t.description);
                gui_print_line(line);
            }
        }
    }
    fe_end_update();
}

// The sources are searched in a fixed order and the first one to give lines wins: command rows,
// device topics, group topics, fixed topics. A match whose lines are null does not end the search.
void cmd_help_show_topic(const char *name) {
    set_view_session();
    more_line_count = 0;
    const char *const *lines = nullptr;
    void (*after)() = nullptr;
    for (int i = 0; i < cmd_table_count && !lines; i++)
        if (strcmp(cmd_table[i]->topic, name) == 0) lines = cmd_table[i]->help;
    if (!lines && cur_core_support)
        for (int i = 0; i < cur_core_support->help_count && !lines; i++) {
            const help_topic &t = cur_core_support->help_topics[i];
            // A generator takes precedence over the static lines, which are used only when there
            // is none.
            if (t.name && strcmp(t.name, name) == 0) lines = t.generate ? t.generate() : t.lines;
        }
    for (int g = 0; !lines && cur_dev_type && g < cur_dev_type->group_count; g++) {
        const periph_desc *d = group_desc(g);
        for (int i = 0; d && i < d->topic_count && !lines; i++) {
            const periph_title &t = d->topics[i];
            if (t.name && strcmp(t.name, name) == 0) {
                lines = t.lines_fn ? t.lines_fn() : t.lines;
                // Only group topics bring a follow-up function; it is kept until the lines have
                // been printed.
                after = t.after_fn;
            }
        }
    }
    for (int i = 0; i < help_fixed_topic_count && !lines; i++)
        if (strcmp(help_fixed_topics[i].name, name) == 0) lines = help_fixed_topics[i].lines;
    // This return comes before fe_begin_update, so the begin and end calls stay paired.
    if (!lines) {
        gui_print_line("{Help topic not found}");
        return;
    }
    fe_begin_update();
    print_lines(lines);
    // Runs inside the same update, and also when the user stopped the lines above, as print_lines
    // does not report the stop.
    if (after) after();
    fe_end_update();
}

// The word is tried as a command, then as a register of the current device, then as a table or
// topic name. A command therefore hides a register of the same name.
int cmd_help_run(const char *) {
    set_view_session();
    if (cmd_tok->count < 2) {
        cmd_help_list_commands();
        return 0;
    }
    if (cmd_lookup(2)) {
        // The lookup leaves the row's index in the token's first value. The row's topic is used
        // and not the typed word, so an abbreviation finds the same help.
        cmd_help_show_topic(cmd_table[cmd_tok->values[2].first]->topic);
        return 0;
    }
    int g, r;
    if (cur_dev_state && dev_reg_find(cur_dev_state->dev_num, tok_work(2), &g, &r)) {
        cmd_help_show_register(g, r);
        return 0;
    }
    char word[100];
    // Words longer than 99 characters are cut to fit.
    snprintf(word, sizeof word, "%s", tok_work(2));
    if (strcmp(word, "stack") == 0)
        help_show_stack();
    else if (strcmp(word, "pin") == 0)
        help_show_pins();
    else if (strcmp(word, "io") == 0)
        help_show_io();
    else if (strcmp(word, "map") == 0)
        help_show_map();
    else {
        cmd_help_show_topic(word);
        // Port is the one word here that gets both its topic text and a table of the device.
        if (strcmp(word, "port") == 0) help_show_ports();
    }
    return 0;
}

namespace {

// These storage classes are the ones that enter the symbol dump; symbol_line marks 214 and 215
// among them as local.
bool listed_class(uint32_t c) {
    return c == 213 || c == 211 || c == 214 || c == 210 || c == 215 || c == 2;
}

// The listing line of symbol i.
void symbol_line(const dbg_info *d, int32_t i, char *line, size_t size) {
    const coff_syment &e = d->syms[i];
    std::string section = "global";
    // The section entry's scope is the index of a marker symbol, whose value locates the section's
    // name in the strings. A section number outside 1 to section_count - 1, or a marker outside 1
    // to nsyms - 1, leaves the name as global.
    if (e.section >= 1 && e.section < d->section_count) {
        uint32_t marker = d->sections[e.section].scope;
        if (marker > 0 && static_cast<int32_t>(marker) < d->nsyms)
            section = dbg_string_at(d->syms[marker].value);
    }
    bool local = e.sclass == 214 || e.sclass == 215;
    // Names are cut or padded to 20 characters to keep the columns aligned. A local symbol starts
    // with an underscore in the column where others have a blank.
    snprintf(line, size, "%s%-20.20s %4s:$%-8x section:%.20s", local ? "_" : " ",
             coff_symbol_name(&e), coff_space_name(e.space), e.value, section.c_str());
}

} // namespace

int cmd_help_run_sym(const char *) {
    set_view_session();
    fe_begin_update();
    gui_print_line("{     -------------- Symbol Table Dump --------------}");
    const dbg_info *d = dbg_cur();
    // Without loaded symbols only the heading is printed.
    if (d && d->syms) {
        // name order, symbols of equal names in table order
        std::vector<std::pair<std::string, int32_t>> order;
        for (int32_t i = 0; i < d->nsyms; i = dbg_next_entry(d, i))
            if (listed_class(d->syms[i].sclass))
                order.emplace_back(coff_symbol_name(&d->syms[i]), i);
        // The pairs compare by name and then by table index. Names compare by character code, so
        // Zed comes before abc.
        std::sort(order.begin(), order.end());
        char line[160];
        for (const auto &s : order) {
            // Leaving the loop, not the function, still reaches fe_end_update.
            if (cmd_help_user_stop(0) < 0) break;
            symbol_line(d, s.second, line, sizeof line);
            gui_print_line(line);
        }
    }
    fe_end_update();
    return 0;
}

namespace {

const cmd_action help_actions[] = {
    {.run = cmd_help_run, .flags = 0},     {.run = cmd_help_run_sym, .flags = 0},
    {.run = cmd_help_run_reg, .flags = 0}, {.run = cmd_help_run_periph, .flags = 0},
    {.run = cmd_help_run_mem, .flags = 0},
};

const cmd_action *help_parse() {
    static constexpr const char *tables[] = {"sym", "reg", "periph", "mem"};
    // Entry i of the table belongs to help_actions[i + 1], so both orders must agree. The words
    // count only when they stand alone.
    for (int i = 0; i < 4; i++)
        if (cmd_tok->count == 2 && strcmp(tok_work(2), tables[i]) == 0) {
            // The word has already matched, so the results of these two calls are not tested.
            cmd_arg_keyword(2, tables[i]);
            cmd_expect_end(3);
            return &help_actions[i + 1];
        }
    if (cmd_expect_end(2)) return &help_actions[0];
    // A word that is neither a register nor a command is accepted as plain text, which leaves an
    // unknown topic for cmd_help_show_topic to report.
    if (!cmd_arg_reg(2) && !cmd_lookup(2)) cmd_arg_word(2);
    return cmd_expect_end(3) ? &help_actions[0] : nullptr;
}

} // namespace

// clang-format off
// name, abbreviation, topic, syntax, help, parse, device-list mode, while running
const cmd_row cmd_row_help = {.name = "help", .abbrev = "h", .topic = "help", .syntax = syntax_help, .help = help_help, .parse = help_parse, .dev_list_mode = 1, .while_running = 1};
// clang-format on
