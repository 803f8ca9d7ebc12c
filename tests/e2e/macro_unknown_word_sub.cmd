evaluate `1
strep
evaluate `9
