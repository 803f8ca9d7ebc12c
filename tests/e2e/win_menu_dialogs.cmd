; the dialog items of the menus and the palette, driven by the ui script
