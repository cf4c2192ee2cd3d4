/* The debris mesh object: two rocks of planet crust as one chunk tree, drawn
   straight from memory. Written by tools/make_debris.py. */
#include "embed.inc"
    SECTION_READONLY
    EMBED_FILE asset_debris_mesh, "meshes/debris.bin"
    END_OF_EMBEDDED
