; A profile of nested calls, direct and mutual recursion, saved with the
; session at a breakpoint, loaded and continued: its report is the report
; of the run that never stopped, and the side file beside the state file
; is its only trace.
display off
asm p:$40 move #3,r1
asm p:$42 move #4,r2
asm p:$44 jsr $60
asm p:$46 jsr $60
asm p:$48 jsr $70
asm p:$4a jsr $80
asm p:$4c jmp $4c
asm p:$60 jsr $68
asm p:$62 rts
asm p:$68 nop
asm p:$69 rts
asm p:$70 move (r1)-
asm p:$71 move r1,a
asm p:$72 tst a
asm p:$73 jsne $70
asm p:$75 rts
asm p:$80 move (r2)-
asm p:$81 move r2,b
asm p:$82 tst b
asm p:$83 jsne $90
asm p:$85 rts
asm p:$90 move (r2)-
asm p:$91 move r2,b
asm p:$92 tst b
asm p:$93 jsne $80
asm p:$95 rts
break #1 pc==$48
break #2 pc==$4c
log p whole
go $40
go
log off p
log p cont
go $40
save s prof_state_st
load s prof_state_st
go
log off p
system grep -v '^Quillon Profiler' whole.log > whole.txt; grep -v '^Quillon Profiler' cont.log > cont.txt; cmp whole.txt cont.txt && echo the continued report is the whole report
system sed -n '/Basic Subroutine Profile/,/Code Coverage/p' cont.log | grep -v '^Quillon Profiler' | cat -v
system gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage cont.ps 2>&1 && echo read without a word
system grep -c '^pf' prof_state_st.sim; ls | grep -c '^pf'
quit
