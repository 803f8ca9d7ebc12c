; next and until at the end of a loop pass: the stop at la comes before
; the pass ends, so the pass is counted once
asm p:$40 do #4,$45
asm p:$42 move (r0)+
asm p:$43 jsr $60
asm p:$44 move (r1)+
asm p:$45 jmp $45
asm p:$60 move (r2)+
asm p:$61 rts
change r0 0
change r1 0
change r2 0
change pc $40
display off
step 2
display pc lc r0 r1 r2
; over the call just before la: the stop is at la, in the same pass
next
display pc lc r0 r1 r2
; la itself: the pass ends, the next begins
next
display pc lc r0 r1 r2
until p:$43
display pc lc r0 r1 r2
; to la through the call
until p:$44
display pc lc r0 r1 r2
quit
