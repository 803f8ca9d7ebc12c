; the file chooser actions of the menus, with the user's answers scripted
change r0 $12
