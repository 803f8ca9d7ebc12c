; session commands from a command file
streams
streams d
streams
streams e
redirect
redirect stdout run_session_out
redirect
redirect stdout off
redirect stdout
path
path + .
path
path -
path /no/such/dir
system -c echo system ran
more
more off
view r
reset s m2
reset d
history
quit
