// The line editor (see line_edit.h) on libedit's own interface.
#include "platform/edit/line_edit.h"

#include <histedit.h>

#include <cerrno>

namespace {

struct line_editor {
    EditLine *el = nullptr;
    History *hist = nullptr;
    FILE *out = nullptr;
    std::string prompt;
};

line_editor editor;

// libedit asks for the prompt on every redraw.
char *show_prompt(EditLine *)
{
    return editor.prompt.data();
}

} // namespace

bool line_edit_open(const char *program, FILE *in, FILE *out)
{
    editor.el = el_init(program, in, out, stderr);
    editor.out = out;
    editor.hist = history_init();
    if (!editor.el || !editor.hist) {
        line_edit_close();
        return false;
    }
    HistEvent ev;
    history(editor.hist, &ev, H_SETSIZE, 500);
    history(editor.hist, &ev, H_SETUNIQUE, 1);
    el_set(editor.el, EL_EDITOR, "emacs");
    el_set(editor.el, EL_HIST, history, editor.hist);
    el_set(editor.el, EL_PROMPT, show_prompt);
    el_source(editor.el, nullptr);
    return true;
}

bool line_edit_read(const char *prompt, std::string *line)
{
    editor.prompt = prompt;
    for (;;) {
        int count = 0;
        errno = 0;
        const char *text = el_gets(editor.el, &count);
        if (!text && errno == EINTR)
            continue;  // a signal while waiting: go on reading
        if (!text || count <= 0) {
            // The end of the input: the shell's prompt goes on a line of
            // its own.
            fputc('\n', editor.out);
            fflush(editor.out);
            return false;
        }
        line->assign(text, static_cast<size_t>(count));
        while (!line->empty() && (line->back() == '\n' || line->back() == '\r'))
            line->pop_back();
        return true;
    }
}

void line_edit_remember(const char *line)
{
    if (!editor.hist || !*line)
        return;
    HistEvent ev;
    history(editor.hist, &ev, H_ENTER, line);
}

void line_edit_close()
{
    if (editor.el)
        el_end(editor.el);
    if (editor.hist)
        history_end(editor.hist);
    editor = line_editor{};
}
