; Memory windows: numbering, replacing, the OFF forms of one device only
wmemory x
wmemory x
wmemory win1 y
device dv1 dogwood-d
device dv1
wmemory xi $2000
wmemory x $100
device dv0
wmemory win2 off
wmemory x $fff0
