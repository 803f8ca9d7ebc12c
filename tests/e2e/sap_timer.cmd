; the SAP timer of dogwood-g: with TCE and tclr 0 the rollover request
; ($4c) comes every 2049 cycles; the fast handler at $4c stops at each
device dv1 dogwood-g
device dv1
help sap
help crba
change pc $80
asm p:$80 movep #$30,x:$fffe
asm p:$82 andi #$fc,mr
asm p:$83 movep #$0,x:$ffb5
asm p:$85 movep #$4,x:$ffb7
asm p:$87 movep #$80,x:$ffbf
asm p:$89 do #$fff,$8e
asm p:$8b nop
asm p:$8c nop
asm p:$8d nop
asm p:$8e nop
asm p:$8f jmp $89
asm p:$4c nop
asm p:$4d nop
display off
break #1 pc==$4c
go
display cyc
go
display cyc
go
display cyc
; tclr 2: a rollover at every third tick (6147 cycles)
reset d
change pc $80
asm p:$83 movep #$2,x:$ffb5
go
display cyc
go
display cyc
evaluate tcra
; PCR 0 stops the timer whatever TCE
break off
reset d
change pc $80
asm p:$87 movep #$0,x:$ffbf
break #2 cyc>=$c000
go
evaluate tcra
evaluate crba
; setting TCE copies tclr into tcra, and setting it again copies it again
break off
reset d
change pc $a0
asm p:$a0 movep #$80,x:$ffbf
asm p:$a2 movep #$4,x:$ffb7
asm p:$a4 movep #$7,x:$ffb5
asm p:$a6 movep #$0,x:$ffb7
asm p:$a8 movep #$4,x:$ffb7
asm p:$aa do #$fff,$ad
asm p:$ac nop
asm p:$ad nop
asm p:$ae jmp $aa
break #2 cyc>=$f000
go
evaluate tcra
; every reset keeps tcra, tclr and the BRM constants
change bcbra $1234 bcara $5678 tcra $21 tclr $43
reset d
evaluate bcbra
evaluate bcara
evaluate tcra
evaluate tclr
quit
