; the Help item starts the viewer named by DSPSIM_HELP_VIEWER on the help page
