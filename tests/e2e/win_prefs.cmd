; the saved devices and Session window are back; a bad entry is skipped
device
quit
