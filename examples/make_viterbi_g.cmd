; Builds viterbi_g.lod: a dogwood-g program that decodes one block with
; the Viterbi accelerator (viac at x:$ff90, request line 6, vector
; $1C) in cycle-accurate simulation.  The block's parameters are in
; x:$0..$9 (vptr, vmr, vtcr, vdiba, vdoba, the states less one, decision
; words per step, 2^(K-2), the address of the last step's decision words,
; the packed words of the result); its branch metric values in Y memory at
; vdiba.  The program sets the line's level in iprp, unmasks interrupts,
; waits out the accelerator's power-on reset, gives command 3 (run),
; writes vptr, vmr, vdiba, vdoba and vtcr, gives command 4 (start),
; loads the path metrics (0 for state 0, -2^18 for the others), gives
; command 7 (DMA input on) and waits for the interrupt of processing
; complete: the handler at $1C (jsr $FC) sets bit 0
; of x:$30, clears PCF by writing vtcr, and counts in r7.  Then it traces
; the path back from state 0 through the decision words that the DMA
; output channel stored from vdoba, one bit per step to y:$c00..., and
; packs the bits sixteen to a word (bit t in word t/16, bit t mod 16) to
; y:$100...  The program ends in the loop at p:$FB; the loop at
; $C7 waits for the handler.
device dv1 dogwood-g
device dv1
asm p:$a0 movep #$3000,x:$fffe
asm p:$a2 move #0,r7
asm p:$a3 bclr #0,x:$30
asm p:$a4 andi #$fc,mr
asm p:$a5 rep #$10
asm p:$a6 nop
asm p:$a7 movep #$3000,x:$ff94
asm p:$a9 rep #4
asm p:$aa nop
asm p:$ab movep x:$0,x:$ff92
asm p:$ad movep x:$1,x:$ff95
asm p:$af movep x:$3,x:$ff9b
asm p:$b1 movep x:$4,x:$ff9d
asm p:$b3 movep x:$2,x:$ff96
asm p:$b5 movep #$4000,x:$ff94
asm p:$b7 rep #4
asm p:$b8 nop
asm p:$b9 movep #0,x:$ff99
asm p:$bb movep #0,x:$ff9a
asm p:$bd do x:$5,$c3
asm p:$bf movep #$f000,x:$ff99
asm p:$c1 movep #0,x:$ff9a
asm p:$c3 rep #4
asm p:$c4 nop
asm p:$c5 movep #$7000,x:$ff94
asm p:$c7 jclr #0,x:$30,$c7
asm p:$c9 move #$40,r4
asm p:$ca clr a
asm p:$cb or #1,a
asm p:$cc do #$10,$d0
asm p:$ce move a1,x:(r4)+
asm p:$cf lsl a
asm p:$d0 move #$40,r4
asm p:$d1 move x:$8,r0
asm p:$d2 move x:$6,n0
asm p:$d3 move x:$2,n1
asm p:$d4 move #$bff,r1
asm p:$d6 move (r1)+n1
asm p:$d7 move x:$7,y1
asm p:$d8 clr b
asm p:$d9 do x:$2,$ec
asm p:$db tfr b,a
asm p:$dc and #1,a
asm p:$dd move a1,y:(r1)-
asm p:$de tfr b,a
asm p:$df and #$f,a
asm p:$e0 move a1,n4
asm p:$e1 tfr b,a
asm p:$e2 lsr #4,a
asm p:$e3 move a1,n3
asm p:$e4 move r0,r3
asm p:$e5 lsr b
asm p:$e6 move x:(r4+n4),x0
asm p:$e7 move y:(r3+n3),a
asm p:$e8 and x0,a
asm p:$e9 jeq $eb
asm p:$ea or y1,b
asm p:$eb move (r0)-n0
asm p:$ec move #$c0f,r1
asm p:$ee move #$100,r2
asm p:$f0 move #$20,n1
asm p:$f1 do x:$9,$fb
asm p:$f3 clr a
asm p:$f4 do #$10,$f9
asm p:$f6 lsl a
asm p:$f7 move y:(r1)-,x0
asm p:$f8 or x0,a
asm p:$f9 move a1,y:(r2)+
asm p:$fa move (r1)+n1
asm p:$fb jmp $fb
asm p:$fc bset #0,x:$30
asm p:$fd movep #0,x:$ff96
asm p:$ff rep #8
asm p:$100 nop
asm p:$101 move (r7)+
asm p:$102 rti
asm p:$1c jsr $fc
save p:$1c..$1c p:$a0..$102 viterbi_g -o
quit
