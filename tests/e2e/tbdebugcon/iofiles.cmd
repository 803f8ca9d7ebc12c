; files bound to program addresses
input p:$100 iofiles_in
output p:$200 iofiles_out -rd
output #5 p:$210 term
output p:$220 iofiles_out2 -o
output
output #2
output #2 off
output
output p:$230 term
output
input
input p:$300 iofiles_missing
input #1 off
input
quit
