; Source window: following the pc, stepping by lines, scrolling,
; breakpoints by double click, code without lines, a second device
load win_source
wsource
