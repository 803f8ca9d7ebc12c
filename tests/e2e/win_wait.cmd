; wait with a count ends itself; without one it waits for Cancel; a user
; break during a wait ends the macro
evaluate `1
wait 3
evaluate `2
wait
evaluate `3
wait
evaluate `4
