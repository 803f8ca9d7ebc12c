// The terminal under a full-screen text program: raw key mode, the
// alternate screen, the window size, key sequences and the signals that a
// console program must serve.
//
// Raw mode keeps ISIG, so Ctrl-C (SIGINT) and Ctrl-\ (SIGQUIT, standing for
// Ctrl-Break) arrive as signals; their handler is the caller's and is
// installed without SA_RESTART, so a blocking wait ends with EINTR.  A
// window size change (SIGWINCH) is written to a self-pipe and read back as
// an event.  The terminal's settings are put back by term_stop, at exit and
// on fatal signals (which then take their default action).
#pragma once

#include <cstddef>

// Key codes of the line editor for the keys that have no character.
enum term_key : int {
    term_key_none = 0,
    term_key_clear = 1,     // keypad 5 without Num Lock
    term_key_break = 3,     // Ctrl-Break, or a break signal during a wait
    term_key_back = 8,
    term_key_tab = 9,
    term_key_delete = 11,
    term_key_left = 12,
    term_key_enter = 13,
    term_key_page_down = 14,
    term_key_insert = 15,
    term_key_right = 18,
    term_key_up = 20,
    term_key_page_up = 21,
    term_key_down = 22,
    term_key_escape = 27,
};

// The terminal's file descriptors: standard input and output unless a
// test attaches others (a pty's slave side, for instance).
void term_attach(int in_fd, int out_fd);
// True when both descriptors are terminals.
bool term_is_terminal();

// Takes over the terminal: keeps its settings, sets raw key mode, enters
// the alternate screen and sets the window title.  The first start also
// installs `on_break` for SIGINT and SIGQUIT (kept from then on), the
// SIGWINCH self-pipe and the restoring of the terminal at exit and on
// fatal signals.  False (with nothing changed) when the input is no
// terminal.
bool term_start(const char *title, void (*on_break)(int));
// Gives the terminal back: leaves the alternate screen and restores the
// kept settings.  Idempotent.
void term_stop();
bool term_active();

// The window's columns and rows (TIOCGWINSZ); 80 x 24 when unknown.
void term_size(int *cols, int *rows);

// Writes all of `len` bytes (retrying short writes); false on failure.
bool term_write(const char *text, size_t len);

// One key sequence read from the bytes in `buf`:
//   CSI/SS3 arrows, Page Up/Down, Insert, Delete and keypad 5 give their
//   codes; 0x7F gives 8; other CSI/SS3 sequences (Home, End, function
//   keys) give term_key_none; any other byte is itself.  An Escape that
//   starts no sequence is the Escape key.
// `*used` is set to the bytes consumed.  Returns -1 (nothing consumed)
// when the sequence is incomplete and `more_may_come`.
int term_decode_key(const unsigned char *buf, size_t len, bool more_may_come, size_t *used);

// Why term_read_key returned without a key.
enum term_wait_result : int {
    term_wait_key = 0,     // *key holds a key (term_key_none is possible)
    term_wait_timeout = 1, // the time-out passed
    term_wait_resized = 2, // the window size changed
    term_wait_signal = 3,  // a signal interrupted the wait
    term_wait_closed = 4,  // the input ended or failed
};
// Waits up to `timeout_ms` (-1: without limit) for one key.  A lone Escape
// counts as the key after 50 ms without a following byte.
term_wait_result term_read_key(int timeout_ms, int *key);

// Waits for any one byte with the terminal in its normal mode but without
// line buffering or echo (after a shell command, while the screen is
// stopped); returns at a signal or the end of the input too.
void term_wait_byte();
