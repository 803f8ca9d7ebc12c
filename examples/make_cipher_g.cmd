; Builds cipher_g.lod: a dogwood-g program that drives the cipher coprocessor
; (enc at x:$ffc8, request line 7, vector $4E) in cycle-accurate
; simulation.  It sets the line's level in iprp, unmasks interrupts, sets
; encen and encwsr 2 and waits for the handler to answer the request that
; enabling raises; writes twelve operand words through encadr/encdtr,
; starts an encode with the interrupt enabled, waits for the handler and
; reads the fourteen result words into x:$10..$1d; then decodes the
; fourteen words at x:$20..$2d the same way, the status word to x:$3f and
; the result words to x:$40..$4d.  The handler at $4E (a fast interrupt)
; sets bit 0 of x:$30 and counts in r7.  The program ends in the loop at
; p:$1B6; the loops at $AD, $EC and $16F wait for the handler.
device dv1 dogwood-g
device dv1
asm p:$a0 movep #$c000,x:$fffe
asm p:$a2 move #0,r7
asm p:$a3 bclr #0,x:$30
asm p:$a4 andi #$fc,mr
asm p:$a5 movep #1,x:$ffcc
asm p:$a7 rep #8
asm p:$a8 nop
asm p:$a9 movep #2,x:$ffcd
asm p:$ab rep #8
asm p:$ac nop
asm p:$ad jclr #0,x:$30,$ad
asm p:$af bclr #0,x:$30
asm p:$b0 movep #2,x:$ffcf
asm p:$b2 rep #8
asm p:$b3 nop
asm p:$b4 movep #$1111,x:$ffce
asm p:$b6 rep #8
asm p:$b7 nop
asm p:$b8 movep #$2222,x:$ffce
asm p:$ba rep #8
asm p:$bb nop
asm p:$bc movep #$3333,x:$ffce
asm p:$be rep #8
asm p:$bf nop
asm p:$c0 movep #$4444,x:$ffce
asm p:$c2 rep #8
asm p:$c3 nop
asm p:$c4 movep #$5555,x:$ffce
asm p:$c6 rep #8
asm p:$c7 nop
asm p:$c8 movep #$6666,x:$ffce
asm p:$ca rep #8
asm p:$cb nop
asm p:$cc movep #$7777,x:$ffce
asm p:$ce rep #8
asm p:$cf nop
asm p:$d0 movep #$8888,x:$ffce
asm p:$d2 rep #8
asm p:$d3 nop
asm p:$d4 movep #$9999,x:$ffce
asm p:$d6 rep #8
asm p:$d7 nop
asm p:$d8 movep #$aaaa,x:$ffce
asm p:$da rep #8
asm p:$db nop
asm p:$dc movep #$bbbb,x:$ffce
asm p:$de rep #8
asm p:$df nop
asm p:$e0 movep #$cccc,x:$ffce
asm p:$e2 rep #8
asm p:$e3 nop
asm p:$e4 movep #0,x:$ffcf
asm p:$e6 rep #8
asm p:$e7 nop
asm p:$e8 movep #$11a,x:$ffce
asm p:$ea rep #8
asm p:$eb nop
asm p:$ec jclr #0,x:$30,$ec
asm p:$ee bclr #0,x:$30
asm p:$ef movep #$8010,x:$ffcf
asm p:$f1 rep #8
asm p:$f2 nop
asm p:$f3 movep x:$ffce,x:$10
asm p:$f5 rep #8
asm p:$f6 nop
asm p:$f7 movep x:$ffce,x:$11
asm p:$f9 rep #8
asm p:$fa nop
asm p:$fb movep x:$ffce,x:$12
asm p:$fd rep #8
asm p:$fe nop
asm p:$ff movep x:$ffce,x:$13
asm p:$101 rep #8
asm p:$102 nop
asm p:$103 movep x:$ffce,x:$14
asm p:$105 rep #8
asm p:$106 nop
asm p:$107 movep x:$ffce,x:$15
asm p:$109 rep #8
asm p:$10a nop
asm p:$10b movep x:$ffce,x:$16
asm p:$10d rep #8
asm p:$10e nop
asm p:$10f movep x:$ffce,x:$17
asm p:$111 rep #8
asm p:$112 nop
asm p:$113 movep x:$ffce,x:$18
asm p:$115 rep #8
asm p:$116 nop
asm p:$117 movep x:$ffce,x:$19
asm p:$119 rep #8
asm p:$11a nop
asm p:$11b movep x:$ffce,x:$1a
asm p:$11d rep #8
asm p:$11e nop
asm p:$11f movep x:$ffce,x:$1b
asm p:$121 rep #8
asm p:$122 nop
asm p:$123 movep x:$ffce,x:$1c
asm p:$125 rep #8
asm p:$126 nop
asm p:$127 movep x:$ffce,x:$1d
asm p:$129 rep #8
asm p:$12a nop
asm p:$12b movep #2,x:$ffcf
asm p:$12d rep #8
asm p:$12e nop
asm p:$12f movep x:$20,x:$ffce
asm p:$131 rep #8
asm p:$132 nop
asm p:$133 movep x:$21,x:$ffce
asm p:$135 rep #8
asm p:$136 nop
asm p:$137 movep x:$22,x:$ffce
asm p:$139 rep #8
asm p:$13a nop
asm p:$13b movep x:$23,x:$ffce
asm p:$13d rep #8
asm p:$13e nop
asm p:$13f movep x:$24,x:$ffce
asm p:$141 rep #8
asm p:$142 nop
asm p:$143 movep x:$25,x:$ffce
asm p:$145 rep #8
asm p:$146 nop
asm p:$147 movep x:$26,x:$ffce
asm p:$149 rep #8
asm p:$14a nop
asm p:$14b movep x:$27,x:$ffce
asm p:$14d rep #8
asm p:$14e nop
asm p:$14f movep x:$28,x:$ffce
asm p:$151 rep #8
asm p:$152 nop
asm p:$153 movep x:$29,x:$ffce
asm p:$155 rep #8
asm p:$156 nop
asm p:$157 movep x:$2a,x:$ffce
asm p:$159 rep #8
asm p:$15a nop
asm p:$15b movep x:$2b,x:$ffce
asm p:$15d rep #8
asm p:$15e nop
asm p:$15f movep x:$2c,x:$ffce
asm p:$161 rep #8
asm p:$162 nop
asm p:$163 movep x:$2d,x:$ffce
asm p:$165 rep #8
asm p:$166 nop
asm p:$167 movep #0,x:$ffcf
asm p:$169 rep #8
asm p:$16a nop
asm p:$16b movep #$11b,x:$ffce
asm p:$16d rep #8
asm p:$16e nop
asm p:$16f jclr #0,x:$30,$16f
asm p:$171 bclr #0,x:$30
asm p:$172 movep #$8001,x:$ffcf
asm p:$174 rep #8
asm p:$175 nop
asm p:$176 movep x:$ffce,x:$3f
asm p:$178 rep #8
asm p:$179 nop
asm p:$17a movep #$8010,x:$ffcf
asm p:$17c rep #8
asm p:$17d nop
asm p:$17e movep x:$ffce,x:$40
asm p:$180 rep #8
asm p:$181 nop
asm p:$182 movep x:$ffce,x:$41
asm p:$184 rep #8
asm p:$185 nop
asm p:$186 movep x:$ffce,x:$42
asm p:$188 rep #8
asm p:$189 nop
asm p:$18a movep x:$ffce,x:$43
asm p:$18c rep #8
asm p:$18d nop
asm p:$18e movep x:$ffce,x:$44
asm p:$190 rep #8
asm p:$191 nop
asm p:$192 movep x:$ffce,x:$45
asm p:$194 rep #8
asm p:$195 nop
asm p:$196 movep x:$ffce,x:$46
asm p:$198 rep #8
asm p:$199 nop
asm p:$19a movep x:$ffce,x:$47
asm p:$19c rep #8
asm p:$19d nop
asm p:$19e movep x:$ffce,x:$48
asm p:$1a0 rep #8
asm p:$1a1 nop
asm p:$1a2 movep x:$ffce,x:$49
asm p:$1a4 rep #8
asm p:$1a5 nop
asm p:$1a6 movep x:$ffce,x:$4a
asm p:$1a8 rep #8
asm p:$1a9 nop
asm p:$1aa movep x:$ffce,x:$4b
asm p:$1ac rep #8
asm p:$1ad nop
asm p:$1ae movep x:$ffce,x:$4c
asm p:$1b0 rep #8
asm p:$1b1 nop
asm p:$1b2 movep x:$ffce,x:$4d
asm p:$1b4 rep #8
asm p:$1b5 nop
asm p:$1b6 jmp $1b6
asm p:$4e bset #0,x:$30
asm p:$4f move (r7)+
save p:$4e..$4f p:$a0..$1b7 cipher_g -o
quit
