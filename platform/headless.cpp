// Headless front-end hooks (see headless.h).
#include "platform/headless.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <unistd.h>

#include "fe/fe_output.h"

namespace {

struct headless_state {
    bool echo_stdout = false;
    FILE *answers = nullptr;
    std::vector<std::string> transcript;
    std::deque<int> keys;
    std::deque<int> box_answers;
    std::deque<std::string> inputs;
    std::deque<int> page_answers;
    std::vector<std::string> boxes;
    int repaints = 0;
    std::string prompt, error_line, help_line;
    const headless_terminal *terminal = nullptr;
    bool skip_echo = false;
    std::string skip_echo_text;
};

headless_state &hs()
{
    static headless_state s;
    return s;
}

// A line goes to standard output or to the transcript, never to both: a
// program that prints its session keeps no copy of it.
void emit(const char *text)
{
    if (hs().echo_stdout) {
        fputs(text, stdout);
        fputc('\n', stdout);
    } else {
        hs().transcript.emplace_back(text);
    }
}

void hl_session_line(const char *text, int raw)
{
    if (raw && hs().skip_echo && hs().skip_echo_text == text) {
        hs().skip_echo = false;
        return;
    }
    emit(text);
}

int hl_message_box(const char *text, fe_box_kind)
{
    // The program has printed the text already (as an error line).
    if (!hs().echo_stdout)
        hs().boxes.emplace_back(text);
    if (hs().box_answers.empty())
        return fe_answer_ok;
    int a = hs().box_answers.front();
    hs().box_answers.pop_front();
    return a;
}

void hl_repaint(const screen_grid_t *) { hs().repaints++; }
void hl_show_prompt(const char *t) { hs().prompt = t; }
void hl_show_error_line(const char *t) { hs().error_line = t; }
void hl_show_help_line(const char *t) { hs().help_line = t; }

int hl_read_key()
{
    if (hs().keys.empty())
        return 27;
    int k = hs().keys.front();
    hs().keys.pop_front();
    return k;
}

int hl_input_dialog(char *buf, size_t bufsize, int prompt_len)
{
    if (hs().inputs.empty())
        return 27;
    std::string answer = hs().inputs.front();
    hs().inputs.pop_front();
    std::string prompt(buf, strnlen(buf, static_cast<size_t>(prompt_len)));
    snprintf(buf, bufsize, "%.99s %.99s", prompt.c_str(), answer.c_str());
    return 13;
}

int hl_page_notice(const char *)
{
    if (hs().page_answers.empty())
        return 1;
    int a = hs().page_answers.front();
    hs().page_answers.pop_front();
    return a;
}

// The next answer: a queued key as a line of its own, else the next line
// of the terminal or of the answer stream; false when there is no more
// input.
bool next_answer(std::string *answer)
{
    answer->clear();
    if (!hs().keys.empty()) {
        int k = hs().keys.front();
        hs().keys.pop_front();
        *answer = std::string(1, static_cast<char>(k));
        return true;
    }
    if (hs().terminal)
        return hs().terminal->read_line("", answer);
    if (!hs().answers)
        return false;
    int c;
    while ((c = fgetc(hs().answers)) != EOF && c != '\n')
        if (answer->size() < 255)
            *answer += static_cast<char>(c);
    return c != EOF || !answer->empty();
}

// The answer letter of a line: the line holds one character of `keys`
// (either case) and nothing else but blanks; 0 otherwise.
int answer_key(const std::string &line, const char *keys)
{
    size_t b = line.find_first_not_of(" \t\r");
    size_t e = line.find_last_not_of(" \t\r");
    if (b == std::string::npos || e != b)
        return 0;
    int k = tolower(static_cast<unsigned char>(line[b]));
    return k > 0 && k < 128 && strchr(keys, k) ? k : 0;
}

int hl_ask_key(const char *question, const char *choices, const char *keys)
{
    gui_print_line(question);
    gui_print_line(choices);
    std::string line;
    while (next_answer(&line)) {
        if (int k = answer_key(line, keys)) {
            // A terminal has shown the answer as it was typed: the echo
            // goes only into the session.
            char echo[2] = {static_cast<char>(k), 0};
            if (hs().terminal)
                headless_skip_echo(echo);
            gui_echo_line(echo);
            return k;
        }
        // Asked again, naming the letters it takes (the line quoted without
        // braces, which would switch the highlighting).
        std::string names;
        for (const char *p = keys; *p; p++)
            names += std::string(p == keys ? "" : p[1] ? ", " : " or ") + *p;
        for (char &c : line)
            if (c == '{' || c == '}')
                c = '?';
        char again[160];
        snprintf(again, sizeof again, "{\"%.40s\" is no answer: please type %s}", line.c_str(),
                 names.c_str());
        gui_print_line(again);
        gui_print_line(choices);
    }
    return -1;
}

// The view's rows without their trailing blanks, up to the last row that
// holds anything.
void hl_view_rows(const char (*rows)[257], int count)
{
    int last = -1;
    std::vector<std::string> text;
    for (int r = 0; r < count; r++) {
        std::string row(rows[r], strnlen(rows[r], 256));
        size_t e = row.find_last_not_of(' ');
        row.erase(e == std::string::npos ? 0 : e + 1);
        if (!row.empty())
            last = r;
        text.push_back(row);
    }
    for (int r = 0; r <= last; r++)
        emit(text[static_cast<size_t>(r)].c_str());
}

void hl_get_working_dir(char *out, size_t size)
{
    if (!getcwd(out, size))
        snprintf(out, size, ".");
}

const fe_backend headless_hooks = {
    .name = "headless",
    .session_line = hl_session_line,
    .message_box = hl_message_box,
    .repaint = hl_repaint,
    .show_prompt = hl_show_prompt,
    .show_error_line = hl_show_error_line,
    .show_help_line = hl_show_help_line,
    .read_key = hl_read_key,
    .input_dialog = hl_input_dialog,
    .page_notice = hl_page_notice,
    .get_working_dir = hl_get_working_dir,
    .ask_key = hl_ask_key,
    .view_rows = hl_view_rows,
};

// "(Ctrl-C again to end <program>)\n", made when the handler is installed.
char break_note[80];
size_t break_note_length;

void on_interrupt(int)
{
    if (user_break_asked) {
        // Asked twice before the first was served (nothing ran, or the
        // running device has not stopped for it): end as the signal would.
        signal(SIGINT, SIG_DFL);
        raise(SIGINT);
        return;
    }
    ssize_t n = write(STDERR_FILENO, break_note, break_note_length);
    (void)n;
    user_break_asked = 1;
    user_break_flag = 1;
}

} // namespace

