; with the multiple-document setting: Tile, Cascade, and Exit
