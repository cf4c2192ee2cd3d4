/* The ornament mesh: a pointer to its root chunk, then the chunk tree
   (meshes/ornament.bin, made by tools/make_ornament.py). */
#include "embed.inc"
    /* The pointer needs load-time relocation: read-only after relocation. */
    SECTION_RELOCATED_READONLY
    DATA_BEGIN asset_ornament_mesh
    .balign 8
    .globl asset_ornament_mesh
asset_ornament_mesh:
    DATA_POINTER asset_ornament_root
    DATA_END asset_ornament_mesh
    EMBED_FILE asset_ornament_root, "meshes/ornament.bin"
    END_OF_EMBEDDED
