// The headless front end: session lines go to standard output (the
// program) or to an in-memory transcript (the tests), keys and dialog
// answers come from scripted queues or, in the program, from standard
// input.  It carries the tests and the scripted runs of the programs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct fe_backend;

// Installs the headless hooks.  With `echo_stdout` (the program) session
// lines, questions and view rows are printed on standard output and kept
// nowhere else: what stays in memory is the devices' bounded session rings
// and the last error.  Without it (the tests) they are kept in the
// transcript, and message boxes in the box list.
void headless_install(bool echo_stdout);
const fe_backend *headless_backend();

// The session as printed so far, one entry a line, markup as given (empty
// when lines go to standard output).
const std::vector<std::string> &headless_transcript();
void headless_clear();

// Scripted input.  Keys are consumed first to last; when none is left
// gui_read_key returns 27 (Esc).  Box answers are fe_box_answer codes (OK
// when none is queued); input answers replace the dialog's input field,
// and an empty queue leaves the dialog (27).  Page answers: 1 continue,
// 0 cancel (continue when none is queued).
void headless_push_keys(const std::string &keys);
void headless_push_key(int key);
void headless_push_box_answer(int answer);
void headless_push_input(const std::string &text);
void headless_push_page_answer(int go_on);
// Questions asked in the session take the queued keys first, then lines
// read from `in` (the program passes standard input; null: none), each
// line one answer: one of the answer letters, in either case, alone on
// the line (blanks aside).  Any other line asks again, naming the letters;
// the end of the input gives no answer.
void headless_answers_from(FILE *in);

// A terminal in place of the answer stream: a line editor that shows what
// is typed (the program passes one when standard input is a terminal).
// Answers are read through it, and what it shows is not printed again.
struct headless_terminal {
    // Reads one line, without its line end, after showing `prompt`;
    // false at the end of the input.
    bool (*read_line)(const char *prompt, std::string *line);
};
void headless_use_terminal(const headless_terminal *terminal);
// The next echo of exactly this text is kept in the session but not
// printed: the terminal shows the line as it was typed.  An empty text
// takes back a skip not yet used.
void headless_skip_echo(const std::string &text);

// Ctrl-C (SIGINT) as a user break: while devices run it stops them at
// their next instruction boundary, and notes on standard error that a
// second one ends the program; a second Ctrl-C while the first is still
// unserved (nothing ran, or the device has not stopped for it) ends the
// program as the signal would.
void headless_catch_interrupt(const char *program);

// What the front end was asked to show.
const std::vector<std::string> &headless_boxes();
int headless_repaint_count();
const std::string &headless_prompt();
const std::string &headless_error_line();
const std::string &headless_help_line();
