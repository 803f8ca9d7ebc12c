; the program of cycle_model_pcd in fast mode
device dv1 dogwood-a
device dv1
change fast_mode 1
cycle_model_pcd_prog
quit
