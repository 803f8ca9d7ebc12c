
	evaluate	$3 ; the last line has no newline