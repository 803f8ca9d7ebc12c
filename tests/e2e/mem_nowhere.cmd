; a debugger write that would land where the device type keeps nothing
; (read-only memory, no memory at all) is refused with a message naming
; the address and the memory map, and nothing of it is stored: loads
; (a section into ROM, a block into x ROM), load m, asm, change of a word
; and of a range, copy and a C assignment, on dogwood-a and dogwood-d
display off
load mem_nowhere_rom
load m mem_nowhere_xrom
asm p:$200 nop
asm p:$1ff jmp >$100
change p:$200 $123456
change p:$1fe..$201 7
change x:$9000 5
copy p:$0..$3 p:$1fe
display p:$1fc..$201
display x:$27ef..$27f1
display x:$9000
; what lands is written as before
load m mem_nowhere_ram
asm p:$1fd move #1,r0
display p:$1fc..$201
display x:$27ef..$27f1
; a C assignment through a pointer into x ROM (C data is in x here)
load cdb_multi
evaluate {*(int *)0x9000 = 1}
evaluate {count = 3}
evaluate {count}
; another type, another map: x:$2000 is no memory on dogwood-d
device dv1 dogwood-d
device dv1
change x:$2000 1
change x:$1fff 1
display x:$1fff..$2000
quit
