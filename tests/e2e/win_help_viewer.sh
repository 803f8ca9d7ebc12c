#!/bin/sh
# Stands for the help viewer: notes what it was given.
{ echo "$#"; echo "$1"; head -c 15 "$1"; echo; } > win_help_seen.txt
