; evaluate and watch show a value of one, two or three words with its
; words in order, in every radix; floating values in the target's format.
change x0 $1234 x1 $5678
evaluate x
evaluate u x
evaluate $12345
evaluate d $ffff
evaluate d -1
evaluate -1
change a $123456789a
evaluate a
evaluate h a
evaluate b a
change p:0 $123456 x:0 $8000
evaluate p:0
evaluate d x:0
evaluate 0.5
evaluate f 0.5
watch 0.5
watch x
watch f x:0
watch b $12345
watch u a
watch
