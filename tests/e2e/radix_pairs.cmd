; The register pairs x and y in the decimal radixes show both words.
change x $12345678 y $89abcdef
radix d x
radix u y
display x y
watch d x
watch u y
watch
change x0 $ffff x1 $ffff
display x
