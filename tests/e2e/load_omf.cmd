; OMF text load files: load, save as text and COFF, append, load back
load load_omf
evaluate p:$102
evaluate x:$11
evaluate y:$23
evaluate pc
save p:$100..$102 x:$10..$11 load_omf_copy
save p:$100..$102 load_omf_copy.cld
load m load_omf_copy.cld
evaluate p:$100
save y:$20..$23 load_omf_copy -a
load load_omf_copy
evaluate y:$23
evaluate pc
save m x:$10..$11 load_omf_data -rh
save p:$100 load_omf_copy -c
