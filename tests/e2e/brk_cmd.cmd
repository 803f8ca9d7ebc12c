break p:$44
break r0>=$12 n
break r x:$10..$11 i2
break w r4 s
break dr x:$10
break #9 p:$46 x device
break
break #3
break #1..5 d
break #2 e
break
break #1,3,4 off
break #2 pc>=$50 h
break #7 s
break
break off
break
break #0 p:$41
quit
