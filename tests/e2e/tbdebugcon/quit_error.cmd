quit e
display r0
display nosuchregister
display r1
