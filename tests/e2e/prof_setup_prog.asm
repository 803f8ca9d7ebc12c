;## nested 1
main
	jsr	sub
	jsr	sub
end
	jmp	end
sub
	nop
	rts