void headless_install(bool echo_stdout)
{
    hs().echo_stdout = echo_stdout;
    fe_install_backend(&headless_hooks);
}

const fe_backend *headless_backend() { return &headless_hooks; }
const std::vector<std::string> &headless_transcript() { return hs().transcript; }

void headless_clear()
{
    bool echo = hs().echo_stdout;
    FILE *answers = hs().answers;
    const headless_terminal *terminal = hs().terminal;
    hs() = headless_state{};
    hs().echo_stdout = echo;
    hs().answers = answers;
    hs().terminal = terminal;
}

void headless_answers_from(FILE *in) { hs().answers = in; }
void headless_use_terminal(const headless_terminal *terminal) { hs().terminal = terminal; }

void headless_skip_echo(const std::string &text)
{
    hs().skip_echo = !text.empty();
    hs().skip_echo_text = text;
}

void headless_catch_interrupt(const char *program)
{
    const int n = snprintf(break_note, sizeof break_note, "(Ctrl-C again to end %s)\n", program);
    break_note_length = n > 0 && size_t(n) < sizeof break_note ? size_t(n) : 0;
    struct sigaction sa = {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
}

void headless_push_keys(const std::string &keys)
{
    for (unsigned char c : keys)
        hs().keys.push_back(c);
}

void headless_push_key(int key) { hs().keys.push_back(key); }
void headless_push_box_answer(int answer) { hs().box_answers.push_back(answer); }
void headless_push_input(const std::string &text) { hs().inputs.push_back(text); }
void headless_push_page_answer(int go_on) { hs().page_answers.push_back(go_on); }
const std::vector<std::string> &headless_boxes() { return hs().boxes; }
int headless_repaint_count() { return hs().repaints; }
const std::string &headless_prompt() { return hs().prompt; }
const std::string &headless_error_line() { return hs().error_line; }
const std::string &headless_help_line() { return hs().help_line; }
