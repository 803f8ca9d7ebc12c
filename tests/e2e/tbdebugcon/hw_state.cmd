; the state file: the chip and the debugger's state saved, changed and
; loaded back; a file left incomplete (708) is refused and changes nothing
change r3 $42
change p:$100 $abcdef
break p:$300 t({1 == 2})
watch {1+2*3}
save s st
change r3 0
change p:$100 0
break off
watch off
load s st
display r3
display p:$100
break
watch
system sed 1s/711/708/ st.pod > cut.pod
change r3 7
load s cut
display r3
break
quit
