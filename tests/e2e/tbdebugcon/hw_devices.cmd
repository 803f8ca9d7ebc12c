; devices on the chain: table, retyping, switching, removal, state
device dv3 cc1 dogwood-b
device
device dv3 pos1
device dv0,1 off
display w
device dv0,1 on
display w
display w r0
device dv2
device dv0
device dv2 x
device dv0 x
display v
quit
