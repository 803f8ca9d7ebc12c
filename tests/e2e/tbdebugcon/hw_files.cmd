; program files to and from the chip, byte-wide loads, copy and disassembly
load b $8000 hw_files_bytes
display p:$8000..$8003
display pc
load b 0 hw_files_block
display p:$10..$15
load b $20 hw_files_nokey
display p:$20..$21
load hw_files_prog.cld
display pc
copy p:$8100..$82ff p:$8183
display p:$8180..$8187
display p:$8380..$8383
save p:$8100..$84e7 hw_files_out.cld
system -c ${RELAYCTL%%/tests/e2e_run*}/dspsim hw_files_sim.cmd
disassemble p:$8100#6
quit
