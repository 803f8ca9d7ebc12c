; The two-word space l: holds the pair X:Y at each address: every command
; that takes an l: address reads and writes both words.
change x:0 $1234 y:0 $5678
evaluate l:0
change l:1 $9abcdef0 l:2..3 $11112222
evaluate x:1
evaluate y:1
display l:0..3
copy l:0..3 l:$10
evaluate l:$13
watch l:0
watch d l:1
watch
break w l:$20
break
disassemble l:0#2
save l:0..3 lwords
save m l:0..3 lwords -rh
change l:0..3 0
load lwords
evaluate l:1
evaluate l:3==$11112222
