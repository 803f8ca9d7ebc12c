; the forms whose file formats come with later work say so
load s lunch
save s lunch
load d load_waiting
