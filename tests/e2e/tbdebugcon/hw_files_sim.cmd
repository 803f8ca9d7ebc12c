; the saved file in the simulator: the same words and the same listing
load hw_files_out.cld
display p:$17e..$183
display p:$37e..$381
disassemble p:$100#6
load hw_files_prog.cld
copy p:$100..$2ff p:$180
display p:$17e..$183
display p:$37e..$381
quit
