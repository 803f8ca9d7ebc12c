; the Relay's time-out and the target clock
host
host clock 16
host
host timeout 2
host
host io 300
host speed 3
force l
force j
force dv0,1 s
display w
system -c $RELAYCTL silent on
display x:0
quit
