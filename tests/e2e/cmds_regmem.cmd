; register and memory commands: change, copy, display and radix
change r0..r3 $12 x:0..$ff 5 pc $40
evaluate r3
evaluate x:$ff
evaluate x:$100
change r3..r0 0
evaluate r0
change p:0..$14 1 p:5 9
copy p:0..$14 p:$a
evaluate p:$f
evaluate p:$1e
copy p:$a..$1e p:0
evaluate p:5
display r0..r1 x:$fe..$101
radix
radix d
radix
evaluate 10
radix h
radix d r1
display r0..r1
display v
change x:$10 5 r0
