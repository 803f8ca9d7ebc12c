; the pages behind the upper program quadrants of dogwood-f and dogwood-h
device dv1 dogwood-f
device dv1
change pa:$8001 $111111
change pcr 1
change p:$8001 $222222
display pb:$8001
display pa:$8001
change pcr 0
display p:$8001
change pb:$a001 $b1 pc:$c001 $c2 pd:$e001 $d3
change pcr $e4
display p:$8001 p:$a001 p:$c001 p:$e001
change pd:$8001 $d0
change pcr $e4
display p:$8001
change pcr $e7
display p:$8001
reset d
display pcr
display p:$8001 p:$a001 p:$c001 p:$e001
device dv2 dogwood-h
device dv2
change pb:$a001 $b1 pb:$c001 $b2 pa:$c001 $a2 pa:$e001 $a3
change pcr $e4
display p:$8001 p:$a001 p:$c001 p:$e001
help ddm
