// A small peripheral model for the framework tests: three registers and two
// interrupt sources.
//
//   fctl  offset 0  rw   a program write raises the requests of its bits 0-1
//   fsta  offset 1  ro   counts the program writes of fctl
//   fdat  offset 2  wo   plain data
//
// State word 3 holds the request bits; word 4 counts irq_pending calls.
// Source 0 raises vector + 0, source 1 vector + 2; a value with bit 15 set
// in fctl makes source 0 non-maskable.
#pragma once

#include "periph/periph.h"

enum fixture_reg : int { fix_fctl = 0, fix_fsta = 1, fix_fdat = 2 };
constexpr int fix_pending = 3;
constexpr int fix_polls = 4;

extern const periph_ops fixture_ops;
// The core and csim stand-ins of the fixture types: no registers.
extern const periph_ops fixture_empty_ops;
