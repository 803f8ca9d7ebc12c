; External data-bus writes are reported on the type's data-bus port (dbus,
; also named data), never on imc; two types with different port tables.
display off
asm p:$40 movem x0,p:$9000
change x0 $1234 pc $40
output t dbus term
output t data term
output t imc term
step 3
device dv0 dogwood-q
display off
asm p:$40 movem x0,p:$f900
change x0 $5678 pc $40
output t dbus term
output t data term
output t imc term
step 3
