; nested macro files, each resuming its caller
evaluate `1
macro_nested_inner
evaluate `5
