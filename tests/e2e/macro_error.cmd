; a rejected line ends every macro file
evaluate `1
macro_error_sub
evaluate `9
