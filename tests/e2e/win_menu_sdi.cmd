; without the multiple-document setting: no Tile, no Cascade, and Quit
