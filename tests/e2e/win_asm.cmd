; Assembly window: following the pc, breakpoints by double click, typing
; instructions, the scroll range, a second device
wasm
