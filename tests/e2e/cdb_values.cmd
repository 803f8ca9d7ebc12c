; type and value text of C objects on a generated program with a
; variable of every base type (C data in X memory)
load cdb_values
change fast_mode 1
display off
evaluate {ca}
evaluate d {ca}
evaluate h {ca}
evaluate b {ca}
evaluate {cnl}
evaluate {coct}
evaluate {sh}
evaluate {i}
evaluate u {i}
evaluate f {i}
evaluate {ui}
evaluate {lg}
evaluate h {lg}
evaluate b {lg}
evaluate {ulg}
evaluate {fl}
evaluate {db}
evaluate h {fl}
evaluate {fr}
evaluate {ufr}
evaluate {lfr}
evaluate {ac1}
evaluate {ac2}
evaluate {ac3}
evaluate h {ac2}
evaluate {lac}
evaluate {md1}
evaluate {md2}
evaluate {run}
evaluate {str}
evaluate d {str}
evaluate {ip}
evaluate {arr}
evaluate h {arr}
evaluate {bb}
evaluate {un}
evaluate {pts}
evaluate {main}
evaluate {lstr}
; type: names and where the objects live
type {bb}
type {bb.mid}
type {bb.hi}
type {bb.arr}
type {pts}
type {str}
type {md1}
type {run}
type {un}
type {main}
type {$pc}
; locals of main's body: a static, a register and an auto variable
change pc $103
type {v}
type {r}
type {loc}
change r6 $1000
type {loc}
watch {v}
watch h {v}
watch {ac1}
watch {bb}
watch
change pc $0
watch
watch off
; a C breakpoint stops only at a line start where its condition holds
asm p:$103 move #1,x0
asm p:$104 move x0,x:$38
break {flag}
change pc $102
display pc
go
display pc
evaluate {flag}
; C breakpoints and watches come back with a state file
change x:$38 0
change pc $102
watch h {bb.hi}
save s cdb_values_state
break off
watch off
load s cdb_values_state
break
watch
go
quit
