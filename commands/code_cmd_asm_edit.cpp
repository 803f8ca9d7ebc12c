// The asm command, interactive form: shows the instruction at an address
// as "Change: <instruction>" in the field editor and assembles what the
// user types there, one instruction a line.  CR assembles (when changed)
// and moves past the new words, ^N moves to the next instruction, ^U one
// word back, ESC ends.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/cmd_exec.h"
#include "commands/code_cmd.h"
#include "fe/fe_output.h"
#include "fe/fe_windows.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_neighbours.h"
#include "kernel/cmd_tokens.h"
#include "kernel/dev_access.h"
#include "kernel/dev_type.h"
#include "kernel/device.h"
#include "kernel/value_text.h"

namespace {

constexpr int key_cr = 13;
constexpr int key_esc = 27;
constexpr int key_next = 14; // ^N
constexpr int key_prev = 21; // ^U
constexpr int field_left = 8; // after "Change: "

// Prints the disassembly line at the address (a long line in two parts)
// and builds the prompt from the text after its "= ".  Returns the words
// of the shown instruction.
int show_line(int32_t space, uint32_t addr, int byte_flag, std::string *line, std::string *prompt) {
    char text[512] = "";
    int words = dbg_disasm_line(space, addr, text, sizeof text, byte_flag);
    *line = text;
    gui_print_line(text);
    int cols = screen_grid.cols > 1 ? screen_grid.cols : 80;
    if (static_cast<int>(line->size()) > cols - 1) gui_print_line(text + cols);
    const char *eq = strchr(text, '=');
    const char *insn = eq ? eq + 1 : "";
    if (*insn == ' ') insn++;
    *prompt = "Change: ";
    *prompt += insn;
    return words;
}

// "asm <address> <instruction>", lower-cased, logged like a typed command.
void echo_change(const std::string &line, const char *insn) {
    std::string where = line.substr(0, line.find(' '));
    std::string out = "asm " + where + " " + insn;
    for (char &c : out)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    gui_echo_line(out.c_str(), 0);
}

} // namespace

int cmd_asm_run(const char *) {
    if (!cur_dev_debug || !cur_dev_type) return -1;
    dev_debug *dbg = cur_dev_debug;
    dbg->view_mode = 0;
    int p = 2;
    int byte_flag = 0;
    if (cmd_tok->kinds[2] == tk_keyword) {
        byte_flag = 1;
        p = 3;
    }
    uint32_t addr;
    int32_t space = 0;
    if (cmd_tok->kinds[p] == tk_addr) {
        addr = cmd_tok->values[p].first;
        space = cmd_tok->values[p].space;
    } else {
        addr = code_pc_now();
    }
    uint32_t mask = code_space_mask(space, addr);
    addr &= mask;
    uint32_t step = code_unit_step(space, addr, byte_flag);
    dbg->asm_address = addr;
    cmd_hint_show("{CR}=assemble   {^U}=previous address   {^N}=next address   {ESC}=exit asm");
    std::string line, prompt;
    int shown = show_line(space, addr, byte_flag, &line, &prompt);
    for (;;) {
        char text[cmd_edit_max];
        snprintf(text, sizeof text, "%s", prompt.c_str());
        int key = cmd_edit_field(text, sizeof text, field_left, field_left, "assemble");
        if (key == key_esc) break;
        if (key == key_cr) {
            const char *insn = strlen(text) > size_t(field_left) ? text + field_left : "";
            if (strcmp(text, prompt.c_str()) != 0) {
                asm_assemble_line(insn, addr);
                if (asm_result.status < 0) {
                    cmd_status_show(asm_result.message ? asm_result.message : "Assembly error");
                    continue; // edit the same line again
                }
                int written = code_write_result(space, addr, byte_flag);
                if (written < 0) continue; // refused (reported): the same line again
                echo_change(line, insn);
                addr += uint32_t(written) * step;
                gui_screen_repaint();
                if (gui_active) fe_refresh_windows(cur_dev_num, 0);
            }
        } else if (key == key_next) {
            addr += uint32_t(shown > 1 ? shown : 1) * step;
        } else if (key == key_prev) {
            addr -= step;
        } else {
            continue;
        }
        cmd_status_show("");
        addr &= mask;
        dbg->asm_address = addr;
        shown = show_line(space, addr, byte_flag, &line, &prompt);
    }
    cmd_status_show("");
    return 0;
}
