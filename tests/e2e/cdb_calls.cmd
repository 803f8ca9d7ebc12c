; calls of the program's functions from C expressions: the start-up code's
; call stub dummy_call runs them, and the device comes back to where it was
load cdb_calls
change fast_mode 1
display off
step 3
evaluate {$pc}
evaluate {$r6}
evaluate {$ictr}
evaluate {$cyc}
evaluate {f(2)+g(3,4,5)}
evaluate h {f(2)}
; the first two arguments in a1 and b1, the third on the stack
evaluate {g(1,2,3)}
evaluate {seen1 + 10 * seen2 + 100 * seen3}
; results of type long and struct
evaluate {big(3)}
evaluate {four(5)}
evaluate {fp(10)}
; breakpoints inside the called function do not stop it
break cdb_calls.c@5
break {seen1 >= 0}
evaluate {f(4)+f(5)}
break off
; the counters, the pc and the stack pointer as they were
evaluate {$pc}
evaluate {$r6}
evaluate {$ictr}
evaluate {$cyc}
; an illegal instruction ends the call where it stands
evaluate {bad(1) + 1}
evaluate {f(6)}
; calls only where evaluate takes them (the refusal ends the command file)
break {f(1) > 1}
