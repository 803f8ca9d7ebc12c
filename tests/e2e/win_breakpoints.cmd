; Breakpoints window: one row per kind and action, toggling, the column
wbreakpoint
