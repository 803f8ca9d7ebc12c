; program files to and from the chip, byte-wide loads, copy and disassembly
load b $1000 hw_files_bytes
display p:$1000..$1003
display pc
load b 0 hw_files_block
display p:$10..$15
load b $20 hw_files_nokey
display p:$20..$21
load hw_files_prog.cld
display pc
copy p:$100..$2ff p:$180
display p:$17e..$183
display p:$37e..$381
save p:$100..$4e7 hw_files_out.cld
system -c ${RELAYCTL%%/tests/e2e_run*}/dspsim hw_files_sim.cmd
disassemble p:$100#6
quit
