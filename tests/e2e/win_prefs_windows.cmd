; a saved Memory window and a Register window with its ruler come back
change y:$1 $5
