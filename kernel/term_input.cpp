// Terminal input: values typed at a prompt in place of a "t" of an input
// file, and whole input files typed line by line ("input ... term"), kept
// in a new file "termXXXX.io" (".tio" for timed files) of the device's
// working directory and then assigned like any other input file.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "platform/text_copy.h"
#include "fe/fe_output.h"
#include "kernel/cmd_line.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"
#include "kernel/iof.h"

namespace {

constexpr int term_line_max = 256;
constexpr int term_name_last = 9999;

// One typed line; the lines form a doubly linked list.
struct term_line {
    char text[term_line_max];
    term_line *prev, *next;
};

term_line *new_line(term_line *prev, term_line *next) {
    auto *l = new (std::nothrow) term_line{};
    if (!l) return nullptr;
    l->prev = prev;
    l->next = next;
    if (prev) prev->next = l;
    if (next) next->prev = l;
    return l;
}

const char *radix_name(int radix) {
    static constexpr const char *names[] = {"binary", "decimal", "float", "hexadecimal",
                                            "unsigned"};
    return radix >= 0 && radix <= 4 ? names[radix] : "hexadecimal";
}

} // namespace

FILE *iof_term_name(char *out, const char *pattern) {
    const char *x = strstr(pattern, "XXXX");
    const char *dir = cur_dev_state ? cur_dev_state->work_dir : "";
    if (!x) return nullptr;
    for (int i = 0; i <= term_name_last; i++) {
        char name[64];
        snprintf(name, sizeof name, "%.*s%04d%s", int(x - pattern), pattern, i, x + 4);
        dbg_path_join(dir, name, nullptr, out);
        // Created exclusively: a file that appears meanwhile is never reused.
        int fd = open(out, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            FILE *f = fdopen(fd, "w");
            if (!f) close(fd);
            return f;
        }
        if (errno != EEXIST) break;
    }
    gui_report_error("No free terminal input file name");
    out[0] = 0;
    return nullptr;
}

int iof_term_value(iof_file *f, char *out, size_t size) {
    char text[cmd_edit_max];
    if (f->kind == iof_mem || f->kind == iof_periph || f->kind == iof_port || f->kind == iof_reg)
        snprintf(text, sizeof text, "Enter %s value for %s:", radix_name(f->radix), f->target);
    else
        snprintf(text, sizeof text, "Enter pin data for %s:", f->target);
    int left = int(strlen(text));
    cmd_hint_show("{CR}=change   {^U}=ln-up    {^N}=ln-dn   {ESC}=exit  <{space}>=more");
    int key = cmd_edit_field(text, sizeof text, left, left, nullptr);
    cmd_hint_show("");
    snprintf(out, size, "%s", int(strlen(text)) > left ? text + left : "");
    return key == 27 ? 27 : 13;
}

int iof_term_type(char *path, int timed) {
    cur_dev_debug->view_mode = 0;
    // The editor may run other lines through the interpreter: keep ours.
    auto *saved = new (std::nothrow) cmd_tokens(*cmd_tok);
    if (!saved) return 0;
    FILE *file = iof_term_name(path, timed ? "termXXXX.tio" : "termXXXX.io");
    if (!file) {
        delete saved;
        return 0;
    }
    gui_echo_line(path);
    cmd_hint_show("{CR}=store    {^U}=previous line  {^N}=next line  {ESC}=exit terminal input");
    term_line *head = new_line(nullptr, nullptr), *cur = head;
    int number = 0;
    while (cur) {
        char text[cmd_edit_max];
        int left = snprintf(text, sizeof text, "%03d Data: ", number);
        text_copy_cut(text + left, sizeof text - size_t(left), cur->text);
        int key = cmd_edit_field(text, sizeof text, int(strlen(text)), left, nullptr);
        // The edited text is kept, whichever key ended the line.
        snprintf(cur->text, sizeof cur->text, "%s", int(strlen(text)) > left ? text + left : "");
        if (key == 27) break;
        gui_echo_line(text);
        if (key == 21) {
            if (!cur->prev) {
                head = new_line(nullptr, cur);
                if (!head) {
                    head = cur;
                    break;
                }
                number = 0;
                cur = head;
            } else {
                cur = cur->prev;
                number--;
            }
        } else {
            if (!cur->next && !new_line(cur, nullptr)) break;
            cur = cur->next;
            number++;
        }
    }
    for (term_line *l = head; l;) {
        fprintf(file, "%s\n", l->text);
        term_line *next = l->next;
        delete l;
        l = next;
    }
    fclose(file);
    cmd_hint_show("");
    *cmd_tok = *saved;
    delete saved;
    return 1;
}

int cmd_input_run_term(const char *) {
    bool timed = false;
    for (int i = 2; i <= cmd_tok->count && i <= 3; i++)
        timed |= strcmp(tok_work(i), "t") == 0;
    char path[256];
    if (!iof_term_type(path, timed)) return 0;
    return iof_input_create(path);
}
