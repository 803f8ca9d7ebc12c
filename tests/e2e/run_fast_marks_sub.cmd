; the first pass through $45 sets the noting breakpoint on $46
break #1 p:$45 x break #2 p:$46 n
go
break #1 off
break #4 p:$48
go
display on b ictr cyc
