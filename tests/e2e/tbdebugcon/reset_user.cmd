; the chip is reset into user mode from outside the debugger
system -c $RELAYCTL reset user
display r0
display r0
change r0 1
quit
