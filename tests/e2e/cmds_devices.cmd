; devices of several types: made, switched, retyped and removed
device dv3
device dv5 dogwood-d
device dv6 dogwood-q
device dv6 off
device
change r0 $33
device dv5
change r0 $55
evaluate r0
device dv3
evaluate r0
device dv3 x
device dv6 on
device dv6 dogwood-m
device
device dv0 x
device dv5 x
device dv6 x
device
device dv0 x
