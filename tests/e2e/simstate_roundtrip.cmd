; a session of two devices saved, changed and read back
device dv2 dogwood-d
device dv2
change r0 $12 x:$10..$13 $55
display x:$10..$11
output x:$10 simstate_roundtrip_out
device dv0
load simstate_roundtrip_prog
change y:$20 $777
save s simstate_roundtrip_st
change y:$20 0
device dv2
change r0 0
load s simstate_roundtrip_st
evaluate y:$20
device dv2
evaluate r0
evaluate x:$12
output
load s simstate_roundtrip_missing
evaluate r0
load s simstate_roundtrip_bad
evaluate r0
