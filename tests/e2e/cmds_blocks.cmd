; block walks end at their last address, also at the top of a space
display off
disassemble x:$fff8..$ffff
disassemble p:$fffe..$ffff
display em:$fffffffe..$ffffffff
; a block past the top of a 16-bit space wraps to its start
change x:$fffe#4 7
display x:$fffc..$ffff x:0..1
; a reversed range is refused (and ends the command file)
display em:$10..$5
display x:0
