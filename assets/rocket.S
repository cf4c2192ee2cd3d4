/* The rocket mesh: a chunk tree (".vnu" root, one "vert" block, one "mesh" part)
   drawn straight from here. Made by tools/make_rocket.py. */
#include "embed.inc"
    .section .rodata
    EMBED_FILE asset_rocket_mesh, "meshes/rocket.bin"
    .section .note.GNU-stack,"",@progbits
