display off
change x:$10 $000000 r7 $0000
asm p:$40 jclr #0,x:$10,$40
asm p:$42 move (r7)+
asm p:$43 jset #1,x:$10,$43
asm p:$45 jsset #2,x:$10,$50
asm p:$47 jmp $47
asm p:$50 move (r7)+
asm p:$51 rts
change pc $40
break #1 pc==$40
go :5
step
evaluate pc
change x:$10 $000003
step
evaluate pc
break #1 off
break #1 pc==$43
go :3
step
evaluate pc
change x:$10 $000005
step
evaluate pc
step
evaluate pc
step 2
evaluate pc
evaluate r7
break #1 off
