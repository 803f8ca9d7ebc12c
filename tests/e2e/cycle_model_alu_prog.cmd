change r0 $10 r1 $20 x0 $4000 x1 $1234 y0 $3000 y1 $0fed a $0012340000 b $ff80000000
asm p:$40 andi #$fe,ccr
asm p:$41 add #$12,a
asm p:$42 sub #>$7fff,b
asm p:$44 mpyi #>$2000,x0,b
asm p:$46 div x0,a
asm p:$47 inc a
asm p:$48 tlt x1,a r0,r1
asm p:$49 clb b,a
asm p:$4a extractu #$0404,b,a
asm p:$4c asl #4,b,b
asm p:$4d ori #$01,ccr
asm p:$4e nop
change pc $40
break #1 pc==$4f
go
break #1 off
display off
display a b x0 x1 r0 r1 sr
