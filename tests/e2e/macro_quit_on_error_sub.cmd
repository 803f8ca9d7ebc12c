evaluate `2
nosuchmacro
evaluate `3
