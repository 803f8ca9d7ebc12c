// Headless front-end hooks (see headless.h).
#include "platform/headless.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <unistd.h>

#include "gui/fe_output.h"

namespace {

struct headless_state {
    bool echo_stdout = false;
    std::vector<std::string> transcript;
    std::deque<int> keys;
    std::deque<int> box_answers;
    std::deque<std::string> inputs;
    std::deque<int> page_answers;
    std::vector<std::string> boxes;
    int repaints = 0;
    std::string prompt, error_line, help_line;
};

headless_state &hs()
{
    static headless_state s;
    return s;
}

void hl_session_line(const char *text, int)
{
    hs().transcript.emplace_back(text);
    if (hs().echo_stdout) {
        fputs(text, stdout);
        fputc('\n', stdout);
    }
}

int hl_message_box(const char *text, fe_box_kind)
{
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
};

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
    hs() = headless_state{};
    hs().echo_stdout = echo;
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
