/* The ornament mesh: a pointer to its root chunk, then the chunk tree
   (meshes/ornament.bin, made by tools/make_ornament.py). */
#include "embed.inc"
    /* The pointer needs load-time relocation: read-only after relocation. */
    SECTION_RELOCATED_READONLY
    .balign 8
    .globl asset_ornament_mesh
asset_ornament_mesh:
    .quad asset_ornament_root
    EMBED_FILE asset_ornament_root, "meshes/ornament.bin"
    END_OF_EMBEDDED
