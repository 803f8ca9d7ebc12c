; Builds fir.lod: a 4-tap FIR filter over eight input samples.
;   coefficients y:0..3, delay line x:0..3 (modulo 4), input x:$100..$107,
;   output y:$200..$207; the program ends in the loop at p:$51 (done).
asm p:$40 move #0,r0
asm p:$41 move #3,m0
asm p:$42 move #0,r4
asm p:$43 move #3,m4
asm p:$44 move #$100,r1
asm p:$46 move #$200,r5
asm p:$48 do #8,$51
asm p:$4a move x:(r1)+,x0
asm p:$4b move x0,x:(r0)
asm p:$4c clr a x:(r0)+,x0 y:(r4)+,y0
asm p:$4d rep #3
asm p:$4e mac x0,y0,a x:(r0)+,x0 y:(r4)+,y0
asm p:$4f macr x0,y0,a (r0)-
asm p:$50 move a,y:(r5)+
asm p:$51 jmp $51
; coefficients 0.1 0.2 0.3 0.4
change y:0 $0ccd
change y:1 $199a
change y:2 $2666
change y:3 $3333
; input: an impulse of 0.5, then a step of 0.25
change x:$100 $4000
change x:$104..$107 $2000
save p:$40..$51 x:$100..$107 y:0..3 fir -o
quit
