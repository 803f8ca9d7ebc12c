; an existing output file: the question is shown and answered from
; standard input, one answer a line; a line that is no answer is passed
output x:$10 session_question_a
output x:$11 session_question_b -c
output x:$12 session_question_a
output
; no input left: the file is kept and the command cancelled
output x:$13 session_question_b
output
quit
