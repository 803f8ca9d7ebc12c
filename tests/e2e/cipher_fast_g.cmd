; the program of cipher_irq_g in instruction-level simulation (fast_mode
; 1): its moves reach only the enc register views, the coprocessor stands
; still and raises no request, so the program never leaves its wait for
; the handler (p:$ad) and r7 stays 0; the coprocessors act in
; cycle-accurate simulation only
device dv1 dogwood-g
device dv1
load cipher_irq_g
display off
change fast_mode 1
break #1 pc==$ad
go $a0 #1 :500
display pc cyc r7
display encen encwsr encadr
display x:$30
quit
