#!/bin/sh
# Stands for the help viewer: notes what it was given and which page it is.
{ echo "$#"; echo "$1"; grep -o "<title>[^<]*</title>" "$1"; grep -c "<h2 id=\"cchange\"" "$1"; } > win_hw_help_seen.txt
