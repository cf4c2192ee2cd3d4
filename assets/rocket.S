/* The rocket mesh: a chunk tree (".vnu" root, one "vert" block, one "mesh" part)
   drawn straight from here. Made by tools/make_rocket.py. */
#include "embed.inc"
    SECTION_READONLY
    EMBED_FILE asset_rocket_mesh, "meshes/rocket.bin"
    END_OF_EMBEDDED
