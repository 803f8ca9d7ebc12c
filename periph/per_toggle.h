// The half-rate toggle seen from a clocked model that counts it (the
// timers and the prescaler), for the clock rule's countdowns and catch-ups.
//
// The `count` group flips the toggle in its own clock, so a model clocked
// after it in the group order sees the flipped value in the same cycle and
// one clocked before it sees the old one.  When the kernel pays owed calls
// it pays them group by group in the same order, so a model after `count`
// finds the toggle already advanced by the calls being paid.
#pragma once

#include <cstdint>

// How many of the next `calls` clock calls of `group` see the toggle high,
// when it was `toggle` before the first of them.
uint32_t per_toggle_highs(int group, uint32_t toggle, uint32_t calls);
// The most clock calls of `group` from now on that see the toggle high
// fewer than `highs` times (highs >= 1; per_clock_idle when the toggle
// never moves and is low).
uint32_t per_toggle_calls_before(int group, uint32_t toggle, uint32_t highs);

// Pays `calls` owed clock calls of a model that counts the toggle, exactly
// as that many clock calls would: each run of calls that the model's
// countdown allows goes through `skip`, every other call through `clock`
// with the toggle as that call sees it.  The kernel may owe a call beyond
// the countdown it was given (the cycle of a program access that changed
// the model is paid after the access), so a catch-up never trusts it.
//   idle(group, toggle)          the countdown from now, the toggle as it
//                                is before the next call
//   skip(group, toggle, calls)   at most that many calls at once
void per_toggle_catch_up(int group, uint32_t calls, uint32_t (*idle)(int, uint32_t),
                         void (*skip)(int, uint32_t, uint32_t), void (*clock)(int));
