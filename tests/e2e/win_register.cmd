; Register windows: the core layout, a peripheral list, switching groups
asm p:$8000 move #$12,x0
asm p:$8001 nop
wregister
wregister win2 timer0
