; run from the Macro item
evaluate r0
