; a state file saved while a memory input file is in the middle of a
; repeated value ("2 #3"), another saved in the middle of a repeat group:
; the reads after loading each give the values the reads gave after saving
change pc $40
asm p:$40 move x:$10,a
asm p:$41 move a,x:(r0)+
asm p:$42 jmp $40
change r0 $100
display off
input x:$10 iof_state_in
break #1 r0==$103
go
save s iof_state_rep
break #1 r0==$106
go
save s iof_state_group
break #1 r0==$114
go
display x:$100..$113
load s iof_state_rep
break #1 r0==$114
go
display x:$100..$113
load s iof_state_group
break #1 r0==$114
go
display x:$100..$113
quit
