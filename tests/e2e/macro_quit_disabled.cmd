quit e
quit d
evaluate `1
bogus 1 2
evaluate `2
