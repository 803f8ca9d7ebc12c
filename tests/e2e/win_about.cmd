; the splash for 5 seconds, then the About dialog and its key counter
