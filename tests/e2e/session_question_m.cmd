output x:$14 session_question_b
evaluate `4
