; one word per external read, in the order of the reads
$000111
$000222
$000333
$000444
$000555
$000666
$000777
$000888
