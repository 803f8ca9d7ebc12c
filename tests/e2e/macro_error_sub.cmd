asm p:$10
evaluate 1+
evaluate `8
