// The wait of the cycle model for its external accesses.  A program fetch
// or data access that lands in external memory (pe, xe, ye) is a static
// access of area 0, as the port's attribute routine answers for every
// access: the pipeline is held for the static-RAM count of bcr bits 0-4
// (w for 1-3, w + 1 for 4-7, w + 2 from 8: the port's static counter plus
// its band count), each held cycle reported "ws".  After the count the
// access waits while the acknowledge input (bit 0x1000 of pin group 0, 0
// = acknowledged) is inactive; with omr bit 11 the acknowledge is taken
// through its synchroniser, one cycle after the input shows it.  With bcr
// bits 0-4 = 0 the first external access raises the zero-wait-state
// illegal program and adds nothing.
//
// An access starts only on a bus that the port owns: omr bit 4 (the port
// halt) or an inactive grant input (bit 0x4000 of pin group 0, active low)
// holds it before its count begins, as does a busy line held low by
// another master (bit 0x8000) until the port has the bus; the held cycles
// report "cont".
//
// The words that a DMA or DPD transfer moves with the core's context do not
// go through the port: they start no wait and raise no illegal program.
//
// The accesses are made by the pipeline's own read and write paths: a
// data read in the cycle the wait ends (the held cycles keep it back), a
// program fetch or a write in the cycle it is issued, the wait holding
// the cycles after it.  Either way each word moves once.  The bus carries
// one access at a time: the X and the Y word of one move (a dual or a
// long move) wait one count each, one after the other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/cycle_ctx.h"

// The cycles one static external access waits with bcr (its bits 0-4).
uint32_t pipe_ext_wait_cycles(uint32_t bcr);

// The bus carries one access at a time.  The count's access occupies it
// from its start until its acknowledge, and has the next turn once it
// waits for the port (the port starts none meanwhile); the port's access
// occupies it from its start until its data phase ends (the count starts
// none meanwhile: the pipeline is held, its access waits its turn).
bool pipe_ext_count_busy(const cycle_ctx *ctx);
bool pipe_port_access_busy(const cycle_ctx *ctx);

// Notes an external access of the cycle model's pipeline in a region
// space (pe, xe or ye; nothing in fast mode).  A program fetch or a write
// made in a cycle starts the wait after it (a held cycle repeats no fetch;
// each write is made once and waits its own count, an X and a Y write of
// one move one after the other); a data read is waited for before it is
// made, in the cycles that hold it back (here only the zero-wait-state
// check).  With bcr bits 0-4 = 0 the access raises the zero-wait-state
// illegal program and adds nothing.
void pipe_ext_wait_note(cycle_ctx *ctx, int32_t space, bool read);

// The words a transfer between the system stack and its extension moves
// are external accesses each (an extension in external X or Y memory):
// while `on`, every word noted, read or written, waits its own count, one
// word after the other from the next cycle on, a write's wait before any
// read due then.  Between two words' waits the pipeline runs a cycle (the
// transfer's next step).
void pipe_ext_wait_each_word(bool on);

// Once per cycle, when the first half has run (the stall rule's place):
// starts the wait of an access noted since the last call or of a
// first-access data read that this cycle's second half would make in
// external memory, counts a wait down, holds for the acknowledge.
// Returns 1 while the pipeline is held.
bool pipe_ext_wait_cycle(cycle_ctx *ctx);

// Program fetches in external memory go through the port: the port takes
// the fetch address into a request slot (pipe_ext_fetch_queued, from its
// slot write) a cycle before the pipeline fetches it, and runs the access
// by its own wait-state, acknowledge and bus rules, holding the pipeline
// through the stall rule.  The word moves once: the pipeline's fetch of a
// taken address (pipe_ext_fetch_take answers true) reads it as it issues
// the fetch, unnoted by the count, and the port's bus cycle for it
// (pipe_ext_fetch_read answers true) reads nothing more; a word the port
// read first (pipe_ext_fetch_keep) is handed over when the pipeline
// fetches it.  A fetch the port did not take (none of its entries holds
// the address: the first after a start) is made by the pipeline, waiting
// by the count as a data access does.
void pipe_ext_fetch_queued(cycle_ctx *ctx, uint32_t addr);
// The port's read of a fetch address: true when the pipeline took the
// word already (it is given in `word`, and no memory is read again).
bool pipe_ext_fetch_read(cycle_ctx *ctx, uint32_t addr, uint32_t *word);
// The word the port read for a fetch address.
void pipe_ext_fetch_keep(cycle_ctx *ctx, uint32_t addr, uint32_t word);
bool pipe_ext_fetch_take(cycle_ctx *ctx, uint32_t addr, uint32_t *pdb);

// The check of the port's own wait-state hold against this count, once per
// cycle after the stall rule: each run of cycles the port held is compared
// with the count's run that began at most two cycles before it (the rule
// of cycle_ext_check).  The first difference is kept with the last 32
// cycles of both holds; it is recorded, not evened out.  The port holds
// only for the accesses that reach its request slots.
void pipe_ext_wait_check(cycle_ctx *ctx);
// The check's findings as one line of text: the runs compared, the
// count's runs the port did not carry, the differences, and the first
// difference with its trace (each hold's last 32 cycles, oldest first,
// '1' for a held cycle).  Returns the length as snprintf does.
int pipe_ext_wait_check_text(const cycle_ctx *ctx, char *buf, size_t size);
