; command dialogs: menus open them, OK runs their lines into the windows
wregister
wbreakpoint
