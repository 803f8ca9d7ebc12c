evaluate `2
macro_nested_deep
evaluate `4
