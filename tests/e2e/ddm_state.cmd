; a saved page mapping and the words of every page come back after a
; simulator reset
device dv1 dogwood-f
device dv1
change pa:$8001 $a0 pb:$a001 $b1 pc:$c001 $c2 pd:$e001 $d3
change pb:$8001 $b0 pa:$a001 $a1 pa:$c001 $a2 pa:$e001 $a3
change pcr $e4
save s ddm_state_st
reset s
display pcr
display p:$8001 p:$a001 p:$c001 p:$e001
load s ddm_state_st
display pcr
display p:$8001 p:$a001 p:$c001 p:$e001
display pa:$8001 pb:$8001 pa:$a001 pb:$a001 pa:$c001 pc:$c001 pa:$e001 pd:$e001
change pcr 1
display p:$8001
