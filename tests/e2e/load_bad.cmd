; load files that are refused: not found, no record keyword first, an
; unknown record keyword (nothing of the file is written)
load load_bad_nosuch
load load_bad.lod
load load_bad_key.lod
evaluate p:$10
log c load_bad_cmds
log
log off c
log
