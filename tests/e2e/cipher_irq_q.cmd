; a program (examples/make_cipher_q.cmd) drives the cipher coprocessor of
; dogwood-q (enc at x:$ffa8) in cycle-accurate simulation: encen and encwsr
; first, with request line 5 unmasked in iprp, so that the handler at
; $28 answers the request that enabling raises; twelve operand words
; through encadr/encdtr and an encode with the interrupt enabled, the
; fourteen result words read back at the handler's signal into
; x:$10..$1d (the 184 data bits again and the 40 parity bits of the Fire
; code); then a decode of the codeword with a 12-bit burst (x:$21 bits
; 4-15 inverted): the status word at x:$3f shows the burst corrected
; (bits 1-2 = 2, done bit 0) and x:$40..$4a the data again; r7 counts the
; three interrupts
device dv1 dogwood-q
device dv1
load cipher_irq_q
display off
change x:$20 $1111
change x:$21 $ddd2
change x:$22 $3333
change x:$23 $4444
change x:$24 $5555
change x:$25 $6666
change x:$26 $7777
change x:$27 $8888
change x:$28 $9999
change x:$29 $aaaa
change x:$2a $bbbb
change x:$2b $4dcc
change x:$2c $65e3
change x:$2d $835f
break #1 pc==$1b6
go $a0
display x:$10..$1d
display x:$3f
display x:$40..$4d
evaluate r7
quit
