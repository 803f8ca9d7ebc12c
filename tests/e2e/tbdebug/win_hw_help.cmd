; the Help item starts the viewer named by DSPSIM_HELP_VIEWER on the
; hardware debugger's own help page
