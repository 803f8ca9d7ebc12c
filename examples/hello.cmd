; Shows the simulator's start-up and ends the session.
quit
