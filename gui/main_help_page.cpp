// help_page: writes the help viewer's page, one HTML file holding the
// command summary and every help topic of the command rows and the fixed
// topics, in the markup the help command highlights ("{...}" bold,
// "${" and "$}" literal braces).  The build runs it to put vevorev.html
// beside dspsim and, with "hardware", testbedhelp.html (the hardware
// debuggers' command rows) beside tbdebug.
//
//   help_page <output.html> [hardware]
#include <cstdio>
#include <string>

#include "commands/help_cmd.h"
#include "hwtarget/hw_dispatch.h"
#include "kernel/cmd_table.h"

namespace {

std::string html_line(const char *text)
{
    std::string out;
    bool bold = false;
    for (const char *p = text; *p; p++) {
        if (p[0] == '$' && (p[1] == '{' || p[1] == '}')) {
            out += *++p;
            continue;
        }
        switch (*p) {
        case '{':
            out += bold ? "" : "<b>";
            bold = true;
            break;
        case '}':
            out += bold ? "</b>" : "";
            bold = false;
            break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += *p; break;
        }
    }
    if (bold)
        out += "</b>";
    return out;
}

void write_lines(FILE *f, const char *const *lines)
{
    for (const char *const *l = lines; l && *l; l++)
        fprintf(f, "%s\n", html_line(*l).c_str());
}

} // namespace

int main(int argc, char **argv)
{
    const bool hardware = argc == 3 && std::string(argv[2]) == "hardware";
    if (argc != 2 && !hardware) {
        fprintf(stderr, "usage: help_page <output.html> [hardware]\n");
        return 2;
    }
    if (hardware)
        hw_cmd_table_install();
    const char *program = hardware ? "tbdebug" : "dspsim";
    FILE *f = fopen(argv[1], "w");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    fprintf(f, "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%s help</title></head><body>\n",
            program);
    fprintf(f, "<h1>%s commands</h1>\n<pre>\n", program);
    for (int i = 0; i < cmd_table_count; i++)
        write_lines(f, cmd_table[i]->syntax);
    fprintf(f, "</pre>\n");
    for (int i = 0; i < cmd_table_count; i++) {
        const cmd_row *r = cmd_table[i];
        fprintf(f, "<h2 id=\"%s\">%s</h2>\n<pre>\n", r->topic, r->name);
        write_lines(f, r->help);
        fprintf(f, "</pre>\n");
    }
    for (int i = 0; i < help_fixed_topic_count; i++) {
        const help_fixed_topic &t = help_fixed_topics[i];
        fprintf(f, "<h2 id=\"%s\">%s</h2>\n<pre>\n", t.name, t.name);
        write_lines(f, t.lines);
        fprintf(f, "</pre>\n");
    }
    fprintf(f, "</body></html>\n");
    bool ok = !ferror(f);
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        fprintf(stderr, "help_page: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
