; the program of cipher_program_g in the cycle model (mode 0): it waits out the models' power-on reset of eight
; cycles, which the pipeline's edges and the instruction-level step's edges
; both hold, and its result words are the same
device dv1 dogwood-g
device dv1
change pc $3c
asm p:$3c rep #8
asm p:$3d nop
asm p:$3e nop
asm p:$3f nop
asm p:$40 movep #1,x:$ffcc
asm p:$42 rep #8
asm p:$43 nop
asm p:$44 movep #2,x:$ffcd
asm p:$46 rep #8
asm p:$47 nop
asm p:$48 movep #2,x:$ffcf
asm p:$4a rep #8
asm p:$4b nop
asm p:$4c movep #$1111,x:$ffce
asm p:$4e rep #8
asm p:$4f nop
asm p:$50 movep #$2222,x:$ffce
asm p:$52 rep #8
asm p:$53 nop
asm p:$54 movep #$3333,x:$ffce
asm p:$56 rep #8
asm p:$57 nop
asm p:$58 movep #$4444,x:$ffce
asm p:$5a rep #8
asm p:$5b nop
asm p:$5c movep #$5555,x:$ffce
asm p:$5e rep #8
asm p:$5f nop
asm p:$60 movep #$6666,x:$ffce
asm p:$62 rep #8
asm p:$63 nop
asm p:$64 movep #$7777,x:$ffce
asm p:$66 rep #8
asm p:$67 nop
asm p:$68 movep #$8888,x:$ffce
asm p:$6a rep #8
asm p:$6b nop
asm p:$6c movep #$9999,x:$ffce
asm p:$6e rep #8
asm p:$6f nop
asm p:$70 movep #$aaaa,x:$ffce
asm p:$72 rep #8
asm p:$73 nop
asm p:$74 movep #$bbbb,x:$ffce
asm p:$76 rep #8
asm p:$77 nop
asm p:$78 movep #$cccc,x:$ffce
asm p:$7a rep #8
asm p:$7b nop
asm p:$7c movep #0,x:$ffcf
asm p:$7e rep #8
asm p:$7f nop
asm p:$80 movep #$11a,x:$ffce
asm p:$82 rep #8
asm p:$83 nop
asm p:$84 rep #$400
asm p:$85 nop
asm p:$86 movep #$8010,x:$ffcf
asm p:$88 rep #8
asm p:$89 nop
asm p:$8a movep x:$ffce,x:$10
asm p:$8c rep #8
asm p:$8d nop
asm p:$8e movep x:$ffce,x:$11
asm p:$90 rep #8
asm p:$91 nop
asm p:$92 movep x:$ffce,x:$12
asm p:$94 rep #8
asm p:$95 nop
asm p:$96 movep x:$ffce,x:$13
asm p:$98 rep #8
asm p:$99 nop
asm p:$9a movep x:$ffce,x:$14
asm p:$9c rep #8
asm p:$9d nop
asm p:$9e movep x:$ffce,x:$15
asm p:$a0 rep #8
asm p:$a1 nop
asm p:$a2 movep x:$ffce,x:$16
asm p:$a4 rep #8
asm p:$a5 nop
asm p:$a6 movep x:$ffce,x:$17
asm p:$a8 rep #8
asm p:$a9 nop
asm p:$aa movep x:$ffce,x:$18
asm p:$ac rep #8
asm p:$ad nop
asm p:$ae movep x:$ffce,x:$19
asm p:$b0 rep #8
asm p:$b1 nop
asm p:$b2 movep x:$ffce,x:$1a
asm p:$b4 rep #8
asm p:$b5 nop
asm p:$b6 movep x:$ffce,x:$1b
asm p:$b8 rep #8
asm p:$b9 nop
asm p:$ba movep x:$ffce,x:$1c
asm p:$bc rep #8
asm p:$bd nop
asm p:$be movep x:$ffce,x:$1d
asm p:$c0 rep #8
asm p:$c1 nop
asm p:$c2 jmp $c2
break #1 pc==$c2
display off
go
display x:$10..$1d
change encwsr 5
display encen encwsr encadr
quit
