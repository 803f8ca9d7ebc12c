; Profiles a program loaded with its source in fast mode, shows the report
; (control characters made visible) and what Ghostscript makes of its
; PostScript copy; "-a" then appends a second report to the text and
; writes the PostScript copy anew.
system touch -d @1700000000 prof_report_prog.asm
system touch -d @1700000600 prof_report_prog.cld
load prof_report_prog.cld
change fast_mode 1
display off
break #1 pc==$4d
log p metrics
go $40
log off p
system cat -v metrics.log
system gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage metrics.ps 2>&1 && echo read without a word
system ps2pdf metrics.ps metrics.pdf && pdfinfo metrics.pdf | grep Pages && grep -c '%%Page:' metrics.ps
log p metrics -a
go $40
log off p
system grep -c 'Basic Profile' metrics.log metrics.ps
system gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage metrics.ps 2>&1 && echo read without a word
quit
