; the saved file in the simulator: the same words and the same listing
load hw_files_out.cld
display p:$8180..$8187
display p:$8380..$8383
disassemble p:$8100#6
load hw_files_prog.cld
copy p:$8100..$82ff p:$8183
display p:$8180..$8187
display p:$8380..$8383
quit
