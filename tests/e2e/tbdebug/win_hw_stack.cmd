; the Stack window reads each level of the chip's stack by writing its
; number into sp, and writes sp's own value back afterwards
change sp 2
change ssh $333
change ssl $444
display sp ssh ssl
