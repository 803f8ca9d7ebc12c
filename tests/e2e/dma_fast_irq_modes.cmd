; dma of dogwood-f sending a buffer of three words to bbp again and again
; (DAUTO) with both of its interrupts on: WCIE with dwcr 0 requests $bc
; at the block's last word, and TCIE requests $ba one cycle later, while
; the fast interrupt at $bc still runs.  A fast interrupt's two words are
; not interrupted: $ba comes after them, and the program (a counted
; pair of loops from $100, x:$0 counting its starts) ends at its debug
; once, with every interrupt taken in pairs (a counts $ba, b $bc), in
; the cycle model (dv0, mode 0) as in fast mode (dv1).  The $ba entered
; at $bc's second word used to return behind the vector table and run
; the program from its start again.
device dv0 dogwood-f
device dv0
dma_fast_irq_modes_prog
device dv1 dogwood-f
device dv1
device dv0 off
change fast_mode 1
dma_fast_irq_modes_prog
quit
