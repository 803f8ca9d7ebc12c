; file dialogs against real files: an output file chosen in Output_Open
; holds what a typed output command writes, a range saved by Save_Mem
; loads into an empty device, a COFF file chosen in Load_COFF gives the
; Source window its lines
asm p:$0 move #$5,x0
asm p:$1 move x0,x:$10
asm p:$2 move #$7,x0
asm p:$3 move x0,x:$10
asm p:$4 nop
change pc $0
