; COFF and ELF load files made by the test generator: sections, block
; sections, sections of other names, the entry point; ELF in both byte orders
load load_coff
evaluate p:$43
evaluate x:$11
evaluate y:$22
evaluate p:$80
evaluate pc
load load_coff_le
evaluate p:$62
evaluate p:$64
evaluate pc
load load_coff_be.eld
evaluate p:$61
