; Sums a table of X memory into Y memory
main
	move	#$100,r0	; the table
	clr	a
	do	#3,loop_end
	move	x:(r0)+,x0
	add	x0,a
loop_end
	rep	#2
	asl	a
	move	a,y:$200
	move	a,x:$300
end
	jmp	end
