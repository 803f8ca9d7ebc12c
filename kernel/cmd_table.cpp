// The command table in lookup order: ties between a prefix and several
// names go to the earlier row, so "dis" is disassemble, "w" is wait.
#include "kernel/cmd_table.h"

#include <cstdio>
#include <cstring>

// Holds the simulator's rows and the pointer and count through which a table is read, so a program
// can swap in its own rows without touching this array. Both start out on the simulator's table,
// and installing another replaces them together. The checker walks whichever table is installed at
// that moment, so it must run after the installation to judge the new rows.
const cmd_row *const cmd_table_sim[] = {
    &cmd_row_asm,         &cmd_row_break,    &cmd_row_change,    &cmd_row_copy,
    &cmd_row_device,      &cmd_row_disassemble, &cmd_row_display, &cmd_row_down,
    &cmd_row_evaluate,    &cmd_row_finish,   &cmd_row_frame,     &cmd_row_go,
    &cmd_row_help,        &cmd_row_history,  &cmd_row_input,     &cmd_row_list,
    &cmd_row_load,        &cmd_row_log,      &cmd_row_more,      &cmd_row_next,
    &cmd_row_output,      &cmd_row_path,     &cmd_row_quit,      &cmd_row_radix,
    &cmd_row_redirect,    &cmd_row_reset,    &cmd_row_save,      &cmd_row_step,
    &cmd_row_streams,     &cmd_row_system,   &cmd_row_trace,     &cmd_row_type,
    &cmd_row_until,       &cmd_row_up,       &cmd_row_view,      &cmd_row_wait,
    &cmd_row_watch,       &cmd_row_where,    &cmd_row_wasm,      &cmd_row_wbreakpoint,
    &cmd_row_wcalls,      &cmd_row_wcommand, &cmd_row_winput,    &cmd_row_wlist,
    &cmd_row_wmemory,     &cmd_row_woutput,  &cmd_row_wregister, &cmd_row_wsession,
    &cmd_row_wsource,     &cmd_row_wstack,   &cmd_row_wwatch,
};
const int cmd_table_sim_count = sizeof cmd_table_sim / sizeof cmd_table_sim[0];
// Adding or removing a row stops the build until this number is changed too.
static_assert(sizeof cmd_table_sim / sizeof cmd_table_sim[0] == 51, "the command table has 51 rows");

const cmd_row *const *cmd_table = cmd_table_sim;
int cmd_table_count = cmd_table_sim_count;

void cmd_table_install(const cmd_row *const *rows, int count)
{
    cmd_table = rows;
    // A null table or a count of zero or less becomes count 0, so loops bounded by the count never
    // touch the pointer.
    cmd_table_count = rows && count > 0 ? count : 0;
}

int cmd_table_check(char *msg, int msgsize)
{
    int faults = 0;
    msg[0] = 0;
    auto fault = [&](const char *what, const cmd_row *row) {
        // Only the first fault is written to msg; later ones just raise the count.
        if (faults++ == 0)
            snprintf(msg, static_cast<size_t>(msgsize), "%s: row %s", what,
                     row->name ? row->name : "(null)");
    };
    for (int i = 0; i < cmd_table_count; i++) {
        const cmd_row *row = cmd_table[i];
        // A null help list is not counted as a fault.
        if (!row->name || !row->abbrev || !row->topic || !row->parse || !row->syntax) {
            fault("missing field", row);
            continue;
        }
        if (strncmp(row->name, row->abbrev, strlen(row->abbrev)) != 0)
            fault("abbreviation is not a prefix of the name", row);
        // Each capital counts separately, so "GO" adds two faults.
        for (const char *p = row->name; *p; p++)
            if (*p >= 'A' && *p <= 'Z')
                fault("name not in lower case", row);
        // Comparing with earlier rows only meets each pair once; three rows sharing one name give
        // 1 + 2 = 3 faults.
        for (int j = 0; j < i; j++) {
            if (strcmp(cmd_table[j]->name, row->name) == 0)
                fault("duplicate name", row);
            if (strcmp(cmd_table[j]->abbrev, row->abbrev) == 0)
                fault("duplicate abbreviation", row);
        }
    }
    return faults;
}
